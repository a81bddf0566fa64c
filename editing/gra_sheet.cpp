/*
 * Runs the sheet or wizard that inserts or edits a graphic tile, either placed on the page or
 * in-line in a question or report. One of the two prepare calls opens an edit set with a working
 * tile and must succeed before the sheet is shown. The page arrangement then follows the graphic's
 * kind, and the pages load their controls from the working tile and save them back into it.
 * Committing writes the set to the project once, and the destructor releases whatever is left. The
 * pages share the sheet's flags, tile, property marks and picture copy.
 */
#include "editing/gra_sheet.h"

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "app/docwnd.h"
#include "appstate/intl.h"
#include "app/textpal.h"
#include "editing/scale_util.h"
#include "platform/base/runstate.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/undo.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_store.h"
#include "render/gfx_layout.h"
#include "render/gra_edit.h"
#include "report/fig_edit.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using scaleutil::Trim;

namespace {

constexpr int kAuto = TILE_AUTO;

// What the sheet keeps from one commit to the next opening.
struct REMEMBERED {
    // Made by SelectionKey and compared when the sheet opens, so a page is restored just for the
    // same tiles in the same document.
    std::string selection;
    int doc = 0;
    // Index from 0. The value 0 needs no restoring, as the first page is the default, and
    // OnInitSheet skips it.
    int page = 0;
};
REMEMBERED gLast;
// The variable exists for its initialiser, which registers the reset. After a forget the document
// and page are 0, so OnInitSheet restores nothing.
[[maybe_unused]] const bool gLastForgets = pbase::RunState_OnForget([] { gLast = {}; });

// Outline and Tile page controls.
enum : int {
    kNone = 2593,
    kEdges = 2595,
    kBorder = 2596,
    kTop = 2597,
    kBottom = 3441,
    kLeft = 3442,
    kRight = 3443,
    kWidthLabel = 3444,
    kLineWidth = 2557,
    kSpin = 2576,
    kStyleLabel = 3445,
    kStyle = 2558,
    kLineColourLabel = 3446,
    kLineColour = 2553,
    kBackLabel = 3447,
    kBack = 2552,
    kInsetLabel = 3448,
    kInset = 2555,
    kOutlineGroup = 3565,
    kFillGroup = 3566,
    kTileW = 2574,
    kTileH = 2572,
    kXLabel = 2708,
    kX = 2575,
    kYLabel = 2709,
    kY = 2577,
    kGapLabel = 2592,
    kGap = 2588,
    kPagesGroup = 2704,
    kThisPage = 3465,
    kAllPages = 3467,
    kAllBut1 = 2703,
    kOdd = 2705,
    kOddBut1 = 2706,
    kEven = 2707,
    kPlaceGroup = 3563,
    kHLabel = 3562,
    kHLeft = 2581,
    kHCenter = 2583,
    kHRight = 2585,
    kVLabel = 3561,
    kVTop = 2525,
    kVCenter = 2528,
    kVBottom = 2532,
    kUnits = 5296,
};

// Content type radios of the content pages, by graphic kind.
constexpr int kKindRadios[5] = {2545, 2542, 2543, 2539, 2540};

QST_STORE* Store() {
    return Qst_ProjectStore();
}

// Callers take the depth before calls that may fail and hand it to DropErrors afterwards.
int Depth() {
    return App_GetUtil()->ErrStat_HowMany();
}

TILE_GRAPHIC* Graphic(TILE_REF* t) {
    return t ? t->graphic : nullptr;
}

} // namespace

// ==== Page protocol ====

CGraDlg_Page::CGraDlg_Page(int templateId, CGraDlg* sheet) : PropertyPage(templateId), sh_(sheet) {
    // The radio's index is also the graphic kind passed on. Checks made while filling_ is set are
    // ignored, or showing a page would switch the kind.
    for (int k = 0; k < 5; ++k)
        On(pui::Notify::Clicked, kKindRadios[k], [this, k] {
            // The picture and line pages check their boxes aloud.
            if (!filling_) KindClicked(k, this != &sh_->pct && this != &sh_->line);
        });
}

// False when the multiple question dialog was cancelled. RunMultiQ answers 1 at once for a page
// that is not the active one, so the user is asked by one page at most.
bool CGraDlg_Page::OnApply() {
    return sh_->RunMultiQ(this) != 0;
}

// May be called for several pages: Commit ignores inactive ones and does nothing once kDone is
// set.
void CGraDlg_Page::OnOK() {
    sh_->Commit(this);
}

void CGraDlg_Page::OnReset() {
    sh_->MarkDone();
}

// The page is saved aloud first, then the multiple question dialog runs, and only then is anything
// committed. A refusal in either step returns before the project is touched.
bool CGraDlg_Page::OnWizardFinish() {
    if (!Save(false) || !sh_->RunMultiQ(this)) return false;
    sh_->Commit(this);
    return true;
}

// Topic 0 means no help. The kHelp3 flag, set for answer summaries, sends the number to a
// different help call, so flag and topic must be changed together.
void CGraDlg_Page::OnHelp() {
    const int topic = sh_->Help();
    if (!topic) return;
    if (sh_->Flags() & CGraDlg::kHelp3)
        App_HelpPage(topic);
    else
        App_HelpTopic(topic);
}

bool CGraDlg_Page::Has(int item) const {
    return sh_->Has(item);
}
TILE_REF* CGraDlg_Page::Tile() const {
    return sh_->Tile();
}
DOCUMENT* CGraDlg_Page::Doc() const {
    return sh_->Doc();
}
bool CGraDlg_Page::Pixels() const {
    return (sh_->Flags() & CGraDlg::kPixels) != 0;
}
bool CGraDlg_Page::WebQstnr() const {
    DOCUMENT* d = Doc();
    return d && d->qstnr && d->qstnr->web;
}
// Without a document, or with a width of 0 or less, 12240 twips are used, which is 8.5 inches at
// 1440 twips an inch.
int CGraDlg_Page::PaperWidth() const {
    DOCUMENT* d = Doc();
    return d && d->paperWidth > 0 ? d->paperWidth : 12240;
}

std::string CGraDlg_Page::Fmt(int twips) const {
    char b[40] = "";
    if (Pixels())
        Doc_FmtWidthText(Doc(), b, twips);
    else
        Intl_FmtTwips(Intl_Current(), b, twips);
    return b;
}

// Gives the parser's result, which callers treat as failure when it is not 0. The output starts as
// auto before either parser runs.
int CGraDlg_Page::Parse(int id, bool autoOk, int* twips) {
    const std::string text = Trim(GetItemText(id));
    *twips = kAuto;
    if (Pixels()) return Doc_ParseWidthText(Doc(), text.c_str(), twips, autoOk ? 1 : 0);
    return Intl_ParseTwips(Intl_Current(), text.c_str(), twips, autoOk ? 1 : 0);
}

// An id that is not in the list, such as 0, clears them all. Callers use that to show that the
// property cannot be edited.
void CGraDlg_Page::CheckOnly(std::initializer_list<int> ids, int id) {
    for (int i : ids)
        CheckItem(i, i == id ? 1 : 0);
}

// Returns 0 when nothing is checked; SaveTile then leaves the stored page setting as it is.
int CGraDlg_Page::CheckedOf(std::initializer_list<int> ids) {
    for (int id : ids)
        if (IsItemChecked(id) == 1) return id;
    return 0;
}

void CGraDlg_Page::EnterContent(int kind, int help) {
    // Keeps the checks made below from reaching KindClicked as if the user had picked a kind.
    filling_ = true;
    for (int k = 0; k < 5; ++k)
        CheckItem(kKindRadios[k], k == kind ? 1 : 0);
    // The last kind is offered in pixel mode only, which PrepareInline turns on for a web
    // questionnaire.
    ShowItem(kKindRadios[4], Pixels());
    // Item 11 is also what ArrangePages asks for before it puts up a content page, so the radios
    // work just where a switch can be carried out.
    for (int k = 0; k < 5; ++k)
        EnableItem(kKindRadios[k], Has(11));
    filling_ = false;
    if (kind == GFX_ANS_SUMMARY)
        sh_->Flags() |= CGraDlg::kHelp3;
    else
        sh_->Flags() &= ~CGraDlg::kHelp3;
    sh_->SetHelp(help);
    if (sh_->Flags() & CGraDlg::kWizard) {
        sh_->ShowFinish(true);
        // Next is enabled only when a second page follows; ArrangePages leaves a single page for
        // an answer summary or plain web text.
        Dlg_EnableWizButtons(sh_, 0, sh_->GetPageCount() > 1, 1);
    }
    // A switch of kind ends when the new content page is shown; a flag left set would silence
    // messages at a later save.
    flags_ &= ~kChanging;
}

// Clicking the kind that is already set does nothing, so the pages are not rebuilt. The silent
// flag is left for SetGraphicKind, which reads it when it saves the page that goes.
void CGraDlg_Page::KindClicked(int kind, bool silent) {
    TILE_GRAPHIC* g = Graphic(Tile());
    if (!g || Gfx_Kind(g) == kind) return;
    if (silent) flags_ |= kChanging;
    sh_->SetGraphicKind(kind);
}

void CGraDlg_Page::ShowLineWidth(int twips) {
    if (twips == kAuto) {
        SetItemText(kLineWidth, "1");
        return;
    }
    // A point is 20 twips. A width of 40 shows as "2" and moves the spin control; 30 shows as
    // "1.5" and leaves the spin control alone, since it takes whole points.
    const double pts = twips * 0.05;
    if (std::fabs(pts - std::round(pts)) < 1e-6) {
        Item(kSpin).SetPos(int(std::lround(pts)));
        SetItemText(kLineWidth, std::to_string(std::lround(pts)));
    } else {
        char b[32];
        std::snprintf(b, sizeof b, "%.1f", pts);
        SetItemText(kLineWidth, b);
    }
}

// The outline radios store the controls, set the kind and show it again; a
// picked colour is stored at once (a background colour also turns the
// background on).
void CGraDlg_Page::WireOutline() {
    for (auto [id, kind] : {std::pair{kNone, 0}, std::pair{kBorder, 2}, std::pair{kEdges, 1}}) {
        // A plain copy is captured because a lambda cannot capture a structured binding before
        // C++20.
        const int k = kind;
        On(pui::Notify::Clicked, id, [this, k] {
            if (filling_ || !Tile()) return;
            // This has to come before the new kind is set: SaveOutline reads the kind from the
            // tile to decide which controls count. It runs silently, so an unusable entry does not
            // stop the user from changing the outline.
            sh_->SaveOutline(this, true);
            Tile_SetOutline(Tile(), k, 0);
            // LoadOutline checks the same radios, and without the flag their handlers could run
            // again from inside this one.
            filling_ = true;
            sh_->LoadOutline(this);
            filling_ = false;
        });
    }
    On(pui::Notify::SelChange, kBack, [this] {
        if (!filling_ && Tile()) Tile_SetBackColor(Tile(), Item(kBack).GetColour(), 0, 1);
    });
    On(pui::Notify::SelChange, kLineColour, [this] {
        if (!filling_ && Tile()) Tile_SetLineColor(Tile(), Item(kLineColour).GetColour(), 0);
    });
}

// ==== Sheet ====

CGraDlg::CGraDlg(const char* caption, pui::Wnd* parent)
    : PropertySheet(caption ? caption : "", parent), txt(this), pct(this), line(this), box(this),
      ansSumm(this), tile(this), owner_(parent) {}

CGraDlg::~CGraDlg() {
    // The pages go before the working data they show.
    while (GetPageCount() > 0)
        RemovePage(0);
    EndSet();
    if (pairs_) App_GetUtil()->ShoFree(&pairs_);
    // The working picture is initialised in OnInitSheet, not in the constructor. A sheet whose
    // preparation failed never got that far, so there is nothing to free.
    if (picOwned_) Pic_Free(&pic_);
}

void CGraDlg::EndSet() {
    if (!set_) return;
    // Each set must go back to the module that opened it. The report flag is tested first because
    // PrepareInline sets kInline for report graphics as well.
    if (flags_ & kReport)
        Fig_EndEdit(Fig_ProjectList(), &set_);
    else if (flags_ & kInline)
        Qst_EditEnd(Store(), &set_);
    else
        Gra_FreeEdit(&set_);
    // With the pointer cleared, Has, Tile and a second EndSet all treat the sheet as having no
    // set.
    set_ = nullptr;
}

// The marks decide which controls are enabled and which are written back. In SaveTile, for
// example, 1 is the width, 19 the height, 20 and 21 the position, 22 the pages and 10 the
// alignment. Without a set nothing is marked.
bool CGraDlg::Has(int item) const {
    return set_ && Edit_PropMaskTest(&set_->marks, item, 0) != 0;
}
TILE_REF* CGraDlg::Tile() const {
    return set_ ? set_->tile : nullptr;
}
// The document is looked up by number at each call instead of being kept as a pointer; the result
// can be null.
DOCUMENT* CGraDlg::Doc() const {
    return doc_ ? Proj_GetDoc(App_DocList(), doc_) : nullptr;
}

CGraDlg_Page* CGraDlg::ContentPage(int kind) {
    switch (kind) {
    case GFX_PICTURE:
        return &pct;
    case GFX_LINE:
        return &line;
    case GFX_BOX:
        return &box;
    case GFX_ANS_SUMMARY:
        return &ansSumm;
    default:
        return &txt;
    }
}

// A working tile without a graphic counts as one that takes an inset, so the control stays
// available.
bool CGraDlg::InsetApplies() const {
    const TILE_GRAPHIC* g = Graphic(Tile());
    return !g || Gfx_Kind(g) == GFX_TEXT || Gfx_Kind(g) == GFX_PICTURE;
}

// Sets the flags afresh, which leaves pixel and in-line mode off for page graphics. On failure the
// user has been told and 0 is returned, and the sheet must not be shown.
int CGraDlg::PreparePage(int mode, bool wizard) {
    insMulti_.reset();
    scope_ = 0;
    help_ = 0;
    mode_ = mode;
    flags_ = wizard ? kWizard : 0;
    const int depth = Depth();
    if (!Gra_BeginEdit(&set_, mode == 1 ? GRA_EDIT_NEW : GRA_EDIT_SELECTION, &doc_)) {
        scaleutil::DropErrors(depth);
        pui::MessageBox(owner_, "Tiles selected did not have any common properties to edit.",
                        "Graphic Edit", pui::kMbOk);
        return 0;
    }
    // The page can be 0 or negative for a graphic that repeats. A value of 4 is kept as 4, while
    // -3, the odd pages, gives 1.
    TILE_POS pos{};
    Tile_GetPos(Tile(), &pos);
    // "This page only" of a graphic that shows on several pages puts it on
    // the first page.
    startPage_ = pos.page > 0 ? pos.page : 1;
    ArrangePages();
    SetWizardMode(wizard);
    return 1;
}

// Opens the set by one of two routes, the figure list for a report or the question store
// otherwise, and ends both by arranging the pages.
int CGraDlg::PrepareInline(int mode, bool report, bool wizard) {
    insMulti_.reset();
    scope_ = 0;
    help_ = 0;
    mode_ = mode;
    flags_ = uint16_t((wizard ? kWizard : 0) | kInline | (report ? kReport : 0));
    const int depth = Depth();
    if (report) {
        // Report in-line graphics are edited through the figure edit set of
        // the active report.
        int m = mode;
        // Success is judged by whether a set came back. The mode goes in as a copy because the
        // call takes its address, while mode_ keeps the caller's value.
        Fig_BeginEdit(Fig_ProjectList(), &set_, &m, 0, 1, nullptr);
        scaleutil::DropErrors(depth);
        if (!set_) {
            pui::MessageBox(owner_, "Tiles selected did not have any common properties to edit.",
                            "Figure Edit", pui::kMbOk);
            return 0;
        }
        // The figure call gives no document number, so the active document's is used.
        DOC_LIST* l = App_DocList();
        doc_ = l ? l->activeDoc : 0;
        ArrangePages();
        SetWizardMode(wizard);
        return 1;
    }
    QST_STORE* s = Store();
    int m = mode, newQst = 0;
    // The scope and pairs filled here are needed again by Qst_EditPrepWork. The pairs also go to
    // Qst_EditApply in Commit, so the sheet keeps them until its destructor.
    if (!s || !Qst_EditBegin(s, &set_, &m, 0, &newQst, QST_EDIT_KIND_TEXT, &scope_, &pairs_)) {
        scaleutil::DropErrors(depth);
        pui::MessageBox(owner_, "Tiles selected did not have any common properties to edit.",
                        "Question Edit", pui::kMbOk);
        return 0;
    }
    Qst_EditPrepWork(s, set_, mode, &doc_, QST_EDIT_KIND_TEXT, scope_, 0, pairs_);
    scaleutil::DropErrors(depth);
    DOCUMENT* d = Doc();
    // Depends on doc_, which Qst_EditPrepWork has just received, and comes before ArrangePages
    // because activated pages read the flag to choose their units.
    if (d && d->qstnr && d->qstnr->web) flags_ |= kPixels;
    ArrangePages();
    SetWizardMode(wizard);
    return 1;
}

bool CGraDlg::OnInitSheet() {
    for (CGraDlg_Page* p : {static_cast<CGraDlg_Page*>(&txt), static_cast<CGraDlg_Page*>(&pct),
                            static_cast<CGraDlg_Page*>(&line), static_cast<CGraDlg_Page*>(&box),
                            static_cast<CGraDlg_Page*>(&ansSumm),
                            static_cast<CGraDlg_Page*>(&tile)})
        p->PageFlags() = (flags_ & kWizard) ? CGraDlg_Page::kWizard : 0;
    // The picture is initialised before the ownership flag is set and before anything is copied
    // into it, so the destructor can free it even when the graphic has no picture.
    Pic_Init(&pic_, 0);
    picOwned_ = true;
    const TILE_GRAPHIC* g = Graphic(Tile());
    PIC_LIST* list = Pic_ProjectList();
    // Picture numbers start at 1; 0 or a number beyond the list leaves the working copy empty.
    if (g && list && g->picNum > 0 && g->picNum <= list->count)
        if (const PICTURE* p = Pic_Get(list, g->picNum)) Pic_Copy(p, &pic_);
    if (flags_ & kWizard)
        Dlg_ShowWizFinish(this);
    else
        Dlg_HideApplyButton(this);
    // Restores the last page when editing, not when inserting. The page count is compared as well,
    // since the same selection may now have fewer pages than when the index was saved.
    if (mode_ == 2 && App_DocList() && App_DocList()->activeDoc == gLast.doc && gLast.page > 0 &&
        gLast.page < GetPageCount() && gLast.selection == SelectionKey())
        SetStartPage(gLast.page);
    return true;
}

// The selected tiles of the list the sheet edits, as a comparable key.
std::string CGraDlg::SelectionKey() const {
    // The letter keeps in-line and page tiles with equal numbers apart. Selected page tiles 3 and
    // 7 give "P3,7,"; an empty selection gives "P" alone.
    DOCUMENT* d = Doc();
    TILE_LIST* list = d ? ((flags_ & kInline) ? d->body : d->pageGraphics) : nullptr;
    std::string key = (flags_ & kInline) ? "I" : "P";
    for (int i = 1; list && i <= list->selCount; ++i) {
        int m = 0, page = 0;
        key += std::to_string(Tile_GetNthSel(list, i, &m, &page)) + ",";
    }
    return key;
}

// Puts the content page for the graphic's kind first and the Tile page after it. Going from text
// to box, the pages run: text and Tile, text, text and box, text with box and Tile, box and Tile.
void CGraDlg::ArrangePages() {
    const int n = GetPageCount();
    TILE_GRAPHIC* g = Graphic(Tile());
    if (Has(11) && g) {
        const int kind = Gfx_Kind(g);
        if (n > 1) RemovePage(1);
        CGraDlg_Page* content = ContentPage(kind);
        // Plain web text with item 23 marked gets no Tile page, and neither does an answer
        // summary.
        const bool raw = kind == GFX_TEXT && (g->flags & GFX_WEB_PLAIN) && Has(23);
        // The old content page goes last, so that the sheet always has a
        // page to show.
        pui::PropertyPage* old = n > 0 ? GetPage(0) : nullptr;
        // When the kind's page is already in place it must not be removed below as the outgoing
        // one.
        if (old == content) old = nullptr;
        AddPage(content);
        if (kind != GFX_ANS_SUMMARY && !raw) AddPage(&tile);
        if (old) RemovePage(old);
        if (GetPageIndex(content) != 0) {
            // The content page was already there: put the Tile page after it.
            if (GetPageIndex(&tile) >= 0 && GetPageIndex(&tile) < GetPageIndex(content)) {
                RemovePage(&tile);
                AddPage(&tile);
            }
        }
    } else if (n == 0) {
        // Without an editable kind or a graphic, the Tile page is the whole sheet. It is added
        // once, as a later call finds a page already there.
        AddPage(&tile);
    }
    SetActivePage(0);
}

void CGraDlg::SetGraphicKind(int kind) {
    TILE_REF* t = Tile();
    // Kinds run from 0 to 4; any other number is ignored.
    if (!t || kind < 0 || kind > 4) return;
    // The page that goes is left as when the user leaves it.
    if (pui::PropertyPage* cur = GetActivePage())
        if (!static_cast<CGraDlg_Page*>(cur)->Save(
                (static_cast<CGraDlg_Page*>(cur)->PageFlags() & CGraDlg_Page::kChanging) != 0)) {
            // The save was refused, so the switch is off and the tile keeps its kind. Clearing the
            // flag lets the next save speak again.
            static_cast<CGraDlg_Page*>(cur)->PageFlags() &= ~CGraDlg_Page::kChanging;
            // Put the radios back to the kind that stays.
            cur->OnSetActive();
            return;
        }
    if (box.PageFlags() & CGraDlg_Page::kChanging) box.PageFlags() &= ~CGraDlg_Page::kChanging;
    // The tile must have its new kind first, since ArrangePages picks the content page from it.
    Tile_SetGraphicKind(t, kind);
    ArrangePages();
}

// Returns 1 when there is nothing to ask, and 0 only when the dialog was shown and ended with 0.
// The object is kept afterwards because Commit reads its rules.
int CGraDlg::RunMultiQ(CGraDlg_Page* page) {
    if (GetActivePage() != page || !Tile() || Tile_GetKind(Tile()) != TILE_KIND_INLINE) return 1;
    insMulti_ = std::make_unique<CInsMultiQ>(this);
    DOC_LIST* l = App_DocList();
    if (insMulti_->Prepare(set_, mode_, l ? l->activeDoc : 0) == 1)
        return insMulti_->DoModal() != 0 ? 1 : 0;
    return 1;
}

void CGraDlg::Commit(CGraDlg_Page* page) {
    // The sheet's pages can each ask for a commit. Only the active one gets through, and kDone
    // stops any further attempt.
    if (GetActivePage() != page || !set_ || (flags_ & kDone)) return;
    TILE_REF* t = Tile();
    TILE_GRAPHIC* g = Graphic(t);
    if (g && Gfx_Kind(g) == GFX_PICTURE && !Pic_IsEmpty(&pic_)) {
        // The list takes the picture (or finds an equal one); what is left
        // of the working copy is ours to free.
        if (PIC_LIST* list = Pic_ProjectList()) {
            // The number is put on the working tile before the set is committed below, so that it
            // goes to the project with the tile. A result of 0 or less leaves the old number.
            const int n = Pic_AddToList(list, &pic_);
            if (n > 0) Tile_SetPictureNum(t, n);
        }
    }
    Undo_Push(Undo_GetStack(), mode_ == 1 ? "Graphic Insert" : "Graphic Edit");
    if (flags_ & kReport) {
        Fig_CommitEdit(Fig_ProjectList(), set_, 0);
    } else if (Tile_GetKind(t) == TILE_KIND_INLINE) {
        // When RunMultiQ made no dialog object, zeroed rules stand in for its choices.
        QST_INSERT_RULES none{};
        Qst_EditApply(Store(), set_, 0, pairs_, insMulti_ ? &insMulti_->Rules() : &none, 0, 0);
    } else {
        Gra_CommitEdit(set_);
    }
    Proj_SetChanged(1);
    DOC_LIST* l = App_DocList();
    // Recorded after the commit, so the key describes the selection as the commit left it, which
    // is what the next opening compares with.
    gLast.doc = l ? l->activeDoc : 0;
    gLast.page = GetActiveIndex();
    gLast.selection = SelectionKey();
    flags_ |= kDone;
}

// A style that the list does not hold falls back to Solid. Style 2 with an outline other than the
// border finds just two entries, so index 0 is selected. Without item 9 the list stays empty and
// disabled.
void CGraDlg::FillStyleCombo(pui::Control& combo, int style, bool third) {
    combo.ResetContent();
    if (Has(9)) {
        combo.AddString("Solid", 0);
        combo.AddString("Dashed", 1);
        if (third) combo.AddString("Shadow", 2);
        combo.SetCurSel(style >= 0 && style < combo.GetCount() ? style : 0);
    }
    combo.Enable(Has(9));
}

// Sets radios whose handlers change the tile, so callers hold filling_ while it runs. The kind
// comes from the tile, not from the controls.
void CGraDlg::LoadOutline(CGraDlg_Page* p) {
    TILE_REF* t = Tile();
    if (!t) return;
    const int kind = Tile_GetOutline(t, 0);
    const bool items = Has(4);
    for (int id : {kNone, kEdges, kBorder, kTop, kBottom, kLeft, kRight})
        p->EnableItem(id, items);
    p->CheckItem(kNone, kind == 0 ? 1 : 0);
    p->CheckItem(kEdges, kind == 1 ? 1 : 0);
    p->CheckItem(kBorder, kind == 2 ? 1 : 0);
    p->CheckItem(kTop, Tile_GetEdgeTop(t, 0) ? 1 : 0);
    p->CheckItem(kRight, Tile_GetEdgeRight(t, 0) ? 1 : 0);
    p->CheckItem(kBottom, Tile_GetEdgeBottom(t, 0) ? 1 : 0);
    p->CheckItem(kLeft, Tile_GetEdgeLeft(t, 0) ? 1 : 0);
    // The four edge boxes belong to kind 1; a border or no outline hides them.
    for (int id : {kTop, kBottom, kLeft, kRight})
        p->ShowItem(id, kind == 1);
    const bool lines = kind != 0;
    const bool inset = InsetApplies();
    for (int id : {kWidthLabel, kLineWidth, kSpin, kStyleLabel, kStyle, kLineColourLabel,
                   kLineColour})
        p->ShowItem(id, lines);
    p->ShowItem(kInsetLabel, lines && inset);
    p->ShowItem(kInset, lines && inset);
    FillStyleCombo(p->Item(kStyle), Tile_GetLineStyle(t, 0), kind == 2);
    // The spin control covers whole points from 1 to 18, while SaveOutline also accepts typed
    // fractions from 0.5.
    p->Item(kSpin).SetRange(1, 18);
    p->EnableItem(kLineWidth, Has(6));
    p->EnableItem(kSpin, Has(6));
    if (Has(6))
        p->ShowLineWidth(Tile_GetLineWidth(t, 0));
    else
        p->SetItemText(kLineWidth, "");
    // This text stays when the inset does not apply or item 5 is not marked.
    char b[40] = "auto";
    if (inset && Has(5)) {
        if (flags_ & kPixels)
            Doc_FmtWidthText(Doc(), b, Tile_GetInset(t, 0));
        else
            Intl_FmtTwips(Intl_Current(), b, Tile_GetInset(t, 0));
    }
    p->SetItemText(kInset, b);
    p->EnableItem(kInset, Has(5));
}

// Values that pass are stored even when another fails, so false does not mean an unchanged tile.
// The failure number picks the message, and a later failure replaces an earlier one: a bad width
// is reported instead of missing edges.
bool CGraDlg::SaveOutline(CGraDlg_Page* p, bool silent) {
    TILE_REF* t = Tile();
    if (!t) return true;
    int failure = 0;
    // The radios store their choice at once, so the tile already holds the current kind.
    const int kind = Tile_GetOutline(t, 0);
    if (Has(4) && kind == 1) {
        const bool top = p->IsItemChecked(kTop) == 1, right = p->IsItemChecked(kRight) == 1;
        const bool bottom = p->IsItemChecked(kBottom) == 1, left = p->IsItemChecked(kLeft) == 1;
        Tile_SetEdgeTop(t, top, 0);
        Tile_SetEdgeRight(t, right, 0);
        Tile_SetEdgeBottom(t, bottom, 0);
        Tile_SetEdgeLeft(t, left, 0);
        if (!top && !right && !bottom && !left) failure = 1;
    }
    if (kind == 1 || kind == 2) {
        const int sel = p->Item(kStyle).GetCurSel();
        // Without a selection the style becomes 0. Otherwise the item data is stored, not the list
        // index.
        if (Has(9)) Tile_SetLineStyle(t, sel < 0 ? 0 : int(p->Item(kStyle).GetItemData(sel)), 0);
        if (Has(6)) {
            double pts = 0;
            // Text that is not a number counts as out of range. An entry of 1.5 points is stored
            // as 30 twips.
            if (!scaleutil::ReadDecimal(p->GetItemText(kLineWidth), &pts) || pts < 0.5 ||
                pts > 18)
                failure = 2;
            else
                Tile_SetLineWidth(t, int(std::lround(pts * 20)), 0);
        }
    }
    if (Has(5) && InsetApplies() && (kind == 1 || kind == 2)) {
        int v = kAuto;
        const std::string text = Trim(p->GetItemText(kInset));
        const bool pixels = (flags_ & kPixels) != 0;
        const int bad = pixels ? Doc_ParseWidthText(Doc(), text.c_str(), &v, 1)
                               : Intl_ParseTwips(Intl_Current(), text.c_str(), &v, 1);
        // Both limits are in twips: 1440 is one inch, and 1500 is the 100 pixels of the message at
        // 15 twips each. Auto passes, but 0 is refused.
        const int high = pixels ? 1500 : 1440;
        if (bad || (v != kAuto && (v < 1 || v > high)))
            failure = pixels ? 4 : 3;
        else if (!failure)
            Tile_SetInset(t, v, 0);
    }
    if (!failure) return true;
    // A silent call still returns false, so the caller learns of the failure without a message.
    if (!silent) {
        static const char* const kText[] = {
            "", "No edge line(s) selected.  Please pick one or more.",
            "Line weight must be between 0.5 and 18 points",
            "Edge space must be Auto or blank, or greater than 0 and less than or equal 1 inch",
            "Edge space must be Auto or blank, or greater than 0 and less than or equal 100 "
            "pixels"};
        pui::MessageBox(p, kText[failure], "Outline", pui::kMbOk | pui::kMbIconWarning);
    }
    return false;
}

void Gra_RunPageSheet(pui::Wnd* parent, const char* caption, int mode, bool wizard) {
    CGraDlg sheet(caption, parent);
    if (!sheet.PreparePage(mode, wizard)) return;
    DOC_LIST* l = App_DocList();
    // Begun only after the preparation succeeded, so the early return leaves no update open. The
    // level must go back to Proj_EndUpdate.
    const int level = Proj_BeginUpdate(l);
    sheet.DoModal();
    Proj_EndUpdate(l, level, parent, 1);
}

void Gra_RunInlineSheet(pui::Wnd* parent, const char* caption, int mode, bool report,
                        bool wizard) {
    CGraDlg sheet(caption, parent);
    if (!sheet.PrepareInline(mode, report, wizard)) return;
    DOC_LIST* l = App_DocList();
    const int level = Proj_BeginUpdate(l);
    // The result is not needed, because the pages commit by themselves. The sheet outlives the end
    // of the update, and its edit set is released after that.
    sheet.DoModal();
    Proj_EndUpdate(l, level, parent, 1);
}

// ==== Tile page ====

CGraDlg_Tile::CGraDlg_Tile(CGraDlg* sheet) : CGraDlg_Page(1089, sheet) {
    WireOutline();
}

bool CGraDlg_Tile::OnInitDialog() {
    // In-line tiles have a gap above them instead of a position and pages. The choice is made once
    // here, as a sheet does not change between the two.
    const bool inl = (sh_->Flags() & CGraDlg::kInline) != 0;
    ShowItem(kGap, inl);
    ShowItem(kGapLabel, inl);
    for (int id : {kXLabel, kX, kYLabel, kY, kPagesGroup, kThisPage, kAllPages, kAllBut1, kOdd,
                   kOddBut1, kEven})
        ShowItem(id, !inl);
    ShowItem(kUnits, inl);
    SetItemText(kUnits, Pixels() ? "Dimensions in pixels or auto" : "Dimensions in inches or auto");
    SetItemText(kLineWidth, "1");
    Item(kSpin).SetRange(1, 18);
    Item(kSpin).SetPos(1);
    return true;
}

// A tile without a graphic counts as having an outline, which matches the default case in
// OnSetActive.
bool CGraDlg_Tile::OutlineShown() {
    const TILE_GRAPHIC* g = Graphic(Tile());
    const int kind = g ? Gfx_Kind(g) : -1;
    return !g || kind == GFX_TEXT || kind == GFX_PICTURE;
}

bool CGraDlg_Tile::OnSetActive() {
    if (sh_->Flags() & CGraDlg::kWizard) {
        sh_->ShowFinish(true);
        Dlg_EnableWizButtons(sh_, 1, 0, 1);
    }
    TILE_REF* t = Tile();
    TILE_GRAPHIC* g = Graphic(t);
    if (!t) return true;
    // Held until all controls are filled, so that the outline and colour handlers do not write
    // back to the tile.
    filling_ = true;
    // A property that is not marked shows as blank and disabled; SaveTile skips it by the same
    // test, so the blank is never parsed.
    auto show = [&](int id, int item, int value) {
        SetItemText(id, Has(item) ? Fmt(value) : "");
        EnableItem(id, Has(item));
    };
    show(kTileW, 1, Tile_GetWidth(t));
    show(kTileH, 19, g ? g->height : kAuto);
    const bool inl = (sh_->Flags() & CGraDlg::kInline) != 0;
    if (inl) {
        show(kGap, 2, Tile_GetDownFromTop(t));
    } else {
        TILE_POS pos{};
        Tile_GetPos(t, &pos);
        char b[40] = "";
        Intl_FmtTwips(Intl_Current(), b, pos.left);
        SetItemText(kX, Has(20) ? b : "");
        EnableItem(kX, Has(20));
        Intl_FmtTwips(Intl_Current(), b, pos.top);
        SetItemText(kY, Has(21) ? b : "");
        EnableItem(kY, Has(21));
        const int page = pos.page;
        // Page codes without a radio, such as -2, give 0 and leave all six clear. SaveTile then
        // finds none checked and keeps the code.
        const int radio = page > 0     ? kThisPage
                          : page == 0  ? kAllPages
                          : page == -1 ? kAllBut1
                          : page == -3 ? kOdd
                          : page == -4 ? kOddBut1
                          : page == -5 ? kEven
                                       : 0;
        CheckOnly({kThisPage, kAllPages, kAllBut1, kOdd, kOddBut1, kEven}, Has(22) ? radio : 0);
        for (int id : {kThisPage, kAllPages, kAllBut1, kOdd, kOddBut1, kEven})
            EnableItem(id, Has(22));
    }
    sh_->Flags() &= ~CGraDlg::kHelp3;
    const int kind = g ? Gfx_Kind(g) : -1;
    bool outline = false, horiz = false, vert = false;
    switch (kind) {
    case GFX_PICTURE:
        sh_->SetHelp(216);
        SetItemText(kPlaceGroup, "Picture Placement");
        outline = horiz = vert = true;
        break;
    case GFX_LINE:
        sh_->SetHelp(215);
        break;
    case GFX_BOX:
        sh_->SetHelp(214);
        break;
    case GFX_ANS_SUMMARY:
        sh_->Flags() |= CGraDlg::kHelp3;
        sh_->SetHelp(23);
        break;
    default:
        sh_->SetHelp(217);
        SetItemText(kPlaceGroup, "Text Placement");
        outline = true;
        if (g) {
            // Text at angle 0 or 1800 can be placed vertically, and at 900 or 2700 horizontally.
            // Any other angle gets neither, which hides the placement group.
            vert = g->angle == 0 || g->angle == 1800;
            horiz = g->angle == 900 || g->angle == 2700;
        } else {
            horiz = vert = true;
        }
        break;
    }
    for (int id : {kOutlineGroup, kNone, kBorder, kEdges, kFillGroup, kBackLabel, kBack})
        ShowItem(id, outline);
    // LoadOutline, which otherwise decides about these controls, does not run for kinds without an
    // outline, so they are hidden here.
    if (!outline)
        for (int id : {kTop, kBottom, kLeft, kRight, kWidthLabel, kLineWidth, kSpin, kStyleLabel,
                       kStyle, kLineColourLabel, kLineColour, kInsetLabel, kInset})
            ShowItem(id, false);
    ShowItem(kPlaceGroup, horiz || vert);
    for (int id : {kHLabel, kHLeft, kHCenter, kHRight})
        ShowItem(id, horiz);
    for (int id : {kVLabel, kVTop, kVCenter, kVBottom})
        ShowItem(id, vert);
    if (outline) {
        // Runs after the group has been shown, and then hides the edge boxes and line controls
        // that the current outline does not use.
        sh_->LoadOutline(this);
        if (Has(7)) Item(kBack).SetColour(Tile_GetBackColor(t, 0));
        EnableItem(kBack, Has(7));
        if (Has(8)) Item(kLineColour).SetColour(Tile_GetLineColor(t, 0));
        EnableItem(kLineColour, Has(8));
        SetItemText(kInsetLabel, Pixels()
                                     ? "Space contents from visible edges\n(auto or under 100 "
                                       "pixels):"
                                     : "Space contents from visible edges\n(auto or under 1 inch):");
    }
    const int h = Tile_GetHAlign(t, 0), v = Tile_GetVAlign(t, 0);
    // Alignment 0, and any value other than 1 or 2, shows as left or top.
    CheckOnly({kHLeft, kHCenter, kHRight},
              Has(10) ? (h == 1 ? kHCenter : h == 2 ? kHRight : kHLeft) : 0);
    CheckOnly({kVTop, kVCenter, kVBottom},
              Has(10) ? (v == 1 ? kVCenter : v == 2 ? kVBottom : kVTop) : 0);
    for (int id : {kHLeft, kHCenter, kHRight, kVTop, kVCenter, kVBottom})
        EnableItem(id, Has(10));
    filling_ = false;
    return true;
}

// Fields are checked and stored one by one, so good values stay on the working tile when another
// is refused. The last bad field is the one named: with both X and Width wrong, the message says
// Width.
bool CGraDlg_Tile::SaveTile() {
    TILE_REF* t = Tile();
    if (!t) return true;
    // A refused outline returns before any of the fields below are read. It has shown its own
    // message.
    if (Item(kOutlineGroup).IsShown() && !sh_->SaveOutline(this, false)) return false;
    const char* name = nullptr;
    int v = kAuto;
    const bool inl = (sh_->Flags() & CGraDlg::kInline) != 0;
    if (!inl) {
        TILE_POS pos{};
        Tile_GetPos(t, &pos);
        const int depth = Depth();
        // An automatic X or Y keeps the graphic where it is.
        if (Has(20)) {
            const std::string x = Trim(GetItemText(kX));
            // Moving keeps the size, and the right side is worked out while the old left is still
            // there: left 1440 and right 4320 moved to 2000 give right 4880. Values below 2 twips
            // are refused.
            if (Intl_ParseTwips(Intl_Current(), x.c_str(), &v, 1) || (v != kAuto && v < 2))
                name = "X Position";
            else if (v != kAuto)
                pos.right = v + (pos.right - pos.left), pos.left = v;
        }
        if (Has(21)) {
            const std::string y = Trim(GetItemText(kY));
            if (Intl_ParseTwips(Intl_Current(), y.c_str(), &v, 1) || (v != kAuto && v < 2))
                name = "Y Position";
            else if (v != kAuto)
                pos.bottom = v + (pos.bottom - pos.top), pos.top = v;
        }
        if (Has(22)) {
            // The ids are turned back into the codes OnSetActive reads. "This page" uses the start
            // page, so a graphic that was on all pages goes to page 1.
            const int id = CheckedOf({kThisPage, kAllPages, kAllBut1, kOdd, kOddBut1, kEven});
            if (id)
                pos.page = id == kThisPage  ? sh_->StartPage()
                           : id == kAllPages ? 0
                           : id == kAllBut1  ? -1
                           : id == kOdd      ? -3
                           : id == kOddBut1  ? -4
                                             : -5;
        }
        // Position and page are stored in one call. A refused X or Y keeps its old coordinate
        // here, while the other changes still go in.
        Tile_SetPos(t, pos.page, pos.left, pos.top, pos.right, pos.bottom);
        scaleutil::DropErrors(depth);
    } else if (Has(2)) {
        // A gap of 0 is allowed, unlike the width and height below, which must be auto or at least
        // 2.
        if (Parse(kGap, true, &v) || (v != kAuto && v < 0))
            name = "Top Space";
        else
            Tile_SetDownFromTop(t, v);
    }
    if (Has(10)) {
        // A direction that is hidden for this kind or angle is not written, so its stored
        // alignment survives.
        if (Item(kHLeft).IsShown()) {
            const int id = CheckedOf({kHLeft, kHCenter, kHRight});
            Tile_SetHAlign(t, id == kHCenter ? 1 : id == kHRight ? 2 : 0, 0);
        }
        if (Item(kVTop).IsShown()) {
            const int id = CheckedOf({kVTop, kVCenter, kVBottom});
            Tile_SetVAlign(t, id == kVCenter ? 1 : id == kVBottom ? 2 : 0, 0);
        }
    }
    if (Has(1)) {
        if (Parse(kTileW, true, &v) || (v != kAuto && v < 2))
            name = "Width";
        else
            Tile_SetWidth(t, v);
    }
    if (Has(19)) {
        if (Parse(kTileH, true, &v) || (v != kAuto && v < 2))
            name = "Height";
        else
            Tile_SetHeight(t, v);
    }
    if (!name) return true;
    char text[120];
    std::snprintf(text, sizeof text, "Cannot use setting for %s.  Please correct.", name);
    pui::MessageBox(this, text, "Tile Dimensions", pui::kMbOk | pui::kMbIconWarning);
    return false;
}
