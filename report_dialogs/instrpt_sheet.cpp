/*
 * Runs the property sheet that adds, changes or copies one web report definition in the slot table
 * of a WEB_SETTINGS. InstRpt_RunSheet calls Setup, which makes a private draft, work_, for the
 * pages to work on; the settings keep their old report until Store. Some controls write to the
 * draft as they are clicked, the rest when a page's Leave collects them, so Leave has to run
 * before Validate and Store read the draft. Store hands the draft over to its slot; if that does
 * not happen, the sheet's destructor frees it. The report kind in the draft decides whether the
 * second page is present.
 */
#include "report_dialogs/instrpt.h"

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "app/dlg_pickers.h"
#include "app/docwnd.h"
#include "app/textpal.h"
#include "editing/scale_util.h"
#include "editing/txsty_dlg.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/project.h"
#include "project/webrpt_help.h"
#include "questionnaire/grid_autogrp.h"
#include "questionnaire/qst_store.h"
#include "report/qgroup.h"
#include "report_dialogs/rptdlg_util.h"
#include "resources/gdix_icons.h"
#include "tiles/txsty.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kNameMax = 200;
constexpr int kRemarkMax = 2000;
constexpr const char* kTitle = "Report";

// The report slots lie in a 4-byte packed record: copied, not bound.
WEB_RPT* SlotGet(const WEB_SETTINGS* w, int n) {
    WEB_RPT* r = nullptr;
    // Slots count from 1: slot 1 lies at the start of the array and slot 3 two pointers further
    // on. Callers keep n within 1 to WEB_REPORTS.
    std::memcpy(&r,
                reinterpret_cast<const char*>(w) + offsetof(WEB_SETTINGS, reports) +
                    size_t(n - 1) * sizeof r,
                sizeof r);
    return r;
}

void SlotPut(WEB_SETTINGS* w, int n, WEB_RPT* r) {
    std::memcpy(reinterpret_cast<char*>(w) + offsetof(WEB_SETTINGS, reports) +
                    size_t(n - 1) * sizeof r,
                &r, sizeof r);
}

// Since slots count from 1, a result of 0 can mean that the table is full.
int FreeSlot(const WEB_SETTINGS* w) {
    for (int n = 1; n <= WEB_REPORTS; ++n)
        if (!SlotGet(w, n)) return n;
    return 0;
}

// The masked value is used unshifted, so comparing it with 1 or 2 works as long as IRPT_KIND sits
// in the lowest bits. A missing report reads as kind 0, the same as one with no kind chosen.
int Kind(const WEB_RPT* r) {
    return r ? int(r->flags & IRPT_KIND) : 0;
}

// For an unbroken mask, mask & ~(mask << 1) leaves its lowest bit, and dividing by that moves the
// field down to bit 0. With mask 0x0C the divisor is 0x04, so flags of 0x08 read as 2. A mask with
// a gap in it would give a wrong divisor.
uint32_t Field(uint32_t flags, uint32_t mask) {
    return (flags & mask) / (mask & ~(mask << 1));
}

// The reverse of Field: the multiplication moves v up to the mask's position. With mask 0x0C the
// value 2 becomes 0x08. The last & protects the neighbouring flags from a value that is too large:
// 5 becomes 0x14 and is stored as 0x04, which reads back as 1.
void SetField(uint32_t* flags, uint32_t mask, uint32_t v) {
    *flags = (*flags & ~mask) | ((v * (mask & ~(mask << 1))) & mask);
}

enum : int {
    kName = 4712,
    kInstant = 5188,
    kActivity = 2340,
    kFull = 5189,
    kRemark = 3197,
    kBars = 4686,
    kTables = 4687,
    kBarList = 4789,
    kFigStyle = 4685,
    kCapStyle = 4688,
    kRequired = 4723,
    kPassUrl = 4732,
    kNoCaptions = 4793,
    kAbove = 4794,
    kBelow = 4795,
};

// Ties a check box to its flag bit. Load and Leave walk the same tables, so a box is shown from
// and stored to the same bit.
struct BIT_BOX {
    int id;
    uint32_t bit;
};
// Display options.
constexpr BIT_BOX kShows[] = {
    {4694, 1u << 18}, {4696, 1u << 19}, {4701, 1u << 0}, {4703, 1u << 5}, {4698, 1u << 3}};
// Report flags.
constexpr BIT_BOX kFlags[] = {
    {4699, IRPT_BLANK_OTHERS}, {4697, IRPT_SORTED}, {4800, IRPT_LINE}, {4801, IRPT_CENTRED}};

} // namespace

std::string InstRpt_ReadRich(pui::RichCtl& c, int style, const DOCUMENT* doc, int max,
                             bool inside) {
    PROJECT* p = Proj_Get();
    const auto* styles = p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
    // One more than max, to leave room for the terminator.
    std::string buf(size_t(max) + 1, '\0');
    TxSty_UnloadRichEdit(styles, style, doc ? const_cast<MV_FACE_PREFS*>(&doc->faces) : nullptr,
                         buf.data(), max + 1, 1, &c);
    App_GetUtil()->TrimPtcCrLf(buf.data(), inside ? 1 : 0);
    // Going through c_str() ends the result at the first NUL; returning buf itself would keep the
    // unused rest of the buffer as part of the string.
    return buf.c_str();
}

// ==== The page protocol ====

CInstRpt_Page::CInstRpt_Page(int templateId, int helpTopic)
    : PropertyPage(templateId), help_(helpTopic) {
    SetHelpTopic(helpTopic);
}

bool CInstRpt_Page::OnSetActive() {
    if (sh_) sh_->HelpTopicNow() = help_;
    return true;
}

bool CInstRpt_Page::OnKillActive() {
    // A page the sheet has just turned to refuses to be left once. Leave is skipped in that case,
    // and the next attempt goes through.
    if (sh_ && sh_->TakeStay(this)) return false;
    Leave();
    return true;
}

bool CInstRpt_Page::OnApply() {
    // Validate passes a page that is not the active one, so its messages come from one page and
    // are not repeated by the other.
    return !sh_ || sh_->Validate(this) == 1;
}

void CInstRpt_Page::OnOK() {
    if (sh_) sh_->Store(this);
}

void CInstRpt_Page::OnReset() {
    if (sh_) sh_->Cancel(this);
}

void CInstRpt_Page::OnHelp() {
    App_WebHelpTopic(sh_ ? sh_->HelpTopicNow() : help_);
}

// ==== The sheet ====

CInstantRpt::CInstantRpt(const std::string& caption, pui::Wnd* parent)
    : PropertySheet(caption, parent) {}

// Catches a cancelled sheet and a Setup that failed after making the draft. After Store work_ is
// null, so the report now in the settings is not freed here.
CInstantRpt::~CInstantRpt() {
    if (work_) Doc_FreeWebRpt(&work_);
}

// Finds the document's number by comparing pointers through the project's list; 0 means it is not
// in the list.
int CInstantRpt::DocNumber() const {
    DOC_LIST* l = App_DocList();
    for (int n = 0; Proj_NextDoc(l, &n, 0);)
        if (Proj_GetDoc(l, n) == doc_) return n;
    return 0;
}

// Prepares the draft and pages; mode 1 makes a new report, 2 changes the given one and 5 copies
// it. On 0 the sheet must not be run. The target slot is settled before the draft is made, so a
// full table ends here with nothing allocated.
int CInstantRpt::Setup(int mode, int report, WEB_SETTINGS* w, DOCUMENT* doc) {
    mode_ = mode;
    web_ = w;
    doc_ = doc;
    if (!w) return 0;
    const WEB_RPT* src = report >= 1 && report <= WEB_REPORTS ? SlotGet(w, report) : nullptr;
    if (mode == 1 || mode == 5) {
        slot_ = FreeSlot(w);
        if (!slot_) {
            pui::MessageBox(this,
                            mode == 1 ? "Report table is full, cannot add a new one"
                                      : "Report table is full, cannot add the copy",
                            "ZWeb Report", pui::kMbOk);
            return 0;
        }
    } else if (mode == 2) {
        // Changing writes back to the slot it came from. An empty or out-of-range slot is turned
        // away below, where src is null.
        slot_ = report;
    } else {
        return 0;
    }
    if (mode == 1) {
        WebRpt_New(&work_);
    } else {
        if (!src) return 0;
        WebRpt_Copy(src, &work_);
    }
    if (!work_) return 0;
    if (mode == 5) {
        // The new name is complete in a string of its own before ShoStrCpy touches the old text.
        // The cut counts the prefix too: a name of 196 characters grows to 204 and loses its last
        // 4.
        const std::string name = std::string("Copy of ") + (work_->name ? work_->name : "");
        char* text = work_->name;
        App_GetUtil()->ShoStrCpy(&text, name.substr(0, kNameMax).c_str());
        work_->name = text;
    }
    WebRpt_SetDefaults(work_, 1);
    // Remembers the bar colour the sheet opened with, where 0 is the custom one. A report that
    // does not start with coloured bars counts as 1, so a later change to custom still brings
    // Validate's warning.
    barStart_ = Kind(work_) == 1 && Field(work_->flags, IRPT_FIGURES) == 0
                    ? int(Field(work_->flags, IRPT_BAR))
                    : 1;
    RemapEntries();
    gen.Attach(this);
    qgs.Attach(this);
    AddPage(&gen);
    SetPages();
    return 1;
}

// Rebuilds the lookups that Entry uses. The extra element lets numbers counted from 1 index
// directly: with 300 questions the question map has 8192 elements, for 0 to 8191. Elements start
// at -1 before WebRpt_MapEntries fills them in.
void CInstantRpt::RemapEntries() {
    const QGROUP_LIST* groups = QGroup_ProjectList();
    // Room for every question and group number a reference can name.
    qMap_.assign(size_t(std::max(Qst_Count(Qst_ProjectStore()), 8191)) + 1, -1);
    gMap_.assign(size_t(std::max(groups ? int(groups->count) : 0, kGridGroupMap)) + 1, -1);
    if (work_) WebRpt_MapEntries(work_, qMap_.data(), gMap_.data());
}

const WEB_RPT_ENTRY* CInstantRpt::Entry(int question, int group) const {
    // A number past the end of its map is looked up as 0 instead of reading outside the vector.
    if (question > 0 && question >= int(qMap_.size())) question = 0;
    if (group > 0 && group >= int(gMap_.size())) group = 0;
    return WebRpt_GetEntry(work_, question, group, qMap_.data(), gMap_.data());
}

// Keeps the second page in step with the report kind: it is there for kind 1 and gone for the
// others. The page counts guard against adding it twice or removing it when it was not added, as
// on a change from kind 0 to 2.
void CInstantRpt::SetPages() {
    const int kind = Kind(work_);
    if (kind == builtKind_) return;
    builtKind_ = kind;
    if (kind == 1 && GetPageCount() < 2) AddPage(&qgs);
    if (kind != 1 && GetPageCount() > 1) RemovePage(&qgs);
}

bool CInstantRpt::OnInitSheet() {
    Dlg_HideApplyButton(this);
    return true;
}

// Answers true once for the page that TurnTo marked and clears the mark, so the page can be left
// afterwards.
bool CInstantRpt::TakeStay(const CInstRpt_Page* p) {
    if (!stay_ || stay_ != p) return false;
    stay_ = nullptr;
    return true;
}

void CInstantRpt::TurnTo(CInstRpt_Page* page) {
    // The mark is set after the turn has succeeded. Set earlier, or for a page already showing, it
    // would block a leave that has nothing to do with the turn.
    if (GetActivePage() != page && SetActivePage(page)) stay_ = page;
}

// Counts the figures the report would show in the document. A question counts unless its entry is
// hidden. A grid counts at most once, through the first column whose automatic group is not
// hidden: with column groups 4, 4 and 7 and group 4 hidden, column 3 makes it one figure. Without
// a document body the count is 0, and Validate then asks before saving.
int CInstantRpt::CountFigures() {
    RemapEntries();
    if (!doc_ || !doc_->body || !web_) return 0;
    QST_STORE* store = Qst_ProjectStore();
    int cursor = -3, q = 0, grid = 0, figures = 0;
    while (WebRpt_NextItem(work_, &cursor, doc_->body, web_, &q, &grid)) {
        if (q > 0) {
            if (!(Entry(q, 0)->flags & IRPT_HIDDEN)) ++figures;
            continue;
        }
        const GRID_RCD* g = Qst_GridSlot(store, grid);
        for (int c = 1; g && c <= g->cols; ++c) {
            const int d = Grid_GetColAutoGroup(g, c);
            if (d > 0 && !(Entry(0, d)->flags & IRPT_HIDDEN)) {
                ++figures;
                break;
            }
        }
    }
    return figures;
}

// Returns 1 to let the sheet close and 0 to keep it open. It reads the draft and not the controls,
// so what was typed on the page must have been collected by Leave. The checks concern kind 1;
// other kinds pass straight through.
int CInstantRpt::Validate(CInstRpt_Page* page) {
    if (!IsActive(page) || !work_) return 1;
    if (Kind(work_) != 1) return 1;
    if (barStart_ != 0 && Field(work_->flags, IRPT_FIGURES) == 0 &&
        Field(work_->flags, IRPT_BAR) == 0) {
        pui::MessageBox(this,
                        "You have changed to a custom bar color.  This will require you to "
                        "supply an appropriate .gif for it.",
                        kTitle, pui::kMbOk | pui::kMbIconWarning);
        // From now on the sheet counts as having started with the custom colour, so the warning
        // comes once. It informs and does not stop the save.
        barStart_ = 0;
    }
    if (!work_->name || !work_->name[0]) {
        pui::MessageBox(this, "A name is required for the report", kTitle,
                        pui::kMbOk | pui::kMbIconWarning);
        // The name box is on the first page, so the user is taken there to fill it in.
        if (page == &qgs) TurnTo(&gen);
        return 0;
    }
    if (CountFigures() > 0) return 1;
    if (pui::MessageBox(this,
                        "There are no figures defined for this report yet.  Save the definition "
                        "anyway?",
                        kTitle, pui::kMbYesNo | pui::kMbIconQuestion) == pui::kIdYes)
        return 1;
    if (page == &gen && GetPageCount() > 1) TurnTo(&qgs);
    return 0;
}

void CInstantRpt::Store(CInstRpt_Page* page) {
    if (!IsActive(page) || !work_ || !web_) return;
    // The pages have changed the draft since Setup applied the defaults, so they are applied again
    // before it is stored.
    WebRpt_SetDefaults(work_, 1);
    if (mode_ == 2) {
        // When changing, the slot still owns the old report, which must be freed before its
        // pointer is overwritten. The other modes write to a slot found empty.
        WEB_RPT* old = SlotGet(web_, slot_);
        Doc_FreeWebRpt(&old);
    }
    SlotPut(web_, slot_, work_);
    // The settings own the report now; clearing work_ keeps the destructor from freeing it a
    // second time.
    work_ = nullptr;
    result_ = slot_;
}

// ==== Layout and Access ====

CInstRptGen::CInstRptGen() : CInstRpt_Page(kTemplateId, kHelpTopic) {
    On(pui::Notify::Clicked, kInstant, [this] { KindChosen(1); });
    On(pui::Notify::Clicked, kActivity, [this] { KindChosen(2); });
    On(pui::Notify::Clicked, kBars, [this] {
        // While filling_ is set the page itself is changing its controls, and the handlers must
        // not write that back to the draft.
        if (filling_ || !sh_) return;
        SetField(&sh_->Work()->flags, IRPT_FIGURES, 0);
        FillBarColours();
    });
    On(pui::Notify::Clicked, kTables, [this] {
        if (filling_ || !sh_) return;
        SetField(&sh_->Work()->flags, IRPT_FIGURES, 1);
        FillBarColours();
    });
    On(pui::Notify::SelChange, kBarList, [this] {
        if (filling_ || !sh_ || Field(sh_->Work()->flags, IRPT_FIGURES) != 0) return;
        const int at = Item(kBarList).GetCurSel();
        // The first six entries are colours 1 to 6 and the seventh, custom, is 0: Green at index 2
        // is stored as 3, index 6 as 0. FillBarColours does the reverse.
        if (at >= 0) SetField(&sh_->Work()->flags, IRPT_BAR, at < 6 ? uint32_t(at + 1) : 0);
    });
    for (int id : {int(kNoCaptions), int(kAbove), int(kBelow)})
        On(pui::Notify::Clicked, id, [this, id] { CaptionsClicked(id); });
    On(pui::Notify::SelChange, kFigStyle, [this] {
        if (filling_ || !sh_) return;
        sh_->Work()->value40 = int16_t(Dlg_GetComboSelData(&Item(kFigStyle)));
        // The remark is edited on the figure style.
        TextPal_Get().SetEditStyle(&Rich(kRemark), sh_->Work()->value40);
    });
    On(pui::Notify::SelChange, kCapStyle, [this] {
        if (!filling_ && sh_) sh_->Work()->value42 = int16_t(Dlg_GetComboSelData(&Item(kCapStyle)));
    });
    // The second argument picks the style worked on: false is the figure style in value40, true
    // the caption style in value42.
    On(pui::Notify::Clicked, 4707, [this] { RunStyle(1, false); });
    On(pui::Notify::Clicked, 4709, [this] { RunStyle(2, false); });
    On(pui::Notify::Clicked, 4718, [this] { RunStyle(5, false); });
    On(pui::Notify::Clicked, 4708, [this] { RunStyle(1, true); });
    On(pui::Notify::Clicked, 4710, [this] { RunStyle(2, true); });
    On(pui::Notify::Clicked, 4719, [this] { RunStyle(5, true); });
}

bool CInstRptGen::OnInitDialog() {
    for (int id : {4707, 4708})
        Item(id).SetImage(GDIx_iconInsH());
    for (int id : {4709, 4710})
        Item(id).SetImage(GDIx_iconModH());
    for (int id : {4718, 4719})
        Item(id).SetImage(GDIx_iconCamera());
    pui::RichCtl& remark = Rich(kRemark);
    remark.SetLimit(kRemarkMax);
    const WEB_RPT* r = sh_ ? sh_->Work() : nullptr;
    // Registered before Load, which fills the remark through the palette, and unregistered in
    // OnDestroy.
    TextPal_Get().RegisterEdit(&remark, "", r ? r->value40 : 0, 1, 0, 0, sh_ ? sh_->DocNumber() : 0,
                               this, true);
    Load();
    return true;
}

void CInstRptGen::OnDestroy() {
    TextPal_Get().UnregisterEdit(&Rich(kRemark));
}

bool CInstRptGen::OnSetActive() {
    CInstRpt_Page::OnSetActive();
    FillBarColours();
    ShowKindControls();
    return true;
}

void CInstRptGen::Load() {
    WEB_RPT* r = sh_ ? sh_->Work() : nullptr;
    if (!r) return;
    filling_ = true;
    SetItemText(kName, r->name ? r->name : "");
    CheckItem(kInstant, Kind(r) == 1);
    CheckItem(kActivity, Kind(r) == 2);
    TextPal_Get().LoadEditText(&Rich(kRemark), r->heading ? r->heading : "", r->value40);
    for (const BIT_BOX& b : kShows)
        CheckItem(b.id, (r->value32 & b.bit) ? 1 : 0);
    for (const BIT_BOX& b : kFlags)
        CheckItem(b.id, (r->flags & b.bit) ? 1 : 0);
    CheckRadio(kBars, kTables, Field(r->flags, IRPT_FIGURES) == 1 ? kTables : kBars);
    // Values below 2 show as an empty box, which Leave reads back as 0.
    const int32_t required = int32_t(r->spare16);
    SetItemText(kRequired, required >= 2 ? std::to_string(required) : "");
    CheckItem(kPassUrl, (r->flags & IRPT_PASS_URL) ? 1 : 0);
    // The caption placement is 0 for none, 1 for below and 2 for above.
    const uint32_t placement = Field(r->flags, IRPT_CAPTIONS);
    CheckItem(kNoCaptions, placement == 0);
    CheckItem(kAbove, placement == 2);
    CheckItem(kBelow, placement == 1);
    // Cleared before the calls that follow, because FillStyles and FillBarColours set and clear
    // the flag themselves; called earlier, they would leave the rest of the loading unguarded.
    filling_ = false;
    FillStyles();
    FillBarColours();
    ShowKindControls();
}

void CInstRptGen::FillStyles() {
    WEB_RPT* r = sh_ ? sh_->Work() : nullptr;
    if (!r) return;
    filling_ = true;
    // The combos take the style numbers by address and may change them, so copies go in and the
    // results are stored back.
    int16_t fig = r->value40, cap = r->value42;
    Dlg_FillTextStyleCombo(&Item(kFigStyle), &fig);
    Dlg_FillTextStyleCombo(&Item(kCapStyle), &cap);
    r->value40 = fig;
    r->value42 = cap;
    filling_ = false;
    if (TextPal_Get().GetEditStyle(&Rich(kRemark)) != fig)
        TextPal_Get().SetEditStyle(&Rich(kRemark), fig);
}

void CInstRptGen::FillBarColours() {
    WEB_RPT* r = sh_ ? sh_->Work() : nullptr;
    if (!r) return;
    pui::Control& list = Item(kBarList);
    filling_ = true;
    list.ResetContent();
    if (Field(r->flags, IRPT_FIGURES) == 0) {
        for (const char* c : {"Red", "Yellow", "Green", "Blue", "Magenta", "Cyan", "Custom"})
            list.AddString(c);
        const uint32_t colour = Field(r->flags, IRPT_BAR);
        // Colour 0 and values above 6 are shown as Custom, at index 6.
        list.SetCurSel(colour >= 1 && colour <= 6 ? int(colour) - 1 : 6);
        list.Enable(true);
    } else {
        // Tables have no bar colour, so the list holds one blank entry and is disabled. The colour
        // in the flags is left alone and shows again when bars are chosen.
        list.AddString("");
        list.SetCurSel(0);
        list.Enable(false);
    }
    filling_ = false;
}

void CInstRptGen::ShowKindControls() {
    const WEB_RPT* r = sh_ ? sh_->Work() : nullptr;
    const int kind = Kind(r);
    const bool captions = r && Field(r->flags, IRPT_CAPTIONS) != 0;
    static constexpr int kInstantOnly[] = {5181, 4694, 4696, 4697, 4701, 4703, 4698, 4699,
                                           4800, 4801, 5182, 4686, 4687, 5190, 4789, 5186,
                                           4793, 4794, 4795, 5187, 4708, 4710, 4719, 4688};
    // The no-captions box is not in this list: it has to stay enabled so that captions can be
    // turned on again.
    static constexpr int kWithCaptions[] = {4794, 4795, 5187, 4708, 4710, 4719, 4688};
    static constexpr int kWithRemark[] = {5191, 3197, 5184, 4685, 4707, 4709, 4718};
    static constexpr int kAnyKind[] = {5183, 5185, 4723, 4732};
    for (int id : kInstantOnly)
        ShowItem(id, kind == 1);
    for (int id : kWithCaptions)
        EnableItem(id, captions);
    for (int id : kWithRemark)
        ShowItem(id, kind == 1 || kind == 2);
    for (int id : kAnyKind)
        ShowItem(id, kind != 0);
    ShowItem(kFull, false);
    EnableItem(kFull, false);
}

void CInstRptGen::KindChosen(int kind) {
    if (filling_ || !sh_) return;
    // The kind has to be in the draft first, since SetPages and ShowKindControls both read it from
    // there.
    SetField(&sh_->Work()->flags, IRPT_KIND, uint32_t(kind));
    sh_->SetPages();
    ShowKindControls();
}

void CInstRptGen::CaptionsClicked(int id) {
    if (filling_ || !sh_) return;
    uint32_t* flags = &sh_->Work()->flags;
    // Unchecking the no-captions box needs a placement to go to: 2 if the above button is checked,
    // otherwise 1.
    if (id == kNoCaptions)
        SetField(flags, IRPT_CAPTIONS,
                 IsItemChecked(kNoCaptions) ? 0
                 : IsItemChecked(kAbove)    ? 2
                                            : 1);
    else
        SetField(flags, IRPT_CAPTIONS, id == kAbove ? 2 : 1);
    filling_ = true;
    CheckItem(kNoCaptions, Field(*flags, IRPT_CAPTIONS) == 0);
    filling_ = false;
    ShowKindControls();
}

// Mode 1 starts from no style, the others from the current one. A new number is taken over for new
// and copied styles; mode 2 edits in place, so the number stays.
void CInstRptGen::RunStyle(int mode, bool caption) {
    WEB_RPT* r = sh_ ? sh_->Work() : nullptr;
    if (!r) return;
    const int style = caption ? r->value42 : r->value40;
    const int made = Style_RunEditDlg(this, mode, mode == 1 ? 0 : style, sh_->DocNumber());
    if (made > 0 && mode != 2) {
        if (caption)
            r->value42 = int16_t(made);
        else
            r->value40 = int16_t(made);
    }
    // Done whatever the dialog returned, so that both combos match the style list as it is now.
    FillStyles();
}

// Collects the controls that have no handler writing to the draft. If the page's window does not
// exist there is nothing to read, and the draft keeps its values.
void CInstRptGen::Leave() {
    WEB_RPT* r = sh_ ? sh_->Work() : nullptr;
    if (!r || !Exists()) return;
    MORVELL_UTIL* u = App_GetUtil();
    char* name = r->name;
    u->ShoStrCpy(&name, RptDlg_ItemText(this, kName, kNameMax).c_str());
    r->name = name;
    const std::string remark =
        InstRpt_ReadRich(Rich(kRemark), r->value40, sh_->Doc(), kRemarkMax, false);
    char* heading = r->heading;
    u->ShoStrCpy(&heading, remark.c_str());
    r->heading = heading;
    // value32 is rebuilt from the check boxes alone, while in flags the listed bits change one by
    // one, because that word also holds the kind, figures, bar and caption fields.
    uint32_t shows = 0;
    for (const BIT_BOX& b : kShows)
        if (IsItemChecked(b.id)) shows |= b.bit;
    r->value32 = shows;
    for (const BIT_BOX& b : kFlags)
        r->flags = IsItemChecked(b.id) ? r->flags | b.bit : r->flags & ~b.bit;
    r->flags = IsItemChecked(kPassUrl) ? r->flags | IRPT_PASS_URL : r->flags & ~IRPT_PASS_URL;
    const std::string required = RptDlg_ItemText(this, kRequired, 10);
    // Text without a leading number and negative numbers become 0: "12" gives 12, "-5" gives 0.
    r->spare16 = uint32_t(required.empty() ? 0 : std::max(std::atol(required.c_str()), 0L));
}

// ==== Running the sheet ====

int InstRpt_RunSheet(pui::Wnd* parent, int mode, const char* caption, int report, WEB_SETTINGS* w,
                     DOCUMENT* doc) {
    CInstantRpt sheet(caption ? caption : "", parent);
    if (!sheet.Setup(mode, report, w, doc)) return 0;
    DOC_LIST* docs = App_DocList();
    const int level = Proj_BeginUpdate(docs);
    sheet.DoModal();
    Proj_EndUpdate(docs, level, parent, 0);
    return sheet.Result();
}
