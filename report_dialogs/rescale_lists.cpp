// The sheet's working lists: the input rows and the output list, built
// from a rating range, a scale or a stored rescale, their texts, the
// operations the mapping and output pages share, and their writing back
// into the working rescale.
#include "appstate/appglob.h"
#include "editing/scale_util.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/scale.h"
#include "report/rescale.h"
#include "report_dialogs/rescale_dlg.h"
#include "util/packedstr.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kRowLabelMax = 100;

// A null block counts as zero bytes, so a caller can compare the size alone before it indexes into
// the block.
int32_t BlockSize(const void* p) {
    return p ? App_GetUtil()->ShoSize(p) : 0;
}

// Outputs that rows point at, and the rows on each, follow a reordering of
// the list: map[old - 1] is the new position.
void Renumber(std::vector<RS_INPUT_ROW>& rows, const std::vector<int>& map) {
    // Rows whose output is 0 or beyond the map keep their number. PruneOutputs leaves 0 in the map
    // for a dropped output, which is harmless because no row points at one.
    for (RS_INPUT_ROW& r : rows)
        if (r.output >= 1 && r.output <= int(map.size())) r.output = map[size_t(r.output - 1)];
}

} // namespace

// Counts the rows on each output. Index 0 of the result belongs to output 1, and rows with an
// output outside the list are left out.
std::vector<int> CRsDlg::RowCounts() const {
    std::vector<int> n(outputs.size(), 0);
    for (const RS_INPUT_ROW& r : rows)
        if (r.output >= 1 && r.output <= int(n.size())) ++n[size_t(r.output - 1)];
    return n;
}

// Gives 1-based row numbers grouped by output, keeping the row order within each group. With rows
// on outputs 2, 1, 2 the result is 2, 1, 3. A row whose output is outside the list does not
// appear.
std::vector<int> CRsDlg::RowsByOutput() const {
    std::vector<std::vector<int>> on(outputs.size());
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].output >= 1 && rows[i].output <= int(on.size()))
            on[size_t(rows[i].output - 1)].push_back(int(i + 1));
    std::vector<int> order;
    order.reserve(rows.size());
    for (const std::vector<int>& v : on)
        order.insert(order.end(), v.begin(), v.end());
    return order;
}

// Puts new outputs in front of the No Answer entry, which must stay last, and returns the position
// of the first one. With three outputs and a count of 2, the new ones take 3 and 4, No Answer
// becomes 5, and rows on 3 move to 5. The source must not point into outputs itself, because a
// vector cannot insert a range of its own elements.
int CRsDlg::InsertOutputs(const RS_OUTPUT* o, int count) {
    // An empty list first gets its No Answer entry, so a call with a count of 0 is a way to create
    // just that.
    if (outputs.empty()) {
        RS_OUTPUT na;
        na.label = "No Answer";
        na.stat = Scale_NoValue();
        outputs.push_back(na);
    }
    const int at = int(outputs.size()); // the No Answer entry's place
    if (count <= 0 || !o) return at;
    outputs.insert(outputs.begin() + (at - 1), o, o + count);
    for (RS_INPUT_ROW& r : rows)
        if (r.output == at) r.output = at + count;
    return at;
}

// ---- building ----

void CRsDlg::ReadStoredOutputs() {
    // The list is cleared before the check, so without a working rescale it ends up empty.
    outputs.clear();
    if (!work_) return;
    const int n = work_->outputs;
    const int32_t legendBytes = BlockSize(work_->legends);
    const int32_t valueBytes = BlockSize(work_->values);
    // Reads stored entry k. The label, legend and value blocks are each checked for length, so a
    // missing or short block leaves a blank label, a blank legend or the no-value mark.
    auto entry = [&](int k) {
        RS_OUTPUT o;
        const char* t = k < PACKEDSTR::Count(work_->labels) ? PACKEDSTR::GetStr(work_->labels, k)
                                                            : nullptr;
        o.label = t ? t : "";
        if (legendBytes >= 2 * (k + 1)) {
            o.legend[0] = work_->legends[2 * k];
            // The second legend character counts only after a first one, so a leading zero makes
            // the whole legend blank.
            o.legend[1] = o.legend[0] ? work_->legends[2 * k + 1] : 0;
        }
        o.stat = Scale_NoValue();
        if (valueBytes >= 4 * (k + 1)) std::memcpy(&o.stat, work_->values + k, 4);
        return o;
    };
    // Storage keeps No Answer at index 0, while the working list keeps it last. Entries 1 to n are
    // therefore read first and entry 0 is appended. StoreLists turns the order round again.
    for (int k = 1; k <= n; ++k)
        outputs.push_back(entry(k));
    outputs.push_back(entry(0));
}

// Builds the rows from a rating range or a scale. In mode 1 each row also gets an output of its
// own; otherwise the outputs and the mapping come from the stored rescale.
void CRsDlg::BuildScaleRows() {
    rows.clear();
    if (!work_) return;
    const bool insert = mode_ == 1;
    std::vector<std::string> formatted; // the positions' own labels
    if (work_->source == RESCALE_SRC_RATING) {
        // A range from -2 to 3 gives 6 inputs. A reversed range gives a negative count, which the
        // clamp turns into 0.
        const int n = std::clamp(work_->rateHigh - work_->rateLow + 1, 0, kRescaleMaxInputs);
        work_->inputs = uint16_t(n);
        auto add = [&](int value, float stat) {
            RS_INPUT_ROW r;
            r.value = uint16_t(value);
            r.label = DescribeInput(value);
            char legend[3];
            Scale_MakeDefLegend(value, nullptr, legend);
            std::memcpy(r.legend, legend, 2);
            r.stat = stat;
            rows.push_back(r);
            formatted.push_back(r.label);
        };
        // Inputs are numbered from 1 whatever the range, and the rating itself becomes the value:
        // with a low of -2, input 1 has the value -2 and input 3 has 0.
        for (int k = 1; k <= n; ++k)
            add(k, float(work_->rateLow + k - 1));
        // These two rows come on top of the inputs counted above, so a range from 1 to 5 makes
        // seven rows while the stored input count stays 5.
        add(0xFFFD, Scale_NoValue());
        add(0xFFFF, Scale_NoValue());
    } else if (const SCALE_RCD* s = srcScale_) {
        const int boxes = Scale_GetBoxCount(s);
        work_->inputs = uint16_t(boxes);
        const int slot = scaleutil::FirstLangSlot();
        int prev = 0;
        // Each pass asks for the position after prev. The guard ends the loop after at most boxes
        // + 5 passes, even if the scale returns neither 0 nor 0xFFFF.
        for (int guard = 0; guard <= boxes + 4; ++guard) {
            const char* text = nullptr;
            const int code = Scale_GetPosLabelCode(s, prev, slot, nullptr, &text);
            if (code == 0) break;
            RS_INPUT_ROW r;
            r.value = uint16_t(code);
            const std::string plain = scaleutil::PlainOf(text, kRowLabelMax);
            // Boxes show their number before the text; codes above the box count show the text
            // alone.
            r.label = code <= boxes ? std::to_string(code) + ": " + plain : plain;
            char legend[3];
            Scale_GetPosLegend(s, code, legend);
            std::memcpy(r.legend, legend, 2);
            r.stat = Scale_GetBoxValue(s, code);
            rows.push_back(r);
            // The label is kept here as the scale returns it, because the row's own label has been
            // made plain and limited in length. In mode 1 the output takes this fuller text.
            formatted.push_back(text ? text : "");
            if (code == 0xFFFF) break;
            prev = code;
        }
    }
    if (insert) {
        outputs.clear();
        for (size_t i = 0; i < rows.size(); ++i) {
            RS_OUTPUT o;
            o.label = formatted[i];
            std::memcpy(o.legend, rows[i].legend, 2);
            o.stat = rows[i].stat;
            outputs.push_back(o);
            // Row i gets output i + 1. For a rating range the 0xFFFF row is added last, so its
            // output lands in the No Answer place.
            rows[i].output = int(i + 1);
        }
        if (outputs.empty()) InsertOutputs(nullptr, 0);
        return;
    }
    ReadStoredOutputs();
    const int last = NoAnswerPos();
    for (RS_INPUT_ROW& r : rows) {
        const int out = Rescale_MapInput(work_, r.value);
        // A result of 0 or one beyond the real outputs falls back to No Answer. This matches
        // StoreLists, which writes No Answer as 0.
        r.output = out >= 1 && out < last ? out : last;
    }
}

// Loads the bin edges from the stored input block: a two-byte count, low byte first, then 4 bytes
// for each number or 5 for each date.
void CRsDlg::ReadStoredEdges(RS_RAW_LIST* l) const {
    RsRaw_Init(l, const_cast<CRsDlg*>(this), nullptr);
    if (!work_) return;
    const auto* b = static_cast<const uint8_t*>(work_->input);
    const int32_t have = BlockSize(b);
    const int size = work_->source == RESCALE_SRC_NUMBERS ? 4 : 5;
    const int n = have >= 2 ? b[0] | (b[1] << 8) : 0;
    // The count is checked against the real block size before anything is copied. Three numbers
    // need 2 + 12 = 14 bytes; a shorter block leaves the list empty.
    if (2 + int64_t(n) * size > have) return;
    l->entries.resize(size_t(n));
    for (int e = 0; e < n; ++e) {
        if (size == 4)
            std::memcpy(&l->entries[size_t(e)].num, b + 2 + 4 * e, 4);
        else
            std::memcpy(l->entries[size_t(e)].dt.b, b + 2 + 5 * e, 5);
    }
}

// Builds one row for each stored input and a closing No Answer row, for a rescale of written
// answers, numbers or dates. In mode 1 it just clears the rows and leaves the outputs alone.
void CRsDlg::BuildRescaleRows() {
    rows.clear();
    if (!work_ || mode_ == 1) return;
    ReadStoredOutputs();
    const int last = NoAnswerPos();
    const bool bins = work_->source != RESCALE_SRC_WRITTEN;
    RS_RAW_LIST edges;
    // The edges are read once for the whole loop, whereas DescribeInput loads them again on each
    // call.
    if (bins) ReadStoredEdges(&edges);
    for (int k = 1; k <= work_->inputs; ++k) {
        RS_INPUT_ROW r;
        r.value = uint16_t(k);
        const std::string d = !bins ? DescribeInput(k)
                              : work_->source == RESCALE_SRC_NUMBERS
                                  ? RsRaw_NumBinLabel(&edges, k - 1)
                                  : RsRaw_DateBinLabel(&edges, k - 1);
        // Bins get their number in front, then the text is cut, so the prefix counts towards the
        // limit.
        r.label = RptDlg_CutEllipsis(bins ? std::to_string(k) + ": " + d : d, kRowLabelMax);
        r.stat = Scale_NoValue();
        const int out = Rescale_MapInput(work_, k);
        r.output = out >= 1 && out < last ? out : last;
        rows.push_back(r);
    }
    RS_INPUT_ROW na;
    na.value = 0xFFFF;
    na.label = "No Answer";
    na.stat = Scale_NoValue();
    const int out = Rescale_MapInput(work_, 0xFFFF);
    na.output = out >= 1 && out < last ? out : last;
    rows.push_back(na);
}

// ---- texts ----

std::string CRsDlg::DescribeInput(int value) const {
    if (!work_) return {};
    if (value == 0xFFFF) return "No Answer";
    switch (work_->source) {
    case RESCALE_SRC_RATING:
        if (value == 0xFFFD) return "Explicit Not Applicable";
        // With a low rating of 5, value 1 reads "Rated 5".
        return RptDlg_Fmt("Rated %d", work_->rateLow + value - 1);
    case RESCALE_SRC_WRITTEN: {
        const auto* p = static_cast<const PACKEDSTR*>(work_->input);
        const char* t = value >= 1 && value <= PACKEDSTR::Count(p) ? PACKEDSTR::GetStr(p, value - 1)
                                                                   : nullptr;
        return t ? t : "";
    }
    case RESCALE_SRC_DATETIME:
    case RESCALE_SRC_NUMBERS: {
        RS_RAW_LIST l;
        ReadStoredEdges(&l);
        // A list of n edges makes n + 1 bins, so three edges allow the values 1 to 4.
        if (value < 1 || value > l.Count() + 1) return {};
        return work_->source == RESCALE_SRC_NUMBERS ? RsRaw_NumBinLabel(&l, value - 1)
                                                    : RsRaw_DateBinLabel(&l, value - 1);
    }
    default:
        if (srcScale_) {
            const char* t = Scale_GetBoxLabel(srcScale_, value, scaleutil::FirstLangSlot(), nullptr);
            return scaleutil::PlainOf(t, 200);
        }
        return {};
    }
}

// Steps through the rows on output n. Start with *pos at 0 and pass it back unchanged: the 1-based
// number of the row found is also the 0-based index where the next search begins.
int CRsDlg::NextRowOfOutput(int n, int* pos) const {
    if (!pos) return 0;
    for (int i = std::max(*pos, 0); i < int(rows.size()); ++i)
        if (rows[size_t(i)].output == n) {
            *pos = i + 1;
            return 1;
        }
    return 0;
}

std::string CRsDlg::GetOutputListText(int n) const {
    if (n < 1 || n > NoAnswerPos()) return {};
    const RS_OUTPUT& o = outputs[size_t(n - 1)];
    const std::string plain = scaleutil::PlainOf(o.label.c_str(), 100);
    // Real outputs show their position and a placeholder when blank. No Answer, below, carries no
    // number.
    if (n < NoAnswerPos()) return std::to_string(n) + ": " + (plain.empty() ? "<Untitled>" : plain);
    return RptDlg_CutEllipsis(plain.empty() ? "No Answer" : plain, 100);
}

// ---- the output list ----

void CRsDlg::PruneOutputs() {
    for (RS_OUTPUT& o : outputs)
        o.usage = 0;
    for (const RS_INPUT_ROW& r : rows)
        if (r.output >= 1 && r.output <= NoAnswerPos()) {
            uint16_t& u = outputs[size_t(r.output - 1)].usage;
            // Usage ends as 0 for no row, 1 for one and 2 for two or more.
            u = u ? 2 : 1;
        }
    std::vector<int> map(outputs.size());
    std::vector<RS_OUTPUT> kept;
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].usage || i + 1 == outputs.size()) {
            kept.push_back(outputs[i]);
            // If the second of four outputs is unused, the map becomes 1, 0, 2, 3.
            map[i] = int(kept.size());
        }
    }
    if (kept.size() == outputs.size()) return;
    outputs = std::move(kept);
    Renumber(rows, map);
}

// Swaps an output with the one above it and takes its rows along. The first output cannot go up,
// and No Answer cannot move.
bool CRsDlg::MoveOutputUp(int n) {
    if (n < 2 || n >= NoAnswerPos()) return false;
    std::swap(outputs[size_t(n - 1)], outputs[size_t(n - 2)]);
    std::vector<int> map(outputs.size());
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = int(i + 1);
    map[size_t(n - 1)] = n - 1;
    map[size_t(n - 2)] = n;
    Renumber(rows, map);
    return true;
}

bool CRsDlg::MoveOutputDown(int n) {
    if (n < 1 || n > NoAnswerPos() - 2) return false;
    // Moving n down is the same swap as moving its lower neighbour up. The limit above keeps that
    // neighbour from being No Answer.
    return MoveOutputUp(n + 1);
}

bool CRsDlg::MoveOutputFirst(int n) {
    if (n < 2 || n >= NoAnswerPos()) return false;
    RS_OUTPUT o = outputs[size_t(n - 1)];
    outputs.erase(outputs.begin() + (n - 1));
    outputs.insert(outputs.begin(), o);
    std::vector<int> map(outputs.size());
    // Outputs before n move one place back and later ones stay. For n = 3 the map starts 2, 3, 1.
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = int(i + 1) < n ? int(i + 2) : int(i + 1);
    map[size_t(n - 1)] = 1;
    Renumber(rows, map);
    return true;
}

bool CRsDlg::MoveOutputLast(int n) {
    const int to = NoAnswerPos() - 1;
    if (n < 1 || n > NoAnswerPos() - 2) return false;
    RS_OUTPUT o = outputs[size_t(n - 1)];
    outputs.erase(outputs.begin() + (n - 1));
    // The erase has shortened the list by one, so index to - 1 is now the place just before No
    // Answer.
    outputs.insert(outputs.begin() + (to - 1), o);
    std::vector<int> map(outputs.size());
    for (size_t i = 0; i < map.size(); ++i) {
        const int p = int(i + 1);
        // With five outputs and n = 1, outputs 2 to 4 become 1 to 3, the moved one becomes 4, and
        // No Answer stays 5.
        map[i] = p > n && p <= to ? p - 1 : p;
    }
    map[size_t(n - 1)] = to;
    Renumber(rows, map);
    return true;
}

// Runs the move for a button id and returns where the output is afterwards, or n itself when the
// move is refused. The ids must agree with the button constants of the mapping page.
int CRsDlg::MoveOutputButton(int button, int n) {
    switch (button) {
    case 4139:
        return MoveOutputUp(n) ? n - 1 : n;
    case 4136:
        return MoveOutputDown(n) ? n + 1 : n;
    case 4137:
        return MoveOutputFirst(n) ? 1 : n;
    case 4138:
        return MoveOutputLast(n) ? NoAnswerPos() - 1 : n;
    default:
        return n;
    }
}

// ---- storing ----

void CRsDlg::StoreLists() {
    if (!work_ || outputs.empty()) return;
    MORVELL_UTIL* u = App_GetUtil();
    const int e = int(outputs.size()), n = e - 1;
    work_->outputs = uint16_t(n);
    const int32_t old = BlockSize(work_->map);
    const int32_t size = work_->inputs + 3;
    uint8_t* map = work_->map;
    u->ShoReSize(&map, size);
    work_->map = map;
    if (!map) return;
    // Bytes added by the resize are zeroed, so a cell that no row fills reads as No Answer.
    if (old < size) std::memset(map + std::max(old, 0), 0, size_t(size - std::max(old, 0)));
    for (const RS_INPUT_ROW& r : rows)
        if (uint8_t* cell = Rescale_GetMapEntry(work_, r.value))
            *cell = uint8_t(r.output == e ? 0 : r.output);
    // Labels: the No Answer output's first.
    int count = 0;
    long total = 0;
    // The sizes must cover the same strings that are added below, because the block is created
    // from these totals.
    PackedStrAccumSizes(int(outputs[size_t(n)].label.size()), &count, &total);
    for (int k = 0; k < n; ++k)
        PackedStrAccumSizes(int(outputs[size_t(k)].label.size()), &count, &total);
    PACKEDSTR* labels = nullptr;
    ::Create(&labels, count, total);
    if (labels) {
        PACKEDSTR::AddStr(labels, outputs[size_t(n)].label.c_str());
        for (int k = 0; k < n; ++k)
            PACKEDSTR::AddStr(labels, outputs[size_t(k)].label.c_str());
    }
    PACKEDSTR* was = work_->labels;
    u->ShoFree(&was);
    work_->labels = labels;
    float* values = work_->values;
    // Output values are stored just for value kind 4; for other kinds the block is released.
    if (Rescale_ValueKind(work_) == 4) {
        u->ShoReSize(&values, 4 * e);
        if (values) {
            values[0] = outputs[size_t(n)].stat;
            for (int k = 0; k < n; ++k)
                values[k + 1] = outputs[size_t(k)].stat;
        }
    } else {
        u->ShoFree(&values);
    }
    work_->values = values;
    char* legends = work_->legends;
    // Automatic legends are not stored. Otherwise each output takes two bytes with no terminator
    // between them.
    if (autoLegends_) {
        u->ShoFree(&legends);
    } else {
        u->ShoReSize(&legends, 2 * e);
        if (legends) {
            std::memcpy(legends, outputs[size_t(n)].legend, 2);
            for (int k = 0; k < n; ++k)
                std::memcpy(legends + 2 * (k + 1), outputs[size_t(k)].legend, 2);
        }
    }
    work_->legends = legends;
}
