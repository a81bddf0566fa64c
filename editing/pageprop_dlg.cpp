/*
 * Moves page settings between dialog controls and the records the caller supplies, with entry as
 * the copy being edited. For a survey page, clicks change the entry flags and three role members,
 * UpdateControls redraws the controls from them, and OnOK checks the name and percentage before it
 * stores anything. The dialogs of the automatic pages run on a table of text boxes: one loop loads
 * the texts when the dialog opens and another stores them on OK. Entry, document, settings, page
 * number and page count must be set before the run, because OnInitDialog reads them.
 */
#include "editing/pageprop_dlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "appstate/appglob.h"
#include "project/docaccess.h"
#include "project/websettings.h"
#include "util/packedstr.h"

namespace {

enum : int {
    kHeaderBox = 4966,
    kProgressBox = 4967,
    kFooterBox = 4968,
    kNameBox = 4915,
    kPercentLabel = 5224,
    kPercentBox = 5225,
    kExplicitBox = 5274,
    kAutoRadio = 5266,
    kFinishRadio = 5267,
    kThanksRadio = 5268,
    kSummaryBox = 5323,
    kNoPauseBox = 4999,
    kPauseLabel = 5164,
    kPauseText = 5158,
};
constexpr int kTextLimit = 1000;
constexpr int kNameLimit = 100;
constexpr const char* kPropCaption = "Page Properties";
// Both bits are cleared together before one is set, so a page gives up its old role when it takes
// a new one.
constexpr uint32_t kRoleBits = PAGE_CLOSING | PAGE_FINAL;

// Multi-line boxes show line ends as the texts store them, "\r\n".
std::string FromBox(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        // A line end that already has its carriage return is left alone: "a\nb" becomes "a\r\nb",
        // and "a\r\nb" stays as it is.
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
        out += s[i];
    }
    return out;
}
std::string ToBox(const char* s) {
    std::string out;
    // Dropping the carriage returns here and adding them in FromBox lets an untouched text compare
    // equal in StoreText; a null pointer gives an empty box.
    for (; s && *s; s++)
        if (*s != '\r') out += *s;
    return out;
}

// The role flags of an automatic role kept as an explicit one.
uint32_t RoleBits(int role) {
    if (role == PAGE_ROLE_CLOSING) return PAGE_CLOSING;
    return role == PAGE_ROLE_FINAL ? PAGE_FINAL : 0u;
}

} // namespace

// ---- shared ----

void CPageDlgBase::ShowHeaderFooter() {
    // The flags say what is left out and the boxes what is shown, so the sense turns round here
    // and in StoreHeaderFooter.
    CheckItem(kHeaderBox, (entry.flags & PAGE_NO_HEADER) ? 0 : 1);
    CheckItem(kFooterBox, (entry.flags & PAGE_NO_FOOTER) ? 0 : 1);
}

void CPageDlgBase::StoreHeaderFooter() {
    entry.flags &= ~(PAGE_NO_HEADER | PAGE_NO_FOOTER);
    if (!IsItemChecked(kHeaderBox)) entry.flags |= PAGE_NO_HEADER;
    if (!IsItemChecked(kFooterBox)) entry.flags |= PAGE_NO_FOOTER;
}

void CPageDlgBase::ShowText(int box, const PACKEDSTR* list, int pos) {
    Item(box).SetLimit(kTextLimit);
    SetItemText(box, ToBox(PACKEDSTR::GetStr(list, pos)));
}

void CPageDlgBase::StoreText(int box, PACKEDSTR** list, int pos) {
    // A hidden box keeps its stored text, whatever the control holds.
    if (!Item(box).IsShown()) return;
    std::string text = FromBox(GetItemText(box));
    const char* old = PACKEDSTR::GetStr(*list, pos);
    // A missing entry counts as empty, so an empty box does not create one, and an unchanged text
    // does not touch the list.
    if (App_GetUtil()->StrCmp(text.c_str(), old ? old : "") != 0)
        ReplaceStrIdxPS(list, text.c_str(), pos);
}

void CPageDlgBase::OnHelp() {
    App_WebHelpTopic(741);
}

// ---- survey pages ----

CPagePropDlg::CPagePropDlg(pui::Wnd* parent) : CPageDlgBase(1443, parent) {
    On(pui::Notify::Clicked, kExplicitBox, [this] {
        explicitRoles_ = IsItemChecked(kExplicitBox);
        UpdateControls();
    });
    On(pui::Notify::Clicked, kAutoRadio, [this] {
        // Automatic is the state with both members 0; the other two radios set one member and
        // clear the other, so OnOK writes one role bit at most.
        finishing_ = doneThanks_ = 0;
        UpdateControls();
    });
    On(pui::Notify::Clicked, kFinishRadio, [this] {
        finishing_ = 1;
        doneThanks_ = 0;
        UpdateControls();
    });
    On(pui::Notify::Clicked, kThanksRadio, [this] {
        doneThanks_ = 1;
        finishing_ = 0;
        UpdateControls();
    });
    const struct {
        int box;
        uint32_t bit;
    } flags[] = {{kHeaderBox, PAGE_NO_HEADER},
                 {kProgressBox, PAGE_NO_PROGRESS},
                 {kFooterBox, PAGE_NO_FOOTER}};
    // The handler takes its own copy of the row, because the table is gone when the constructor
    // returns. The redraw matters for the header box in particular: without a header the progress
    // controls are disabled too.
    for (auto f : flags)
        On(pui::Notify::Clicked, f.box, [this, f] {
            SetFlag(f.bit, !IsItemChecked(f.box));
            UpdateControls();
        });
}

void CPagePropDlg::SetFlag(uint32_t bit, bool on) {
    if (on)
        entry.flags |= bit;
    else
        entry.flags &= ~bit;
}

bool CPagePropDlg::OnInitDialog() {
    char caption[64];
    std::snprintf(caption, sizeof caption, "Properties of Page %d of %d", page, pageCount);
    SetText(caption);
    list_ = Doc_GetPageList(doc);
    const int role = list_ ? PageList_PageRole(list_, page) : 0;
    explicitRoles_ = list_ && (list_->flags & PAGELIST_EXPLICIT_ROLES) ? 1 : 0;
    finishing_ = role == PAGE_ROLE_FINAL;
    doneThanks_ = role == PAGE_ROLE_CLOSING;
    lastRole_ = beforeLastRole_ = 0;
    // Going over to explicit roles in OnOK would take the automatic roles from the other end
    // pages, so they are noted here. With 5 pages, editing page 2 notes the roles of pages 5 and
    // 4, and editing page 4 that of page 5, since the edited page takes its role from the radios.
    if (list_ && !explicitRoles_ && pageCount > 1) {
        if (pageCount != page) lastRole_ = PageList_PageRole(list_, pageCount);
        if (pageCount > 2 && pageCount != page + 1)
            beforeLastRole_ = PageList_PageRole(list_, pageCount - 1);
    }
    Item(kNameBox).SetLimit(kNameLimit);
    entry.name[sizeof entry.name - 1] = 0;
    SetItemText(kNameBox, entry.name);
    const int percent = int((entry.flags & PAGE_PERCENT_MASK) >> PAGE_PERCENT_SHIFT);
    // The stored value is the percentage plus 1: 46 shows as 45, while 0, a value above 101 or a
    // page of another role shows as auto.
    if (role == PAGE_ROLE_MIDDLE && percent >= 1 && percent <= 101)
        SetItemInt(kPercentBox, percent - 1);
    else
        SetItemText(kPercentBox, "auto");
    UpdateControls();
    return true;
}

// The page's own role while the dialog runs: the radios with explicit
// roles, else the role the page list gives it without them.
bool CPagePropDlg::ProgressApplies() const {
    if (page < 2 || (entry.flags & PAGE_NO_HEADER)) return false;
    if (explicitRoles_) return !finishing_ && !doneThanks_;
    if (!list_) return false;
    // The question is what role the page would have with the explicit flag off, so the flag is
    // cleared in a local copy and the page list keeps its own until OK.
    PAGE_LIST automatic = *list_;
    automatic.flags &= ~uint32_t(PAGELIST_EXPLICIT_ROLES);
    const int role = PageList_PageRole(&automatic, page);
    return role != PAGE_ROLE_FINAL && role != PAGE_ROLE_CLOSING;
}

void CPagePropDlg::UpdateControls() {
    CheckItem(kHeaderBox, (entry.flags & PAGE_NO_HEADER) ? 0 : 1);
    const bool applies = ProgressApplies();
    EnableItem(kPercentLabel, applies);
    EnableItem(kProgressBox, applies);
    // The box shows unchecked where progress does not apply, but the stored flag is left alone, so
    // the choice comes back when the header is turned on again.
    CheckItem(kProgressBox,
              applies && !(entry.flags & (PAGE_NO_HEADER | PAGE_NO_PROGRESS)) ? 1 : 0);
    EnableItem(kPercentBox, applies && !(entry.flags & PAGE_NO_PROGRESS));
    CheckItem(kFooterBox, (entry.flags & PAGE_NO_FOOTER) ? 0 : 1);
    CheckItem(kExplicitBox, explicitRoles_);
    for (int id : {kAutoRadio, kFinishRadio, kThanksRadio})
        ShowItem(id, explicitRoles_ != 0);
    SetItemText(kAutoRadio, page == 1 ? "Automatic: login page" : "Automatic: mid-survey page");
    CheckItem(kAutoRadio, page == 1 || (!finishing_ && !doneThanks_));
    CheckItem(kFinishRadio, page != 1 && finishing_);
    EnableItem(kFinishRadio, page > 1);
    CheckItem(kThanksRadio, page != 1 && doneThanks_);
    EnableItem(kThanksRadio, page > 1 && !(entry.flags & PAGE_HAS_CONTENT));
    CheckItem(kSummaryBox, (entry.flags & PAGE_NO_SUMMARY) ? 1 : 0);
}

void CPagePropDlg::OnOK() {
    char name[sizeof entry.name];
    std::snprintf(name, sizeof name, "%s", GetItemText(kNameBox).c_str());
    App_GetUtil()->Trim(name);
    if (!name[0]) {
        pui::MessageBox(this, "Required page name missing", kPropCaption,
                        pui::kMbOk | pui::kMbIconWarning);
        GotoItem(kNameBox);
        return;
    }
    uint32_t percentBits = 0;
    // A disabled box leaves percentBits at 0, so a page where progress does not apply goes back to
    // automatic.
    if (Item(kPercentBox).IsEnabled()) {
        char text[32];
        std::snprintf(text, sizeof text, "%s", GetItemText(kPercentBox).c_str());
        App_GetUtil()->Trim(text);
        if (text[0] && MORVELL_UTIL::StrCmpi(text, "auto") != 0) {
            const long v = std::strtol(text, nullptr, 10);
            if (v < 0 || v > 100) {
                pui::MessageBox(this, "Percent completed is not 1 to 100, or blank or auto",
                                kPropCaption, pui::kMbOk | pui::kMbIconWarning);
                GotoItem(kPercentBox);
                return;
            }
            // Adding 1 keeps 0 free for automatic: 45 is stored as 46 in the percent field, and
            // 100 as 101, which still fits its 7 bits.
            percentBits = uint32_t(v + 1) << PAGE_PERCENT_SHIFT;
        }
    }
    std::snprintf(entry.name, sizeof entry.name, "%.*s", kNameLimit, name);
    entry.flags = (entry.flags & ~PAGE_PERCENT_MASK) | percentBits;

    if (explicitRoles_) {
        entry.flags = (entry.flags & ~kRoleBits) | (doneThanks_ ? uint32_t(PAGE_CLOSING) : 0u) |
                      (finishing_ ? uint32_t(PAGE_FINAL) : 0u);
        // Once the list has explicit roles, pages get them from their flags, so the noted
        // automatic roles are written as flags before the list flag is set. A noted role of 0
        // leaves its page alone.
        if (list_ && !(list_->flags & PAGELIST_EXPLICIT_ROLES)) {
            const struct {
                int page, role;
            } kept[] = {{pageCount, lastRole_}, {pageCount - 1, beforeLastRole_}};
            for (auto k : kept)
                if (PAGE_ENTRY* e = k.role ? PageList_GetPage(list_, k.page) : nullptr)
                    e->flags = (e->flags & ~kRoleBits) | RoleBits(k.role);
            list_->flags |= PAGELIST_EXPLICIT_ROLES;
        }
    } else {
        entry.flags &= ~kRoleBits;
        if (list_ && (list_->flags & PAGELIST_EXPLICIT_ROLES)) {
            // Old role bits go from every page of the list, so they cannot come back when explicit
            // roles are turned on later. The copy in entry is cleared separately above, as the
            // caller writes it over the list's entry.
            for (int p = 1; p <= list_->pages; p++)
                if (PAGE_ENTRY* e = PageList_GetPage(list_, p)) e->flags &= ~kRoleBits;
            list_->flags &= ~uint32_t(PAGELIST_EXPLICIT_ROLES);
        }
    }
    SetFlag(PAGE_NO_SUMMARY, IsItemChecked(kSummaryBox) != 0);
    EndDialog(pui::kIdOk);
}

void CPagePropDlg::OnCancel() {
    EndDialog(0);
}

void CPagePropDlg::OnHelp() {
    App_WebHelpTopic(740);
}

// ---- the automatic pages ----

PACKEDSTR* CPageSpecialDlg::GetList(int list) const {
    if (!web) return nullptr;
    if (list == 0) return web->notices;
    return web->login ? web->login->texts : nullptr;
}

void CPageSpecialDlg::SetList(int list, PACKEDSTR* value) {
    if (web && list == 0)
        web->notices = value;
    else if (web && web->login)
        web->login->texts = value;
}

bool CPageSpecialDlg::OnInitDialog() {
    ShowHeaderFooter();
    for (int i = 0; i < count_; i++)
        ShowText(boxes_[i].box, GetList(boxes_[i].list), boxes_[i].pos);
    return true;
}

void CPageSpecialDlg::OnOK() {
    StoreHeaderFooter();
    for (int i = 0; i < count_; i++) {
        const TEXT_BOX& b = boxes_[i];
        // The respondent login's texts need the record.
        if (b.list != 0 && (!web || !web->login)) continue;
        // The replacement may move the list, so the local pointer goes back into its record after
        // each box; otherwise the record would keep the old address.
        PACKEDSTR* list = GetList(b.list);
        StoreText(b.box, &list, b.pos);
        SetList(b.list, list);
    }
    EndDialog(pui::kIdOk);
}

namespace {
const CPageSpecialDlg::TEXT_BOX kErrorBoxes[] = {
    {5159, 0, 35}, {5160, 0, 36}, {5161, 0, 37}, {5162, 0, 38}, {5163, 0, 39},
    {5164, 0, 40}, {5165, 0, 44}, {5166, 0, 45}, {5167, 0, 46},
};
const CPageSpecialDlg::TEXT_BOX kPauseBoxes[] = {{kPauseText, 0, 15}};
// One text comes from the notices and two from the login record; without that record the two boxes
// open empty and OnOK skips them.
const CPageSpecialDlg::TEXT_BOX kResumeBoxes[] = {{3201, 0, 24}, {3199, 1, 6}, {3200, 1, 5}};
} // namespace

CPageErrorDlg::CPageErrorDlg(pui::Wnd* parent)
    : CPageSpecialDlg(1465, parent, kErrorBoxes, int(std::size(kErrorBoxes))) {}

CPageResumeDlg::CPageResumeDlg(pui::Wnd* parent)
    : CPageSpecialDlg(1463, parent, kResumeBoxes, int(std::size(kResumeBoxes))) {}

CPageSelRptDlg::CPageSelRptDlg(pui::Wnd* parent) : CPageSpecialDlg(1466, parent, nullptr, 0) {}

CPagePauseDlg::CPagePauseDlg(pui::Wnd* parent)
    : CPageSpecialDlg(1464, parent, kPauseBoxes, int(std::size(kPauseBoxes))) {
    // The flag goes into the settings at the click, not on OK, and ShowControls then reads it back
    // through Disabled.
    On(pui::Notify::Clicked, kNoPauseBox, [this] {
        if (!web) return;
        if (IsItemChecked(kNoPauseBox))
            web->flagsA |= WEB_A_NO_PAUSE_PAGE;
        else
            web->flagsA &= ~WEB_A_NO_PAUSE_PAGE;
        ShowControls();
    });
}

bool CPagePauseDlg::Disabled() const {
    return web && (web->flagsA & WEB_A_NO_PAUSE_PAGE);
}

void CPagePauseDlg::ShowControls() {
    for (int id : {kHeaderBox, kFooterBox, kPauseLabel, kPauseText})
        ShowItem(id, !Disabled());
}

bool CPagePauseDlg::OnInitDialog() {
    CPageSpecialDlg::OnInitDialog();
    CheckItem(kNoPauseBox, Disabled() ? 1 : 0);
    ShowControls();
    return true;
}

void CPagePauseDlg::OnOK() {
    // With the pausing page off, the hidden header, footer and text controls are not read and
    // their stored values stay.
    if (Disabled())
        EndDialog(pui::kIdOk);
    else
        CPageSpecialDlg::OnOK();
}
