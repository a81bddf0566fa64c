// The Password, Notices, Startup and Kiosk pages of the Diskvane publish
// sheet: the respondent password question of the first screen, the
// run-time program's notices, the session questions asked when a session
// starts, and the kiosk station's administration password and inactivity
// popup.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editing/linkqst_dlg.h"
#include "project/docsettings.h"
#include "publish_ui/dqpub.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"

namespace {

// Implements four pages that load their edits from the sheet's working state and put them back in
// CheckPage, where a false result keeps the user on the page. The Password page edits its own
// password record and mirrors its active state in the settings' password bit. Notices moves texts
// between edits and sheet buffers, Startup keeps three rows of linked questions and labels, and
// Kiosk writes its two numbers straight into the settings. LoadPwdSettings and LoadLinks must run
// before their pages open, which SetupPages sees to.
constexpr int kResponseMax = 1000;
constexpr int kFileMax = 260;
constexpr uint32_t kShortMultiMask = 0x780, kShortMulti = 0x100;

// Overwrites the edit with n blanks; it needs a live window, so it has to run before the page's
// window is gone.
void WipeEdit(pui::Dialog* d, int id, size_t n) {
    if (d->Exists()) d->SetItemText(id, std::string(n, ' '));
}

void WipeText(char* t) {
    if (t) std::memset(t, 0, std::strlen(t));
}

} // namespace

// ---- Password ----

CDqPub_Pwd::CDqPub_Pwd() : CDqPubPage(kTemplate) {
    Qst_InitPwdQst(&pwd_);
    On(pui::Notify::SelChange, kQstList, [this] { QuestionChosen(); });
    for (int id : {kNo, kFixed, kFromFile})
        On(pui::Notify::Clicked, id, [this, id] { OnKind(id); });
    On(pui::Notify::Clicked, kBrowse, [this] {
        pui::FileDialogArgs a;
        a.title = "PIN File";
        a.defaultExt = "pin";
        a.filter = "PIN Files (.pin)|*.pin|CSV Files (.csv)|*.csv|Text Files (.txt "
                   ".asc)|*.txt;*.asc|All files (*.*)|*.*||";
        a.fileName = GetItemText(kFile);
        if (pui::FileDialog(this, a)) SetItemText(kFile, a.fileName);
    });
}

void CDqPub_Pwd::FreePwd() {
    // The text is overwritten before the record is freed, as it cannot be reached afterwards. The
    // record is then set up again so that it can be refilled.
    WipeText(pwd_.text);
    Qst_FreePwdQst(&pwd_);
    Qst_InitPwdQst(&pwd_);
}

void CDqPub_Pwd::LoadPwdSettings() {
    if (!k_) return;
    FreePwd();
    QST_STORE* store = Qst_ProjectStore();
    // Works on a copy, so the store's own record is unchanged by edits on this page. An inactive
    // record is not copied, and the page then starts from an empty one.
    if (store && store->pwd && (store->pwd->flags & PWD_ACTIVE)) Qst_CopyPwdQst(store->pwd, &pwd_);
    if (pwd_.flags & PWD_ACTIVE)
        k_->flagsA |= DQ_A_PASSWORD;
    else
        k_->flagsA &= ~DQ_A_PASSWORD;
}

bool CDqPub_Pwd::OnInitDialog() {
    if (!sheet_ || !k_) return true;
    const bool active = (pwd_.flags & PWD_ACTIVE) != 0;
    const bool fromFile = (pwd_.flags & PWD_FROM_FILE) != 0;
    // The bit is cleared here and set again only if the password question turns up in the list
    // below. A question that is no longer on the first screen therefore opens as "None".
    k_->flagsA &= ~DQ_A_PASSWORD;
    current_ = 0;
    pui::Control& list = Item(kQstList);
    list.ResetContent();
    // Item data 0 stands for no question; QuestionChosen reads it back as the question number.
    list.AddString("None", 0);
    list.SetCurSel(0);
    // Written questions of the first screen; grids and in-line graphics
    // take no password.
    QST_STORE* store = Qst_ProjectStore();
    TILE_LIST* body = doc_ ? doc_->body : nullptr;
    for (int i = 1; body && i <= body->count; ++i) {
        TILE_REF r{};
        if (!Tile_GetRef(body, &r, i, store)) continue;
        // Stops at the first tile past page 1, which relies on the tiles being in page order.
        if (Tile_GetPageNum(&r) > 1) break;
        const int kind = Tile_GetKind(&r);
        if (kind == TILE_KIND_GRID || kind == TILE_KIND_INLINE) continue;
        const int q = Tile_GetQstNum(&r);
        const QST_RCD* rcd = q > 0 ? Qst_Get(store, q) : nullptr;
        const SCALE_RCD* sc = rcd ? Qst_GetScale(store, q) : nullptr;
        // The masked bits are compared as a whole: 0x100 leaves the question out, while 0x180 does
        // not.
        if (!sc || Scale_Kind(sc) != SC_WRITTEN || (sc->flags & kShortMultiMask) == kShortMulti)
            continue;
        char entry[101];
        const int n = std::snprintf(entry, sizeof entry, "Q%d: ", q);
        // The label gets what the prefix leaves free: "Q12: " takes 5 of the 101 bytes, so 95
        // remain after one for the terminator.
        Qst_CatRptLabelAnsi(rcd, entry + n, int(sizeof entry) - 1 - n);
        const int index = list.AddString(entry, q);
        if (active && pwd_.question == q) {
            list.SetCurSel(index);
            current_ = int16_t(q);
            k_->flagsA |= DQ_A_PASSWORD;
        }
    }
    ShowText(kInvalidText, 13);
    Item(kFile).SetLimit(kFileMax);
    Item(kValue).SetLimit(PWD_MAX_VALUE);
    // The record has one text, which is either a file path or the fixed value. The flag decides
    // which edit shows it, and the other stays empty.
    SetItemText(kFile, active && fromFile && pwd_.text ? pwd_.text : "");
    SetItemText(kValue, active && !fromFile && pwd_.text ? pwd_.text : "");
    CheckItem(kNoCase, active && !fromFile && (pwd_.flags & PWD_NO_CASE) ? 1 : 0);
    ShowControls();
    return true;
}

void CDqPub_Pwd::OnDestroy() {
    // The fixed value leaves no copy in its edit once the page is gone.
    WipeEdit(this, kValue, size_t(PWD_MAX_VALUE));
}

void CDqPub_Pwd::ShowFor(bool on, bool fromFile) {
    ShowItem(kValue, on && !fromFile);
    ShowItem(kNoCase, on && !fromFile);
    ShowItem(kFile, on && fromFile);
    ShowItem(kBrowse, on && fromFile);
    ShowItem(kInvalidLabel, on);
    ShowItem(kInvalidText, on);
}

void CDqPub_Pwd::ShowControls() {
    if (!Exists()) return;
    for (int id : {kOneOnly, kUsedLabel, kUsedText})
        ShowItem(id, false);
    if (!current_) {
        for (int id : {kNo, kFixed, kFromFile, kValue, kNoCase, kFile, kBrowse, kInvalidLabel,
                       kInvalidText})
            ShowItem(id, false);
        return;
    }
    // The password counts as on only when the record is active and belongs to the chosen question;
    // otherwise the No button is checked.
    const bool on = (pwd_.flags & PWD_ACTIVE) && pwd_.question == current_;
    const bool fromFile = (pwd_.flags & PWD_FROM_FILE) != 0;
    for (int id : {kNo, kFixed, kFromFile})
        ShowItem(id, true);
    CheckItem(kNo, on ? 0 : 1);
    CheckItem(kFixed, on && !fromFile ? 1 : 0);
    CheckItem(kFromFile, on && fromFile ? 1 : 0);
    ShowFor(on, fromFile);
}

void CDqPub_Pwd::QuestionChosen() {
    pui::Control& list = Item(kQstList);
    const int sel = list.GetCurSel();
    const int q = sel >= 0 ? int(list.GetItemData(sel)) : 0;
    // Choosing the same question again must not turn a password back on that was switched off with
    // the No button.
    if (q == current_) return;
    current_ = int16_t(q);
    pwd_.question = int16_t(q);
    // Picking a question switches the password on at once and keeps the kind used last. The
    // settings' own bit follows in CheckPage.
    if (q > 0)
        pwd_.flags |= PWD_ACTIVE;
    else
        pwd_.flags &= ~PWD_ACTIVE;
    ShowControls();
}

void CDqPub_Pwd::OnKind(int button) {
    if (!k_) return;
    if (button == kNo) {
        k_->flagsA &= ~DQ_A_PASSWORD;
        // Only the active flag goes; the question and text stay in the record, so choosing a kind
        // again picks up from there.
        pwd_.flags &= ~PWD_ACTIVE;
        ShowFor(false, false);
        return;
    }
    if ((pwd_.flags & PWD_ACTIVE) && pwd_.question > 0 && pwd_.question != current_) {
        QST_STORE* store = Qst_ProjectStore();
        const QST_RCD* r = Qst_Get(store, pwd_.question);
        char text[301];
        const int n = std::snprintf(text, sizeof text, "Q%d ", int(pwd_.question));
        if (r) Qst_CatRptLabelAnsi(r, text + n, int(sizeof text) - 1 - n);
        if (pui::MessageBox(this, std::string(text) + " is currently the password.  Do you want to switch?",
                            "Password", pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes) {
            CheckItem(kNo, 1);
            CheckItem(kFixed, 0);
            CheckItem(kFromFile, 0);
            return;
        }
    }
    k_->flagsA |= DQ_A_PASSWORD;
    pwd_.question = current_;
    if (button == kFromFile)
        pwd_.flags |= PWD_FROM_FILE;
    else
        pwd_.flags &= ~PWD_FROM_FILE;
    pwd_.flags |= PWD_ACTIVE;
    ShowFor(true, button == kFromFile);
}

bool CDqPub_Pwd::CheckPage() {
    if (!k_ || !sheet_) return true;
    const bool on = current_ && (pwd_.flags & PWD_ACTIVE) && pwd_.question == current_;
    // With the password off nothing needs to be filled in, so the page can be left after both
    // flags are cleared.
    if (!on) {
        k_->flagsA &= ~DQ_A_PASSWORD;
        pwd_.flags &= ~PWD_ACTIVE;
        return true;
    }
    const std::string invalid = Trimmed(kInvalidText, kResponseMax);
    if (invalid.empty()) {
        Warn("Required password invalid message is empty.");
        return false;
    }
    // Stored before the value is tested, so the message is kept even when the value is then
    // refused.
    StoreText(13, invalid);
    const bool fromFile = (pwd_.flags & PWD_FROM_FILE) != 0;
    std::string value = GetItemText(fromFile ? kFile : kValue);
    if (value.size() > size_t(fromFile ? kFileMax : PWD_MAX_VALUE))
        value.resize(size_t(fromFile ? kFileMax : PWD_MAX_VALUE));
    DocSet_Util()->Trim(value.data());
    value.resize(std::strlen(value.c_str()));
    if (value.empty()) {
        Warn(fromFile ? "Password file is missing" : "Password value is missing.");
        return false;
    }
    // The old value is zeroed before it is replaced. ShoStrCpy receives the pointer's address and
    // may change it, which is why the record takes the pointer back from the local afterwards.
    WipeText(pwd_.text);
    char* text = pwd_.text;
    DocSet_Util()->ShoStrCpy(&text, value.c_str());
    pwd_.text = text;
    // Clears the local copy too, since the value now lives in the record.
    std::fill(value.begin(), value.end(), '\0');
    // Ignoring case applies to a fixed value only, so the flag is dropped for a file even if the
    // hidden box is still checked.
    if (!fromFile && IsItemChecked(kNoCase) == 1)
        pwd_.flags |= PWD_NO_CASE;
    else
        pwd_.flags &= ~PWD_NO_CASE;
    pwd_.flags |= PWD_ACTIVE;
    k_->flagsA |= DQ_A_PASSWORD;
    return true;
}

// ---- Notices ----

CDqPub_Notices::CDqPub_Notices() : CDqPubPage(kTemplate) {}

bool CDqPub_Notices::HelpShown() const {
    return k_ && !(k_->flagsB & DQ_B_HELP_OFF);
}
bool CDqPub_Notices::SelfMode() const {
    return DqPub_Mode(k_) == DQ_MODE_SELF;
}
bool CDqPub_Notices::MailShown() const {
    // Mail notices need self-administered mode as well, as the other modes do not return files by
    // mail.
    return SelfMode() && DqPub_Mail(k_) == 2;
}

bool CDqPub_Notices::OnInitDialog() {
    if (!sheet_ || !k_) return true;
    // Each row ties a box and its label to a publish text and the condition for showing them. In
    // interviewer mode, for example, only the answer notice and, unless help is off, the Help
    // About text appear.
    const struct {
        int box, label, text;
        bool shown;
    } boxes[] = {{kHelpAbout, kHelpAboutLabel, 1, HelpShown()},
                 {kAnswers, kAnswersLabel, 14, true},
                 {kManual, kManualLabel, 2, SelfMode()},
                 {kIntent, kIntentLabel, 6, MailShown()},
                 {kUnable, kUnableLabel, 7, MailShown()}};
    for (const auto& b : boxes) {
        ShowItem(b.box, b.shown);
        ShowItem(b.label, b.shown);
        if (b.shown) ShowText(b.box, b.text);
    }
    return true;
}

void CDqPub_Notices::TakeTexts() {
    // Without a window there are no edits to read, and the texts loaded by the sheet stay as they
    // are.
    if (!sheet_ || !k_ || !Exists()) return;
    auto take = [&](int box, int n) {
        int limit = 0;
        // The limit comes from the sheet's table, so text 14 is cut at 200 characters and the
        // others here at 1000.
        sheet_->GetTextBuf(n, &limit);
        std::string t = GetItemText(box);
        if (t.size() > size_t(limit)) t.resize(size_t(limit));
        DocSet_Util()->Trim(t.data());
        t.resize(std::strlen(t.c_str()));
        StoreText(n, t);
    };
    if (HelpShown()) take(kHelpAbout, 1);
    take(kAnswers, 14);
    if (SelfMode()) {
        take(kManual, 2);
        if (MailShown()) {
            take(kIntent, 6);
            take(kUnable, 7);
        }
    }
}

// ---- Startup ----

CDqPub_Startup::CDqPub_Startup() : CDqPubPage(kTemplate) {
    // The button ids are two apart: n = 3 gives 2303 + 4 = 2307. The row number is captured by
    // value, so each button keeps its own.
    for (int n = 1; n <= 3; ++n)
        On(pui::Notify::Clicked, kLink1 + 2 * (n - 1), [this, n] { Link(n); });
}

int CDqPub_Startup::LabelId(int n) {
    // The label ids follow no even step, so they are looked up in a table. The remainder keeps the
    // index in range for n of 1 or more; 4 would wrap to the first label.
    static const int kIds[] = {kLabel1, kLabel2, kLabel3};
    return kIds[(n - 1) % 3];
}

void CDqPub_Startup::LoadLinks() {
    if (!k_) return;
    QST_STORE* store = Qst_ProjectStore();
    for (int n = 1; n <= 3; ++n) {
        Row& r = rows_[n - 1];
        // Emptied first, so a session question that is unset or no longer in the store leaves a
        // blank row.
        r = Row{};
        const int q = DqPub_SessionQst(k_, n);
        const QST_RCD* rcd = q > 0 && q <= Qst_Count(store) ? Qst_Get(store, q) : nullptr;
        if (!rcd) continue;
        r.question = int16_t(q);
        const char* t = Qst_GetText(rcd, 0, 1);
        // The question's own text becomes the first label. Up to 2000 characters are shown, but
        // CheckRow keeps no more than 200.
        r.label = t ? std::string(t).substr(0, kLabelMax) : std::string();
    }
}

bool CDqPub_Startup::OnInitDialog() {
    if (!sheet_) return true;
    ShowText(kSessionId, 12);
    for (int n = 1; n <= 3; ++n) {
        Item(LabelId(n)).SetLimit(kLabelMax);
        SetItemText(LabelId(n), rows_[n - 1].label);
    }
    return true;
}

void CDqPub_Startup::Link(int n) {
    Row& r = rows_[n - 1];
    // The dialog edits this separate record, and the row changes only on OK, so cancelling keeps
    // the earlier link.
    LINK_QST_FIELDS rec;
    rec.sessionQst[n - 1] = r.question;
    rec.sessionScale[n - 1] = r.scale;
    CDocDlg_AssignQu dlg(this);
    dlg.SetLink(LINK_SESSION1 + n - 1, &rec, 0, 0, 0);
    if (dlg.DoModal() != pui::kIdOk) return;
    r.question = rec.sessionQst[n - 1];
    r.scale = rec.sessionScale[n - 1];
}

bool CDqPub_Startup::CheckRow(int n) {
    Row& r = rows_[n - 1];
    // Label and link have to come as a pair. Both present are kept, both absent clear the row, a
    // label alone is refused, and a link alone is removed if the user agrees.
    const bool linked = r.question != 0 || r.scale != 0;
    const std::string label = Trimmed(LabelId(n), kLabelKept, true);
    if (!label.empty() && linked) {
        r.label = label;
        return true;
    }
    if (!label.empty()) {
        Warn(std::to_string(n) +
                 " has a label but no linked question.  Please either link to a question or "
                 "clear the label.",
             "Startup");
        return false;
    }
    if (linked) {
        if (pui::MessageBox(this,
                            std::to_string(n) +
                                " has a linked question but no label.  YES will un-link the "
                                "question.  NO resumes editing for you to add the label.",
                            "Startup", pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
            return false;
        r.question = r.scale = 0;
    }
    r.label.clear();
    return true;
}

bool CDqPub_Startup::CheckPage() {
    if (!sheet_ || !Exists()) return true;
    // Stops at the first row that fails, so the user sees one message at a time; rows before it
    // are already updated.
    for (int n = 1; n <= 3; ++n)
        if (!CheckRow(n)) return false;
    int limit = 0;
    sheet_->GetTextBuf(12, &limit);
    // This prompt is stored as typed apart from the length limit, with no trimming of blanks.
    std::string t = GetItemText(kSessionId);
    if (t.size() > size_t(limit)) t.resize(size_t(limit));
    StoreText(12, t);
    return true;
}

// ---- Kiosk ----

CDqPub_Kiosk::CDqPub_Kiosk() : CDqPubPage(kTemplate) {}

bool CDqPub_Kiosk::OnInitDialog() {
    if (!sheet_ || !k_) return true;
    ShowText(kPassword, 10);
    // These are references into the working settings, so a value out of range is corrected there
    // as soon as the page opens: a timeout of 0 becomes 60. A countdown of 0 is valid and stays 0.
    int16_t& timeout = DqPub_PopupTimeout(k_);
    if (timeout < 30 || timeout > 9999) timeout = 60;
    int16_t& countdown = DqPub_Countdown(k_);
    if (countdown < 0 || countdown > 999) countdown = 15;
    // Four and three digits are just enough for the largest values, 9999 and 999.
    Item(kTimeout).SetLimit(4);
    SetItemInt(kTimeout, timeout);
    Item(kCountdown).SetLimit(3);
    SetItemInt(kCountdown, countdown);
    ShowText(kWarning, 11);
    return true;
}

void CDqPub_Kiosk::OnDestroy() {
    WipeEdit(this, kPassword, 25);
}

bool CDqPub_Kiosk::CheckPage() {
    if (!sheet_ || !k_ || !Exists()) return true;
    // Cut far above the allowed 25 characters, so an overlong password would reach the length test
    // and be refused instead of being shortened silently.
    std::string pwd = Trimmed(kPassword, 1000);
    bool alnum = true;
    for (char c : pwd)
        alnum &= std::isalnum(uint8_t(c)) != 0;
    if (pwd.size() < 4 || pwd.size() > 25) {
        // Cleared before the message opens, because the box holds this function until the user
        // answers it.
        std::fill(pwd.begin(), pwd.end(), '\0');
        Warn("A password between 4 and 25 characters is required", "Kiosk");
        return false;
    }
    if (!alnum) {
        std::fill(pwd.begin(), pwd.end(), '\0');
        Warn("The password must be all alphanumeric.  No blanks or puctuation.", "Kiosk");
        return false;
    }
    StoreText(10, pwd);
    std::fill(pwd.begin(), pwd.end(), '\0');
    // Accepts plain digits only, so "-5" and an empty entry fail while "0060" gives 60. Six digits
    // at most keep the conversion within a long, and the range test makes the later cast to 16
    // bits fit.
    auto number = [&](int id, int lo, int hi, long* out) {
        std::string t = Trimmed(id, 20);
        if (t.empty() || t.size() > 6) return false;
        for (char c : t)
            if (!std::isdigit(uint8_t(c))) return false;
        *out = std::strtol(t.c_str(), nullptr, 10);
        return *out >= lo && *out <= hi;
    };
    long v = 0;
    if (!number(kTimeout, 30, 9999, &v)) {
        Warn("A popup timeout between 30 and 9999 seconds is required", "Kiosk");
        return false;
    }
    // Stored before the countdown is checked, so an error further down leaves the new timeout in
    // the working settings.
    DqPub_PopupTimeout(k_) = int16_t(v);
    if (!number(kCountdown, 0, 999, &v)) {
        Warn("A popup timeout between 0 and 999 seconds is required", "Kiosk");
        return false;
    }
    DqPub_Countdown(k_) = int16_t(v);
    const std::string warning = Trimmed(kWarning, 1000);
    // An empty warning is refused, as LoadText would replace it with the default text the next
    // time the settings are loaded.
    if (warning.empty()) {
        Warn("A timeout dialog warning message is required", "Kiosk");
        return false;
    }
    StoreText(11, warning);
    return true;
}
