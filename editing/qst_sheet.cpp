/*
 * Edits questions in a property sheet or, with the same pages, a step-by-step wizard. Begin opens
 * an edit set for the selection, OnInitSheet prepares its working record and tile for the chosen
 * scope, and the pages read and change those through Qst and Tile. On OK or Finish the active page
 * goes through Validate and then Commit, which takes the undo snapshot, applies the set and ends
 * it; a cancelled sheet ends the set in its destructor. Property marks, tested through Has, decide
 * which controls are live. While code fills controls, filling_ keeps the handlers from taking the
 * change as the user's.
 */
#include "editing/qst_sheet.h"

#include "editing/qst_sheet_ids.h"

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "appstate/dlg_helpers.h"
#include "app/dlg_pickers.h"
#include "appstate/intl.h"
#include "appstate/objkind.h"
#include "app/textpal.h"
#include "editing/scale_dlg.h"
#include "editing/scale_util.h"
#include "editing/txsty_dlg.h"
#include "platform/base/runstate.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/undo.h"
#include "project/websettings.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "resources/gdix_icons.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_number.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using scaleutil::Trim;
using namespace qsheet;

namespace {

constexpr int kTextMax = 2000;
constexpr int kLabelMax = 200;

const char* const kCaption = "Question Edit";

// What the sheet keeps from one run to the next.
struct REMEMBERED {
    // OnInitSheet compares these with the marks of the new selection and goes back to the
    // remembered page and scope when they match.
    uint8_t marks[250] = {};
    int doc = 0;
    int page = 0;
    int scope = 0;
};
REMEMBERED gLast;
// The variable exists for the registration done when it is initialised; the callback puts gLast
// back to its starting values.
[[maybe_unused]] const bool gLastForgets = pbase::RunState_OnForget([] { gLast = {}; });

// The entry style buttons of each scale group, top to bottom.
struct STYLE_BTN {
    int id, code;
};
// Both tables pair the same 17 buttons with the same layout codes and differ in order alone, so
// the constructor of the scale page can connect the clicks from kOtherStyles. A new button has to
// go into both tables and kAllStyleIds, and the loops that count to 17 have to follow.
constexpr STYLE_BTN kBoxStyles[17] = {
    {2115, 4}, {3102, 8},  {3106, 12}, {3107, 13}, {3105, 11}, {3104, 10},
    {2117, 5}, {2118, 6},  {2109, 3},  {2107, 2},  {2106, 1},  {3103, 9},
    {2119, 7}, {3108, 14}, {3110, 15}, {3112, 16}, {3114, 17},
};
constexpr STYLE_BTN kOtherStyles[17] = {
    {2106, 1},  {2107, 2},  {2109, 3},  {3112, 16}, {3110, 15}, {3108, 14},
    {3114, 17}, {3103, 9},  {2119, 7},  {2115, 4},  {2117, 5},  {2118, 6},
    {3102, 8},  {3104, 10}, {3105, 11}, {3106, 12}, {3107, 13},
};

QST_STORE* Store() {
    return Qst_ProjectStore();
}
const SCALE_LIST* Scales() {
    QST_STORE* s = Store();
    return s ? s->scales : nullptr;
}
int ActiveDocNum() {
    DOC_LIST* l = App_DocList();
    return l ? l->activeDoc : 0;
}

int CheckedOf(pui::Dialog* d, std::initializer_list<int> ids) {
    for (int id : ids)
        if (d->IsItemChecked(id) == 1) return id;
    return 0;
}
// An id that is not in the list, such as 0, leaves the whole group unchecked; LoadControls uses
// that for an alignment the tiles do not share.
void CheckOnly(pui::Dialog* d, std::initializer_list<int> ids, int id) {
    for (int i : ids)
        d->CheckItem(i, i == id ? 1 : 0);
}

// Leading integer of a text; 0 when it has none ("auto", empty).
long LeadingInt(const std::string& text) {
    const std::string t = Trim(text);
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    return end == t.c_str() ? 0 : v;
}

// The error stack depth, and taking back what a step put on it.
int Depth() {
    return App_GetUtil()->ErrStat_HowMany();
}

} // namespace

// ==== Page protocol ====

CQuDlg_Page::CQuDlg_Page(int templateId, int helpTopic, CQuDlg* sheet)
    : PropertyPage(templateId), sh_(sheet), help_(helpTopic) {
    SetHelpTopic(helpTopic);
}

bool CQuDlg_Page::OnApply() {
    return sh_->Validate(this);
}

void CQuDlg_Page::OnOK() {
    sh_->Commit(this);
}

void CQuDlg_Page::OnReset() {
    sh_->RememberPage(this);
}

bool CQuDlg_Page::OnWizardFinish() {
    if (!StorePage(true) || !sh_->Validate(this)) return false;
    sh_->Commit(this);
    return true;
}

void CQuDlg_Page::OnHelp() {
    if (help_) App_HelpTopic(help_);
}

void CQuDlg_Page::Entered(bool back, bool next) {
    if (sh_->Flags() & CQuDlg::kWizard) {
        // Next stays on show beside Finish, which is enabled once kFinishOk is set, so the user
        // may finish before the last page.
        sh_->ShowFinish(true);
        sh_->Item(pui::kIdWizNext).Show(true);
        Dlg_EnableWizButtons(sh_, back, next, (sh_->Flags() & CQuDlg::kFinishOk) != 0);
    }
    sh_->PlaceButtons();
    sh_->ShowScopeNote(this);
}

bool CQuDlg_Page::Has(int item) const {
    return sh_->Has(item);
}
QST_RCD* CQuDlg_Page::Qst() const {
    QST_EDIT_SET* s = sh_->Set();
    // The working record is cast only when the set was opened for questions; otherwise, or without
    // a set, the result is null and callers have to test for it.
    return s && s->editKind == QST_EDIT_KIND_QST ? static_cast<QST_RCD*>(s->work) : nullptr;
}
TILE_REF* CQuDlg_Page::Tile() const {
    QST_EDIT_SET* s = sh_->Set();
    return s ? s->tile : nullptr;
}
DOCUMENT* CQuDlg_Page::LayoutDoc() const {
    return sh_->LayoutDoc();
}
const SCALE_RCD* CQuDlg_Page::Scale() const {
    const QST_RCD* q = Qst();
    return q ? ScaleRcd(q->scale) : nullptr;
}

void CQuDlg_Page::FillStyleCombo(int combo, int16_t* style) {
    Dlg_FillTextStyleCombo(&Item(combo), style);
}

int CQuDlg_Page::RunStyle(int mode, int style) {
    // Mode 1 makes a new style and so starts from none, 2 changes the given one and 5 copies it.
    // Declining the copy reminder gives 0, which callers take as no change.
    if (mode == 5 && !Edit_RemindObjCopy(App_GetOptions(), OBJ_TXSTY, this)) return 0;
    return Style_RunEditDlg(this, mode, mode == 1 ? 0 : style, sh_->LayoutDocNum());
}

// ==== Sheet ====

CQuDlg::CQuDlg(const char* caption, pui::Wnd* parent)
    : PropertySheet(caption ? caption : "", parent), text(this), scale(this), advanced(this),
      dimen(this) {}

CQuDlg::~CQuDlg() {
    // The set is still open here when the sheet was cancelled, and it ends without being applied.
    if (set_) Qst_EditEnd(Store(), &set_);
    if (pairs_) App_GetUtil()->ShoFree(&pairs_);
}

DOCUMENT* CQuDlg::LayoutDoc() const {
    // The document is looked up by number at each call, so no pointer is kept across changes to
    // the document list.
    return layoutDoc_ ? Proj_GetDoc(App_DocList(), layoutDoc_) : nullptr;
}

bool CQuDlg::Has(int item) const {
    return set_ && Edit_PropMaskTest(&set_->marks, item, 0) != 0;
}

int CQuDlg::ActiveMedium() const {
    return Edit_ActiveMedium();
}

int Edit_ActiveMedium() {
    DOCUMENT* d = Proj_GetDoc(App_DocList(), ActiveDocNum());
    if (!d || !d->qstnr) return 0;
    // Kiosk is tested first, so a questionnaire with both counts as kiosk (2); no document or no
    // questionnaire counts as paper (0).
    return d->qstnr->kiosk ? 2 : d->qstnr->web ? 1 : 0;
}

const char* Edit_MediumScopeCaption() {
    const int medium = Edit_ActiveMedium();
    return medium == 2   ? "All Diskvane questionnaires"
           : medium == 1 ? "All Wexform questionnaires"
                         : "All paper questionnaires";
}

std::string Edit_ScopeNote(uint16_t avail, int scope, const char* items, const char* tab) {
    if (!avail) return std::string();
    std::string words;
    if (scope == 0)
        words = std::string("of the selected underlying ") + items + " whereever used";
    else if (scope == 1)
        words = "of the selected tile(s) only";
    else if (ActiveDocNum() > 0)
        words = Edit_ActiveMedium() == 2   ? "common to all Diskvane questionnaires"
                : Edit_ActiveMedium() == 1 ? "common to all Wexform questionnaires"
                                           : "common to all paper questionnaires";
    return "Editing properties " + words + " (selected on this dialog's " + tab + " tab)";
}

int CQuDlg::Begin(pui::Wnd* parent, int mode, bool wizard) {
    QST_STORE* s = Store();
    mode_ = mode;
    if (wizard) flags_ |= kWizard;
    flags_ |= kNeedScale;
    const int depth = Depth();
    int m = mode, newQst = 0;
    // The call gets a copy of the mode, so mode_ keeps the one asked for. On failure its errors
    // are taken off the stack, because the message box here takes their place.
    if (!s || !Qst_EditBegin(s, &set_, &m, 0, &newQst, QST_EDIT_KIND_QST, &avail_, &pairs_)) {
        scaleutil::DropErrors(depth);
        pui::MessageBox(parent, "Tiles selected did not have any common properties to edit.",
                        kCaption, pui::kMbOk);
        return 0;
    }
    // A new question has no scale yet; the flag stops the user from saving, or going on from the
    // scale page, until ScaleChosen clears it.
    flags_ = newQst ? uint16_t(flags_ | kNeedScale) : uint16_t(flags_ & ~kNeedScale);
    if (mode == 1) {
        DOCUMENT* d = Proj_GetDoc(App_DocList(), ActiveDocNum());
        // An insert is tested against the limits for questions and for questionnaire tiles. The
        // set is already open by now, so it has to be ended before the sheet is given up.
        if (App_CheckObjLimit(parent, OBJ_QST, nullptr, nullptr) ||
            (d && App_CheckObjLimit(parent, OBJ_QSTNR_TILE, d, nullptr))) {
            Qst_EditEnd(s, &set_);
            return 0;
        }
    }
    AddPage(&text);
    AddPage(&scale);
    AddPage(&advanced);
    AddPage(&dimen);
    SetWizardMode(wizard);
    return 1;
}

bool CQuDlg::OnInitSheet() {
    flags_ &= ~kFinishOk;
    // The last page and scope come back when the same document and the same selection marks are
    // edited again. The mask drops a scope that is no longer offered: a remembered 2 with avail_
    // at 1 gives 0.
    if (mode_ == 2 && ActiveDocNum() == gLast.doc && gLast.page > 0 &&
        std::memcmp(set_->marks.qstMarks, gLast.marks, sizeof gLast.marks) == 0)
        scope_ = uint16_t(avail_ & gLast.scope);
    else
        gLast.page = 0;
    // The scope must be settled by now, as the working data depends on it; the call also sets
    // layoutDoc_, which LayoutDoc reads next.
    Qst_EditPrepWork(Store(), set_, mode_, &layoutDoc_, QST_EDIT_KIND_QST, avail_, scope_, pairs_);
    DOCUMENT* d = LayoutDoc();
    curLang_ = docLang_ = d ? d->language : 0;
    const bool web = d && d->qstnr && d->qstnr->web && !d->qstnr->kiosk;
    const bool kiosk = d && d->qstnr && d->qstnr->kiosk;
    flags_ = uint16_t((flags_ & ~(kWeb | kKiosk)) | (web ? kWeb : 0) | (kiosk ? kKiosk : 0));
    if (gLast.page > 0) SetStartPage(gLast.page);
    if (!(flags_ & kWizard)) Dlg_HideApplyButton(this);
    return true;
}

bool CQuDlg::Validate(CQuDlg_Page* page) {
    // The inactive pages pass at once, so the messages and the dialog below come up for one page,
    // not once for each.
    if (!IsActive(page)) return true;
    if (flags_ & kNeedScale) {
        pui::MessageBox(
            this,
            (flags_ & kWizard)
                ? "You must select a Scale to use for the answers to the question before going "
                  "to the next step.  If you want plain unscaled text, like instructions or a "
                  "heading, cancel and insert inline Text instead."
                : "You must select a Scale to use for the answers to the question before saving. "
                  " If you want plain unscaled text, like instructions or a heading, cancel and "
                  "replace with inline Text instead.",
            kCaption, pui::kMbOk);
        return false;
    }
    // The object outlives its dialog because Commit reads the insert rules from it. If Prepare
    // returns 0 there is nothing to ask, and validation passes without a dialog.
    insMulti_ = std::make_unique<CInsMultiQ>(this);
    if (insMulti_->Prepare(set_, mode_, ActiveDocNum()) && insMulti_->DoModal() != pui::kIdOk)
        return false;
    return true;
}

void CQuDlg::Commit(CQuDlg_Page* page) {
    if (!IsActive(page) || committed_ || !set_) return;
    // Set before the work starts, so a second call does nothing.
    committed_ = true;
    std::memcpy(gLast.marks, set_->marks.qstMarks, sizeof gLast.marks);
    gLast.doc = ActiveDocNum();
    gLast.page = GetActiveIndex();
    gLast.scope = scope_;
    // The snapshot has to come before Qst_EditApply, or undo would bring back the changed project.
    Undo_Push(Undo_GetStack(), mode_ == 1 ? "Question Insert" : "Question Edit");
    QST_INSERT_RULES none{};
    Qst_EditApply(Store(), set_, scope_, pairs_, insMulti_ ? &insMulti_->Rules() : &none, 0, 0);
    Qst_EditEnd(Store(), &set_);
    Proj_SetChanged(1);
}

void CQuDlg::RememberPage(CQuDlg_Page* page) {
    // On cancel the page is remembered, but the marks, document and scope stay those of the last
    // commit.
    if (IsActive(page)) gLast.page = GetActiveIndex();
}

// The sheet lays its buttons out again whenever a page grows for its texts;
// the pages put them back in place after each change that can do that.
void CQuDlg::PlaceButtons() {
    Sheet_PlaceButtons(this, (flags_ & kWizard) != 0);
}

void Sheet_PlaceButtons(pui::PropertySheet* sheet, bool wizard) {
    if (!sheet) return;
    if (wizard) {
        // Finish stands beside Next: Back and Next one button to the left of
        // the place the sheet gives them.
        pui::Control& nx = sheet->Item(pui::kIdWizNext);
        const pui::Rect f = sheet->Item(pui::kIdWizFinish).GetRect();
        const pui::Rect c = sheet->Item(pui::kIdCancel).GetRect();
        // With Finish at 300 to 375 and Cancel starting at 381, the step is 81, so Next goes to
        // 219 to 294 and Back to 144 to 219. Next then ends left of Finish, and the test below
        // makes a further call change nothing.
        const int step = c.left - f.left;
        if (step > 0 && nx.GetRect().right > f.left) {
            nx.Move({f.left - step, f.top, f.right - step, f.bottom});
            sheet->Item(pui::kIdWizBack)
                .Move({f.left - step - f.Width(), f.top, f.left - step, f.bottom});
        }
        return;
    }
    // OK and Cancel close up to Help where Apply stood.
    const pui::Rect a = sheet->Item(pui::kIdApply).GetRect();
    const pui::Rect h = sheet->Item(pui::kIdHelp).GetRect();
    const int step = h.left - a.left;
    if (step > 0) {
        sheet->Item(pui::kIdCancel).Move(a);
        sheet->Item(pui::kIdOk).Move({a.left - step, a.top, a.right - step, a.bottom});
    }
}

void CQuDlg::AllowFinish() {
    if (!(flags_ & kWizard)) return;
    // The flag lasts for the pages still to come, where Entered reads it; the button on show is
    // enabled directly.
    flags_ |= kFinishOk;
    Item(pui::kIdWizFinish).Enable(true);
}

void CQuDlg::BuildScopeNote() {
    note_ = Edit_ScopeNote(avail_, scope_, "question(s)", "Question");
}

void CQuDlg::ShowScopeNote(pui::Dialog* page) {
    if (!page) return;
    page->ShowItem(kNote, !note_.empty());
    if (!note_.empty()) page->SetItemText(kNote, note_);
}

void CQuDlg::ScopeChanged(int scope) {
    if (scope == scope_) return;
    scope_ = uint16_t(scope);
    // The working data is prepared again for the new scope, so the calling page has to reload its
    // controls afterwards, as ScopeClicked does.
    Qst_EditPrepWork(Store(), set_, mode_, &layoutDoc_, QST_EDIT_KIND_QST, avail_, scope_, pairs_);
}

void Qst_RunSheet(pui::Wnd* parent, const char* caption, int mode, bool wizard) {
    CQuDlg sheet(caption, parent);
    // A refused start returns before the update and the undo group are opened, so there is nothing
    // to close.
    if (!sheet.Begin(parent, mode, wizard)) return;
    DOC_LIST* l = App_DocList();
    const int level = Proj_BeginUpdate(l);
    // A scale or text style changed from the sheet and the sheet's OK: one
    // step to undo.
    Undo_BeginGroup(Undo_GetStack(), mode == 1 ? "Question Insert" : "Question Edit");
    sheet.DoModal();
    Undo_EndGroup(Undo_GetStack());
    Proj_EndUpdate(l, level, parent, 1);
}

// ==== Question page ====

CQuDlg_Text::CQuDlg_Text(CQuDlg* sheet) : CQuDlg_Page(1132, 36, sheet) {
    OnMsg(CTextEditDlg::kMsgLanguage, [this](uintptr_t, intptr_t newSlot) {
        LanguageSwitched(int(newSlot));
        return intptr_t(0);
    });
    On(pui::Notify::Changed, kText, [this] { TextChanged(); });
    On(pui::Notify::Changed, kLabel, [this] {
        // Typing in the label sets a flag in the question that stops TextChanged from deriving the
        // label from the text. The palette test keeps changes made by code from counting as
        // typing.
        if (filling_ || !label_) return;
        if (TextPal_Get().IsCurrentEdit(label_))
            if (QST_RCD* q = Qst()) q->flags |= QST_F_LABEL_FLAG;
    });
    On(pui::Notify::Clicked, kScopeAll, [this] { ScopeClicked(0); });
    On(pui::Notify::Clicked, kScopeSel, [this] { ScopeClicked(1); });
    On(pui::Notify::Clicked, kScopeMedium, [this] { ScopeClicked(2); });
    On(pui::Notify::SelChange, kStyleCombo, [this] {
        if (!filling_) SetStyle(int(Dlg_GetComboSelData(&Item(kStyleCombo))));
    });
    On(pui::Notify::Clicked, kStyleIns, [this] { SetStyle(RunStyle(1, 0)); });
    On(pui::Notify::Clicked, kStyleMod,
       [this] { SetStyle(RunStyle(2, Tile() ? Qst_TileTextStyle(Tile()) : 0)); });
    On(pui::Notify::Clicked, kStyleCpy,
       [this] { SetStyle(RunStyle(5, Tile() ? Qst_TileTextStyle(Tile()) : 0)); });
}

bool CQuDlg_Text::OnInitDialog() {
    text_ = &Rich(kText);
    label_ = &Rich(kLabel);
    text_->SetLimit(kTextMax);
    label_->SetLimit(kLabelMax);
    GDIx_SetPickerIcons(*this, kStyleIns, kStyleMod, kStyleCpy);
    CTextEditDlg& pal = TextPal_Get();
    filling_ = true;
    pal.RegisterEdit(text_, "", 0, 0, CTextEditDlg::kOptQstnrVars, sh_->CurLang(),
                     sh_->LayoutDocNum(), this, true);
    pal.RegisterEdit(label_, "", 0, 0, 0, sh_->CurLang(), sh_->LayoutDocNum(), this, true);
    filling_ = false;
    return true;
}

void CQuDlg_Text::OnDestroy() {
    CTextEditDlg& pal = TextPal_Get();
    // The palette has to let go of the boxes before they are destroyed; the null pointers then
    // stop StoreTexts and TextChanged.
    if (text_) pal.UnregisterEdit(text_);
    if (label_) pal.UnregisterEdit(label_);
    text_ = label_ = nullptr;
}

bool CQuDlg_Text::OnSetActive() {
    Entered(false, true);
    const bool offered = sh_->Avail() != 0;
    ShowItem(kScopeGroup, offered);
    ShowItem(kScopeAll, offered);
    ShowItem(kScopeSel, offered);
    ShowItem(kScopeMedium, (sh_->Avail() & QST_SCOPE_F_MEDIUM) != 0);
    CheckOnly(this, {kScopeAll, kScopeSel, kScopeMedium},
              sh_->Scope() == 0   ? kScopeAll
              : sh_->Scope() == 1 ? kScopeSel
                                  : kScopeMedium);
    SetItemText(kScopeMedium, Edit_MediumScopeCaption());
    LoadControls();
    sh_->BuildScopeNote();
    sh_->ShowScopeNote(this);
    // The controls and the note are brought up to date first, because a longer note can push the
    // buttons out of place.
    sh_->PlaceButtons();
    return true;
}

void CQuDlg_Text::LoadTexts() {
    QST_RCD* q = Qst();
    CTextEditDlg& pal = TextPal_Get();
    // LoadControls calls this with filling_ already set, so the old value is put back at the end;
    // a plain false would let handlers run too early.
    const bool was = filling_;
    filling_ = true;
    auto textOf = [&](const LANG_TEXT_SET* set) -> const char* {
        const char* t = set ? Lang_GetText(set, sh_->CurLang(), 1) : nullptr;
        return t && !Lang_IsNoTextMark(t) ? t : "";
    };
    pal.LoadEditText(text_, q && Has(QST_ITEM_TEXT) ? textOf(q->text) : "", 0);
    pal.LoadEditText(label_, q && Has(QST_ITEM_RPT_LABEL) ? textOf(q->rptLabel) : "", 0);
    pal.EnableEdit(text_, Has(QST_ITEM_TEXT));
    pal.EnableEdit(label_, Has(QST_ITEM_RPT_LABEL));
    EnableItem(kText, Has(QST_ITEM_TEXT));
    EnableItem(kLabel, Has(QST_ITEM_RPT_LABEL));
    filling_ = was;
}

void CQuDlg_Text::LoadControls() {
    TILE_REF* t = Tile();
    if (!t) return;
    filling_ = true;
    LoadTexts();
    const int level = Has(kItemNumbering) ? Tile_GetAutoNumLevel(t, 0) : 0;
    CheckOnly(this, {kNumNone, kNum1, kNum2, kNum3},
              level <= 0   ? kNumNone
              : level == 1 ? kNum1
              : level == 2 ? kNum2
                           : kNum3);
    Dlg_EnableItemRange(this, kNumNone, kNumNone, Has(kItemNumbering));
    for (int id : {kNumNone, kNum1, kNum2, kNum3})
        EnableItem(id, Has(kItemNumbering));
    const int align = Has(kItemAlign) ? Qst_TileTextAlign(t) : -1;
    CheckOnly(this, {kAlignLeft, kAlignCenter, kAlignRight, kAlignJustify},
              align == 0   ? kAlignLeft
              : align == 1 ? kAlignCenter
              : align == 2 ? kAlignRight
              : align == 3 ? kAlignJustify
                           : 0);
    for (int id : {kAlignLeft, kAlignCenter, kAlignRight, kAlignJustify})
        EnableItem(id, Has(kItemAlign));
    if (Has(kItemTextStyle)) {
        int16_t style = int16_t(Qst_TileTextStyle(t));
        const int before = style;
        FillStyleCombo(kStyleCombo, &style);
        // Filling the combo may change the style number, and then the tile takes the new one so
        // that it agrees with what is shown.
        if (style != before && style > 0) Qst_TileSetTextStyle(t, style);
    } else {
        Item(kStyleCombo).ResetContent();
    }
    for (int id : {kStyleCombo, kStyleCpy, kStyleIns, kStyleMod})
        EnableItem(id, Has(kItemTextStyle));
    filling_ = false;
}

void CQuDlg_Text::StoreTexts(bool final) {
    QST_RCD* q = Qst();
    if (!q || !text_) return;
    const int slot = sh_->CurLang();
    if (Has(QST_ITEM_TEXT)) {
        std::string t = scaleutil::ReadRich(*text_, sh_->LayoutDocNum());
        if (t.size() > size_t(kTextMax)) t.resize(kTextMax);
        const char* held = q->text ? Lang_GetText(q->text, slot, 1) : nullptr;
        const bool holds = held && *held && !Lang_IsNoTextMark(held);
        // On a language or scope change an empty box with no stored text is left unset, so that
        // Lang_FillUnsetText can still fill it; the final store writes the empty text as well.
        if (final || !t.empty() || holds) Qst_SetText(q, t.c_str(), slot);
    }
    if (Has(QST_ITEM_RPT_LABEL)) {
        std::string l = label_->GetText();
        if (l.size() > size_t(kLabelMax)) l.resize(kLabelMax);
        Qst_SetRptLabel(q, l.c_str(), slot);
    }
}

bool CQuDlg_Text::StorePage(bool final) {
    TILE_REF* t = Tile();
    if (!t) return true;
    StoreTexts(final);
    if (Has(kItemAlign)) {
        const int id = CheckedOf(this, {kAlignLeft, kAlignRight, kAlignCenter, kAlignJustify});
        // With no button checked the tiles keep their alignment.
        if (id)
            Qst_TileSetTextAlign(t, id == kAlignLeft     ? 0
                                    : id == kAlignRight  ? 2
                                    : id == kAlignCenter ? 1
                                                         : 3);
    }
    if (Has(kItemNumbering)) {
        const int id = CheckedOf(this, {kNumNone, kNum1, kNum2, kNum3});
        Tile_SetAutoNumLevel(t, 0, id == kNumNone ? 0 : id == kNum2 ? 2 : id == kNum3 ? 3 : 1);
    }
    return true;
}

bool CQuDlg_Text::OnApply() {
    if (!StorePage(true)) return false;
    return CQuDlg_Page::OnApply();
}

void CQuDlg_Text::TextChanged() {
    QST_RCD* q = Qst();
    if (filling_ || !q || !text_ || !label_ || !Has(QST_ITEM_RPT_LABEL)) return;
    // The label follows the text until the user has typed in the label, or from the start does not
    // if the flag came with the question.
    if (!TextPal_Get().IsCurrentEdit(text_) || (q->flags & QST_F_LABEL_FLAG)) return;
    std::string t = scaleutil::ReadRich(*text_, sh_->LayoutDocNum());
    if (t.size() > 1000) t.resize(1000);
    char line[kLabelMax + 1] = "";
    Qst_TextToPlainLine(Store(), line, t.c_str(), kLabelMax);
    // Otherwise the label's own change handler could set the flag and end the link.
    filling_ = true;
    TextPal_Get().LoadEditText(label_, line, 0);
    filling_ = false;
}

void CQuDlg_Text::LanguageSwitched(int newSlot) {
    QST_RCD* q = Qst();
    if (!q || newSlot == sh_->CurLang()) return;
    // The boxes hold the language being left, so they are stored before SetCurLang changes the
    // slot that StoreTexts uses.
    StoreTexts(false);
    const int cur = sh_->CurLang(), doc = sh_->DocLang();
    // Between two languages that are both not the document's, unset texts in the new one start
    // from the one being left: with the document in 1, going from 2 to 3 fills 3 from 2. Going to
    // or from 1 fills nothing.
    if (cur != doc && newSlot != doc) {
        if (q->text) Lang_FillUnsetText(q->text, newSlot, cur);
        if (q->rptLabel) Lang_FillUnsetText(q->rptLabel, newSlot, cur);
    }
    sh_->SetCurLang(newSlot);
    LoadTexts();
}

void CQuDlg_Text::ScopeClicked(int scope) {
    if (filling_ || scope == sh_->Scope()) return;
    StoreTexts(false);
    sh_->ScopeChanged(scope);
    LoadControls();
    sh_->BuildScopeNote();
    sh_->ShowScopeNote(this);
}

void CQuDlg_Text::SetStyle(int style) {
    TILE_REF* t = Tile();
    // A cancelled style dialog and a combo without a choice arrive as 0 or less and change
    // nothing.
    if (!t || style <= 0) return;
    Qst_TileSetTextStyle(t, style);
    filling_ = true;
    int16_t s = int16_t(style);
    FillStyleCombo(kStyleCombo, &s);
    filling_ = false;
}

// ==== Scaled Entry page ====

namespace {
constexpr int kAllStyleIds[] = {2106, 2107, 2109, 3112, 3110, 3108, 3114, 3103, 2119,
                                2115, 2117, 2118, 3102, 3104, 3105, 3106, 3107};
}

CQuDlg_Scale::CQuDlg_Scale(CQuDlg* sheet) : CQuDlg_Page(1130, 370, sheet) {
    On(pui::Notify::SelChange, kScaleCombo, [this] {
        if (filling_) return;
        const int n = int(Dlg_GetComboSelData(&Item(kScaleCombo)));
        if (n > 0) ScaleChosen(n, false);
    });
    On(pui::Notify::Clicked, kScaleIns, [this] { RunScaleEditor(1); });
    On(pui::Notify::Clicked, kScaleCpy, [this] { RunScaleEditor(5); });
    On(pui::Notify::Clicked, kScaleMod, [this] { RunScaleEditor(2); });
    On(pui::Notify::Clicked, kBelow, [this] {
        if (filling_ || !Tile()) return;
        Qst_AnsAreaSetRightOfText(Tile(), 0);
        ShowLayout(false);
    });
    On(pui::Notify::Clicked, kRight, [this] {
        if (filling_ || !Tile()) return;
        Qst_AnsAreaSetRightOfText(Tile(), 1);
        ShowLayout(false);
    });
    for (const STYLE_BTN& b : kOtherStyles) {
        const int code = b.code;
        On(pui::Notify::Clicked, b.id, [this, code] {
            if (filling_ || !Tile()) return;
            // The redraw fits the tile to the scale again and checks the button of the layout the
            // tile then has, which need not be the one clicked.
            Qst_AnsAreaSetLayout(Tile(), code);
            ShowLayout(false);
        });
    }
    On(pui::Notify::SelChange, kLblCombo, [this] {
        if (filling_ || !Tile()) return;
        const int s = int(Dlg_GetComboSelData(&Item(kLblCombo)));
        if (s > 0) Qst_AnsAreaSetLabelStyle(Tile(), s);
    });
    On(pui::Notify::Clicked, kLblIns, [this] { StyleButton(1); });
    On(pui::Notify::Clicked, kLblMod, [this] { StyleButton(2); });
    On(pui::Notify::Clicked, kLblCpy, [this] { StyleButton(5); });
}

bool CQuDlg_Scale::OnInitDialog() {
    GDIx_SetPickerIcons(*this, kScaleIns, kScaleMod, kScaleCpy);
    GDIx_SetPickerIcons(*this, kLblIns, kLblMod, kLblCpy);
    shown_ = -1;
    return true;
}

bool CQuDlg_Scale::OnSetActive() {
    // The template places are read once, before ShowLayout moves the buttons; a later reading
    // would give the moved ones.
    if (!haveRect_) {
        first_ = Item(2106).GetRect();
        second_ = Item(2115).GetRect().left;
        bottom_ = Item(2119).GetRect().bottom;
        labelTop_ = Item(kStyleLabel).GetRect().top;
        haveRect_ = true;
    }
    // Set before Entered, which reads the flag to enable Finish: a question that has its scale can
    // be finished from here on.
    if (!(sh_->Flags() & CQuDlg::kNeedScale)) sh_->Flags() |= CQuDlg::kFinishOk;
    Entered(true, true);
    FillScaleCombo();
    TILE_REF* t = Tile();
    filling_ = true;
    if (t && Has(kItemLayout)) {
        const int lines = t->ans ? (t->ans->flags & ANS_F_LINES) >> 8 : 0;
        // A stored 0 is shown as a default, 3 for long plain answers and 1 for others.
        SetItemText(kLines, lines ? std::to_string(lines) : IsLongPlain(Scale()) ? "3" : "1");
        const int cols = t->box ? int(t->box->flags & BOX_F_COLUMNS) : 0;
        SetItemText(kCols, cols ? std::to_string(cols) : "auto");
    } else {
        SetItemText(kLines, "");
        SetItemText(kCols, "");
    }
    if (t && Has(kItemLabelStyle)) {
        int16_t style = int16_t(Qst_AnsAreaLabelStyle(t));
        const int before = style;
        FillStyleCombo(kLblCombo, &style);
        if (style != before && style > 0) Qst_AnsAreaSetLabelStyle(t, style);
    } else {
        Item(kLblCombo).ResetContent();
    }
    for (int id : {kLblCombo, kLblCpy, kLblIns, kLblMod})
        EnableItem(id, t && Has(kItemLabelStyle));
    filling_ = false;
    ShowLayout(false);
    return true;
}

void CQuDlg_Scale::FillScaleCombo() {
    pui::Control& c = Item(kScaleCombo);
    const bool was = filling_;
    filling_ = true;
    c.ResetContent();
    QST_RCD* q = Qst();
    if (q && Has(QST_ITEM_SCALE)) {
        // While a scale is still to be chosen, the number in the record is not the user's choice,
        // so the combo starts on its pick entry.
        const int current = (sh_->Flags() & CQuDlg::kNeedScale) ? 0 : q->scale;
        c.Enable(true);
        if (current == 0) c.SetCurSel(c.AddString("<pick one>", 0));
        const SCALE_LIST* l = Scales();
        const int fit = Dlg_FitItemTextLen(l ? l->count : 0, 205);
        for (int n = 1; l && n <= l->count; ++n) {
            const SCALE_RCD* s = Scale_GetRecord(l, n);
            std::string name = s && s->name ? s->name : "";
            // With a limit of 40, a name of 60 characters keeps its first 37 and gets three dots.
            if (int(name.size()) > fit) name = name.substr(0, size_t(std::max(fit - 3, 0))) + "...";
            char head[16];
            std::snprintf(head, sizeof head, "%d: ", n);
            const int i = c.AddString(head + name, n);
            if (n == current) c.SetCurSel(i);
        }
    } else {
        c.Enable(false);
    }
    filling_ = was;
}

void CQuDlg_Scale::ShowScalePeek() {
    QST_RCD* q = Qst();
    if (!q || !Has(QST_ITEM_SCALE)) {
        SetItemText(kPeek, "");
        for (int id : {kScaleCombo, kScaleCpy, kScaleIns, kScaleMod})
            EnableItem(id, false);
        return;
    }
    const SCALE_RCD* s = (sh_->Flags() & CQuDlg::kNeedScale) ? nullptr : Scale();
    if (s)
        Scale_SetDescriptionText(s, &Item(kPeek), sh_->CurLang(), kScDescriptionLines);
    else
        SetItemText(kPeek, "");
    const SCALE_LIST* l = Scales();
    const int builtIn = l ? l->fixed : 0, count = l ? l->count : 0;
    // Numbers up to fixed are built-in scales, which can be neither copied nor changed here: with
    // fixed at 10, scale 10 has both buttons off and 11 has copy on. Without a scale n is 0, which
    // also keeps the last test from reading a null record.
    const int n = s ? q->scale : 0;
    EnableItem(kScaleCombo, true);
    EnableItem(kScaleIns, true);
    EnableItem(kScaleCpy, n > builtIn);
    EnableItem(kScaleMod, n > builtIn && n <= count && !(s->flags & kScNoMod));
    sh_->PlaceButtons();
}

void CQuDlg_Scale::ShowLayout(bool changed) {
    QST_RCD* q = Qst();
    TILE_REF* t = Tile();
    const SCALE_LIST* l = Scales();
    if (!q || !t) return;
    // A number outside the scale list falls back to scale 1. The choice still counts as open while
    // kNeedScale is set.
    if (q->scale < 1 || !l || q->scale > l->count) q->scale = 1;
    const bool was = filling_;
    filling_ = true;
    if ((sh_->Flags() & CQuDlg::kNeedScale) || !Has(kItemLayout)) {
        // Forgetting the shown scale makes the next full call place the buttons again, as they are
        // hidden here.
        shown_ = -1;
        for (int id : kAllStyleIds)
            ShowItem(id, false);
        for (int id : {kStyleLabel, kPlaceLabel, kBelow, kRight, kLinesLabel, kLines, kColsLabel,
                       kCols, kLblLinesLabel, kLblLines, kLayoutGroup})
            ShowItem(id, false);
        filling_ = was;
        ShowScalePeek();
        return;
    }
    ShowItem(kLayoutGroup, true);
    const SCALE_RCD* s = Scale();
    DOCUMENT* doc = LayoutDoc();
    const bool boxGroup = s && (Scale_Kind(s) == SC_CHECKBOX || Scale_Kind(s) == SC_RATING);
    const STYLE_BTN* column = boxGroup ? kBoxStyles : kOtherStyles;
    const SCALE_RCD* before = shown_ > 0 ? ScaleRcd(shown_) : nullptr;
    // A first scale or one of another kind starts with layout 0, so that an old layout does not
    // carry over; with another scale of the same kind the layout stays.
    if (changed && (shown_ <= 0 || !before || Scale_Kind(before) != Scale_Kind(s)))
        Qst_AnsAreaSetLayout(t, 0);
    // Errors from fitting and the layout tests are taken back to this depth, so none of them
    // surfaces later.
    const int depth = Depth();
    if (doc) Qst_TileFitToScale(t, s, doc);
    scaleutil::DropErrors(depth);
    const bool forceBelow = s && Scale_Kind(s) == SC_CHECKBOX && Scale_HasOther(s) && !t->tail;
    if (forceBelow) Qst_AnsAreaSetRightOfText(t, 0);
    if (changed && t->box) {
        // Hidden boxes, breaks and box order belong to the boxes of the earlier scale, so they are
        // cleared before positions are built for the new one.
        Qst_AnsAreaSetHiddenBoxes(t, nullptr, 0);
        Qst_AnsAreaSetBreakBoxes(t, nullptr, 0);
        Qst_AnsAreaSetOrdering(t, BOX_ORDER_SCALE);
        Qst_AnsAreaSetBoxOrder(t, nullptr);
        Qst_BuildBoxPositions(t, s, t->box, doc);
        scaleutil::DropErrors(depth);
    }
    const int layout = Qst_AnsAreaLayout(t);
    // Buttons are placed again when another scale is shown; a mere layout change skips this and
    // updates the checks below.
    if (q->scale != shown_) {
        shown_ = q->scale;
        ShowItem(kStyleLabel, true);
        const int step = first_.Height() * 12 / 10;
        // The buttons stack down the group and go on in a second column
        // (the place of the template's second column) when the group is full,
        // below "Entry Style:" wherever a longer text above has moved it.
        const int moved = Item(kStyleLabel).GetRect().top - labelTop_;
        const int bottom = bottom_ + moved;
        const int second = second_;
        const int top = first_.top + moved;
        int y = top, x = first_.left;
        for (int i = 0; i < 17; ++i) {
            const STYLE_BTN& b = column[i];
            bool allowed = !(b.code == ENTRY_NO_VISIBLE && (sh_->Flags() & CQuDlg::kKiosk));
            // Without a layout document the allowed-layout test has nothing
            // to go by: every style but the kiosk rule is offered.
            if (allowed && doc) allowed = Qst_TileIsLayoutOk(t, b.code, s, doc, 0) != 0;
            scaleutil::DropErrors(depth);
            pui::Control& c = Item(b.id);
            c.Show(allowed);
            c.Enable(allowed);
            // A style that is not allowed takes no place, so the column has no gaps.
            if (!allowed) continue;
            const pui::Rect r = c.GetRect();
            // From a top of 100 with a bottom at 220, buttons 20 high at steps of 24 stand at 100,
            // 124, 148, 172 and 196; the next would end at 240, so it starts the second column.
            // That column has no such test and runs on.
            if (y + r.Height() > bottom && x == first_.left) {
                x = second;
                y = top;
            }
            c.Move({x, y, x + r.Width(), y + r.Height()});
            y += step;
        }
        SetItemText(kPlaceLabel, "Place Scale:");
        ShowItem(kPlaceLabel, true);
    }
    for (int id : kAllStyleIds)
        CheckItem(id, 0);
    for (int i = 0; i < 17; ++i)
        if (column[i].code == layout) CheckItem(column[i].id, 1);
    const bool right = Qst_AnsAreaIsRightOfText(t) != 0;
    ShowItem(kBelow, true);
    EnableItem(kBelow, true);
    CheckItem(kBelow, right ? 0 : 1);
    ShowItem(kRight, true);
    EnableItem(kRight, !forceBelow);
    CheckItem(kRight, right ? 1 : 0);
    // The line count applies to a written answer below the text in layout 1 or 3; on web
    // questionnaires the answer must also be a long plain one.
    bool lines = IsWritten(s) && !right && (layout == 1 || layout == 3);
    if (sh_->Flags() & CQuDlg::kWeb) lines = lines && IsLongPlain(s);
    for (int id : {kLinesLabel, kLines}) {
        ShowItem(id, lines);
        EnableItem(id, lines);
    }
    const bool cols = !right && layout == ENTRY_CHECKBOXES;
    for (int id : {kColsLabel, kCols}) {
        ShowItem(id, cols);
        EnableItem(id, cols);
    }
    ShowItem(kLblLinesLabel, false);
    ShowItem(kLblLines, false);
    filling_ = was;
    ShowScalePeek();
}

bool CQuDlg_Scale::StoreEntryFields() {
    TILE_REF* t = Tile();
    QST_RCD* q = Qst();
    if (!Has(kItemLayout) || !t || !q) return true;
    pui::Control& lines = Item(kLines);
    // ShowLayout decides which fields are on show, and a hidden one is not read. An entry such as
    // auto has no number, so it comes out as 0 and passes the range test.
    if (lines.IsShown()) {
        std::string text = lines.GetText();
        if (text.size() > 20) text.resize(20);
        const long v = LeadingInt(text);
        if (v < 0 || v > 50) {
            pui::MessageBox(this, "Written answer entry lines must by auto, or 1 to 50",
                            "Question Scale", pui::kMbOk | pui::kMbIconWarning);
            GotoItem(kLines);
            return false;
        }
        Tile_SetEntryLines(t, int(v));
        // Two or more lines make the question multi-line; 1 and auto clear the option.
        q->options =
            uint16_t(v > 1 ? q->options | QST_OPT_MULTILINE : q->options & ~QST_OPT_MULTILINE);
    } else if (t->tail) {
        Tile_SetEntryLines(t, 1);
        q->options &= uint16_t(~QST_OPT_MULTILINE);
    }
    pui::Control& cols = Item(kCols);
    if (cols.IsShown()) {
        const long v = LeadingInt(cols.GetText());
        if (v < 0 || v > 31) {
            pui::MessageBox(this, "Preferred box columns must be auto, or 1 to 31",
                            "Question Scale", pui::kMbOk | pui::kMbIconWarning);
            GotoItem(kCols);
            return false;
        }
        Tile_SetBoxColumns(t, int(v));
    } else if (t->box) {
        Tile_SetBoxColumns(t, 0);
    }
    // The label line controls stay hidden in ShowLayout, so these bits are cleared on each
    // successful store.
    if (t->box) t->box->flags &= ~BOX_F_LABEL_LINES;
    return true;
}

int CQuDlg_Scale::OnWizardNext() {
    if (sh_->Flags() & CQuDlg::kNeedScale) {
        pui::MessageBox(this,
                        "You must select a Scale to use for the answers to the question..  If "
                        "you want plain unscaled text, like instructions or a heading, cancel "
                        "and insert inline Text instead.",
                        "Question Scale", pui::kMbOk | pui::kMbIconWarning);
        return -1;
    }
    return 0;
}

void CQuDlg_Scale::ScaleChosen(int scale, bool refill) {
    QST_RCD* q = Qst();
    if (!q || scale <= 0) return;
    // The flag has to go before the refill and ShowLayout, which both treat the question as having
    // no scale while it is set.
    sh_->Flags() &= ~CQuDlg::kNeedScale;
    sh_->AllowFinish();
    q->scale = int16_t(scale);
    // A choice from the combo leaves the list as it was; after the editor has added a scale, the
    // list has to be read again.
    if (refill) FillScaleCombo();
    ShowLayout(true);
}

void CQuDlg_Scale::RunScaleEditor(int mode) {
    QST_RCD* q = Qst();
    if (!q) return;
    if (mode == 5 && !Edit_RemindObjCopy(App_GetOptions(), OBJ_SCALE, this)) return;
    const int current = (sh_->Flags() & CQuDlg::kNeedScale) ? 0 : q->scale;
    const int r =
        Scale_RunEditDlg(this, mode, mode == 1 ? 0 : current, sh_->Set(), LayoutDoc(), nullptr);
    if (r <= 0) return;
    if (mode == 2) {
        // The number stays the same after a change in place, so shown_ is reset; otherwise
        // ShowLayout would keep the old buttons. The entry layout starts from 0 again as well.
        shown_ = -1;
        FillScaleCombo();
        ShowLayout(true);
        return;
    }
    // Insert and copy give back the number of the new scale, which is then chosen like one from
    // the combo.
    ScaleChosen(r, true);
}

void CQuDlg_Scale::StyleButton(int mode) {
    TILE_REF* t = Tile();
    if (!t) return;
    const int s = RunStyle(mode, Qst_AnsAreaLabelStyle(t));
    if (s <= 0) return;
    Qst_AnsAreaSetLabelStyle(t, s);
    filling_ = true;
    int16_t style = int16_t(s);
    FillStyleCombo(kLblCombo, &style);
    filling_ = false;
}
