// The raw lists of the raw-input pages: written answers, or number or
// date/time edges between bins, sorted without duplicates, with the output
// each fed; taking the sheet's input rows apart into a list and building
// them again.
#include "appstate/appglob.h"
#include "questionnaire/calendar.h"
#include "questionnaire/numfmt.h"
#include "report/anslist.h"
#include "report/rescale.h"
#include "report_dialogs/rescale_dlg.h"
#include "util/packedstr.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kRawTextMax = 200;
// Covers the whole row label, including the number and colon that RsRaw_BuildRows puts in front.
constexpr int kRowLabelMax = 100;

// Without a list or a working rescale the source is 0, so such a list is not taken for bins.
int Source(const RS_RAW_LIST* l) {
    return l && l->work ? l->work->source : 0;
}

// Numbers and date-times hold edges, not answers: e edges make e + 1 bins, so one bin has no entry
// of its own and its output is kept in lastBinOutput.
bool IsBins(const RS_RAW_LIST* l) {
    return Source(l) == RESCALE_SRC_NUMBERS || Source(l) == RESCALE_SRC_DATETIME;
}

// Brings an output number into the form an entry stores: 0 asks RsRaw_BuildRows for a new output,
// 0xFFFF means No Answer, and a number outside the valid range, such as -1, becomes 0.
uint16_t Coded(int output) {
    return output >= 0 && output <= kRescaleMaxInputs ? uint16_t(output)
           : output == 0xFFFF                         ? uint16_t(0xFFFF)
                                                      : uint16_t(0);
}

// The one order that sorting, searching and the test for duplicates share. For date-times it
// depends on the rescale's current format, so a change of format means that the list has to be
// built again, as CRsDlg_RawDT::RebuildEdges does.
int Cmp(const RS_RAW_LIST* l, const RS_RAW_ENTRY& a, const RS_RAW_ENTRY& b) {
    switch (Source(l)) {
    case RESCALE_SRC_NUMBERS:
        return a.num < b.num ? -1 : a.num > b.num ? 1 : 0;
    case RESCALE_SRC_DATETIME: {
        const DATETIME_FMT* f = &l->work->dtFmt;
        MORVELL_UTIL* u = App_GetUtil();
        const int depth = u->ErrStat_HowMany();
        const int c = Scale_CmpDateTimeAns(f, &a.dt, f, &b.dt);
        // Errors raised by the comparison are dropped down to the former depth, so a search leaves
        // the caller's error stack as it found it.
        while (u->ErrStat_HowMany() > depth)
            u->ErrStat_Clear(0);
        return c;
    }
    default:
        return MORVELL_UTIL::StrCmpi(a.text.c_str(), b.text.c_str());
    }
}

// Returns the new entry's position counted from 1, 0 for a duplicate or a missing list, and -1
// when the list is full. Duplicates are looked for first, so one offered to a full list gives 0.
// The entry already there keeps its own output.
int Add(RS_RAW_LIST* l, RS_RAW_ENTRY e, int output) {
    if (!l) return 0;
    bool found = false;
    const int at = RsRaw_Find(l, e, &found);
    if (found) return 0;
    const int limit = IsBins(l) ? kRsRawMaxEdges : kRsRawMaxTexts;
    if (l->Count() >= limit) return -1;
    e.output = Coded(output);
    // RsRaw_Find gave the position at which the order is kept, so the list never needs sorting
    // afterwards.
    l->entries.insert(l->entries.begin() + (at - 1), std::move(e));
    return at;
}

std::string NumText(const RS_RAW_LIST* l, int e) {
    // Rounding affects the text only; the edge keeps its full value for comparing and storing.
    return RptDlg_Fmt("%0.*f", Rescale_Decimals(l->work), double(l->entries[size_t(e - 1)].num));
}

std::string DateText(const RS_RAW_LIST* l, int e) {
    char t[256] = "";
    Scale_FmtDateTimeAns(&l->work->dtFmt, &l->entries[size_t(e - 1)].dt, t);
    // A format without its time half still writes the blank between them.
    std::string s = t;
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// Bin i + 1 of e edges, by the rules both kinds share.
std::string BinLabel(const RS_RAW_LIST* l, int i, bool dates) {
    // With edges 10, 20 and 30 and no decimals, i from 0 to 3 gives "Below 10", "10 to 20
    // inclusive", "Above 20 to include 30" and "Above 30". The test for the last bin stands before
    // the one for i == 1, so a single edge gives "Above 10" and no second edge is read.
    const int e = l ? l->Count() : 0;
    if (!l || !l->work || e == 0 || i < 0 || i > e) return {};
    auto t = [&](int k) { return dates ? DateText(l, k) : NumText(l, k); };
    if (i == 0) return RptDlg_Fmt(dates ? "Before %s" : "Below %s", t(1).c_str());
    if (i == e) return RptDlg_Fmt(dates ? "After %s" : "Above %s", t(e).c_str());
    if (i == 1) return RptDlg_Fmt("%s to %s inclusive", t(1).c_str(), t(2).c_str());
    return RptDlg_Fmt(dates ? "After %s to include %s" : "Above %s to include %s", t(i).c_str(),
                      t(i + 1).c_str());
}

} // namespace

// Ties an empty list to its sheet and page and takes the working rescale from the sheet. Without a
// sheet there is no rescale, and taking or building rows then does nothing.
void RsRaw_Init(RS_RAW_LIST* l, CRsDlg* sheet, pui::Dialog* page) {
    if (!l) return;
    l->entries.clear();
    l->noAnswerOutput = 0;
    l->lastBinOutput = 0;
    l->sheet = sheet;
    l->page = page;
    l->work = sheet ? sheet->Work() : nullptr;
}

// Binary search that returns the match's position, or else the position where the probe belongs,
// both counted from 1. In 10, 20, 30 a probe of 25 passes 20, stops before 30 and gives 3. The
// list must already be sorted by Cmp.
int RsRaw_Find(const RS_RAW_LIST* l, const RS_RAW_ENTRY& probe, bool* found) {
    if (found) *found = false;
    if (!l) return 1;
    int lo = 0, hi = l->Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int c = Cmp(l, l->entries[size_t(mid)], probe);
        if (c == 0) {
            if (found) *found = true;
            return mid + 1;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo + 1;
}

int RsRaw_AddText(RS_RAW_LIST* l, const char* text, int output) {
    if (!text) return 0;
    // The text is cut to 200 bytes before trimming. Text that is empty after the trim returns 0,
    // like a duplicate, so callers need to test only for a negative result to notice a full list.
    std::string t(text, std::min(std::strlen(text), size_t(kRawTextMax)));
    App_GetUtil()->TrimAnsiCrLf(t.data(), 1);
    t.resize(std::strlen(t.c_str()));
    if (t.empty()) return 0;
    RS_RAW_ENTRY e;
    e.text = std::move(t);
    return Add(l, std::move(e), output);
}

int RsRaw_AddNumber(RS_RAW_LIST* l, float value, int output) {
    RS_RAW_ENTRY e;
    e.num = value;
    return Add(l, std::move(e), output);
}

int RsRaw_AddDateTime(RS_RAW_LIST* l, const DATETIME_ANS& value, int output) {
    RS_RAW_ENTRY e;
    e.dt = value;
    return Add(l, std::move(e), output);
}

void RsRaw_Delete(RS_RAW_LIST* l, int position) {
    if (l && position >= 1 && position <= l->Count())
        l->entries.erase(l->entries.begin() + (position - 1));
}

void RsRaw_CopyTo(const RS_RAW_LIST* l, RS_RAW_LIST* other) {
    // Copies entries and output codes but not the sheet, page and rescale, which each list keeps
    // from RsRaw_Init.
    if (!l || !other || l == other) return;
    other->entries = l->entries;
    other->noAnswerOutput = l->noAnswerOutput;
    other->lastBinOutput = l->lastBinOutput;
}

void RsRaw_Free(RS_RAW_LIST* l) {
    if (l) l->entries.clear();
}

std::string RsRaw_NumBinLabel(const RS_RAW_LIST* l, int i) {
    return BinLabel(l, i, false);
}

std::string RsRaw_DateBinLabel(const RS_RAW_LIST* l, int i) {
    return BinLabel(l, i, true);
}

// The reverse of RsRaw_BuildRows: moves the input rows into the list, then empties the sheet's
// rows and frees the rescale's input block. It does nothing when the sheet has no rows, so a
// second call does not wipe the list.
void RsRaw_TakeRows(RS_RAW_LIST* l) {
    if (!l || !l->sheet || !l->work) return;
    CRsDlg& sh = *l->sheet;
    if (sh.rows.empty()) return;
    RESCALE* w = l->work;
    const int last = sh.NoAnswerPos();
    // No Answer's position shifts whenever outputs are added or removed, so outputs pointing to it
    // are coded 0xFFFF instead of by number.
    auto code = [last](int output) { return output == last ? 0xFFFFu : uint32_t(output); };
    const bool bins = IsBins(l);
    // The last row is No Answer, and with bins the row before it is the last bin, which has no
    // edge. Six rows therefore mean four edges, or five written answers.
    const int n = int(sh.rows.size()) - (bins ? 2 : 1);
    l->entries.clear();
    const auto* block = static_cast<const uint8_t*>(w->input);
    const int32_t have = block ? App_GetUtil()->ShoSize(block) : 0;
    const int size = w->source == RESCALE_SRC_NUMBERS ? 4 : 5;
    // The block starts with the number of edges, low byte first, followed by 4 bytes for each
    // number or 5 for each date-time. An edge is read only if it lies wholly within the block's
    // size: the second date-time edge needs 2 + 2 * 5 = 12 bytes.
    const int edges = bins && have >= 2 ? block[0] | (block[1] << 8) : 0;
    for (int i = 0; i < n; ++i) {
        RS_RAW_ENTRY e;
        if (!bins) {
            const auto* p = static_cast<const PACKEDSTR*>(w->input);
            const char* t = i < PACKEDSTR::Count(p) ? PACKEDSTR::GetStr(p, i) : nullptr;
            e.text = t ? t : "";
        } else if (i < edges && 2 + int64_t(i + 1) * size <= have) {
            if (size == 4)
                std::memcpy(&e.num, block + 2 + 4 * i, 4);
            else
                std::memcpy(e.dt.b, block + 2 + 5 * i, 5);
        }
        e.output = uint16_t(code(sh.rows[size_t(i)].output));
        // Appended in row order, without the search for position and duplicates that Add makes.
        l->entries.push_back(std::move(e));
    }
    l->noAnswerOutput = code(sh.rows.back().output);
    // Counting from 0, row n is the last bin: with four edges it is rows[4], and rows[5] is No
    // Answer.
    l->lastBinOutput = bins && n >= 0 ? code(sh.rows[size_t(n)].output) : 0;
    sh.rows.clear();
    void* input = w->input;
    App_GetUtil()->ShoFree(&input);
    w->input = nullptr;
}

// Returns 0 only when the list is empty, after telling the user. With rows already in the sheet it
// returns 1 and changes nothing, so it can be called again without building twice.
int RsRaw_BuildRows(RS_RAW_LIST* l) {
    if (!l || !l->sheet || !l->work) return 1;
    CRsDlg& sh = *l->sheet;
    if (!sh.rows.empty()) return 1;
    if (l->entries.empty()) {
        RptDlg_Note(l->page, "Rescale", "No answers specified for input -- use Add buttons to fill it.");
        return 0;
    }
    RESCALE* w = l->work;
    MORVELL_UTIL* u = App_GetUtil();
    const bool bins = IsBins(l);
    const int e = l->Count();
    // The code below relies on a No Answer entry at the end of the outputs, so an empty list gets
    // one first.
    if (sh.outputs.empty()) {
        RS_OUTPUT na;
        na.label = "No Answer";
        na.stat = Scale_NoValue();
        sh.outputs.push_back(na);
    }
    // The raw inputs of the working rescale.
    void* input = w->input;
    u->ShoFree(&input);
    if (bins) {
        const int size = w->source == RESCALE_SRC_NUMBERS ? 4 : 5;
        auto* b = static_cast<uint8_t*>(u->ShoAlloc(&input, 2 + size * e));
        if (b) {
            // The same layout as RsRaw_TakeRows reads. A count of 300 is written as the bytes 44
            // and 1.
            b[0] = uint8_t(e & 0xFF);
            b[1] = uint8_t(e >> 8);
            for (int i = 0; i < e; ++i)
                std::memcpy(b + 2 + size * i,
                            size == 4 ? static_cast<const void*>(&l->entries[size_t(i)].num)
                                      : static_cast<const void*>(l->entries[size_t(i)].dt.b),
                            size_t(size));
        }
    } else {
        int count = 0;
        long total = 0;
        // Two passes over the entries: the first adds up the count and size needed to create the
        // packed block, the second fills it.
        for (const RS_RAW_ENTRY& x : l->entries)
            PackedStrAccumSizes(int(x.text.size()), &count, &total);
        PACKEDSTR* p = nullptr;
        Create(&p, count, total);
        for (const RS_RAW_ENTRY& x : l->entries)
            if (p) PACKEDSTR::AddStr(p, x.text.c_str());
        input = p;
    }
    w->input = input;
    // One row per input; a new input gets an output of its own. The new
    // outputs are put in before No Answer at the end, together; until then
    // rows on No Answer are coded 0xFFFF.
    const int inputs = bins ? e + 1 : e;
    // This is No Answer's position now and the number the first new output will have, because the
    // new ones are inserted in front of No Answer.
    const int firstNew = sh.NoAnswerPos();
    std::vector<RS_OUTPUT> made;
    for (int k = 1; k <= inputs; ++k) {
        RS_INPUT_ROW r;
        r.value = uint16_t(k);
        r.stat = Scale_NoValue();
        const std::string d = bins ? BinLabel(l, k - 1, w->source == RESCALE_SRC_DATETIME)
                                   : l->entries[size_t(k - 1)].text;
        r.label = RptDlg_CutEllipsis(std::to_string(k) + ": " + d, kRowLabelMax);
        const uint32_t out = k <= e ? l->entries[size_t(k - 1)].output : l->lastBinOutput;
        // A new output is made for code 0 and for a number that no longer names an existing
        // output. With three outputs and No Answer, firstNew is 4: an entry coded 3 keeps output
        // 3, and the first two coded 0 get 4 and 5. The code 0xFFFF passes through for now.
        if (out == 0 || (out != 0xFFFF && int(out) >= firstNew)) {
            RS_OUTPUT o;
            o.label = d;
            o.stat = Scale_NoValue();
            made.push_back(std::move(o));
            r.output = firstNew + int(made.size()) - 1;
        } else {
            r.output = int(out);
        }
        sh.rows.push_back(r);
    }
    // No row is on the No Answer entry yet (they are coded 0xFFFF).
    sh.outputs.insert(sh.outputs.begin() + (firstNew - 1), made.begin(), made.end());
    w->inputs = uint16_t(inputs);
    // Read again after the insertion, which has moved No Answer to the end.
    const int last = sh.NoAnswerPos();
    RS_INPUT_ROW na;
    na.value = 0xFFFF;
    na.label = "No Answer";
    na.stat = Scale_NoValue();
    const uint32_t kept = l->noAnswerOutput;
    // No Answer's row goes to its own entry unless a valid lower output was kept for it.
    na.output = kept == 0 || kept == 0xFFFF || int(kept) >= last ? last : int(kept);
    // Inputs coded as No Answer follow that row to its output, which may be an ordinary one. This
    // has to wait until na.output is known.
    for (RS_INPUT_ROW& r : sh.rows)
        if (r.output == 0xFFFF) r.output = na.output;
    sh.rows.push_back(na);
    // Comes last, when all rows, including No Answer's, hold their final output numbers.
    sh.PruneOutputs();
    return 1;
}

void RsRaw_AddQuestionAnswers(RS_RAW_LIST* l, int question) {
    if (!l || !l->work) return;
    ANS_VALUE_LIST* answers = nullptr;
    MORVELL_UTIL* u = App_GetUtil();
    const int depth = u->ErrStat_HowMany();
    int rc = Tally_CollectAnsList(&answers, question, Rescale_TokenMode(l->work), 1);
    // A failure on the error stack leaves the collected list incomplete.
    if (u->ErrStat_HowMany() > depth) rc = u->ErrStat_GetErr(depth + 1 - u->ErrStat_HowMany());
    while (u->ErrStat_HowMany() > depth)
        u->ErrStat_Clear(0);
    if (rc == 'K' || rc == TP_LABEL_LENGTH) {
        RptDlg_Note(l->page, "Rescale", "Found an answer longer than 200 characters.");
    } else if (rc == 'J' || rc == TP_OVER_250) {
        RptDlg_Note(l->page, "Rescale", "Over 64,000 answers cannot be added");
    } else if (rc != 0) {
        RptDlg_Note(l->page, "Rescale", RptDlg_Fmt("Error accesing database for answers (%d).", rc));
    } else {
        const int n = Tally_AnsListCount(answers);
        // Answers are added with output 0, so each new one gets an output of its own when the rows
        // are built. Duplicates and blank answers return 0 and are passed over; only a full list
        // ends the loop.
        for (int i = 1; i <= n; ++i)
            if (RsRaw_AddText(l, Tally_GetAnsListText(answers, i), 0) < 0) {
                RptDlg_Note(l->page, "Rescale", "Raw input list is full with 64,000 items.");
                break;
            }
    }
    // Reached on the error paths too, so a partly collected list is also released.
    Tally_FreeAnsList(&answers);
}
