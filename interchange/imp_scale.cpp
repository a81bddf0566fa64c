/*
 * Turns the answer-scale part of an imported questionnaire into scale records and ties them to the
 * project. QImp_ParseScaleRef reads one scale element into an IMPORTED_SCALE and files it in the
 * import's table, where equal definitions share one index. ImpScale_FindMatches then looks for
 * project scales that fit such a record, ImpScale_DescribeText words it for display, and
 * ImpScale_MakeScale fills a new SCALE_RCD from it. The apply functions come last: they write the
 * chosen project scale number into imported questions or grid columns and refit their tiles. A
 * record must pass through ImpScale_Init before parsing and ends with ImpScale_Free.
 */
#include "interchange/imp_scale.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interchange/qstnr_import.h"
#include "interchange/translation.h"
#include "interchange/xml_elem.h"
#include "platform/base/cp1252.h"
#include "platform/ui/wnd.h"
#include "project/doc.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/languages.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_list.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

using projutil::Fail;
using projutil::Leave;
using projutil::Pending;
using projutil::Refuse;

namespace {

// Source ids that functions here hand to Refuse, Fail and Leave, to tell which of them an error is
// reported from.
enum : uint16_t {
    kSrcInit = 0x6981,
    kSrcFree = 0x6983,
    kSrcParseRef = 0x6984,
    kSrcMatches = 0x698F,
    kSrcFind = 0x6990,
    kSrcEqual = 0x6991,
    kSrcDescribe = 0x6992,
    kSrcApplyQst = 0x6993,
    kSrcLabels = 0x6994,
    kSrcMake = 0x6996,
    kSrcElement = 0x6998,
    kSrcApplyGrid = 0x699A,
};

// Longest text accepted from one child element, not counting the closing zero; the buffers are
// made one byte larger.
constexpr int kChildTextMax = 200;
// How far into a description the bracketed name is looked for. It exceeds kChildTextMax by enough
// that a bracket at position 200 is still found together with the " =" after it.
constexpr int kNameLook = 210;
constexpr uint32_t kScPassword = 0x10000;
// Values of the four-bit answer form of a written scale, kept in bits 7 to 10 of its flags.
// ImpScale_Matches reads them there and ImpScale_MakeScale writes them.
constexpr int kWrittenShort = 1, kWrittenShortMulti = 2, kWrittenLong = 3;

MORVELL_UTIL* U(const QSTNR_IMPORT* imp) {
    return QImp_Util(imp);
}

// Compares byte by byte after lowering both through code page 1252, so accented letters fold too.
// A null string counts as empty; the casts to uint8_t keep codes above 127 from turning negative.
int NoCaseCmp(const char* a, const char* b) {
    a = a ? a : "";
    b = b ? b : "";
    for (;; ++a, ++b) {
        const int x = pbase::Cp1252Lower(uint8_t(*a)), y = pbase::Cp1252Lower(uint8_t(*b));
        if (x != y) return x - y;
        if (!x) return 0;
    }
}
bool EqNoCase(const char* a, const char* b) {
    return NoCaseCmp(a, b) == 0;
}
// Exact comparison with null taken as empty. Labels need this, because an empty imported label is
// stored as null.
bool Eq(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

const char* FindNoCase(const char* from, const char* needle) {
    return QImp_FindNoCase(from, needle);
}
// Markers are passed without their closing bracket, so "<Other>" and "<Other/>" both count as
// present. No children at all means no marker.
bool Has(const char* children, const char* marker) {
    return children && FindNoCase(children, marker);
}

QST_STORE* Store() {
    return Qst_ProjectStore();
}
// Gives null when there is no project store or it has no scale list, so callers need just the one
// check.
SCALE_RCD* ProjectScale(int n) {
    QST_STORE* s = Store();
    return s && s->scales ? Scale_GetRecord(s->scales, n) : nullptr;
}

// The tri-state of a flag from its marker (stated only with the file's mark).
int32_t Flag(const QSTNR_IMPORT* imp, const char* children, const char* marker) {
    // Without the file's mark, a missing marker says nothing about the scale. It must stay
    // unstated, since ImpScale_Matches treats absent as a demand that the project scale lacks the
    // feature.
    if (!imp->scaleMarkers) return IMPSC_UNSTATED;
    return Has(children, marker) ? IMPSC_PRESENT : IMPSC_ABSENT;
}

// A child's decoded text: 1 found, 2 none, 0 refused. Children of its own
// refuse it; attributes refuse it when strict.
int Child(QSTNR_IMPORT* imp, const char* children, const char* name, std::string* text,
          bool strict) {
    char attrs[kXmlNameMax + 1] = {};
    // One spare byte beyond the limit passed to Xml_ChildText leaves room for the closing zero.
    std::vector<char> buf(size_t(kChildTextMax) + 1, 0);
    const int rc = Xml_ChildText(imp, children, name, attrs, buf.data(), kChildTextMax, nullptr);
    // Passes on both 0 and 2 unchanged and leaves *text as it was, so callers that reuse a string
    // must test for 1 before reading it.
    if (rc != 1) return rc;
    if (strict && attrs[0]) return 0;
    *text = buf.data();
    return 1;
}

// The legend block offset of position p (1 to count the labels, count + 1
// n/a, count + 2 Other or no answer) for a kind.
int LegendOffset(int kind, int p, int count) {
    // Labels start at byte 4, after two special pairs. With 3 labels, positions 1 to 3 go to
    // offsets 4, 6 and 8, and the block is 10 bytes long.
    if (p <= count) return 2 * p + 2;
    const bool rank = kind == SC_RANK;
    // The two special pairs swap places for rankings: position count + 1 goes to offset 2 there
    // and to offset 0 otherwise, and count + 2 takes the other one.
    if (p == count + 1) return rank ? 2 : 0;
    return rank ? 0 : 2;
}

// Values and legends of checkbox and ranking definitions.
int ReadValuesAndLegends(QSTNR_IMPORT* imp, IMPORTED_SCALE* s, const char* children, bool order) {
    MORVELL_UTIL* u = U(imp);
    if (Has(children, "<SetValues")) {
        std::string t;
        if (Child(imp, children, "SetValues", &t, false) != 1) return 0;
        char** list = nullptr;
        int count = 0;
        Xml_SplitList(imp, t.c_str(), &list, &count);
        // One value per label is required. A shorter or longer list refuses the definition, and
        // the split list must be freed on this way out as well.
        if (count != s->labelCount || count < 1) {
            Xml_FreeList(imp, &list);
            return 0;
        }
        // Explicit values replace whatever order an order marker gave before; 3 stands for boxes
        // that carry their own values.
        if (order) s->boxOrder = 3;
        s->values = new float[size_t(count)];
        for (int i = 0; i < count; ++i) {
            const char* item = Xml_ListItem(list, i);
            // An empty item keeps its place with the no-value mark, so later values stay lined up
            // with their labels.
            s->values[i] = item && *item ? Scale_ParseNumber(item) : Scale_NoValue();
        }
        Xml_FreeList(imp, &list);
    }
    if (Has(children, "<Legends")) {
        std::string t;
        if (Child(imp, children, "Legends", &t, true) != 1) return 0;
        // A present but empty element asks for automatic legends (2). One with text must spell
        // them out (1).
        if (t.empty()) {
            s->legends = 2;
        } else {
            char** list = nullptr;
            int count = 0;
            Xml_SplitList(imp, t.c_str(), &list, &count);
            // The list holds a legend for each label plus the two special ones, so a scale of 3
            // labels needs 5 items.
            if (count != s->labelCount + 2) {
                Xml_FreeList(imp, &list);
                return 0;
            }
            s->legends = 1;
            const size_t size = size_t(s->labelCount) * 2 + 4;
            // The block starts zeroed, so a legend of one character is followed by a zero byte and
            // a missing one stays two zeros.
            s->legendBlock = new uint8_t[size]();
            for (int p = 1; p <= count; ++p) {
                const char* item = Xml_ListItem(list, p - 1);
                const int off = LegendOffset(s->kind, p, s->labelCount);
                // At most two characters of an item fit its pair; further ones are dropped so they
                // can't run into the next label's pair.
                for (int k = 0; item && k < 2 && item[k]; ++k)
                    s->legendBlock[off + k] = uint8_t(item[k]);
            }
            Xml_FreeList(imp, &list);
        }
    }
    return Pending(u) ? 0 : 1;
}

// A missing or empty pattern is fine and leaves the field null. The definition is refused when
// Child refuses the element, which includes a pattern with attributes.
int ReadPattern(QSTNR_IMPORT* imp, IMPORTED_SCALE* s, const char* children) {
    std::string t;
    const int rc = Child(imp, children, "Pattern", &t, true);
    if (rc == 0) return 0;
    if (rc == 1 && !t.empty()) s->pattern = projutil::DupStr(U(imp), t.c_str());
    return 1;
}

// The first run of an optional "-" and digits from *p (moved past it).
bool NextInt(const char** p, int* out) {
    const char* c = *p;
    // A "-" counts as a sign just when a digit follows it, so a loose dash in the text is skipped.
    // From "1 to 10" the first call gives 1 and the second, starting after it, gives 10.
    while (*c && !(std::isdigit(uint8_t(*c)) || (*c == '-' && std::isdigit(uint8_t(c[1])))))
        ++c;
    if (!*c) return false;
    char* end = nullptr;
    const long v = std::strtol(c, &end, 10);
    // The limit is tested on the long value before it is narrowed to int. A number too big for
    // strtol comes back as the largest or smallest long and is refused here too.
    if (v < -100000 || v > 100000) return false;
    *out = int(v);
    *p = end;
    return true;
}

// Maps a missing label and the mark for "no text" both to an empty string, so a project label can
// be compared directly with an imported one, where empty is null.
std::string LabelOf(const LANG_LABEL_SET* set, int slot, int i) {
    const char* l = set ? Lang_GetLabel(set, slot, i, 1) : nullptr;
    return l && !Lang_IsNoTextMark(l) ? l : "";
}

bool SameFloat(float a, float b) {
    // The byte comparison lets a value match itself even when == would deny it, as with a NaN. The
    // == test adds the opposite case, 0 and -0, which differ in bytes.
    return std::memcmp(&a, &b, sizeof a) == 0 || a == b;
}

// Bit i sits in byte i / 8, lowest bit first: index 9 is bit 1 of byte 1. A null map reads as no
// bit set. The caller keeps i inside the map.
bool BitSet(const uint8_t* bits, int i) {
    return bits && (bits[i / 8] & (1u << (i % 8)));
}

} // namespace

// Prepares a raw record and frees nothing, so a record that already holds data must go through
// ImpScale_Free first or its blocks are lost.
void ImpScale_Init(QSTNR_IMPORT* imp, IMPORTED_SCALE* s) {
    MORVELL_UTIL* u = U(imp);
    if (Refuse(u, kSrcInit)) return;
    if (!s) return (void)Fail(u, kSrcInit, MVERR_NULL_ARG);
    // Clearing gives null pointers, zero counts and kind 0, which later code reads as a record
    // with no scale stated. It must come before mu is set up, which it would wipe.
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->mu.Initialize(u);
    // Zero is a real value for these fields (unordered boxes, no filter), so "not stated" needs
    // -1. The rating bounds likewise need a mark of their own, as 0 is a possible bound.
    s->boxOrder = -1;
    s->filter = -1;
    s->rateMin = s->rateMax = kImpScaleNoBound;
}

// Releases what the record holds, not the record itself. There is no Refuse test, because
// QImp_ParseScaleRef calls this while an error may be pending and the blocks must still go.
// Strings made with DupStr go back through FreeBlk and the rest, made with new, through delete.
void ImpScale_Free(QSTNR_IMPORT* imp, IMPORTED_SCALE* s) {
    MORVELL_UTIL* u = U(imp);
    if (!s) return (void)Fail(u, kSrcFree, MVERR_NULL_ARG);
    s->description = projutil::FreeBlk(u, s->description);
    s->name = projutil::FreeBlk(u, s->name);
    s->pattern = projutil::FreeBlk(u, s->pattern);
    if (s->labels) {
        // Needs labelCount as it was when the array was made, so the count is reset at the very
        // end.
        for (int i = 0; i < s->labelCount; ++i)
            s->labels[i] = projutil::FreeBlk(u, s->labels[i]);
        delete[] s->labels;
    }
    delete[] s->headingBits;
    delete[] s->values;
    delete[] s->legendBlock;
    delete s->dtFmt;
    delete s->dtMin;
    delete s->dtMax;
    delete s->numFmt;
    delete s->numMin;
    delete s->numMax;
    // Clearing the pointers makes a second call on the same record harmless.
    s->labels = nullptr;
    s->headingBits = nullptr;
    s->values = nullptr;
    s->legendBlock = nullptr;
    s->dtFmt = nullptr;
    s->dtMin = s->dtMax = nullptr;
    s->numFmt = nullptr;
    s->numMin = s->numMax = nullptr;
    s->labelCount = 0;
}

// Works in two passes: the first counts "<L>" markers to size the array, the second reads the
// texts in order. No labels is a success with labelCount 0, while empty children are a refusal. On
// a refusal the array stays in the record for ImpScale_Free.
int QImp_ParseLabels(QSTNR_IMPORT* imp, IMPORTED_SCALE* s, const char* children) {
    MORVELL_UTIL* u = U(imp);
    if (Refuse(u, kSrcLabels)) return 0;
    if (!s) return Fail(u, kSrcLabels, MVERR_NULL_ARG), 0;
    if (!children || !*children) return 0;
    int count = 0;
    for (const char* p = FindNoCase(children, "<L>"); p; p = FindNoCase(p + 1, "<L>"))
        ++count;
    if (count == 0) return 1;
    s->labelCount = count;
    // The array starts as nulls, so labels not reached before a refusal or an early stop read as
    // empty and can be freed.
    s->labels = new char*[size_t(count)]();
    const char* p = children;
    std::vector<char> buf(size_t(kChildTextMax) + 1, 0);
    for (int i = 0; i < count && p; ++i) {
        char attrs[kXmlNameMax + 1] = {};
        const char* after = nullptr;
        const int rc = Xml_ChildText(imp, p, "L", attrs, buf.data(), kChildTextMax, &after);
        if (Pending(u)) return Leave(u, kSrcLabels), 0;
        if (rc == 2) break;
        // A label with attributes, or one that can't be read, refuses the whole definition.
        if (rc == 0 || attrs[0]) return 0;
        s->labels[i] = buf[0] ? projutil::DupStr(u, buf.data()) : nullptr;
        // Reading goes on right after the label just taken; without this step the first label
        // would be returned each time.
        p = after;
    }
    return 1;
}

// The element name picks the kind, and each branch reads the children that kind allows. The record
// must be fresh from ImpScale_Init, since the -1 and 0 starting values are how conflicting markers
// are noticed. It returns 0 for a refused or unknown element and leaves the partly filled record
// for the caller to free.
int QImp_ParseScaleElement(QSTNR_IMPORT* imp, IMPORTED_SCALE* s, const char* name, const char* text,
                           const char* children) {
    MORVELL_UTIL* u = U(imp);
    if (Refuse(u, kSrcElement)) return 0;
    if (!s || !name) return Fail(u, kSrcElement, MVERR_NULL_ARG), 0;
    std::string t;
    if (children && *children) {
        const int rc = Child(imp, children, "Name", &t, false);
        if (rc == 0) return 0;
        if (rc == 1 && !t.empty()) s->name = projutil::DupStr(u, t.c_str());
    }
    const std::string n = name;
    const bool marks = imp->scaleMarkers != 0;
    if (n == "Checkboxes") {
        s->kind = SC_CHECKBOX;
        if (!children || !*children) return 0;
        if (!QImp_ParseLabels(imp, s, children)) return 0;
        s->multi = Flag(imp, children, "<MultiAns");
        s->other = Flag(imp, children, "<Other");
        s->na = Flag(imp, children, "<ExplicitNA");
        if (marks) {
            // The order markers exclude one another: the first sets boxOrder away from -1, and a
            // second one then refuses the definition. The numbers are those of Scale_BoxOrder,
            // with 2 for first best and 1 for last best.
            for (auto [marker, order] : {std::pair{"<Unordered", 0}, std::pair{"<FirstBest", 2},
                                         std::pair{"<LastBest", 1}}) {
                if (!Has(children, marker)) continue;
                if (s->boxOrder != -1) return 0;
                s->boxOrder = order;
            }
            if (Has(children, "<Headings")) {
                if (Child(imp, children, "Headings", &t, false) != 1) return 0;
                if (!t.empty()) {
                    char** list = nullptr;
                    int count = 0;
                    Xml_SplitList(imp, t.c_str(), &list, &count);
                    // One bit per label, rounded up with a spare: 8 labels get 2 bytes, 3 labels
                    // get 1. It is allocated even if the list turns out bad, and is then freed
                    // with the record.
                    s->headingBits = new uint8_t[size_t(s->labelCount) / 8 + 1]();
                    for (int i = 0; i < count; ++i) {
                        const float v = Scale_ParseNumber(Xml_ListItem(list, i));
                        // Heading numbers count from 1, so 0 or a number past the last label would
                        // set a bit outside the labels.
                        if (Scale_IsNoValue(v) || v < 1 || v > s->labelCount) {
                            Xml_FreeList(imp, &list);
                            return 0;
                        }
                        // Heading 3 becomes b = 2 and sets the value 4 in byte 0; heading 10
                        // becomes b = 9 and sets the value 2 in byte 1.
                        const int b = int(v) - 1;
                        s->headingBits[b / 8] |= uint8_t(1u << (b % 8));
                    }
                    Xml_FreeList(imp, &list);
                }
            }
            if (!ReadValuesAndLegends(imp, s, children, true)) return 0;
        }
    } else if (n == "Rankings") {
        s->kind = SC_RANK;
        // Empty children are refused inside this call, so a ranking can't come through without a
        // child part.
        if (!QImp_ParseLabels(imp, s, children)) return 0;
        s->na = Flag(imp, children, "<ExplicitNA");
        s->allLevels = Flag(imp, children, "<AllLevels");
        s->skips = Flag(imp, children, "<SkipsOk");
        s->ties = Flag(imp, children, "<TiesOk");
        if (marks && !ReadValuesAndLegends(imp, s, children, false)) return 0;
    } else if (n == "Ratings") {
        s->kind = SC_RATING;
        // Bounds are optional. With "1 to 5" they are read and children become required; without
        // "to" both bounds keep kImpScaleNoBound and labels aren't read.
        if (text && FindNoCase(text, "to")) {
            const char* p = text;
            int lo = 0, hi = 0;
            if (!NextInt(&p, &lo) || !NextInt(&p, &hi)) return 0;
            // Both bounds must lie within -900 to 900 and rise, so "5 to 1" and "3 to 3" are
            // refused. The range also lets ImpScale_MakeScale narrow them to 16 bits.
            if (lo < -900 || lo > 900 || hi < -900 || hi > 900 || lo >= hi) return 0;
            s->rateMin = lo;
            s->rateMax = hi;
            if (!children || !*children) return 0;
            if (!QImp_ParseLabels(imp, s, children)) return 0;
            // Labels of a rating name the low end, the middle and the high end, in that order, so
            // it is either three or none.
            if (s->labelCount != 0 && s->labelCount != 3) return 0;
        }
        s->na = Flag(imp, children, "<ExplicitNA");
        if (marks) {
            if (Has(children, "<LowBest")) s->bestEnd = 2;
            if (Has(children, "<HighBest")) {
                // A scale can't be best at both ends: bestEnd is already 2 here if the low marker
                // was seen.
                if (s->bestEnd) return 0;
                s->bestEnd = 1;
            }
        }
    } else if (n == "Text") {
        s->kind = SC_WRITTEN;
        s->shortCountable = Flag(imp, children, "<ShortCountable");
        s->multi = Flag(imp, children, "<MultiAns");
        s->disguised = Flag(imp, children, "<Passwords");
        if (marks) {
            int f = 0;
            // The position in this list, counted from 1, is the filter number stored.
            // ImpScale_DescribeText indexes its filter names by the same number, so the two lists
            // must keep the same order.
            for (const char* m : {"<EMail", "<PIN4", "<PIN5", "<ZipPostal"}) {
                ++f;
                if (!Has(children, m)) continue;
                if (s->filter != -1) return 0;
                s->filter = f;
            }
            // With marks in use, no filter marker means "no filter" (0), which a matching project
            // scale must share. Without them it stays -1 and isn't compared.
            if (s->filter == -1) s->filter = 0;
        }
    } else if (n == "Numbers") {
        s->kind = SC_NUMBERS;
        uint16_t fmt = 0;
        // The number format comes from the element's own text and is required, unlike the bounds.
        if (!text || Scale_ParseNumFmtText(&fmt, text) != 1) return 0;
        s->numFmt = new uint16_t(fmt);
        // The second letter of the bound's name tells Min from Max. An absent or empty bound
        // leaves its pointer null, meaning no limit was stated.
        for (const char* bound : {"Min", "Max"}) {
            std::string b;
            const int rc = Child(imp, children, bound, &b, true);
            if (rc == 0) return 0;
            if (rc != 1 || b.empty()) continue;
            const float v = Scale_ParseNumber(b.c_str());
            if (Scale_IsNoValue(v)) return 0;
            (bound[1] == 'i' ? s->numMin : s->numMax) = new float(v);
        }
    } else if (n == "DateTimes") {
        s->kind = SC_DATETIME;
        s->dtFmt = new DATETIME_FMT{};
        std::string d;
        // The date and time patterns are read before the bounds, because the bounds are parsed by
        // the format built here.
        int rc = Child(imp, children, "D", &d, true);
        if (rc == 0 || (rc == 1 && !d.empty() && Scale_ParseDatePattern(s->dtFmt, d.c_str()) != 1))
            return 0;
        rc = Child(imp, children, "T", &d, true);
        if (rc == 0 || (rc == 1 && !d.empty() && Scale_ParseTimePattern(s->dtFmt, d.c_str()) != 1))
            return 0;
        for (const char* bound : {"Min", "Max"}) {
            std::string b;
            rc = Child(imp, children, bound, &b, true);
            if (rc == 0) return 0;
            if (rc != 1 || b.empty()) continue;
            DATETIME_ANS v{};
            if (Scale_ParseDateTimeAns(s->dtFmt, &v, b.c_str(), nullptr, nullptr) != 1) return 0;
            (bound[1] == 'i' ? s->dtMin : s->dtMax) = new DATETIME_ANS(v);
        }
    } else {
        return 0;
    }
    if (Pending(u)) return Leave(u, kSrcElement), 0;
    // The pattern is read last for whichever kind was recognised, and its result decides the whole
    // call.
    return ReadPattern(imp, s, children);
}

// On success the index is that of a new or an equal earlier record. A new record's blocks belong
// to the table from then on, so rec is freed just on the refused and duplicate paths.
int QImp_ParseScaleRef(QSTNR_IMPORT* imp, const char* part, int expected, int* index) {
    MORVELL_UTIL* u = U(imp);
    if (Refuse(u, kSrcParseRef)) return 0;
    if (!imp || !index) return Fail(u, kSrcParseRef, MVERR_NULL_ARG), 0;
    *index = -1;
    // When importing a translation the table isn't touched: *index stays -1 and the result is that
    // of XmlTr_ApplyScale.
    if (imp->translation) return XmlTr_ApplyScale(imp, part, expected);
    if (imp->scaleCount >= imp->scaleRoom) {
        // Room for every question and column was counted; grow if the count missed one.
        const int room = imp->scaleRoom * 2 + 8;
        // Doubling plus 8 also works from nothing: room 0 becomes 8, then 24. The old array is
        // deleted without ImpScale_Free, since the copied entries go on using the same blocks.
        IMPORTED_SCALE* more = new IMPORTED_SCALE[size_t(room)];
        for (int i = 0; i < imp->scaleCount; ++i)
            more[i] = imp->scales[i];
        delete[] imp->scales;
        imp->scales = more;
        imp->scaleRoom = room;
    }
    IMPORTED_SCALE rec;
    ImpScale_Init(imp, &rec);
    // An empty part gets a record of its own with kind 0, so that the item still has an index. It
    // skips the search for equals.
    if (!part || !*part) {
        imp->scales[imp->scaleCount] = rec;
        *index = imp->scaleCount++;
        return 1;
    }
    XML_ELEMENT e;
    int ok = Xml_ReadElement(imp, part, &e);
    if (ok == 1 && !e.name[0]) ok = 0;
    if (ok == 1) {
        std::string text = e.text ? e.text : "";
        const size_t a = text.find_first_not_of(" \t\r\n");
        text = a == std::string::npos ? "" : text.substr(a);
        if (EqNoCase(e.name, "Answers")) {
            // An "Answers" element is a plain-text description of a scale and may not have child
            // elements. Its record keeps kind 0 and is recognised later by its description.
            if (e.children && *e.children) {
                ok = 0;
            } else if (!text.empty()) {
                std::string d(text.size() + 1, '\0');
                Xml_Unescape(imp, text.c_str(), d.data(), 0, 1);
                // The buffer was sized for the escaped text, so it is cut to the real length after
                // unescaping.
                d.resize(std::strlen(d.c_str()));
                rec.description = projutil::DupStr(u, d.c_str());
                // A description may begin with the scale's name in brackets. For "[Age group] =
                // Ages" the closing bracket is at 10, and the 9 characters from 1 give "Age
                // group". The name is what ImpScale_Matches later looks for, so without one the
                // description matches no project scale.
                if (!d.empty() && d[0] == '[') {
                    const std::string look = d.substr(0, kNameLook);
                    size_t close = look.find("] =");
                    if (close == std::string::npos) close = look.find("]=");
                    if (close != std::string::npos && close <= size_t(kChildTextMax)) {
                        std::string name = look.substr(1, close - 1);
                        const size_t b = name.find_first_not_of(' ');
                        name = b == std::string::npos
                                   ? ""
                                   : name.substr(b, name.find_last_not_of(' ') - b + 1);
                        if (!name.empty()) rec.name = projutil::DupStr(u, name.c_str());
                    }
                }
            }
        } else {
            ok = QImp_ParseScaleElement(imp, &rec, e.name, text.c_str(), e.children);
        }
    }
    // The element is freed before the outcome is tested, so both paths release it.
    Xml_FreeElement(imp, &e);
    if (!ok || Pending(u)) {
        ImpScale_Free(imp, &rec);
        return Leave(u, kSrcParseRef), 0;
    }
    // Equal definitions share one entry, so a scale used by many questions is held once. The
    // duplicate is freed and the earlier index returned.
    for (int i = 0; i < imp->scaleCount; ++i)
        if (ImpScale_Equal(&rec, &imp->scales[i])) {
            ImpScale_Free(imp, &rec);
            *index = i;
            return 1;
        }
    imp->scales[imp->scaleCount] = rec;
    *index = imp->scaleCount++;
    return 1;
}

// Decides whether two imported definitions may share a table entry. Cheap fields are compared
// first, then the allocated parts. Flags must agree exactly here, so unstated and absent differ,
// unlike in ImpScale_Matches.
int ImpScale_Equal(const IMPORTED_SCALE* a, const IMPORTED_SCALE* b) {
    if (!a || !b) return 0;
    // A cleared record (no scale part) is never shared.
    if (a->kind == 0 && !a->description) return 0;
    if (a->kind != b->kind) return 0;
    if (a->description && !EqNoCase(a->description, b->description)) return 0;
    if (a->name && !EqNoCase(a->name, b->name)) return 0;
    if (a->labelCount != b->labelCount || a->multi != b->multi || a->na != b->na ||
        a->boxOrder != b->boxOrder || a->other != b->other || a->bestEnd != b->bestEnd ||
        a->rateMin != b->rateMin || a->rateMax != b->rateMax || a->allLevels != b->allLevels ||
        a->skips != b->skips || a->ties != b->ties || a->shortCountable != b->shortCountable ||
        a->disguised != b->disguised || a->filter != b->filter)
        return 0;
    if (a->pattern && !Eq(a->pattern, b->pattern)) return 0;
    // The negations turn both pointers into yes or no: one record having the format and the other
    // not is already a difference, and it keeps the memcmp from reading a null.
    if (!a->dtFmt != !b->dtFmt) return 0;
    if (a->dtFmt && std::memcmp(a->dtFmt, b->dtFmt, sizeof *a->dtFmt) != 0) return 0;
    for (auto [x, y] : {std::pair{a->dtMin, b->dtMin}, std::pair{a->dtMax, b->dtMax}}) {
        if (!x != !y) return 0;
        if (x && std::memcmp(x, y, sizeof *x) != 0) return 0;
    }
    if (a->numFmt) {
        if (!b->numFmt || Scale_NumFmtStyle(*a->numFmt) != Scale_NumFmtStyle(*b->numFmt) ||
            Scale_NumFmtDecimals(*a->numFmt) != Scale_NumFmtDecimals(*b->numFmt))
            return 0;
        for (auto [x, y] : {std::pair{a->numMin, b->numMin}, std::pair{a->numMax, b->numMax}}) {
            if (!x != !y) return 0;
            if (x && !SameFloat(*x, *y)) return 0;
        }
    }
    for (int i = 0; i < a->labelCount; ++i) {
        const char* x = a->labels ? a->labels[i] : nullptr;
        const char* y = b->labels ? b->labels[i] : nullptr;
        if (!EqNoCase(x, y)) return 0;
    }
    if (a->boxOrder == 3) {
        if (!a->values != !b->values) return 0;
        for (int i = 0; a->values && i < a->labelCount; ++i)
            if (!SameFloat(a->values[i], b->values[i])) return 0;
    }
    if (a->legends != b->legends) return 0;
    // The comparison starts at byte 4 and so covers just the label pairs; the two special pairs
    // before them don't count.
    if (a->legends == 1 &&
        (!a->legendBlock || !b->legendBlock ||
         std::memcmp(a->legendBlock + 4, b->legendBlock + 4, size_t(a->labelCount) * 2) != 0))
        return 0;
    if (a->headingBits) {
        for (int i = 0; i < a->labelCount; ++i)
            if (BitSet(a->headingBits, i) != BitSet(b->headingBits, i)) return 0;
    }
    return 1;
}

// Tests project scale n against the imported definition, with labels taken in language slot. What
// the import left unstated doesn't stand in the way; what it stated must agree.
int ImpScale_Matches(const IMPORTED_SCALE* s, const DOCUMENT* doc, int slot, int n) {
    const SCALE_RCD* sc = ProjectScale(n);
    if (!s || !sc) return 0;
    // A description has no structure to compare, so the bracketed name alone decides, without
    // regard to case.
    if (s->description) return s->name && EqNoCase(s->name, sc->name) ? 1 : 0;
    const int kind = Scale_Kind(sc);
    if (kind != s->kind) return 0;
    // Unstated fits either way. Otherwise present needs the feature to be there and absent needs
    // it to be missing.
    auto tri = [](int32_t t, bool v) { return t == IMPSC_UNSTATED || (t == IMPSC_PRESENT) == v; };
    auto labels = [&](const LANG_LABEL_SET* set, int count) {
        if (count != s->labelCount) return false;
        for (int i = 0; i < count; ++i) {
            const std::string l = LabelOf(set, slot, i);
            if (!Eq(l.c_str(), s->labels ? s->labels[i] : nullptr)) return false;
        }
        return true;
    };
    auto legends = [&](const uint8_t* block) {
        if (s->legends != 1) return true;
        MORVELL_UTIL* u = U(nullptr);
        // The project block must be long enough for the labels before it is compared: 3 labels
        // need 10 bytes. Explicit legends against a scale without such a block are no match.
        if (!block || !s->legendBlock || projutil::Size(u, block) < s->labelCount * 2 + 4)
            return false;
        return std::memcmp(block + 4, s->legendBlock + 4, size_t(s->labelCount) * 2) == 0;
    };
    switch (kind) {
    case SC_WRITTEN: {
        // Bits 7 to 10 hold the answer form and bits 11 to 14 the filter number.
        // ImpScale_MakeScale packs them by the same shifts.
        const int sub = int((sc->flags >> 7) & 0xF);
        const int filter = int((sc->flags >> 11) & 0xF);
        if (!tri(s->multi, sub == kWrittenShortMulti)) return 0;
        // Both short forms are countable, with single or multiple answers; the long form is not.
        if (!tri(s->shortCountable, sub == kWrittenShort || sub == kWrittenShortMulti)) return 0;
        if (!tri(s->disguised, (sc->flags & kScPassword) != 0)) return 0;
        if (s->filter >= 0 && s->filter != filter) return 0;
        return EqNoCase(s->pattern, sc->pattern) ? 1 : 0;
    }
    case SC_NUMBERS:
        if (s->numFmt) {
            if (Scale_NumFmtStyle(*s->numFmt) != Scale_NumFmtStyle(sc->numFmt) ||
                Scale_NumFmtDecimals(*s->numFmt) != Scale_NumFmtDecimals(sc->numFmt))
                return 0;
            if (s->numMin && !SameFloat(*s->numMin, sc->numMin)) return 0;
            if (s->numMax && !SameFloat(*s->numMax, sc->numMax)) return 0;
        }
        return EqNoCase(s->pattern, sc->pattern) ? 1 : 0;
    case SC_RATING:
        if (!tri(s->na, Scale_HasNa(sc))) return 0;
        // Bit 0 of rankFlags means low is best. With bestEnd 2 the bit must be set, with 1 it must
        // be clear, and with 0 it isn't looked at.
        if (s->bestEnd && (s->bestEnd == 2) != ((sc->rankFlags & 1) != 0)) return 0;
        if (s->rateMin != kImpScaleNoBound && s->rateMin != sc->rateMin) return 0;
        if (s->rateMax != kImpScaleNoBound && s->rateMax != sc->rateMax) return 0;
        if (s->labelCount > 0 && !labels(sc->endLabels, 3)) return 0;
        return 1;
    case SC_CHECKBOX: {
        if (!tri(s->other, Scale_HasOther(sc)) || !tri(s->na, Scale_HasNa(sc)) ||
            !tri(s->multi, Scale_IsMulti(sc)))
            return 0;
        if (s->boxOrder >= 0 && s->boxOrder != Scale_BoxOrder(sc)) return 0;
        const int boxes = Scale_GetBoxCount(sc);
        // The count must agree before the loops below, which index the imported arrays by the
        // project's box numbers.
        if (boxes != s->labelCount) return 0;
        // Project boxes count from 1 and the imported arrays from 0, hence b - 1.
        for (int b = 1; b <= boxes; ++b)
            if (!Eq(Scale_GetBoxLabel(sc, b, slot, nullptr),
                    s->labels ? s->labels[b - 1] : nullptr))
                return 0;
        if (s->boxOrder == 3 && s->values)
            for (int b = 1; b <= boxes; ++b)
                if (!SameFloat(s->values[b - 1], Scale_GetBoxValue(sc, b))) return 0;
        if (!legends(Scale_GetLegendBlock(sc))) return 0;
        if (s->headingBits) {
            const uint8_t* bits = sc->boxes ? sc->boxes->noAnswer : nullptr;
            const long size = projutil::Size(U(nullptr), bits);
            for (int b = 0; b < boxes; ++b) {
                // A project bit map may be shorter than the number of boxes. Boxes past its end
                // count as not being headings.
                const bool mark = bits && b / 8 < size && (bits[b / 8] & (1u << (b % 8)));
                if (mark != BitSet(s->headingBits, b)) return 0;
            }
        }
        return 1;
    }
    case SC_DATETIME:
        if (s->dtFmt) {
            if (!Scale_SameFmtParts(s->dtFmt, &sc->dtFmt) ||
                !Scale_IsSameDateFmt(s->dtFmt->date, sc->dtFmt.date) ||
                !Scale_IsSameTimeFmt(s->dtFmt->time, sc->dtFmt.time))
                return 0;
            // A stated limit needs a limit on the project scale too. Each is compared together
            // with its own format, since the two formats are separate records.
            if (s->dtMin && (!Scale_AnsIsSet(&sc->dtMin) ||
                             Scale_CmpDateTimeAns(s->dtFmt, s->dtMin, &sc->dtFmt, &sc->dtMin) != 0))
                return 0;
            if (s->dtMax && (!Scale_AnsIsSet(&sc->dtMax) ||
                             Scale_CmpDateTimeAns(s->dtFmt, s->dtMax, &sc->dtFmt, &sc->dtMax) != 0))
                return 0;
        }
        return EqNoCase(s->pattern, sc->pattern) ? 1 : 0;
    case SC_RANK: {
        if (!tri(s->allLevels, (sc->rankFlags & 0x10) != 0) ||
            !tri(s->skips, (sc->rankFlags & 0x08) != 0) ||
            !tri(s->ties, (sc->rankFlags & 0x04) != 0) || !tri(s->na, Scale_HasNa(sc)))
            return 0;
        // Values must be present on both sides or on neither, which also makes the loop below free
        // to read rankValues.
        if ((sc->rankValues != nullptr) != (s->values != nullptr)) return 0;
        const int ranks = Scale_RankCount(sc);
        if (!labels(sc->rankLabels, ranks)) return 0;
        if (s->values)
            for (int i = 0; i < ranks; ++i)
                if (!SameFloat(s->values[i], sc->rankValues[i])) return 0;
        return legends(sc->rankLegends) ? 1 : 0;
    }
    default:
        return 1;
    }
}

// Runs ImpScale_Matches over the project's scales and returns how many fit. The caller's bit map
// needs count / 8 + 1 bytes, because bits are set by scale number and numbers start at 1: with 8
// scales, bit 8 lies in a second byte.
int ImpScale_FindMatches(const IMPORTED_SCALE* s, const DOCUMENT* doc, int slot, uint8_t* bits,
                         int* single) {
    QST_STORE* st = Store();
    const int count = st && st->scales ? st->scales->count : 0;
    if (bits) std::memset(bits, 0, size_t(count + 8) / 8);
    if (single) *single = 0;
    int found = 0, last = 0;
    for (int n = 1; s && n <= count; ++n) {
        if (!ImpScale_Matches(s, doc, slot, n)) continue;
        ++found;
        last = n;
        if (bits) bits[n / 8] |= uint8_t(1u << (n % 8));
    }
    // The number is given just when one scale fits. With none or several, *single stays 0 and the
    // choice is left open.
    if (single && found == 1) *single = last;
    return found;
}

std::string ImpScale_DescribeText(const IMPORTED_SCALE* s) {
    if (!s) return "";
    if (s->description) {
        std::string d = s->description;
        // Three characters are kept back for the dots, so the shortened text still ends at the
        // limit.
        if (d.size() > size_t(kImpScaleDescribeMax))
            d = d.substr(0, kImpScaleDescribeMax - 3) + "...";
        return d;
    }
    std::string t;
    auto present = [](int32_t v) { return v == IMPSC_PRESENT; };
    // Appends the labels one to a line, with "?" when there are none. A heading shows its mark
    // instead of a value.
    auto labelList = [&]() {
        if (s->labelCount < 1) {
            t += "?";
            return;
        }
        t += ":\r\n   ";
        for (int i = 0; i < s->labelCount; ++i) {
            std::string l = s->labels && s->labels[i] ? s->labels[i] : "";
            if (BitSet(s->headingBits, i)) {
                l += " [heading]";
            } else if (s->values && !Scale_IsNoValue(s->values[i])) {
                char v[40];
                std::snprintf(v, sizeof v, " = %g", double(s->values[i]));
                l += v;
            }
            // Stops before the list grows too long and says so, which leaves the reader a clear
            // sign that labels are left out.
            if (t.size() + l.size() + 3 > 4970) {
                t += "...more...";
                return;
            }
            t += l + "\r\n   ";
        }
    };
    switch (s->kind) {
    case SC_WRITTEN: {
        t = "Written answers";
        if (present(s->shortCountable)) t += ", short countable answers";
        if (present(s->multi)) t += ", allow multiple answers";
        if (present(s->disguised)) t += ", disguise passwords";
        static const char* const kFilters[] = {"", ", with email filter", ", with PIN4 filter",
                                               ", with PIN5 filter",
                                               ", with ZIP/Postal Code filter"};
        if (s->filter >= 1 && s->filter <= 4) t += kFilters[s->filter];
        break;
    }
    case SC_NUMBERS:
        t = "Numbers";
        if (s->numFmt) {
            // Style 7 is shown as automatic. It has no sample to print, and its limits are written
            // with 5 decimals.
            const bool automatic = Scale_NumFmtStyle(*s->numFmt) == 7;
            char fmt[80] = {};
            if (!automatic) Scale_FmtNumSample(*s->numFmt, fmt);
            t += std::string(", format ") + (automatic ? "automatic" : fmt);
            const int dec = automatic ? 5 : Scale_NumFmtDecimals(*s->numFmt);
            char v[80];
            if (s->numMin) {
                std::snprintf(v, sizeof v, ", minimum limit %0.*f", dec, double(*s->numMin));
                t += v;
            }
            if (s->numMax) {
                std::snprintf(v, sizeof v, ", maximum limit %0.*f", dec, double(*s->numMax));
                t += v;
            }
        }
        break;
    case SC_RATING: {
        t = "Rating scale:  ";
        // With bounds 1 and 5 and the labels Poor, Fair and Good this gives "Poor 1 to Fair to
        // Good 5"; without labels it is "1 to 5".
        if (s->rateMin != kImpScaleNoBound && s->rateMax != kImpScaleNoBound) {
            auto label = [&](int i) -> std::string {
                return s->labelCount > i && s->labels && s->labels[i] ? s->labels[i] : "";
            };
            char v[300];
            const std::string first = label(0), mid = label(1), last = label(2);
            if (!first.empty())
                std::snprintf(v, sizeof v, "%s %d to ", first.c_str(), s->rateMin);
            else
                std::snprintf(v, sizeof v, "%d to ", s->rateMin);
            t += v;
            if (!mid.empty()) t += mid + " to ";
            if (!last.empty())
                std::snprintf(v, sizeof v, "%s %d", last.c_str(), s->rateMax);
            else
                std::snprintf(v, sizeof v, "%d", s->rateMax);
            t += v;
        }
        if (s->bestEnd == 2) t += ", low best";
        if (s->bestEnd == 1) t += ", high best";
        if (present(s->na)) t += ", with explicit NA";
        if (s->legends) t += ", automatic legends";
        break;
    }
    case SC_CHECKBOX:
        t = "Checkbox scale";
        if (present(s->na)) t += ", with explicit NA";
        if (present(s->other)) t += ", other blank";
        if (present(s->multi)) {
            t += ", allow multiple answers";
        } else {
            // Indexed by boxOrder, so the entries must stay in the order 0 to 3. An order of -1
            // adds nothing.
            static const char* const kOrders[] = {", unordered boxes", ", ascending box values",
                                                  ", descending box values",
                                                  ", box values set below"};
            if (s->boxOrder >= 0 && s->boxOrder <= 3) t += kOrders[s->boxOrder];
        }
        if (s->legends == 2) t += ", automatic legends";
        labelList();
        break;
    case SC_DATETIME:
        t = "Dates";
        if (s->dtFmt) {
            char d[160] = {}, h[160] = {};
            if (s->dtFmt->date[0]) Scale_FmtDatePattern(s->dtFmt, d);
            if (s->dtFmt->time[0]) Scale_FmtTimePattern(s->dtFmt, h);
            // The space goes between date and time just when both parts are there.
            t += std::string(", format ") + d + (d[0] && h[0] ? " " : "") + h;
            for (auto [v, word] : {std::pair{s->dtMin, ", minimum limit "},
                                   std::pair{s->dtMax, ", maximum limit "}}) {
                if (!v) continue;
                char out[160] = {};
                Scale_FmtDateTimeAns(s->dtFmt, v, out);
                t += std::string(word) + out;
            }
        }
        break;
    case SC_RANK:
        t = "Ranking scale";
        if (present(s->na)) t += ", with explicit NA";
        if (present(s->allLevels)) t += ", require all levels";
        if (present(s->skips)) t += ", allow skips";
        if (present(s->ties)) t += ", allow ties";
        labelList();
        break;
    default:
        break;
    }
    if (s->pattern) t += std::string(", using pattern ") + s->pattern;
    if (t.size() > size_t(kImpScaleDescribeMax)) t.resize(kImpScaleDescribeMax);
    return t;
}

void ImpScale_Describe(const IMPORTED_SCALE* s, pui::Wnd* window) {
    if (window) window->SetText(ImpScale_DescribeText(s));
}

// Returns pair n of a legend block as a string. Pairs 0 and 1 are the special ones and the first
// label is pair 2. The result is a shared static buffer that the next call overwrites, so copy it
// before asking for another pair. A null block or negative n gives an empty string.
const char* Scale_LegendPair(const uint8_t* block, int n) {
    static char pair[3];
    pair[0] = pair[1] = pair[2] = 0;
    if (!block || n < 0) return pair;
    pair[0] = char(block[2 * n]);
    pair[1] = char(block[2 * n + 1]);
    return pair;
}

// Puts the imported labels into the label set that fits the scale's kind, creating the set if
// there is none. A checkbox scale must already have its boxes record, as the set is stored through
// it at the end; ImpScale_MakeScale checks this before calling.
void ImpScale_SetLabels(const IMPORTED_SCALE* s, SCALE_RCD* scale) {
    MORVELL_UTIL* u = U(nullptr);
    if (!s || !scale) return;
    LANG_LABEL_SET** holder = nullptr;
    LANG_LABEL_SET* set = nullptr;
    switch (Scale_Kind(scale)) {
    case SC_RATING:
        set = scale->endLabels;
        break;
    case SC_CHECKBOX:
        set = scale->boxes ? scale->boxes->labels : nullptr;
        break;
    case SC_RANK:
        set = scale->rankLabels;
        break;
    default:
        return;
    }
    (void)holder;
    if (!set) {
        const LANG_TABLE* t = Lang_ProjectTable();
        // A new set gets a slot for each project language, or one when no language table is there.
        Lang_CreateLabelSet(&set, t && t->slots >= 1 ? t->slots : 1);
        if (!set) return;
    }
    // Slot 0 takes the imported labels; the other slots keep theirs.
    PACKEDSTR* none = nullptr;
    // The old list of slot 0 is emptied first, so that labels beyond the imported count don't
    // remain.
    Lang_SetLabelList(set, 0, &none);
    for (int i = 0; i < s->labelCount && !Pending(u); ++i)
        Lang_SetLabel(set, 0, s->labels && s->labels[i] ? s->labels[i] : "", i);
    switch (Scale_Kind(scale)) {
    case SC_RATING:
        scale->endLabels = set;
        break;
    case SC_CHECKBOX:
        scale->boxes->labels = set;
        break;
    default:
        scale->rankLabels = set;
        break;
    }
}

// Fills sc from the imported definition, starting it over with Scale_InitRecord. Flags the import
// left unstated are treated like absent ones, so the fresh record's settings stand.
void ImpScale_MakeScale(const IMPORTED_SCALE* s, SCALE_RCD* sc) {
    MORVELL_UTIL* u = U(nullptr);
    if (Refuse(u, kSrcMake)) return;
    if (!s || !sc) return (void)Fail(u, kSrcMake, MVERR_NULL_ARG);
    // A record without a kind, such as a plain description, becomes a checkbox scale carrying just
    // the name, and is finished early below.
    const int kind = s->kind ? s->kind : SC_CHECKBOX;
    Scale_InitRecord(sc, -1, 0);
    Scale_InitRecord(sc, kind, kind == SC_CHECKBOX);
    if (s->name) {
        char* h = sc->name;
        // The copy goes through a local handle because the call takes its address; the result is
        // then stored back in the record.
        u->ShoStrCpy(&h, s->name);
        sc->name = h;
    }
    if (s->kind == 0) {
        Scale_SetAnsSize(sc);
        return (void)Leave(u, kSrcMake);
    }
    auto present = [](int32_t v) { return v == IMPSC_PRESENT; };
    if (present(s->na) && (kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK))
        sc->flags |= kScHasNa;
    switch (kind) {
    case SC_WRITTEN: {
        int sub = kWrittenLong;
        if (present(s->shortCountable))
            sub = present(s->multi) ? kWrittenShortMulti : kWrittenShort;
        // The four bits are cleared before the new form is put in, or bits of the default would
        // mix with it. A sub of 2 adds 0x100.
        sc->flags = (sc->flags & ~(0xFu << 7)) | (uint32_t(sub) << 7);
        if (present(s->disguised)) sc->flags |= kScPassword;
        if (s->filter > 0) sc->flags = (sc->flags & ~(0xFu << 11)) | (uint32_t(s->filter) << 11);
        break;
    }
    case SC_NUMBERS:
        if (s->numFmt) {
            sc->numFmt = *s->numFmt;
            if (s->numMin) sc->numMin = *s->numMin;
            if (s->numMax) sc->numMax = *s->numMax;
        }
        break;
    case SC_RATING:
        if (s->rateMin != kImpScaleNoBound) sc->rateMin = int16_t(s->rateMin);
        if (s->rateMax != kImpScaleNoBound) sc->rateMax = int16_t(s->rateMax);
        if (s->bestEnd == 2) sc->rankFlags |= 1;
        if (s->labelCount > 0) ImpScale_SetLabels(s, sc);
        break;
    case SC_CHECKBOX:
        if (!sc->boxes) break;
        if (present(s->multi)) sc->boxes->flags |= kBoxMulti;
        // The order takes two bits starting at bit 1, so 3 is stored as 6. An unstated order of -1
        // must not be shifted in and leaves the default.
        if (s->boxOrder >= 0)
            sc->boxes->flags = (sc->boxes->flags & ~kBoxOrderMask) | (uint32_t(s->boxOrder) << 1);
        if (present(s->other)) sc->boxes->flags |= kBoxOther;
        // The count is capped and set before the headings, values and legends below, whose sizes
        // and loops depend on it.
        sc->boxCount = int16_t(std::min(s->labelCount, kScMaxBoxes));
        ImpScale_SetLabels(s, sc);
        if (s->headingBits) {
            sc->boxes->noAnswer = projutil::FreeBlk(u, sc->boxes->noAnswer);
            // The block has a fixed 32 bytes, enough for 256 heading marks, and is cleared so that
            // boxes not named stay ordinary ones.
            sc->boxes->noAnswer = projutil::AllocBlk<uint8_t>(u, 32);
            if (sc->boxes->noAnswer) {
                std::memset(sc->boxes->noAnswer, 0, 32);
                for (int b = 0; b < sc->boxCount; ++b)
                    if (BitSet(s->headingBits, b))
                        sc->boxes->noAnswer[b / 8] |= uint8_t(1u << (b % 8));
            }
        }
        if (s->values) {
            sc->boxes->values = projutil::FreeBlk(u, sc->boxes->values);
            // One value more than there are boxes is kept, and the last is the no-value mark. With
            // 3 boxes that is 4 floats or 16 bytes.
            sc->boxes->values = projutil::AllocBlk<float>(u, long(sc->boxCount + 1) * 4);
            for (int b = 0; sc->boxes->values && b <= sc->boxCount; ++b)
                sc->boxes->values[b] = b < sc->boxCount ? s->values[b] : Scale_NoValue();
        }
        if (s->legends == 1 && s->legendBlock) {
            Scale_InitLegends(sc);
            uint8_t* block = Scale_GetLegendBlock(sc);
            // The project block's size is checked before copying. The source can't run short,
            // because boxCount is at most the labelCount its block was made for. Here the special
            // pairs are copied along with the labels.
            if (block && projutil::Size(u, block) >= sc->boxCount * 2 + 4)
                std::memcpy(block, s->legendBlock, size_t(sc->boxCount) * 2 + 4);
        }
        break;
    case SC_DATETIME:
        if (s->dtFmt) {
            sc->dtFmt = *s->dtFmt;
            if (s->dtMin) sc->dtMin = *s->dtMin;
            if (s->dtMax) sc->dtMax = *s->dtMax;
        }
        break;
    case SC_RANK: {
        if (present(s->ties)) sc->rankFlags |= 0x04;
        if (present(s->skips)) sc->rankFlags |= 0x08;
        if (present(s->allLevels)) sc->rankFlags |= 0x10;
        const int ranks = std::min(s->labelCount, 250);
        // The rank count is set before the labels and legends, and capped at 250.
        Scale_SetRankCount(sc, ranks);
        ImpScale_SetLabels(s, sc);
        if (s->values) {
            sc->rankValues = projutil::FreeBlk(u, sc->rankValues);
            // At least one float is allocated, so a ranking without labels doesn't ask for an
            // empty block.
            sc->rankValues = projutil::AllocBlk<float>(u, long(ranks > 0 ? ranks : 1) * 4);
            for (int i = 0; sc->rankValues && i < ranks; ++i)
                sc->rankValues[i] = s->values[i];
        }
        if (s->legends == 1 && s->legendBlock) {
            Scale_InitLegends(sc);
            uint8_t* block = Scale_GetLegendBlock(sc);
            if (block && projutil::Size(u, block) >= ranks * 2 + 4)
                std::memcpy(block, s->legendBlock, size_t(ranks) * 2 + 4);
        }
        break;
    }
    default:
        break;
    }
    // Patterns apply to typed answers, so for the other kinds one that was read is not carried
    // over. ImpScale_Matches compares patterns for the same three kinds.
    if (s->pattern && (kind == SC_WRITTEN || kind == SC_NUMBERS || kind == SC_DATETIME)) {
        char* h = sc->pattern;
        u->ShoStrCpy(&h, s->pattern);
        sc->pattern = h;
    }
    // Comes last, once the settings of the scale are in place, as on the early way out above.
    Scale_SetAnsSize(sc);
    Leave(u, kSrcMake);
}

// ---- Applying the choices ----

namespace {

// The tile of an imported item in the body list (its kind checked).
bool ItemTile(QSTNR_IMPORT* imp, const QSTNR_IMPORT_ITEM* it, TILE_REF* ref) {
    // Tile numbers count from 1, so 0 and numbers past the end of the list are turned down before
    // the list is read.
    if (!imp->body || it->tile < 1 || it->tile > imp->body->count) return false;
    return Tile_GetRef(imp->body, ref, it->tile, Store()) != 0;
}

int DocNum(const QSTNR_IMPORT* imp) {
    return imp && imp->body ? imp->body->owner : 0;
}

} // namespace

// Carries out the choice made for one imported question: 0 leaves it without a scale,
// kQImpTextTileChoice turns it into a text tile, and another number is the project scale it gets.
void QImp_ApplyQstScale(QSTNR_IMPORT* imp, int item, int choice) {
    MORVELL_UTIL* u = U(imp);
    if (Refuse(u, kSrcApplyQst)) return;
    if (!imp || item < 0 || item >= imp->itemCount) return (void)Fail(u, kSrcApplyQst, MVERR_RANGE);
    QSTNR_IMPORT_ITEM* it = &imp->items[item];
    QST_STORE* st = Store();
    TILE_REF ref;
    // The tile tells the question: the store may have been put in tile order since.
    if (it->kind != QIMP_QUESTION || !ItemTile(imp, it, &ref))
        return (void)Fail(u, kSrcApplyQst, MVERR_RANGE);
    const int kind = Tile_GetKind(&ref);
    // A tile of another kind gives question number 0, which is expected to find no record and so
    // ends in the range error below.
    const int q = kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES ? Tile_GetQstNum(&ref) : 0;
    QST_RCD* rcd = Qst_Get(st, q);
    // The question must still be without a scale, so a choice can be applied once and a second
    // call is refused.
    if (!rcd || rcd->scale != 0) return (void)Fail(u, kSrcApplyQst, MVERR_RANGE);
    if (choice == 0) return;
    if (choice == kQImpTextTileChoice) {
        TILE_REF text;
        Tile_NewRef(&text, TILE_KIND_INLINE, 1, nullptr, st);
        Tile_SetGraphicKind(&text, 0);
        // The text is copied into the new tile before the question is deleted, since it comes from
        // the question's own record.
        const char* t = Qst_GetText(rcd, imp->language, 1);
        Tile_SetGraphicText(&text, t ? t : "");
        if (Pending(u)) return (void)Leave(u, kSrcApplyQst);
        const int at = it->tile;
        Tile_Delete(imp->body, at, imp->pages, DocNum(imp), 0);
        Tile_Insert(imp->body, &text, at, Tile_GetPageOf(imp->body, at), imp->pages, DocNum(imp), 0,
                    0);
        // The question goes only after its tile has been replaced without error; otherwise a tile
        // in the body could point to a deleted question.
        if (!Pending(u)) Qst_Delete(st, q);
        // The item no longer stands for a question.
        it->number = -1;
    } else {
        const SCALE_RCD* sc = ProjectScale(choice);
        if (!sc) return (void)Fail(u, kSrcApplyQst, MVERR_RANGE);
        rcd->scale = int16_t(choice);
        Proj_NotifyItemChanged(KIND_QST, q);
        if (Tile_GetRef(imp->body, &ref, it->tile, st)) {
            Qst_TileFitToScale(&ref, sc, imp->doc);
            Tile_SetUpdFlags(&ref, 4, 1);
        }
    }
    if (!Pending(u)) Proj_SetChanged(3);
    Leave(u, kSrcApplyQst);
}

// Applies one choice per grid column that holds an item, in column order. A choice of 0 or less
// leaves its column as it is, and so does a missing one when the array is null or too short.
void QImp_ApplyGridScales(QSTNR_IMPORT* imp, int item, const int* choices, int count) {
    MORVELL_UTIL* u = U(imp);
    if (Refuse(u, kSrcApplyGrid)) return;
    if (!imp || item < 0 || item >= imp->itemCount)
        return (void)Fail(u, kSrcApplyGrid, MVERR_RANGE);
    QSTNR_IMPORT_ITEM* it = &imp->items[item];
    QST_STORE* st = Store();
    TILE_REF ref;
    if (it->kind != QIMP_GRID || !ItemTile(imp, it, &ref) || Tile_GetKind(&ref) != TILE_KIND_GRID ||
        !Grid_TileGetGrid(&ref))
        return (void)Fail(u, kSrcApplyGrid, MVERR_RANGE);
    // The choices are checked before the first change, so an unknown scale number leaves the whole
    // grid untouched.
    for (int i = 0; choices && i < count; ++i)
        if (choices[i] > 0 && !ProjectScale(choices[i]))
            return (void)Fail(u, kSrcApplyGrid, MVERR_RANGE);
    GRID_RCD* g = Grid_TileGetGrid(&ref);
    int next = 0;
    for (bool ok = Grid_TileRestartCols(&ref); ok && !Pending(u);
         ok = Grid_TileNextCol(&ref, nullptr)) {
        // Columns without an item use up no choice. If column 1 has none and columns 2 and 3 do,
        // choices[0] goes to column 2 and choices[1] to column 3.
        if (!Grid_TileColHasItem(&ref)) continue;
        const int choice = next < count && choices ? choices[next] : 0;
        // Counted before the test below, so a skipped column still uses its place in the array and
        // later ones stay lined up.
        ++next;
        if (choice <= 0) continue;
        int gridRow = 0, col = 0;
        Grid_TileCellItems(&ref, &gridRow, &col);
        if (col < 1) continue;
        // A scale belongs to the whole column, so the question in each of its rows gets it. Cells
        // without a question are passed over.
        for (int row = 1; row <= g->rows; ++row) {
            const int16_t* cell = Grid_GetCellPtr(g, row, col);
            QST_RCD* q = cell ? Qst_Get(st, *cell) : nullptr;
            if (!q) continue;
            q->scale = int16_t(choice);
            Proj_NotifyItemChanged(KIND_QST, *cell);
        }
        // The import made the column as an entry-width word without a scale:
        // its entry is set anew for the scale, as the grid sheet sets a column
        // whose scale it changed (a rating or check-box column gets its boxes).
        Grid_ColFitToScale(&ref, nullptr, st->scales, imp->doc, 1);
    }
    Tile_SetUpdFlags(&ref, 4, 1);
    if (!Pending(u)) Proj_SetChanged(3);
    Leave(u, kSrcApplyGrid);
}
