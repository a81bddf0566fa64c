/*
 * Carries out edits of a document and keeps its automatic content (titles, logos, headers and
 * footers, welcome and thanks screens) in step with a DOC_AUTO_CONTENT record. Doc_EditBegin makes
 * a working document and fills the record from its tiles; Doc_EditApply moves the working document
 * into the list and turns the record back into tiles; Doc_EditEnd frees both. Automatic tiles are
 * recognised by the automatic type stored in them. Errors collect in one shared utility record, so
 * loops that change tiles stop when Pending reports one. Doc_CheckLoginQsts must run before
 * Doc_ApplyLoginQsts and Doc_AutoApplyScreens, which delete the tiles it finds.
 */
#include "project/newdoc.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pmlformat/pml_uid.h"
#include "project/docaccess.h"
#include "project/curqst.h"
#include "project/docformat.h"
#include "project/docops.h"
#include "project/docview.h"
#include "project/kiosk.h"
#include "project/logins.h"
#include "project/pagecmd.h"
#include "project/picture.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "project/sites.h"
#include "project/webtheme.h"
#include "questionnaire/qst_pwd.h"
#include "questionnaire/qst_roles.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "tiles/skip.h"
#include "tiles/tile_access.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_number.h"
#include "util/hook_call.h"

using namespace projutil;

namespace {

enum : uint16_t {
    kSrcApplyTile = 0xD1E5,
    kSrcApplyTitle = 0xD1E6,
    kSrcApplyHdrFtr = 0xD1E7,
    kSrcApplyScreens = 0xD1E8,
    kSrcApplyPaged = 0xD1E9,
    kSrcReadTitle = 0xD1EA,
    kSrcReadHdrFtr = 0xD1EB,
    kSrcReadScreens = 0xD1EC,
    kSrcReadLogins = 0xD1ED,
    kSrcTakeEdits = 0xD1EE,
};

// Stands for a value not set: View and TakeLogo give it for a missing style or picture size, and
// SetStyle then leaves the tile's style alone.
constexpr int16_t kAuto = -32767;
constexpr int kScreenMargin = 1080;
// Bits of the questionnaire settings' flags. Doc_AutoReadScreens sets them from the tiles it
// finds; converting the content to ordinary tiles or going over to a paged survey clears them.
constexpr uint16_t kWelcomePage = 1u << 5, kThanksPage = 1u << 6;

// Ends with an empty line because one of the two texts below is put after it, by medium.
constexpr const char* kPlaceholder =
    "Start your own survey by inserting your first question, grid or graphic below this "
    "placeholder tile, then delete this tile.  Add more questions between the Welcome and Thanks "
    "screens normally.\r\n\r\n";
constexpr const char* kPlaceholderWeb =
    "Use more page breaks where needed for skips, branches and breaking up very long "
    "questionnaires.";
constexpr const char* kPlaceholderKiosk =
    "Use more page breaks where needed for skips, branches and to limit screen scrolling.";
// Doc_StarterTextPage finds a starter page by the first line of its text. With a changed first
// line it no longer finds tiles made with the old one.
constexpr const char* kWelcomeText =
    "Welcome to the ??? survey!\r\n\r\nWe value your input. Instructions, etc...";
constexpr const char* kThanksText =
    "Thanks for taking the ??? survey!\r\n\r\nThe results will be published/used to/etc...";

MORVELL_UTIL* U() {
    return DocSet_Util();
}

// Takes width bits of word from bit at. The default title flags are 36 (bits 2 and 5), so Bits(36,
// 2, 2) is 9 & 3 = 1, centred. The width must stay below 32.
int Bits(uint32_t word, int at, int width) {
    return int((word >> at) & ((1u << width) - 1));
}

// ---- Kinds of documents ----
bool IsReport(const DOCUMENT* d) {
    return Doc_Kind(d) == DOC_RPT;
}
bool IsPaperQstnr(const DOCUMENT* d) {
    return Doc_Kind(d) == DOC_QSTNR && d->qstnr && !d->qstnr->web && !d->qstnr->kiosk;
}
bool IsScreenSurvey(const DOCUMENT* d) {
    // A web survey in paged mode is not counted as a screen survey; it goes through
    // Doc_AutoApplyPaged and Doc_AutoReadLogins instead.
    return Doc_Kind(d) == DOC_QSTNR && d->qstnr &&
           (d->qstnr->kiosk || (d->qstnr->web && !Doc_IsPagedSurvey(d)));
}
bool IsWeb(const DOCUMENT* d) {
    return d->qstnr && d->qstnr->web;
}

// The skips of a questionnaire whose medium is now the one its settings
// give, for one that was paper (with tiles) or a paged survey: they do not
// survive a change between paper and screens, nor the end of a paged survey.
// Kept as the document becomes a paged survey they still go from tiles: its
// next layout turns them into skips from pages, as for skips read. keep:
// they stay whatever the change.
void CarrySkips(DOCUMENT* d, int wasPaper, int wasPaged, int keep) {
    if (!d->body || !Skip_HasAny(d->body)) return;
    const WEB_SETTINGS* web = d->qstnr ? d->qstnr->web : nullptr;
    const bool screen = web || (d->qstnr && d->qstnr->kiosk);
    // The first comparison is true exactly when the medium changed sides: paper before and screens
    // now (1 and true), or screens before and paper now (0 and false). Paper that stays paper
    // gives 1 and false and keeps its skips.
    if (!keep &&
        ((wasPaper != 0) == screen || (wasPaged && (!web || Web_SurveyMode(web) == WEB_MODE_PERL))))
        Skip_FreeAll(d->body);
    else if (!wasPaged && Doc_IsPagedSurvey(d))
        d->viewFlags |= DOC_VIEW_SKIPS_TO_PAGES;
}

// ---- Tiles ----
int AutoTypeAt(TILE_LIST* list, int n) {
    // Gives 0 for a tile that cannot be had as well as for an ordinary tile, so callers may test
    // any place.
    TILE_REF r = {};
    if (!Tile_GetRef(list, &r, n, nullptr)) return 0;
    return Tile_GetAutoType(&r);
}

TILE_GRAPHIC* GraphicOf(TILE_REF* r) {
    return r->graphic;
}

// A graphic's text style, written as it is (the styles are the project's).
void SetStyle(TILE_REF* r, int style) {
    if (TILE_GRAPHIC* g = GraphicOf(r))
        if (style != kAuto && style > 0) g->textStyle = int16_t(style);
}

// Titles, their underlines and intros are at numbering level 0 (not
// numbered).
void SetNumberLevel0(TILE_REF* r) {
    // Without this the document's automatic numbering could count these tiles along with its own.
    Tile_SetAutoNumLevel(r, 0, 0);
}

// Inserts a new tile of the kind at pos of the list; the reference then
// borrows the inserted tile. 0 after an error.
int InsertTile(DOCUMENT* d, TILE_LIST* list, int kind, int pos, TILE_REF* out) {
    TILE_REF r;
    Tile_NewRef(&r, kind, 1, d, Qst_ProjectStore());
    if (Pending(U())) return 0;
    // The page graphics go along as the second list, except when they are themselves the list
    // being changed.
    TILE_LIST* pg = list == d->pageGraphics ? nullptr : d->pageGraphics;
    int at = Tile_Insert(list, &r, pos, 0, pg, d->owner, 0, 1);
    // A failed insertion leaves the new tile's record with the reference, so it is freed here.
    // After a successful one it belongs to the list.
    if (!at) {
        Tile_ClearRef(&r, 1);
        return 0;
    }
    // Fetched again by its place, so that the caller changes the tile in the list and not the
    // reference it was made from. After a failure out is not filled.
    Tile_GetRef(list, out, at, Qst_ProjectStore());
    return at;
}

void DeleteTile(DOCUMENT* d, TILE_LIST* list, int n) {
    Tile_Delete(list, n, list == d->pageGraphics ? nullptr : d->pageGraphics, d->owner, 1);
}

// Deletes every automatic tile of the list and the extra tile, from the last
// index down.
void DeleteAutoTiles(DOCUMENT* d, TILE_LIST* list, int extra) {
    // Going down keeps the places still to be visited, and extra, valid: with 5 tiles and extra 2,
    // deleting tile 4 does not move tile 2. An extra of 0 matches no tile.
    for (int n = list->count; n >= 1 && !Pending(U()); n--)
        if (AutoTypeAt(list, n) != 0 || n == extra) DeleteTile(d, list, n);
}

char* Dup(const char* text) {
    // An empty text is held as null, the same as no text, which is why HasText and a null test
    // agree on texts stored this way.
    return text && *text ? DupStr(U(), text) : nullptr;
}
// The record lies in a 4-byte aligned heap block: its text fields are
// replaced by value, never through their addresses.
char* Replaced(char* old, const char* text) {
    // The old block goes first, so text must not point into it.
    FreeBlk(U(), old);
    return Dup(text);
}
bool HasText(const char* t) {
    return t && *t;
}

// The logo's number in the project's picture list (the picture service of
// the web themes adds it, reusing an equal one); 0 when it has none.
void FreeLogo(DOC_AUTO_CONTENT* a, uint16_t src) {
    // Freed through a local copy of the pointer, as the record is packed. Clearing the field makes
    // another call harmless.
    void* pic = a->logoPic;
    if (pic) Hook_Call(src, Web_PicOps().free, &pic);
    a->logoPic = nullptr;
}

int PictureNumber(const DOC_AUTO_CONTENT* a, uint16_t src) {
    // The record is packed: its pointer is handed on as a value of its own.
    void* pic = a->logoPic;
    // May add the picture to the project's list, so call it just for a logo that is to be shown.
    return pic ? Hook_Call(src, Web_PicOps().addToList, pic) : 0;
}

// A title-like tile: text, style, box, background, alignments.
void ApplyTitleLike(DOCUMENT* d, TILE_REF* r, const char* text, int style, bool boxed,
                    uint32_t colour, int align) {
    // A null text leaves the tile's present text in place.
    if (text) Tile_SetGraphicText(r, text);
    SetStyle(r, style);
    // Outline 2 is the mark of a box; View reads it back as boxed.
    Tile_SetOutline(r, boxed ? 2 : 0, 0);
    Tile_SetLineStyle(r, boxed ? 2 : 0, 0);
    // White is the value to compare with if the document gives no background. The last argument
    // below tells whether the tile's colour differs from the document's.
    uint32_t back = 0xFFFFFF;
    Doc_GetBackColor(d, &back);
    Tile_SetBackColor(r, colour, 0, colour != back);
    Tile_SetTextAlign(r, align & 3);
    Tile_SetHAlign(r, align & 3, 0);
    Tile_SetDownFromTop(r, kAuto);
}

// The access question of a "Welcome Password" tile.
void ApplyAccessQuestion(DOC_AUTO_CONTENT* a, TILE_REF* r) {
    // Works in four steps: note the tile's place, find or make the question, give it the prompt
    // and label, then fetch the tile again and link it. The tile must be a question tile; a text
    // tile is reported as an error.
    MORVELL_UTIL* u = U();
    QST_STORE* s = Qst_ProjectStore();
    if (!s || !r->qst) return Report(u, kSrcApplyTile, 0xD011);
    // Making the question and its texts tells the tile lists, which may move
    // the tile's record: the tile is looked up again by its place after.
    int at = 0;
    // Compares the addresses of the tiles' question parts to find the place of r. It stays 0 when
    // the reference has no list, and r is then used as it is.
    for (int n = 1; r->list && n <= r->list->count && !at; n++) {
        TILE_REF t = {};
        if (Tile_GetRef(r->list, &t, n, s) && t.qst == r->qst) at = n;
    }
    // Scale 3 is the fallback; Doc_AutoApplyScreens also uses it and checks that it is a written
    // one.
    const int scale = a->accessScale > 0 ? a->accessScale : 3;
    const bool hadPwd = s->pwd && (s->pwd->flags & PWD_ACTIVE) && s->pwd->question > 0;
    int q = a->accessQst;
    // The record's own question comes first, then the question of the project's active password
    // setting, and a new one last. Bit 8 of the access flags asks for a new one even when the
    // project has a password question.
    if (q <= 0) {
        if (!hadPwd || (a->accessFlags & (1u << 8))) {
            QST_RCD rcd;
            Qst_Init(&rcd);
            GetMorvellUID(rcd.uid);
            rcd.scale = int16_t(scale);
            // Appended without the insertion notice: that notice takes the
            // tile lists' question tiles of number 0 for tiles of a deleted
            // question, and this tile has no question yet. Nothing needs
            // renumbering after the last question.
            q = Qst_Insert(s, &rcd, 0, 1);
            // Without a number the store did not take the question, so its members are freed here
            // and the tile stays unlinked.
            if (!q) return Qst_FreeMembers(&rcd);
            Proj_NotifyItemChanged(KIND_QST, q);
        } else {
            q = s->pwd->question;
            Qst_Get(s, q)->scale = int16_t(scale);
        }
        // Kept in the record, so that applying it again uses this question and does not make
        // another.
        a->accessQst = int16_t(q);
    }
    // Without a password setting in the project none is made here: the
    // value is the user's to give where the survey is published (its
    // Password page), never one made up that nobody was shown, which would
    // stop every respondent.
    QST_RCD* qr = Qst_Get(s, q);
    if (!qr) return;
    const char* prompt = a->accessPrompt ? a->accessPrompt : "";
    Qst_SetText(qr, prompt, 0);
    // A question with this flag keeps its report label. Otherwise the label becomes the prompt,
    // cut to 200 characters.
    if (!(qr->flags & QST_F_LABEL_FLAG)) {
        char label[201];
        std::snprintf(label, sizeof label, "%s", prompt);
        Qst_SetRptLabel(qr, label, 0);
    }
    if (at && !Tile_GetRef(r->list, r, at, s)) return;
    if (!r->qst) return;
    r->qst->qstNum = int16_t(q);
    // Bits 3 to 7 hold the answer layout. Only 3 and 16 are accepted; anything else becomes 16 for
    // a scale with a pattern and 3 for one without. Layout 16 is stored as 16 << 3 = 128.
    int layout = Bits(a->accessFlags, 3, 5);
    if (layout != 3 && layout != 16) {
        const SCALE_RCD* sc = Qst_GetScale(s, q);
        const bool pattern = sc && sc->pattern && *sc->pattern;
        layout = pattern ? 16 : 3;
        // The entry width is set when layout 3 is chosen here; a tile that already had layout 3
        // keeps its width.
        if (layout == 3 && r->tail) r->tail->entryWidth = 2000;
        a->accessFlags = uint16_t((a->accessFlags & ~(31u << 3)) | (uint32_t(layout) << 3));
    }
    if (r->ans) r->ans->flags = uint16_t((r->ans->flags & ~31u) | uint32_t(layout));
    if (a->accessStyle > 0) r->para->textStyle = a->accessStyle;
}

// The convert flag of the group that owns the type.
bool Converts(const DOC_AUTO_CONTENT* a, int type) {
    // A converted tile gets automatic type 0 in Doc_AutoApplyTile. It is an ordinary tile from
    // then on, and later reads and deletions of automatic tiles pass it by.
    switch (type) {
    case AUTO_TITLE:
    case AUTO_TITLE_UNDER:
        return a->titleFlags & 2;
    case AUTO_LOGO:
        return a->logoFlags & 8;
    case AUTO_REPORT_INTRO:
        return a->introFlags & 4;
    case AUTO_WELCOME_TITLE:
    case AUTO_WELCOME_PASSWORD:
    case AUTO_WELCOME_LOGO:
    case AUTO_WELCOME_UNDER:
        return a->welcomeFlags & 1;
    default:
        return a->thanksFlags & 1;
    }
}

// ---- Wanted lists ----
struct WANT {
    // The automatic type, by which MatchesAt knows a tile that is already there.
    int type;
    int kind; // tile kind of a new tile
};

// Makes the leading (or trailing) tiles of the body the wanted ones: kept in
// place when they already are, else all automatic tiles go and the wanted
// ones are inserted at positions 1, 2, ... The positions of the tiles
// applied, in the order of the list.
bool MatchesAt(TILE_LIST* body, int from, const std::vector<WANT>& want) {
    // The whole wanted run must lie inside the list: 2 wanted tiles from place 4 need at least 5
    // tiles.
    if (from < 1 || from + int(want.size()) - 1 > body->count) return false;
    for (size_t i = 0; i < want.size(); i++)
        if (AutoTypeAt(body, from + int(i)) != want[i].type) return false;
    return true;
}

void PlaceLogoAndTitle(DOC_AUTO_CONTENT* a, DOCUMENT* d, int logoAt, int titleAt, int align) {
    // Does nothing unless both tiles are there; a single one keeps the alignment Doc_AutoApplyTile
    // gave it.
    if (logoAt <= 0 || titleAt <= 0) return;
    TILE_REF logo = {}, title = {};
    Tile_GetRef(d->body, &logo, logoAt, nullptr);
    Tile_GetRef(d->body, &title, titleAt, nullptr);
    // Alignment 2 puts the logo at the left in its own width with the title beside it. Any other
    // value centres the logo on a line of its own with the title below. Doc_AutoReadTitle and
    // Doc_AutoReadScreens recover the choice from the title's beside setting.
    if (align == 2) {
        Tile_SetWidth(&logo, a->logoWidth);
        Tile_SetHAlign(&logo, 0, 0);
        Tile_SetBeside(&title, 1);
    } else {
        Tile_SetWidth(&logo, kAuto);
        Tile_SetHAlign(&logo, 1, 0);
        Tile_SetBeside(&title, 0);
    }
}

// The text tile of a welcome or thanks page of a paged survey.
int InsertTextTile(DOCUMENT* d, int pos, const char* text, int page) {
    // The tile is given no automatic type here, so it is the user's own from the start;
    // Doc_StarterTextPage can find it again by its text.
    TILE_REF r;
    if (!InsertTile(d, d->body, TILE_KIND_INLINE, pos, &r)) return 0;
    Tile_SetGraphicKind(&r, 0);
    Tile_SetGraphicText(&r, text);
    SetStyle(&r, 3);
    Tile_SetTextAlign(&r, 1);
    Tile_SetHAlign(&r, 1, 0);
    // The page list gives the page its tile, but the tile must carry the page number too.
    if (TILE_POS* p = Tile_GetPosPtr(&r)) p->page = page;
    return 1;
}

void SetMargins(DOCUMENT* d, int m) {
    for (int16_t& v : d->margin)
        v = int16_t(m);
}

void DeleteAllPageGraphics(DOCUMENT* d) {
    // A missing list counts as empty. The deletions run from the last tile so the remaining places
    // stay valid.
    TILE_LIST* pg = d->pageGraphics;
    for (int n = pg ? pg->count : 0; n >= 1 && !Pending(U()); n--)
        Tile_Delete(pg, n, nullptr, d->owner, 1);
}

} // namespace

// ---- The record ----

void Doc_AutoInit(DOC_AUTO_CONTENT* a) {
    // Overwrites all fields and frees nothing, so the record must be new or already emptied by
    // Doc_AutoFree.
    if (!a) return;
    *a = DOC_AUTO_CONTENT{};
    a->util.m_pUtil = U();
    // Bits 4 and 5 hold the logo's alignment; this is 1, centred.
    a->logoFlags = 1u << 4;
    a->logoWidth = a->logoHeight = kAuto;
    // Centred (bits 2 and 3) and with an underline (bit 5). Doc_AutoReadTitle has to clear the
    // underline again for a title found without one.
    a->titleFlags = (1u << 2) | (1u << 5);
    a->titleStyle = 10;
    a->titleColour = 0xFFFFFF;
    // Bit 2 asks for the band's line and bit 3 chooses the page value 0 for its tiles. Bit 0,
    // which switches the band on, stays clear.
    a->footer.flags = 4 | 8;
    a->footer.textStyle = 11;
    a->header.flags = 4 | 8;
    a->header.textStyle = 11;
    // Alignment in bits 1 and 2, here 1 for centred; the thanks flags use the same bits for their
    // title.
    a->welcomeFlags = 1u << 1;
    a->welcomeStyle = 10;
    a->welcomeColour = 0xFFDFDF;
    a->accessStyle = 3;
    // Bit 9 lets the first thanks tile start a new page.
    a->thanksFlags = (1u << 1) | (1u << 9);
    a->thanksStyle = 10;
    a->thanksColour = 0xFFDFDF;
    a->thanksMsgStyle = 3;
    a->introStyle = 6;
}

void Doc_AutoFree(DOC_AUTO_CONTENT* a) {
    // Frees what the record owns but not the record; FreeSet frees that block afterwards. The
    // emptied fields are null, so a second call does no harm.
    if (!a) return;
    MORVELL_UTIL* u = U();
    a->titleText = FreeBlk(u, a->titleText);
    a->welcomeTitle = FreeBlk(u, a->welcomeTitle);
    a->accessPrompt = FreeBlk(u, a->accessPrompt);
    a->thanksTitle = FreeBlk(u, a->thanksTitle);
    a->thanksMessage = FreeBlk(u, a->thanksMessage);
    a->introText = FreeBlk(u, a->introText);
    for (DOC_AUTO_BAND* b : {&a->footer, &a->header})
        for (int i = 0; i < 3; i++)
            b->text[i] = FreeBlk(u, b->text[i]);
    // The logo was taken when the title or the screens were read.
    FreeLogo(a, kSrcReadTitle);
}

// ---- One automatic tile ----

int Doc_AutoApplyTile(DOC_AUTO_CONTENT* a, DOCUMENT* d, TILE_REF* r, int type, int picture) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcApplyTile)) return TopErr(u);
    if (!a || !d || !r) return Fail(u, kSrcApplyTile, 0xD001);
    // The first switch settles whether this kind of document may hold the tile, the second fills
    // it in. A type neither knows is refused at the latest by the default of the second.
    bool ok;
    switch (type) {
    case AUTO_TITLE:
    case AUTO_LOGO:
    case AUTO_TITLE_UNDER:
        ok = IsPaperQstnr(d) || IsReport(d);
        break;
    case AUTO_REPORT_INTRO:
        ok = IsReport(d);
        break;
    default:
        ok = IsScreenSurvey(d);
        break;
    }
    if (!ok) return Fail(u, kSrcApplyTile, 0xD005);
    switch (type) {
    case AUTO_TITLE:
        // In the title flags bit 4 is the box and bits 2 and 3 the alignment; each group keeps
        // these at places of its own.
        ApplyTitleLike(d, r, a->titleText, a->titleStyle, a->titleFlags & 16, a->titleColour,
                       Bits(a->titleFlags, 2, 2));
        SetNumberLevel0(r);
        break;
    case AUTO_WELCOME_TITLE:
        ApplyTitleLike(d, r, a->welcomeTitle, a->welcomeStyle, a->welcomeFlags & 8,
                       a->welcomeColour, Bits(a->welcomeFlags, 1, 2));
        Tile_SetWidth(r, kAuto);
        break;
    case AUTO_THANKS_TITLE:
        ApplyTitleLike(d, r, a->thanksTitle, a->thanksStyle, true, a->thanksColour,
                       Bits(a->thanksFlags, 1, 2));
        Tile_SetWidth(r, kAuto);
        break;
    case AUTO_LOGO:
    case AUTO_WELCOME_LOGO:
    case AUTO_THANKS_LOGO:
        // Graphic kind 1 is a picture, 0 a text and 2 a line. The caller has already looked up the
        // picture's number in the project's list.
        Tile_SetGraphicKind(r, 1);
        Tile_SetPictureNum(r, picture);
        if (TILE_GRAPHIC* g = GraphicOf(r)) {
            g->picWidth = a->logoWidth;
            g->picHeight = a->logoHeight;
        }
        Tile_SetDownFromTop(r, kAuto);
        break;
    case AUTO_WELCOME_PASSWORD:
        // Bit 2 makes the password item a real question, for which r must be a question tile;
        // Doc_AutoApplyScreens inserts that kind. Without the bit the prompt is shown as plain
        // text.
        if (a->accessFlags & 4) {
            ApplyAccessQuestion(a, r);
        } else {
            Tile_SetGraphicText(r, a->accessPrompt ? a->accessPrompt : "");
            SetStyle(r, a->accessStyle);
            Tile_SetTextAlign(r, a->accessFlags & 3);
            Tile_SetHAlign(r, a->accessFlags & 3, 0);
        }
        break;
    case AUTO_THANKS_MESSAGE:
        Tile_SetGraphicText(r, a->thanksMessage ? a->thanksMessage : "");
        SetStyle(r, a->thanksMsgStyle);
        // The thanks message keeps its alignment in bits 3 and 4, apart from the title's in bits 1
        // and 2.
        Tile_SetTextAlign(r, Bits(a->thanksFlags, 3, 2));
        Tile_SetHAlign(r, Bits(a->thanksFlags, 3, 2), 0);
        break;
    case AUTO_REPORT_INTRO:
        Tile_SetGraphicText(r, a->introText ? a->introText : "");
        SetStyle(r, a->introStyle);
        Tile_SetTextAlign(r, Bits(a->introFlags, 3, 2));
        Tile_SetHAlign(r, Bits(a->introFlags, 3, 2), 0);
        SetNumberLevel0(r);
        break;
    case AUTO_TITLE_UNDER:
    case AUTO_WELCOME_UNDER:
    case AUTO_THANKS_UNDER:
        // An underline is a tile whose top edge is drawn and whose other edges are off.
        Tile_SetOutline(r, 1, 0);
        Tile_SetLineStyle(r, 0, 0);
        Tile_SetEdgeTop(r, 1, 0);
        Tile_SetEdgeRight(r, 0, 0);
        Tile_SetEdgeBottom(r, 0, 0);
        Tile_SetEdgeLeft(r, 0, 0);
        SetNumberLevel0(r);
        break;
    default:
        return Fail(u, kSrcApplyTile, 0xD005);
    }
    // Set last, after the tile has its content. Type 0 releases the tile from the automatic
    // content.
    Tile_SetAutoType(r, Converts(a, type) ? 0 : type);
    return Leave(u, kSrcApplyTile);
}

// ---- Groups ----

namespace {

// Applies the wanted list at the front of the body: in place when the body
// already starts with it, else after deleting every automatic tile (and the
// extra tile). positions receives each wanted tile's index.
void ApplyFront(DOC_AUTO_CONTENT* a, DOCUMENT* d, const std::vector<WANT>& want, int picture,
                int extra, std::vector<int>* positions) {
    TILE_LIST* body = d->body;
    positions->clear();
    // Tiles already standing in the wanted order are kept and just get their new content, so that
    // unchanged parts are not deleted and made again.
    if (!MatchesAt(body, 1, want)) {
        DeleteAutoTiles(d, body, extra);
        for (size_t i = 0; i < want.size() && !Pending(U()); i++) {
            TILE_REF r;
            // Inserting at 1, 2 and so on puts the tiles in the order of want, before everything
            // the user made.
            InsertTile(d, body, want[i].kind, int(i) + 1, &r);
        }
    }
    for (size_t i = 0; i < want.size() && !Pending(U()); i++) {
        TILE_REF r = {};
        // Fetched by place again for each tile, as applying one may change the list.
        Tile_GetRef(body, &r, int(i) + 1, Qst_ProjectStore());
        Doc_AutoApplyTile(a, d, &r, want[i].type, picture);
        positions->push_back(int(i) + 1);
    }
}

int IndexOfType(const std::vector<WANT>& want, int type) {
    // Counts from 1. For tiles at the front of the body this is also the tile's place; 0 means the
    // type is not wanted.
    for (size_t i = 0; i < want.size(); i++)
        if (want[i].type == type) return int(i) + 1;
    return 0;
}

} // namespace

int Doc_AutoApplyTitle(DOC_AUTO_CONTENT* a, DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcApplyTitle)) return TopErr(u);
    if (!a || !d || !d->body) return Fail(u, kSrcApplyTitle, 0xD001);
    if (!IsPaperQstnr(d) && !IsReport(d)) return Fail(u, kSrcApplyTitle, 0xD005);
    // Reports use a graphic tile kind of their own.
    const int kind = IsReport(d) ? TILE_KIND_RPT_GRAPHIC : TILE_KIND_INLINE;
    // The picture is looked up, and possibly added to the project's list, only when the logo is
    // wanted.
    const int picture = (a->logoFlags & 4) ? PictureNumber(a, kSrcApplyTitle) : 0;
    std::vector<WANT> want;
    // The order of these lines is the order of the tiles: logo, title, underline, intro. The logo
    // must come just before the title, since the title may be set beside it.
    if (picture > 0) want.push_back({AUTO_LOGO, kind});
    const bool title = HasText(a->titleText);
    if (title) want.push_back({AUTO_TITLE, kind});
    // An underline is made only together with a title.
    if (title && (a->titleFlags & 32)) want.push_back({AUTO_TITLE_UNDER, kind});
    if ((a->introFlags & 2) && HasText(a->introText)) want.push_back({AUTO_REPORT_INTRO, kind});
    std::vector<int> at;
    ApplyFront(a, d, want, picture, 0, &at);
    PlaceLogoAndTitle(a, d, IndexOfType(want, AUTO_LOGO), IndexOfType(want, AUTO_TITLE),
                      Bits(a->titleFlags, 2, 2));
    // The record learns the new places; a part that is not there gets 0.
    a->logoIndex = int16_t(IndexOfType(want, AUTO_LOGO));
    a->titleIndex = int16_t(IndexOfType(want, AUTO_TITLE));
    a->titleUnderIndex = int16_t(IndexOfType(want, AUTO_TITLE_UNDER));
    a->introIndex = int16_t(IndexOfType(want, AUTO_REPORT_INTRO));
    return Leave(u, kSrcApplyTitle);
}

int Doc_AutoApplyHdrFtr(DOC_AUTO_CONTENT* a, DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcApplyHdrFtr)) return TopErr(u);
    if (!a || !d || !d->pageGraphics) return Fail(u, kSrcApplyHdrFtr, 0xD001);
    // Bands are refused on a document with facing pages, whichever of the two is switched on.
    if ((d->flags & DOC_FACING) && ((a->header.flags | a->footer.flags) & 1))
        return Fail(u, kSrcApplyHdrFtr, 0xD011);
    TILE_LIST* pg = d->pageGraphics;
    // One part of a band together with the automatic type its tile gets.
    struct ELEMENT {
        DOC_AUTO_BAND* band;
        int e; // 0 line, 1-3 left, centre, right
        int type;
    };
    // Sorts the eight possible parts by whether they are wanted and whether the record knows a
    // tile for them: changed in place, deleted, or newly made. A part neither wanted nor present
    // needs nothing.
    std::vector<ELEMENT> update, make;
    std::vector<int> drop;
    for (DOC_AUTO_BAND* b : {&a->footer, &a->header}) {
        // A part's type is the band's line type plus its number, so the centre text of the header
        // is AUTO_HEADER_LINE + 2. Doc_AutoReadHdrFtr takes the types apart the same way.
        const int base = b == &a->footer ? AUTO_FOOTER_LINE : AUTO_HEADER_LINE;
        for (int e = 0; e < 4; e++) {
            // Bit 0 switches the whole band on. The line then depends on bit 2, and a text on not
            // being empty.
            const bool wanted =
                (b->flags & 1) && (e == 0 ? (b->flags & 4) : HasText(b->text[e - 1]));
            const int index = b->index[e];
            if (wanted && index > 0)
                update.push_back({b, e, base + e});
            else if (!wanted && index > 0)
                drop.push_back(index);
            else if (wanted)
                make.push_back({b, e, base + e});
        }
    }
    auto apply = [&](const ELEMENT& el, TILE_REF* r) {
        DOC_AUTO_BAND* b = el.band;
        if (el.e == 0) {
            Tile_SetGraphicKind(r, 2);
            if (TILE_GRAPHIC* g = GraphicOf(r)) g->height = 10;
        } else {
            Tile_SetGraphicKind(r, 0);
            Tile_SetGraphicText(r, b->text[el.e - 1]);
            SetStyle(r, b->textStyle);
            // Parts 1, 2 and 3 become the alignments 0, 1 and 2.
            Tile_SetTextAlign(r, el.e - 1);
            Tile_SetHAlign(r, el.e - 1, 0);
        }
        // A page graphic keeps its automatic type in bits 8 to 12 of its flags; a converted band
        // (bit 1) stores 0 there. Bit 3 of the band chooses the page value 0, otherwise -1.
        if (r->pageGraphic) {
            r->pageGraphic->flags = uint16_t((r->pageGraphic->flags & ~(31u << 8)) |
                                             (uint32_t((b->flags & 2) ? 0 : el.type) << 8));
            r->pageGraphic->pos.page = (b->flags & 8) ? 0 : -1;
        }
        Tile_SetUpdFlags(r, 4, 1);
    };
    // Changes come before the deletions, while the places in the record still hold.
    for (const ELEMENT& el : update) {
        TILE_REF r = {};
        if (!Tile_GetRef(pg, &r, el.band->index[el.e], nullptr)) continue;
        apply(el, &r);
    }
    // Sorted so the deletions run from the highest place down and do not move the ones still to
    // go.
    std::sort(drop.begin(), drop.end());
    for (auto it = drop.rbegin(); it != drop.rend() && !Pending(u); ++it)
        Tile_Delete(pg, *it, nullptr, d->owner, 1);
    // Deleting may have shifted the tiles, so the old places are dropped; the loop below stores
    // those of the tiles it makes.
    for (DOC_AUTO_BAND* b : {&a->footer, &a->header})
        for (int16_t& index : b->index)
            index = 0;
    for (const ELEMENT& el : make) {
        TILE_REF r;
        const int at = InsertTile(d, pg, TILE_KIND_PAGE_GRAPHIC, pg->count + 1, &r);
        if (!at) break;
        apply(el, &r);
        el.band->index[el.e] = int16_t(at);
    }
    return Leave(u, kSrcApplyHdrFtr);
}

int Doc_AutoApplyScreens(DOC_AUTO_CONTENT* a, DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcApplyScreens)) return TopErr(u);
    if (!a || !d || !d->body) return Fail(u, kSrcApplyScreens, 0xD001);
    if (!IsScreenSurvey(d)) return Fail(u, kSrcApplyScreens, 0xD005);
    QSTNR_SETTINGS* qs = d->qstnr;
    // Converted content becomes ordinary tiles, so the survey no longer counts as having an
    // automatic page. The tiles are still made below, as the convert bit is tested there too.
    if (a->welcomeFlags & 1) qs->flags &= uint16_t(~kWelcomePage);
    if (a->thanksFlags & 1) qs->flags &= uint16_t(~kThanksPage);
    const bool web = IsWeb(d);
    // A web survey has no page graphics and gets the same margin on all sides; a kiosk survey
    // keeps what it has.
    if (web) {
        DeleteAllPageGraphics(d);
        SetMargins(d, kScreenMargin);
    }
    // Welcome and thanks screens share the one logo of the record.
    const int picture = PictureNumber(a, kSrcApplyScreens);
    std::vector<WANT> welcome, thanks;
    // The order of the pushes is the order of the tiles on the screen; PlaceLogoAndTitle relies on
    // the logo coming just before the title.
    if ((qs->flags & kWelcomePage) || (a->welcomeFlags & 1)) {
        if ((a->welcomeFlags & 32) && picture > 0)
            welcome.push_back({AUTO_WELCOME_LOGO, TILE_KIND_INLINE});
        if (HasText(a->welcomeTitle)) welcome.push_back({AUTO_WELCOME_TITLE, TILE_KIND_INLINE});
        if (a->welcomeFlags & 16) welcome.push_back({AUTO_WELCOME_UNDER, TILE_KIND_INLINE});
        if (HasText(a->accessPrompt) || (a->accessFlags & 4))
            welcome.push_back(
                {AUTO_WELCOME_PASSWORD, (a->accessFlags & 4) ? TILE_KIND_QST : TILE_KIND_INLINE});
    }
    if ((qs->flags & kThanksPage) || (a->thanksFlags & 1)) {
        if ((a->thanksFlags & 128) && picture > 0)
            thanks.push_back({AUTO_THANKS_LOGO, TILE_KIND_INLINE});
        if (HasText(a->thanksTitle)) thanks.push_back({AUTO_THANKS_TITLE, TILE_KIND_INLINE});
        if (a->thanksFlags & 64) thanks.push_back({AUTO_THANKS_UNDER, TILE_KIND_INLINE});
        if (HasText(a->thanksMessage)) thanks.push_back({AUTO_THANKS_MESSAGE, TILE_KIND_INLINE});
    }
    TILE_LIST* body = d->body;
    // The place the first thanks tile has if the group ends the body: with 10 tiles and 3 wanted
    // it is 8, for tiles 8 to 10.
    const int tail = body->count - int(thanks.size()) + 1;
    // Both groups must already stand at their ends of the body. The last condition keeps a short
    // body from having one tile counted for both groups.
    const bool inPlace = MatchesAt(body, 1, welcome) &&
                         (thanks.empty() || MatchesAt(body, tail, thanks)) &&
                         (welcome.empty() || thanks.empty() || tail > int(welcome.size()));
    int thanksFrom = tail;
    if (!inPlace) {
        // The extra tile is the one Doc_CheckLoginQsts found asking the access question. It goes
        // because the welcome screen asks that question itself.
        DeleteAutoTiles(d, body, a->loginTile[0]);
        for (size_t i = 0; i < welcome.size() && !Pending(u); i++) {
            TILE_REF r;
            InsertTile(d, body, welcome[i].kind, int(i) + 1, &r);
        }
        bool placeholder = false;
        // Nothing but the welcome tiles means the survey has no content yet. With a thanks page to
        // follow, a placeholder tile is put between the two screens.
        if (body->count == int(welcome.size()) && (qs->flags & kThanksPage) && !Pending(u)) {
            TILE_REF r;
            if (InsertTile(d, body, TILE_KIND_INLINE, body->count + 1, &r)) {
                char text[512];
                std::snprintf(text, sizeof text, "%s%s", kPlaceholder,
                              web ? kPlaceholderWeb : kPlaceholderKiosk);
                Tile_SetGraphicText(&r, text);
                // The placeholder starts a page, and so does the first thanks tile below, which
                // gives three pages: welcome, questions and thanks. Bit 9 records this for the
                // loop that applies the thanks tiles.
                Tile_SetNewPage(&r, 1);
                placeholder = true;
                a->thanksFlags |= 1u << 9;
            }
        }
        // All thanks tiles are appended, so the group starts right after the present last tile.
        thanksFrom = body->count + 1;
        for (size_t i = 0; i < thanks.size() && !Pending(u); i++) {
            TILE_REF r;
            InsertTile(d, body, thanks[i].kind, body->count + 1, &r);
            if (i == 0 && placeholder) Tile_SetNewPage(&r, 1);
        }
    }
    for (size_t i = 0; i < welcome.size() && !Pending(u); i++) {
        TILE_REF r = {};
        Tile_GetRef(body, &r, int(i) + 1, Qst_ProjectStore());
        Doc_AutoApplyTile(a, d, &r, welcome[i].type, picture);
    }
    // Runs for kept and for new tiles; thanksFrom is the right start in both cases.
    for (size_t i = 0; i < thanks.size() && !Pending(u); i++) {
        TILE_REF r = {};
        Tile_GetRef(body, &r, thanksFrom + int(i), Qst_ProjectStore());
        Doc_AutoApplyTile(a, d, &r, thanks[i].type, picture);
        if (i == 0 && (a->thanksFlags & (1u << 9))) Tile_SetNewPage(&r, 1);
    }
    PlaceLogoAndTitle(a, d, IndexOfType(welcome, AUTO_WELCOME_LOGO),
                      IndexOfType(welcome, AUTO_WELCOME_TITLE), Bits(a->welcomeFlags, 1, 2));
    // Places within the thanks group, turned into places in the body below: with the group
    // starting at 8 and the title second, the title is tile 8 + 2 - 1 = 9.
    const int tl = IndexOfType(thanks, AUTO_THANKS_LOGO),
              tt = IndexOfType(thanks, AUTO_THANKS_TITLE);
    if (tl && tt)
        PlaceLogoAndTitle(a, d, thanksFrom + tl - 1, thanksFrom + tt - 1,
                          Bits(a->thanksFlags, 1, 2));

    // A disk/kiosk survey with its comment button needs the hidden comments
    // question, and every disk/kiosk survey the screens question.
    KIOSK_SETTINGS* k = qs->kiosk;
    QST_STORE* s = Qst_ProjectStore();
    if (k && s && !Pending(u)) {
        // Bit 7 clear means the survey has the comment button. A number already in popupQst keeps
        // a second question from being added.
        if (!(k->flagsB & (1u << 7)) && s->popupQst <= 0) {
            // The new question uses scale 3, so that scale has to exist and be a written one
            // before the question is made.
            const SCALE_RCD* sc = s->scales ? Scale_GetRecord(s->scales, 3) : nullptr;
            if (!sc || Scale_Kind(sc) != SC_WRITTEN) return Fail(u, kSrcApplyScreens, 0xD011);
            QST_RCD q;
            Qst_Init(&q);
            GetMorvellUID(q.uid);
            q.scale = 3;
            Qst_SetText(&q, "Popup Diskvane Comments", 0);
            Qst_SetRptLabel(&q, "Popup Diskvane Comments", 0);
            int n = Qst_Add(s, &q, 0);
            // Either the store has taken the question and its number is kept, or its members are
            // still ours to free.
            if (n)
                s->popupQst = int16_t(n);
            else
                Qst_FreeMembers(&q);
        }
        Qst_GetScreensQst(s);
    }
    return Leave(u, kSrcApplyScreens);
}

// Turns the content into pages of a paged survey. Old welcome and thanks tiles become ordinary
// ones, missing sites and page list are made, and starter pages are added where the survey had no
// such tiles.
int Doc_AutoApplyPaged(DOC_AUTO_CONTENT* a, DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcApplyPaged)) return TopErr(u);
    if (!a || !d || !d->body) return Fail(u, kSrcApplyPaged, 0xD001);
    if (!Doc_IsPagedSurvey(d)) return Fail(u, kSrcApplyPaged, 0xD005);
    DeleteAllPageGraphics(d);
    SetMargins(d, kScreenMargin);
    // A paged survey has real pages for these, so the automatic screens are switched off.
    d->qstnr->flags &= uint16_t(~(kWelcomePage | kThanksPage));
    TILE_LIST* body = d->body;
    bool welcome = false, thanks = false;
    // The tiles lose their automatic type but stay in the body as ordinary tiles. Having met one
    // of a group keeps a starter page for that group from being added below.
    for (int n = 1; n <= body->count; n++) {
        TILE_REF r = {};
        if (!Tile_GetRef(body, &r, n, nullptr)) continue;
        const int t = Tile_GetAutoType(&r);
        const bool w = t >= AUTO_WELCOME_TITLE && t <= AUTO_WELCOME_LOGO;
        const bool th = t >= AUTO_THANKS_TITLE && t <= AUTO_THANKS_LOGO;
        if (t == AUTO_WELCOME_UNDER || w) welcome = true;
        if (t == AUTO_THANKS_UNDER || th) thanks = true;
        if (w || th || t == AUTO_WELCOME_UNDER || t == AUTO_THANKS_UNDER) Tile_SetAutoType(&r, 0);
    }
    WEB_SETTINGS* w = d->qstnr->web;
    // Existing sites are kept. A new array has all its entries initialised before the settings
    // take it.
    if (!w->sites) {
        SERVER_SITE* sites =
            AllocBlk<SERVER_SITE>(u, long(SERVER_SITE_COUNT * sizeof(SERVER_SITE)));
        for (size_t i = 0; sites && i < SERVER_SITE_COUNT; i++)
            Doc_InitSite(&sites[i]);
        w->sites = sites;
    }
    if (Pending(u)) return Leave(u, kSrcApplyPaged);
    // Bit 1 is set when the record was read from a survey that was already paged. Its pages stand,
    // and ending here keeps each further edit from adding starter pages again.
    if (w->pageList && w->pageList->pages > 0 && (a->logoFlags & 2)) return 0;
    if (!w->pageList || w->pageList->pages <= 0) {
        // Tiles without a page number yet go on the first page.
        for (int n = 1; n <= body->count; n++) {
            TILE_REF r = {};
            if (!Tile_GetRef(body, &r, n, nullptr)) continue;
            // Just the tiles below page 1 are changed; a page number already given is kept.
            if (TILE_POS* p = Tile_GetPosPtr(&r))
                if (p->page < 1) p->page = 1;
        }
        if (!Doc_BuildPageList(d)) return Leave(u, kSrcApplyPaged);
    }
    // Taken after the list may have been built above, not before.
    PAGE_LIST* l = w->pageList;
    // A new first page before every page, and a new last page, each holding
    // one centred text tile.
    if (!welcome && Doc_InsertPage(d, 1) == 0 && InsertTextTile(d, 1, kWelcomeText, 1)) {
        // The new first page holds the inserted tile 1, so all later pages start one tile further
        // on: a page that began at tile 1 now begins at tile 2.
        PageList_GetPage(l, 1)->tileCount = 1;
        for (int p = 2; p <= l->pages; p++)
            PageList_GetPage(l, p)->firstTile += 1;
    }
    // The page is inserted before the tile, so l->pages already counts it when the tile gets its
    // page number.
    if (!thanks && !Pending(u) && Doc_InsertPage(d, l->pages + 1) == 0 &&
        InsertTextTile(d, body->count + 1, kThanksText, l->pages))
        PageList_GetPage(l, l->pages)->tileCount = 1;
    d->pageCount = l->pages;
    return Leave(u, kSrcApplyPaged);
}

const char* Doc_StarterText(int thanks) {
    return thanks ? kThanksText : kWelcomeText;
}

int Doc_StarterTextPage(const DOCUMENT* d, int thanks) {
    if (!d || !d->body) return 0;
    const char* text = Doc_StarterText(thanks);
    const std::string line(text, std::strcspn(text, "\r"));
    for (int n = 1; n <= d->body->count; n++) {
        TILE_REF r;
        if (!Tile_GetRef(d->body, &r, n, nullptr)) continue;
        // The line may stand anywhere in the tile's text. Tiles without a text are passed over.
        if (!r.graphic || !r.graphic->text || !std::strstr(r.graphic->text, line.c_str())) continue;
        // A survey's page list says where its tiles are shown.
        const PAGE_LIST* l = Doc_GetPageList(d);
        for (int page = 1, first = 0, last = 0; l && page <= l->pages; page++)
            if (Doc_PageTiles(d, page, &first, &last, nullptr) && n >= first && n <= last)
                return page;
        // Reached without a page list, or when no page of it holds the tile; the tile list then
        // gives the page.
        return Tile_GetPageOf(d->body, n);
    }
    // No page has the number 0, so it means the text was not found.
    return 0;
}

// ---- Reading the record from a document ----

namespace {

struct TILE_VIEW {
    TILE_REF ref;
    int type;
    // Still belongs to the tile, so it must be copied before the tile list changes.
    const char* text;
    int style;
    int align;
    bool boxed;
    uint32_t colour;
};

bool View(TILE_LIST* list, int n, TILE_VIEW* v) {
    *v = TILE_VIEW{};
    // Returns false for a tile that cannot be had; the view is then cleared apart from what the
    // failed call left in ref.
    if (!Tile_GetRef(list, &v->ref, n, Qst_ProjectStore())) return false;
    v->type = Tile_GetAutoType(&v->ref);
    const TILE_GRAPHIC* g = v->ref.graphic;
    v->text = g ? g->text : nullptr;
    v->style = g && g->textStyle > 0 ? g->textStyle : kAuto;
    v->align = Tile_GetHAlign(&v->ref, 0);
    // The counterpart of ApplyTitleLike, which gives a boxed tile outline 2.
    v->boxed = Tile_GetOutline(&v->ref, 0) == 2;
    v->colour = Tile_GetBackColor(&v->ref, 0);
    return true;
}

void TakeLogo(DOC_AUTO_CONTENT* a, TILE_VIEW& v, uint16_t src) {
    const TILE_GRAPHIC* g = v.ref.graphic;
    // A logo taken earlier is released first; when several logo tiles are read, the last one
    // stays.
    FreeLogo(a, src);
    const int picture = g ? g->picNum : 0;
    a->logoPic = picture > 0 ? Hook_Call(src, Web_PicOps().fromList, picture) : nullptr;
    // A stored size of 0 means none was given and is read as automatic.
    a->logoWidth = g && g->picWidth ? g->picWidth : kAuto;
    a->logoHeight = g && g->picHeight ? g->picHeight : kAuto;
    a->logoFlags = uint16_t((a->logoFlags & ~(3u << 4)) | (uint32_t(v.align & 3) << 4));
}

uint16_t WithAlign(uint16_t flags, int at, int align) {
    // Replaces the two bits at place at and keeps the others: flags 36 with alignment 2 at bit 2
    // give 32 | 8 = 40. Bits(40, 2, 2) gives the 2 back.
    return uint16_t((flags & ~(3u << at)) | (uint32_t(align & 3) << at));
}

} // namespace

// Fills the title, logo and intro parts of the record from the body's tiles. Texts are copied, so
// the record does not depend on the document afterwards.
int Doc_AutoReadTitle(DOC_AUTO_CONTENT* a, const DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadTitle)) return TopErr(u);
    if (!a || !d || !d->body) return Fail(u, kSrcReadTitle, 0xD001);
    bool beside = false;
    int last = 0;
    for (int n = 1; n <= d->body->count; n++) {
        TILE_VIEW v;
        if (!View(d->body, n, &v)) continue;
        switch (v.type) {
        case AUTO_TITLE:
            a->titleFlags |= 1;
            a->titleIndex = int16_t(n);
            a->titleText = Replaced(a->titleText, v.text);
            a->titleStyle = int16_t(v.style);
            a->titleFlags = uint16_t(v.boxed ? a->titleFlags | 16 : a->titleFlags & ~16u);
            a->titleColour = v.colour;
            a->titleFlags = WithAlign(a->titleFlags, 2, v.align);
            // The title's beside setting counts only when the automatic tile before it was the
            // logo.
            beside = last == AUTO_LOGO && Tile_GetBeside(&v.ref);
            break;
        case AUTO_LOGO:
            a->logoFlags |= 4;
            a->logoIndex = int16_t(n);
            TakeLogo(a, v, kSrcReadTitle);
            break;
        case AUTO_REPORT_INTRO:
            a->introFlags |= 2;
            a->introIndex = int16_t(n);
            a->introText = Replaced(a->introText, v.text);
            a->introStyle = int16_t(v.style);
            a->introFlags = WithAlign(a->introFlags, 3, v.align);
            break;
        case AUTO_TITLE_UNDER:
            a->titleFlags |= 32;
            a->titleUnderIndex = int16_t(n);
            break;
        default:
            break;
        }
        // Ordinary tiles do not change this, so it is the last automatic type met.
        if (v.type) last = v.type;
    }
    // A title found without its underline has none.
    if ((a->titleFlags & 1) && !a->titleUnderIndex) a->titleFlags &= uint16_t(~32u);
    // With both there, the two alignments stand for one choice: title 2 and logo 0 for side by
    // side, or 1 and 1 for centred one above the other. PlaceLogoAndTitle works from the same
    // values.
    if ((a->titleFlags & 1) && (a->logoFlags & 4)) {
        a->titleFlags = WithAlign(a->titleFlags, 2, beside ? 2 : 1);
        a->logoFlags = WithAlign(a->logoFlags, 4, beside ? 0 : 1);
    }
    return Leave(u, kSrcReadTitle);
}

int Doc_AutoReadHdrFtr(DOC_AUTO_CONTENT* a, const DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadHdrFtr)) return TopErr(u);
    if (!a || !d) return Fail(u, kSrcReadHdrFtr, 0xD001);
    bool seen[2] = {};
    // The defaults ask for a line, so that bit and the band's switch are cleared; a band counts as
    // present only if one of its tiles is found.
    for (DOC_AUTO_BAND* b : {&a->footer, &a->header})
        b->flags &= uint16_t(~(1u | 4u));
    for (int n = 1; d->pageGraphics && n <= d->pageGraphics->count; n++) {
        TILE_VIEW v;
        if (!View(d->pageGraphics, n, &v)) continue;
        // Each band has four types in a row, the line and three texts. Other page graphics belong
        // to the user and are skipped.
        if (v.type < AUTO_FOOTER_LINE || v.type > AUTO_HEADER_LINE + 3) continue;
        const bool header = v.type >= AUTO_HEADER_LINE;
        DOC_AUTO_BAND* b = header ? &a->header : &a->footer;
        const int e = v.type - (header ? AUTO_HEADER_LINE : AUTO_FOOTER_LINE);
        b->flags |= 1;
        b->index[e] = int16_t(n);
        if (e == 0) {
            b->flags |= 4;
        } else {
            b->text[e - 1] = Replaced(b->text[e - 1], v.text);
            // The band has one style for its three texts; the last text with a style of its own
            // decides.
            if (v.style != kAuto) b->textStyle = int16_t(v.style);
        }
        // The first tile found of a band decides its page setting. Page values 0 and -2 set bit 3,
        // any other clears it.
        if (!seen[header]) {
            seen[header] = true;
            const int page = v.ref.pageGraphic ? v.ref.pageGraphic->pos.page : 0;
            b->flags = uint16_t(page == 0 || page == -2 ? b->flags | 8 : b->flags & ~8u);
        }
    }
    return Leave(u, kSrcReadHdrFtr);
}

// Fills the welcome and thanks parts of the record. It also changes the document: the two page
// bits of its settings are set to match the tiles found.
int Doc_AutoReadScreens(DOC_AUTO_CONTENT* a, DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadScreens)) return TopErr(u);
    if (!a || !d || !d->body || !d->qstnr) return Fail(u, kSrcReadScreens, 0xD001);
    if (Doc_IsPagedSurvey(d)) return Fail(u, kSrcReadScreens, 0xD005);
    int last = 0;
    bool welcomeBeside = false, thanksBeside = false;
    for (int n = 1; n <= d->body->count; n++) {
        TILE_VIEW v;
        if (!View(d->body, n, &v)) continue;
        const bool besidePrev = Tile_GetBeside(&v.ref);
        switch (v.type) {
        case AUTO_WELCOME_TITLE:
            // Bit 6 notes that some welcome tile was found; bit 8 does the same for thanks. The
            // page bits are set from these two after the loop.
            a->welcomeFlags |= 64;
            a->welcomeTitle = Replaced(a->welcomeTitle, v.text);
            a->welcomeStyle = int16_t(v.style);
            a->welcomeFlags = uint16_t(v.boxed ? a->welcomeFlags | 8 : a->welcomeFlags & ~8u);
            a->welcomeColour = v.colour;
            a->welcomeFlags = WithAlign(a->welcomeFlags, 1, v.align);
            welcomeBeside = last == AUTO_WELCOME_LOGO && besidePrev;
            break;
        case AUTO_WELCOME_PASSWORD:
            a->welcomeFlags |= 64;
            // A question tile takes its prompt and scale from the question store, a text tile its
            // prompt, style and alignment from itself. Bit 2 tells the two apart for the later
            // apply.
            if (v.ref.qst) {
                QST_STORE* s = Qst_ProjectStore();
                const int q = v.ref.qst->qstNum;
                a->accessFlags |= 4;
                a->accessQst = int16_t(q);
                // The tile may name a question that is not in the store; the scale is then 0 and
                // the prompt null.
                const QST_RCD* qr = s && q >= 1 && q <= Qst_Count(s) ? Qst_Get(s, q) : nullptr;
                a->accessScale = qr ? qr->scale : 0;
                a->accessPrompt = Replaced(a->accessPrompt, qr ? Qst_GetText(qr, 0, 1) : nullptr);
                // Stored in bits 3 to 7, where ApplyAccessQuestion looks for it.
                const int layout = v.ref.ans ? Bits(v.ref.ans->flags, 0, 5) : 0;
                a->accessFlags = uint16_t((a->accessFlags & ~(31u << 3)) | (uint32_t(layout) << 3));
                if (v.ref.para && v.ref.para->textStyle > 0) a->accessStyle = v.ref.para->textStyle;
            } else {
                a->accessFlags &= uint16_t(~4u);
                a->accessPrompt = Replaced(a->accessPrompt, v.text);
                a->accessStyle = int16_t(v.style);
                a->accessFlags = WithAlign(a->accessFlags, 0, v.align);
            }
            break;
        case AUTO_WELCOME_LOGO:
            a->welcomeFlags |= 32 | 64;
            TakeLogo(a, v, kSrcReadScreens);
            break;
        case AUTO_THANKS_LOGO:
            a->thanksFlags |= 128 | 256;
            // There is one logo in the record, so a thanks logo replaces the one taken from the
            // welcome screen.
            TakeLogo(a, v, kSrcReadScreens);
            break;
        case AUTO_THANKS_TITLE:
        case AUTO_THANKS_MESSAGE: {
            // Title and message are read alike but for their fields; the box, the colour and the
            // place beside the logo are the title's alone.
            const bool title = v.type == AUTO_THANKS_TITLE;
            a->thanksFlags |= 256;
            if (title)
                a->thanksTitle = Replaced(a->thanksTitle, v.text);
            else
                a->thanksMessage = Replaced(a->thanksMessage, v.text);
            (title ? a->thanksStyle : a->thanksMsgStyle) = int16_t(v.style);
            a->thanksFlags = WithAlign(a->thanksFlags, title ? 1 : 3, v.align);
            if (title) {
                a->thanksFlags = uint16_t(v.boxed ? a->thanksFlags | 32 : a->thanksFlags & ~32u);
                a->thanksColour = v.colour;
                thanksBeside = last == AUTO_THANKS_LOGO && besidePrev;
            }
            break;
        }
        case AUTO_WELCOME_UNDER:
            a->welcomeFlags |= 16 | 64;
            break;
        case AUTO_THANKS_UNDER:
            a->thanksFlags |= 64 | 256;
            break;
        default:
            break;
        }
        // The first thanks item found says whether the thanks start a page.
        if (v.type >= AUTO_THANKS_TITLE && v.type <= AUTO_THANKS_LOGO && last < AUTO_THANKS_TITLE)
            a->thanksFlags =
                uint16_t(Tile_GetNewPage(&v.ref) ? a->thanksFlags | 512 : a->thanksFlags & ~512u);
        if (v.type) last = v.type;
    }
    QSTNR_SETTINGS* qs = d->qstnr;
    qs->flags =
        uint16_t((a->welcomeFlags & 64) ? qs->flags | kWelcomePage : qs->flags & ~kWelcomePage);
    qs->flags =
        uint16_t((a->thanksFlags & 256) ? qs->flags | kThanksPage : qs->flags & ~kThanksPage);
    // With a logo and a title the alignment says how they stand: 2 for side by side, 1 for centred
    // one above the other.
    if ((a->welcomeFlags & 32) && a->welcomeTitle)
        a->welcomeFlags = WithAlign(a->welcomeFlags, 1, welcomeBeside ? 2 : 1);
    if ((a->thanksFlags & 128) && a->thanksTitle)
        a->thanksFlags = WithAlign(a->thanksFlags, 1, thanksBeside ? 2 : 1);
    return Leave(u, kSrcReadScreens);
}

int Doc_AutoReadLogins(DOC_AUTO_CONTENT* a, const DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadLogins)) return TopErr(u);
    if (!a || !d || !d->body) return Fail(u, kSrcReadLogins, 0xD001);
    // A paged survey must have no automatic welcome tiles left; Doc_AutoApplyPaged turns them into
    // ordinary ones.
    for (int n = 1; n <= d->body->count; n++) {
        const int t = AutoTypeAt(d->body, n);
        if (t >= AUTO_WELCOME_TITLE && t <= AUTO_WELCOME_UNDER + 1)
            return Fail(u, kSrcReadLogins, 0xD011);
    }
    Doc_AutoReadLoginSlots(a, Doc_WebSettings(d));
    return Leave(u, kSrcReadLogins);
}

void Doc_AutoReadLoginSlots(DOC_AUTO_CONTENT* a, const WEB_SETTINGS* w) {
    if (!a) return;
    // Marks the record as read from a paged survey, which Doc_AutoApplyPaged tests before it adds
    // starter pages.
    a->logoFlags |= 2;
    int qsts[3] = {};
    Doc_GetLoginQsts(w, qsts);
    QST_STORE* s = Qst_ProjectStore();
    for (int i = 0; i < 3; i++) {
        // The number is kept even if the store has no such question; the scale is then 0.
        a->loginQst[i] = int16_t(qsts[i]);
        const QST_RCD* q =
            s && qsts[i] >= 1 && qsts[i] <= Qst_Count(s) ? Qst_Get(s, qsts[i]) : nullptr;
        a->loginScale[i] = q ? q->scale : 0;
    }
}

// ---- The commit core ----

namespace {

// Both tile lists of a report take its settings' slides bit (flag bit 3) as
// their list flag bit 6, as the project reader gives them: a report committed
// new or changed keeps the bytes it saves over a reopen.
void SlidesToLists(DOCUMENT* d) {
    if (!IsReport(d) || !d->rpt) return;
    const bool slides = d->rpt->flags & 8;
    for (TILE_LIST* l : {d->body, d->pageGraphics})
        if (l) l->flags = uint16_t(slides ? l->flags | 64 : l->flags & ~64u);
}

} // namespace

// Moves the edited content of work into the listed document d. Blocks that d takes over are set to
// null in work, which still has to be freed by the caller but then frees just what is left in it.
// The order of the steps matters, since some of them still look at the old settings of d.
int Doc_TakeEdits(DOCUMENT* d, DOCUMENT* work, int hasWeb, int hasKiosk, int wasPaper, int wasPaged,
                  int keepSkips) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcTakeEdits)) return TopErr(u);
    if (!d || !work) return Fail(u, kSrcTakeEdits, 0xD001);
    // The caller has to give work the owner number of d first.
    if (d->owner != work->owner) return Fail(u, kSrcTakeEdits, 0xD005);
    const int doc = d->owner;
    // 0 paper, 1 web, 2 kiosk: the view's arrangements differ by medium.
    const auto medium = [](const DOCUMENT* x) {
        return !x->qstnr ? 0 : x->qstnr->web ? 1 : x->qstnr->kiosk ? 2 : 0;
    };
    // Noted now, because step 6 replaces the settings it is read from.
    const int mediumBefore = medium(d);

    // 1. Name, tile lists, margins and the two distances after them, fonts.
    d->name = FreeBlk(u, d->name);
    d->name = work->name;
    // The name now belongs to d; leaving it here would have it freed twice.
    work->name = nullptr;
    TILE_LIST* oldBody = d->body;
    TILE_LIST* oldPg = d->pageGraphics;
    Tile_FreeList(&oldBody);
    Tile_FreeList(&oldPg);
    d->body = work->body;
    d->pageGraphics = work->pageGraphics;
    work->body = work->pageGraphics = nullptr;
    for (int i = 0; i < 4; i++)
        d->margin[i] = work->margin[i];
    d->footerDist = work->footerDist;
    d->headerDist = work->headerDist;
    // The content translation chosen on the General page.
    d->language = work->language;
    // The font faces are copied, not moved, so d's own are released first and work keeps its set.
    d->faces.DeAlloc();
    work->faces.Copy(&d->faces);

    // 2. The skips follow the medium once its settings are in (step 6).

    // 3. Background, paper, page setup, view flag, first page number.
    const bool screen = hasWeb || hasKiosk;
    if (screen) {
        const int kind = Doc_BackgroundKind(work);
        Doc_SetBackgroundKind(d, kind);
        // An own background colour goes with kind 4 and is not carried from a paged survey to a
        // kiosk one; in all other cases it is white.
        d->ownBackground = kind == 4 && !(wasPaged && hasKiosk) ? work->ownBackground : 0xFFFFFF;
        // Background kinds 5 and 6 use a picture; for the others the number is cleared, so that no
        // unused picture stays referred to.
        d->bgPicture = kind == 5 || kind == 6 ? work->bgPicture : 0;
    } else {
        // Paper goes back to background kind 1 with no picture, whatever work holds.
        Doc_SetBackgroundKind(d, 1);
        d->ownBackground = 0xFFFFFF;
        d->bgPicture = 0;
    }
    d->paperHeight = work->paperHeight;
    d->paperWidth = work->paperWidth;
    d->pageSetup = FreeBlk(u, d->pageSetup);
    d->pageSetup = work->pageSetup;
    work->pageSetup = nullptr;
    // The test still sees the old settings of d, so it asks what the document was before this
    // edit.
    if (wasPaper || IsScreenSurvey(d))
        d->viewFlags = uint16_t((d->viewFlags & ~0x80u) | (work->viewFlags & 0x80u));
    else
        d->viewFlags |= 0x80;
    d->firstPage = work->firstPage;

    // 4. Shading; facing pages.
    d->flags = (d->flags & ~uint32_t(DOC_ALT_SHADE | DOC_FACING)) |
               (work->flags & uint32_t(DOC_ALT_SHADE | DOC_FACING));
    d->shade = work->shade;
    d->altShade = work->altShade;

    // 5. Report settings.
    if (IsReport(d) && work->rpt && d->rpt) {
        // The old settings are freed, the bytes copied, and work's record let go of its blocks, so
        // that each block again has one owner.
        Rpt_FreeSettings(d->rpt);
        std::memcpy(static_cast<void*>(d->rpt), work->rpt, sizeof *d->rpt);
        Rpt_DetachSettings(work->rpt);
        SlidesToLists(d);
    }

    // 6. Questionnaire settings and the collection settings records.
    if (d->qstnr && work->qstnr) {
        QSTNR_SETTINGS* to = d->qstnr;
        QSTNR_SETTINGS* from = work->qstnr;
        to->flags = from->flags;
        std::memcpy(to->spacing, from->spacing, sizeof to->spacing);
        std::memcpy(to->other, from->other, sizeof to->other);
        std::memcpy(to->noAnswer, from->noAnswer, sizeof to->noAnswer);
        std::memcpy(to->comboPrompt, from->comboPrompt, sizeof to->comboPrompt);
        // The old settings of d are freed first. The edited ones move over only if that medium is
        // wanted; otherwise they stay with work and are freed there.
        DOCSET_VIA(to->web, Doc_FreeWebSettings(&via_));
        to->web = hasWeb ? from->web : nullptr;
        if (hasWeb) from->web = nullptr;
        // A paged survey gets its pages worked out anew after any edit.
        if (to->web && Web_IsPagedMode(Web_SurveyMode(to->web)))
            to->web->flagsD |= WEB_D_REBUILD_PAGES;
        DOCSET_VIA(to->kiosk, Kiosk_FreeSettings(&via_));
        to->kiosk = hasKiosk ? from->kiosk : nullptr;
        if (hasKiosk) from->kiosk = nullptr;
    }
    // Has to come after step 6, as it judges the new medium by the settings d has now.
    CarrySkips(d, wasPaper, wasPaged, keepSkips);

    // Answer-summary graphics (graphic kind 4) belong to paged web surveys.
    const bool pagedWeb = hasWeb && d->qstnr && Web_IsPagedMode(Web_SurveyMode(d->qstnr->web));
    // Runs downwards because it deletes. The array counts from 0 and the tile places from 1, and a
    // tile's kind is tested before its record is cast.
    for (int n = d->body && !pagedWeb ? d->body->count : 0; n >= 1 && !Pending(u); n--) {
        void* rcd = d->body->tiles[n - 1].rcd;
        if (Tile_RcdKind(rcd) == TILE_KIND_INLINE &&
            (static_cast<TILE_INLINE*>(rcd)->graphic.flags & 7) == 4)
            Tile_Delete(d->body, n, d->pageGraphics, doc, 1);
    }

    // 7. Automatic numbering.
    AUTONUM* num = d->autoNum;
    d->autoNum = work->autoNum;
    work->autoNum = num;

    // 8. Everything is laid out anew and the window repainted; on another
    // medium in a zoom that medium has (screens show no pages side by side).
    if (medium(d) != mediumBefore) d->viewFlags |= 0x80;
    // Marks both lists from tile 1 on, since the change of settings may affect the layout of any
    // tile.
    for (TILE_LIST* l : {d->body, d->pageGraphics})
        if (l && l->count > 0) Tile_MarkUpdFrom(l, 1, 1, doc);
    View_InvalidateDoc(d, doc, nullptr);
    return Leave(u, kSrcTakeEdits);
}

// ---- The edit set ----

namespace {

enum : uint16_t {
    kSrcEditBegin = 0xD1F0,
    kSrcEditApply = 0xD1F1,
    kSrcEditCheck = 0xD1F2,
    kSrcCommit = 0xD1F3,
};

// The longest name of a copied document; a longer one is cut to fit.
constexpr int kNameMax = 200;

void FreeSet(DOC_EDIT_SET* set) {
    MORVELL_UTIL* u = U();
    // Copes with a set only half made, as Doc_EditBegin leaves after an error. Doc_Free and
    // Doc_AutoFree empty the two records, whose own blocks are freed after them.
    if (!set) return;
    if (set->work) {
        Doc_Free(set->work);
        set->work = FreeBlk(u, set->work);
    }
    if (set->autoContent) {
        Doc_AutoFree(set->autoContent);
        set->autoContent = FreeBlk(u, set->autoContent);
    }
    FreeBlk(u, set);
}

// Fills the record from the working document by its kind.
void ReadAuto(DOC_AUTO_CONTENT* a, DOCUMENT* w) {
    // Errors are not returned from here; the caller looks at Pending.
    if (Doc_IsPagedSurvey(w))
        Doc_AutoReadLogins(a, w);
    else if (IsScreenSurvey(w))
        Doc_AutoReadScreens(a, w);
    else {
        Doc_AutoReadTitle(a, w);
        Doc_AutoReadHdrFtr(a, w);
    }
}

// The automatic content of a committed document and the notices.
void ApplyAuto(DOC_LIST* l, DOC_AUTO_CONTENT* a, int n) {
    // The counterpart of ReadAuto, with the same three cases, but on the document in the list and
    // judged by its new settings.
    DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d) return Report(U(), kSrcEditApply, 0xD005);
    if (Doc_IsPagedSurvey(d)) {
        Doc_AutoApplyPaged(a, d);
        // The apply may have added pages and tiles, so the pages are marked to be worked out
        // again.
        d->qstnr->web->flagsD |= WEB_D_REBUILD_PAGES;
    } else if (IsScreenSurvey(d)) {
        Doc_AutoApplyScreens(a, d);
        if (d->qstnr->web) d->qstnr->web->flagsD &= ~uint32_t(WEB_D_CONVERTED);
    } else {
        Doc_AutoApplyTitle(a, d);
        Doc_AutoApplyHdrFtr(a, d);
    }
    // After an error nobody is told of the change.
    if (Pending(U())) return;
    // The fonts: the face preferences matched again against the system's.
    U()->UpdateFacePrefs(&d->faces);
    if (Proj_CountQstnrs(l) > 0) Proj_SetCurQstnr(l, 0);
    // Both lists are told the document's number before the notice goes out, so that those who get
    // it find the tiles linked to their document.
    for (TILE_LIST* list : {d->body, d->pageGraphics})
        if (list) list->owner = int16_t(n);
    Proj_NotifyItemChanged(1, n);
}

// Grid tiles of a paper questionnaire made a disk/kiosk survey get box
// style 3 where they have none.
void KioskGridBoxes(DOCUMENT* d) {
    for (int n = 1; d->body && n <= d->body->count; n++) {
        void* rcd = d->body->tiles[n - 1].rcd;
        if (Tile_RcdKind(rcd) != TILE_KIND_GRID) continue;
        TILE_GRID* g = static_cast<TILE_GRID*>(rcd);
        // The low four bits hold the box style; 0 there means none. A value of 0x10 becomes 0x13,
        // and the other bits stay.
        if ((g->boxStyle & 15) == 0) g->boxStyle = uint16_t(g->boxStyle | 3);
    }
}

} // namespace

// Makes the edit set for a new document, a copy or a change, and returns 1. Any error gives 0 and
// leaves *out null. The documents in the list are not touched before Doc_EditApply.
int Doc_EditBegin(DOC_LIST* l, DOC_EDIT_SET** out, int* mode, int index, int kind) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcEditBegin)) return 0;
    if (!l || !out || !mode) return Fail(u, kSrcEditBegin, 0xD001), 0;
    const int m = *mode;
    const bool known = m == DOC_EDIT_INSERT || m == DOC_EDIT_EDIT || m == DOC_EDIT_COPY;
    // *out has to be null on entry, so that a set still in use is not lost. The index must name a
    // listed document except for a new one, for which the kind must be given instead.
    if (*out || !known || (m != DOC_EDIT_INSERT && (index < 1 || index > l->count)) ||
        (m == DOC_EDIT_INSERT && kind != DOC_QSTNR && kind != DOC_RPT))
        return Fail(u, kSrcEditBegin, 0xD005), 0;
    DOC_EDIT_SET* set = AllocBlk<DOC_EDIT_SET>(u, long(sizeof(DOC_EDIT_SET)));
    if (!set) return Leave(u, kSrcEditBegin), 0;
    // The block is cleared before anything else, so that FreeSet can be called at any later point.
    std::memset(static_cast<void*>(set), 0, sizeof *set);
    set->util.m_pUtil = u;
    set->objKind = 1;
    set->work = AllocBlk<DOCUMENT>(u, long(sizeof(DOCUMENT)));
    set->autoContent = AllocBlk<DOC_AUTO_CONTENT>(u, long(sizeof(DOC_AUTO_CONTENT)));
    if (set->autoContent) Doc_AutoInit(set->autoContent);
    if (set->work) std::memset(static_cast<void*>(set->work), 0, sizeof(DOCUMENT));
    DOCUMENT* w = set->work;
    if (w && set->autoContent && !Pending(u)) {
        if (m == DOC_EDIT_INSERT) {
            // The place after the last document. With 3 documents the new one gets 4.
            set->index = int16_t(l->count + 1);
            const char* name = nullptr;
            // The first document of its kind gets a ready name; for later ones the name is handed
            // on as null.
            if (kind == DOC_QSTNR && Proj_CountQstnrs(l) == 0) name = "Questionnaire";
            if (kind == DOC_RPT && Proj_CountRpts(l, 1) == 0) name = "Report";
            Doc_InitDefaultsFor(w, kind, name, l->intl.numberWord & INTL_INCHES);
            set->flags |= DOC_EDIT_NEW;
        } else {
            Proj_CopyDocInto(l, w, index, 1, 1);
            set->index = int16_t(index);
            // Must name the listed document, as Doc_TakeEdits compares the two owners.
            w->owner = int16_t(index);
            // A copy starts out like a change and is then made a new document: own name, own place
            // after the last one, and the flag that sends it to insertion.
            if (m == DOC_EDIT_COPY && !Pending(u)) {
                char name[kNameMax + 1];
                std::snprintf(name, sizeof name, "Copy of %s", w->name ? w->name : "");
                w->name = FreeBlk(u, w->name);
                w->name = DupStr(u, name);
                w->numberWhenSaved = 0;
                // The copy gives up the two special roles of a report; the document it was copied
                // from keeps them.
                if (w->rpt) w->rpt->flags &= ~uint32_t(RPT_EXSUMM | RPT_DATA_TABLE);
                set->index = int16_t(l->count + 1);
                w->owner = set->index;
                set->flags |= DOC_EDIT_NEW;
            }
        }
        if (!Pending(u)) ReadAuto(set->autoContent, w);
    }
    // One place handles all errors from the steps above, so the caller gets a complete set or
    // none.
    if (Pending(u)) {
        FreeSet(set);
        return Leave(u, kSrcEditBegin), 0;
    }
    *out = set;
    return 1;
}

void Doc_EditEnd(DOC_LIST*, DOC_EDIT_SET** set) {
    if (!set || !*set) return;
    // Whatever Doc_EditApply moved into the list is no longer in the set, so this frees the
    // leftovers only and belongs after an applied edit as well as a dropped one.
    FreeSet(*set);
    *set = nullptr;
}

// Gives 3 for a first page number below 1 and 0 when the edit may go on. An error also gives 0, so
// the caller has to look at Pending too.
int Doc_EditCheckKind(DOC_LIST* l, DOC_EDIT_SET* set, int makeWeb, int makeKiosk) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcEditCheck)) return 0;
    if (!l || !set || !set->work) return Fail(u, kSrcEditCheck, 0xD001), 0;
    if (makeWeb && makeKiosk) return Fail(u, kSrcEditCheck, 0xD005), 0;
    return set->work->firstPage < 1 ? 3 : 0;
}

int Doc_EditApply(DOC_LIST* l, DOC_EDIT_SET* set, int makeWeb, int makeKiosk, int wasPaper,
                  int wasPaged) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcEditApply)) return TopErr(u);
    if (!l || !set) return Fail(u, kSrcEditApply, 0xD003);
    DOCUMENT* w = set->work;
    if (!w || !set->autoContent) return Fail(u, kSrcEditApply, 0xD001);
    if ((IsReport(w) && !w->rpt) || (Doc_Kind(w) == DOC_QSTNR && !w->qstnr))
        return Fail(u, kSrcEditApply, 0xD011);
    // A wanted medium must have its settings in the working document, and web and kiosk cannot
    // both be wanted.
    if ((makeWeb && (!w->qstnr || !w->qstnr->web || makeKiosk)) ||
        (makeKiosk && (!w->qstnr || !w->qstnr->kiosk)))
        return Fail(u, kSrcEditApply, 0xD005);
    if (Doc_EditCheckKind(l, set, makeWeb, makeKiosk) != 0 || set->objKind != 1)
        return Pending(u) ? Leave(u, kSrcEditApply) : Fail(u, kSrcEditApply, 0xD011);
    if (QSTNR_SETTINGS* qs = w->qstnr) {
        // Settings of a medium that is not wanted go now, since the kind tests further down judge
        // the document by which settings it has.
        if (!makeWeb) DOCSET_VIA(qs->web, Doc_FreeWebSettings(&via_));
        if (!makeKiosk) DOCSET_VIA(qs->kiosk, Kiosk_FreeSettings(&via_));
        // Bits 1 to 3 hold a style number. A web survey gets 5, stored as 5 << 1 = 10; a kiosk
        // survey may keep 6 and gets 5 otherwise.
        const int style = Bits(qs->flags, 1, 3);
        if (makeWeb || (makeKiosk && style != 6))
            qs->flags = uint16_t((qs->flags & ~(7u << 1)) | (5u << 1));
    }
    if (Pending(u)) return Leave(u, kSrcEditApply);
    int n = set->index;
    if (set->flags & DOC_EDIT_NEW) {
        // A copy in another medium carries the skips as an edit would.
        CarrySkips(w, wasPaper, wasPaged, 0);
        SlidesToLists(w);
        n = Proj_InsertDoc(l, w, n, 0);
        if (!n) return Leave(u, kSrcEditApply);
        // The list took the record's blocks over.
        Doc_NullPtrs(w);
        // Emptied completely, so that Doc_EditEnd can still free the working record without
        // touching blocks the list now owns.
        std::memset(static_cast<void*>(w), 0, sizeof *w);
    } else {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d) return Fail(u, kSrcEditApply, 0xD005);
        w->owner = int16_t(n);
        // Asked before Doc_TakeEdits, which replaces the settings that make it a paper
        // questionnaire.
        const bool paperWithTiles = IsPaperQstnr(d) && d->body && d->body->count > 0;
        if (Doc_TakeEdits(d, w, makeWeb, makeKiosk, wasPaper, wasPaged, 0))
            return Leave(u, kSrcEditApply);
        if (paperWithTiles && makeKiosk) KioskGridBoxes(d);
    }
    ApplyAuto(l, set->autoContent, n);
    // Pictures that the edit left without a user are dropped.
    if (!Pending(u)) Pic_PurgeUnused(Pic_ProjectList());
    return Leave(u, kSrcEditApply);
}

// The short way for a caller with a finished working document: no edit set and no automatic
// content, otherwise as Doc_EditApply does for a changed document. Work remains the caller's to
// free.
int Proj_CommitDocEdits(DOC_LIST* l, int n, DOCUMENT* work, int keepSkips) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCommit)) return TopErr(u);
    if (!l) return Fail(u, kSrcCommit, 0xD003);
    DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d || !work) return Fail(u, kSrcCommit, 0xD001);
    work->owner = int16_t(n);
    // Here the media follow from the settings present in work, not from the caller's wish.
    const int hasWeb = work->qstnr && work->qstnr->web;
    const int hasKiosk = work->qstnr && work->qstnr->kiosk;
    // A report counts as paper here. As it has no screen settings after the edit either,
    // CarrySkips sees no change of medium.
    if (Doc_TakeEdits(d, work, hasWeb, hasKiosk, !IsScreenSurvey(d) && !Doc_IsPagedSurvey(d),
                      Doc_IsPagedSurvey(d), keepSkips))
        return Leave(u, kSrcCommit);
    u->UpdateFacePrefs(&d->faces);
    if (Proj_CountQstnrs(l) > 0) Proj_SetCurQstnr(l, 0);
    Proj_NotifyItemChanged(1, n);
    if (!Pending(u)) Pic_PurgeUnused(Pic_ProjectList());
    return Leave(u, kSrcCommit);
}

// ---- Login questions of paged surveys ----

namespace {

enum : uint16_t { kSrcApplyLogins = 0xD1F4, kSrcCheckLogins = 0xD1F5 };

int LoginMethod(const LOGIN_REC* l) {
    // Bits 11 to 14 of the login's flags; no login gives method 0, which uses no slot.
    return l ? Bits(l->flags, 11, 4) : 0;
}

// Whether the login method uses slot i (0-2): the shared password slot by
// methods 2 and 6, the unique-ID or name slot by methods 3 and above, the
// password slot by method 4.
bool SlotUsed(int method, int i) {
    if (i == 0) return method == 2 || method == 6;
    if (i == 1) return method >= 3;
    return method == 4;
}

// The hidden question name of slot i.
const char* SlotName(int method, int i) {
    // Doc_ApplyLoginQsts writes these names into the text and the label of the questions it links,
    // replacing other wording there.
    if (i == 0) return "Login Shared Password";
    if (i == 1) {
        if (method == 4) return "Login Name";
        if (method == 5 || method == 6) return "Login Assigned Resume ID";
        return "Login Unique ID";
    }
    return "Login Password";
}

// The first ordinary question tile (kind 4 or 5) that asks question q.
int FindQstTile(const TILE_LIST* body, int q) {
    // The test for q above 0 matters: tiles of other kinds count as asking question 0 and would
    // match it.
    for (int n = 1; body && q > 0 && n <= body->count; n++) {
        const void* rcd = body->tiles[n - 1].rcd;
        const int kind = Tile_RcdKind(rcd);
        const int asked = kind == TILE_KIND_QST ? static_cast<const TILE_QST*>(rcd)->qstNum
                          : kind == TILE_KIND_QST_BOXES
                              ? static_cast<const TILE_QST_BOXES*>(rcd)->qstNum
                              : 0;
        if (asked == q) return n;
    }
    return 0;
}

} // namespace

// Finds the body tiles that ask the login questions, notes their places in the record and returns
// how many there are. It gives -1 when the slots cannot be used as they stand, and 0 after an
// error.
int Doc_CheckLoginQsts(DOC_AUTO_CONTENT* a, DOCUMENT* d, WEB_SETTINGS* w) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCheckLogins)) return 0;
    if (!a || !d || !d->body) return Fail(u, kSrcCheckLogins, 0xD001), 0;
    // Outside paged surveys there is a single slot, the access question of the welcome screen.
    // Doc_AutoApplyScreens deletes the tile noted here.
    if (!Doc_IsPagedSurvey(d)) {
        const bool access = d->qstnr && ((d->qstnr->flags & kWelcomePage) || (a->welcomeFlags & 1));
        a->loginTile[0] =
            int16_t(access && a->accessQst > 0 ? FindQstTile(d->body, a->accessQst) : 0);
        return a->loginTile[0] > 0 ? 1 : 0;
    }
    const int method = LoginMethod(w ? w->login : nullptr);
    int found = 0;
    for (int i = 0; i < 3; i++) {
        a->loginTile[i] = 0;
        if (!SlotUsed(method, i)) {
            // A slot the method does not use is emptied, so nothing left from another method is
            // applied.
            a->loginQst[i] = a->loginScale[i] = 0;
            continue;
        }
        // The slot has neither a question nor a scale to make one with. That is not accepted for
        // the password slot; the other two are passed over.
        if (a->loginQst[i] <= 0 && a->loginScale[i] <= 0) {
            if (i == 2) return -1;
            continue;
        }
        // Two slots must not share a question, or one answer would have to serve for both.
        for (int j = 0; j < i; j++)
            if (a->loginQst[i] > 0 && a->loginQst[j] == a->loginQst[i]) return -1;
        a->loginTile[i] = int16_t(FindQstTile(d->body, a->loginQst[i]));
        if (a->loginTile[i] > 0) found++;
    }
    return found;
}

int Doc_ApplyLoginQsts(DOC_AUTO_CONTENT* a, DOCUMENT* d, WEB_SETTINGS* w, LOGIN_REC* login) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcApplyLogins)) return TopErr(u);
    if (!a || !d || !w || !login) return Fail(u, kSrcApplyLogins, 0xD001);
    if (!Doc_IsPagedSurvey(d)) return Fail(u, kSrcApplyLogins, 0xD005);
    QST_STORE* s = Qst_ProjectStore();
    if (!s) return Fail(u, kSrcApplyLogins, 0xD003);
    const int method = LoginMethod(login);
    for (int i = 0; i < 3 && !Pending(u); i++) {
        if (!SlotUsed(method, i)) continue;
        // Two bits for each slot, so slot 2 has bits 4 and 5. Value 2 asks for a new question, 3
        // keeps the question but gives it the scale, and others leave its scale alone.
        const int link = Bits(a->loginLinks, 2 * i, 2);
        const int scale = a->loginScale[i] > 0 ? a->loginScale[i] : 3;
        int q = a->loginQst[i];
        // A number that is missing or beyond the store's last question also leads to a new
        // question.
        if (link == 2 || q <= 0 || q > Qst_Count(s)) {
            QST_RCD r;
            Qst_Init(&r);
            GetMorvellUID(r.uid);
            r.scale = int16_t(scale);
            q = Qst_Add(s, &r, 0);
            if (!q) {
                Qst_FreeMembers(&r);
                break;
            }
        } else if (link == 3) {
            Qst_Get(s, q)->scale = int16_t(scale);
        }
        // Fetched after the possible Qst_Add, since adding to the store may move its records.
        QST_RCD* qr = Qst_Get(s, q);
        const char* name = SlotName(method, i);
        const char* text = Qst_GetText(qr, 0, 1);
        // Written just when it differs, so an unchanged question is not reported as changed.
        if (!text || std::strcmp(text, name) != 0) Qst_SetText(qr, name, 0);
        const char* label = Qst_GetRptLabel(qr, 0, 1);
        if (!label || std::strcmp(label, name) != 0) Qst_SetRptLabel(qr, name, 0);
        a->loginQst[i] = int16_t(q);
        // Where the login settings keep the slot: the password setting's
        // question for the password slots, the ID and name questions.
        if (i == 2)
            login->nameQuestion = int16_t(q);
        else if (i == 1 && method >= 5)
            login->idQuestion = int16_t(q);
        else if (login->pwd)
            Login_SetPwdQst(login, q);
    }
    // Login questions have no tiles in a paged survey.
    int tiles[3] = {a->loginTile[0], a->loginTile[1], a->loginTile[2]};
    // Sorted, then deleted from the highest place down, so the places still to go stay right.
    // Equal neighbours are skipped to delete a tile once: 0, 4, 7 deletes 7, then 4.
    std::sort(tiles, tiles + 3);
    for (int i = 2; i >= 0 && !Pending(u); i--)
        if (tiles[i] > 0 && (i == 2 || tiles[i] != tiles[i + 1])) DeleteTile(d, d->body, tiles[i]);
    // The places are used up; left standing, they would name other tiles at the next call.
    for (int16_t& t : a->loginTile)
        t = 0;
    return Leave(u, kSrcApplyLogins);
}
