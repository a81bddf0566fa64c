/*
 * Keeps the wording of report labels as a set of 42 texts, where an empty text stands for the
 * built-in wording of the string table. That wording is looked up when a label is asked for, so a
 * set without texts is still usable. RptLbl_GetStatText picks the label of a statistic, takes its
 * text from RptLbl_GetText and passes it to RptLbl_FormatValue when it carries a count. In the
 * project file a set is two blocks closed by a checksum, and a reader hands out a set only after
 * the whole section was read without failure.
 */
#include "report/rptlbl.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "project/project.h"
#include "questionnaire/scale_file.h"
#include "report/figdraw_note.h"
#include "report/rpt_layouts.h"
#include "report/rpt_util.h"
#include "tiles/txsty.h"

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcCopySet = 0x6555,
    kSrcGetText = 0x6556,
    kSrcWriteSet = 0x6557,
    kSrcReadSet = 0x6558,
    kSrcNewSet = 0x6559,
    kSrcFreeSet = 0x655A,
    kSrcReadOldSet = 0x655F,
    kSrcStatText = 0x6564,
    kSrcLoadDefault = 0x656E,
};

constexpr int kBad = 3;
// Room for the longest text and its closing zero; the slot arrays below are stepped by this size.
constexpr int kSlot = kRptLblMax + 1;
constexpr int kOldCount = 40;

// The string table's text of label n, as it is.
std::string BuiltIn(int n) {
    std::string s = pui::LoadString(kRptLblStringBase + n);
    if (s.size() > size_t(kRptLblMax)) s.resize(size_t(kRptLblMax));
    return s;
}

// The part of a label's text (at most kRptLblMax characters) into out.
void Part(const char* text, int part, char* out) {
    // A bar splits a text into label and note. "Base|Note" gives "Base*" for part 1, "Note" for
    // part 2 and the whole text, bar included, for part 0. Without a bar, part 1 is the whole text
    // with no star and part 2 is empty.
    const char* bar = std::strchr(text, '|');
    size_t len = std::strlen(text);
    if (part == 2) {
        len = bar ? std::strlen(bar + 1) : 0;
        text = bar ? bar + 1 : text;
    } else if (part == 1 && bar) {
        len = size_t(bar - text);
    }
    if (len > size_t(kRptLblMax)) len = size_t(kRptLblMax);
    std::memcpy(out, text, len);
    // The star takes the place of the bar, so part 1 is never longer than a text that keeps within
    // kRptLblMax.
    if (part == 1 && bar) out[len++] = '*';
    out[len] = 0;
}

// The kind of value a label's text formats: 'd', 'f', or 0 for none.
char FormatKind(int n) {
    // Labels 33 and 34 take the box counts of RptLbl_GetStatText. A label with kind 0 is copied as
    // it stands, so a percent sign in it has no special meaning.
    switch (n) {
    case 24:
    case 33:
    case 34:
        return 'd';
    case 26:
    case 27:
        return 'f';
    default:
        return 0;
    }
}

// Answers null when there is no memory; RptLbl_NewSet and RptLbl_CopySet then go by the pending
// error, not by the pointer.
RPT_LABEL_SET* NewRecord() {
    MORVELL_UTIL* u = U();
    auto* s = AllocBlk<RPT_LABEL_SET>(u, sizeof(RPT_LABEL_SET));
    if (!s) return nullptr;
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->mu.Initialize(u);
    return s;
}

void FreeAside(RPT_LABEL_SET** s) {
    // RptLbl_FreeSet refuses to work while an error is pending, so on a failure path the errors
    // must be put aside first or the set would stay allocated.
    if (!Pending(U())) return RptLbl_FreeSet(s);
    ErrAside aside;
    RptLbl_FreeSet(s);
}

// Texts of 42 slots of kSlot bytes; none when every slot is empty.
PACKEDSTR* PackSlots(const char* slots) {
    // One filled slot is enough to pack all 42, which keeps label n at string n - 1.
    for (int i = 0; i < kRptLblCount; ++i)
        if (slots[i * kSlot]) {
            PACKEDSTR* texts = nullptr;
            Create(&texts, kRptLblCount, kSlot, slots);
            return texts;
        }
    return nullptr;
}

} // namespace

int RptLbl_LoadDefault(const P_MORVELL_UTIL* mu, int n, char* builtIn, char* user, int plain) {
    MORVELL_UTIL* u = mu && mu->m_pUtil ? mu->m_pUtil : U();
    if (Refuse(u, kSrcLoadDefault)) return TopErr(u);
    if (n < 1 || n > kRptLblCount) return Fail(u, kSrcLoadDefault, 0xD005);
    // The cut to kRptLblMax comes before the copy, so out needs no more than kSlot bytes. Either
    // output of RptLbl_LoadDefault may be null and is then skipped.
    auto put = [&](char* out, std::string text) {
        if (!out) return;
        if (text.size() > size_t(kRptLblMax)) text.resize(size_t(kRptLblMax));
        std::memcpy(out, text.c_str(), text.size() + 1);
        u->Trim(out);
        if (plain) u->PtcToAnsi(out, out, kRptLblMax);
    };
    put(builtIn, BuiltIn(n));
    char key[16];
    // Label 7 is looked up as "RptLbl7" in the "Report" section.
    std::snprintf(key, sizeof key, "RptLbl%d", n);
    put(user, App_GetSettings().GetString("Report", key));
    return Leave(u, kSrcLoadDefault);
}

int RptLbl_NewSet(RPT_LABEL_SET** out, int empty) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNewSet)) return TopErr(u);
    if (!out) return Fail(u, kSrcNewSet, 0xD002);
    RPT_LABEL_SET* s = NewRecord();
    if (s && !empty) {
        std::string slots(size_t(kRptLblCount * kSlot), '\0');
        // Each text is written straight into its slot, label 3 at 2 * kSlot. The built-in text is
        // not asked for, so a label without a user setting stays empty and follows the string
        // table later.
        for (int n = 1; n <= kRptLblCount && !Pending(u); ++n)
            RptLbl_LoadDefault(&s->mu, n, nullptr, &slots[size_t((n - 1) * kSlot)], 0);
        if (!Pending(u)) s->texts = PackSlots(slots.data());
    }
    if (Pending(u)) {
        int e = Leave(u, kSrcNewSet);
        FreeAside(&s);
        return e;
    }
    *out = s;
    return 0;
}

void RptLbl_FreeSet(RPT_LABEL_SET** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeSet) || !holder || !*holder) return;
    RPT_LABEL_SET* s = *holder;
    // The texts belong to the set and go before the record that points to them.
    s->texts = FreeBlk(u, s->texts);
    *holder = FreeBlk(u, s);
}

int RptLbl_CopySet(const RPT_LABEL_SET* set, RPT_LABEL_SET** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopySet)) return TopErr(u);
    if (!set) return Fail(u, kSrcCopySet, 0xD003);
    if (!out) return Fail(u, kSrcCopySet, 0xD002);
    RPT_LABEL_SET* s = NewRecord();
    if (s) {
        s->reserved = set->reserved;
        // The texts are duplicated, since each set frees its own. The utility holder is not copied
        // but set by NewRecord.
        s->texts = static_cast<PACKEDSTR*>(DupBlk(set->texts));
    }
    if (Pending(u)) {
        int e = Leave(u, kSrcCopySet);
        FreeAside(&s);
        return e;
    }
    *out = s;
    return 0;
}

RPT_LABEL_SET* RptLbl_ProjectSet() {
    return static_cast<RPT_LABEL_SET*>(Proj_Get()->slot[PS_RPT_LABELS]);
}

int RptLbl_GetText(const RPT_LABEL_SET* set, int n, char* out, int part, uint8_t* notes) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGetText)) return TopErr(u);
    if (!out) return Fail(u, kSrcGetText, 0xD001);
    if (n < 1 || n > kRptLblCount || part < 0 || part > 2) return Fail(u, kSrcGetText, 0xD005);
    // Labels count from 1, packed strings from 0. An empty own text counts as none, so a label
    // cannot be blanked by storing an empty string.
    const char* own = set ? PACKEDSTR::GetStr(set->texts, n - 1) : nullptr;
    // The built-in wording is taken at the moment of use.
    std::string text = own && *own ? std::string(own) : BuiltIn(n);
    Part(text.c_str(), part, out);
    int rc = 0;
    // The note is recorded for each part asked for, not just for part 2, as long as the full text
    // has a bar.
    if (notes && text.find('|') != std::string::npos) rc = FigDraw_AddNoteLabel(notes, n);
    if (Leave(u, kSrcGetText)) return TopErr(u);
    return rc;
}

int RptLbl_GetStatText(const RPT_LABEL_SET* set, uint32_t stat, int boxCounts, char* out, int part,
                       uint8_t* notes) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcStatText)) return TopErr(u);
    if (!out) return Fail(u, kSrcStatText, 0xD001);
    // The low four bits count the top boxes and the next four the bottom ones: 0x32 means 2 top
    // and 3 bottom. Then stat 2048 gives label 33 with the number 2, and stat 4096 gives label 34
    // with the number 3.
    const int top = boxCounts & 0xF, bottom = (boxCounts >> 4) & 0xF;
    int n = 0, count = -1;
    switch (stat) {
    case 1:
        n = 11;
        break;
    case 2:
        n = 12;
        break;
    case 16:
        n = 19;
        break;
    case 32:
        n = 13;
        break;
    case 64:
        n = 14;
        break;
    case 128:
        n = 15;
        break;
    case 256:
        n = 17;
        break;
    case 512:
        n = 18;
        break;
    case 1024:
        n = 30;
        break;
    case 2048:
        // A single box has a label of its own without a number; other counts, 0 included, go into
        // the text of label 33.
        n = top == 1 ? 31 : 33;
        if (n == 33) count = top;
        break;
    case 4096:
        n = bottom == 1 ? 32 : 34;
        if (n == 34) count = bottom;
        break;
    case 8192:
        n = 16;
        break;
    case 0x4000:
        n = 35;
        break;
    case 0x8000:
        n = 36;
        break;
    case 0x10000:
        n = 37;
        break;
    case 0x20000:
        n = 38;
        break;
    case 0x1000000:
        n = 25;
        break;
    default:
        // A value that is not listed, such as two statistics combined, gives an empty text and no
        // error.
        out[0] = 0;
        return 0;
    }
    char text[kRptLblTextSize];
    int rc = RptLbl_GetText(set, n, text, part, notes);
    // Only a pending error stops here. A result that came from adding the note still lets the text
    // be made and is answered at the end.
    if (Pending(u)) return Leave(u, kSrcStatText);
    // A count of -1 marks a label that takes no number.
    if (count >= 0)
        RptLbl_FormatValue(n, part, text, count, out, kRptLblTextSize);
    else
        std::memcpy(out, text, std::strlen(text) + 1);
    return rc;
}

// Label texts can come from settings and files and are used as printf formats, so just one plain
// conversion of the label's kind may pass. For a 'd' label "%d" and "%d%%" pass, while "%5d", "%s"
// and "%d %d" do not; for an 'f' label "%f" and "%.1f" pass.
bool RptLbl_IsSoundFormat(int n, const char* text) {
    const char kind = FormatKind(n);
    if (!kind || !text) return false;
    int conversions = 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        if (kind == 'f' && *p == '.') {
            // A precision of one or two digits.
            int digits = 0;
            // Counting stops at 3 digits, which is enough to reject "%.123f"; "%.f" has none and
            // fails too.
            while (std::isdigit(uint8_t(p[1])) && digits < 3)
                ++p, ++digits;
            if (digits < 1 || digits > 2) return false;
            ++p;
        }
        // A percent sign at the very end also fails here, before the loop could step over the
        // closing zero.
        if (*p != kind) return false;
        ++conversions;
    }
    return conversions == 1;
}

void RptLbl_FormatValue(int n, int part, const char* text, double value, char* out, int size) {
    if (!out || size <= 0) return;
    out[0] = 0;
    const char kind = FormatKind(n);
    if (!kind) {
        std::snprintf(out, size_t(size), "%s", text ? text : "");
        return;
    }
    char fallback[kRptLblTextSize];
    const char* fmt = text;
    if (!RptLbl_IsSoundFormat(n, fmt)) {
        // The built-in text is cut to the same part as the text it replaces. If that part holds no
        // proper conversion either, out stays empty.
        Part(BuiltIn(n).c_str(), part < 0 || part > 2 ? 0 : part, fallback);
        fmt = fallback;
        if (!RptLbl_IsSoundFormat(n, fmt)) return;
    }
    // The text holds exactly one conversion of the kind checked above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (kind == 'd')
        std::snprintf(out, size_t(size), fmt, int(value));
    else
        std::snprintf(out, size_t(size), fmt, value);
#pragma GCC diagnostic pop
}

// ---- The project file ----
// A block of the 12-byte set record, a block of the texts (length 0 for
// none), the byte sum of both with their lengths.

// The set record: the utility's and the texts' places stay zero, and a
// reader leaves them to the set it makes.
template <class IO> void Fields(IO& io, RPT_LABEL_SET& s) {
    // The order and widths here are the record in the file: 4 + 4 + 4 makes its 12 bytes. Changing
    // them changes the file format.
    io.Zero("mu", 4);
    io.U32("reserved", s.reserved);
    io.Zero("texts", 4);
}

std::string RptLbl_Layouts() {
    return pbase::LayoutText<RPT_LABEL_SET>("RPT_LABEL_SET", kRptLblSetSize);
}

int RptLbl_WriteSet(const RPT_LABEL_SET* set, TILE_RCDIO& io) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWriteSet)) return TopErr(u);
    if (!set) return Fail(u, kSrcWriteSet, 0xD003);
    uint8_t* rec = AllocBlk<uint8_t>(u, kRptLblSetSize);
    if (!rec) return Leave(u, kSrcWriteSet);
    // The record is written from a separate block, as the live set holds pointers that mean
    // nothing in a file.
    pbase::WriteFields(rec, kRptLblSetSize, *set);
    uint32_t cs = 0;
    int rc = io.WriteBlock(rec, &cs);
    rec = FreeBlk(u, rec);
    if (!rc) rc = io.WriteBlock(set->texts, &cs);
    // The sum goes last because both blocks add to it.
    if (!rc) rc = io.WriteCS(cs);
    if (!rc && Pending(u)) rc = Leave(u, kSrcWriteSet);
    return rc;
}

int RptLbl_ReadSet(TILE_RCDIO& io, RPT_LABEL_SET** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadSet)) return TopErr(u);
    // The holder must come in empty, so that a set already there is not overwritten and lost.
    if (!out || *out) return Fail(u, kSrcReadSet, 0xD005);
    uint32_t cs = 0;
    void* rec = nullptr;
    void* texts = nullptr;
    int rc = io.ReadBlock(&rec, &cs);
    // The texts block follows the set record in every file.
    if (!rc) rc = io.ReadBlock(&texts, &cs);
    RPT_LABEL_SET* s = nullptr;
    if (!rc && rec) {
        if (BlkSize(rec) != kRptLblSetSize) rc = kBad;
        // The block is proved sound before its strings are counted, because counting reads what
        // the block says about itself.
        if (!rc && texts && !PackedStrIsSound(texts, BlkSize(texts))) rc = kBad;
        if (!rc && texts && PACKEDSTR::Count(static_cast<PACKEDSTR*>(texts)) != kRptLblCount) {
            // From revision 2920 a count other than 42 makes the section bad; in earlier ones the
            // texts are dropped and the labels read as built-in.
            if (io.Revision() >= 2920)
                rc = kBad;
            else
                texts = FreeBlk(u, texts); // older files: the set has no texts
        }
        if (!rc && (s = NewRecord())) {
            pbase::ReadFields(rec, kRptLblSetSize, *s);
            s->texts = static_cast<PACKEDSTR*>(texts);
            // The set owns the texts now; clearing the local keeps the common clean-up below from
            // freeing them.
            texts = nullptr;
        }
    } else if (!rc) {
        // Without a set record the project gets a new set with the user's default texts.
        RptLbl_NewSet(&s, 0);
    }
    rec = FreeBlk(u, rec);
    texts = FreeBlk(u, texts);
    if (!rc) rc = io.ReadCS(cs);
    if (!rc && Pending(u)) rc = Leave(u, kSrcReadSet);
    if (rc) {
        // The set may already be complete when the checksum fails, so it is freed here and *out
        // stays null.
        FreeAside(&s);
        return rc;
    }
    *out = s;
    return 0;
}

int RptLbl_ReadOldSet(TILE_RCDIO& io, RPT_LABEL_SET** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadOldSet)) return TopErr(u);
    if (!out || *out) return Fail(u, kSrcReadOldSet, 0xD005);
    uint32_t cs = 0;
    void* rec = nullptr;
    PACKEDSTR* old = nullptr;
    int rc = io.ReadBlock(&rec, &cs);
    // The record's contents are not used; its presence alone decides whether the old strings are
    // read.
    if (!rc && rec) rc = RcdIo_ReadPkStr20(&old, io, &cs);
    RPT_LABEL_SET* s = nullptr;
    if (!rc && PACKEDSTR::Count(old) == kOldCount) {
        // Old strings 1 to 22 are labels 1 to 22, 23 to 40 labels 24 to 41;
        // labels 23 and 42 came later and keep their built-in texts.
        std::string slots(size_t(kRptLblCount * kSlot), '\0');
        for (int i = 0; i < kOldCount; ++i) {
            int label = i < 22 ? i + 1 : i + 2;
            const char* t = PACKEDSTR::GetStr(old, i);
            // A longer old string is cut to the slot, so it cannot run into the next label's.
            std::snprintf(&slots[size_t((label - 1) * kSlot)], kSlot, "%s", t ? t : "");
        }
        if ((s = NewRecord())) s->texts = PackSlots(slots.data());
    } else if (!rc) {
        // Any other number of strings cannot be matched to labels, so the user's default texts are
        // taken instead.
        RptLbl_NewSet(&s, 0);
    }
    rec = FreeBlk(u, rec);
    old = FreeBlk(u, old);
    if (!rc) rc = io.ReadCS(cs);
    if (!rc && Pending(u)) rc = Leave(u, kSrcReadOldSet);
    if (rc) {
        FreeAside(&s);
        return rc;
    }
    *out = s;
    return 0;
}
