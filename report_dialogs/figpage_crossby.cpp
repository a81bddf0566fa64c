// The crosstab and filter page of the figure sheet (dialog 1243).
#include "report_dialogs/figpage_crossby.h"

#include "answers_ui/formsel_dlg.h"
#include "app/dlg_bins.h"
#include "app/dlg_pickers.h"
#include "app/docwnd.h"
#include "app/textpal.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "editing/docdlg_pages.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report_dialogs/banner_dlg.h"
#include "report_dialogs/rescale_sheet.h"
#include "resources/gdix_icons.h"
#include "tiles/txsty.h"

#include <cstring>
#include <string>

namespace {

using P = CFigDlg_CrossBy;

// The handlers wired in the constructor, Dlg_OnBinChoice and Dlg_UpdateBinControls all work from
// this one table. The entries are positional, so their order must follow the fields of
// BIN_CTRL_IDS.
constexpr BIN_CTRL_IDS kBinIds = {P::kBinNone,
                                  P::kRescale,
                                  P::kAutoCode,
                                  P::kNumBins,
                                  {2409, 2408, 2407, 2406, 2405},
                                  {3992, 3993, 3994, 3995, 3996, 3997},
                                  {P::kRescaleNew, P::kRescaleEdit, P::kRescaleCopy},
                                  P::kRescaleCombo,
                                  P::kWidth,
                                  2464,
                                  2465};
constexpr SORT_CTRL_IDS kSortIds = {P::kSortLabel, P::kSortCombo, P::kSortCountLabel, P::kSortCount,
                                    P::kSortOthers};

// Indexed by choice_: entry k is the radio button for choice k. Load and ChoiceClicked tick by
// position and the constructor hands k on as the choice, so reordering the entries changes what a
// click means.
constexpr int kChoiceIds[] = {P::kNone, P::kQuestion, P::kGroup, P::kBanner};

// Shown for a question or group only.
constexpr int kXtabOnly[] = {P::kModifiers,    P::kNoAnswers,      P::kSortLabel, P::kSortCombo,
                             P::kOverallLabel, P::kFirst,          P::kLast,      P::kNoOverall,
                             P::kShowEmpty,    P::kSortCountLabel, P::kSortCount, P::kSortOthers};

// The figure lets go of the banner before it is freed, so ownBanner is null afterwards and never
// points at a freed block.
void FreeOwn(FIGURE* f) {
    BANNER* own = f->ownBanner;
    f->ownBanner = nullptr;
    Banner_Free(&own);
}

// The own banner in the shape of kinds (first item first): kept when it is
// in that shape already, else made anew. Null when no block could be had.
BANNER* OwnOfShape(FIGURE* f, std::initializer_list<int> kinds) {
    BANNER* own = f->ownBanner;
    // The count is compared first, and each later test hangs on fits, so no item past the end is
    // read. A figure holding {filter, 2D} that is asked for {2D} fails on 2 against 1 and gets a
    // new banner.
    bool fits = own && Banner_Count(own) == int(kinds.size());
    int k = 0;
    for (int kind : kinds)
        fits = fits && BannerItem_Kind(&own->items[k++]) == kind;
    // A banner kept here still has its old label, flags and bins, so the caller must set every
    // field it cares about.
    if (fits) return own;
    FreeOwn(f);
    BANNER* b = nullptr;
    if (Banner_Resize(&b, int(kinds.size())) != 0 || !b) {
        Banner_Free(&b);
        return nullptr;
    }
    // The item count sits in the lowest bits of the flags, under BANNER_COUNT; the other flag bits
    // stay as Banner_Resize left them.
    b->flags = (b->flags & ~BANNER_COUNT) | uint32_t(kinds.size());
    k = 0;
    // A plain assignment: a new item starts with its kind and no other flag. SetKind, in contrast,
    // keeps the other flags.
    for (int kind : kinds)
        b->items[k++].flags = uint32_t(kind);
    f->ownBanner = b;
    return b;
}

void SetKind(BANNER_ITEM& i, int kind) {
    i.flags = (i.flags & ~BNI_KIND) | uint32_t(kind);
}

bool ProjectHasBanners() {
    const BANNER_LIST* l = BannerList_ProjectList();
    return l && l->count > 0;
}

const TXSTY_LIST* Styles() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
}

// The document's number is the place at which the list walk meets the same pointer; 0 when doc is
// null or not in the list.
int DocNumber(const DOCUMENT* doc) {
    DOC_LIST* l = App_DocList();
    for (int n = 0; doc && Proj_NextDoc(l, &n, 0);)
        if (Proj_GetDoc(l, n) == doc) return n;
    return 0;
}

} // namespace

CFigDlg_CrossBy::CFigDlg_CrossBy() : CFigPage(kTemplateId) {
    Banner_InitItem(&work_);
    for (int k = 0; k < 4; ++k) {
        const int choice = k;
        On(pui::Notify::Clicked, kChoiceIds[k], [this, choice] { ChoiceClicked(choice); });
    }
    On(pui::Notify::SelChange, kCombo, [this] { ComboChanged(); });
    On(pui::Notify::Clicked, kBannerNew, [this] { RunBanner(BANNER_DLG_INSERT); });
    On(pui::Notify::Clicked, kBannerEdit, [this] { RunBanner(BANNER_DLG_EDIT); });
    On(pui::Notify::Clicked, kBannerCopy, [this] { RunBanner(BANNER_DLG_COPY); });
    for (int id : {int(kBinNone), int(kRescale), int(kAutoCode), int(kNumBins)})
        On(pui::Notify::Clicked, id, [this, id] { BinChosen(id); });
    for (int id : kBinIds.date)
        On(pui::Notify::Clicked, id, [this, id] { BinChosen(id); });
    for (int id : kBinIds.time)
        On(pui::Notify::Clicked, id, [this, id] { BinChosen(id); });
    On(pui::Notify::SelChange, kRescaleCombo, [this] { RescaleChosen(); });
    // Mode 1 makes a new rescale from the scale of the chosen item; modes 2 and 5 work on the
    // rescale already chosen, see RunRescale.
    On(pui::Notify::Clicked, kRescaleNew, [this] { RunRescale(1); });
    On(pui::Notify::Clicked, kRescaleEdit, [this] { RunRescale(2); });
    On(pui::Notify::Clicked, kRescaleCopy, [this] { RunRescale(5); });
    // The sort choice goes straight into out_ with no refresh. thresholds_ is read when the event
    // comes, so it is the value the last Dlg_FillSortCombo call in Refresh left there.
    On(pui::Notify::SelChange, kSortCombo,
       [this] { Dlg_OnSortChoice(this, kSortCombo, kSortCount, &out_, thresholds_); });
    On(pui::Notify::SelChange, kFilterCombo, [this] {
        // The filter controls are hidden while a project banner is chosen, so a change reported
        // then must not disturb formSel_.
        if (choice_ == 3) return;
        pui::Control& c = Item(kFilterCombo);
        const int sel = c.GetCurSel();
        formSel_ = int16_t(sel >= 0 ? c.GetItemData(sel) : 0);
    });
    On(pui::Notify::Clicked, kFilterNew, [this] { RunFormSel(FORMSEL_DLG_INSERT); });
    On(pui::Notify::Clicked, kFilterEdit, [this] { RunFormSel(FORMSEL_DLG_EDIT); });
    On(pui::Notify::Clicked, kFilterCopy, [this] { RunFormSel(FORMSEL_DLG_COPY); });
    // Typing makes the label the user's own.
    On(pui::Notify::Changed, kLabel, [this] {
        // LoadLabel raises guard_ while it fills the box, so text put there by the page is not
        // taken for typing. Once the flag is set, Refresh leaves the label alone on a new binning
        // and StoreXtab saves it.
        if (!guard_) work_.flags |= BNI_XTAB_LABEL;
    });
    On(pui::Notify::SelChange, kLabel, [this] {
        if (label_ && TextPal_Get().IsCurrentEdit(label_)) TextPal_Get().Refresh(false);
    });
}

CFigDlg_CrossBy::~CFigDlg_CrossBy() {
    Banner_FreeItemStrings(&work_);
}

// Types 1 to 7 have their own topic, for example type 5 gives kTopics[4], which is 710. Any other
// type falls back to the page's topic.
int CFigDlg_CrossBy::HelpFor(int type) const {
    static constexpr int kTopics[] = {430, 437, 443, 449, 710, 454, 459};
    if (type >= 1 && type <= 7) return kTopics[type - 1];
    return HelpTopic();
}

bool CFigDlg_CrossBy::OnInitDialog() {
    // The template's control is swapped for a rich text box first; label_ is fetched only
    // afterwards, so that it points at the new control.
    Item(kLabel).ReplaceWith(pui::CtlKind::Rich,
                             pui::kStyleBorder | pui::kStyleMultiLine | pui::kStyleVScroll);
    label_ = &Rich(kLabel);
    label_->SetLimit(kLabelMax);
    GDIx_SetPickerIcons(*this, kBannerNew, kBannerEdit, kBannerCopy);
    GDIx_SetPickerIcons(*this, kRescaleNew, kRescaleEdit, kRescaleCopy);
    GDIx_SetPickerIcons(*this, kFilterNew, kFilterEdit, kFilterCopy);
    return true;
}

// The palette must drop the box before the pointer is lost. Clearing registered_ makes the next
// LoadLabel register a box anew instead of loading text into one the palette no longer knows.
void CFigDlg_CrossBy::OnDestroy() {
    if (label_) TextPal_Get().UnregisterEdit(label_);
    label_ = nullptr;
    registered_ = false;
}

void CFigDlg_CrossBy::LoadLabel() {
    if (!label_) return;
    // An item without a kind has no crosstab text, so the box is emptied.
    const char* text = BannerItem_Kind(&work_) ? Banner_GetItemXtabText(&work_, 0) : nullptr;
    guard_ = true;
    CTextEditDlg& pal = TextPal_Get();
    // The box is registered with the palette once, on the first load, together with its text;
    // later loads only replace the text.
    if (!registered_) {
        pal.RegisterEdit(label_, text ? text : "", -1, 0, 0, 0,
                         DocNumber(sh_ ? sh_->Doc() : nullptr), this, true, -5, 50);
        registered_ = true;
    } else {
        pal.LoadEditText(label_, text ? text : "", -1);
    }
    guard_ = false;
}

// Resets the page's fields, then works out the choice from the figure. With FIG_XTAB set, no
// banner number and an own banner of {filter, 2D by a group}, the result is choice 2 with First or
// Last ticked.
void CFigDlg_CrossBy::Load() {
    FIGURE* f = Fig();
    TILE_REF* t = Tile();
    if (!f || !t || !sh_) return;
    rescale_ = 0;
    banner_ = 0;
    formSel_ = 0;
    ref_ = 0;
    out_ = ITEM_OUTPUT{0.0f, int16_t(-1), 0};
    tblBar_ = f->type == FIG_TYPE_TABLE_BAR;
    Banner_FreeItemStrings(&work_);
    Banner_InitItem(&work_);

    const BANNER* own = f->ownBanner;
    const int count = Banner_Count(own);
    // A figure whose own banner starts with a group item shows a note instead of the four choices.
    // choice_ then stays 0, and Store changes only that item's form select and the crosstab flag.
    groupXtab_ = count >= 1 && BannerItem_Kind(&own->items[0]) == BANNER_KIND_GROUP;
    // The first item carries the form select in every shape this page stores: StoreXtab writes it
    // to the filter item as well as to the 2D item.
    if (count >= 1) formSel_ = own->items[0].formSel;
    const BANNER_ITEM* second = count >= 2 ? &own->items[1] : nullptr;

    for (int id : kChoiceIds)
        ShowItem(id, !groupXtab_);
    ShowItem(kGroupNote, groupXtab_);

    const BANNER_ITEM* xtab = nullptr;
    choice_ = 0;
    // The flag is tested before the banner number, so a number left in the figure without the flag
    // does not count. A banner number goes before an own banner, and on a table bar figure it
    // leaves the choice at none.
    if (!groupXtab_ && (f->flags & FIG_XTAB)) {
        if (f->banner) {
            if (!tblBar_) {
                choice_ = 3;
                banner_ = f->banner;
            }
        } else {
            // The second item is tried first because the shape with an overall has the filter item
            // in front of the 2D item.
            if (second && BannerItem_Kind(second) == BANNER_KIND_2D)
                xtab = second;
            else if (count >= 1 && BannerItem_Kind(&own->items[0]) == BANNER_KIND_2D)
                xtab = &own->items[0];
            // The group bit in the reference tells a group or score from a question.
            if (xtab) choice_ = (xtab->part1 & ITEM_REF_QGROUP) ? 2 : 1;
        }
    }
    for (int k = 0; k < 4; ++k)
        CheckItem(kChoiceIds[k], k == choice_ ? 1 : 0);
    EnableItem(kBanner, !tblBar_);

    if (xtab) {
        ref_ = xtab->part1;
        rescale_ = xtab->rescale1;
        out_ = ITEM_OUTPUT{xtab->bins1.bin, xtab->bins1.sort, xtab->bins1.binFlags};
        Banner_CopyItem(xtab, &work_);
    }
    // Needed before Refresh, which on a page load skips a label that is the user's own and skips
    // the box altogether without a crosstab.
    LoadLabel();

    CheckItem(kNoAnswers, xtab && (xtab->flags & BNI_NO_ANSWERS) ? 1 : 0);
    CheckItem(kCounts, Fig_GetShowCounts(t) ? 1 : 0);
    CheckItem(kPercents, Fig_GetShowPcts(t) ? 1 : 0);
    // Ticked when there is no crosstab item yet, so a new crosstab starts out showing empty
    // columns.
    CheckItem(kShowEmpty, !xtab || (xtab->flags & BNI_SHOW_EMPTY) ? 1 : 0);
    const bool reorder = sh_->BannerReorder() != 0;
    // A second item means there is an overall. The item order in the own banner is the same for
    // both places, so only the sheet's reorder value tells First from Last.
    CheckItem(kFirst, second && !reorder ? 1 : 0);
    CheckItem(kLast, second && reorder ? 1 : 0);
    CheckItem(kNoOverall, second ? 0 : 1);

    Dlg_FillFormSelCombo(&Item(kFilterCombo), &formSel_, 0);
    Refresh(Why::Load);
}

// Brings all controls in line with choice_ and the item, rescale and output fields. Why::Item also
// starts a fresh work_, Why::Bins keeps the item list and only updates the rescale in work_, and
// Why::Load leaves work_ as Load filled it.
void CFigDlg_CrossBy::Refresh(Why why) {
    FIGURE* f = Fig();
    if (!f) return;
    const bool xtab = choice_ == 1 || choice_ == 2;
    pui::Control& combo = Item(kCombo);
    ShowItem(kCombo, choice_ != 0);
    if (why != Why::Bins) {
        if (xtab)
            Dlg_FillItemRefCombo(&combo, &ref_, choice_ == 1 ? DLG_REF_QSTS : DLG_REF_GROUPS, 1);
        else if (choice_ == 3)
            Dlg_FillBannerCombo(&combo, &banner_, 1);
        else
            combo.ResetContent();
    }
    for (int id : {int(kBannerNew), int(kBannerEdit), int(kBannerCopy)})
        ShowItem(id, choice_ == 3);
    const bool any = ProjectHasBanners();
    EnableItem(kBannerEdit, any);
    EnableItem(kBannerCopy, any);
    for (int id : {int(kFilterGroup), int(kFilterCombo), int(kFilterNew), int(kFilterEdit),
                   int(kFilterCopy)})
        ShowItem(id, choice_ != 3);

    const ITEM_REF ref = ref_;
    Dlg_UpdateBinControls(this, why != Why::Bins, f->type, 0, xtab ? &ref : nullptr, &rescale_,
                          &out_, kBinIds);
    for (int id : kXtabOnly)
        ShowItem(id, xtab);
    for (int id : {int(kShow), int(kCounts), int(kPercents)})
        ShowItem(id, choice_ != 0);
    // Comes after Dlg_UpdateBinControls, which is given rescale_ and out_ by address; the sort
    // list has to be built from the values as they stand after that call.
    if (xtab)
        Dlg_FillSortCombo(this, kSortIds, 0, 0, 0, ref_, rescale_, out_.bin,
                          ItemOutput_SortWord(out_), &thresholds_);

    // Another item must not inherit the label or flags of the one before, so work_ is built again.
    // Without a crosstab it stays blank.
    if (why == Why::Item) {
        Banner_FreeItemStrings(&work_);
        Banner_InitItem(&work_);
        if (xtab) {
            SetKind(work_, BANNER_KIND_2D);
            work_.part1 = ref_;
            work_.rescale1 = rescale_;
        }
    } else if (why == Why::Bins) {
        work_.rescale1 = rescale_;
    }
    // A new item always gets its label loaded. A new binning reloads it only while it is not the
    // user's own: a typed label survives a change of bins but not a change of question.
    if (xtab && (why == Why::Item || !(work_.flags & BNI_XTAB_LABEL))) LoadLabel();
    if (label_) EnableItem(kLabel, xtab && ref_ != 0);
    ShowItem(kLabel, xtab);
    ShowItem(kLabelCaption, xtab);
}

void CFigDlg_CrossBy::ChoiceClicked(int choice) {
    choice_ = uint8_t(choice);
    for (int k = 0; k < 4; ++k)
        CheckItem(kChoiceIds[k], k == choice ? 1 : 0);
    Refresh(Why::Item);
}

void CFigDlg_CrossBy::ComboChanged() {
    pui::Control& combo = Item(kCombo);
    if (choice_ == 1 || choice_ == 2) {
        uint16_t r = 0;
        Dlg_GetComboItemRef(&r, &combo);
        ref_ = r;
    } else if (choice_ == 3) {
        const int sel = combo.GetCurSel();
        // No selection gives 0, which Store reports as a missing banner.
        banner_ = int16_t(sel >= 0 ? combo.GetItemData(sel) : 0);
    }
    Refresh(Why::Item);
}

void CFigDlg_CrossBy::RunBanner(int mode) {
    if (choice_ != 3) return;
    if (mode != BANNER_DLG_INSERT && banner_ <= 0) return;
    const int r = Banner_RunEditor(this, mode, mode == BANNER_DLG_INSERT ? 0 : banner_,
                                   sh_ ? sh_->Doc() : nullptr);
    // Only a positive result is a banner number; otherwise the earlier choice stands. The refresh
    // runs either way, so the combo is filled again after the editor closes.
    if (r > 0) banner_ = int16_t(r);
    Refresh(Why::Item);
}

void CFigDlg_CrossBy::BinChosen(int id) {
    if (choice_ != 1 && choice_ != 2) return;
    // False means there is nothing to take over, so the page is left as it is.
    if (!Dlg_OnBinChoice(this, kBinIds, id, &rescale_, &out_)) return;
    Refresh(Why::Bins);
}

void CFigDlg_CrossBy::RescaleChosen() {
    pui::Control& combo = Item(kRescaleCombo);
    const int sel = combo.GetCurSel();
    rescale_ = int16_t(sel >= 0 ? combo.GetItemData(sel) : 0);
    Refresh(Why::Bins);
}

void CFigDlg_CrossBy::RunRescale(int mode) {
    if (choice_ != 1 && choice_ != 2) return;
    int r = 0;
    if (mode == 1) {
        // A new rescale is built on the scale of the chosen item; an item that has none ends the
        // command here.
        const int scale = Qst_GetRefScale(ref_);
        if (!scale) return;
        r = Rescale_RunSheet(this, 1, 0, scale);
    } else {
        if (rescale_ <= 0) return;
        r = Rescale_RunSheet(this, mode, rescale_, 0);
    }
    if (r > 0) rescale_ = int16_t(r);
    Refresh(Why::Bins);
}

void CFigDlg_CrossBy::RunFormSel(int mode) {
    // A new select starts from number 0. Edit and copy pass the current one, which may be 0 for
    // all forms.
    const int r = FormSel_RunDlg(this, mode, mode == FORMSEL_DLG_INSERT ? 0 : formSel_);
    // Edit with "All Forms" chosen makes a new select: that one is chosen too.
    if (r > 0 && (mode != FORMSEL_DLG_EDIT || formSel_ <= 0)) formSel_ = int16_t(r);
    Dlg_FillFormSelCombo(&Item(kFilterCombo), &formSel_, 0);
}

// The own banner of a question or group crosstab; false with the problem
// set when there is no item to crosstab by.
bool CFigDlg_CrossBy::StoreXtab(FIGURE* f, const char** problem) {
    // False ends Store at once without a message from there. Neither this check nor the one below
    // has touched the figure yet.
    if (!Dlg_ReadSortCount(this, kSortCount, &out_)) return false;
    if (!ref_) {
        *problem = "No Question or Group/Score specified";
        // True with the problem set lets Store carry on to its message box, and it is Store that
        // then returns false.
        return true;
    }
    const bool last = IsItemChecked(kLast) == 1;
    sh_->BannerReorder() = last ? 1 : 0;
    // First and Last both need the overall item; None needs only the 2D item.
    const bool overall = last || IsItemChecked(kFirst) == 1;
    // With First ticked, form select 4 and question 12, items[0] becomes a filter for select 4 and
    // items[1] a 2D item by question 12, also with select 4. Last stores the same banner and
    // differs only in BannerReorder.
    BANNER* b = overall ? OwnOfShape(f, {BANNER_KIND_FILTER, BANNER_KIND_2D})
                        : OwnOfShape(f, {BANNER_KIND_2D});
    if (!b) return false;
    if (overall) b->items[0].formSel = formSel_;
    BANNER_ITEM& x = b->items[overall ? 1 : 0];
    f->flags |= FIG_XTAB;
    // The crosstab is the figure's own: a project banner chosen before
    // would be taken for it again when the page comes back.
    f->banner = 0;
    b->flags |= BANNER_OVERALL;
    b->sortOn = 1;
    SetKind(x, BANNER_KIND_2D);
    x.part1 = ref_;
    x.rescale1 = rescale_;
    x.formSel = formSel_;
    x.flags = IsItemChecked(kShowEmpty) == 1 ? x.flags | BNI_SHOW_EMPTY : x.flags & ~BNI_SHOW_EMPTY;
    x.flags = IsItemChecked(kNoAnswers) == 1 ? x.flags | BNI_NO_ANSWERS : x.flags & ~BNI_NO_ANSWERS;
    // The counterpart of the read in Load: bin, sort and options go back in the order they were
    // taken from bins1.
    x.bins1 = BIN_SORT{out_.bin, out_.sort, out_.options};
    std::string text;
    // Only a label the user made is read from the box. Otherwise text stays empty, and the flag
    // set below follows whether a label string came back.
    if ((work_.flags & BNI_XTAB_LABEL) && label_) {
        // One character more than the limit, for the closing zero. The assignment from c_str()
        // below then drops the unused rest of the buffer.
        std::string buf(size_t(kLabelMax) + 1, '\0');
        DOCUMENT* doc = sh_->Doc();
        TxSty_UnloadRichEdit(Styles(), -1, doc ? &doc->faces : nullptr, buf.data(), kLabelMax + 1,
                             3, label_);
        App_GetUtil()->TrimPtcCrLf(buf.data(), 0);
        text = buf.c_str();
    }
    x.xtabLabel = DocDlg_ReplaceText(x.xtabLabel, text.c_str());
    x.flags = x.xtabLabel ? x.flags | BNI_XTAB_LABEL : x.flags & ~BNI_XTAB_LABEL;
    Fig_SetShowCounts(Tile(), IsItemChecked(kCounts) == 1 ? 1 : 0);
    Fig_SetShowPcts(Tile(), IsItemChecked(kPercents) == 1 ? 1 : 0);
    return true;
}

bool CFigDlg_CrossBy::Store() {
    FIGURE* f = Fig();
    TILE_REF* t = Tile();
    if (!f || !t || !sh_) return true;
    const bool xtab = choice_ == 1 || choice_ == 2;
    // The bin fields are checked before anything is written to the figure, so a refused entry
    // leaves the figure as it was.
    if (xtab && !groupXtab_) {
        if (const char* problem =
                Dlg_ReadBinControls(this, &ref_, &rescale_, &out_, kNumBins, kWidth)) {
            pui::MessageBox(this, problem, "", pui::kMbOk);
            return false;
        }
    }
    const char* problem = nullptr;
    if (groupXtab_) {
        f->flags &= ~FIG_XTAB;
        if (Banner_Count(f->ownBanner) >= 1) f->ownBanner->items[0].formSel = formSel_;
        return true;
    }
    // Without a crosstab the own banner serves only to carry the form select: one filter item when
    // a select is chosen, no banner for all forms.
    if (choice_ == 0) {
        if (formSel_) {
            BANNER* b = OwnOfShape(f, {BANNER_KIND_FILTER});
            if (b) b->items[0].formSel = formSel_;
        } else {
            FreeOwn(f);
        }
        f->flags &= ~FIG_XTAB;
    } else if (choice_ == 3) {
        // A project banner and an own banner exclude each other, so the own one goes first.
        FreeOwn(f);
        if (banner_ > 0) {
            f->banner = banner_;
            f->flags |= FIG_XTAB;
        } else {
            problem = "No Banner specified";
        }
        Fig_SetShowCounts(t, IsItemChecked(kCounts) == 1 ? 1 : 0);
        Fig_SetShowPcts(t, IsItemChecked(kPercents) == 1 ? 1 : 0);
    } else if (!StoreXtab(f, &problem)) {
        return false;
    }
    // Runs once the banners have their final state. A bar graph with only a form select still has
    // an own banner, so its bit is not cleared.
    if (f->type == FIG_TYPE_BAR && !f->ownBanner && !f->banner) Fig_SetK8Bit1(t, 0);
    if (problem) {
        pui::MessageBox(this, problem, "", pui::kMbOk);
        return false;
    }
    return true;
}

int CFigDlg_CrossBy::OnWizardNext() {
    if (!Store()) return -1;
    const FIGURE* f = Fig();
    // Tested after Store, because Store is what sets or clears FIG_XTAB. A line graph passes with
    // either a crosstab or groups; -1 keeps the wizard on this page.
    if (f && f->type == FIG_TYPE_LINE && !(f->flags & (FIG_XTAB | FIG_LINE_GROUPS))) {
        pui::MessageBox(this, "Line Graph requires a crosstab question or banner.", "Line Graph",
                        pui::kMbOk | pui::kMbIconWarning);
        return -1;
    }
    return 0;
}
