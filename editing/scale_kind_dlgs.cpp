// The rating, number, date/time and pattern scale dialogs: scales without a
// box list, edited directly on the editor's working scale.
#include "appstate/appglob.h"
#include "editing/scale_dlg.h"
#include "editing/scale_util.h"
#include "questionnaire/calendar.h"
#include "questionnaire/languages.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/scale.h"
#include "util/packedstr.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

using namespace scaleutil;

namespace {

constexpr int kLabelMax = 200;
// The bits of the flags that hold a pattern scale's answer type. The values in use here are 0x80,
// 0x100 and 0x180.
constexpr uint32_t kSubKindMask = 0x780;

MORVELL_UTIL* U() {
    return App_GetUtil();
}

// A whole number of 16 bits read from a control's text; false otherwise.
bool ReadWhole(const std::string& text, int lo, int hi, int* out) {
    // The number passes through a float, which holds whole numbers of this size exactly. "3.5"
    // fails the floor comparison, and *out is written on success only.
    const float v = Scale_ParseNumber(text.c_str());
    if (Scale_IsNoValue(v) || !std::isfinite(v) || v != std::floor(v) || v < float(lo) ||
        v > float(hi))
        return false;
    *out = int(v);
    return true;
}

// Cuts the text to 100 characters first and trims it afterwards, so a field holding just blanks
// counts as empty.
std::string Control100(pui::Dialog* d, int id) {
    std::string t = d->GetItemText(id);
    if (t.size() > 100) t.resize(100);
    return Trim(t);
}

void SetPattern(SCALE_RCD* s, const std::string& text) {
    // An empty pattern is stored as a null pointer, not as an empty string. The dialogs read null
    // as a scale without a pattern.
    if (text.empty()) {
        SC_VIA(s->pattern, U()->ShoFree(&p_));
        s->pattern = nullptr;
    } else {
        SC_VIA(s->pattern, U()->ShoStrCpy(&p_, text.c_str()));
    }
}

// The pattern box's text: at most 200 characters, trailing line ends removed.
std::string PatternText(pui::Dialog* d) {
    std::string t = d->GetItemText(kScPattern);
    if (t.size() > 200) t.resize(200);
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n'))
        t.pop_back();
    return t;
}

} // namespace

// ---- Rating ----

CScDlg_Rating::CScDlg_Rating(CScEditor* editor, pui::Wnd* parent)
    : CScDlg(1191, SC_RATING, 194, editor, parent) {
    // The end labels are single lines: a typed line end goes.
    for (int id : {kMinLabel, kMidLabel, kMaxLabel})
        On(pui::Notify::Changed, id, [this, id] {
            if (filling_) return;
            const std::string raw = ReadLabelEdit(Rich(id));
            if (raw.find_first_of("\r\n") != std::string::npos)
                LoadLabelEdit(Rich(id), OneLine(raw).c_str());
        });
}

// The order is fixed: minimum, middle, maximum. The position in this list is also the index of the
// label in the scale's end labels, so the loops below depend on it.
std::vector<pui::RichCtl*> CScDlg_Rating::LabelEdits() {
    return {&Rich(kMinLabel), &Rich(kMidLabel), &Rich(kMaxLabel)};
}

void CScDlg_Rating::InitKind() {
    // An unset limit holds kScRatingEmpty and shows as an empty field, so that the mark is not
    // offered to the user as a number.
    SetItemText(kMin, sc_->rateMin == kScRatingEmpty ? "" : std::to_string(sc_->rateMin));
    SetItemText(kMax, sc_->rateMax == kScRatingEmpty ? "" : std::to_string(sc_->rateMax));
    Item(kMin).SetLimit(100);
    Item(kMax).SetLimit(100);
    CheckItem(kFirstBest, (sc_->rankFlags & 1) ? 1 : 0);
    CheckItem(kScHasNaBox, Scale_HasNa(sc_) ? 1 : 0);
    int i = 0;
    // Binding comes first and gives each edit its text in the current language. ShowLabels then
    // loads the same texts with filling_ on, as it does after a change of language.
    for (pui::RichCtl* c : LabelEdits())
        RegisterLabelEdit(*c, Lang_GetLabel(sc_->endLabels, ed_->CurLang(), i++, 1));
    ShowLabels();
}

void CScDlg_Rating::ShowLabels() {
    int i = 0;
    for (pui::RichCtl* c : LabelEdits()) {
        const char* t = Lang_GetLabel(sc_->endLabels, ed_->CurLang(), i++, 1);
        LoadLabelEdit(*c, t ? t : "");
    }
}

// Writes the three edits to the current language's slot. Callers must do this before the editor's
// language moves, or the texts would land in the wrong slot.
void CScDlg_Rating::StoreLabels() {
    std::string texts[3];
    bool any = false;
    int i = 0;
    for (pui::RichCtl* c : LabelEdits()) {
        texts[i] = ReadLabelEdit(*c);
        any |= !texts[i].empty();
        ++i;
    }
    const int slot = ed_->CurLang();
    if (any) {
        // The label set is made at the first label that is not empty, with room for the project's
        // language slots. A rating without labels never gets one from here.
        if (!sc_->endLabels) SC_VIA(sc_->endLabels, Lang_CreateLabelSet(&p_, LangSlots()));
        if (!sc_->endLabels) return;
        // If one label is filled, all three are stored, the empty ones as empty strings. That
        // keeps the positions: a middle label alone still has index 1.
        const char* first[3] = {texts[0].c_str(), texts[1].c_str(), texts[2].c_str()};
        PACKEDSTR* list = nullptr;
        ::Create(&list, 3, int(sizeof(const char*)), first);
        if (list) Lang_SetLabelList(sc_->endLabels, slot, &list);
        U()->ShoFree(&list);
    } else if (sc_->endLabels && slot < Lang_LabelSetEntries(sc_->endLabels)) {
        PACKEDSTR* none = nullptr;
        Lang_SetLabelList(sc_->endLabels, slot, &none);
    }
}

void CScDlg_Rating::LanguageChanged(int, int newSlot) {
    // A slot not in use, or the one already on show, changes nothing. The caller sees that the
    // editor's language stayed the same and leaves the palette bindings alone.
    if (!SlotInUse(newSlot) || newSlot == ed_->CurLang()) return;
    // The old language's texts are saved while CurLang still names their slot; the edits are then
    // refilled from the new one.
    StoreLabels();
    const int cur = ed_->CurLang(), doc = ed_->DocLang();
    // Between two languages that are both not the document's, labels unset in the new one are
    // filled from the one being left. A move to or from the document's language copies nothing.
    if (cur != doc && newSlot != doc && sc_->endLabels)
        Lang_FillUnsetLabels(sc_->endLabels, newSlot, cur);
    ed_->SetCurLang(newSlot);
    ShowLabels();
}

// Takes the fields over into the working scale. A strict call names the first problem, puts the
// focus on its field and gives false; a loose call accepts unfinished limits.
bool CScDlg_Rating::Store(bool strict) {
    sc_->rankFlags = IsItemChecked(kFirstBest) ? (sc_->rankFlags | 1u) : (sc_->rankFlags & ~1u);
    if (!ed_->CheckName(this, strict)) return false;
    int lo = 0, hi = 0;
    if (!ReadWhole(Control100(this, kMin), -32768, 32767, &lo)) {
        if (!strict) return true;
        Problem("Minimum of rating must be set to a whole number");
        GotoItem(kMin);
        return false;
    }
    bool hiSet = ReadWhole(Control100(this, kMax), -32768, 32767, &hi);
    if (!hiSet && strict) {
        Problem("Maximum of rating must be set to a whole number");
        GotoItem(kMax);
        return false;
    }
    // Both ends count as steps: 1 to 5 gives 5. The span of 16-bit limits, at most 65536, fits an
    // int. A missing maximum gives 0 steps and so falls under the test for fewer than 2.
    const int steps = hiSet ? hi - lo + 1 : 0;
    if (steps < 2 || steps > 250) {
        if (strict) {
            Problem(steps < 2 ? "Maximum must be at least 1 larger than the minimum."
                              : "Answer range is more than 250 steps.  Reduce difference between "
                                "minimum and maximum.");
            GotoItem(kMax);
            return false;
        }
        // On a loose store both limits are emptied together, so the working scale does not hold
        // half a range. The typed texts come back from the kept fields.
        sc_->rateMin = sc_->rateMax = kScRatingEmpty;
    } else {
        sc_->rateMin = int16_t(lo);
        sc_->rateMax = int16_t(hi);
    }
    StoreLabels();
    return true;
}

// ---- Limits and pattern of the number and date/time dialogs ----

void CScDlg_Limits::InitPattern() {
    Item(kScPattern).SetLimit(200);
    Item(kScTestAnswer).SetLimit(200);
    SetItemText(kScPattern, sc_->pattern ? sc_->pattern : "");
    // The enable box has no flag in the scale. It is derived from the pattern: a scale with one
    // opens with the box on and the test controls visible.
    const bool on = sc_->pattern && sc_->pattern[0];
    CheckItem(kScEnablePattern, on ? 1 : 0);
    SetItemText(kScTestResult, "");
    ScDlg_ShowPatternCtls(this, on);
    On(pui::Notify::Clicked, kScEnablePattern,
       [this] { ScDlg_ShowPatternCtls(this, IsItemChecked(kScEnablePattern) != 0); });
    On(pui::Notify::Clicked, kScTestButton, [this] {
        // The test may write the formatted answer back into its field. With filling_ on, the
        // handler below does not take this for typing and clear the result.
        filling_ = true;
        ScDlg_TestPattern(this);
        filling_ = false;
    });
    On(pui::Notify::Changed, kScTestAnswer, [this] {
        // A result belongs to the answer that was tested, so it goes as soon as the user changes
        // that answer.
        if (!filling_) SetItemText(kScTestResult, "");
    });
    On(pui::Notify::Clicked, kSetMin, [this] { ShowLimitEdits(); });
    On(pui::Notify::Clicked, kSetMax, [this] { ShowLimitEdits(); });
}

// A limit's field can be used while its box is on. Switching the box off leaves the text in the
// field, so switching it on again brings the value back.
void CScDlg_Limits::ShowLimitEdits() {
    EnableItem(kMin, IsItemChecked(kSetMin) != 0);
    EnableItem(kMax, IsItemChecked(kSetMax) != 0);
}

void CScDlg_Limits::StorePattern() {
    // With the box off an empty text is passed, which frees the stored pattern. Hiding the
    // controls is thus not enough to keep a pattern in the scale.
    SetPattern(sc_, IsItemChecked(kScEnablePattern) ? PatternText(this) : std::string());
}

// The limit's text when its box is on (false when it is off).
bool CScDlg_Limits::LimitText(int check, int edit, std::string* text) {
    if (!IsItemChecked(check)) return false;
    *text = Control100(this, edit);
    return true;
}

// Shared walk over the two limits, with index 0 for the minimum and 1 for the maximum. A box that
// is off calls clear, and a text calls read, which stores the value itself. For limit i, texts[2i]
// is the message for a missing value and texts[2i + 1] the one for an unusable value.
void CScDlg_Limits::ReadLimits(bool strict, PROBLEM& p, const char* const texts[4],
                               const std::function<void(int)>& clear,
                               const std::function<bool(int, const std::string&)>& read) {
    const int checks[2] = {kSetMin, kSetMax}, edits[2] = {kMin, kMax};
    for (int i = 0; i < 2; ++i) {
        // A strict store stops at the first problem, so the message and the focus belong together.
        // A loose one goes on, so that a bad minimum does not keep a good maximum from being
        // stored.
        if (strict && !p.text.empty()) break;
        std::string text;
        if (!LimitText(checks[i], edits[i], &text)) {
            clear(i);
        } else if (text.empty()) {
            p.Fail(texts[2 * i], edits[i]);
        } else if (!read(i, text)) {
            p.Fail(texts[2 * i + 1], edits[i]);
        }
    }
}

// Last step of both Store methods. In a strict store a problem stops it before the pattern is
// touched; in a loose one problems are passed over and the pattern is stored.
bool CScDlg_Limits::Finish(bool strict, const PROBLEM& p) {
    if (strict && !p.text.empty()) {
        Problem(p.text);
        GotoItem(p.focus);
        return false;
    }
    StorePattern();
    return true;
}

// ---- Numbers ----

namespace {
// Style number of the automatic format. It differs from its position in the format list, which is
// 5, so the style must be taken from the item data and not from the selection.
constexpr int kStyleAuto = 7;
constexpr int kStyleCurrency = 2;

std::string CurrencyEntry(int i) {
    if (i < 0 || i >= kScCurrencyCount) return {};
    const SC_CURRENCY& c = Scale_Currencies[i];
    // Flag 1 puts the symbol after the amount, otherwise it stands in front. CurrencyFormatText
    // follows the same rule.
    return (c.flags & 1) ? std::string("_____ ") + c.symbol : std::string(c.symbol) + " _____";
}

std::string CurrencyFormatText(int i) {
    // An index outside the table falls back to the first currency, because the format list needs a
    // text at this position. CurrencyEntry gives an empty string instead.
    if (i < 0 || i >= kScCurrencyCount) i = 0;
    const SC_CURRENCY& c = Scale_Currencies[i];
    return (c.flags & 1) ? std::string("Currency     (123,456)") + c.symbol
                         : std::string("Currency     ") + c.symbol + "(123,456)";
}
} // namespace

CScDlg_Num::CScDlg_Num(CScEditor* editor, pui::Wnd* parent)
    : CScDlg_Limits(1188, SC_NUMBERS, 198, editor, parent) {
    On(pui::Notify::SelChange, kFormat, [this] { FormatChosen(); });
    On(pui::Notify::SelChange, kCurrency, [this] { CurrencyChosen(); });
}

int CScDlg_Num::Style() const {
    const int s = Scale_NumFmtStyle(sc_->numFmt);
    // The values from 5 up are treated as one automatic style, so the rest of the dialog has a
    // single value to compare with.
    return s >= 5 ? kStyleAuto : s;
}

void CScDlg_Num::FillFormats() {
    pui::Control& f = Item(kFormat);
    f.ResetContent();
    f.AddString(pui::LoadString(22660), 0);
    f.AddString(pui::LoadString(22661), 1);
    f.AddString(CurrencyFormatText(Scale_NumFmtCurrency(sc_->numFmt)), kStyleCurrency);
    f.AddString(pui::LoadString(22663), 3);
    f.AddString(pui::LoadString(22664), 4);
    f.AddString(pui::LoadString(22665), kStyleAuto);
    const int style = Style();
    // Styles 0 to 4 stand at the positions of the same number; the automatic one, 7, stands at
    // position 5.
    f.SetCurSel(style == kStyleAuto ? 5 : style);
}

void CScDlg_Num::InitKind() {
    pui::Control& cur = Item(kCurrency);
    cur.ResetContent();
    for (int i = 0; i < kScCurrencyCount; ++i)
        cur.AddString(CurrencyEntry(i), i);
    FillFormats();
    SetItemText(kDigits, std::to_string(Scale_NumFmtDecimals(sc_->numFmt)));
    // Run by hand because the control states must match the format before the user chooses
    // anything. It writes back the style just selected.
    FormatChosen();
    // Limits show as fixed decimals with the scale's digits.
    uint16_t shown = uint16_t(sc_->numFmt & ~(7u | (0x7Fu << 7)));
    if (Style() == 1) shown = sc_->numFmt;
    if (Style() == kStyleAuto) shown = uint16_t(sc_->numFmt | 7u);
    const struct {
        int check, edit;
        float v;
    } limits[] = {{kSetMin, kMin, sc_->numMin}, {kSetMax, kMax, sc_->numMax}};
    for (const auto& l : limits) {
        const bool set = !Scale_IsNoValue(l.v);
        CheckItem(l.check, set ? 1 : 0);
        char text[64] = "";
        if (set) Scale_FmtNumber(text, l.v, shown);
        SetItemText(l.edit, text);
    }
    ShowLimitEdits();
    InitPattern();
}

void CScDlg_Num::FormatChosen() {
    pui::Control& f = Item(kFormat);
    const int sel = f.GetCurSel();
    if (sel < 0) return;
    const int style = int(f.GetItemData(sel));
    // The choice goes into the working scale at once, and Store later reads it back through Style.
    // Decimals and currency stay as they were.
    sc_->numFmt = uint16_t((sc_->numFmt & ~7u) | uint16_t(style));
    EnableItem(kDigits, style != kStyleAuto);
    pui::Control& cur = Item(kCurrency);
    const bool currency = style == kStyleCurrency;
    cur.Enable(currency);
    // For other styles the currency list shows no selection, but the currency bits remain in the
    // format. Going back to the currency style brings the earlier choice back.
    cur.SetCurSel(currency ? Scale_NumFmtCurrency(sc_->numFmt) : -1);
}

void CScDlg_Num::CurrencyChosen() {
    const int sel = Item(kCurrency).GetCurSel();
    if (sel < 0 || sel >= kScCurrencyCount) return;
    // The list position is the currency's index in the table, moved up by 7 bits: the fourth
    // entry, index 3, adds 384.
    sc_->numFmt = uint16_t((sc_->numFmt & ~(0x7Fu << 7)) | (uint32_t(sel) << 7));
    pui::Control& f = Item(kFormat);
    // The currency line of the format list shows the chosen symbol, so its text at position 2 is
    // renewed and selected again.
    f.SetItemText(2, CurrencyFormatText(sel));
    f.SetCurSel(2);
}

bool CScDlg_Num::Store(bool strict) {
    if (!ed_->CheckName(this, strict)) return false;
    PROBLEM p;
    if (Style() == kStyleAuto) {
        // The digits field is disabled for the automatic style, so its text is not read. The
        // decimals are set to 1, which together with style 7 gives 15 in the low bits.
        sc_->numFmt = uint16_t((sc_->numFmt & ~(15u << 3)) | (1u << 3));
    } else {
        int digits = 0;
        if (ReadWhole(Trim(GetItemText(kDigits)), 0, 15, &digits))
            sc_->numFmt = uint16_t((sc_->numFmt & ~(15u << 3)) | (uint32_t(digits) << 3));
        else
            p.Fail("Number of digits after decimal must be between 0 and 15", kDigits);
    }
    static const char* const kTexts[4] = {
        "Minimum limit setting missing.", "Minimum limit was not usable.",
        "Maximum limit setting missing.", "Maximum limit was not usable."};
    float* values[2] = {&sc_->numMin, &sc_->numMax};
    // A limit whose box is off becomes the no-value mark. A text that cannot be read leaves the
    // earlier value in the working scale.
    ReadLimits(
        strict, p, kTexts, [&](int i) { *values[i] = Scale_NoValue(); },
        [&](int i, const std::string& text) {
            const float v = Scale_ParseNumber(text.c_str());
            if (Scale_IsNoValue(v)) return false;
            *values[i] = v;
            return true;
        });
    // Compared when both limits are set and, in a strict store, when no earlier problem was found.
    // Equal limits are refused as well: 5 and 5 does not pass.
    if ((!strict || p.text.empty()) && !Scale_IsNoValue(sc_->numMin) &&
        !Scale_IsNoValue(sc_->numMax) && !(sc_->numMin < sc_->numMax))
        p.Fail("Maximum limit must be larger than Minimum.", kMax);
    return Finish(strict, p);
}

// ---- Dates and times ----

namespace {

// The halves of a format list resource: 4 characters an entry, a blank
// standing for no component.
std::vector<std::string> Halves(int stringId) {
    const std::string all = pui::LoadString(stringId);
    std::vector<std::string> out;
    // An incomplete entry at the end is left out: a text of 10 characters gives two entries, from
    // positions 0 and 4.
    for (size_t i = 0; i + 4 <= all.size(); i += 4)
        out.push_back(all.substr(i, 4));
    return out;
}

void PutHalf(char* half, const std::string& h) {
    // Blanks become zero bytes, which is how the scale's format marks a missing component. The
    // entry must have 4 characters, as Halves provides.
    for (int i = 0; i < 4; ++i)
        half[i] = h[size_t(i)] == ' ' ? 0 : h[size_t(i)];
}

// Packs the four bytes into a list item's data, the first in the lowest byte: 'd', 'm', 'y' and 0
// give 0x00796D64. HalfOf undoes this, so a selected line yields its format without a second
// table.
intptr_t HalfData(const char* half) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(half[i])) << (8 * i);
    return intptr_t(v);
}

void HalfOf(intptr_t data, char* half) {
    for (int i = 0; i < 4; ++i)
        half[i] = char((uint32_t(data) >> (8 * i)) & 0xFF);
}

bool IsElapsedHalf(const char* half) {
    // The search begins at the second byte; an 'e' or 'h' in the first does not make the format an
    // elapsed one.
    for (int i = 1; i < 4; ++i)
        if (half[i] == 'e' || half[i] == 'h') return true;
    return false;
}

} // namespace

CScDlg_DT::CScDlg_DT(CScEditor* editor, pui::Wnd* parent)
    : CScDlg_Limits(1186, SC_DATETIME, 197, editor, parent) {
    // The numbers are the dialog's modes: 0 shows the date list, 1 both lists and 2 the time list
    // with elapsed formats. A change of mode refills the lists.
    const int modes[][2] = {{kDatesOnly, 0}, {kDatesTimes, 1}, {kElapsed, 2}};
    for (const auto& m : modes) {
        const int mode = m[1];
        On(pui::Notify::Clicked, m[0], [this, mode] {
            if (filling_) return;
            mode_ = mode;
            FillFormatLists();
        });
    }
}

void CScDlg_DT::FillFormatLists() {
    pui::Control& dates = Item(kDateList);
    pui::Control& times = Item(kTimeList);
    // A list keeps the user's choice over a mode change; else the scale's.
    char date[4], time[4];
    std::memcpy(date, sc_->dtFmt.date, 4);
    std::memcpy(time, sc_->dtFmt.time, 4);
    // The selections are read before the lists are emptied. A list left empty by the previous mode
    // has no selection, so the format from the working scale is used for it.
    if (dates.GetCurSel() >= 0) HalfOf(dates.GetItemData(dates.GetCurSel()), date);
    if (times.GetCurSel() >= 0) HalfOf(times.GetItemData(times.GetCurSel()), time);
    dates.ResetContent();
    times.ResetContent();
    if (mode_ == 0 || mode_ == 1) {
        int chosen = 0;
        for (const std::string& h : Halves(22666)) {
            DATETIME_FMT f{};
            PutHalf(f.date, h);
            char desc[200] = "";
            Scale_FmtDateDesc(&f, desc);
            const int at = dates.AddString(desc, HalfData(f.date));
            if (Scale_IsSameDateFmt(f.date, date)) chosen = at;
        }
        // Without a matching date format the first entry is selected, so a visible list has a
        // choice to store.
        dates.SetCurSel(chosen);
    }
    if (mode_ == 1 || mode_ == 2) {
        int chosen = -1;
        for (const std::string& h : Halves(22667)) {
            DATETIME_FMT f{};
            PutHalf(f.time, h);
            // The resource mixes clock times and elapsed times. Mode 1 takes the former and mode 2
            // the latter.
            if (IsElapsedHalf(f.time) != (mode_ == 2)) continue;
            char desc[200] = "";
            Scale_FmtTimeDesc(&f, desc);
            const int at = times.AddString(desc, HalfData(f.time));
            // The first matching entry wins here; -1 marks that none was found yet, and the first
            // line is selected in that case.
            if (chosen < 0 && Scale_IsSameTimeFmt(f.time, time)) chosen = at;
        }
        times.SetCurSel(chosen < 0 ? 0 : chosen);
    }
    dates.Show(mode_ == 0 || mode_ == 1);
    times.Show(mode_ == 1 || mode_ == 2);
}

void CScDlg_DT::InitKind() {
    // The first byte of each half tells whether it is set. Date and time give mode 1, a time alone
    // mode 2, and a date alone or nothing at all mode 0.
    const bool date = sc_->dtFmt.date[0] != 0, time = sc_->dtFmt.time[0] != 0;
    mode_ = date && time ? 1 : time ? 2 : 0;
    CheckItem(kDatesOnly, mode_ == 0);
    CheckItem(kDatesTimes, mode_ == 1);
    CheckItem(kElapsed, mode_ == 2);
    FillFormatLists();
    const struct {
        int check, edit;
        const DATETIME_ANS* v;
    } limits[] = {{kSetMin, kMin, &sc_->dtMin}, {kSetMax, kMax, &sc_->dtMax}};
    for (const auto& l : limits) {
        const bool set = Scale_AnsIsSet(l.v);
        CheckItem(l.check, set ? 1 : 0);
        char text[200] = "";
        if (set) Scale_FmtDateTimeAns(&sc_->dtFmt, l.v, text);
        SetItemText(l.edit, text);
    }
    ShowLimitEdits();
    InitPattern();
}

bool CScDlg_DT::Store(bool strict) {
    if (!ed_->CheckName(this, strict)) return false;
    pui::Control& dates = Item(kDateList);
    pui::Control& times = Item(kTimeList);
    DATETIME_FMT f = sc_->dtFmt;
    // Both halves are cleared first, so that a half the mode does not use is stored as missing and
    // does not linger from an earlier choice.
    std::memset(f.date, 0, 4);
    std::memset(f.time, 0, 4);
    if ((mode_ == 0 || mode_ == 1) && dates.GetCurSel() >= 0)
        HalfOf(dates.GetItemData(dates.GetCurSel()), f.date);
    if ((mode_ == 1 || mode_ == 2) && times.GetCurSel() >= 0)
        HalfOf(times.GetItemData(times.GetCurSel()), f.time);
    // The new format must be in the working scale before the limits are read, because the parser
    // below takes it from there.
    sc_->dtFmt = f;
    PROBLEM p;
    if (!f.date[0] && !f.time[0]) p.Fail("Must have a Date and/or Time format set.", kDateList);
    static const char* const kTexts[4] = {
        "Earliest limit setting missing.",
        "Earliest limit was not usable for these format settings.", "Latest limit setting missing.",
        "Latest limit was not usable for these format settings."};
    DATETIME_ANS* values[2] = {&sc_->dtMin, &sc_->dtMax};
    // Parsing may leave errors on the stack for text that the dialog reports itself. They are
    // dropped after the comparison, down to this depth.
    const int depth = U()->ErrStat_HowMany();
    ReadLimits(
        strict, p, kTexts, [&](int i) { std::memset(values[i], 0, sizeof *values[i]); },
        [&](int i, const std::string& text) {
            // The answer is parsed into a local value and copied on success, so a text that cannot
            // be read leaves the earlier limit whole.
            DATETIME_ANS v{};
            if (Scale_ParseDateTimeAns(&sc_->dtFmt, &v, text.c_str(), nullptr, nullptr) != 1)
                return false;
            *values[i] = v;
            return true;
        });
    // The two limits are compared under the format just stored. A result of 0 or more, so also two
    // equal limits, is a problem.
    if ((!strict || p.text.empty()) && Scale_AnsIsSet(&sc_->dtMin) && Scale_AnsIsSet(&sc_->dtMax) &&
        Scale_CmpDateTimeAns(&sc_->dtFmt, &sc_->dtMin, &sc_->dtFmt, &sc_->dtMax) >= 0)
        p.Fail("Latest limit must be after than Earliest.", kMax);
    DropErrors(depth);
    return Finish(strict, p);
}

// ---- Patterns ----

CScDlg_Patt::CScDlg_Patt(CScEditor* editor, pui::Wnd* parent)
    : CScDlg(1189, SC_WRITTEN, 196, editor, parent) {
    const int types[][2] = {{kRepeating, 0x80}, {kMultiples, 0x100}, {kUnique, 0x180}};
    for (const auto& t : types) {
        const uint32_t sub = uint32_t(t[1]);
        // The answer type goes straight into the working scale. The old type bits are cleared
        // first, as 0x80 and 0x100 left together would read as 0x180.
        On(pui::Notify::Clicked, t[0], [this, sub] {
            if (!filling_) sc_->flags = (sc_->flags & ~kSubKindMask) | sub;
        });
    }
    On(pui::Notify::Clicked, kScTestButton, [this] {
        filling_ = true;
        ScDlg_TestPattern(this);
        filling_ = false;
    });
    On(pui::Notify::Changed, kScPattern, [this] {
        if (!filling_) SetItemText(kScTestResult, "");
    });
}

void CScDlg_Patt::InitKind() {
    // A scale without an answer type matches none of the three values, so no button is marked and
    // the strict store asks for a choice.
    const uint32_t sub = sc_->flags & kSubKindMask;
    CheckItem(kRepeating, sub == 0x80);
    CheckItem(kMultiples, sub == 0x100);
    CheckItem(kUnique, sub == 0x180);
    SetItemText(kHints, "0 -- Zero for a required number"
                        "\r\n9 -- Optional digit\r\n# -- Optional digit, plus, minus, or space"
                        "\r\nL -- Required letter a-z or A-Z\r\n? -- Optional letter a-z or A-Z"
                        "\r\nA -- Required alphanumeric\r\na -- Optional alphanumeric"
                        "\r\n&& -- Any required character\r\nC -- Any optional character"
                        "\r\n\r\n~ -- Any whitespace is optional here\r\n^ -- Following literal "
                        "optional"
                        "\r\n{ } -- Brackets a set of alternative literals\r\n\\ -- Treat next "
                        "character as a literal"
                        "\r\n\r\n> -- Convert following to upper-case\r\n< -- Convert following "
                        "to lower-case");
    Item(kScPattern).SetLimit(200);
    Item(kScTestAnswer).SetLimit(200);
    SetItemText(kScPattern, sc_->pattern ? sc_->pattern : "");
    SetItemText(kScTestResult, "");
}

bool CScDlg_Patt::Store(bool strict) {
    if (!ed_->CheckName(this, strict)) return false;
    const std::string pattern = PatternText(this);
    // Blanks alone count as empty for this test, yet the pattern is stored untrimmed, so blanks at
    // its ends are kept. A loose store lets an empty pattern through.
    if (strict && Trim(pattern).empty()) {
        Problem("Pattern is empty.  Need to specify what answer sequence to accept.  See Help for "
                "coding");
        GotoItem(kScPattern);
        return false;
    }
    SetPattern(sc_, pattern);
    // The answer type is checked after the pattern has been stored. The focus goes to the first of
    // the three buttons, where the choice is made.
    if (strict && !(sc_->flags & kSubKindMask)) {
        Problem("A choice is required for Answer type:  countable single or multiple, or unique.");
        GotoItem(kRepeating);
        return false;
    }
    return true;
}
