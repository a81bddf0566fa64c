// The figure clipboard record, the figure picture and the figure text
// (layouts in figclip.h).
#include "report_render/figclip.h"

#include <cstring>

#include "answers/formsel.h"
#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "project/doclist.h"
#include "project/pagearr.h"
#include "project/project.h"
#include "report/fig_file.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/fillset.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpton.h"
#include "report_render/figdraw.h"
#include "report_render/figdraw_datatbl.h"
#include "report_render/line_list.h"
#include "report_render/rpt_table.h"
#include "report_render/rr_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_paste.h"
#include "tiles/tile_stream.h"
#include "util/paint.h"

using namespace rrutil;

namespace {

enum : uint16_t {
    kSrcSize = 0x6288,
    kSrcWrite = 0x6289,
    kSrcRead = 0x628A,
    kSrcDib = 0x6295,
    kSrcText = 0x6297,
};

constexpr int kMalformed = -2;

bool IsFull(uint32_t format) {
    return format == Clip_FullFormat();
}

// A null text counts as an empty one: null takes 1 byte, "abc" takes 4. PutText writes the same
// number of bytes, and the two must stay in step or a record outgrows the size announced for it.
int TextSize(const char* s) {
    return (s ? int(std::strlen(s)) : 0) + 1;
}

void PutText(uint8_t** cursor, const char* s) {
    const size_t n = s ? std::strlen(s) : 0;
    if (n) std::memcpy(*cursor, s, n);
    (*cursor)[n] = 0;
    *cursor += n + 1;
}

// What a paste added to the project's report lists: a record that fails
// part-way takes out again what its earlier blocks pasted (all of it was
// appended, so the tails go, the referring kinds first).
struct PastedTails {
    int banners, groups, rescales, selects;

    // One overload per list kind lets the generic drop in TakeOut count each list by its type; a
    // missing list counts as 0.
    static int Count(const BANNER_LIST* l) { return l ? l->count : 0; }
    static int Count(const QGROUP_LIST* l) { return l ? l->count : 0; }
    static int Count(const RESCALE_LIST* l) { return l ? l->count : 0; }
    static int Count(const FORM_SEL_LIST* l) { return l ? l->count : 0; }

    // Records the four list lengths, so an instance has to be made before the first nested paste;
    // entries already there at that moment are never taken out.
    PastedTails()
        : banners(Count(BannerList_ProjectList())), groups(Count(QGroup_ProjectList())),
          rescales(Count(Rescale_ProjectList())), selects(Count(FormSel_ProjectList())) {}

    // Deletes from the highest number down to the recorded length: with 5 banners before and 7
    // now, number 7 goes and then 6, so the numbers still to be deleted do not shift.
    void TakeOut() const {
        ErrAside aside;
        MORVELL_UTIL* u = U();
        auto drop = [&](auto* list, int keep, auto del) {
            for (int n = Count(list); list && n > keep; --n) {
                del(list, n);
                // A delete that fails is cleared and passed over. The loop counts n down itself
                // instead of asking the list again, so it ends even when an entry stays.
                if (Pending(u)) u->ErrStat_Clear(3);
            }
        };
        drop(BannerList_ProjectList(), banners,
             [](BANNER_LIST* l, int n) { BannerList_Delete(l, n); });
        drop(QGroup_ProjectList(), groups, [](QGROUP_LIST* l, int n) { QGroup_Delete(l, n, 1); });
        drop(Rescale_ProjectList(), rescales, [](RESCALE_LIST* l, int n) { Rescale_Delete(l, n); });
        drop(FormSel_ProjectList(), selects, [](FORM_SEL_LIST* l, int n) { FormSel_Delete(l, n); });
    }
};

// Null when there is no project or it has no document list; TileFigure accepts that null and
// answers null in turn.
DOCUMENT* DocOf(int doc) {
    PROJECT* p = Proj_Get();
    auto* l = p ? static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
    return l ? Proj_GetDoc(l, doc) : nullptr;
}

// The figure tile at pos of the document's body list and its figure.
FIGURE* TileFigure(const FIG_LIST* list, DOCUMENT* d, int pos, TILE_REF* ref) {
    if (!d || !d->body || !Tile_GetRef(d->body, ref, pos, nullptr)) return nullptr;
    const int kind = Tile_GetKind(ref);
    // The kind is tested before the figure number is asked for, so a tile of another kind is never
    // looked up in the figure list.
    if (kind < TILE_KIND_FIG_TEXT || kind > TILE_KIND_FIG_LINE) return nullptr;
    return Fig_Get(list, Fig_GetTileFigNum(ref));
}

} // namespace

// ---- The record ----

int Fig_SizeClip(const FIG_LIST* list, uint32_t format, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSize)) return 0;
    if (!list) return Fail(u, kSrcSize, 0xD003), 0;
    const FIGURE* f = Fig_Get(list, n);
    if (!f) return Fail(u, kSrcSize, 0xD005), 0;
    if (!IsFull(format)) return 0;
    // The sum must follow Fig_ToClip block for block. A five-letter title without a caption gives
    // 74 + 6 + 1 = 81 bytes before the banner blocks.
    int size = kFigClipHeadSize + TextSize(f->title) + TextSize(f->caption);
    size += Banner_SizeClip(BannerList_ProjectList(), format, f->banner);
    // The own banner has no number in the project list, so -1 stands in its place; Fig_ToClip
    // passes the same.
    size += Banner_SizeClipOne(f->ownBanner, format, -1);
    size += Fig_SizeClipGroups(f->groups);
    size += Fig_SizeClipItemList(f->stubs, format);
    size += Fig_SizeClipItem(&f->item);
    return Leave(u, kSrcSize) ? 0 : size;
}

void Fig_ToClip(const FIG_LIST* list, uint32_t format, uint8_t** cursor, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWrite)) return;
    if (!list) return Report(u, kSrcWrite, 0xD003);
    if (!cursor || !*cursor) return Report(u, kSrcWrite, 0xD002);
    const FIGURE* f = Fig_Get(list, n);
    if (!f) return Report(u, kSrcWrite, 0xD005);
    if (!IsFull(format)) return;
    uint8_t rec[kFigRcdSize];
    Fig_EncodeRcd(*f, rec);
    Clip_WriteTagged(cursor, kFigClipTag, int16_t(n), kFigRcdSize, rec);
    PutText(cursor, f->title);
    PutText(cursor, f->caption);
    // Each block is written only while no error is pending. After a failure the remaining blocks
    // are skipped and the cursor stands behind an incomplete record, so a caller has to look at
    // the error state before using the bytes.
    if (!Pending(u)) Banner_ToClip(BannerList_ProjectList(), format, cursor, f->banner);
    if (!Pending(u)) Banner_ToClipOne(f->ownBanner, format, cursor, -1);
    if (!Pending(u)) Fig_GroupsToClip(f->groups, cursor);
    if (!Pending(u)) Fig_ItemListToClip(f->stubs, format, cursor);
    if (!Pending(u)) Fig_ItemToClip(&f->item, cursor);
    Leave(u, kSrcWrite);
}

// Reads the blocks in the order Fig_ToClip wrote them into a local figure, and inserts that figure
// only when the whole record has been read. Each failure after the fixed head goes through fail(),
// which undoes the nested pastes.
int Fig_FromClip(FIG_LIST* list, uint32_t format, const uint8_t** cursor, const FIG_PASTE_CTX* ctx,
                 char* msg) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRead)) return -1;
    if (!list) return Fail(u, kSrcRead, 0xD003), -1;
    if (!ctx || !ctx->window) return Fail(u, kSrcRead, 0xD001), -1;
    if (!cursor || !*cursor || !ctx->end) return Fail(u, kSrcRead, 0xD002), -1;
    if (!IsFull(format)) return Fail(u, kSrcRead, 0xD005), -1;
    // Reading moves in.p alone; the caller's cursor is set after the insert has succeeded, which
    // is what leaves it in place on failure.
    ClipIn in{*cursor, ctx->end};
    uint8_t rec[kFigRcdSize];
    int16_t number = 0;
    if (!Clip_ReadTagged(&in.p, in.end, kFigClipTag, &number, kFigRcdSize, rec)) return kMalformed;
    FIGURE fig;
    Fig_Init(&fig);
    Fig_DecodeRcd(rec, fig);
    // The utility pointer means something only in the running program, so it is set here and not
    // taken from the record.
    fig.item.util.m_pUtil = u;
    // Done before any block is read, so that fail() frees only what the reads below have put into
    // the figure.
    Fig_DetachContents(&fig);
    // kFigTypeCount is 11: types 0 to 10 pass, while -1 or 11 makes the record malformed. Nothing
    // has been pasted yet, so a plain return is enough.
    if (fig.type < 0 || fig.type >= kFigTypeCount) return kMalformed;

    // Must stand ahead of Banner_FromClip, the first call that can add to the project's lists.
    const PastedTails before;
    auto fail = [&](int r) {
        {
            // The inner block ends this guard before TakeOut opens its own.
            ErrAside aside;
            Fig_FreeContents(&fig);
        }
        before.TakeOut();
        // A nested reader's own failure stays on the stack; malformed data
        // leaves nothing there.
        if (r == kMalformed && Pending(u)) u->ErrStat_Clear(3);
        return r;
    };
    fig.title = in.Str(kFigClipTitleMax);
    if (in.ok) fig.caption = in.Str(kFigCaptionMax);
    if (!in.ok || Pending(u)) return fail(kMalformed);

    int r = Banner_FromClip(BannerList_ProjectList(), format, &in.p, in.end, 0, 1, ctx->window);
    if (r < 0) return fail(r);
    if (Pending(u)) return fail(-1);
    // The number in the record belongs to the project it was copied from; the one the paste
    // returned replaces it.
    fig.banner = int16_t(r);

    BANNER* own = nullptr;
    int ownNumber = 0;
    r = Banner_ReadClipOne(format, &in.p, in.end, &own, &ownNumber, ctx->window);
    // Stored before the result is tested, so that fail() also frees a banner that was handed over
    // by a failed read. Groups, stubs and the item follow the same order.
    fig.ownBanner = own;
    if (r < 0) return fail(r);
    if (own) own->flags |= BANNER_OVERALL;

    const FIG_PASTE_CTX inner{in.end, ctx->target, ctx->window};
    FIG_GROUPS* groups = nullptr;
    r = Fig_GroupsFromClip(&in.p, &groups, &inner);
    fig.groups = groups;
    if (r < 0) return fail(r);
    FIG_ITEM_LIST* stubs = nullptr;
    // With an error pending the read is skipped and r keeps its earlier non-negative value; the
    // Pending test after the item then turns that into -1.
    if (!Pending(u)) r = Fig_ItemListFromClip(format, &in.p, &stubs, &inner);
    fig.stubs = stubs;
    if (r < 0) return fail(r);
    FIG_ITEM item = fig.item;
    if (!Pending(u)) r = Fig_ItemFromClip(&item, &in.p, &inner);
    fig.item = item;
    if (r < 0) return fail(r);
    if (Pending(u)) return fail(-1);

    // Asked only after the whole record has been read, so malformed data answers -2 without a
    // message about the limit.
    if (App_CheckObjLimit(ctx->window, kObjKindFigure, nullptr, msg) || Pending(u)) return fail(-1);
    fig.flags &= ~FIG_MARK;
    const int at = Fig_Insert(list, &fig, 0, 0);
    if (at <= 0) return fail(-1);
    // The local figure lets go of its contents only after a successful insert; until then fail()
    // still has to free them.
    Fig_DetachContents(&fig);
    *cursor = in.p;
    return at;
}

// ---- Picture and text ----

int Fig_MakeDib(const FIG_LIST* list, int doc, int pos, void** bits, long* bitsSize,
                BITMAPINFO** info, int* infoSize) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDib)) return 0;
    if (!bits || !info) return Fail(u, kSrcDib, 0xD001), 0;
    DOCUMENT* d = DocOf(doc);
    TILE_REF ref;
    FIGURE* fig = TileFigure(list, d, pos, &ref);
    if (!fig) return 0;
    // The painter refuses what is not laid out: nothing to draw yet.
    if (Tile_GetUpdFlags(&ref) || Proj_IsChanged(PROJ_CHG_STRUCT)) return 0;
    TILE_POS piece{};
    if (!Doc_TilePieceRect(d, 0, &piece, &ref, nullptr)) return 0;
    PRINTPAINT* painter = nullptr;
    const DOCRECT area{piece.page, piece.left, piece.top, piece.right, piece.bottom};
    if (!CreateDib(u, &painter, area, kFigDibDpi, 1)) {
        // A failed CreateDib can still leave a painter block behind, which is freed here because
        // EndDib is not reached.
        if (painter) {
            ErrAside aside;
            u->ShoFree(reinterpret_cast<void**>(&painter));
        }
        return Leave(u, kSrcDib), 0;
    }
    RPT_FILLS* fills = Doc_GetFillSet(d);
    painter->fills = fills;
    painter->facePrefs = &d->faces;
    // The fill set says whether the report fills in colour; the bitmap is a
    // colour one either way.
    painter->colour = fills ? (fills->fillFlags & 1) : 1;
    // Painting runs inside the report-on bracket, and the end call follows directly, whatever
    // FigDraw_Paint answered.
    RptOn_BeginLayout(d);
    const int problem = FigDraw_Paint(fig, painter, pos, doc);
    RptOn_EndLayout(d);
    painter->colour = 1;
    long n = 0;
    int hn = 0;
    if (!Pending(u) && problem == 0) {
        EndDib(&painter, 0, bits, &n, info, &hn);
    } else {
        // Painting failed: the bitmap goes without its bits.
        ErrAside aside;
        // EndDib is called on this path too, to finish the painter; its bits and header go into
        // locals and are freed, so the caller's pointers are not written.
        void* b = nullptr;
        BITMAPINFO* h = nullptr;
        EndDib(&painter, 0, &b, nullptr, &h, nullptr);
        if (b) u->ShoFree(&b);
        if (h) u->ShoFree(reinterpret_cast<void**>(&h));
    }
    if (Leave(u, kSrcDib) || n <= 0 || hn <= 0) return 0;
    if (bitsSize) *bitsSize = n;
    if (infoSize) *infoSize = hn;
    return int(n) + hn;
}

// Chooses by figure type, not tile kind. Charts fall to the default and write nothing, as does a
// tile whose line list or report table is absent.
void Fig_WriteBodyText(FIGURE* fig, DOCUMENT* d, TILE_REF* ref, VSTR* text) {
    if (!fig || !ref || !text) return;
    switch (fig->type) {
    case FIG_TYPE_TEXT:
        if (ref->lineList) LineList_WriteText(ref->lineList, text);
        break;
    case FIG_TYPE_TABLE: {
        // The table tallies its forms for the report's step: outside a
        // report-on run its run is begun here.
        const REPORT_ON* r = RptOn_OfDocument(d);
        // When calc is set a run is already under way, and whoever began it also ends it;
        // beginning and ending one here would close it too early for them.
        const bool bracket = !(r && r->calc);
        if (bracket) RptOn_BeginLayout(d);
        FigDraw_TableText(fig, d, ref, text);
        if (bracket) RptOn_EndLayout(d);
        break;
    }
    case FIG_TYPE_TABLE_BAR:
        if (ref->rptTable) RptTbl_WriteText(ref->rptTable, text);
        break;
    case FIG_TYPE_DATA_TABLE:
        // The option decides where the tile keeps its content: the form-list variant in the line
        // list, the grid variant in the report table.
        if (DataTbl_Options(ref) & DTBL_FORM_LIST) {
            if (ref->lineList) LineList_WriteText(ref->lineList, text);
        } else if (ref->rptTable) {
            RptTbl_WriteText(ref->rptTable, text);
        }
        break;
    default:
        break;
    }
}

int Fig_ToText(const FIG_LIST* list, int doc, int pos, VSTR* text) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcText)) return 0;
    if (!text) return Fail(u, kSrcText, 0xD001), 0;
    if (Proj_IsChanged(PROJ_CHG_STRUCT)) return 0;
    DOCUMENT* d = DocOf(doc);
    TILE_REF ref;
    FIGURE* fig = TileFigure(list, d, pos, &ref);
    if (!fig) return 0;
    // The problem is tested ahead of the update flags, so a tile with a problem gives its
    // bracketed text even while updates are pending.
    if (Fig_GetTileProblem(&ref)) {
        char problem[kFigProblemTextSize];
        FigDraw_ProblemText(fig, &ref, problem);
        text->AddStrs("[-- ", problem, " --]\r\n");
    } else if (!Tile_GetUpdFlags(&ref)) {
        Fig_WriteBodyText(fig, d, &ref, text);
    }
    if (Leave(u, kSrcText)) return 0;
    // Counts the whole buffer, including what the caller already had in it: 20 characters before
    // and 30 appended give 51.
    return text->nLength > 0 ? int(text->nLength) + 1 : 0;
}

int Fig_FillLangLabels(int, int, int) {
    return 0;
}

// ---- The tile engine's members ----

void FigClip_FillClipHooks(TILE_CLIP_HOOKS* h) {
    // The hooks receive no list, so each one fetches the project's figure list when it is called;
    // a list stored at fill time could go stale.
    h->figSize = [](int n) { return Fig_SizeClip(Fig_ProjectList(), Clip_FullFormat(), n); };
    h->figWrite = [](uint8_t** cursor, int n) {
        Fig_ToClip(Fig_ProjectList(), Clip_FullFormat(), cursor, n);
    };
    h->figPaste = [](const uint8_t** cursor, const uint8_t* end, char* msg) {
        FIG_LIST* l = Fig_ProjectList();
        // Without a figure list or a main window the hook gives the same -2 as for a malformed
        // record, and the cursor stays.
        if (!l) return -2;
        pui::Wnd* w = App_GetMainFrame();
        if (!w) return -2;
        const FIG_PASTE_CTX ctx{end, nullptr, w};
        return Fig_FromClip(l, Clip_FullFormat(), cursor, &ctx, msg);
    };
}

void FigClip_FillPasteHooks(TILE_PASTE_HOOKS* h) {
    // The length is dropped; a caller sees from buf whether anything was appended.
    h->figText = [](int doc, const TILE_REF*, int index, VSTR* buf) {
        Fig_ToText(Fig_ProjectList(), doc, index, buf);
    };
    h->figDib = [](int doc, const TILE_REF*, int index, void** bits, int32_t* bitsSize,
                   void** header, int32_t* headerSize) {
        // Locals bridge the differing integer and pointer types. They start at zero, so when no
        // picture is made the caller receives a null header and two zero sizes.
        long n = 0;
        int hn = 0;
        BITMAPINFO* info = nullptr;
        const int r = Fig_MakeDib(Fig_ProjectList(), doc, index, bits, &n, &info, &hn);
        *header = info;
        *bitsSize = int32_t(n);
        *headerSize = hn;
        return r > 0;
    };
}
