// The report-login mode of the respondent management sheet: one of the
// twelve report logins of a survey's online reports, its Login Rules and
// Notice Text pages (and the Layout page on its button area).
#include "publish_ui/rspmgmt.h"
#include "publish_ui/rspmgmt_int.h"

#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "editing/scale_util.h"
#include "editing/workdoc.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "util/packedstr.h"
#include "webgen/web_paths.h"

#include <cctype>
#include <cstring>

using namespace rspmgmt;

namespace {

// Control numbers of the Login Rules page. Several only change role with the login method:
// kValuesGroup and kLeftGroup, for example, get their captions from ShowControls.
enum : int {
    kName = 5181,
    kFile = 5179,
    kNameGroup = 5183,
    kFileGroup = 5184,
    kSame = 5177,
    kNoPwd = 5070,
    kShared = 2340,
    kIdFile = 5071,
    kNamePwd = 2345,
    kPairsGroup = 5040,
    kNameUnique = 5036,
    kPwdUnique = 5037,
    kPairUnique = 5038,
    kStrict = 5039,
    kLeftGroup = 5073,
    kLeftCap = 5074,
    kLeftLabel = 5075,
    kRightGroup = 5077,
    kRightCap = 5078,
    kRightLabel = 5079,
    kValuesGroup = 5081,
    kTyped = 5169,
    kFromFile = 5170,
    kCase = 5082,
    kPinFile = 5083,
    kBrowse = 5086,
    kMakeFile = 5085,
    kValues = 4978,
    kFilterLabel = 5087,
    kFilter = 4789,
};

// Both limits are applied twice: as edit limits in OnInitDialog and as a cut in StoreSettings
// before the text is trimmed. kNameMax also cuts the name given to a copied login.
constexpr int kNameMax = 200, kFileMax = 50;
constexpr const char* kCaption = "Wexform Report Login";

// The value filter (bits 2-4 of the password settings) by list entry:
// none, case insensitive, 4- and 5-character IDs.
constexpr uint32_t kFilterMask = 7u << 2;
// Indexed by list position, so its order must match the strings OnInitDialog adds to the filter
// list. Entry 1 stores 12, entry 2 stores 4 and entry 3 stores 8.
constexpr uint32_t kFilterOfEntry[] = {0, 3u << 2, 1u << 2, 2u << 2};
// Turns stored flags back into a list position. A value with bit 4 set, such as 16, gives entry 1
// whatever bits 2 and 3 hold; StoreSettings then writes that entry as 12. Once bit 4 is ruled out,
// the four values left are all in the table.
int EntryOfFilter(uint32_t flags) {
    const uint32_t f = flags & kFilterMask;
    if (f & (4u << 2)) return 1; // bit 4 reads as case-insensitive
    for (int i = 0; i < 4; i++)
        if (kFilterOfEntry[i] == f) return i;
    return 0;
}

// Record strings are released with ShoFree, so new ones must come from the same utility rather
// than from new or malloc.
char* Dup(const std::string& s) {
    char* t = nullptr;
    App_GetUtil()->ShoStrCpy(&t, s.c_str());
    return t;
}

} // namespace

// ---- The sheet's report mode ----

bool CRspMgmtWX::InitForReportLogin(int op, int n, WEB_SETTINGS* w) {
    // The sheet edits its own record in rpt_. The web settings keep their old login until
    // CommitReportLogin, so giving up the sheet leaves the table as it was.
    report_ = true;
    web_ = w;
    op_ = op;
    if (!w) return false;
    int free = 0;
    // Walking down leaves the lowest empty slot in free: with logins in 1, 2 and 4 the result is
    // 3. Slots count from 1 and the array from 0, so 0 can stand for a full table.
    for (int i = WEB_RPT_LOGINS; i >= 1; i--)
        if (!w->rptLogins[i - 1]) free = i;
    const bool source = n >= 1 && n <= WEB_RPT_LOGINS && w->rptLogins[n - 1];
    // op 1 adds a login, op 2 edits login n in its own slot and op 5 copies login n into a free
    // one. Other values are refused before a page is added.
    if (op == 1) {
        if (!free) {
            pui::MessageBox(this, "Report login page table is full, cannot add a new one",
                            "Report Login", pui::kMbOk | pui::kMbIconWarning);
            return false;
        }
        if (Doc_NewLoginRec(&rpt_, 0, 1) != 0 || !rpt_) return false;
        slot_ = free;
    } else if (op == 2) {
        if (!source || Login_Copy(w->rptLogins[n - 1], &rpt_) != 0 || !rpt_) return false;
        slot_ = n;
    } else if (op == 5) {
        if (!source) return false;
        if (!free) {
            pui::MessageBox(this, "Report login page table is full, cannot add the copy",
                            "Report Login", pui::kMbOk | pui::kMbIconWarning);
            return false;
        }
        if (Login_Copy(w->rptLogins[n - 1], &rpt_) != 0 || !rpt_) return false;
        // The prefix takes 8 of the 200 characters, so at most 192 of the source name survive. The
        // result may match another login's name; ValidateReportLogin catches that.
        const std::string name =
            ("Copy of " + std::string(rpt_->description ? rpt_->description : ""))
                .substr(0, kNameMax);
        // The description that came with the copied record is released before the pointer is
        // replaced, or it would leak.
        DOCSET_VIA_V(rpt_->description, App_GetUtil()->ShoFree(&via_));
        rpt_->description = Dup(name);
        slot_ = free;
    } else {
        return false;
    }
    help_ = 757;
    AddPage(&rptLogin_);
    UpdatePages();
    return true;
}

// Compares the name in rpt_ with each occupied slot, case-sensitively and with a missing name read
// as empty. The name must already be stored by the Login Rules page. An edited login skips its own
// slot, as it would otherwise clash with itself; a new or copied one goes to an empty slot and
// needs no such exception.
bool CRspMgmtWX::ValidateReportLogin() {
    const char* name = rpt_->description ? rpt_->description : "";
    for (int i = 1; i <= WEB_RPT_LOGINS; i++) {
        const LOGIN_REC* o = web_->rptLogins[i - 1];
        if (!o || (op_ == 2 && i == slot_)) continue;
        if (std::strcmp(o->description ? o->description : "", name) == 0) {
            pui::MessageBox(this, "This login name is already in use.  Please pick a unique name.",
                            "Report Login", pui::kMbOk | pui::kMbIconWarning);
            return false;
        }
    }
    return true;
}

// Hands the working record over to the web settings. The old record's password is wiped before the
// record is freed, because afterwards its memory may no longer be touched. Clearing rpt_ leaves
// the web settings as the one owner, and resultSlot_ tells Pub_RunReportLoginEdit where the login
// went.
void CRspMgmtWX::CommitReportLogin() {
    WipeLoginPwd(web_->rptLogins[slot_ - 1]);
    DOCSET_VIA(web_->rptLogins[slot_ - 1], Login_Free(&via_));
    web_->rptLogins[slot_ - 1] = rpt_;
    rpt_ = nullptr;
    resultSlot_ = slot_;
}

// Returns 0 when the sheet cannot start, otherwise the slot number recorded in the sheet, counted
// from 1.
int Pub_RunReportLoginEdit(pui::Wnd* owner, int op, int n, WEB_SETTINGS* w, const char* caption) {
    CRspMgmtWX sheet(owner, caption);
    if (!sheet.InitForReportLogin(op, n, w)) return 0;
    Edit_RunInUpdate(sheet, owner, 0);
    return sheet.ResultSlot();
}

// ---- Login Rules ----

CRptLoginWX::CRptLoginWX(CRspMgmtWX* sheet) : CRspPage(1468, sheet, 757) {
    // filling_ is up while code sets the buttons, so that these handlers react to the user and
    // don't write half-loaded settings back.
    On(pui::Notify::Clicked, kSame, [this] {
        if (!filling_) SetMethod(0, IsItemChecked(kSame) != 0);
    });
    // The position in this array plus one is the method number: 1 no password, 2 shared password,
    // 3 ID file, 4 name and password.
    const int methods[] = {kNoPwd, kShared, kIdFile, kNamePwd};
    for (int i = 0; i < 4; i++)
        On(pui::Notify::Clicked, methods[i], [this, i] {
            if (!filling_) SetMethod(i + 1, false);
        });
    ConnectLoginChoices(this, sheet, &filling_, nullptr, [this] { ShowControls(); });
    On(pui::Notify::Clicked, kMakeFile, [this] { MakeFile(); });
    On(pui::Notify::Clicked, kBrowse, [this] { BrowsePinFile(this, kPinFile); });
}

bool CRptLoginWX::OnInitDialog() {
    filling_ = true;
    LOGIN_REC* l = mgmt_->Login();
    PWD_QST* p = mgmt_->Pwd();
    Item(kName).SetLimit(kNameMax);
    Item(kFile).SetLimit(kFileMax);
    SetItemText(kName, l->description && *l->description ? l->description : "Untitled");
    SetItemText(kFile, l->name && *l->name ? l->name : "report");
    PlaceValuesEdit(this);
    pui::Control& f = Item(kFilter);
    for (const char* t : {"None -- as typed", "Case insensitive", "Morvell 4-alphanumeric ID",
                          "Morvell 5-alphanumeric ID"})
        f.AddString(t);
    // No entry is selected while the password settings are absent or inactive; StoreSettings
    // writes such a state as no filter.
    f.SetCurSel(p && (p->flags & PWD_ACTIVE) ? EntryOfFilter(p->flags) : -1);
    // The survey's rules and an own method exclude each other, so leftover method bits 11-14 are
    // cleared before the method is read.
    if (l->flags & LOGIN_SAME_AS_SURVEY) l->flags &= ~(15u << 11);
    CheckItem(kSame, (l->flags & LOGIN_SAME_AS_SURVEY) ? 1 : 0);
    const int m = Login_Method(l);
    CheckItem(kNoPwd, m == 1);
    CheckItem(kShared, m == 2);
    CheckItem(kIdFile, m == 3);
    CheckItem(kNamePwd, m == 4);
    FillLabels(mgmt_, l, m);
    Item(kLeftLabel).SetLimit(1000);
    Item(kRightLabel).SetLimit(1000);
    CheckUniqueness(this, l);
    CheckItem(kStrict, (l->flags & LOGIN_STRICT) ? 1 : 0);
    const bool active = p && (p->flags & PWD_ACTIVE), file = p && (p->flags & PWD_FROM_FILE);
    // One text field holds either the file path or the shared password, and PWD_FROM_FILE tells
    // which. The text therefore goes to kPinFile or to kValues, never to both.
    if (m >= 2 && m <= 4 && active && file) SetItemText(kPinFile, p->text ? p->text : "");
    if (m == 2) {
        if (!file) SetItemText(kValues, Login_PwdText(l));
        // The box means that case matters, the reverse of the stored PWD_NO_CASE flag.
        CheckItem(kCase, active && !(p->flags & PWD_NO_CASE) ? 1 : 0);
    }
    CheckItem(kTyped, file ? 0 : 1);
    CheckItem(kFromFile, file ? 1 : 0);
    filling_ = false;
    ShowControls();
    return true;
}

// Switches the login method. The choice already in force is ignored. Labels are saved first
// because SaveLabels files them under the method still in the flags; after the change they would
// land with the new method. ShowControls then loads the new method's labels.
void CRptLoginWX::SetMethod(int method, bool sameAsSurvey) {
    LOGIN_REC* l = mgmt_->Login();
    const bool same = l->flags & LOGIN_SAME_AS_SURVEY;
    if (sameAsSurvey == same && (sameAsSurvey || method == Login_Method(l))) return;
    SaveLabels();
    // Method 4 is stored as 4 << 11, or 0x2000. Clearing all four bits first keeps the old method
    // from mixing with the new one.
    if (sameAsSurvey)
        l->flags = (l->flags & ~(15u << 11)) | LOGIN_SAME_AS_SURVEY;
    else
        l->flags = (l->flags & ~(LOGIN_SAME_AS_SURVEY | (15u << 11))) | (uint32_t(method) << 11);
    filling_ = true;
    CheckItem(kSame, sameAsSurvey ? 1 : 0);
    CheckItem(kNoPwd, method == 1);
    CheckItem(kShared, method == 2);
    CheckItem(kIdFile, method == 3);
    CheckItem(kNamePwd, method == 4);
    filling_ = false;
    ShowControls();
}

void CRptLoginWX::SaveLabels() {
    TakeLabels(this, mgmt_, Login_Method(mgmt_->Login()), kLeftLabel, kRightLabel);
}

void CRptLoginWX::LoadLabels() {
    PutLabels(this, mgmt_, Login_Method(mgmt_->Login()), kLeftLabel, kRightLabel);
}

// Rebuilds the page from the login's flags rather than from the buttons, so callers must update
// the flags first. It also reloads the labels, which overwrites label text not yet saved.
void CRptLoginWX::ShowControls() {
    mgmt_->UpdatePages();
    const LOGIN_REC* l = mgmt_->Login();
    const int m = Login_Method(l);
    const bool any = (l->flags & LOGIN_SAME_AS_SURVEY) || m != 0;
    const bool file = mgmt_->Pwd() && (mgmt_->Pwd()->flags & PWD_FROM_FILE);
    for (int id : {kNameGroup, kName, kFileGroup, kFile})
        ShowItem(id, any);
    const bool left = m >= 2 && m <= 4;
    for (int id : {kLeftGroup, kLeftCap, kLeftLabel})
        ShowItem(id, left);
    SetItemText(kLeftGroup, m == 2   ? "Shared Password Entry"
                            : m == 4 ? "Viewer \"Name\" Entry"
                                     : "Viewer ID Entry");
    for (int id : {kRightGroup, kRightCap, kRightLabel})
        ShowItem(id, m == 4);
    SetItemText(kRightGroup, "Viewer \"Password\" Entry");
    LoadLabels();
    ShowItem(kValuesGroup, left);
    SetItemText(kValuesGroup, m == 2   ? "Password"
                              : m == 4 ? "Viewer Name-Password File"
                                       : "Viewer ID File");
    ShowItem(kValues, m == 2 && !file);
    // Methods 3 and 4 always read a file; a shared password does so only with PWD_FROM_FILE.
    // Method 2 thus shows either the password box or the file controls.
    const bool pin = (m == 2 && file) || m == 3 || m == 4;
    for (int id : {kPinFile, kBrowse, kMakeFile, kFilterLabel, kFilter})
        ShowItem(id, pin);
    for (int id : {kTyped, kFromFile, kCase})
        ShowItem(id, m == 2);
    for (int id : {kPairsGroup, kNameUnique, kPwdUnique, kPairUnique, kStrict})
        ShowItem(id, m == 4);
    // With unique passwords the strict match is made on the name; in the other cases it is made on
    // the password.
    const bool pwdUnique = (l->flags & LOGIN_UNIQUE_MASK) == LOGIN_PWD_UNIQUE;
    SetItemText(kStrict, pwdUnique ? "Strict match to name" : "Strict match to password");
}

void CRptLoginWX::MakeFile() {
    LOGIN_REC* l = mgmt_->Login();
    if (RunMakePin(this, l, Login_Method(l) == 4, kPinFile)) {
        // A newly made file can change which uniqueness choice holds, so the buttons are set again
        // with the click handlers held off.
        filling_ = true;
        CheckUniqueness(this, l);
        filling_ = false;
    }
    ShowControls();
}

// Empties the password box before its window goes, so the typed text does not stay behind in the
// control.
void CRptLoginWX::OnDestroy() {
    if (FindItem(kValues)) SetItemText(kValues, "");
}

bool CRptLoginWX::OnKillActive() {
    return StoreSettings();
}

// Moves the page into the working record. Method, name and file name are checked before the first
// write, so a refusal by one of them leaves the record unchanged.
bool CRptLoginWX::StoreSettings() {
    LOGIN_REC* l = mgmt_->Login();
    const int m = Login_Method(l);
    if (!(l->flags & LOGIN_SAME_AS_SURVEY) && m == 0)
        return Refuse("This login has no method selected.  Please pick one and configure it.",
                      kCaption, kNoPwd);
    const std::string name = scaleutil::Trim(GetItemText(kName).substr(0, kNameMax));
    if (name.empty())
        return Refuse("A name is required for this login definition", kCaption, kName);
    const std::string file = scaleutil::Trim(GetItemText(kFile).substr(0, kFileMax));
    char msg[WEB_MSG_SIZE];
    if (!Web_CheckHtmlFileName(file.c_str(), msg, int(sizeof msg)))
        return Refuse(msg, kCaption, kFile);
    MORVELL_UTIL* u = App_GetUtil();
    DOCSET_VIA_V(l->description, u->ShoFree(&via_));
    l->description = Dup(name);
    DOCSET_VIA_V(l->name, u->ShoFree(&via_));
    l->name = Dup(file);
    SaveLabels();
    StoreLabels(mgmt_, l, m);
    PWD_QST* p = mgmt_->Pwd();
    if (p && m >= 2 && m <= 4) {
        p->flags |= PWD_ACTIVE;
        // The case box counts for method 2 alone; with methods 3 and 4 PWD_NO_CASE is cleared
        // whatever the hidden box says.
        p->flags =
            m == 2 && !IsItemChecked(kCase) ? (p->flags | PWD_NO_CASE) : (p->flags & ~PWD_NO_CASE);
        // Methods 3 and 4 force PWD_FROM_FILE, while method 2 keeps the user's choice between
        // typed and file. The flag and the text must agree, since OnInitDialog reads the text by
        // it.
        if ((m == 2 && (p->flags & PWD_FROM_FILE)) || m >= 3) {
            p->flags |= PWD_FROM_FILE;
            SetPwdText(p, GetItemText(kPinFile).substr(0, 260));
        } else {
            SetPwdText(p, GetItemText(kValues).substr(0, 200));
        }
        // The typed password is kept protected.
        if (!Login_ProtectPwd(l))
            return Refuse("The password cannot be protected for the project file.", kCaption,
                          kValues);
    }
    // The strict box decides only for method 4 with names or passwords unique on their own. Unique
    // pairs and the other methods are always stored as strict.
    const bool strict =
        m != 4 || (l->flags & LOGIN_UNIQUE_MASK) == LOGIN_PAIR_UNIQUE || IsItemChecked(kStrict);
    l->flags = strict ? (l->flags | LOGIN_STRICT) : (l->flags & ~LOGIN_STRICT);
    if (p) {
        pui::Control& f = Item(kFilter);
        // A hidden filter list stores 0, so a filter picked for a file does not linger on a typed
        // password.
        const int e = f.IsShown() ? f.GetCurSel() : -1;
        p->flags = (p->flags & ~kFilterMask) | (e >= 0 && e < 4 ? kFilterOfEntry[e] : 0u);
    }
    return true;
}

// ---- Notice Text ----

namespace {
// 5181 is also kName on the Login Rules page. The two controls sit on different pages, so the
// numbers don't collide.
enum : int {
    kSingle = 5131,
    kSelection = 5132,
    kInvalid = 5180,
    kInvalidLabel = 5182,
    kFew = 5181
};
// Ties an edit control to the index of its message in the login's packed texts, with the refusal
// shown when it is empty and the wording offered at first.
struct RPT_NOTICE {
    int edit, text;
    const char* empty;
    const char* fallback;
};
// Both loading and storing walk this table, so a row is enough to bring a further notice under the
// same rules. Rows are checked in this order.
const RPT_NOTICE kRptNotices[] = {
    {kSingle, 7, "Required \"instructions\" message is empty.",
     "To view the report please supply the password information and click the button below."},
    {kSelection, 8, "Required \"instructions\" message is empty.",
     "To view one of these reports, please select it, supply any password information and click "
     "the button below."},
    {kInvalid, 9, "Required \"invalid password\" message is empty.",
     "The report login was incomplete or not valid."},
    {kFew, 10, "Required \"under minimum\" message is empty.",
     "There are not enough responses yet to generate this report, please try again later."},
};
} // namespace

CRptNoticesWX::CRptNoticesWX(CRspMgmtWX* sheet) : CRspPage(1469, sheet, 758) {}

// A message about a wrong password makes sense only where one is asked for: own methods 2 to 4, or
// methods 2 to 7 of the survey's login when its rules are shared. Method 1 yields false.
bool CRptNoticesWX::InvalidApplies() const {
    const LOGIN_REC* l = mgmt_->Login();
    const int m = Login_Method(l);
    if (l->flags & LOGIN_SAME_AS_SURVEY) {
        const int r = Login_Method(mgmt_->Web()->login);
        return r >= 2 && r <= 7;
    }
    return m >= 2 && m <= 4;
}

bool CRptNoticesWX::OnInitDialog() {
    const LOGIN_REC* l = mgmt_->Login();
    for (const RPT_NOTICE& n : kRptNotices) {
        Item(n.edit).SetLimit(1000);
        const std::string t = LoginText(l, n.text);
        // The default wording is only displayed here. It enters the login when the page is left,
        // as it then differs from the empty stored text.
        SetItemText(n.edit, t.empty() ? n.fallback : t);
    }
    const bool invalid = InvalidApplies();
    ShowItem(kInvalid, invalid);
    ShowItem(kInvalidLabel, invalid);
    return true;
}

// The method may have changed on the Login Rules page since this page was built, so the test is
// repeated on every visit.
bool CRptNoticesWX::OnSetActive() {
    EnableItem(kInvalid, InvalidApplies());
    mgmt_->HelpTopic() = help_;
    return true;
}

bool CRptNoticesWX::OnKillActive() {
    LOGIN_REC* l = mgmt_->Login();
    for (const RPT_NOTICE& n : kRptNotices) {
        pui::Control& e = Item(n.edit);
        // Notices that don't apply are skipped, so an empty box the user cannot reach does not
        // block leaving the page.
        if (!e.IsShown() || !e.IsEnabled()) continue;
        const std::string t = scaleutil::Trim(e.GetText().substr(0, 1000));
        if (t.empty()) return Refuse(n.empty, "LogIn Setup", n.edit);
        if (t != LoginText(l, n.text))
            DOCSET_VIA(l->texts, ReplaceStrIdxPS(&via_, t.c_str(), n.text));
    }
    return true;
}
