/*
 * Runs the dialog controls that choose how an item's answers are binned and how the bins are
 * sorted, keeping them in step with an ITEM_OUTPUT and a rescale number. Setting up picks the
 * radio from the stored values, a click writes the new choice back, and closing the dialog reads
 * the typed width and threshold. One float carries the bin: above 0 a number width, -1 to -5 a
 * date radio, -10 to -15 a time radio, 0 none of these. What the controls offer follows from the
 * item's scale, which is looked up afresh on each call that needs it.
 */
#include "app/dlg_bins.h"

#include "appstate/dlg_helpers.h"
#include "app/dlg_pickers.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "report/item_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The sort combo lists "Biggest n" up to this many categories less one.
constexpr int kSortCountCut = 251;

// These two sorts work with a threshold count; for the "Biggest n" sorts the count is held at 0.
bool UsesCount(int choice) {
    return choice == ITEM_SORT_NATURAL || choice == ITEM_SORT_FREQUENCY;
}

std::string Trimmed(std::string t) {
    size_t b = t.find_first_not_of(" \t");
    // A text of nothing but blanks and tabs has no first character to keep and comes back empty.
    if (b == std::string::npos) return {};
    return t.substr(b, t.find_last_not_of(" \t") - b + 1);
}

// The threshold typed into the edit; an empty edit is 0. False for a text
// that is no whole number.
bool ReadCount(const pui::Control& edit, long* value) {
    // Tested apart from the number parsing so that a blank edit counts as 0 and not as an error.
    if (Trimmed(edit.GetText()).empty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = edit.GetInt(&ok);
    return ok;
}

// The position of a bin among the date radios (-1 .. -5) or the time radios
// (-10 .. -15); -1 when it is none of them.
int RadioIndex(float bin, int first, int count) {
    // Comparing floats for equality works here because these small whole numbers are exact in a
    // float: bin -3 with first -1 gives index 2.
    for (int i = 0; i < count; ++i)
        if (bin == float(first - i)) return i;
    return -1;
}

// What the item's scale allows.
struct ITEM_SCALE {
    // An item is a question or a question group; with both numbers 0 the callers treat it as no
    // item. The scale record can be null, so it is tested before use.
    int qst = 0;
    int group = 0;
    const SCALE_RCD* rcd = nullptr;
    int kind = 0;
};

ITEM_SCALE ScaleOf(ITEM_REF ref) {
    ITEM_SCALE s;
    s.qst = ItemRef_QstNum(ref);
    s.group = ItemRef_GroupNum(ref);
    s.rcd = Qst_GetRefScaleRcd(ref);
    s.kind = Scale_Kind(s.rcd);
    return s;
}

// The number of distinct answers the question keeps (dates and times are
// collected when missing).
int DistinctCount(int q, bool build) {
    QST_STORE* s = Qst_ProjectStore();
    // A question number beyond the store's count gives no record and so no answer list. Callers
    // pass build for dates and times only.
    QST_RCD* r = q <= Qst_Count(s) ? Qst_Get(s, q) : nullptr;
    ANS_VALUE_LIST* l = r ? Qst_GetWritAnsList(r, build) : nullptr;
    return Tally_AnsListCount(l);
}

const char* NaturalOrder(int kind) {
    switch (kind) {
    case SC_WRITTEN:
        return "Sort alphabetically";
    case SC_NUMBERS:
        return "Sort by number";
    case SC_CHECKBOX:
        return "Scale box order";
    case SC_DATETIME:
        return "Sort by date";
    default:
        return "Output bin order";
    }
}

} // namespace

void Dlg_UpdateBinControls(pui::Dialog* dlg, int firstTime, int figType, int noBinning,
                           const ITEM_REF* ref, int16_t* rescale, ITEM_OUTPUT* out,
                           const BIN_CTRL_IDS& ids) {
    // Works in two parts: with firstTime set, the radios are shown and checked from *out and
    // *rescale. Every call then goes on to read the radios, adjust the controls that depend on
    // them and write the result back.
    if (!dlg || !rescale || !out) return;
    // An id of 0 stands for a control this dialog does not have; the three helpers skip it.
    auto show = [dlg](int id, bool on) {
        if (id) dlg->ShowItem(id, on);
    };
    auto enable = [dlg](int id, bool on) {
        if (id) dlg->EnableItem(id, on);
    };
    auto checked = [dlg](int id) { return id && dlg->IsItemChecked(id) == 1; };
    const int radios[] = {ids.none,    ids.rescale, ids.autoCode, ids.numBins, ids.date[0],
                          ids.date[1], ids.date[2], ids.date[3],  ids.date[4], ids.time[0],
                          ids.time[1], ids.time[2], ids.time[3],  ids.time[4], ids.time[5]};
    const int others[] = {ids.rescaleButtons[0],
                          ids.rescaleButtons[1],
                          ids.rescaleButtons[2],
                          ids.rescaleCombo,
                          ids.width,
                          ids.dateLabel,
                          ids.timeLabel};

    ITEM_SCALE sc = ScaleOf(ref ? *ref : 0);
    // With no item chosen the whole group is hidden, and *out and *rescale stay as they are.
    if (!sc.qst && !sc.group) {
        for (int id : radios)
            show(id, false);
        for (int id : others)
            show(id, false);
        return;
    }
    const bool other = Scale_HasOther(sc.rcd);
    // Auto-coding is offered for single questions with written, number or date answers, or with an
    // "other" choice on the scale.
    const bool autoCode =
        sc.qst && !noBinning &&
        (sc.kind == SC_WRITTEN || sc.kind == SC_NUMBERS || sc.kind == SC_DATETIME || other);
    // "None" is closed only where auto-coding is possible, the figure type is neither 1 nor 2 and
    // the scale has no "other" choice.
    const bool noneAllowed = !autoCode || figType == 1 || figType == 2 || other;
    const bool binnable = sc.qst && !noBinning;
    const bool numBins = binnable && sc.kind == SC_NUMBERS;
    // Date and time radios appear separately, each when the scale's format has that part.
    const bool dates = binnable && sc.kind == SC_DATETIME && sc.rcd->dtFmt.date[0];
    const bool times = binnable && sc.kind == SC_DATETIME && sc.rcd->dtFmt.time[0];

    if (firstTime) {
        show(ids.none, true);
        enable(ids.none, noneAllowed);
        show(ids.rescale, true);
        enable(ids.rescale, sc.rcd != nullptr);
        if (!sc.rcd) *rescale = 0;
        show(ids.autoCode, autoCode);
        show(ids.numBins, numBins);
        if (out->bin > 0 && ids.width) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", double(out->bin));
            dlg->SetItemText(ids.width, text);
        }
        for (int i = 0; i < 5; ++i)
            show(ids.date[i], dates);
        show(ids.dateLabel, dates);
        for (int i = 0; i < 6; ++i)
            show(ids.time[i], times);
        show(ids.timeLabel, times);

        int check = 0;
        int date = RadioIndex(out->bin, -1, 5), time = RadioIndex(out->bin, -10, 6);
        // A rescale takes precedence and clears the bin. After it the sign decides: a positive bin
        // is a number width, a negative one a date or time radio. A bin that does not fit the
        // scale leaves check at 0.
        if (*rescale) {
            check = ids.rescale;
            out->bin = 0;
        } else if (out->bin > 0) {
            if (numBins) check = ids.numBins;
        } else if (dates && date >= 0) {
            check = ids.date[date];
        } else if (times && time >= 0) {
            check = ids.time[time];
        }
        // The flag is settled before it picks a radio. A written question without "other" and with
        // figure type 3 has its flag cleared, so the next step checks auto-code; where both are
        // allowed, the stored flag decides between auto-code and none.
        if (check || !autoCode)
            out->options |= ITEM_OUT_NOT_AUTOCODED;
        else if (!noneAllowed)
            out->options &= uint16_t(~ITEM_OUT_NOT_AUTOCODED);
        if (!check && autoCode && !(out->options & ITEM_OUT_NOT_AUTOCODED)) check = ids.autoCode;
        if (!check) check = ids.none;
        for (int id : radios)
            if (id) dlg->CheckItem(id, id == check ? 1 : 0);
    }

    // Read from the radio and not from *rescale, so it holds on later calls too, after a click.
    const bool rescaled = checked(ids.rescale) && sc.rcd;
    for (int i = 0; i < 3; ++i)
        show(ids.rescaleButtons[i], rescaled);
    show(ids.rescaleCombo, rescaled);
    pui::Control* combo = ids.rescaleCombo ? dlg->FindItem(ids.rescaleCombo) : nullptr;
    // When the rescale radio is off, or the dialog has no combo, the rescale number falls back to
    // 0.
    if (rescaled && combo) {
        Dlg_FillRescaleCombo(combo, rescale, *ref);
        // Edit and copy need a rescale beside "None".
        bool any = combo->GetCount() > 1;
        enable(ids.rescaleButtons[0], true);
        enable(ids.rescaleButtons[1], any);
        enable(ids.rescaleButtons[2], any);
    } else {
        *rescale = 0;
    }

    // Here options is assigned whole, not masked, so the threshold kept in its upper bits is
    // dropped together with the bin and the sort.
    if (noBinning) {
        out->bin = 0;
        out->sort = 0;
        out->options = ITEM_OUT_NOT_AUTOCODED;
    } else if (checked(ids.autoCode)) {
        out->options &= uint16_t(~ITEM_OUT_NOT_AUTOCODED);
    } else {
        out->options |= ITEM_OUT_NOT_AUTOCODED;
    }
    // These three radios carry no bin size; only the number, date and time radios leave a value in
    // bin.
    if (checked(ids.rescale) || checked(ids.autoCode) || checked(ids.none)) out->bin = 0;
    show(ids.width, checked(ids.numBins));
}

const char* Dlg_ReadBinWidth(pui::Dialog* dlg, int numBinsId, int widthId, float* bin) {
    // Null means that there is nothing to complain about, also when number bins are not chosen;
    // *bin is then left alone.
    if (!dlg || !numBinsId || dlg->IsItemChecked(numBinsId) != 1) return nullptr;
    std::string text = Trimmed(dlg->GetItemText(widthId).substr(0, 25));
    if (text.empty()) return "Must specify a width for each number bin";
    char* end = nullptr;
    double width = std::strtod(text.c_str(), &end);
    // The whole text must be a number, so "2.5x" is refused. Writing the test as !(width > 0) also
    // catches a NaN, and the check as a float catches a width such as 1e50, which fits a double
    // but not a float.
    if (end != text.c_str() + text.size() || !(width > 0) || !std::isfinite(float(width)))
        return "Number bin width must be a positive number";
    if (bin) *bin = float(width);
    return nullptr;
}

bool Dlg_OnBinChoice(pui::Dialog* dlg, const BIN_CTRL_IDS& ids, int id, int16_t* rescale,
                     ITEM_OUTPUT* out) {
    // Id 0 is refused because radios missing from the dialog have that id and would match it.
    if (!dlg || !rescale || !out || !id) return false;
    float bin = 0;
    bool known = id == ids.none || id == ids.rescale || id == ids.autoCode || id == ids.numBins;
    // Number bins start at width 1 until a width is read from the edit.
    if (id == ids.numBins) bin = 1.0f;
    // The third date radio gives -3 and the second time radio, below, -11: the same coding that
    // RadioIndex turns back into a position.
    for (int k = 0; k < 5; ++k)
        if (ids.date[k] == id) known = true, bin = float(-1 - k);
    for (int k = 0; k < 6; ++k)
        if (ids.time[k] == id) known = true, bin = float(-10 - k);
    // False tells the caller that the click belongs to some other control; nothing has been
    // changed.
    if (!known) return false;
    // The date and time radios stand apart from the others: one choice in all.
    std::vector<int> all = {ids.none, ids.rescale, ids.autoCode, ids.numBins};
    all.insert(all.end(), std::begin(ids.date), std::end(ids.date));
    all.insert(all.end(), std::begin(ids.time), std::end(ids.time));
    for (int other : all)
        if (other && other != id) dlg->CheckItem(other, 0);
    dlg->CheckItem(id, 1);
    // A rescale and a bin exclude each other, so any other radio drops the rescale number.
    if (id != ids.rescale) *rescale = 0;
    out->bin = bin;
    if (id == ids.autoCode)
        out->options &= uint16_t(~ITEM_OUT_NOT_AUTOCODED);
    else
        out->options |= ITEM_OUT_NOT_AUTOCODED;
    return true;
}

const char* Dlg_ReadBinControls(pui::Dialog* dlg, const ITEM_REF* ref, const int16_t* rescale,
                                ITEM_OUTPUT* out, int numBinsId, int widthId) {
    if (!out) return nullptr;
    // A bad width ends the call before the sort is touched, and the message goes back to the
    // caller to show.
    if (const char* problem = Dlg_ReadBinWidth(dlg, numBinsId, widthId, &out->bin)) return problem;

    // Whether the item's categories have an order of their own, which
    // sorting would undo.
    ITEM_SCALE sc = ScaleOf(ref ? *ref : 0);
    ITEM_LOOKUP& look = Rpt_ItemLookup();
    int r = rescale ? *rescale : 0;
    bool unordered = false;
    // A rescale replaces the question's own scale, so its value kind decides about the order and
    // the bin is cleared.
    if (r) {
        unordered = look.rescaleValueKind(r) == 0;
        out->bin = 0;
    } else if (sc.qst || sc.group) {
        if (sc.qst)
            unordered = !(sc.kind == SC_RATING || sc.kind == SC_RANK ||
                          (sc.kind == SC_CHECKBOX && Scale_BoxOrder(sc.rcd)));
        else
            unordered = look.qgroupHasUnorderedItems(sc.group);
        // A bin has a meaning for numbers and dates only; one left over from another item is
        // cleared.
        if (sc.kind != SC_NUMBERS && sc.kind != SC_DATETIME) out->bin = 0;
    } else {
        out->bin = 0;
    }
    // Ordered categories lose sort and threshold. For the others a threshold above 0 wins over a
    // sort that cannot use it: "Biggest 5" with a threshold of 3 goes back to sort 0 and keeps the
    // 3.
    if (!unordered) {
        out->sort = 0;
        ItemOutput_SetThreshold(*out, 0);
    } else if (ItemOutput_Threshold(*out) > 0 && !UsesCount(out->sort)) {
        out->sort = 0;
    }
    return nullptr;
}

int Dlg_FillSortCombo(pui::Dialog* dlg, const SORT_CTRL_IDS& ids, int naFlag, int crosstab,
                      int noThreshold, ITEM_REF ref, int rescale, float bin, uint32_t sortWord,
                      int* thresholdsAllowed) {
    if (thresholdsAllowed) *thresholdsAllowed = 0;
    if (!dlg) return 0;
    ITEM_LOOKUP& look = Rpt_ItemLookup();
    ITEM_SCALE sc = ScaleOf(ref);
    bool sortable = false;
    int count = 0;
    // The first that applies decides: rescale, bin, question, group. For a bin the count stays 0,
    // so the combo gets no "Biggest n" entries.
    if (rescale) {
        sortable = look.rescaleValueKind(rescale) == 0;
        count = look.rescaleOutputCount(rescale);
    } else if (bin != 0) {
        sortable = true;
    } else if (sc.qst) {
        // Numbers without bins, ratings and ranks keep their own order.
        if (sc.kind == SC_CHECKBOX) {
            sortable = !Scale_BoxOrder(sc.rcd);
            count = Scale_GetBoxCount(sc.rcd);
        } else if (sc.kind == SC_WRITTEN || sc.kind == SC_DATETIME) {
            sortable = true;
            count = DistinctCount(sc.qst, sc.kind == SC_DATETIME);
        }
    } else if (sc.group) {
        sortable = look.qgroupHasUnorderedItems(sc.group);
        // Without thresholds the count stays 0, which also leaves out the "Biggest n" entries for
        // a group.
        count = noThreshold ? 0 : look.qgroupOutputCount(sc.group);
    }
    const bool na = naFlag && sc.group;
    if (na || crosstab) sortable = false;

    for (int id : {ids.label, ids.combo, ids.countLabel, ids.count, ids.othersLabel})
        if (id) dlg->EnableItem(id, sortable);
    pui::Control& combo = dlg->Item(ids.combo);
    pui::Control& edit = dlg->Item(ids.count);
    combo.ResetContent();
    // An item that cannot be sorted gets a single disabled entry naming the reason, and the return
    // value 0.
    if (!sortable) {
        const char* text = na                                ? "n/a"
                           : crosstab                        ? "n/a, group as crosstab"
                           : rescale || sc.group || bin != 0 ? "Ordered Bins"
                                                             : "Ordered Scale";
        combo.AddString(text, 0);
        combo.SetCurSel(0);
        edit.SetText("");
        return 0;
    }

    combo.AddString(rescale || sc.group ? "Output bin order" : NaturalOrder(sc.kind), 0);
    // Item data holds the sort code in 16 bits; Dlg_OnSortChoice casts it back to a signed value.
    combo.AddString("Sort by frequency", uint16_t(ITEM_SORT_FREQUENCY));
    // n stops one below the count, since the biggest n of n categories would be all of them: 10
    // categories give "Biggest 2" to "Biggest 9".
    const int top = std::min(count, kSortCountCut);
    char text[32];
    for (int n = 2; n < top; ++n) {
        std::snprintf(text, sizeof text, "Biggest %d", n);
        combo.AddString(text, n);
    }
    // The low word is the signed sort code and the high word the output options.
    const int choice = int16_t(sortWord & 0xFFFF);
    // "Biggest n" stands at index n, because two entries come before it and n starts at 2. An n
    // too large for this item falls back to index 1, sorting by frequency.
    combo.SetCurSel(choice == ITEM_SORT_NATURAL ? 0 : choice >= 2 && choice < top ? choice : 1);
    const bool useCount = !noThreshold && UsesCount(choice);
    edit.Enable(useCount);
    // The lowest option bit is no part of the count: a high word of 11 gives a threshold of 5.
    const int threshold = int(sortWord >> 16) >> 1; // options bits 1-15
    edit.SetText(useCount ? std::to_string(threshold) : std::string());
    if (thresholdsAllowed) *thresholdsAllowed = !noThreshold;
    return 1;
}

void Dlg_OnSortChoice(pui::Dialog* dlg, int comboId, int countId, ITEM_OUTPUT* out,
                      int thresholdsAllowed) {
    if (!dlg || !out) return;
    pui::Control& combo = dlg->Item(comboId);
    int sel = combo.GetCurSel();
    if (sel < 0) return;
    const int choice = int16_t(uint16_t(combo.GetItemData(sel)));
    pui::Control& edit = dlg->Item(countId);
    long count = ItemOutput_Threshold(*out);
    // Looks at the sort held so far, so it has to run before out->sort is overwritten. Coming from
    // a sort without a count, such as "Biggest 5", the threshold starts at 1; between the two
    // counting sorts the typed number is kept.
    if (!edit.IsEnabled() || !UsesCount(out->sort)) {
        count = 1;
    } else {
        long typed = 0;
        // A text that is no count keeps the count held.
        if (ReadCount(edit, &typed) && typed >= 0 && typed <= ITEM_OUT_THRESHOLD_MAX) count = typed;
    }
    if (!UsesCount(choice)) count = 0;
    out->sort = int16_t(choice);
    ItemOutput_SetThreshold(*out, int(count));
    // The flag is the one Dlg_FillSortCombo hands out; without it the edit stays disabled and
    // blank even for a counting sort.
    const bool on = thresholdsAllowed && UsesCount(choice);
    edit.Enable(on);
    edit.SetText(on ? std::to_string(count) : std::string());
}

int Dlg_ReadSortCount(pui::Dialog* dlg, int countId, ITEM_OUTPUT* out) {
    if (!out) return 1;
    pui::Control* edit = dlg ? dlg->FindItem(countId) : nullptr;
    // A missing or disabled edit, or a sort that takes no count, is no error: the threshold
    // becomes 0 and the dialog may close.
    if (!edit || !edit->IsEnabled() || !UsesCount(out->sort)) {
        ItemOutput_SetThreshold(*out, 0);
        return 1;
    }
    long count = 0;
    // After the message the result is 0 and *out keeps its old threshold, so the caller can leave
    // the dialog open.
    if (!ReadCount(*edit, &count) || count < 0 || count > ITEM_OUT_THRESHOLD_MAX) {
        Dlg_MsgBox(dlg, 0, "Other threshold must be between 0 and %d", "Statistics",
                   pui::kMbOk | pui::kMbIconWarning, ITEM_OUT_THRESHOLD_MAX);
        return 0;
    }
    ItemOutput_SetThreshold(*out, int(count));
    return 1;
}
