// Conversion of 2.0 project files, and the old text-variable escapes.
#include "project/proj_convert20.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/formsel.h"
#include "interchange/opentype.h"
#include "platform/base/codec.h"
#include "platform/base/timeutil.h"
#include "platform/ui/system.h"
#include "platform/ui/ui.h"
#include "project/curqst.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/pic_file.h"
#include "project/projchange.h"
#include "project/projfile.h"
#include "project/projfile_int.h"
#include "project/projhist.h"
#include "project/projutil.h"
#include "project/rcdio.h"
#include "project/websettings.h"
#include "questionnaire/grid_autogrp.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_file.h"
#include "report/banner.h"
#include "report/fig_file.h"
#include "report/figure.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_mgr.h"
#include "report/rptlbl.h"
#include "tiles/tile_rcd.h"
#include "tiles/txsty.h"
#include "util/ptc.h"
#include "util/progress.h"

using namespace projutil;

namespace {

// Converts an opened 2.0 project file into the current project's manager slots and rewrites old
// text escapes as embedded codes. Proj_Convert20 sets the open project's slots aside, then runs
// the Converter's steps in a fixed order: header, history, sections, answer types, upgrades. The
// first nonzero result ends the run; the new slots are then freed and the old ones put back, while
// success closes the old project. The steps share the decoded header, whose positions drive
// seeking and progress, and the old graphics and figure tiles kept until the documents are read.
// Proj_ConvertOldVarCodes also serves the captions read on the way.
constexpr uint16_t kSrcConvert = 0x6605;
constexpr uint16_t kSrcVarCodes = 0x6606;

// The 2.0 header record: the signature and revision text at 0, the
// revision number (i16) at 144.
constexpr int kAdvEdRevAt = 144;
// The code of a damaged preference-bits run.
constexpr int kPrefBitsDamaged = 113;

// The free functions have no project at hand, so they take the utility from here; Converter uses
// the project's own.
MORVELL_UTIL* Util() {
    return Proj_Util();
}

// The embedded code of an old escape letter after '&', 0 for none.
int EscapeCode(char c) {
    switch (c) {
    case 'P':
    case 'p':
        return 1;
    case 'N':
    case 'n':
        return 2;
    case 'T':
    case 't':
        return 4;
    case 'D':
    case 'd':
        return 5;
    case 'f':
        return 9;
    case 'F':
        return 10;
    case 'S':
        return 16;
    case 's':
        return 17;
    case 'R':
        return 18;
    case 'r':
        return 19;
    case 'I':
        return 20;
    case 'i':
        return 21;
    case '&':
        return 255;
    default:
        return 0;
    }
}

// Writes three bytes, so "&P" becomes FF D3 01 and "&&" becomes FF D3 FF. The third byte must not
// be 0, since the result is stored as NUL-terminated text; callers pass 1 or a nonzero EscapeCode.
void PutCode(std::string& out, int n) {
    out += char(0xFF);
    out += char(0xD3);
    out += char(n);
}

// Holds the state that the steps hand on to each other. Each step returns 0 to go on, and each
// relies on the ones before it, so the order in Proj_Convert20 matters. What it owns itself
// (graphics, rptTiles, marks) is released by the destructor on success and failure alike; the
// managers belong to the project's slots.
struct Converter {
    PROJECT* p;
    MORVELL_UTIL* u;
    RCD_FILE* ctx;
    void* window;
    PROJ_RCDFILE_IO io;
    FILE_PROGRESS* progress = Proj_GetFileProgress();
    // True only while this converter runs a progress display it started itself; it also guarantees
    // that progress is not null.
    bool started = false;
    PROJ_FILE_HDR hdr{};
    // Checksum gathered while the header record is read; it is compared only at the end of
    // ReadBody, so it must stay untouched in between.
    uint32_t hdrCs = 0;
    FIG_OLD_TILES rptTiles;
    uint8_t* marks = nullptr;
    GFX20_LIST* graphics = nullptr;

    Converter(PROJECT* proj, RCD_FILE* file, void* w)
        : p(proj), u(proj->util), ctx(file), window(w), io(proj->util, file) {}

    template <class T> T** Slot(PROJ_SLOT s) { return reinterpret_cast<T**>(&p->slot[s]); }

    // A position of 0 or less cannot be a place in the file and gives 3, the result for damaged
    // data, without moving.
    int Seek(int32_t pos) { return pos > 0 ? u->SetFilePos(ctx->hFile, pos) : 3; }

    void MakeEmpty(PROJ_SLOT s) {
        // Only a null slot is filled, so a manager already read from the file is never replaced.
        // This lets Upgrade run it over all the slots.
        if (!p->slot[s]) Proj_GetManagerOps(s)->create(p, &p->slot[s]);
    }

    void Progress(int pos) {
        if (started) progress->SetValue(hdr.pos[pos]);
    }

    // 1: the header record.
    int ReadHeader() {
        uint8_t rec[kProjAdvEdHdrSize] = {};
        int rc = u->SetFilePos(ctx->hFile, 1);
        int len = 0;
        if (!rc) rc = io.ReadSized(rec, &len, kProjAdvEdHdrSize, &hdrCs);
        if (Pending(u)) return TopErr(u);
        // The revision is taken even from a failed read, which is harmless because rec starts
        // zeroed and the result is tested before the record is used.
        const int rev = pbase::LoadI16(rec + kAdvEdRevAt);
        if (rc == 3 ||
            (!rc && (len != kProjAdvEdHdrSize ||
                     !Proj_HasSignature(reinterpret_cast<const char*>(rec), 34, kAdvEdSignature) ||
                     rev < 1910 || rev > 2099)))
            return 12;
        // Other read errors keep their own code; only damage or a record that does not fit becomes
        // 12. Revision 1909 is refused, 1910 and 2099 are accepted.
        if (rc) return rc;
        // Set before any section is read, because the section readers get the same context through
        // io.
        ctx->nRev = rev;
        Proj_ConvertAdvEdHeader(&hdr, rec);
        return Pending(u) ? TopErr(u) : 0;
    }

    // 2: new access and history objects; the history tells where the
    // project came from.
    int MakeHistory() {
        Proj_NewAccess(u, Slot<PROJ_ACCESS>(PS_ACCESS));
        Proj_NewHistory(u, Slot<PROJ_HISTORY>(PS_HISTORY));
        PROJ_HISTORY* h = Proj_History(p);
        // The results of the two calls above are not looked at; a pending error or a missing
        // history is caught here.
        if (Pending(u) || !h) return Pending(u) ? TopErr(u) : 1;
        h->created = pbase::NowFileTime();
        char when[64] = {};
        FmtFileTime(&ctx->ftWrite, 1, when);
        std::string text = std::string("from 2.0 file ") + ctx->szName + " of " + when;
        h->createdAs = FreeBlk(u, h->createdAs);
        h->createdAs = DupStr(u, text.c_str());
        return 0;
    }

    // One section: a damaged one gives its code.
    int Section(ProjSection s, int rc) {
        // A reader may return 0 and still leave an error pending, which counts as failure. Only 3
        // is turned into the section's own code; other codes pass unchanged.
        if (!rc && Pending(u)) rc = TopErr(u);
        return rc == 3 ? Proj_SectionErrorCode(s) : rc;
    }

    int ReadFigures() {
        // The slot holds a FIG_LIST only when the figure manager's own operations are registered
        // for it.
        if (Proj_GetManagerOps(PS_FIGURES) == &Fig_MgrOps)
            return Fig_ReadSection(io, Slot<FIG_LIST>(PS_FIGURES), &rptTiles, &marks);
        // Without that manager the section is still read, into a list thrown away at once: the
        // sections follow each other without seeking, so the file must end up at the document
        // list. The tiles and marks are kept either way.
        FIG_LIST* l = nullptr;
        int rc = Fig_ReadSection(io, &l, &rptTiles, &marks);
        Fig_FreeList(&l);
        return rc;
    }

    // The captions of the old figures and of the in-line graphics made
    // from them carry the old escapes too.
    int ConvertCaptions() {
        // Record fields sit at 4-byte places: taken and put back by value.
        auto convert = [](char* text) {
            // A null caption comes back unchanged, and so does one that fails to convert, as the
            // pointer is replaced only on success. The result is dropped here; the pending error
            // is tested after both loops.
            Proj_ConvertOldVarCodes(&text);
            return text;
        };
        if (Proj_GetManagerOps(PS_FIGURES) == &Fig_MgrOps)
            if (auto* figs = static_cast<FIG_LIST*>(p->slot[PS_FIGURES]))
                for (int n = 1; n <= figs->count; ++n)
                    if (FIGURE* f = Fig_Get(figs, n)) f->caption = convert(f->caption);
        // These graphics belong to the old tiles, not to the figure manager, so they are converted
        // whichever manager is registered.
        for (int i = 0; i < rptTiles.count; ++i)
            if (TILE_GRAPHIC* g = rptTiles.refs[i].graphic) g->text = convert(g->text);
        return Pending(u) ? TopErr(u) : 0;
    }

    // 6: styles 10 and 11 of the old title presets leave the documents;
    // then the built-in styles after the old file's fixed ones are inserted
    // at their numbers, which moves the old file's own styles and every
    // reference to them behind the built-in ones. The converted figure
    // tiles were given the built-in report styles already (report figure,
    // name and caption), so they keep the numbers they have.
    int RenumberStyles(DOC_LIST* docs, int oldTitles) {
        auto* styles = static_cast<TXSTY_LIST*>(p->slot[PS_TXSTY]);
        if (oldTitles) {
            // Only questionnaire bodies are handed over for the removal. It must be done before
            // the figure tiles' numbers are noted below.
            std::vector<TILE_LIST*> bodies;
            for (int n = 0; Proj_NextDoc(docs, &n, DOC_QSTNR);)
                if (DOCUMENT* d = Proj_GetDoc(docs, n)) bodies.push_back(d->body);
            TxSty_DropOldTitleStyles(styles, bodies.data(), int(bodies.size()));
            if (Pending(u)) return TopErr(u);
        }
        // A figure tile with its four style numbers as they were before the insertion. The tile
        // pointers stay good because no tile is added or removed until they are used.
        struct KEPT {
            FIG_TILE* tile;
            int16_t caption, text, note, title;
        };
        std::vector<KEPT> kept;
        for (int n = 0; Proj_NextDoc(docs, &n, DOC_RPT);) {
            const DOCUMENT* d = Proj_GetDoc(docs, n);
            for (int i = 0; d && d->body && i < d->body->count; ++i) {
                const int kind = Tile_RcdKind(d->body->tiles[i].rcd);
                // Kinds 6 to 15 are the records laid out as FIG_TILE; casting another kind would
                // read foreign fields.
                if (kind < 6 || kind > 15) continue;
                auto* t = static_cast<FIG_TILE*>(d->body->tiles[i].rcd);
                kept.push_back({t, t->captionStyle, t->textStyle, t->noteStyle, t->titleStyle});
            }
        }
        TxSty_AddDefaults(styles, 0, 1);
        // Must follow the insertion: a tile that held style 12 may have been moved with the user's
        // styles, and gets 12 back here. Restoring earlier would let the insertion shift it again.
        for (const KEPT& k : kept) {
            k.tile->captionStyle = k.caption;
            k.tile->textStyle = k.text;
            k.tile->noteStyle = k.note;
            k.tile->titleStyle = k.title;
        }
        return Pending(u) ? TopErr(u) : 0;
    }

    // 3 to 7: the sections.
    int ReadBody() {
        // A display already running belongs to a caller and is left alone. The end position is the
        // full scale, so Progress can pass file positions as they are.
        if (progress && window && !progress->IsStarted()) {
            progress->StartFP(static_cast<MV_HWND>(window), hdr.pos[PROJ_POS_END], "File Open", "",
                              ctx->szName);
            started = true;
        }
        // The 2.0 file has no section for these two, so they start empty.
        for (PROJ_SLOT s : {PS_IMP_SETUPS, PS_EXP_MAPS})
            MakeEmpty(s);
        int oldTitles = 0;
        int rc =
            Section(PROJ_SEC_STYLES, TxSty_ReadSection(io, Slot<TXSTY_LIST>(PS_TXSTY), &oldTitles));
        // From here to the documents the file is read straight on, each section starting where the
        // last one ended. After a failure the position means nothing, so the rest is skipped.
        if (!rc) {
            MakeEmpty(PS_LANG);
            MakeEmpty(PS_PICTURES);
            // The old graphics go into the converter's own list, not the picture slot; the
            // document reader gets them later through DOC_OLD_SOURCES.
            rc = Section(PROJ_SEC_PICTURES, Gfx20_ReadList(io, &graphics));
        }
        if (!rc) {
            Progress(PROJ_POS_SCALES);
            rc = Section(PROJ_SEC_SCALES, Scale_ReadList(io, Slot<SCALE_LIST>(PS_SCALES)));
        }
        if (!rc) {
            Progress(PROJ_POS_QSTORE);
            // The store reader is given the scale list, so the scales have to be in their slot by
            // now.
            rc = Section(PROJ_SEC_QSTORE,
                         Qst_ReadStore(io, static_cast<SCALE_LIST*>(p->slot[PS_SCALES]),
                                       Slot<QST_STORE>(PS_QST_STORE)));
        }
        if (!rc) {
            Progress(PROJ_POS_FORMSELS);
            rc = Section(PROJ_SEC_FORMSELS,
                         FormSel_ReadSection(io, Slot<FORM_SEL_LIST>(PS_FORM_SELS)));
        }
        if (!rc) {
            Progress(PROJ_POS_QGROUPS);
            rc = Section(PROJ_SEC_QGROUPS, QGroup_ReadSection(io, Slot<QGROUP_LIST>(PS_QGROUPS)));
        }
        if (!rc) {
            Progress(PROJ_POS_RESCALES);
            rc = Section(PROJ_SEC_RESCALES, Rescale_ReadList(io, Slot<RESCALE_LIST>(PS_RESCALES)));
        }
        if (!rc) {
            Progress(PROJ_POS_BANNERS);
            rc = Section(PROJ_SEC_BANNERS,
                         BannerList_ReadSection(io, Slot<BANNER_LIST>(PS_BANNERS)));
        }
        if (!rc) {
            Progress(PROJ_POS_RPTLABELS);
            rc = Section(PROJ_SEC_RPTLABELS,
                         RptLbl_ReadOldSet(io, Slot<RPT_LABEL_SET>(PS_RPT_LABELS)));
        }
        if (!rc) {
            MakeEmpty(PS_FILL_SETS);
            Progress(PROJ_POS_FIGURES);
            rc = Section(PROJ_SEC_FIGURES, ReadFigures());
        }
        // Has to come before the documents are read, as their reader is handed the same old tiles.
        if (!rc) rc = ConvertCaptions();
        if (!rc) {
            Progress(PROJ_POS_DOCUMENTS);
            // Refers to rptTiles and graphics without owning them; both must outlive the call and
            // are freed in the destructor.
            const DOC_OLD_SOURCES sources{&rptTiles, graphics};
            rc = Section(PROJ_SEC_DOCUMENTS, Proj_ReadDocList(io, Slot<DOC_LIST>(PS_DOC_LIST), 0, 0,
                                                              p->slot[PS_QST_STORE], &sources));
        }
        auto* docs = static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]);
        // The figures that reported a questionnaire get its questions.
        if (!rc && marks && p->slot[PS_FIGURES] && Proj_GetManagerOps(PS_FIGURES) == &Fig_MgrOps)
            rc = Section(PROJ_SEC_FIGURES, Fig_UpgradeQstnrFigures(
                                               static_cast<FIG_LIST*>(p->slot[PS_FIGURES]), marks));
        // 6: the text styles take the built-in styles of this revision.
        if (!rc && docs) rc = RenumberStyles(docs, oldTitles);
        // 7: the preference bits and the block behind them, one checksummed
        // run; the 2.0 bits mean nothing now.
        if (!rc) {
            // The first jump by a header position; the sections before it were read in sequence.
            rc = Seek(hdr.pos[PROJ_POS_PREFBITS]);
            uint8_t bits[kProjPrefBitsSize] = {};
            int len = 0;
            uint32_t cs = 0;
            void* block = nullptr;
            if (!rc) rc = io.ReadSized(bits, &len, kProjPrefBitsSize, &cs);
            if (!rc && len != kProjPrefBitsSize) rc = 3;
            if (!rc) rc = io.ReadBlock(&block, &cs);
            // The block is read only to bring its bytes into the checksum and move past it. It is
            // freed at once, also after a failed read.
            FreeBlk(u, block);
            if (!rc) rc = io.ReadCS(cs);
            if (!rc && Pending(u)) rc = TopErr(u);
            // A bad position, wrong length, damaged block or wrong checksum all end up as this one
            // code.
            if (rc == 3) rc = kPrefBitsDamaged;
        }
        if (!rc) rc = Seek(hdr.pos[PROJ_POS_ANSWERS_SEEK]);
        if (!rc) {
            // The answer reader expects the header bytes in the current layout, so the converted
            // header is encoded again instead of passing the 2.0 record.
            uint8_t header[kProjHdrSize];
            Proj_EncodeHeader(hdr, header);
            rc = Section(PROJ_SEC_ANSWERS,
                         Ans_ReadDb(ctx, header, static_cast<SCALE_LIST*>(p->slot[PS_SCALES]),
                                    Slot<ANS_DB>(PS_ANS_DB)));
        }
        if (!rc) rc = Seek(hdr.pos[PROJ_POS_END]);
        // Any failure to read or match the checksum counts as a header checksum error.
        if (!rc && io.ReadCS(hdrCs)) rc = Proj_SectionErrorCode(PROJ_SEC_CHECKSUM);
        if (!rc) {
            // The file is bound to the answers last, after the header checksum has held.
            Ans_MapDbFile(static_cast<ANS_DB*>(p->slot[PS_ANS_DB]), ctx);
            if (Pending(u)) rc = TopErr(u);
        }
        return rc;
    }

    // 8: the answer types of untyped written questions.
    int Classify() {
        // The display is ended before a dialog may open; clearing the flag keeps the destructor
        // from ending it twice.
        if (started) progress->EndFP();
        started = false;
        if (!OpenType_Untyped(nullptr).empty()) {
            const auto ask = ProjFile_Hooks().askWrittenTypes;
            if (!ask) return Fail(u, kSrcConvert, 0xD011);
            // The user's Cancel gives -1, which Proj_Convert20 treats like a failure, so the old
            // project comes back.
            if (!ask(window, nullptr, 0x20)) return -1;
        }
        return Pending(u) ? TopErr(u) : 0;
    }

    // 9: the upgrades of a converted project.
    int Upgrade(bool* repaired) {
        auto* docs = static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]);
        auto* store = static_cast<QST_STORE*>(p->slot[PS_QST_STORE]);
        if (!docs || !store) return 3;
        Proj_ConvertImplicitGrids(docs);
        pui::WaitCursor wait;
        Qst_DropPlaceholderScale(store);
        // Questions only another questionnaire uses are kept: the flag
        // comes before the first questionnaire orders the store.
        if (Proj_CountQstnrs(docs) > 1) docs->options |= DOCLIST_OPT_KEEP_UNUSED;
        int first = 0;
        if (Proj_NextDoc(docs, &first, DOC_QSTNR)) Proj_SetCurQstnr(docs, first);
        MakeEmpty(PS_TALLY);
        // Fills the slots that neither the file nor an earlier step has set, and stops at the
        // first pending error.
        for (int s = 0; !Pending(u) && s < PS_COUNT; ++s)
            MakeEmpty(PROJ_SLOT(s));
        if (!Pending(u)) Proj_EnsureDefaultReports(p);
        if (!Pending(u)) Qst_MarkAnswered(store);
        // A repair changes the questions themselves, so the caller marks the content as changed.
        if (!Pending(u)) *repaired = Grid_RepairAll(store) != 0;
        // The questionnaires became paged surveys: their page lists are
        // made from their tiles as they now stand, so that the file saved
        // next holds them.
        for (int n = 0; !Pending(u) && Proj_NextDoc(docs, &n, DOC_QSTNR);) {
            DOCUMENT* d = Proj_GetDoc(docs, n);
            WEB_SETTINGS* w = Doc_WebSettings(d);
            // Documents without web settings, not paged, or already having a page list are left as
            // they are.
            if (!w || !Doc_IsPagedSurvey(d) || Doc_GetPageList(d)) continue;
            if (Doc_BuildPageList(d)) w->flagsD |= WEB_D_REBUILD_PAGES;
        }
        return Pending(u) ? TopErr(u) : 0;
    }

    // Runs at the end of the inner block in Proj_Convert20, before a failed project's slots are
    // freed. The error state is put aside first so that the clean-up does not mix with the error
    // to be returned.
    ~Converter() {
        ProjErrAside aside(u);
        Ans_SetSourceMode(1);
        Gfx20_FreeList(&graphics);
        Fig_FreeOldTiles(&rptTiles);
        marks = FreeBlk(u, marks);
        if (started) progress->EndFP();
    }
};

} // namespace

// Builds the new text apart and resizes the block once at the end, so *text is intact until all is
// known. "Page &P of &N" has 13 characters and gives 5 + 3 + 4 + 3 = 15 bytes and a NUL. A '#'
// adds two bytes, an '&' pair one.
int Proj_ConvertOldVarCodes(char** text) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcVarCodes)) return TopErr(u);
    if (!text) return Fail(u, kSrcVarCodes, 0xD002);
    if (!*text) return 0;
    // The text ends at its NUL or at the end of its block.
    const long size = Size(u, *text);
    const char* in = *text;
    long n = 0;
    while (n < size && in[n])
        ++n;
    std::string out;
    out.reserve(size_t(n) + 16);
    for (long i = 0; i < n;) {
        const uint8_t c = uint8_t(in[i]);
        if (c == 0xFF) {
            // A code already embedded is copied whole; a damaged or cut one
            // is dropped.
            const int len = i + 1 < n ? PtcCodeByteLen(uint8_t(in[i + 1])) : -1;
            if (len > 0 && i + len <= n) out.append(in + i, size_t(len));
            // For a damaged code only the 0xFF goes; the bytes after it are looked at again as
            // ordinary text.
            i += len > 0 && i + len <= n ? len : 1;
        } else if (c == '#') {
            PutCode(out, 1);
            ++i;
        } else if (c == '&' && i + 1 < n && EscapeCode(in[i + 1])) {
            PutCode(out, EscapeCode(in[i + 1]));
            i += 2;
        } else {
            // An '&' at the end or before an unknown letter lands here alone, and the next
            // character is judged by itself: "&#" gives '&' and then the page code.
            out += char(c);
            ++i;
        }
    }
    // Reached for an empty text or one made up only of dropped bytes.
    if (out.empty()) return 0;
    char* grown = ReSizeBlk(u, *text, long(out.size()) + 1);
    // An error the utility has already raised is passed on; otherwise a new one is raised.
    if (!grown) return Pending(u) ? Leave(u, kSrcVarCodes) : Fail(u, kSrcVarCodes, 0xD012);
    std::memcpy(grown, out.data(), out.size());
    grown[out.size()] = 0;
    *text = grown;
    return 0;
}

char* Proj_FindTextVia(const void* object, const char* text, const char* searched, int ignoreCase) {
    if (!object) return nullptr;
    MORVELL_UTIL* u = nullptr;
    // The object's type is not known here, so the pointer is copied out bytewise. It must be the
    // first field, as in DATA_PIPE; a null one gives no match.
    std::memcpy(&u, object, sizeof u);
    return u ? u->StrStr(text, searched, ignoreCase) : nullptr;
}

int Proj_Convert20(PROJECT* p, RCD_FILE* ctx, void* window) {
    MORVELL_UTIL* u = p ? p->util : Util();
    if (Refuse(u, kSrcConvert)) return TopErr(u);
    if (!p || !ctx || !ctx->hFile) {
        // The file is closed on this path too, even when only the project is missing.
        if (ctx && ctx->hFile) Proj_RcdFileClose(ctx);
        return Fail(u, kSrcConvert, 0xD005);
    }
    // The project that was open is put aside until the new one is complete.
    PROJECT old = *p;
    const uint16_t oldChanges = ProjFile_ChangeBits();
    std::memset(p->slot, 0, sizeof p->slot);
    bool repaired = false;
    int rc = 0;
    {
        Converter c(p, ctx, window);
        rc = c.ReadHeader();
        if (!rc) rc = c.MakeHistory();
        if (!rc) rc = c.ReadBody();
        if (!rc) rc = c.Classify();
        if (!rc) rc = c.Upgrade(&repaired);
        // Has to be done inside the block, while the converter's header still exists.
        if (!rc) ProjFile_SetOpenHeader(&c.hdr);
    }
    if (rc) {
        {
            // The answer database holds the file once bound; otherwise the
            // context does.
            ProjErrAside aside(u);
            // The half-built managers go before the old pointers are copied back; afterwards the
            // same call would free the old project.
            ProjFile_FreeSlots(p);
            if (ctx->hFile) Proj_RcdFileClose(ctx);
        }
        std::memcpy(p->slot, old.slot, sizeof p->slot);
        // Brings back exactly the change bits the old project had, dropping those set during the
        // attempt.
        Proj_ClearChanged();
        if (oldChanges) Proj_SetChanged(oldChanges);
        // A cancel or a plain file result, such as 12, is only returned; an error is reported when
        // one is pending.
        if (Pending(u)) Report(u, kSrcConvert, TopErr(u));
        return rc;
    }
    {
        ProjErrAside aside(u);
        // Closes the old project through the copy, and only now that the new one is complete.
        Proj_Close(&old, 1);
    }
    Proj_ClearChanged();
    // The converted project differs from the file it came from, so it counts as changed from the
    // start.
    Proj_SetChanged(PROJ_CHG_OLD_REV | PROJ_CHG_STRUCT);
    if (repaired) Proj_SetChanged(PROJ_CHG_CONTENT);
    return Leave(u, kSrcConvert);
}
