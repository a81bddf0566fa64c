// The Date-Time Inputs page: the bins' basis (dates, dates and times, or
// times), the formats of the edges, typed and automatic edges.
#include "appstate/appglob.h"
#include "questionnaire/calendar.h"
#include "report/rescale.h"
#include "report/valwalk.h"
#include "report_dialogs/rescale_dlg.h"

#include <cstring>

namespace {

enum : int {
    kRadioDates = 4156,
    kRadioBoth = 4157,
    kRadioTimes = 4158,
    kDatesLabel = 4162,
    kDates = 4151,
    kTimesLabel = 4163,
    kTimes = 4164,
    kFromLabel = 4159,
    kFrom = 4149,
    kToLabel = 4160,
    kTo = 4150,
    kTyped = 4148,
    kAddTyped = 3319,
};

// The index of a button here is also its index in the caption tables and in the code tables of
// AutoBins, so all of them must keep the same order.
const int kAutoButtons[6] = {4161, 3950, 4152, 4153, 4154, 4155};
const char* const kDateCaptions[6] = {"Days", "Weeks", "Months", "Quarters", "Years", ""};
const char* const kTimeCaptions[6] = {"12 Hours", "8 Hours", "6 Hours",
                                      "4 Hours",  "2 Hours", "1 Hour"};

// The first entry is the fallback that SetUpFormats writes when the rescale's format is not in the
// table, so it has to stay first. The loops there use the table sizes as plain numbers, so a
// changed size must be changed in both places.
const char* const kDateHalves[34] = {
    "-afh", "-afi", "-af ", "-fh ", "-fi ", ",fai", "/dah", "/dai", "/ebh", "/ebi", "/eb ", "/da ",
    "/dh ", "/di ", ".beh", ".bei", ".be ", ".eh ", ".ei ", "/adh", "/adi", "/beh", "/bei", "@heb",
    "@ieb", "@hc ", "@ic ", "@j  ", "/f  ", "/a  ", "/c  ", "/h  ", "/i  ", "@c  "};
const char* const kTimeHalves[16] = {":ag ", ":agj", ":cg ", ":dg ", ":cgj", ":dgj",
                                     ":a  ", ":d  ", ":gj ", ":f  ", ":i  ", ":eg ",
                                     ":egj", ":egl", ":hi ", ":hl "};

// 60 * 60 * 10: times are counted in tenths of a second.
constexpr int32_t kTenthsPerHour = 36000;

// A half as the format holds it: blanks are absent components.
void PutHalf(char* half, const char* code) {
    for (int i = 0; i < 4; ++i)
        half[i] = code[i] == ' ' ? 0 : code[i];
}

bool SameHalf(const char* a, const char* b) {
    // Blank and zero are equal here, so a table code can be compared with a half taken from a
    // format. Two halves whose first character is absent count as equal whatever follows it.
    for (int i = 0; i < 4; ++i) {
        const char x = a[i] == ' ' ? 0 : a[i], y = b[i] == ' ' ? 0 : b[i];
        if (x != y) return false;
        if (i == 0 && !x) return true;
    }
    return true;
}

intptr_t HalfData(const char* code) {
    // Packs the four characters into one number, the first in the lowest byte, so that a list item
    // can carry its format half. DataHalf unpacks them in the same order. The unsigned cast keeps
    // a high character from spreading into the other bytes.
    uint32_t d = 0;
    for (int i = 0; i < 4; ++i)
        d |= uint32_t(uint8_t(code[i] == ' ' ? 0 : code[i])) << (8 * i);
    return intptr_t(d);
}

void DataHalf(intptr_t data, char* half) {
    for (int i = 0; i < 4; ++i)
        half[i] = char((uint32_t(data) >> (8 * i)) & 0xFF);
}

bool IsElapsedHalf(const char* code) {
    // The separator at position 0 is skipped. Five of the sixteen time halves qualify, so the list
    // has sixteen entries for times only and eleven when dates are shown too.
    for (int i = 1; i < 4; ++i)
        if (code[i] == 'e' || code[i] == 'h') return true;
    return false;
}

// Takes off only the errors added since depth was read; older ones remain for whoever raised them.
void DropErrorsAbove(int depth) {
    MORVELL_UTIL* u = App_GetUtil();
    while (u->ErrStat_HowMany() > depth)
        u->ErrStat_Clear(0);
}

} // namespace

CRsDlg_RawDT::CRsDlg_RawDT() : CRsDlg_RawPage(RSDLG_DATETIME, 541) {
    HookEditButtons();
    On(pui::Notify::Clicked, kRadioDates, [this] { ModeChosen(kDatesOnly); });
    On(pui::Notify::Clicked, kRadioBoth, [this] { ModeChosen(kDatesTimes); });
    On(pui::Notify::Clicked, kRadioTimes, [this] { ModeChosen(kTimesOnly); });
    On(pui::Notify::SelChange, kDates, [this] { DateChosen(); });
    On(pui::Notify::SelChange, kTimes, [this] { TimeChosen(); });
    On(pui::Notify::Clicked, kAddTyped, [this] { AddTyped(); });
    for (int i = 0; i < 6; ++i)
        On(pui::Notify::Clicked, kAutoButtons[i], [this, i] { AutoBins(i); });
}

bool CRsDlg_RawDT::OnInitDialog() {
    if (!rs_) return true;
    const bool dates = rs_->dtFmt.date[0] != 0, times = rs_->dtFmt.time[0] != 0;
    // The mode follows from which halves of the format are present. A format with neither half
    // starts as dates only, and SetUpFormats then gives it a date half.
    mode_ = dates && times ? kDatesTimes : !dates && times ? kTimesOnly : kDatesOnly;
    CheckRadio(kRadioDates, kRadioTimes,
               mode_ == kDatesOnly   ? kRadioDates
               : mode_ == kTimesOnly ? kRadioTimes
                                     : kRadioBoth);
    SetUpFormats();
    Item(kTyped).SetLimit(200);
    return true;
}

void CRsDlg_RawDT::SetUpFormats() {
    // Edges and the undo copy belong to the former kind of values, so they are discarded along
    // with the saved format.
    RsRaw_Free(&cur_);
    RsRaw_Free(&undo_);
    std::memset(&savedFmt_, 0, sizeof savedFmt_);
    DATETIME_FMT& f = rs_->dtFmt;
    const bool dates = mode_ != kTimesOnly, times = mode_ != kDatesOnly;
    // While filling_ is set, DateChosen and TimeChosen ignore selection changes, so filling the
    // lists cannot start a rebuild of the edges.
    filling_ = true;
    pui::Control& d = Item(kDates);
    d.ResetContent();
    if (dates) {
        int sel = -1;
        for (int i = 0; i < 34; ++i) {
            DATETIME_FMT x{};
            PutHalf(x.date, kDateHalves[i]);
            char desc[160] = "";
            Scale_FmtDateDesc(&x, desc);
            d.AddString(desc, HalfData(kDateHalves[i]));
            if (sel < 0 && SameHalf(f.date, kDateHalves[i])) sel = i;
        }
        if (sel < 0) {
            PutHalf(f.date, "-afh");
            sel = 0;
        }
        d.SetCurSel(sel);
    } else {
        // An unused half is zeroed in the rescale itself, which is how OnInitDialog later
        // recognises the mode.
        std::memset(f.date, 0, 4);
    }
    ShowItem(kDatesLabel, dates);
    ShowItem(kDates, dates);
    pui::Control& t = Item(kTimes);
    t.ResetContent();
    if (times) {
        int sel = -1;
        for (int i = 0; i < 16; ++i) {
            if (IsElapsedHalf(kTimeHalves[i]) && mode_ != kTimesOnly) continue;
            DATETIME_FMT x{};
            PutHalf(x.time, kTimeHalves[i]);
            char desc[160] = "";
            Scale_FmtTimeDesc(&x, desc);
            // The position comes from AddString and not from i, because entries skipped above
            // would make the two differ.
            const int at = t.AddString(desc, HalfData(kTimeHalves[i]));
            if (sel < 0 && SameHalf(f.time, kTimeHalves[i])) sel = at;
        }
        if (sel < 0) {
            PutHalf(f.time, ":ag ");
            sel = 0;
        }
        t.SetCurSel(sel);
    } else {
        std::memset(f.time, 0, 4);
    }
    ShowItem(kTimesLabel, times);
    ShowItem(kTimes, times);
    for (int i = 0; i < 6; ++i)
        SetItemText(kAutoButtons[i], mode_ == kDatesOnly   ? kDateCaptions[i]
                                     : mode_ == kTimesOnly ? kTimeCaptions[i]
                                                           : "");
    ShowItem(kAutoButtons[5], mode_ == kTimesOnly);
    filling_ = false;
}

void CRsDlg_RawDT::ModeChosen(int mode) {
    // Choosing the current mode again must do nothing, since SetUpFormats would throw the edges
    // away.
    if (!rs_ || mode == mode_) return;
    mode_ = uint16_t(mode);
    SetUpFormats();
    Refill();
}

void CRsDlg_RawDT::UpdateButtons() {
    CRsDlg_RawPage::UpdateButtons();
    if (!rs_) return;
    const DATETIME_FMT& f = rs_->dtFmt;
    EnableItem(kFrom, mode_ != kDatesTimes);
    EnableItem(kTo, mode_ != kDatesTimes);
    bool on[6] = {};
    if (mode_ == kDatesOnly) {
        int day = 0, month = 0, doy = 0, y2 = 0, y4 = 0, wd = 0;
        Scale_GetDateParts(&f, &day, &month, &doy, &y2, &y4, &wd);
        // A period is offered only if the date format can express it: days and weeks need a day,
        // months and quarters a month, years a year in either form. The sixth button stays off for
        // dates.
        on[0] = on[1] = day != 0;
        on[2] = on[3] = month != 0;
        on[4] = y2 || y4;
    } else {
        int h = 0;
        Scale_GetTimeParts(&f, &h, nullptr, nullptr, nullptr, nullptr);
        // All six time periods depend only on the format having an hour. With dates and times
        // together no automatic bins are offered.
        for (bool& b : on)
            b = mode_ == kTimesOnly && h;
    }
    for (int i = 0; i < 6; ++i)
        EnableItem(kAutoButtons[i], on[i]);
}

void CRsDlg_RawDT::UndoCopy() {
    CRsDlg_RawPage::UndoCopy();
    // The edges are only meaningful in the format under which they were made, so the format is
    // saved with them.
    if (rs_) savedFmt_ = rs_->dtFmt;
}

void CRsDlg_RawDT::UndoRestore() {
    if (!rs_) return;
    // A saved format with both halves empty means that none was saved, and the current one is
    // kept. The copy is cleared afterwards, so it is used only once.
    if (savedFmt_.date[0] || savedFmt_.time[0]) rs_->dtFmt = savedFmt_;
    std::memset(&savedFmt_, 0, sizeof savedFmt_);
    filling_ = true;
    // The lists are brought back in line with the restored format by comparing it with the half
    // each item carries. With filling_ set, this does not count as a choice by the user.
    for (auto [id, half] : {std::pair{kDates, rs_->dtFmt.date}, std::pair{kTimes, rs_->dtFmt.time}}) {
        pui::Control& c = Item(id);
        for (int i = 0; i < c.GetCount(); ++i) {
            char h[4];
            DataHalf(c.GetItemData(i), h);
            if (SameHalf(h, half)) c.SetCurSel(i);
        }
    }
    filling_ = false;
}

void CRsDlg_RawDT::AddTyped() {
    const std::string t = RptDlg_ItemText(this, kTyped, 200);
    if (t.empty() || !rs_) return;
    DATETIME_ANS v{};
    const int depth = App_GetUtil()->ErrStat_HowMany();
    const int ok = Scale_ParseDateTimeAns(&rs_->dtFmt, &v, t.c_str(), nullptr, nullptr);
    DropErrorsAbove(depth);
    if (ok != 1)
        return Note("The Add Bin Edge value does not fit the format rules for bins or is an "
                    "ambiguous abbreviation");
    // The undo copy is taken only after the text has been read successfully, so a rejected entry
    // leaves the former undo state in place. A duplicate edge is passed over without a message.
    UndoCopy();
    if (RsRaw_AddDateTime(&cur_, v, 0) < 0) Note("Raw input list is full with 64,000 items.");
    Refill();
}

// The misfit text must contain one %s, which receives what the user typed. The value in v may be
// used only when the result is true.
bool CRsDlg_RawDT::ReadLimit(int id, const char* empty, const char* misfit, DATETIME_ANS* v) {
    const std::string t = RptDlg_ItemText(this, id, 100);
    if (t.empty()) return Note(empty), false;
    const int depth = App_GetUtil()->ErrStat_HowMany();
    const int ok = Scale_ParseDateTimeAns(&rs_->dtFmt, v, t.c_str(), nullptr, nullptr);
    DropErrorsAbove(depth);
    if (ok != 1) return Note(RptDlg_Fmt(misfit, t.c_str()).c_str()), false;
    return true;
}

void CRsDlg_RawDT::AutoBins(int button) {
    if (!rs_ || mode_ == kDatesTimes) return;
    // Indexed by button, in the order of the captions: Days is -1 and Years -5, 12 Hours is -15
    // and 1 Hour -10. The 0 marks the sixth button, which has no period for dates.
    static const int kDateCodes[6] = {-1, -2, -3, -4, -5, 0};
    static const int kTimeCodes[6] = {-15, -14, -13, -12, -11, -10};
    const int code = mode_ == kDatesOnly ? kDateCodes[button] : kTimeCodes[button];
    if (!code) return;
    DATETIME_ANS from{}, to{};
    if (!ReadLimit(kFrom, "The From value is empty",
                   "The From entry %s does not fit the format rules for bins or is an ambiguous "
                   "abbreviation",
                   &from) ||
        !ReadLimit(kTo, "The To value is empty",
                   "The To entry %s does not fit the format rules for bins or is an ambiguous "
                   "abbreviation",
                   &to))
        return;
    MORVELL_UTIL* u = App_GetUtil();
    int depth = u->ErrStat_HowMany();
    const int cmp = Scale_CmpDateTimeAns(&rs_->dtFmt, &to, &rs_->dtFmt, &from);
    DropErrorsAbove(depth);
    if (cmp < 0) return Note("The To value is less than the From value");
    int count = 0;
    int32_t* starts = nullptr;
    const int rc =
        ValWalk_MakeDateBins(code, &rs_->dtFmt, &from, &to, &count, &starts, nullptr, nullptr);
    DropErrorsAbove(depth);
    if (rc != 0) {
        // The array may have been handed over even when the call failed, so it is freed on this
        // path as well as at the end.
        if (starts) u->ShoFree(&starts);
        return Note("These auto-binning rules produced over 64,000 items and cannot be used.");
    }
    UndoCopy();
    const int before = cur_.Count();
    // Each edge is the last day (or hour) of a period, closing its bin.
    const int32_t offset = code == -1 || code == -10 ? 0 : code >= -5 ? 1 : kTenthsPerHour;
    for (int i = 0; i < count; ++i) {
        // The starts are shifted back so that each edge closes the period before. A month starting
        // at day 32 gives edge 31; a 6-hour period starting at 216000 tenths (06:00) gives 180000
        // (05:00). For single days and single hours the offset is 0, as the start is itself the
        // closing day or hour.
        const int32_t at = starts[i] - offset;
        // An edge before the first day or the start of the day cannot be kept.
        if (mode_ == kDatesOnly ? at < 1 : at < 0) continue;
        DATETIME_ANS v{};
        if (mode_ == kDatesOnly)
            Scale_PutAns(&v, at, 0, true);
        else
            Scale_PutAns(&v, 0, at, true);
        if (RsRaw_AddDateTime(&cur_, v, 0) < 0) {
            Note("Raw input list is full with 64,000 items.");
            break;
        }
    }
    if (starts) u->ShoFree(&starts);
    // Edges that were already in the list or fell before the start add nothing, so the counts are
    // compared instead of looking at how many starts were produced.
    if (cur_.Count() == before)
        Note("Note: these auto-binning rules produced no new edges.");
    else
        Refill();
}

void CRsDlg_RawDT::RebuildEdges(const DATETIME_FMT& to) {
    const DATETIME_FMT from = rs_->dtFmt;
    int d0 = 0, m0 = 0, y20 = 0, y40 = 0, d1 = 0, m1 = 0, y21 = 0, y41 = 0, x = 0;
    Scale_GetDateParts(&from, &d0, &m0, &x, &y20, &y40, &x);
    Scale_GetDateParts(&to, &d1, &m1, &x, &y21, &y41, &x);
    int h0 = 0, mi0 = 0, s0 = 0, t0 = 0, e0 = 0, h1 = 0, mi1 = 0, s1 = 0, t1 = 0, e1 = 0;
    Scale_GetTimeParts(&from, &h0, &mi0, &s0, &t0, &e0);
    Scale_GetTimeParts(&to, &h1, &mi1, &s1, &t1, &e1);
    // If both formats have the same parts, only the way of writing them differs, and the edges can
    // stay untouched.
    const bool dateChange = d0 != d1 || m0 != m1 || y20 != y21 || y40 != y41;
    const bool timeChange = h0 != h1 || mi0 != mi1 || s0 != s1 || t0 != t1 || e0 != e1;
    // The new format is set before the edges are added again, because Cmp orders them by the
    // rescale's format.
    rs_->dtFmt = to;
    if (!dateChange && !timeChange) return;
    RS_RAW_LIST out;
    RsRaw_Init(&out, sh_, this);
    const int depth = App_GetUtil()->ErrStat_HowMany();
    for (const RS_RAW_ENTRY& e : cur_.entries) {
        DATETIME_ANS v = e.dt;
        if (dateChange && from.date[0]) {
            int day = 0, month = 0, doy = 0, y2 = 0, year = 0;
            Scale_SplitDate(&e.dt, &day, &month, &doy, &y2, &year);
            // A date keeps a day and a month: a dropped day counts as the
            // first, a dropped month as January.
            if (!d1) day = 1;
            if (!m1) month = 1;
            if (!y21 && !y41) year = 0;
            // An edge that cannot be expressed as a date in the new form is left out. Otherwise
            // the new day is joined with the time of the original edge, so that changing the date
            // format does not lose the time.
            if (!Scale_SetDate(&v, day, month, year)) continue;
            Scale_PutAns(&v, Scale_AnsDay(&v), Scale_AnsTime(&e.dt), true);
        }
        if (timeChange && from.time[0]) {
            int h = 0, mi = 0, s = 0, t = 0;
            Scale_SplitTime(&e.dt, &h, &mi, &s, &t, &from);
            if (!h1) h = 0;
            if (!mi1) mi = 0;
            if (!s1) s = 0;
            if (!t1) t = 0;
            // The time is set on a copy that starts from the converted date, and v takes it over
            // only on success; an edge whose time cannot be set is left out.
            DATETIME_ANS w = v;
            if (e1) Scale_PutAns(&w, 0, 0, true);
            if (!Scale_SetTime(&w, h, mi, s, t, e1)) continue;
            v = w;
        }
        // Adding sorts again and drops duplicates. When the day is dropped, 3 March and 17 March
        // of one year both become 1 March; the first keeps its output and the second disappears.
        RsRaw_AddDateTime(&out, v, e.output);
    }
    DropErrorsAbove(depth);
    // Only the entries are replaced; the output codes for No Answer and for the last bin stay in
    // cur_.
    cur_.entries = std::move(out.entries);
}

void CRsDlg_RawDT::DateChosen() {
    if (filling_ || !rs_) return;
    pui::Control& c = Item(kDates);
    const int sel = c.GetCurSel();
    if (sel < 0) return;
    // Starting from a copy of the whole format leaves the time half as it is; only the date half
    // comes from the chosen item.
    DATETIME_FMT to = rs_->dtFmt;
    DataHalf(c.GetItemData(sel), to.date);
    if (SameHalf(to.date, rs_->dtFmt.date)) return;
    // Has to come before RebuildEdges, which replaces both the format and the edges that the undo
    // copy must hold.
    UndoCopy();
    RebuildEdges(to);
    Refill();
}

void CRsDlg_RawDT::TimeChosen() {
    if (filling_ || !rs_) return;
    pui::Control& c = Item(kTimes);
    const int sel = c.GetCurSel();
    if (sel < 0) return;
    DATETIME_FMT to = rs_->dtFmt;
    DataHalf(c.GetItemData(sel), to.time);
    // A choice that leaves the format unchanged ends here, so it does not overwrite the undo copy.
    if (SameHalf(to.time, rs_->dtFmt.time)) return;
    UndoCopy();
    RebuildEdges(to);
    Refill();
}
