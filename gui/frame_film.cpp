// The main window's film: "Record film..." and the pictures it records.
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/stdpaths.h>

#include "gui/frame.h"

// Refuses a second film while one runs; otherwise opens the recorder at the drawing panel's
// present client size, with a frame rate derived from the refresh period, and turns the menu item
// into the stop command.
bool ZenorbFrame::StartRecording(const wxString& path, wxString& error) {
    if (film.recording()) {
        error = "a film is being recorded already";
        return false;
    }
    const wxSize size = drawing_panel->GetClientSize();
    if (!film.start(path, size.x, size.y, FilmRecorder::fps_for_refresh(refresh_ms), error))
        return false;
    GetMenuBar()->SetLabel(ID_RECORD_FILM, "Stop recording");
    SetStatusText(film.progress());
    return true;
}

// With no film running this does nothing and returns true, so any path may call it.
bool ZenorbFrame::StopRecording(wxString& error) {
    if (!film.recording())
        return true;
    // Frame count, length and file name are taken before stop() is called, and the message is
    // built from these values.
    const long frames = film.frames();
    const double seconds = film.seconds();
    const wxString name = wxFileName(film.path()).GetFullName();
    const bool ok = film.stop(error);
    RecordingEnded(ok ? wxString::Format("Film %s saved: %ld frames, %.1f s", name, frames, seconds)
                      : "The film " + name + " could not be finished: " + error + "; " +
                            film.kept_in_file());
    return ok;
}

void ZenorbFrame::RecordingEnded(const wxString& message) {
    GetMenuBar()->SetLabel(ID_RECORD_FILM, "Record film...");
    SetStatusText(message);
}

// Composes into an off-screen 24-bit bitmap of the panel's size, which is recreated only when that
// size changes. The bitmap is copied to target and then handed to the recorder. A zero-sized panel
// adds no frame.
void ZenorbFrame::ComposeRecorded(wxDC& target) {
    const wxSize size = drawing_panel->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (!film_picture.IsOk() || film_picture.GetSize() != size)
        film_picture.Create(size, 24);
    {
        // The memory DC is scoped so that it lets go of the bitmap before ConvertToImage reads it.
        wxMemoryDC picture(film_picture);
        // The panel's own font, which a window's device context has.
        picture.SetFont(drawing_panel->GetFont());
        ComposeOn(picture);
        target.Blit(0, 0, size.x, size.y, &picture, 0, 0);
    }
    wxString error;
    // If the recorder refuses a frame, the film is stopped at once. The error from stop() is
    // dropped, so the status bar reports the add error, the frames written and what the file kept.
    if (film.add(film_picture.ConvertToImage(), error)) {
        SetStatusText(film.progress());
        return;
    }
    // The file takes no more (a full disk, a size limit): the user needs to
    // know why it ends and how much of the film the file kept.
    const long frames = film.frames();
    wxString ignored;
    film.stop(ignored);
    RecordingEnded(wxString::Format("Recording stopped after %ld frames: %s; %s", frames, error,
                                    film.kept_in_file()));
}

// The same menu item stops a running film or asks where to start a new one.
void ZenorbFrame::OnRecordFilm(wxCommandEvent&) {
    wxString error;
    if (film.recording()) {
        StopRecording(error);
        return;
    }
    wxFileDialog dialog(
        this, "Record film",
        DialogFolder(film_folder, wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Videos)),
        "zenorb.mp4", "MP4 film (*.mp4)|*.mp4", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxFileName file(dialog.GetPath());
    // The folder is remembered even if recording then fails to start; a name typed without an
    // extension gets ".mp4".
    film_folder = file.GetPath();
    if (!file.HasExt())
        file.SetExt("mp4");
    if (!StartRecording(file.GetFullPath(), error))
        wxMessageBox("No film is recorded: " + error, "Record film", wxOK | wxICON_ERROR, this);
}
