// The import sheet's Key page: the key list, the rules and their groups.
#include "interchange_ui/imp_key_page.h"

#include <string>

#include "interchange/imp_map.h"
#include "interchange/imp_run.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"

namespace {

// One rule of the rules word: its shift, its width, the buttons of its
// values (0 none) and the labels of the row.
struct KEY_RULE {
    // Shift and width cut a rule out of keyOpts as (keyOpts >> shift) & ((1 << width) - 1).
    int shift;
    int width;
    int buttons[4]; // the button of value 0, 1, 2, 3
    int group;      // 0 file rules, 1 project rules, 2 unique-ID rules
    int label;
};

// The rows fill bits 0 to 14 with no gap or overlap, the same bits SaveKey clears with 0x7FFF, so
// a new row needs that mask widened. For example 0x25 gives value 1 at shifts 0, 2 and 5 and
// checks buttons 2923, 2926 and 2089.
const KEY_RULE kRules[] = {
    {0, 2, {2924, 2923, 2922, 0}, 0, 2900},
    {2, 2, {2927, 2926, 2925, 0}, 0, 2901},
    {4, 1, {2083, 2928, 0, 0}, 1, 2902},
    {5, 2, {2092, 2089, 2086, 0}, 1, 2903},
    {7, 2, {0, 2351, 2095, 2098}, 1, 2904},
    {9, 2, {2932, 2931, 2930, 0}, 2, 2905},
    {11, 2, {2937, 2934, 2933, 0}, 2, 2906},
    {13, 2, {2936, 2353, 2096, 0}, 2, 2907},
};
// The shift of the one rule whose value 0 has no button. CheckRules and SaveKey both fall back to
// 3 for it.
constexpr int kReplaceShift = 7;
constexpr int kKeyUid = -5;

bool Keyed(const IMPORT_MAP& m) {
    return (m.flags & IMP_MAP_KEYED) != 0;
}

} // namespace

CImp_Key::CImp_Key(CImpDlg* sheet) : CImpPage(kTemplate, sheet) {
    SetWizCaption("Import Key");
    On(pui::Notify::Clicked, kNewForms, [this] { OnNewForms(); });
    On(pui::Notify::Clicked, kKeyed, [this] { OnKeyed(); });
    On(pui::Notify::SelChange, kKeyList, [this] { OnKeyChosen(); });
}

// Returns 0 when nothing is selected. No entry carries 0 as data: questions use their own number
// and form fields use -1 to -5.
int CImp_Key::SelectedKey() const {
    pui::Control& c = const_cast<CImp_Key*>(this)->Item(kKeyList);
    const int sel = c.GetCurSel();
    return sel >= 0 ? int(c.GetItemData(sel)) : 0;
}

void CImp_Key::FillKeyList() {
    IMPORT_RUN* run = Run();
    QST_STORE* s = Qst_ProjectStore();
    pui::Control& c = Item(kKeyList);
    c.ResetContent();
    uidPos_ = -1;
    if (!run) return;
    const IMPORT_MAP& m = run->working;
    static const char* const kProps[4] = {"Form's document number", "Form's creator",
                                          "Form's date/time", "Form's unique ID"};
    int chosen = -1;
    for (int k = 0; m.fields && k < m.fieldCount; ++k) {
        const IMPORT_FIELD& f = m.fields[k];
        if (!(f.flags & IMP_FLD_ASSIGNED)) continue;
        const int part = ExpFld_Part(f);
        std::string text;
        int data;
        if (f.question == -1) {
            text = "Form number";
            data = -1;
        } else if (f.question == 0) {
            text = kProps[part & 3];
            // Parts 0 to 3 become -2 to -5, so the unique ID, part 3, gets kKeyUid.
            data = -2 - (part & 3);
        } else {
            // A field that fills only a further part or a single box of a question is not offered
            // as a key.
            if (part != 0 || ExpFld_Box(f) != 0) continue;
            const SCALE_RCD* sc = Qst_GetScale(s, f.question);
            // Multiple-answer checkbox and written questions can hold several answers at once, so
            // they give no single value to match a form by.
            if (sc && Scale_IsMulti(sc) &&
                (Scale_Kind(sc) == SC_CHECKBOX || Scale_Kind(sc) == SC_WRITTEN))
                continue;
            char label[kQstRptLabelMax + 1] = {};
            if (QST_RCD* q = Qst_Get(s, f.question)) Qst_GetRptLabelAnsi(q, label, 101);
            std::string l = label;
            if (l.size() > 100) l.resize(100);
            text = "Q" + std::to_string(f.question) + ": " + l;
            data = f.question;
        }
        const int i = c.AddString(text, data);
        // Kept so that OnNewForms can select this entry without a search. It stays -1 if the map
        // has no assigned unique ID field.
        if (data == kKeyUid) uidPos_ = int16_t(i);
        if (data == m.keyQst) chosen = i;
    }
    c.SetCurSel(chosen);
}

// Checks the button of each rule's value and unchecks the others of its row. The word 0x200 gives
// 1 at shift 9, so 2931 is checked and 2932 and 2930 are not.
void CImp_Key::CheckRules(uint32_t rules) {
    for (const KEY_RULE& r : kRules) {
        int v = int((rules >> r.shift) & ((1u << r.width) - 1));
        if (r.shift == kReplaceShift && v == 0) v = 3;
        for (int i = 0; i < 4; ++i)
            if (r.buttons[i]) CheckItem(r.buttons[i], i == v);
    }
}

bool CImp_Key::OnSetActive() {
    ImpSheet()->SetHelpTopic(CImpDlg::kHelpKey);
    const bool ok = CImpExpPage::OnSetActive();
    IMPORT_RUN* run = Run();
    if (!run) return ok;
    IMPORT_MAP& m = run->working;
    FillKeyList();
    ShowItem(kOtherKey, false);
    ShowItem(kOtherKeyList, false);
    // A keyed map keeps its settings only while its key is still in the list, so FillKeyList has
    // to run first. CheckRules comes afterwards to show the rules as the defaults left them.
    if (!Keyed(m) || Item(kKeyList).GetCurSel() < 0) ImpMap_SetKeyDefaults(&m, run);
    CheckRules(m.keyOpts);
    CheckItem(kNewForms, !Keyed(m));
    CheckItem(kKeyed, Keyed(m));
    UpdateControls();
    return ok;
}

void CImp_Key::UpdateControls() {
    IMPORT_RUN* run = Run();
    if (!run || !Exists()) return;
    const IMPORT_MAP& m = run->working;
    const bool hasUid = ImpMap_HasUidField(&m) != 0;
    SetItemText(kNewForms, hasUid ? "Using Form ID, update data in matching forms and add new "
                                    "forms for IDs not found"
                                  : "Add all import records as new forms");
    const bool keyed = Keyed(m);
    // Without keying, a unique ID field in the map acts as the key, whatever the list shows.
    const bool uidKey = keyed ? SelectedKey() == kKeyUid : hasUid;
    const bool showRules = keyed || hasUid;
    ShowItem(kKeyList, showRules);
    for (int g : {int(kFileRules), int(kProjectRules)})
        ShowItem(g, showRules);
    // These rules appear only when the forms are keyed by another field while the import also
    // carries a unique ID.
    const bool showUid = keyed && !uidKey && hasUid;
    ShowItem(kUidRules, showUid);
    for (const KEY_RULE& r : kRules) {
        const bool show = r.group == 2 ? showUid : showRules;
        ShowItem(r.label, show);
        for (int id : r.buttons) {
            if (!id) continue;
            ShowItem(id, show);
            // Without keying, but with a unique ID field, the rules are visible and disabled.
            EnableItem(id, keyed);
        }
    }
    const bool setAll = keyed && !uidKey;
    // These two are also the buttons of the rule at shift 4, so this must follow the loop, which
    // enables them by keyed alone.
    EnableItem(kSetAll, setAll);
    EnableItem(kSetAllError, setAll);
    if (uidKey) {
        CheckItem(kSetAll, false);
        CheckItem(kSetAllError, true);
    }
}

void CImp_Key::OnNewForms() {
    IMPORT_RUN* run = Run();
    if (!run) return;
    IMPORT_MAP& m = run->working;
    m.flags &= ~IMP_MAP_KEYED;
    if (uidPos_ >= 0 && ImpMap_HasUidField(&m)) Item(kKeyList).SetCurSel(uidPos_);
    ImpMap_SetKeyDefaults(&m, run);
    UpdateControls();
}

void CImp_Key::OnKeyed() {
    IMPORT_RUN* run = Run();
    if (!run) return;
    // Only the flag is set here. The key itself is stored by SaveKey, which returns false while no
    // entry is selected.
    run->working.flags |= IMP_MAP_KEYED;
    UpdateControls();
}

void CImp_Key::OnKeyChosen() {
    IMPORT_RUN* run = Run();
    if (!run) return;
    // The buttons keep their checks; the save step stores them.
    ImpMap_SetKeyDefaults(&run->working, run);
    UpdateControls();
}

// Moves the key and the rule buttons into the working map. keyQst is zeroed first, so an unkeyed
// map or a refused save is left without a key.
bool CImp_Key::SaveKey() {
    IMPORT_RUN* run = Run();
    if (!run) return true;
    IMPORT_MAP& m = run->working;
    m.keyQst = 0;
    if (!Keyed(m)) return true;
    if (Item(kKeyList).GetCurSel() < 0) {
        pui::MessageBox(this, "Must select a target .zq5 Question to key on.", "Import Key",
                        pui::kMbOk | pui::kMbIconWarning);
        return false;
    }
    const int key = SelectedKey();
    m.keyQst = int16_t(key);
    m.flags |= IMP_MAP_KEYED;
    // Bits 15 and up do not belong to kRules and are carried over unchanged.
    uint32_t rules = m.keyOpts & ~0x7FFFu;
    for (const KEY_RULE& r : kRules) {
        int v = r.shift == kReplaceShift ? 3 : 0;
        for (int i = 0; i < 4; ++i)
            if (r.buttons[i] && IsItemChecked(r.buttons[i]) == 1) v = i;
        // With button 2095 checked, v is 2 and 2 << 7 adds 0x100 to the word.
        rules |= uint32_t(v) << r.shift;
    }
    // Bit 4 is dropped for the unique ID key, in line with UpdateControls, which checks
    // kSetAllError, the button of value 0.
    if (key == kKeyUid) rules &= ~(1u << 4);
    m.keyOpts = rules;
    return true;
}
