/*
 * Creates, fills, frees and copies the kiosk settings record with the blocks it owns, and moves it
 * to and from files. The writer puts out the encoded record and then six blocks in a fixed order,
 * in which the reader takes them back. Records of older sizes first pass through ConvertOld, so
 * that one decoder serves them all; ReadBody then adjusts the settings by file revision and reads
 * the blocks. A copy is made from the bytes, detached from the source's blocks and then given its
 * own.
 */
#include "project/kiosk.h"

#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "project/docsettings.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "tiles/rcd_block.h"

using namespace projutil;
using pbase::LoadI16;
using pbase::LoadU16;
using pbase::LoadU32;
using pbase::StoreI16;
using pbase::StoreU16;
using pbase::StoreU32;

namespace {

// Handed to Refuse, Fail and Leave to tell which operation reports. ReadBody has no code of its
// own and ends with kSrcDetach.
enum : uint16_t {
    kSrcNew = 0x3431,
    kSrcInit = 0x3432,
    kSrcButtons = 0x3433,
    kSrcFree = 0x3434,
    kSrcDetach = 0x3435,
    kSrcCopy = 0x3436,
};

MORVELL_UTIL* U() {
    return DocSet_Util();
}

// Caption and description of the nine frame buttons, rows of 22 bytes.
const char kButtonTable[KIOSK_BUTTON_TEXTS][KIOSK_BUTTON_ROW] = {
    "Start", "Begin Survey",   "Next",    "Next Screen",   "Back",      "Previous Screen",
    "Quit",  "Stop Answering", "Comment", "Type Comments", "Record",    "Speak Comments",
    "Help",  "Help",           "Finish",  "Save Results",  "File/Form", "New File or Find Form",
};

template <class T> T* DupBlk(MORVELL_UTIL*, const T* src) {
    return static_cast<T*>(DocSet_Dup(src));
}

} // namespace

// The stored layout, one description for the reader, the writer and the
// layout listing. The pointer places are zero and a reader leaves the
// record's own (its record starts cleared). The run-time state is stored as
// a reader leaves it, so that a save before the screens are laid out and one
// after give the same bytes: flag word B keeps its low byte without the long
// pages laid out (bit 2: the page table and breaks of this session valid),
// and the values at 136 and 184 are clear.
template <class IO> void Fields(IO& io, KIOSK_SETTINGS& k) {
    // The widths add up to 216 in file order. printSplit, printedPages and printScale are not
    // described here and so never reach a file.
    io.Zero("util", 4);
    io.U32("flagsA", k.flagsA);
    // The mask names the bits to drop. The kept ones are 0xFF without bit 2, which is 0xFB, so
    // 0x10D is stored as 0x09.
    io.RunTimeBits("flagsB", k.flagsB, ~(0xFFu & ~uint32_t(KIOSK_B_LAID_OUT)));
    io.U32("oldBackground", k.oldBackground);
    io.U32("frameColour", k.frameColour);
    io.I16("frameWidth", k.frameWidth);
    io.I16("frameHeight", k.frameHeight);
    io.Array("value24", k.value24);
    io.I16("value32", k.value32);
    io.U16("spare34", k.spare34);
    io.Zero("buttons", 4);
    io.Array("buttonRow", k.buttonRow);
    io.Zero("runtime80", 4);
    io.I16("labelStyle", k.labelStyle);
    io.U16("spare86", k.spare86);
    io.Zero("texts", 4);
    io.Zero("moreTexts", 4);
    io.Array("value96", k.value96);
    io.I16("commentsQuestion", k.commentsQuestion);
    io.I16("recordActive", k.recordActive);
    io.I16("questionCount", k.questionCount);
    io.Zero("questionTexts1", 4);
    io.Zero("questionTexts2", 4);
    io.Zero("questionFlags", 4);
    io.I16("breakCount", k.breakCount);
    io.U16("spare130", k.spare130);
    io.Zero("breaks", 4);
    io.RunTime("runtime136", k.runtime136);
    io.Zero("pageTable", 4);
    io.I16("value144", k.value144);
    io.I16("buttonSize", k.buttonSize);
    io.I16("buttonGap", k.buttonGap);
    io.U16("spare150", k.spare150);
    io.Array("touchColours", k.touchColours);
    io.Array("frameButtonColours", k.frameButtonColours);
    io.RunTime("runtime184", k.runtime184);
    io.Array("dialogColours", k.dialogColours);
    io.Array("progressColours", k.progressColours);
}

void Kiosk_Encode(const KIOSK_SETTINGS& k, uint8_t* o) {
    pbase::WriteFields(o, KIOSK_SETTINGS_SIZE, k);
}

// Wipes the record, pointers included, without freeing, so k must not own blocks yet. The caller
// has to set util again.
void Kiosk_Decode(const uint8_t* in, KIOSK_SETTINGS& k) {
    std::memset(&k, 0, sizeof k);
    pbase::ReadFields(in, KIOSK_SETTINGS_SIZE, k);
}

namespace {
// The block of per-question flag words that follows the settings.
using KIOSK_QST_FLAGS = RcdFlagWords<uint16_t, pbase::FlagRules{.runTime = uint16_t(~KIOSK_QST_FLAGS_STORED)}>;
} // namespace

std::string Kiosk_Layouts() {
    return pbase::LayoutText<KIOSK_SETTINGS>("KIOSK_SETTINGS", KIOSK_SETTINGS_SIZE) +
           pbase::LayoutText<KIOSK_QST_FLAGS>("KIOSK_QST_FLAGS");
}

// Without defaults no button texts or question count are set here. The reader and the copy ask for
// this form, because they overwrite the record at once.
int Kiosk_NewSettings(KIOSK_SETTINGS** out, int defaults) {
    int rc = 0;
    KIOSK_SETTINGS* k = DocSet_NewRecord(kSrcNew, out, 0, &rc);
    if (!k) return rc;
    if (defaults) return Kiosk_InitSettings(k);
    return 0;
}

int Kiosk_InitSettings(KIOSK_SETTINGS* k) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return TopErr(u);
    if (!k) return Fail(u, kSrcInit, 0xD003);
    // The pointers are cleared, not freed, so a record that already owns blocks must give them up
    // first. util is wiped too and therefore set afterwards.
    std::memset(k, 0, sizeof *k);
    k->util = u;
    k->questionCount = int16_t(Qst_Count(Qst_ProjectStore()));
    // Frame type 1, mode 0, frame colour 3 (bits 9-10), options 12 and 16.
    k->flagsA = (1u << 3) | (3u << 9) | (1u << 12) | (1u << 16);
    // flagsA is now 0x8 + 0x600 + 0x1000 + 0x10000 = 0x11608. Fields not set in this function stay
    // zero. The values for buttonSize, buttonGap, value96[3] and value144 are the same as those
    // ReadBody gives to older records.
    k->frameWidth = 9600;
    k->frameHeight = 7200;
    k->frameColour = 0xC0C0C0;
    k->buttonSize = 720;
    k->buttonGap = 288;
    k->value96[0] = 10;
    k->value96[1] = 10;
    k->value96[3] = 60;
    k->value144 = 15;
    k->labelStyle = 12;
    k->flagsB = KIOSK_B_HELP_INACTIVE;
    if (int rc = Kiosk_DefaultButtons(k)) return rc;
    return 0;
}

// The longest default text, "New File or Find Form", has 21 characters and fills its row of 22
// with the terminator; a longer one needs a wider KIOSK_BUTTON_ROW.
int Kiosk_DefaultButtons(KIOSK_SETTINGS* k) {
    return Kiosk_SetButtonTexts(k, &kButtonTable[0][0], KIOSK_BUTTON_ROW);
}

// Even entries are captions, odd ones descriptions: 4 is "Back", 5 is "Previous Screen". The
// result is static text and must not be freed.
const char* Kiosk_DefaultButtonText(int entry) {
    return entry >= 0 && entry < int(KIOSK_BUTTON_TEXTS) ? kButtonTable[entry] : "";
}

int Kiosk_SetButtonTexts(KIOSK_SETTINGS* k, const char* table, int rowWidth) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcButtons)) return TopErr(u);
    if (!k || !table || rowWidth <= 0) return Fail(u, kSrcButtons, 0xD003);
    // The old list is freed before the new one is built, so table must not point into it. table
    // has to supply 18 x rowWidth bytes, 396 for the default one.
    k->buttons = FreeBlk(u, k->buttons);
    PACKEDSTR* list = nullptr;
    Create(&list, int(KIOSK_BUTTON_TEXTS), rowWidth, table);
    k->buttons = list;
    return Leave(u, kSrcButtons);
}

int Kiosk_FreeSettings(KIOSK_SETTINGS** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFree)) return TopErr(u);
    if (!holder) return Fail(u, kSrcFree, 0xD002);
    KIOSK_SETTINGS* k = *holder;
    if (!k) return 0;
    // The record owns ten blocks besides itself, stored and run-time ones alike.
    // Kiosk_DetachSettings clears the same ten, so a new pointer field needs a line in both.
    k->buttons = FreeBlk(u, k->buttons);
    k->pageTable = FreeBlk(u, k->pageTable);
    k->runtime80 = FreeBlk(u, k->runtime80);
    k->printSplit = FreeBlk(u, k->printSplit);
    k->texts = FreeBlk(u, k->texts);
    k->moreTexts = FreeBlk(u, k->moreTexts);
    k->questionTexts1 = FreeBlk(u, k->questionTexts1);
    k->questionTexts2 = FreeBlk(u, k->questionTexts2);
    k->questionFlags = FreeBlk(u, k->questionFlags);
    k->breaks = FreeBlk(u, k->breaks);
    *holder = FreeBlk(u, k);
    return Leave(u, kSrcFree);
}

int Kiosk_DetachSettings(KIOSK_SETTINGS* k) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDetach)) return TopErr(u);
    if (!k) return Fail(u, kSrcDetach, 0xD003);
    // Nothing is freed, because in a byte-wise copy these blocks still belong to the source. On a
    // record that is their owner this would lose them.
    k->buttons = nullptr;
    k->runtime80 = nullptr;
    k->printSplit = nullptr;
    k->printedPages = 0;
    k->texts = nullptr;
    k->moreTexts = nullptr;
    k->questionTexts1 = nullptr;
    k->questionTexts2 = nullptr;
    k->questionFlags = nullptr;
    k->breaks = nullptr;
    k->pageTable = nullptr;
    pbase::ClearRunTime(*k);
    return 0;
}

int Kiosk_CopySettings(KIOSK_SETTINGS** out, const KIOSK_SETTINGS* src) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopy)) return TopErr(u);
    if (!out) return Fail(u, kSrcCopy, 0xD002);
    *out = nullptr;
    if (!src) return 0;
    KIOSK_SETTINGS* k = nullptr;
    if (int rc = Kiosk_NewSettings(&k, 0)) return rc;
    *k = *src;
    // The assignment has brought in the source's pointers, so they must go before the copies are
    // made. Otherwise k would keep the source's screen list, page table, breaks and print split,
    // which are not duplicated below, and both records would free them.
    Kiosk_DetachSettings(k);
    k->buttons = DupBlk(u, src->buttons);
    k->texts = DupBlk(u, src->texts);
    k->moreTexts = DupBlk(u, src->moreTexts);
    k->questionTexts1 = DupBlk(u, src->questionTexts1);
    k->questionTexts2 = DupBlk(u, src->questionTexts2);
    k->questionFlags = DupBlk(u, src->questionFlags);
    *out = k;
    if (int rc = Leave(u, kSrcCopy)) {
        Kiosk_FreeSettings(out);
        return rc;
    }
    return 0;
}

// ---- File form ----

int Kiosk_WriteSettings(const KIOSK_SETTINGS* k, TILE_RCDIO& io, uint32_t* cs) {
    if (!k) return io.WriteBlock(nullptr, cs);
    uint8_t b[KIOSK_SETTINGS_SIZE];
    Kiosk_Encode(*k, b);
    if (int rc = DocSet_WriteRecord(io, b, int(sizeof b), cs)) return rc;
    // The order is part of the file form, since the blocks carry no label. A null pointer still
    // writes a block of length 0 and so keeps its place.
    const void* blocks[5] = {k->buttons, k->texts, k->moreTexts, k->questionTexts1,
                             k->questionTexts2};
    for (const void* p : blocks)
        if (int rc = io.WriteBlock(p, cs)) return rc;
    // The flag words do not go out with the plain blocks above, because only bits 0-2 of each
    // belong in the file.
    return RcdBlock_Write<KIOSK_QST_FLAGS>(U(), io, k->questionFlags, cs);
}

namespace {

// Moves an older 120- or 140-byte record into the current layout.
void ConvertOld(const uint8_t* in, size_t size, uint8_t* o) {
    // Places without a source stay zero, flag word B among them. In flag word A the old word fills
    // bits 0-11 and the byte bits 12-17: 0x0608 and 0x11 give 0x11608.
    std::memset(o, 0, KIOSK_SETTINGS_SIZE);
    // Flag word A: frame type and mode, background and frame colour from the
    // old 16-bit word at 4; frame options from the old byte 6.
    StoreU32(o + 4, uint32_t(LoadU16(in + 4) & 0x0FFF) | (uint32_t(in[6] & 0x3F) << 12));
    // Flag word B now takes 8-11, so the values that followed move up by four bytes: 8 to 12, 12
    // to 16, and the seven words at 16-28 to 20-32.
    StoreU32(o + 12, LoadU32(in + 8));
    StoreU32(o + 16, LoadU32(in + 12));
    for (int i = 0; i < 7; i++)
        StoreU16(o + 20 + 2 * i, LoadU16(in + 16 + 2 * i));
    // Parallel tables: value i goes from from[i] to kTo[i], and -1 marks a value the 120-byte
    // record lacks. Value 3 moves from 114 to 100, or leaves 100 zero. Offset 102, value96[3], has
    // no source in either layout; ReadBody sets it to 60.
    static const int kFrom140[7] = {80, 104, 112, 114, 116, 118, 120};
    static const int kFrom120[7] = {72, 92, 100, -1, 104, 106, 108};
    static const int kTo[7] = {84, 96, 98, 100, 104, 106, 108};
    const int* from = size == KIOSK_SETTINGS_SIZE_140 ? kFrom140 : kFrom120;
    for (int i = 0; i < 7; i++)
        if (from[i] >= 0) StoreU16(o + kTo[i], LoadU16(in + from[i]));
    // The old comments question waits at 110 for step 2 of the reading.
    StoreU16(o + 110, LoadU16(in + (size == KIOSK_SETTINGS_SIZE_140 ? 122 : 110)));
}

// Reads one block; the value goes to a pointer field of a packed record.
template <class T> int ReadField(TILE_RCDIO& io, T** field, uint32_t* cs) {
    void* h = nullptr;
    int rc = io.ReadBlock(&h, cs);
    *field = static_cast<T*>(h);
    return rc;
}

// Reads through a local pointer, because a reference to a pointer field of the packed record could
// be misaligned. It uses the rc, io and cs of the calling function, which must test rc afterwards.
#define KIOSK_READ(field)                                                                          \
    do {                                                                                           \
        decltype(field) v_ = nullptr;                                                              \
        rc = ReadField(io, &v_, cs);                                                               \
        (field) = v_;                                                                              \
    } while (0)

// Frame colour codes of files before revision 3004 (bits 9-11).
uint32_t RenumberFrameColour(uint32_t a) {
    // Code 1 stays, 3 becomes 4 and the rest become 3, so 0x600 turns into 0x800. It must run once
    // only: a second pass would turn the 4 into 3.
    uint32_t c = (a >> 9) & 7;
    c = c == 1 ? 1 : c == 3 ? 4 : 3;
    return (a & ~(7u << 9)) | (c << 9);
}

int OldBackgroundKind(uint32_t a) {
    // Looks at bits 6-8, so it has to run before ReadBody clears them. A value of 0xC0 there is
    // code 3 and gives kind 4.
    switch ((a >> 6) & 7) {
    case 2:
        return 3;
    case 3:
        return 4;
    case 4:
        return 5;
    default:
        return 1;
    }
}

int ReadBody(KIOSK_SETTINGS* k, TILE_RCDIO& io, KIOSK_READ_LINK* link, bool marked, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    const int rev = io.Revision();
    if (rev < 3002) k->flagsA &= ~(1u << 24);
    // The record's comments question goes to the link only if the store has none yet. Its absence
    // is noted in flagsB before the field is zeroed; the other way round each file would seem to
    // have none.
    if (rev < 3005) {
        if (link && !link->commentsQuestion) link->commentsQuestion = k->commentsQuestion;
        if (!k->commentsQuestion) k->flagsB |= KIOSK_B_NO_COMMENT;
        k->commentsQuestion = 0;
    }
    if (rev < 3004) {
        // The background is handed over first, because the line after this block clears bits 6-8
        // of flagsA and changes the frame colour code.
        if (link) {
            link->setBackground = 1;
            link->backgroundKind = OldBackgroundKind(k->flagsA);
            link->backgroundColour = k->oldBackground;
        }
        k->flagsA = RenumberFrameColour(k->flagsA) & ~(7u << 6);
    }
    if (marked) {
        // Marked records, those before revision 3004 or shorter than 216 bytes, get set values for
        // these fields whatever they stored. The flagsA mask is 0xFE800000, which leaves bit 24
        // alone.
        k->buttonSize = 720;
        k->buttonGap = 288;
        k->value96[3] = 60;
        k->value144 = 15;
        k->flagsA &= ~((1u << 23) | (1u << 25) | (1u << 26) | (1u << 27) | 0xF0000000u);
        k->flagsB &= ~((1u << 3) | (1u << 4) | (1u << 6));
        // The four colour groups as they lie in the record.
        std::memset(k->touchColours, 0, sizeof k->touchColours);
        std::memset(k->frameButtonColours, 0, sizeof k->frameButtonColours);
        std::memset(k->dialogColours, 0, sizeof k->dialogColours);
        std::memset(k->progressColours, 0, sizeof k->progressColours);
    }

    int rc = 0;
    KIOSK_READ(k->buttons);
    if (rc) return rc;
    // The stored button block is read even here, to get past it, and then replaced by the default
    // texts.
    if (rev <= 2903 && (rc = Kiosk_DefaultButtons(k))) return rc;

    if (rev >= 2918) {
        KIOSK_READ(k->texts);
        if (!rc) KIOSK_READ(k->moreTexts);
        if (rc) return rc;
    } else {
        char* t[6] = {};
        // Files from 2904 to 2917 hold six single texts here, older ones five. The sixth then
        // stays null and becomes an empty text below.
        int n = rev >= 2904 ? 6 : 5;
        for (int i = 0; i < n && !rc; i++)
            rc = ReadField(io, &t[i], cs);
        // Blocks are not terminated by contract: copy each into a string.
        char* s[6] = {};
        for (int i = 0; i < 6; i++) {
            long len = Size(u, t[i]);
            if (len) {
                s[i] = AllocBlk<char>(u, len + 1);
                if (s[i]) std::memcpy(s[i], t[i], size_t(len));
            }
            // The raw blocks are freed after a failed read too, since rc is tested only later.
            t[i] = FreeBlk(u, t[i]);
        }
        if (!rc) {
            static const char kEmpty[] = "";
            // The single texts are spread over the two lists of the current form: 0-2 become the
            // three entries of texts, while 3, 4 and 5 become entries 1, 8 and 9 of moreTexts. The
            // other eight entries are empty.
            const char* three[3] = {s[0] ? s[0] : kEmpty, s[1] ? s[1] : kEmpty,
                                    s[2] ? s[2] : kEmpty};
            PACKEDSTR* list = nullptr;
            Create(&list, 3, int(sizeof(char*)), three);
            k->texts = list;
            const char* eleven[11] = {kEmpty,
                                      s[3] ? s[3] : kEmpty,
                                      kEmpty,
                                      kEmpty,
                                      kEmpty,
                                      kEmpty,
                                      kEmpty,
                                      kEmpty,
                                      s[4] ? s[4] : kEmpty,
                                      s[5] ? s[5] : kEmpty,
                                      kEmpty};
            // list still points to the block that k->texts now owns, so it is reset before the
            // second Create.
            list = nullptr;
            Create(&list, 11, int(sizeof(char*)), eleven);
            k->moreTexts = list;
        }
        for (char*& p : s)
            p = FreeBlk(u, p);
        if (rc) return rc;
    }

    if (rev >= 2918) {
        KIOSK_READ(k->questionTexts1);
        if (!rc) KIOSK_READ(k->questionTexts2);
        if (!rc) KIOSK_READ(k->questionFlags);
        if (rc) return rc;
        if (!RcdBlock_Take<KIOSK_QST_FLAGS>(u, k->questionFlags)) return 3;
        // Per-question data fits only the question count it was saved with. If the file says 40
        // and the store 42, the three blocks are dropped and the count becomes 42. Without a link
        // the stored count and blocks stay.
        if (link && k->questionCount != link->questionCount) {
            k->questionCount = int16_t(link->questionCount);
            k->questionTexts1 = FreeBlk(u, k->questionTexts1);
            k->questionTexts2 = FreeBlk(u, k->questionTexts2);
            k->questionFlags = FreeBlk(u, k->questionFlags);
        }
    } else if (link) {
        // Files before 2918 have no per-question blocks, so only the count is set.
        k->questionCount = int16_t(link->questionCount);
    }
    pbase::ClearRunTime(*k);
    // The allocations and Create calls above are not checked one by one; their errors come out
    // here.
    return Leave(u, kSrcDetach);
}

} // namespace

int Kiosk_ReadSettings(KIOSK_SETTINGS** holder, TILE_RCDIO& io, KIOSK_READ_LINK* link,
                       uint32_t* cs) {
    MORVELL_UTIL* u = U();
    *holder = nullptr;
    const int rev = io.Revision();
    void* block = nullptr;
    // A failed read and a block of length 0 both leave the holder null, but the second returns 0.
    if (int rc = io.ReadBlock(&block, cs)) return rc;
    if (!block) return 0;
    size_t size = size_t(Size(u, block));
    size_t want = rev <= 2903   ? KIOSK_SETTINGS_SIZE_120
                  : rev <= 2917 ? KIOSK_SETTINGS_SIZE_140
                                : KIOSK_SETTINGS_SIZE;
    int rc = 0;
    // From revision 2918 on a record may be shorter than 216 bytes but not longer. Revisions 2914
    // to 2917 need exactly 140, and up to 2913 each size is accepted.
    if (want == KIOSK_SETTINGS_SIZE ? size > want : size != want && rev > 2913) rc = 3;
    uint8_t rec[KIOSK_SETTINGS_SIZE] = {};
    bool marked = rev < 3004;
    if (!rc && want != KIOSK_SETTINGS_SIZE) {
        // Older files of other sizes are taken as far as they go.
        uint8_t old[KIOSK_SETTINGS_SIZE_140] = {};
        // Copies no more than the expected size and leaves the rest zero. ConvertOld is given
        // want, not size, so the revision picks the layout: a 130-byte record of revision 2900 is
        // read as one of 120.
        std::memcpy(old, block, size < want ? size : want);
        ConvertOld(old, want, rec);
    } else if (!rc) {
        // The check above guarantees that size is at most 216 here, so the copy stays within rec.
        std::memcpy(rec, block, size);
        marked = marked || size < KIOSK_SETTINGS_SIZE;
    }
    FreeBlk(u, block);
    if (rc) return rc;
    KIOSK_SETTINGS* k = nullptr;
    // No defaults are asked for, because Kiosk_Decode clears the record; button texts made here
    // would be lost.
    if ((rc = Kiosk_NewSettings(&k, 0))) return rc;
    Kiosk_Decode(rec, *k);
    k->util = u;
    *holder = k;
    // The holder already has the record, so if a block fails to read the caller finds it there,
    // partly filled, and has to free it.
    return ReadBody(k, io, link, marked, cs);
}
