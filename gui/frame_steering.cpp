// Time as users steer it (start, reverse, faster, slower, a new instant)
// and the view's keyboard steps, with their menus.
#include <algorithm>
#include <cmath>

#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include "datebridge/date_bridge.h"
#include "gui/frame.h"
#include "gui/go_to_date_dialog.h"
#include "gui/list_columns.h"
#include "gui/widgets/choice_wx.h"
#include "gui/widgets/date_generic_ctrl.h"
#include "gui/widgets/spin_ctrl_dbl.h"
#include "nbody/factory.h"
#include "nbody/run_to.h"
#include "nbody/units.h"
#include "render/scene.h"
#include "render/view_commands.h"

// Builds the Simulation menu and appends the view steps to the given View menu, binding every one
// of these ids here. The char hook further down turns keys into these same menu commands.
void ZenorbFrame::AddSteeringMenus(wxMenuBar* menus, wxMenu* view) {
    auto* simulation = new wxMenu;
    simulation->Append(ID_START_PAUSE, "Start / Pause\tSpace", "Start or pause the simulation");
    simulation->AppendCheckItem(ID_REVERSE, "Reverse\tR", "Run backwards in time");
    simulation->Append(ID_FASTER, "Faster\t]", "Double the time step");
    simulation->Append(ID_SLOWER, "Slower\t[", "Halve the time step");
    simulation->AppendSeparator();
    simulation->Append(ID_GO_TO_DATE, "Go to date...\tCtrl+G",
                       "Build the solar system anew at a date and time of day, from the theories "
                       "and the elements");
    simulation->Append(ID_RUN_TO_DATE, "Run to date...\tCtrl+T",
                       "Integrate the present system to a date and time of day and pause there");
    menus->Append(simulation, "Simulation");

    view->AppendSeparator();
    // GTK takes no arrow key without a modifier as a menu's accelerator:
    // the key is named in the label, and the window's key hook reads it.
    view->Append(ID_ROTATE_LEFT, "Turn Left (Left arrow)");
    view->Append(ID_ROTATE_RIGHT, "Turn Right (Right arrow)");
    view->Append(ID_ROTATE_UP, "Turn Up (Up arrow)");
    view->Append(ID_ROTATE_DOWN, "Turn Down (Down arrow)");
    view->Append(ID_HOME_VIEW, "Default View\tHome", "The view the program starts with");
    view->Append(ID_FOLLOW, "Follow Object A\tF", "Auto-track the body chosen as Object A");

    Bind(wxEVT_MENU, &ZenorbFrame::OnStartPause, this, ID_START_PAUSE);
    Bind(wxEVT_MENU, &ZenorbFrame::OnReverse, this, ID_REVERSE);
    Bind(wxEVT_MENU, &ZenorbFrame::OnFasterSlower, this, ID_FASTER);
    Bind(wxEVT_MENU, &ZenorbFrame::OnFasterSlower, this, ID_SLOWER);
    Bind(wxEVT_MENU, &ZenorbFrame::OnGoToDate, this, ID_GO_TO_DATE);
    Bind(wxEVT_MENU, &ZenorbFrame::OnRunToDate, this, ID_RUN_TO_DATE);
    // One binding covers the ids from ID_ROTATE_LEFT to ID_ROTATE_DOWN, so the four must stay
    // consecutive in the enum.
    Bind(wxEVT_MENU, &ZenorbFrame::OnRotateStep, this, ID_ROTATE_LEFT, ID_ROTATE_DOWN);
    Bind(wxEVT_MENU, &ZenorbFrame::OnHomeView, this, ID_HOME_VIEW);
    Bind(wxEVT_MENU, &ZenorbFrame::OnFollow, this, ID_FOLLOW);
    Bind(wxEVT_CHAR_HOOK, &ZenorbFrame::OnCharHook, this);
}

void ZenorbFrame::OnCharHook(wxKeyEvent& event) {
    // Controls keep their keys (a blank in the time step, Space on a
    // button, letters in a list): the keys steer only from the picture or
    // where no control has the focus.
    const wxWindow* focus = wxWindow::FindFocus();
    const bool free = !focus || focus == drawing_panel || focus == this ||
                      focus == controls_panel || focus == toolbar;
    // Shift alone is let through so that characters typed with Shift, such as '+', still map. Any
    // other modifier leaves the key to accelerators and controls.
    if (!free || (event.HasAnyModifiers() && event.GetModifiers() != wxMOD_SHIFT)) {
        event.Skip();
        return;
    }
    // key is the key code, used for named keys and letters; typed is the character produced, used
    // for the brackets, '+' and '-'.
    const int key = event.GetKeyCode();
    const wxChar typed = event.GetUnicodeKey();
    int command = wxID_NONE;
    if (key == WXK_SPACE)
        command = ID_START_PAUSE;
    else if (key == 'R')
        command = ID_REVERSE;
    else if (typed == ']')
        command = ID_FASTER;
    else if (typed == '[')
        command = ID_SLOWER;
    else if (key == WXK_LEFT || key == WXK_NUMPAD_LEFT)
        command = ID_ROTATE_LEFT;
    else if (key == WXK_RIGHT || key == WXK_NUMPAD_RIGHT)
        command = ID_ROTATE_RIGHT;
    else if (key == WXK_UP || key == WXK_NUMPAD_UP)
        command = ID_ROTATE_UP;
    else if (key == WXK_DOWN || key == WXK_NUMPAD_DOWN)
        command = ID_ROTATE_DOWN;
    else if (key == WXK_HOME || key == WXK_NUMPAD_HOME)
        command = ID_HOME_VIEW;
    else if (key == 'F')
        command = ID_FOLLOW;
    else if (typed == '+' || key == WXK_NUMPAD_ADD || (key == '=' && event.ShiftDown()))
        command = wxID_ZOOM_IN;
    else if (typed == '-' || key == WXK_NUMPAD_SUBTRACT)
        command = wxID_ZOOM_OUT;
    if (command == wxID_NONE) {
        event.Skip();
        return;
    }
    // The key is replayed as its menu command, so keys and menus run the same handlers.
    wxCommandEvent menu(wxEVT_MENU, command);
    menu.SetEventObject(this);
    // A made-up event carries no check state, so the item is toggled here and its new state is put
    // in the event for OnReverse. For example, an unchecked item and R give checked, SetInt(1),
    // and reversed becomes true.
    if (command == ID_REVERSE) {
        // The check item shows the direction the key chose.
        wxMenuItem* item = GetMenuBar()->FindItem(ID_REVERSE);
        item->Check(!item->IsChecked());
        menu.SetInt(item->IsChecked());
    }
    ProcessWindowEvent(menu);
}

// Start/Pause runs the Gravitate button's handler.
void ZenorbFrame::OnStartPause(wxCommandEvent& event) {
    OnGravitate(event);
}

void ZenorbFrame::OnReverse(wxCommandEvent& event) {
    // The check state is the direction: checked means backwards.
    reversed = event.IsChecked();
    SetStatusText(reversed ? "Reverse: the simulation runs backwards in time."
                           : "Forward: the simulation runs forwards in time.");
}

// Doubles or halves the timestep within MIN_STEP_DAYS..MAX_STEP_DAYS; at 0.75 days, Faster gives
// 1.5 and Slower gives 0.375. A step beyond a limit lands on it. Only when already at the limit is
// the control left alone, and the status bar says so.
void ZenorbFrame::OnFasterSlower(wxCommandEvent& event) {
    const double factor = event.GetId() == ID_FASTER ? 2.0 : 0.5;
    const double now = timestep->GetValue();
    const double wanted = std::clamp(now * factor, MIN_STEP_DAYS, MAX_STEP_DAYS);
    if (wanted == now) {
        SetStatusText(wxString::Format("Timestep: %g days is already the %s step.", now,
                                       factor > 1 ? "largest" : "smallest"));
        return;
    }
    timestep->SetValue(wanted);
    // Reports the control's own text, so the number appears as the control formats it.
    SetStatusText(wxString::Format("Timestep: %s days.", timestep->GetTextCtrl()->GetValue()));
}

// Opens the dialog at the present system's clock time; with no system nothing is asked and the
// result is false. A false result leaves jd untouched.
bool ZenorbFrame::AskMoment(GoToDateDialog::Purpose purpose, double& jd) {
    const nbSystem* system = the_factory ? the_factory->system() : nullptr;
    if (!system)
        return false;
    GoToDateDialog dialog(this, system->clock_time(), purpose);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    wxString error;
    if (!dialog.GetJd(jd, error)) {
        SetStatusText(dialog.GetTitle() + ": " + error);
        return false;
    }
    return true;
}

void ZenorbFrame::OnGoToDate(wxCommandEvent&) {
    double jd = 0;
    if (AskMoment(GoToDateDialog::Purpose::Rebuild, jd))
        RebuildAt(jd);
}

void ZenorbFrame::OnRunToDate(wxCommandEvent&) {
    double jd = 0;
    if (AskMoment(GoToDateDialog::Purpose::Run, jd))
        RunToDate(jd);
}

// Pauses first, then integrates the present system up to jd_clock in steps of the timestep turned
// into seconds. The callback maps the fraction done onto the dialog's 0..999, so 0.5 gives 499. It
// returns Update's result, which turns false once the user cancels.
void ZenorbFrame::RunToDate(double jd_clock) {
    nbSystem* system = the_factory ? the_factory->system() : nullptr;
    if (!system)
        return;
    SetRunning(false);
    const wxString target = clock_label(jd_clock);
    wxProgressDialog progress("Run to date", "Running to " + target + "...", 1000, this,
                              wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME |
                                  wxPD_REMAINING_TIME | wxPD_AUTO_HIDE);
    // The picture now and then, not each step: drawing costs more than
    // most steps.
    wxStopWatch since_picture;
    const RunTo run =
        run_to(*system, jd_clock, timestep->GetValue() * SECONDS_PER_DAY, [&](double fraction) {
            // Draws at most once per RUN_TO_PICTURE_MS of wall time, restarting the watch on each
            // drawing.
            if (since_picture.Time() > RUN_TO_PICTURE_MS) {
                since_picture.Start();
                RedrawScene();
            }
            return progress.Update(static_cast<int>(fraction * 999));
        });
    // Whatever the outcome, the approaches, the separation and the picture are brought up to date
    // once.
    UpdateApproaches();
    UpdateSeparation();
    RedrawScene();
    switch (run.status) {
    case RunTo::Status::Reached:
        SetStatusText("Ran to " + target + " in " + grouped_count(run.steps) + " steps; paused.");
        break;
    case RunTo::Status::Cancelled:
        SetStatusText("Run to date cancelled at " + clock_label(system->clock_time()) +
                      "; paused.");
        break;
    case RunTo::Status::NonFinite:
        // The run stopped on a non-finite value; run.lost names the body.
        PauseForNonFinite(run.lost);
        break;
    }
}

void ZenorbFrame::RebuildAt(double jd) {
    // Julian days begin at noon, so floor(jd - 0.5) + 0.5 is the midnight at or before jd. For
    // example, 2460000.8 gives floor(2460000.3) + 0.5 = 2460000.5, and 2460000.3 gives 2459999.5.
    const wxDateTime day = jd_to_datetime(std::floor(jd - 0.5) + 0.5);
    // An invalid date leaves the control as it was, and the system is rebuilt anyway.
    if (day.IsValid())
        start_date->SetDate(day);
    the_factory->set_start_date(jd);
    // What the status bar said was of the system just replaced.
    SetStatusText(wxEmptyString);
    SayStartNote();
    // The new system's time, or jd when the factory holds no system, marks the point from which
    // later ticks count time as having run.
    built_at = the_factory->system() ? the_factory->system()->time() : jd;
    // What the readout said was of the system just replaced.
    ShowReadout(wxEmptyString);
    // The rebuilt system may hold other bodies, so the lists are refilled, keeping selections that
    // still exist.
    RefreshBodyLists();
}

void ZenorbFrame::OnRotateStep(wxCommandEvent& event) {
    const int id = event.GetId();
    // Left and right give -1 and +1 in x, up and down give -1 and +1 in y; the panel's size goes
    // along with them.
    const int dx = id == ID_ROTATE_LEFT ? -1 : id == ID_ROTATE_RIGHT ? 1 : 0;
    const int dy = id == ID_ROTATE_UP ? -1 : id == ID_ROTATE_DOWN ? 1 : 0;
    const wxSize size = drawing_panel->GetClientSize();
    view_rotate_step(scene, size.x, size.y, dx, dy);
}

void ZenorbFrame::OnHomeView(wxCommandEvent&) {
    // The view as the first size left it: the start-up view.
    if (home_view)
        scene.restore(*home_view);
}

// Copies Object A's name into the toolbar's tracking list. If that list lacks the name, nothing
// changes and nothing is said.
void ZenorbFrame::OnFollow(wxCommandEvent&) {
    const int index = object_a->GetSelection();
    if (index < 0) {
        SetStatusText("Follow: choose the body as Object A first.");
        return;
    }
    const wxString name = object_a->GetString(index);
    if (!toolbar->track_choice()->SetStringSelection(name))
        return;
    SetStatusText("Auto-tracking " + name + ".");
}
