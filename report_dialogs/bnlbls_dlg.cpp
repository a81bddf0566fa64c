// The banner item label overrides dialog (1369).
#include "report_dialogs/bnlbls_dlg.h"

#include "answers/formsel.h"
#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "app/textpal.h"
#include "editing/scale_util.h"
#include "project/doclist.h"
#include "project/projutil.h"

namespace {

constexpr int kHeaders = 3;
// Fields 0 to 2 are the headers, followed by these three. The same number indexes kEdit, own_,
// text_ and rich_, so the order must agree in all of them.
constexpr int kFilter = 3, kXtab = 4, kOuter = 5;
// The values are also the column in kHeaderRadio: Load checks the radio whose column equals the
// choice, and the click handlers pass the column as the choice.
enum : int { kChoiceNone, kChoiceOwn, kChoiceContinue };

// The item's label (BannerItem_Label's index) of each field; the crosstab
// field of a filter-only item is its column label.
int LabelOf(int field, bool filterOnly) {
    switch (field) {
    case kFilter:
        return 2;
    case kXtab:
        return filterOnly ? 6 : 0;
    case kOuter:
        return 1;
    default:
        // Headers 0, 1 and 2 are labels 3, 4 and 5.
        return 3 + field;
    }
}
uint32_t FieldFlag(int field) {
    switch (field) {
    case kFilter:
        return BNI_FILTER_LABEL;
    case kXtab:
        return BNI_XTAB_LABEL;
    case kOuter:
        return BNI_OUTER_LABEL;
    default:
        // Works for fields 0 to 2 and relies on the three header flags being consecutive bits.
        return BNI_HEADER1 << field;
    }
}

// Drops line ends but keeps spaces, so a text of nothing but line breaks becomes empty and counts
// as missing in OnOK.
std::string TrimLineEnds(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

// The palette and the rich text reader take a document's number, found here by walking the list. A
// null document, or one not in the list, gives 0.
int DocNumberOf(const DOCUMENT* doc) {
    DOC_LIST* l = App_DocList();
    for (int n = 0; doc && Proj_NextDoc(l, &n, 0);)
        if (Proj_GetDoc(l, n) == doc) return n;
    return 0;
}

} // namespace

// The inherited texts are copied, so the caller's pointers are needed only during construction;
// the item is kept by pointer and must outlive the dialog. A null array, a null entry and an empty
// text all count as nothing inherited.
CBnLblsDlg::CBnLblsDlg(pui::Wnd* parent, const std::string& title, BANNER_ITEM* item, DOCUMENT* doc,
                       bool firstRow, const char* const inherited[3])
    : Dialog(kTemplateId, parent), title_(title), item_(item), doc_(doc), firstRow_(firstRow) {
    SetHelpTopic(kHelpTopic);
    for (int h = 0; h < kHeaders; ++h) {
        hasInherited_[h] = inherited && inherited[h] && *inherited[h];
        if (hasInherited_[h]) inherited_[h] = inherited[h];
        for (int c = 0; c < 3; ++c)
            On(pui::Notify::Clicked, kHeaderRadio[h][c], [this, h, c] { HeaderClicked(h, c); });
    }
    On(pui::Notify::Clicked, kFilterCheck, [this] { CheckClicked(kFilter, kFilterCheck); });
    On(pui::Notify::Clicked, kXtabCheck, [this] { CheckClicked(kXtab, kXtabCheck); });
    On(pui::Notify::Clicked, kOuterCheck, [this] { CheckClicked(kOuter, kOuterCheck); });
    for (int f = 0; f < kFields; ++f)
        On(pui::Notify::SelChange, kEdit[f], [this, f] {
            if (rich_[f] && TextPal_Get().IsCurrentEdit(rich_[f])) TextPal_Get().Refresh(false);
        });
}

CBnLblsDlg::~CBnLblsDlg() = default;

// Copies the item's labels and flags into own_, text_ and cont_, which the handlers then change;
// the item's labels and flags are written back in OnOK. The kind is read first because the
// captions, the outer controls and the meaning of the crosstab field depend on it.
bool CBnLblsDlg::OnInitDialog() {
    SetText(title_);
    kind_ = BannerItem_Kind(item_);
    const bool filterOnly = kind_ == BANNER_KIND_FILTER;
    for (int h = 0; h < kHeaders; ++h) {
        const char* t = item_->header[h];
        // On the first row a header text counts as the item's own even without its flag. On any
        // row, a header that is not its own but has a text above continues that text.
        own_[h] = (item_->flags & FieldFlag(h)) || (firstRow_ && t && *t);
        text_[h] = t ? t : "";
        cont_[h] = !own_[h] && hasInherited_[h];
    }
    for (int f = kFilter; f <= kOuter; ++f) {
        const char* t = BannerItem_Label(item_, LabelOf(f, filterOnly));
        text_[f] = t ? t : "";
    }
    own_[kFilter] = (item_->flags & BNI_FILTER_LABEL) != 0;
    // A filter-only item has no flag for its column label: having the label at all is what
    // switches it on.
    own_[kXtab] = filterOnly ? item_->colLabel != nullptr : (item_->flags & BNI_XTAB_LABEL) != 0;
    own_[kOuter] = kind_ == BANNER_KIND_3D && (item_->flags & BNI_OUTER_LABEL);
    SetItemText(kXtabCheck, filterOnly                ? "Set Column Label"
                            : kind_ == BANNER_KIND_3D ? "Override Inner Label"
                                                      : "Override Crosstab Label");
    ShowItem(kOuterCheck, kind_ == BANNER_KIND_3D);
    ShowItem(kEdit[kOuter], kind_ == BANNER_KIND_3D);
    CheckItem(kFilterCheck, own_[kFilter]);
    CheckItem(kXtabCheck, own_[kXtab]);
    CheckItem(kOuterCheck, own_[kOuter]);

    const uint32_t styles = pui::kStyleBorder;
    const int doc = DocNumberOf(doc_);
    for (int f = 0; f < kFields; ++f) {
        // The order matters: the template's control is replaced before its pointer is taken, and
        // the edit is registered with the palette before Load fills it through the palette.
        Item(kEdit[f]).ReplaceWith(pui::CtlKind::Rich, styles);
        rich_[f] = &Rich(kEdit[f]);
        rich_[f]->SetLimit(kBannerTextMax);
        TextPal_Get().RegisterEdit(rich_[f], "", -1, 0, 0, 0, doc, this, false);
        Load(f);
    }
    return true;
}

// The palette was given these pointers in OnInitDialog, so they are withdrawn before the controls
// go. Clearing them makes Load and Unload leave the edits alone from then on.
void CBnLblsDlg::OnDestroy() {
    for (pui::RichCtl*& c : rich_) {
        if (c) TextPal_Get().UnregisterEdit(c);
        c = nullptr;
    }
}

void CBnLblsDlg::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

// The field's shown text and its controls; its edit takes typing only while
// the text is the item's own.
void CBnLblsDlg::Load(int f) {
    std::string shown;
    if (f < kHeaders) {
        const int* r = kHeaderRadio[f];
        const bool inherit = hasInherited_[f];
        // The first two radios change meaning with what stands above: "End" and "Change" when a
        // header is inherited, "None" and "Start" when not. "Continue" makes sense only in the
        // first case and is hidden otherwise.
        SetItemText(r[0], inherit ? "End" : "None");
        SetItemText(r[1], inherit ? "Change" : "Start");
        ShowItem(r[2], inherit);
        // An own text wins over continuing. With own_ false and cont_ true the choice is 2, so the
        // third radio is checked and the inherited text is shown.
        const int choice = own_[f] ? kChoiceOwn : cont_[f] ? kChoiceContinue : kChoiceNone;
        for (int c = 0; c < 3; ++c)
            CheckItem(r[c], c == choice ? 1 : 0);
        shown = own_[f] ? text_[f] : cont_[f] ? inherited_[f] : std::string();
    } else if (own_[f]) {
        shown = text_[f];
    } else if (f == kFilter) {
        // Without an own label the filter shows its generated name: a negative formSel is
        // "Reporting On", another is looked up in the project's list, and one not found there
        // leaves the field empty.
        if (item_->formSel < 0) {
            shown = "Reporting On";
        } else if (const FORM_SEL* s = FormSel_Get(FormSel_ProjectList(), item_->formSel)) {
            shown = s->name ? s->name : "";
        }
    } else if (f == kXtab && kind_ != BANNER_KIND_FILTER) {
        const char* t = Banner_GetItemXtabText(item_, 1);
        shown = t ? t : "";
    } else if (f == kOuter && kind_ == BANNER_KIND_3D) {
        const char* t = Banner_GetItemOuterText(item_, 1);
        shown = t ? t : "";
    }
    if (!rich_[f]) return;
    TextPal_Get().LoadEditText(rich_[f], shown.c_str(), -1);
    TextPal_Get().EnableEdit(rich_[f], own_[f]);
}

// Returns the edit's text without storing it, or the last kept text when there is no edit. The cut
// to the limit comes before the trim, so line ends left at the cut are removed too.
std::string CBnLblsDlg::Unload(int f) const {
    if (!rich_[f]) return text_[f];
    std::string t = scaleutil::ReadRich(*rich_[f], DocNumberOf(doc_));
    if (int(t.size()) > kBannerTextMax) t.resize(size_t(kBannerTextMax));
    return TrimLineEnds(t);
}

void CBnLblsDlg::HeaderClicked(int h, int choice) {
    // What was typed stays for a later "Change".
    if (own_[h]) text_[h] = Unload(h);
    own_[h] = choice == kChoiceOwn;
    cont_[h] = choice == kChoiceContinue;
    Load(h);
}

// The typed text must be kept before own_ changes, because Load overwrites the edit. It is kept
// only while the field is own; otherwise the edit shows a generated text, which must not replace
// it. Unticking and ticking again thus brings the typed label back.
void CBnLblsDlg::CheckClicked(int f, int id) {
    if (own_[f]) text_[f] = Unload(f);
    own_[f] = IsItemChecked(id) == 1;
    Load(f);
}

// Works in three steps: read the own texts, check them, then write to the item. A refusal comes
// before the first write, so the item's labels and flags are still as they were.
void CBnLblsDlg::OnOK() {
    const bool filterOnly = kind_ == BANNER_KIND_FILTER;
    for (int f = 0; f < kFields; ++f)
        if (own_[f] && (f != kOuter || kind_ == BANNER_KIND_3D)) text_[f] = Unload(f);
    const char* problem = nullptr;
    static constexpr const char* kHeaderNeeds[kHeaders] = {"Header 1 needs a label or disable it",
                                                           "Header 2 needs a label or disable it",
                                                           "Header 3 needs a label or disable it"};
    for (int h = 0; h < kHeaders && !problem; ++h)
        if (own_[h] && text_[h].empty()) problem = kHeaderNeeds[h];
    if (!problem && filterOnly && own_[kXtab] && text_[kXtab].empty())
        problem = "Column needs a label or disable it";
    if (problem) {
        pui::MessageBox(this, problem, "", pui::kMbOk);
        // The texts were cut and trimmed when read, so the edits are loaded again to show what is
        // now held.
        for (int f = 0; f < kFields; ++f)
            Load(f);
        return;
    }
    // An own crosstab (or inner) label left empty switches that override
    // off; the other fields are stored all the same.
    if (!filterOnly && own_[kXtab] && text_[kXtab].empty()) own_[kXtab] = false;

    MORVELL_UTIL* u = App_GetUtil();
    // Releases the old label before a new one is set, so none is leaked. The new text is
    // duplicated with the same utility, since text_ goes with the dialog. An empty text is not
    // stored.
    auto store = [this, u, filterOnly](int f, bool keep) {
        const int k = LabelOf(f, filterOnly);
        BannerItem_SetLabel(item_, k, projutil::FreeBlk(u, BannerItem_Label(item_, k)));
        if (keep && !text_[f].empty())
            BannerItem_SetLabel(item_, k, projutil::DupStr(u, text_[f].c_str()));
    };
    auto setFlag = [this](uint32_t bit, bool on) {
        item_->flags = on ? item_->flags | bit : item_->flags & ~bit;
    };
    // With "Region" inherited, "Change" sets the flag and stores the text, "End" sets the flag and
    // stores none, and "Continue" clears both. With nothing inherited, "None" clears both.
    for (int h = 0; h < kHeaders; ++h) {
        // "End" keeps the flag without a text: the span above stops here.
        const bool flag = own_[h] || (hasInherited_[h] && !cont_[h]);
        setFlag(FieldFlag(h), flag);
        store(h, flag && own_[h]);
    }
    setFlag(BNI_FILTER_LABEL, own_[kFilter]);
    store(kFilter, own_[kFilter]);
    // Here the crosstab field is the column label (label 6), known by its text, so the crosstab
    // flag is cleared.
    if (filterOnly) {
        store(kXtab, own_[kXtab]);
        setFlag(BNI_XTAB_LABEL, false);
    } else {
        setFlag(BNI_XTAB_LABEL, own_[kXtab]);
        store(kXtab, own_[kXtab]);
    }
    // An item that is not 3D loses any outer label and flag it still had.
    const bool outer = own_[kOuter] && kind_ == BANNER_KIND_3D;
    setFlag(BNI_OUTER_LABEL, outer);
    store(kOuter, outer);
    EndDialog(pui::kIdOk);
}
