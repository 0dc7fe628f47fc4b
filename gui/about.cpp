/*
 * Builds the contents of the About box and finds the user guide. about_info gathers the name,
 * version, toolkit description, licence and icon, and adds a link to the guide only when one is
 * found. user_guide_url starts from the executable's folder and asks find_user_guide, which tries
 * each entry of GUIDE_PLACES in order and returns an absolute path, turned here into a file URL.
 */
#include "gui/about.h"

#include <wx/filename.h>
#include <wx/platinfo.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "gui/tool_pictures.h"

namespace {

const char* const GUIDE_FILE = "guide.html";
// Relative to the executable's folder: beside it in the build tree, under
// the installation prefix's documentation once installed.
const char* const GUIDE_PLACES[] = {".", "../share/doc/zenorb"};

} // namespace

// Joins the library's version string, the port's short name in capitals and a fixed suffix with
// dashes.
wxString toolkit_description() {
    wxString port = wxPlatformInfo::Get().GetPortIdShortName();
    port.MakeUpper();
    return wxGetLibraryVersionInfo().GetVersionString() + "-" + port + "-Unicode build";
}

wxAboutDialogInfo about_info() {
    wxAboutDialogInfo info;
    info.SetName("Zenorb");
    info.SetVersion(ZENORB_VERSION);
    info.SetDescription(toolkit_description());
    info.AddDeveloper("The Zenorb developers");
    info.SetLicence("Zenorb is free software under the GNU General Public License, version 3 or\n"
                    "(at your option) any later version (GPL-3.0-or-later). It links the Swiss\n"
                    "Ephemeris library, which is under the GNU Affero General Public License 3.");
    // Without one GTK's box shows a missing-picture sign.
    info.SetIcon(icon_bundle().GetIcon(wxSize(ABOUT_ICON_SIDE, ABOUT_ICON_SIDE)));
    const wxString guide = user_guide_url();
    // An empty URL means no guide was found, and the box then carries no website link.
    if (!guide.empty())
        info.SetWebSite(guide, "Zenorb user guide");
    return info;
}

// The folder beside the executable is tried first, so a build tree's copy wins over an installed
// one. Normalize resolves ".." and makes the path absolute before the existence check; an empty
// string comes back when no place holds the file.
wxString find_user_guide(const wxString& exe_dir) {
    for (const char* place : GUIDE_PLACES) {
        wxFileName file(exe_dir + "/" + place, GUIDE_FILE);
        file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        if (file.FileExists())
            return file.GetFullPath();
    }
    return wxString();
}

wxString user_guide_url() {
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    const wxString path = find_user_guide(exe.GetPath());
    return path.empty() ? wxString() : wxFileName::FileNameToURL(wxFileName(path));
}
