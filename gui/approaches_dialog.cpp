/*
 * Shows the close approaches of the running system in a virtual list with a filter box, column
 * sorting and a CSV export. Follow is called repeatedly with the current system and copies the
 * watch's events only when its serial or event count changed; Fill then rebuilds every row,
 * storing each event's index as the row's data. compare_events turns those indices back into
 * events through a SortOrder passed by address, so events must stay unchanged during a sort. After
 * each fill the filter text, sort order and count line are applied again.
 */
#include "gui/approaches_dialog.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/list_columns.h"
#include "gui/widgets/checked_list_ctrl.h"
#include "nbody/system.h"
#include "readers/approach_csv.h"
#include "readers/atomic_write.h"

namespace {

// The catalogue pages' list without the boxes: a pass is nothing to check.
class ApproachList : public wxCheckedListCtrl {
public:
    // A virtual report list named "approaches", so its rows are reached through the checked list's
    // own row calls.
    explicit ApproachList(wxWindow* parent)
        : wxCheckedListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_VIRTUAL, wxDefaultValidator, "approaches") {}

protected:
    // No image for any row, so no check box is drawn.
    int OnGetItemImage(long) const override { return -1; }
};

// Handed to compare_events by address for the length of one SortItems call; sign is 1 for
// ascending and -1 for descending.
struct SortOrder {
    const std::vector<nbApproach>* events;
    int column;
    int sign;
};

// Each item is an index into events, set by Fill. Both distance columns sort on the same metres
// value, and DATE or any other column falls to the Julian day.
int wxCALLBACK compare_events(wxIntPtr item1, wxIntPtr item2, wxIntPtr sort_data) {
    const SortOrder& order = *reinterpret_cast<const SortOrder*>(sort_data);
    const nbApproach &a = (*order.events)[item1], &b = (*order.events)[item2];
    switch (order.column) {
    case ApproachesDialog::OBJECT:
        return signed_order(a.object.compare(b.object), order.sign);
    case ApproachesDialog::WITH:
        return signed_order(a.with.compare(b.with), order.sign);
    case ApproachesDialog::DISTANCE_KM:
    case ApproachesDialog::DISTANCE_AU:
        return compare_sort_keys(a.distance, b.distance, order.sign);
    case ApproachesDialog::RADII:
        // Sorts by distance in radii of the body passed: 1.5e7 m by a body of 6.4e6 m radius sorts
        // as about 2.3.
        return compare_sort_keys(a.distance / a.with_radius, b.distance / b.with_radius,
                                 order.sign);
    case ApproachesDialog::SPEED:
        return compare_sort_keys(a.speed, b.speed, order.sign);
    default:
        return compare_sort_keys(a.jd, b.jd, order.sign);
    }
}

} // namespace

// The filter box, list, rough-mode note and count line stack in one column; typing in the filter
// narrows the list and updates the count at once.
ApproachesDialog::ApproachesDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Close approaches"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "approaches_dialog") {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY,
                                 _("Passes of comets and asteroids by the Sun, the planets, "
                                   "the Moon and Pluto, newest first. Click a heading to sort.")),
                0, wxALL | wxEXPAND, 10);
    auto* search = new wxBoxSizer(wxHORIZONTAL);
    search->Add(new wxStaticText(this, wxID_ANY, _("Filter")), 0,
                wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
    filter = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "filter");
    filter->SetHint(_("Part of a name or designation"));
    search->Add(filter, 1, wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
    column->Add(search, 0, wxLEFT | wxRIGHT | wxEXPAND, 5);

    list = new ApproachList(this);
    list->SetMinSize(wxSize(760, 260));
    insert_columns(list, {{wxTRANSLATE("Object"), wxLIST_FORMAT_LEFT, 150},
                          {wxTRANSLATE("Passed"), wxLIST_FORMAT_LEFT, 70},
                          {wxTRANSLATE("Time (UTC)"), wxLIST_FORMAT_LEFT, 150},
                          {wxTRANSLATE("Distance [km]"), wxLIST_FORMAT_RIGHT, 100},
                          {wxTRANSLATE("Distance [AU]"), wxLIST_FORMAT_RIGHT, 100},
                          {wxTRANSLATE("Radii"), wxLIST_FORMAT_RIGHT, 60},
                          {wxTRANSLATE("Speed [km/s]"), wxLIST_FORMAT_RIGHT, 90}});
    // Headings wider than their columns' widths in this font widen them:
    // the list is as wide as all of them from the start.
    fit_columns(list, LongestTexts());
    column->Add(list, 1, wxALL | wxEXPAND, 10);
    // The long semi-implicit Euler steps stray from the motion by far more
    // than a pass's own scale: the finer crossing cannot make up for that.
    rough = new wxStaticText(this, wxID_ANY,
                             _("In the program's own mode these passes are rough: \"High "
                               "accuracy\" predicts them."),
                             wxDefaultPosition, wxDefaultSize, 0, "rough_note");
    column->Add(rough, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    count = new wxStaticText(this, wxID_ANY, wxEmptyString);
    bottom->Add(count, 1, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
    export_button = new wxButton(this, wxID_ANY, _("Export CSV..."));
    bottom->Add(export_button, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
    bottom->Add(new wxButton(this, wxID_CLOSE, _("Close")), 0, wxALIGN_CENTER_VERTICAL);
    column->Add(bottom, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
    SetSizerAndFit(column);
    // Room for the note from the start; Follow shows it for a system that
    // runs in the program's own mode.
    rough->Hide();
    Layout();
    SetEscapeId(wxID_CLOSE);

    // The count is rewritten after each filter change because the shown rows differ from the
    // total.
    filter->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        list->SetFilterText(filter->GetValue());
        ShowCount();
    });
    list->Bind(wxEVT_LIST_COL_CLICK, &ApproachesDialog::OnColumnClick, this);
    export_button->Bind(wxEVT_BUTTON, &ApproachesDialog::OnExport, this);
    ShowCount();
}

// The note follows the integrator on every call, and Layout runs only when its visibility actually
// changes.
void ApproachesDialog::Follow(const nbSystem* system) {
    const bool own_mode = system && system->integrator() == nbSystem::Integrator::SemiImplicitEuler;
    if (rough->IsShown() != own_mode) {
        rough->Show(own_mode);
        Layout();
    }
    if (!system) {
        // Clears and refills only when something is held, so a call every tick without a system
        // does no work.
        if (!events.empty() || serial != 0) {
            events.clear();
            serial = 0;
            Fill();
        }
        return;
    }
    const nbApproachWatch& watch = system->approaches();
    // Events are only ever added while one watch lasts, though not always
    // at the end: their number tells whether anything came.
    if (watch.serial() == serial && watch.events().size() == events.size())
        return;
    serial = watch.serial();
    // The table is rebuilt from the events as a whole rather than extended, since new events may
    // come anywhere in the list.
    events = approaches_on_clock(*system);
    Fill();
}

void ApproachesDialog::Fill() {
    list->DeleteAllItems();
    LongestTexts names;
    for (std::size_t k = 0; k < events.size(); ++k) {
        const nbApproach& e = events[k];
        // Rows are appended, and their order is set by the Sort at the end.
        const long row = list->InsertItem(list->GetItemCount(), name_text(e.object));
        list->SetItem(row, WITH, name_text(e.with));
        wxString utc = wxString::FromUTF8(jd_to_utc_text(e.jd));
        // A T between date and time becomes a space and a Z suffix is dropped.
        utc.Replace("T", " ");
        utc.Replace("Z", "");
        list->SetItem(row, DATE, utc);
        // Metres become kilometres and km/s below; the AU column divides by ASTRONOMICAL_UNIT.
        list->SetItem(row, DISTANCE_KM, number_text("%.0f", e.distance / 1000));
        list->SetItem(row, DISTANCE_AU, number_text("%.6f", e.distance / ASTRONOMICAL_UNIT));
        list->SetItem(row, RADII, number_text("%.1f", e.distance / e.with_radius));
        list->SetItem(row, SPEED, number_text("%.2f", e.speed / 1000));
        // The event's index, not a pointer, so a sort can look it up in events.
        list->SetItemPtrData(row, k);
        names.offer(name_text(e.object));
    }
    // Clearing the list dropped the filter; the box still holds it.
    list->SetFilterText(filter->GetValue());
    Sort();
    // An empty list keeps its heading widths rather than fitting to no names.
    if (!events.empty())
        fit_columns(list, names);
    ShowCount();
}

void ApproachesDialog::SortBy(int column) {
    if (column < 0 || column >= COLUMNS)
        return;
    // Clicking the same column flips the direction; a new column starts ascending.
    sort_ascending = column == sort_column ? !sort_ascending : true;
    sort_column = column;
    Sort();
}

void ApproachesDialog::Sort() {
    SortOrder order{&events, sort_column, sort_ascending ? 1 : -1};
    // The order lives on the stack, which holds only because SortItems compares before returning.
    list->SortItems(compare_events, reinterpret_cast<wxIntPtr>(&order));
    list->Refresh();
}

void ApproachesDialog::ShowCount() {
    // GetRowCount counts every row and GetItemCount only those the filter lets through, hence "n
    // of m" while filtering.
    const long total = list->GetRowCount(), shown = list->GetItemCount();
    count->SetLabel(total == shown ? wxString::Format(_("%s passes"), grouped_count(total))
                                   : wxString::Format(_("%s of %s passes shown"),
                                                      grouped_count(shown), grouped_count(total)));
    // Export writes every event whatever the filter shows, so it is off only when there are none.
    export_button->Enable(total > 0);
}

void ApproachesDialog::OnColumnClick(wxListEvent& event) {
    SortBy(event.GetColumn());
}

bool ApproachesDialog::ExportCsv(const wxString& path, wxString& error) const {
    std::string reason;
    // The path goes through fn_str for the file system; on failure the reason comes back as UTF-8
    // text.
    if (write_file_atomically(std::string(path.fn_str()), approaches_csv(events), reason))
        return true;
    error = wxString::FromUTF8(reason);
    return false;
}

void ApproachesDialog::OnExport(wxCommandEvent&) {
    wxFileDialog save(this, _("Export close approaches"), wxEmptyString, "approaches.csv",
                      _("CSV files (*.csv)|*.csv|All files|*"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    // A cancelled dialog writes nothing and shows no message.
    if (save.ShowModal() != wxID_OK)
        return;
    wxString error;
    if (!ExportCsv(save.GetPath(), error))
        wxMessageBox(wxString::Format(_("Cannot write '%s': %s"), save.GetPath(), error),
                     _("Export CSV"), wxOK | wxICON_ERROR, this);
}
