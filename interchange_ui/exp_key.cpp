/*
 * Settles how exported forms meet the records already in a target database: all added, or matched
 * to records by a key field under a set of rules. It also picks, for each question with a suitable
 * scale, the label map used for its answers. OnSetActive fills the controls from the job's working
 * map; the key field and rule radios are read back in SaveSettings, while the keyed choice and the
 * label maps are stored at once. The label map half turns on curQst_, which FillScaleMapQsts
 * settles and FillScaleMaps then uses, so a full refresh calls them in that order.
 */
#include "interchange_ui/exp_key.h"

#include <cstdio>
#include <string>
#include <vector>

#include "interchange/exp_job.h"
#include "interchange/exp_map.h"
#include "interchange_ui/exp_sheet.h"
#include "interchange_ui/scimpexp_dlg.h"
#include "platform/ui/seam.h"
#include "project/projchange.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_map.h"
#include "resources/gdix_icons.h"

namespace {

// The rule radios: key-rule bits (shift, width) and the radio of each value
// 2, 1, 0.
struct RULE_RADIOS {
    int shift;
    uint32_t mask;
    int ids[3]; // value 2, 1, 0 (0 for none)
};
// The rules are packed side by side: bits 0-1, 2-3, 4 and 5-6. The third is one bit wide and
// cannot hold 2, so its first radio is 0.
constexpr RULE_RADIOS kRules[4] = {
    {0, 3, {4667, 4666, 4665}},
    {2, 3, {4668, 4669, 4664}},
    {4, 1, {0, 2960, 2961}},
    {5, 3, {2962, 2963, 2964}},
};
// The replace rule (bits 7-8) is always 2: the export's answer replaces.
constexpr uint32_t kReplaceRuleBits = 0x180, kReplaceAlways = 0x100;
// Bits 0 to 8: the four radio rules and the replace rule. Higher bits of keyRules are not this
// page's and are kept.
constexpr uint32_t kRuleBits = 0x1FF;

// The key controls that show only while the map keys by question.
constexpr int kKeyCtrls[] = {4673, 2947, 2948, 2949, 2956, 2957, 2958, 4667, 4666,
                             4665, 4668, 4669, 4664, 2960, 2961, 2962, 2963, 2964};
// Hidden in every state, because the replace rule is fixed and leaves nothing to choose.
constexpr int kReplaceRow[] = {2959, 4671, 4672, 4663};
// The list data of the fourth header key: -2 - 3 = -5.
constexpr int kUniqueIdKey = -5;

// Indexed by the part of a header field, so the order here must follow the part numbers 0 to 3.
const char* const kHeaderKeys[4] = {"Form's document number", "Form's creator", "Form's date/time",
                                    "Form's unique ID"};

// A question that can hold several answers gives no single value to match on, so FillKeyFields
// leaves it out.
bool IsMultiAnswer(const SCALE_RCD* sc) {
    return (Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc)) ||
           (Scale_Kind(sc) == SC_WRITTEN && (sc->flags & 0x180) == 0x100);
}

bool HasLabelMaps(const SCALE_RCD* sc) {
    const int k = Scale_Kind(sc);
    return k == SC_RATING || k == SC_CHECKBOX || k == SC_RANK;
}

int SelData(pui::Control& c, int none) {
    const int i = c.GetCurSel();
    return i >= 0 ? int(c.GetItemData(i)) : none;
}

} // namespace

CExp_Key_Sql::CExp_Key_Sql(CExpDlg* sheet) : CExpPage(1424, sheet) {
    SetWizCaption("Export Key");
    On(pui::Notify::Clicked, kAddAll, [this] { KeyChoice(false); });
    On(pui::Notify::Clicked, kKeyed, [this] { KeyChoice(true); });
    On(pui::Notify::SelChange, kKeyField, [this] {
        // A new key field starts from the default rules; radios set for the earlier field are
        // dropped.
        if (EXP_JOB* job = Job()) ExpMap_DefaultKeyRules(&job->working);
        CheckRules();
        UpdateKeyCtrls();
    });
    On(pui::Notify::SelChange, kScaleQsts, [this] { QstChanged(); });
    On(pui::Notify::SelChange, kScaleMaps, [this] { MapChanged(); });
    On(pui::Notify::Clicked, kMapIns, [this] { RunMapDlg(CScImpExpDlg::kModeNew); });
    On(pui::Notify::Clicked, kMapCpy, [this] { RunMapDlg(CScImpExpDlg::kModeCopy); });
    On(pui::Notify::Clicked, kMapMod, [this] { RunMapDlg(CScImpExpDlg::kModeEdit); });
    On(pui::Notify::Clicked, kMapDel, [this] { DeleteMap(); });
}

bool CExp_Key_Sql::OnInitDialog() {
    // No question yet; the first fill of the question list takes the first one it finds.
    curQst_ = -1;
    Item(kMapCpy).SetImage(GDIx_iconCamera());
    Item(kMapIns).SetImage(GDIx_iconInsV());
    Item(kMapMod).SetImage(GDIx_iconModH());
    Item(kMapDel).SetImage(GDIx_iconDelV());
    return true;
}

bool CExp_Key_Sql::OnSetActive() {
    ExpSheet()->SetHelpTopic(CExpDlg::kHelpKey);
    const bool ok = CExpPage::OnSetActive();
    EXP_JOB* job = Job();
    if (!job) return ok;
    EXP_MAP& m = job->working;
    if (job->targetRecordCount != 0) {
        EnableItem(kAddAll, true);
        SetItemText(kKeyed, "Key target SQL records using open Zentriq project file's Question:");
        EnableItem(kKeyed, true);
        FillKeyFields();
        // Default rules are used when the map is not keyed, or when its saved key is no longer
        // among the fields offered.
        if (!(m.flags & EXP_MAP_KEYED) || Item(kKeyField).GetCurSel() < 0)
            ExpMap_DefaultKeyRules(&m);
        CheckRules();
        m.keyRules = (m.keyRules & ~kReplaceRuleBits) | kReplaceAlways;
        const bool keyed = (m.flags & EXP_MAP_KEYED) != 0;
        CheckItem(kAddAll, keyed ? 0 : 1);
        CheckItem(kKeyed, keyed ? 1 : 0);
        UpdateKeyCtrls();
        FillScaleMapQsts();
        FillScaleMaps();
    } else {
        // A target without records has nothing to match, so the map is switched to adding all and
        // both radios are locked.
        m.flags &= ~EXP_MAP_KEYED;
        CheckItem(kAddAll, 1);
        EnableItem(kAddAll, false);
        SetItemText(kKeyed, "(Database target has no records to key into)");
        CheckItem(kKeyed, 0);
        EnableItem(kKeyed, false);
        UpdateKeyCtrls();
    }
    return ok;
}

// Each entry's data is the value stored in keyQst: the question number, -1 for the form number, or
// -2 - part for a header field, so part 2 gives -4. No entry has 0, which therefore stands for no
// key.
void CExp_Key_Sql::FillKeyFields() {
    EXP_JOB* job = Job();
    pui::Control& c = Item(kKeyField);
    c.ResetContent();
    if (!job) return;
    const EXP_MAP& m = job->working;
    QST_STORE* s = Qst_ProjectStore();
    int chosen = -1;
    for (int i = 0; m.flds && i < m.fldCount; ++i) {
        const EXP_FLD& e = m.flds[i];
        const int q = e.question, part = ExpFld_Part(e);
        // Fields for single boxes and for the further parts of a question are skipped, so a
        // question is offered through its main field.
        if (!ExpFld_InUse(e) || ExpFld_Box(e) != 0 || (q >= 1 && part != 0)) continue;
        std::string text;
        int data = 0;
        if (q < 0) {
            text = "Form number";
            data = -1;
        } else if (q == 0) {
            text = kHeaderKeys[part];
            data = -2 - part;
        } else {
            const QST_RCD* r = s ? Qst_Get(s, q) : nullptr;
            const SCALE_RCD* sc = s ? Qst_GetScale(s, q) : nullptr;
            if (!r || (sc && IsMultiAnswer(sc))) continue;
            char label[120];
            std::snprintf(label, sizeof label, "Q%d: ", q);
            Qst_CatRptLabelAnsi(r, label, 100);
            text = label;
            data = q;
        }
        const int at = c.AddString(text, data);
        // Should two fields give the same data, the first one is selected.
        if (data == m.keyQst && chosen < 0) chosen = at;
    }
    c.SetCurSel(chosen);
}

void CExp_Key_Sql::CheckRules() {
    EXP_JOB* job = Job();
    if (!job) return;
    const uint32_t rules = job->working.keyRules;
    for (const RULE_RADIOS& r : kRules) {
        // Radio k stands for value 2 - k. A stored 3 matches no radio and leaves all three
        // unchecked.
        const int v = int((rules >> r.shift) & r.mask);
        for (int k = 0; k < 3; ++k)
            if (r.ids[k]) CheckItem(r.ids[k], v == 2 - k ? 1 : 0);
    }
}

void CExp_Key_Sql::UpdateKeyCtrls() {
    EXP_JOB* job = Job();
    const bool keyed = job && (job->working.flags & EXP_MAP_KEYED);
    for (int id : kKeyCtrls) {
        ShowItem(id, keyed);
        EnableItem(id, keyed);
    }
    for (int id : kReplaceRow)
        ShowItem(id, false);
}

void CExp_Key_Sql::KeyChoice(bool keyed) {
    EXP_JOB* job = Job();
    if (!job) return;
    EXP_MAP& m = job->working;
    if (keyed) {
        m.flags |= EXP_MAP_KEYED;
    } else {
        m.flags &= ~EXP_MAP_KEYED;
        // Going back to adding all also resets the rules, so turning keying on again starts from
        // the defaults.
        ExpMap_DefaultKeyRules(&m);
        CheckRules();
    }
    UpdateKeyCtrls();
}

int CExp_Key_Sql::SaveSettings(int) {
    EXP_JOB* job = Job();
    if (!job) return 1;
    EXP_MAP& m = job->working;
    // Cleared before any return, so neither adding all nor a refusal leaves an old key behind.
    m.keyQst = 0;
    if (!(m.flags & EXP_MAP_KEYED)) return 1;
    pui::Control& c = Item(kKeyField);
    if (c.GetCurSel() < 0) {
        pui::MessageBox(this, "Must select a target .zq5 Question to key on.", "Export Key",
                        pui::kMbOk | pui::kMbIconWarning);
        return 0;
    }
    const int key = SelData(c, 0);
    m.keyQst = int16_t(key);
    // The radios are the source here, not the old rule bits. Values 1, 2, 0 and 1 give 1 + 8 + 0 +
    // 32 = 0x29, and with the replace rule 0x129. If neither the radio for 2 nor the one for 1 is
    // checked, the value is 0.
    uint32_t rules = m.keyRules & ~kRuleBits;
    for (const RULE_RADIOS& r : kRules) {
        uint32_t v = 0;
        if (r.ids[0] && IsItemChecked(r.ids[0]))
            v = 2;
        else if (IsItemChecked(r.ids[1]))
            v = 1;
        // Several records matching a unique ID are always an error.
        if (r.shift == 4 && key == kUniqueIdKey) v = 0;
        rules |= (v & r.mask) << r.shift;
    }
    m.keyRules = rules | kReplaceAlways;
    return 1;
}

// ---- scale label maps ----

void CExp_Key_Sql::FillScaleMapQsts() {
    EXP_JOB* job = Job();
    pui::Control& c = Item(kScaleQsts);
    c.ResetContent();
    if (!job) return;
    const EXP_MAP& m = job->working;
    QST_STORE* s = Qst_ProjectStore();
    // A question can fill several fields but is listed once. Question numbers start at 1, hence
    // the extra element.
    std::vector<bool> listed(size_t(kExpQuestionsMax + 1), false);
    int chosen = -1;
    for (int i = 0; s && m.flds && i < m.fldCount; ++i) {
        const EXP_FLD& e = m.flds[i];
        const int q = e.question;
        if (!ExpFld_InUse(e) || q < 1 || q > kExpQuestionsMax || ExpFld_Part(e) != 0 ||
            listed[size_t(q)])
            continue;
        SCALE_RCD* sc = Qst_GetScale(s, q);
        const QST_RCD* r = Qst_Get(s, q);
        if (!sc || !r || !HasLabelMaps(sc)) continue;
        listed[size_t(q)] = true;
        // A reference into the job's table, so clearing it below also changes the job: a number
        // whose map no longer exists falls back to 0, not mapped.
        uint8_t& byte = job->slm[q];
        const SCALE_IMPEXP_MAP* map = byte ? Scale_GetImpExpMap(sc, byte) : nullptr;
        if (!map) byte = 0;
        char text[400];
        if (map)
            std::snprintf(text, 300, "Q%d [Map %d: %.200s]: ", q, byte, map->name ? map->name : "");
        else
            std::snprintf(text, 300, "Q%d [not mapped]: ", q);
        char label[104] = "";
        Qst_GetRptLabelAnsi(r, label, 100);
        const int at = c.AddString(std::string(text) + label, q);
        if (q == curQst_) chosen = at;
    }
    // The question last worked on is not in the list, so the first one takes its place; with an
    // empty list curQst_ becomes -1.
    if (chosen < 0 && c.GetCount() > 0) {
        chosen = 0;
        curQst_ = int16_t(c.GetItemData(0));
    }
    if (c.GetCount() == 0) curQst_ = -1;
    c.SetCurSel(chosen);
}

void CExp_Key_Sql::FillScaleMaps() {
    EXP_JOB* job = Job();
    pui::Control& c = Item(kScaleMaps);
    c.ResetContent();
    QST_STORE* s = Qst_ProjectStore();
    SCALE_RCD* sc = job && s && curQst_ > 0 ? Qst_GetScale(s, curQst_) : nullptr;
    bool applied = false;
    if (sc && curQst_ <= kExpQuestionsMax) {
        uint8_t& byte = job->slm[curQst_];
        // Must be added first: below, index 0 is taken to mean that no label map is applied.
        c.AddString("Scale's normal numbers and labels", 0);
        int chosen = 0, pos = 0;
        while (Scale_NextImpExpMap(sc, &pos)) {
            const SCALE_IMPEXP_MAP* map = Scale_GetImpExpMap(sc, pos);
            char text[240];
            std::snprintf(text, sizeof text, "%d: %.200s", pos, map && map->name ? map->name : "");
            const int at = c.AddString(text, pos);
            if (pos == byte) chosen = at;
        }
        // The stored number was not found among the scale's maps, so the question goes back to its
        // normal labels.
        if (chosen == 0) byte = 0;
        c.SetCurSel(chosen);
        applied = byte != 0;
    }
    // A new map needs just a scale; copy, modify and delete need a map that is applied.
    EnableItem(kMapIns, sc != nullptr);
    EnableItem(kMapCpy, applied);
    EnableItem(kMapMod, applied);
    EnableItem(kMapDel, applied);
}

void CExp_Key_Sql::QstChanged() {
    const int q = SelData(Item(kScaleQsts), -1);
    if (q != curQst_) curQst_ = int16_t(q);
    FillScaleMaps();
}

void CExp_Key_Sql::MapChanged() {
    EXP_JOB* job = Job();
    if (!job || curQst_ < 1 || curQst_ > kExpQuestionsMax) return;
    const int n = SelData(Item(kScaleMaps), 0);
    if (n != job->slm[curQst_]) job->slm[curQst_] = uint8_t(n);
    // The question list is rebuilt too, because its entries show the applied map, such as "Q7 [Map
    // 2: ...]".
    FillScaleMapQsts();
    FillScaleMaps();
}

void CExp_Key_Sql::RunMapDlg(int mode) {
    EXP_JOB* job = Job();
    QST_STORE* s = Qst_ProjectStore();
    if (!job || !s || curQst_ < 1 || curQst_ > kExpQuestionsMax) return;
    SCALE_RCD* sc = Qst_GetScale(s, curQst_);
    uint8_t& byte = job->slm[curQst_];
    if (!sc || (mode != CScImpExpDlg::kModeNew && !byte)) return;
    CScImpExpDlg dlg(this);
    if (!dlg.Setup(mode, sc, byte)) return;
    const int n = dlg.Run();
    if (!n) return;
    // A new or copied map is applied to the question at once. After an edit the number stays the
    // same.
    if (mode != CScImpExpDlg::kModeEdit) byte = uint8_t(n);
    FillScaleMapQsts();
    FillScaleMaps();
}

void CExp_Key_Sql::DeleteMap() {
    EXP_JOB* job = Job();
    QST_STORE* s = Qst_ProjectStore();
    if (!job || !s || curQst_ < 1 || curQst_ > kExpQuestionsMax || !job->slm[curQst_]) return;
    SCALE_RCD* sc = Qst_GetScale(s, curQst_);
    if (!sc || !Scale_GetImpExpMap(sc, job->slm[curQst_])) return;
    Scale_ClearImpExpMap(sc, job->slm[curQst_]);
    // Label maps belong to the project's scale and not to the export map, so the project is marked
    // as changed.
    Proj_SetChanged(1);
    // The refill also resets the job's number for this question, since the map it named can no
    // longer be found.
    FillScaleMapQsts();
    FillScaleMaps();
}
