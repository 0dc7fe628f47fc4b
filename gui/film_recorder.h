// The window's film: every picture the drawing panel shows while recording,
// encoded as it is drawn (see FilmWriter).
#pragma once

#include <string>

#include <wx/image.h>
#include <wx/string.h>

#include "film/film_writer.h"

class FilmRecorder {
public:
    // Frames per second for pictures drawn every refresh_ms, so that the
    // film plays at the pace the window showed it.
    static int fps_for_refresh(int refresh_ms);

    // Starts a film of w x h pixels at path; false with a reason. The film
    // keeps this size: later pictures of another size are centred on it,
    // cropped or on black.
    bool start(const wxString& path, int w, int h, int fps, wxString& error);
    // Adds one picture. False with a reason when the file takes no more: the
    // recording has stopped then, and kept_in_file() says what the file kept.
    bool add(const wxImage& picture, wxString& error);
    // Ends the film; false with a reason when its end cannot be written.
    bool stop(wxString& error);
    // After a failure, what the file kept: "the file holds the first 30
    // frames, a playable film" or that it went for holding none.
    wxString kept_in_file() const { return wxString::FromUTF8(film_.kept_in_file()); }

    bool recording() const { return film_.is_open(); }
    long frames() const { return film_.frames(); }
    double seconds() const { return film_.seconds(); }
    const wxString& path() const { return path_; }
    // "Recording zenorb.mp4: 42 frames, 1.4 s" for the status bar.
    wxString progress() const;

private:
    FilmWriter film_;
    wxString path_;
};
