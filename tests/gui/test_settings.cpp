// The kept settings: the file read and written on its own, and the main
// window started twice over one config directory, as a user runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>

#include "common/read_only_dir.h"
#include "common/temp_dir.h"
#include "gui/frame.h"
#include "gui/settings.h"
#include "gui/single_object_panel.h"
#include "gui/widgets/choice_wx.h"
#include "gui/widgets/list_view_combo_popup.h"
#include "gui/widgets/spin_ctrl_dbl.h"
#include "gui_test.h"
#include "nbody/factory.h"

namespace {

using namespace std::string_literals;

// Every value away from its default.
ZenorbSettings changed_settings() {
    // Each text field carries something a settings file could mangle: a '=' inside a value,
    // embedded double quotes, non-ASCII letters, a '$', a backslash and a trailing space. A save
    // and load round trip therefore checks quoting and escaping as well as the numbers and flags.
    ZenorbSettings s;
    s.window_size = wxSize(1000, 700);
    s.has_position = true;
    s.window_position = wxPoint(30, 20);
    s.maximised = true;
    s.options.orbits = false;
    s.options.fade_orbits = false;
    s.options.names = false;
    s.options.satellite_names = true;
    s.options.sun = false;
    s.options.axes = true;
    s.options.simplified = true;
    s.options.actual_sizes = true;
    s.step_days = 1.25;
    s.refresh_ms = 120;
    s.high_accuracy = true;
    s.tracked = "C/2020 F3 (NEOWISE) = x";
    // FromUTF8 builds the string from UTF-8 bytes, so the accented letters and quotes come out the
    // same whatever the current locale is.
    s.object_a = wxString::FromUTF8("Ťěžký \"kámen\"");
    s.object_b = "";
    // Taken as written: no variable is expanded, no backslash lost.
    s.picture_folder = "/tmp/$HOME/pictures";
    s.film_folder = "/tmp/films with spaces ";
    s.restore_folder = "C:\\elements";
    return s;
}

// The save goes into a "zenorb" subfolder that does not exist yet, so save must create it.
// Afterwards the folder must hold zenorb.conf and nothing else.
TEST(SettingsFile, EveryValueComesBackAsWritten) {
    TempDir dir;
    const ZenorbSettings written = changed_settings();
    // If changed_settings ever matched the defaults, the round trip below would pass without
    // proving anything.
    ASSERT_NE(written, ZenorbSettings());
    wxString error;
    ASSERT_TRUE(written.save(dir.path() + "/zenorb", error)) << error;
    EXPECT_EQ(files_in(dir.path() + "/zenorb"), std::set<std::string>{"zenorb.conf"});

    ZenorbSettings read;
    wxString warning;
    ASSERT_TRUE(read.load(dir.path() + "/zenorb", warning));
    EXPECT_TRUE(warning.empty()) << warning;
    EXPECT_EQ(read, written);
    // After the whole-struct comparison, these lines check the fields most likely to be altered by
    // quoting one by one, so a failure names the field that changed.
    EXPECT_EQ(read.object_a, written.object_a);
    EXPECT_EQ(read.picture_folder, "/tmp/$HOME/pictures");
    EXPECT_EQ(read.film_folder, "/tmp/films with spaces ");
    EXPECT_EQ(read.restore_folder, "C:\\elements");
}

// A missing config directory is an ordinary first run, not a fault. The load succeeds, gives no
// warning and leaves every field at its default.
TEST(SettingsFile, NoFileIsTheDefaultsWithoutAWord) {
    TempDir dir;
    ZenorbSettings read;
    wxString warning;
    EXPECT_TRUE(read.load(dir.path() + "/nowhere", warning));
    EXPECT_TRUE(warning.empty());
    EXPECT_EQ(read, ZenorbSettings());
}

// Each value out of range keeps its own default; the rest are read.
TEST(SettingsFile, ValuesOutOfRangeAreDroppedOneByOne) {
    // Each case pairs a file fragment with a check on the one field that fragment spoils. That
    // field alone must keep its default.
    struct Case {
        const char* lines;
        bool (*kept_default)(const ZenorbSettings&);
    };
    // The rejected values are: step days too large, zero, "nan", or written with a decimal comma;
    // refresh too small or not a number; a flag that is not a boolean; a negative or huge width,
    // which leaves the size unset (x <= 0); an X without a Y, or an X far off, which leaves
    // has_position false; and Axes=2.
    const Case cases[] = {
        {"[Simulation]\nTimestepDays=500\n",
         [](const ZenorbSettings& s) { return s.step_days == DEFAULT_STEP_DAYS; }},
        {"[Simulation]\nTimestepDays=0\n",
         [](const ZenorbSettings& s) { return s.step_days == DEFAULT_STEP_DAYS; }},
        {"[Simulation]\nTimestepDays=nan\n",
         [](const ZenorbSettings& s) { return s.step_days == DEFAULT_STEP_DAYS; }},
        {"[Simulation]\nTimestepDays=0,5\n",
         [](const ZenorbSettings& s) { return s.step_days == DEFAULT_STEP_DAYS; }},
        {"[Simulation]\nRefreshMs=5\n", [](const ZenorbSettings& s) { return s.refresh_ms == 55; }},
        {"[Simulation]\nRefreshMs=fast\n",
         [](const ZenorbSettings& s) { return s.refresh_ms == 55; }},
        {"[Simulation]\nHighAccuracy=yes please\n",
         [](const ZenorbSettings& s) { return !s.high_accuracy; }},
        {"[Window]\nWidth=-800\nHeight=600\n",
         [](const ZenorbSettings& s) { return s.window_size.x <= 0; }},
        {"[Window]\nWidth=800\nHeight=99999999\n",
         [](const ZenorbSettings& s) { return s.window_size.x <= 0; }},
        {"[Window]\nX=12\n", [](const ZenorbSettings& s) { return !s.has_position; }},
        {"[Window]\nX=-9999999\nY=0\n", [](const ZenorbSettings& s) { return !s.has_position; }},
        {"[Display]\nAxes=2\n", [](const ZenorbSettings& s) { return !s.options.axes; }},
    };
    // Each case gets a fresh TempDir, so no file from one case can leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        TempDir dir;
        // A good value beside the bad one, which must still be read.
        dir.write("zenorb.conf", std::string(c.lines) + "[Bodies]\nTracked=Mars\n");
        ZenorbSettings read;
        wxString warning;
        // Unlike the round-trip test, load here is given the folder that holds zenorb.conf itself.
        // Out-of-range values still give true and an empty warning, because dropping one value
        // quietly does not make the file damaged.
        EXPECT_TRUE(read.load(dir.path(), warning));
        EXPECT_TRUE(warning.empty()) << warning;
        EXPECT_TRUE(c.kept_default(read));
        EXPECT_EQ(read.tracked, "Mars");
    }
}

// The three ways a settings file turns up damaged; a directory and a file
// too large to be one are refused before any reading.
const struct Damage {
    const char* what;
    // This is a std::string built from literals with the "s" suffix, so the NUL bytes of the third
    // case are kept. A plain const char* would end the text at the first NUL.
    std::string bytes;
} DAMAGED[] = {
    {"garbage bytes", "\x89PNG\r\n\x1a\n\xff\xfe\x01 [Window\nWidth=="s},
    {"a line of 100 kB", "[Window]\nWidth=" + std::string(100 * 1024, '7') + "\n"},
    {"NUL bytes", "[Window]\nWidth=900\0\0\0\nHeight=700\n"s},
};

// For every kind of damage, load returns false and the warning names the file on a single line.
// The file's bytes must be exactly as they were, so load never rewrites or moves a damaged file
// itself.
TEST(SettingsFile, ADamagedFileIsTheDefaultsAndAOneLineWarning) {
    for (const Damage& damage : DAMAGED) {
        SCOPED_TRACE(damage.what);
        TempDir dir;
        dir.write("zenorb.conf", damage.bytes);
        ZenorbSettings read;
        read.tracked = "changed before the load";
        wxString warning;
        EXPECT_FALSE(read.load(dir.path(), warning));
        EXPECT_TRUE(warning.Contains("zenorb.conf")) << warning;
        EXPECT_FALSE(warning.Contains("\n")) << warning;
        EXPECT_EQ(slurp(dir.path() + "/zenorb.conf"), damage.bytes);
    }
    TempDir dir;
    // A folder in the file's place also makes load fail with a warning.
    std::filesystem::create_directories(dir.path() + "/zenorb.conf");
    ZenorbSettings read;
    wxString warning;
    EXPECT_FALSE(read.load(dir.path(), warning));
    EXPECT_FALSE(warning.empty());
}

// Group headers the toolkit's parser would read as paths or meet twice
// fail its assertion "changing line for a non-root group?" (a failed test
// here, through the test program's OnAssertFailure): such a file is
// damaged before the toolkit sees it.
TEST(SettingsFile, GroupsTheToolkitCannotTakeMakeADamagedFile) {
    // The list covers the same header twice, the same name in a different case, a path-like header
    // that leads back to an earlier group, an extra closing bracket and an empty header.
    const char* const groups[] = {
        "[a/b]\n[a/b]\n",
        "[a]\n[a]\n",
        "[Window]\nWidth=900\n[Window]\nHeight=700\n",
        "[Window]\nWidth=900\n[window]\nHeight=700\n",
        "[a]\n[b/../a]\n",
        "[a b]\n[a b]\n",
        "[Window]]\nWidth=900\n",
        "[]\n",
    };
    for (const char* bytes : groups) {
        SCOPED_TRACE(bytes);
        TempDir dir;
        dir.write("zenorb.conf", bytes);
        ZenorbSettings read;
        wxString warning;
        bool damaged = false;
        // The optional third argument reports damage separately from the return value. It starts
        // false so the test can see load set it.
        EXPECT_FALSE(read.load(dir.path(), warning, &damaged));
        EXPECT_TRUE(damaged);
        EXPECT_TRUE(warning.Contains("is damaged")) << warning;
        // The valid Width=900 in some of these files is not applied either. Once a file counts as
        // damaged, nothing at all is taken from it.
        EXPECT_EQ(read, ZenorbSettings());
    }
    // Groups of the program's own file, each once, read as ever.
    TempDir dir;
    dir.write("zenorb.conf", "[Window]\nWidth=900\nHeight=700\n[Bodies]\nTracked=Mars\n");
    ZenorbSettings read;
    wxString warning;
    // It starts true here, so the test can see load clear the flag for a good file.
    bool damaged = true;
    EXPECT_TRUE(read.load(dir.path(), warning, &damaged)) << warning;
    EXPECT_FALSE(damaged);
    EXPECT_EQ(read.tracked, "Mars");
    EXPECT_EQ(read.window_size, wxSize(900, 700));
}

// A file its owner made read-only stays as it is, also for root (who may
// write any file): the owner's write bit decides. The folder stays
// writable throughout.
TEST(SettingsFile, AReadOnlyFileIsNeitherReplacedNorWrittenThrough) {
    // 0464 leaves the group able to write but not the owner, and it still counts as read-only.
    // 0200 lets the owner write but not read, and it counts as writable. Only the owner's write
    // bit decides.
    const struct {
        mode_t mode;
        bool read_only;
    } cases[] = {{0444, true}, {0400, true}, {0464, true}, {0644, false}, {0200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        const std::string path = dir.path() + "/zenorb.conf";
        dir.write("zenorb.conf", "[Bodies]\nTracked=Mars\n");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        // The reason is taken before the save, so it reflects the mode that was set. It is empty
        // when writing is allowed, or "<path> is read-only" otherwise.
        const wxString reason = ZenorbSettings::unwritable_reason(dir.path());
        EXPECT_EQ(ZenorbSettings::can_write(dir.path()), !c.read_only);
        wxString error;
        const bool saved = changed_settings().save(dir.path(), error);
        EXPECT_EQ(saved, !c.read_only) << error;
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        // After a successful save the mode is what it was before, so save keeps the file's
        // permissions. The single file left shows no temporary file is left beside it.
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"zenorb.conf"});
        ::chmod(path.c_str(), 0644);
        // Mode 0644 is restored first, so slurp can read a 0200 file and the TempDir can clean up.
        if (c.read_only) {
            EXPECT_EQ(reason, path + " is read-only");
            EXPECT_EQ(error, path + " is read-only");
            EXPECT_EQ(slurp(path), "[Bodies]\nTracked=Mars\n");
        } else {
            EXPECT_EQ(reason, "");
            // The contents differ from the old file, so the save really replaced them rather than
            // only succeeding on paper.
            EXPECT_NE(slurp(path), "[Bodies]\nTracked=Mars\n");
        }
    }
}

// A damaged file goes aside, whole, as zenorb.conf.bad (an older one
// replaced); no file is no fault.
TEST(SettingsFile, ADamagedFileIsKeptAsideBeforeANewOneIsWritten) {
    // The order is load, then keep_damaged, then save. Load only reports damage, and its warning
    // already promises the .bad name. keep_damaged moves the whole file aside over any older .bad
    // file. Then save writes a new file that reads back equal.
    for (const Damage& damage : DAMAGED) {
        SCOPED_TRACE(damage.what);
        TempDir dir;
        dir.write("zenorb.conf", damage.bytes);
        dir.write("zenorb.conf.bad", "an older damaged file");
        ZenorbSettings read;
        wxString warning;
        bool damaged = false;
        EXPECT_FALSE(read.load(dir.path(), warning, &damaged));
        EXPECT_TRUE(damaged);
        EXPECT_TRUE(warning.Contains("kept as zenorb.conf.bad")) << warning;
        wxString error;
        ASSERT_TRUE(ZenorbSettings::keep_damaged(dir.path(), error)) << error;
        ASSERT_TRUE(changed_settings().save(dir.path(), error)) << error;
        EXPECT_EQ(slurp(dir.path() + "/zenorb.conf.bad"), damage.bytes);
        EXPECT_TRUE(read.load(dir.path(), warning)) << warning;
        EXPECT_EQ(read, changed_settings());
    }
    TempDir dir;
    wxString error;
    // With no file to move, keep_damaged still succeeds and creates nothing.
    EXPECT_TRUE(ZenorbSettings::keep_damaged(dir.path(), error)) << error;
    EXPECT_TRUE(files_in(dir.path()).empty());
    // A file that cannot be read for want of permission is not damaged.
    dir.write("zenorb.conf", "[Bodies]\nTracked=Mars\n");
    std::filesystem::create_directories(dir.path() + "/sub/zenorb.conf");
    ZenorbSettings read;
    wxString warning;
    bool damaged = true;
    // Load fails, but damaged goes from true to false. A folder in the file's place is an
    // unreadable file, not a damaged one.
    EXPECT_FALSE(read.load(dir.path() + "/sub", warning, &damaged));
    EXPECT_FALSE(damaged) << "a folder in the file's place";
}

// If the directory cannot be locked (active() is false), the test is skipped instead of failing.
// Otherwise can_write reports false even though the file's own mode allows writing, because the
// folder that holds it is locked.
TEST(SettingsFile, ASaveThatCannotBeWrittenSaysWhyAndLeavesTheOldFile) {
    TempDir dir;
    dir.write("zenorb.conf", "[Bodies]\nTracked=Mars\n");
    ReadOnlyDirectory locked(dir.path());
    if (!locked.active())
        GTEST_SKIP() << "the directory could not be made read-only";
    EXPECT_FALSE(ZenorbSettings::can_write(dir.path()));
    wxString error;
    EXPECT_FALSE(changed_settings().save(dir.path(), error));
    EXPECT_TRUE(error.Contains("zenorb.conf")) << error;
    EXPECT_EQ(slurp(dir.path() + "/zenorb.conf"), "[Bodies]\nTracked=Mars\n");
    EXPECT_EQ(files_in(dir.path()), std::set<std::string>{"zenorb.conf"});
}

// XDG_CONFIG_HOME is used only when it is an absolute path. A relative value, or no value, falls
// back to the home folder's .config. The caller's value is put back at the end, and if there was
// none it stays unset.
TEST(SettingsFile, TheConfigDirectoryFollowsTheFreedesktopRule) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(ZenorbSettings::config_directory(), "/somewhere/config/zenorb");
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(ZenorbSettings::config_directory(), wxFileName::GetHomeDir() + "/.config/zenorb");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ZenorbSettings::config_directory(), wxFileName::GetHomeDir() + "/.config/zenorb");
    if (saved)
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
}

// The main window over a config directory of the test's own.
class SettingsWindow : public testing::Test {
protected:
    // XDG_CONFIG_HOME points at the fixture's own TempDir, so the window reads and writes settings
    // there and not in the user's real folder. The restore folder is set through the class rather
    // than an instance, so it is cleared here to stop one test's folder showing up in another.
    void SetUp() override {
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        saved_config_home = saved ? saved : "";
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        SingleObjectPanel::set_restore_folder(wxString());
    }
    // A failed ASSERT can leave a window open, so it is closed here and the next test starts with
    // no top-level windows. the_factory is shared by every test in the process, so high accuracy
    // is switched back off.
    void TearDown() override {
        if (frame)
            close_frame();
        setenv("XDG_CONFIG_HOME", saved_config_home.c_str(), 1);
        SingleObjectPanel::set_restore_folder(wxString());
        the_factory->set_high_accuracy(false);
    }

    // This path matches config_directory() while XDG_CONFIG_HOME points at the fixture's folder.
    std::string file() const { return config.path() + "/zenorb/zenorb.conf"; }

    // StopTicks keeps the timer from advancing the simulation while the test works. A failed
    // ASSERT in this void helper ends only the helper, not the test that called it.
    void open_frame() {
        frame = new ZenorbFrame(nullptr);
        frame->StopTicks();
        frame->Show();
        frame->Raise();
        ASSERT_TRUE(wait_until([this] { return frame->IsShownOnScreen() && frame->IsActive(); }))
            << "the main window never became active";
        settle(200);
    }
    // As the window's close box does.
    void close_frame() {
        frame->Close();
        wait_until([] { return wxTopLevelWindows.IsEmpty(); });
        frame = nullptr;
    }

    // The search is by the control's name below the frame. A missing control, or one of another
    // type, gives null and a nonfatal failure that carries the name.
    template <class W> W* find(const char* name) const {
        W* w = dynamic_cast<W*>(wxWindow::FindWindowByName(name, frame));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The order is fixed, so index k names the same box in both runs of a test.
    std::vector<wxCheckBox*> option_boxes() const {
        std::vector<wxCheckBox*> boxes;
        for (const char* name : {"ID_CHECKBOX3", "ID_CHECKBOX9", "ID_CHECKBOX1", "ID_CHECKBOX10",
                                 "ID_CHECKBOX8", "ID_CHECKBOX7", "ID_CHECKBOX6", "ID_CHECKBOX2"})
            boxes.push_back(find<wxCheckBox>(name));
        return boxes;
    }
    // An empty string stands for no selection, where GetSelection gives -1.
    static std::string selection(const wxChoiceWx* choice) {
        const int i = choice->GetSelection();
        return i < 0 ? std::string() : choice->GetString(i).utf8_string();
    }
    // A selection set from code sends no event, so one is sent by hand. That way the frame's
    // handler runs as it would for a user's choice.
    void choose(wxChoiceWx* choice, const char* text) {
        ASSERT_TRUE(choice->SetStringSelection(text)) << text;
        SendComboSelected(choice, choice->GetSelection(), text);
    }
    // Only four fields of the display options are compared with a default-made DisplayOptions. The
    // rest of the check looks at the controls and the tracked body.
    void expect_defaults() {
        const DisplayOptions start;
        const DisplayOptions shown = frame->CurrentOptions();
        EXPECT_EQ(shown.orbits, start.orbits);
        EXPECT_EQ(shown.names, start.names);
        EXPECT_EQ(shown.axes, start.axes);
        EXPECT_EQ(shown.actual_sizes, start.actual_sizes);
        EXPECT_DOUBLE_EQ(find<wxSpinCtrlDbl>("ID_SPINCTRL1")->GetValue(), DEFAULT_STEP_DAYS);
        EXPECT_EQ(frame->GetRefreshMs(), ZenorbFrame::DEFAULT_REFRESH_MS);
        EXPECT_FALSE(find<wxCheckBox>("ID_CHECKBOX11")->GetValue());
        EXPECT_EQ(frame->TrackedName(), "Sun");
        EXPECT_EQ(find<wxChoiceWx>("ID_CHOICE2")->GetSelection(), -1);
    }
    // Warnings about the settings file are expected in the status bar's text.
    wxString status() const { return frame->GetStatusBar()->GetStatusText(); }

    TempDir config;
    std::string saved_config_home;
    ZenorbFrame* frame = nullptr;
};

// A first start with no file writes nothing. Changing every kept setting and closing writes
// exactly one file. A second start must show it all again, and closing that run unchanged must
// leave the file alone.
TEST_F(SettingsWindow, WhatWasChangedIsThereAtTheNextStart) {
    open_frame();
    expect_defaults();
    EXPECT_FALSE(std::filesystem::exists(file())) << "nothing changed, nothing written";

    const wxSize size(1000, 720);
    const wxPoint place(30, 20);
    // The window manager applies size and position on its own schedule, so both are waited for.
    frame->SetSize(size);
    frame->Move(place);
    ASSERT_TRUE(wait_until([&] { return frame->GetSize() == size; })) << "never resized";
    ASSERT_TRUE(wait_until([&] { return frame->GetPosition() == place; })) << "never moved";
    const DisplayOptions start;
    std::vector<bool> wanted;
    // No event is sent for these boxes. The test therefore requires the kept state to come from
    // the boxes themselves when the window closes.
    for (wxCheckBox* box : option_boxes()) {
        box->SetValue(!box->GetValue());
        wanted.push_back(box->GetValue());
    }
    find<wxSpinCtrlDbl>("ID_SPINCTRL1")->SetValue(2.5);
    wxSpinCtrlDbl* refresh = find<wxSpinCtrlDbl>("ID_SPINCTRL2");
    refresh->SetValue(140.0);
    // The refresh spin gets a real event because GetRefreshMs, checked after restart, changes only
    // through its handler.
    wxSpinEvent changed(wxEVT_SPINCTRL, refresh->GetId());
    changed.SetEventObject(refresh);
    refresh->GetEventHandler()->ProcessEvent(changed);
    wxCheckBox* mode = find<wxCheckBox>("ID_CHECKBOX11");
    mode->SetValue(true);
    // The event lets the frame switch the_factory to high accuracy at once, which the next line
    // asserts.
    wxCommandEvent toggled(wxEVT_CHECKBOX, mode->GetId());
    toggled.SetEventObject(mode);
    mode->GetEventHandler()->ProcessEvent(toggled);
    ASSERT_TRUE(the_factory->high_accuracy());
    choose(frame->GetZenorbToolbar()->track_choice(), "Mars");
    choose(find<wxChoiceWx>("ID_CHOICE2"), "Earth");
    choose(find<wxChoiceWx>("ID_CHOICE3"), "Jupiter");
    close_frame();
    ASSERT_TRUE(std::filesystem::exists(file()));
    EXPECT_EQ(files_in(config.path() + "/zenorb"), std::set<std::string>{"zenorb.conf"});

    // Only if the global is reset can the second start prove that high accuracy comes from the
    // file.
    the_factory->set_high_accuracy(false); // the window must bring it back
    open_frame();
    EXPECT_TRUE(wait_until([&] { return frame->GetSize() == size; }))
        << frame->GetSize().x << "x" << frame->GetSize().y;
    EXPECT_TRUE(wait_until([&] { return frame->GetPosition() == place; }))
        << frame->GetPosition().x << "," << frame->GetPosition().y;
    const std::vector<wxCheckBox*> boxes = option_boxes();
    for (size_t k = 0; k < boxes.size(); ++k)
        EXPECT_EQ(boxes[k]->GetValue(), wanted[k]) << boxes[k]->GetLabel();
    EXPECT_DOUBLE_EQ(find<wxSpinCtrlDbl>("ID_SPINCTRL1")->GetValue(), 2.5);
    EXPECT_DOUBLE_EQ(find<wxSpinCtrlDbl>("ID_SPINCTRL2")->GetValue(), 140);
    EXPECT_EQ(frame->GetRefreshMs(), 140);
    EXPECT_TRUE(find<wxCheckBox>("ID_CHECKBOX11")->GetValue());
    EXPECT_TRUE(the_factory->high_accuracy());
    EXPECT_EQ(the_factory->system()->integrator(), nbSystem::Integrator::HighAccuracy)
        << "the system is built in the kept mode";
    EXPECT_EQ(frame->TrackedName(), "Mars");
    EXPECT_EQ(selection(find<wxChoiceWx>("ID_CHOICE2")), "Earth");
    EXPECT_EQ(selection(find<wxChoiceWx>("ID_CHOICE3")), "Jupiter");

    // Opened and closed again unchanged: the file is not touched.
    const auto written = std::filesystem::last_write_time(file());
    const std::string bytes = slurp(file());
    close_frame();
    EXPECT_EQ(slurp(file()), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(file()), written);
}

// Answers the file dialogs in place of a user and notes the folder each
// opened in: cancels, or chooses `choice` when there is one.
class FileDialogFolders : public wxModalDialogHook {
public:
    // Register installs this hook for the modal dialogs that follow. The tests keep each hook in a
    // scope of its own.
    explicit FileDialogFolders(const wxString& choice = wxString()) : choice_(choice) {
        Register();
    }
    std::vector<wxString> folders;

protected:
    // Enter runs before a modal dialog is shown. Returning an ID instead of wxID_NONE makes
    // ShowModal return that ID without showing the dialog.
    int Enter(wxDialog* dialog) override {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (!files) {
            ADD_FAILURE() << "an unexpected dialog: " << dialog->GetTitle();
            return wxID_CANCEL;
        }
        // The folder is recorded before any path is set, so it is the folder the dialog was given
        // to open in.
        folders.push_back(files->GetDirectory());
        if (choice_.empty())
            return wxID_CANCEL;
        // The toolkit's chooser takes the file once it has read the folder.
        files->SetPath(choice_);
        EXPECT_TRUE(wait_until([&] { return files->GetPath() == choice_; }, 3000))
            << "the chooser gives " << files->GetPath();
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    wxString choice_;
};

// Where a picture was saved, the next run's dialog opens.
TEST_F(SettingsWindow, SavePictureOpensNextTimeWhereThePictureWent) {
    // On the first run there is no kept folder, so the dialog must open elsewhere. After the
    // picture is saved into "pictures", the next run's dialog must open there.
    const std::string pictures = config.path() + "/pictures";
    std::filesystem::create_directories(pictures);
    open_frame();
    {
        // The block ends this hook before the window is closed and before the second hook is made.
        FileDialogFolders answers(pictures + "/sky.png");
        wxCommandEvent save(wxEVT_MENU, ZenorbFrame::ID_SAVE_PICTURE);
        frame->GetEventHandler()->ProcessEvent(save);
        ASSERT_EQ(answers.folders.size(), 1u);
        EXPECT_NE(answers.folders[0], pictures) << "the first time, the desktop's folder";
    }
    ASSERT_TRUE(std::filesystem::exists(pictures + "/sky.png")) << "no picture was saved";
    close_frame();

    open_frame();
    FileDialogFolders answers;
    wxCommandEvent save(wxEVT_MENU, ZenorbFrame::ID_SAVE_PICTURE);
    frame->GetEventHandler()->ProcessEvent(save);
    EXPECT_EQ(answers.folders, std::vector<wxString>{pictures});
}

// The kept folders are where the dialogs open, while they exist; the
// element files' folder goes back out as it was when the window closes.
TEST_F(SettingsWindow, TheFileDialogsOpenInTheKeptFolders) {
    // The kept folders are written into the file by hand before the first start. The restore
    // folder is already applied once the window opens.
    const std::string pictures = config.path() + "/pictures";
    const std::string films = config.path() + "/films";
    const std::string elements = config.path() + "/elements";
    for (const std::string& dir : {pictures, films, elements})
        std::filesystem::create_directories(dir);
    std::filesystem::create_directories(config.path() + "/zenorb");
    config.write("zenorb/zenorb.conf", "[Folders]\nPicture=" + pictures + "\nFilm=" + films +
                                           "\nRestore=" + elements + "\n");
    open_frame();
    EXPECT_EQ(SingleObjectPanel::restore_folder(), elements);
    // Both menu commands run under one cancelling hook. The folders come back in the order the
    // dialogs opened: picture first, film second.
    auto folders_opened = [this] {
        FileDialogFolders answers;
        for (int id : {ZenorbFrame::ID_SAVE_PICTURE, ZenorbFrame::ID_RECORD_FILM}) {
            wxCommandEvent event(wxEVT_MENU, id);
            frame->GetEventHandler()->ProcessEvent(event);
        }
        return answers.folders;
    };
    EXPECT_EQ(folders_opened(), (std::vector<wxString>{pictures, films}));

    // A kept folder that has gone: the desktop's own again.
    std::filesystem::remove(pictures);
    // The missing picture folder falls back to another folder, while the film folder still opens.
    // On close, the file still names the removed folder.
    const std::vector<wxString> opened = folders_opened();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0], pictures);
    EXPECT_EQ(opened[1], films);

    // Close writes the class-wide restore folder back out, as the load below shows.
    SingleObjectPanel::set_restore_folder(films); // as a restore from there leaves it
    close_frame();
    ZenorbSettings read;
    wxString warning;
    ASSERT_TRUE(read.load(config.path() + "/zenorb", warning)) << warning;
    EXPECT_EQ(read.restore_folder, films);
    EXPECT_EQ(read.picture_folder, pictures) << "kept until another is chosen";
}

// Vulcan and Nibiru are not bodies the window has, so they are dropped. Tracking falls back to Sun
// and ObjectA is left unselected, while Moon is kept. The status stays empty, and the size is kept
// but the far-off place is not.
TEST_F(SettingsWindow, BodiesThatAreGoneAndAPlaceOffEveryScreenAreDroppedQuietly) {
    std::filesystem::create_directories(config.path() + "/zenorb");
    config.write("zenorb/zenorb.conf", "[Window]\nX=40000\nY=-40000\nWidth=900\nHeight=650\n"
                                       "[Bodies]\nTracked=Vulcan\nObjectA=Nibiru\nObjectB=Moon\n");
    open_frame();
    EXPECT_TRUE(status().empty()) << status();
    EXPECT_EQ(frame->TrackedName(), "Sun");
    EXPECT_EQ(find<wxChoiceWx>("ID_CHOICE2")->GetSelection(), -1);
    EXPECT_EQ(selection(find<wxChoiceWx>("ID_CHOICE3")), "Moon");
    EXPECT_TRUE(wait_until([&] { return frame->GetSize() == wxSize(900, 650); }));
    const wxRect shown = frame->GetScreenRect();
    EXPECT_TRUE(shown.Intersects(wxDisplay(0u).GetGeometry()))
        << "at " << shown.x << "," << shown.y;
}

// The same zenorb folder is used on each pass, and each write replaces the last damaged file.
// Closing without a change must leave those bytes as they were.
TEST_F(SettingsWindow, ADamagedFileStartsWithTheDefaultsAndStaysUntilASettingChanges) {
    for (const Damage& damage : DAMAGED) {
        SCOPED_TRACE(damage.what);
        std::filesystem::create_directories(config.path() + "/zenorb");
        config.write("zenorb/zenorb.conf", damage.bytes);
        open_frame();
        expect_defaults();
        EXPECT_TRUE(status().Contains("zenorb.conf")) << status();
        close_frame();
        EXPECT_EQ(slurp(file()), damage.bytes) << "a file nobody changed was replaced";
    }
    // A change replaces it with a good one.
    open_frame();
    // This change is what replaces the last damaged file with a good one.
    choose(frame->GetZenorbToolbar()->track_choice(), "Venus");
    close_frame();
    ZenorbSettings read;
    wxString warning;
    EXPECT_TRUE(read.load(config.path() + "/zenorb", warning)) << warning;
    EXPECT_EQ(read.tracked, "Venus");
}

// A changed setting replaces a damaged file, which is kept beside the new
// one as zenorb.conf.bad.
TEST_F(SettingsWindow, ADamagedFileIsKeptAsBadWhenTheSettingsAreWritten) {
    // At start the status already names zenorb.conf.bad. After a change and a close, .bad holds
    // the damaged bytes unaltered, and the folder is removed so the next case starts afresh.
    for (const Damage& damage : DAMAGED) {
        SCOPED_TRACE(damage.what);
        std::filesystem::create_directories(config.path() + "/zenorb");
        config.write("zenorb/zenorb.conf", damage.bytes);
        open_frame();
        EXPECT_TRUE(status().Contains("zenorb.conf.bad")) << status();
        choose(frame->GetZenorbToolbar()->track_choice(), "Venus");
        close_frame();
        EXPECT_EQ(slurp(file() + ".bad"), damage.bytes);
        ZenorbSettings read;
        wxString warning;
        EXPECT_TRUE(read.load(config.path() + "/zenorb", warning)) << warning;
        EXPECT_EQ(read.tracked, "Venus");
        std::filesystem::remove_all(config.path() + "/zenorb");
    }
}

// A read-only file in a writable folder is the user's: the window says
// once that settings will not be kept, and leaves it as it was.
TEST_F(SettingsWindow, AReadOnlyFileIsSaidOnceAndLeftAlone) {
    // The exact status text is checked. The file is still read, the change to Venus is not
    // written, and the mode, the bytes and the single file all stay as they were.
    for (mode_t mode : {0444, 0400}) {
        SCOPED_TRACE(mode);
        std::filesystem::create_directories(config.path() + "/zenorb");
        config.write("zenorb/zenorb.conf", "[Bodies]\nTracked=Mars\n");
        ASSERT_EQ(::chmod(file().c_str(), mode), 0);
        open_frame();
        EXPECT_EQ(status(), "Settings will not be kept: " + file() + " is read-only");
        EXPECT_EQ(frame->TrackedName(), "Mars") << "it is read all the same";
        choose(frame->GetZenorbToolbar()->track_choice(), "Venus");
        close_frame();
        struct stat after {};
        ASSERT_EQ(::stat(file().c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, mode);
        ::chmod(file().c_str(), 0644);
        EXPECT_EQ(slurp(file()), "[Bodies]\nTracked=Mars\n");
        EXPECT_EQ(files_in(config.path() + "/zenorb"), std::set<std::string>{"zenorb.conf"});
        std::filesystem::remove_all(config.path() + "/zenorb");
    }
}

// With the config folder locked, the status names that folder. The window must still step the
// simulation, and nothing may be created in the folder.
TEST_F(SettingsWindow, AConfigDirectoryThatCannotBeWrittenIsSaidOnceAndTheWindowRuns) {
    ReadOnlyDirectory locked(config.path());
    if (!locked.active())
        GTEST_SKIP() << "the directory could not be made read-only";
    open_frame();
    EXPECT_TRUE(status().Contains("Settings will not be kept")) << status();
    EXPECT_TRUE(status().Contains(config.path())) << status();
    // It runs: a step goes, and the picture is drawn.
    find<wxCheckBox>("ID_CHECKBOX7")->SetValue(true);
    // The time is read before the press so an advance can be seen. StopTicks after the press and
    // one timer event sent by hand make the step exactly one tick.
    const double before = the_factory->system()->time();
    wxCommandEvent press(wxEVT_BUTTON, ZenorbFrame::ID_BUTTON2);
    frame->GetEventHandler()->ProcessEvent(press);
    frame->StopTicks();
    wxTimerEvent tick(frame->GetTimer());
    frame->GetEventHandler()->ProcessEvent(tick);
    EXPECT_GT(the_factory->system()->time(), before);
    close_frame();
    EXPECT_TRUE(files_in(config.path()).empty());
}

} // namespace
