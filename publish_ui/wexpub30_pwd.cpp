// The password and notices pages of the 3.0 publish sheet (dialogs 1349 and
// 1350): which written question of the first page takes the respondent's
// password, one fixed value or the values of a PIN file, and the texts the
// server answers with.
#include <cstdio>
#include <cstring>

#include "appstate/appglob.h"
#include "project/docsettings.h"
#include "publish_ui/wexpub30.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "webgen/web30.h"

namespace {

// Moves the password choice and the server's reply texts between the dialog controls and the
// sheet's working data. LoadTexts fills publish texts 6 to 9 from the settings or default wording
// and has to run before OnInitDialog, which copies them into the edits. On the password page
// current_ holds the listed question, while the sheet's PWD_QST and flagsA hold the kind of
// password; the click handlers change these at once and the visible controls follow from them.
// Typed texts, the PIN file path and the fixed value reach the working data when Validate runs,
// and its false return keeps the page.
constexpr int kResponseMax = 1000;
constexpr int kFileMax = 260;
constexpr uint32_t kShortMultiMask = 0x780, kShortMulti = 0x100;

// Publish text n from its entry, or the default when the entry is empty.
void LoadText(CWexPubDlg_30* sheet, const WEB_SETTINGS* web, int n, const char* fallback) {
    // GetPubText gives the width without the terminating null, so the buffer takes width + 1 bytes
    // and snprintf cuts a longer text to fit.
    int width = 0;
    char* b = sheet->GetPubText(n, &width);
    const char* t = Web30_Text(web, n);
    std::snprintf(b, size_t(width + 1), "%s", *t ? t : fallback);
}

// The text of edit id, at most n characters, trimmed of blanks and control
// characters.
std::string Trimmed(pui::Dialog* d, int id, size_t n) {
    std::string t = d->GetItemText(id);
    if (t.size() > n) t.resize(n);
    // The trim works on the raw characters and cannot change the string's own size; the resize to
    // strlen brings size() and empty() back in line with what is left.
    DocSet_Util()->TrimAnsiCrLf(t.data(), 1);
    t.resize(std::strlen(t.c_str()));
    return t;
}

void StoreText(CWexPubDlg_30* sheet, int n, const std::string& text) {
    int width = 0;
    char* b = sheet->GetPubText(n, &width);
    std::snprintf(b, size_t(width + 1), "%s", text.c_str());
}

} // namespace

// ---- Password ----

CWexPub_Pwd_30::CWexPub_Pwd_30() : CWexPub30Page(kTemplate) {
    On(pui::Notify::SelChange, kQstList, [this] { QuestionChosen(); });
    for (int id : {kNo, kFixed, kFromFile})
        On(pui::Notify::Clicked, id, [this, id] { OnPasswordKind(id); });
    On(pui::Notify::Clicked, kOneOnly, [this] {
        if (!web_) return;
        // The box means the reverse of the flag: checked clears WEB30_A_PWD_REUSE. ShowForChoice
        // follows because the "used already" text is shown just while that flag is off.
        if (IsItemChecked(kOneOnly) == 1)
            web_->flagsA &= ~WEB30_A_PWD_REUSE;
        else
            web_->flagsA |= WEB30_A_PWD_REUSE;
        ShowForChoice();
    });
    On(pui::Notify::Clicked, kPinBrowse, [this] { BrowsePin(); });
}

void CWexPub_Pwd_30::LoadTexts() {
    if (!sheet_ || !web_) return;
    LoadText(sheet_, web_, 6,
             "The password below is missing or not valid.  Please re-type it and try again.");
    LoadText(sheet_, web_, 7,
             "This password has been used already.  Please contact your survey administrator.");
}

bool CWexPub_Pwd_30::OnInitDialog() {
    if (!sheet_ || !web_) return true;
    PWD_QST* pwd = sheet_->Pwd();
    const bool active = (pwd->flags & PWD_ACTIVE) != 0;
    const bool fromFile = (pwd->flags & PWD_FROM_FILE) != 0;
    pui::Control& list = Item(kQstList);
    list.ResetContent();
    list.AddString("None", 0);
    list.SetCurSel(0);
    // Both start as "no password" and are set again when the loop meets the recorded question. If
    // that question has left the first page or is no longer a plain written one, "None" stays
    // selected and Validate then drops PWD_ACTIVE.
    current_ = 0;
    web_->flagsA &= ~WEB30_A_CARRY_PWD;

    // Written questions of the site's first page; grids and in-line
    // graphics take no password.
    QST_STORE* store = Qst_ProjectStore();
    WEB30_PAGES pages{};
    Web30_SplitPages(doc_, &pages);
    TILE_LIST* body = doc_ ? doc_->body : nullptr;
    for (int i = 1; body && i <= body->count; ++i) {
        // Items are numbered from 1, in pageOf as well. The first item on a later page ends the
        // scan; without a page table the whole body is offered.
        if (pages.pageOf && i <= pages.tiles && pages.pageOf[i] > 1) break;
        TILE_REF r{};
        if (!Tile_GetRef(body, &r, i, store)) continue;
        const int kind = Tile_GetKind(&r);
        if (kind == TILE_KIND_GRID || kind == TILE_KIND_INLINE) continue;
        const int q = Tile_GetQstNum(&r);
        const QST_RCD* rcd = q > 0 ? Qst_Get(store, q) : nullptr;
        const SCALE_RCD* sc = rcd ? Qst_GetScale(store, q) : nullptr;
        // The masked bits are compared as one value, not tested as single flags: 0x100 is left out
        // of the list, while 0x180 is not.
        if (!sc || Scale_Kind(sc) != SC_WRITTEN || (sc->flags & kShortMultiMask) == kShortMulti)
            continue;
        char entry[101];
        // The prefix length n sets the room for the label: for question 12 "Q12: " takes 5
        // characters, leaving 101 - 1 - 5 = 95.
        int n = std::snprintf(entry, sizeof entry, "Q%d: ", q);
        Qst_CatRptLabelAnsi(rcd, entry + n, int(sizeof entry) - 1 - n);
        // The question number travels as item data, with 0 for "None"; QuestionChosen reads it
        // back, so the list position never has to match the question number.
        const int index = list.AddString(entry, q);
        if (active && pwd->question == q) {
            current_ = int16_t(q);
            list.SetCurSel(index);
            web_->flagsA |= WEB30_A_CARRY_PWD;
        }
    }
    Web30_FreePages(&pages);
    ShowForChoice();
    // A PIN file path and a fixed value share pwd->text, and PWD_FROM_FILE tells which one it is.
    // The edit of the other kind starts empty, so a path never shows up as a password.
    SetItemText(kPinFile, active && fromFile && pwd->text ? pwd->text : "");
    Item(kPinFile).SetLimit(kFileMax);
    Item(kFixedValue).SetLimit(PWD_MAX_VALUE);
    SetItemText(kFixedValue, active && !fromFile && pwd->text ? pwd->text : "");
    CheckItem(kOneOnly, (web_->flagsA & WEB30_A_PWD_REUSE) ? 0 : 1);
    CheckItem(kNoCase, active && !fromFile && (pwd->flags & PWD_NO_CASE) ? 1 : 0);
    for (auto [id, n] : {std::pair{kInvalidText, 6}, {kUsedText, 7}}) {
        Item(id).SetLimit(kResponseMax);
        SetItemText(id, sheet_->GetPubText(n, nullptr));
    }
    return true;
}

bool CWexPub_Pwd_30::OnSetActive() {
    ShowForChoice();
    return CWexPub30Page::OnSetActive();
}

void CWexPub_Pwd_30::OnDestroy() {
    // The fixed value leaves no copy in its edit once the page is gone.
    if (Exists()) SetItemText(kFixedValue, std::string(size_t(PWD_MAX_VALUE), ' '));
}

// Sets visibility alone and changes no choice. It reads web_ unchecked, so callers test it first.
// The "used already" text needs a PIN file with WEB30_A_PWD_REUSE off; a fixed value hides it.
void CWexPub_Pwd_30::ShowFor(bool active, bool fromFile) {
    ShowItem(kFixedValue, active && !fromFile);
    ShowItem(kNoCase, active && !fromFile);
    for (int id : {kPinFile, kPinBrowse, kOneOnly})
        ShowItem(id, active && fromFile);
    for (int id : {kInvalidLabel, kInvalidText})
        ShowItem(id, active);
    const bool used = active && fromFile && !(web_->flagsA & WEB30_A_PWD_REUSE);
    for (int id : {kUsedLabel, kUsedText})
        ShowItem(id, used);
}

void CWexPub_Pwd_30::ShowForChoice() {
    if (!sheet_ || !web_ || !Exists()) return;
    const bool any = current_ != 0;
    for (int id : {kNo, kFixed, kFromFile})
        ShowItem(id, any);
    if (!any) {
        ShowFor(false, false);
        return;
    }
    const PWD_QST* pwd = sheet_->Pwd();
    // The record counts as active just when it names the question now selected. A record left over
    // from another question therefore shows as "No".
    const bool active = (pwd->flags & PWD_ACTIVE) && pwd->question == current_;
    const bool fromFile = (pwd->flags & PWD_FROM_FILE) != 0;
    CheckItem(kNo, active ? 0 : 1);
    CheckItem(kFixed, active && !fromFile ? 1 : 0);
    CheckItem(kFromFile, active && fromFile ? 1 : 0);
    ShowFor(active, fromFile);
}

void CWexPub_Pwd_30::QuestionChosen() {
    pui::Control& list = Item(kQstList);
    const int sel = list.GetCurSel();
    const int q = sel >= 0 ? int(list.GetItemData(sel)) : 0;
    // Picking the same entry again must not switch the password back on. With Q3 selected and "No"
    // clicked, choosing Q3 once more leaves it off, whereas choosing Q5 sets PWD_ACTIVE.
    // PWD_FROM_FILE is untouched, so the new question keeps the kind chosen before, and the carry
    // flag waits for Validate.
    if (q == current_) return;
    PWD_QST* pwd = sheet_->Pwd();
    pwd->question = int16_t(q);
    current_ = int16_t(q);
    if (q)
        pwd->flags |= PWD_ACTIVE;
    else
        pwd->flags &= ~PWD_ACTIVE;
    ShowForChoice();
}

void CWexPub_Pwd_30::OnPasswordKind(int button) {
    if (!sheet_ || !web_) return;
    PWD_QST* pwd = sheet_->Pwd();
    if (button == kNo) {
        web_->flagsA &= ~WEB30_A_CARRY_PWD;
        pwd->flags &= ~PWD_ACTIVE;
    } else {
        web_->flagsA |= WEB30_A_CARRY_PWD;
        pwd->flags |= PWD_ACTIVE;
        if (button == kFromFile)
            pwd->flags |= PWD_FROM_FILE;
        else
            pwd->flags &= ~PWD_FROM_FILE;
        // ShowForChoice and Validate both compare pwd->question with current_; without this the
        // fresh choice would be taken as inactive.
        pwd->question = current_;
    }
    ShowFor(button != kNo, button == kFromFile);
}

void CWexPub_Pwd_30::BrowsePin() {
    pui::FileDialogArgs a;
    a.title = "PIN File";
    a.defaultExt = "pin";
    a.filter = "PIN Files (.pin)|*.pin|All files (*.*)|*.*||";
    a.fileName = GetItemText(kPinFile);
    // Just the edit changes here; the path enters the password record in Validate.
    if (pui::FileDialog(this, a)) SetItemText(kPinFile, a.fileName);
}

bool CWexPub_Pwd_30::Validate() {
    if (!sheet_ || !web_) return true;
    PWD_QST* pwd = sheet_->Pwd();
    // With no question, "No" chosen or a record for another question, both flags are cleared and
    // the page is accepted without looking at the message texts or the value.
    if (!current_ || !(pwd->flags & PWD_ACTIVE) || pwd->question != current_) {
        web_->flagsA &= ~WEB30_A_CARRY_PWD;
        pwd->flags &= ~PWD_ACTIVE;
        return true;
    }
    const std::string invalid = Trimmed(this, kInvalidText, kResponseMax);
    if (invalid.empty()) {
        Warn("Required password invalid message is empty.");
        return false;
    }
    // Stored before the later checks run, so this text stays in the sheet's working copy even when
    // a missing value then keeps the page.
    StoreText(sheet_, 6, invalid);
    if (!(web_->flagsA & WEB30_A_PWD_REUSE)) {
        const std::string used = Trimmed(this, kUsedText, kResponseMax);
        if (used.empty()) {
            Warn("Required password used message is empty.");
            return false;
        }
        StoreText(sheet_, 7, used);
    }
    const bool fromFile = (pwd->flags & PWD_FROM_FILE) != 0;
    std::string value = fromFile ? GetItemText(kPinFile) : GetItemText(kFixedValue);
    if (value.size() > size_t(fromFile ? kFileMax : PWD_MAX_VALUE))
        value.resize(size_t(fromFile ? kFileMax : PWD_MAX_VALUE));
    DocSet_Util()->Trim(value.data());
    value.resize(std::strlen(value.c_str()));
    if (value.empty()) {
        Warn(fromFile ? "Password file is missing" : "Password value is missing.");
        return false;
    }
    // The old value is zeroed while its pointer and length are still at hand, because ShoStrCpy
    // replaces it next. That call gets the address of a local pointer, so the result has to be
    // written back to pwd->text.
    if (pwd->text) std::memset(pwd->text, 0, std::strlen(pwd->text));
    char* text = pwd->text;
    DocSet_Util()->ShoStrCpy(&text, value.c_str());
    pwd->text = text;
    std::fill(value.begin(), value.end(), '\0');
    // Ignoring case belongs to a fixed value; choosing a PIN file clears the flag even if the
    // hidden box is still checked.
    if (!fromFile && IsItemChecked(kNoCase) == 1)
        pwd->flags |= PWD_NO_CASE;
    else
        pwd->flags &= ~PWD_NO_CASE;
    pwd->flags |= PWD_ACTIVE;
    web_->flagsA |= WEB30_A_CARRY_PWD;
    return true;
}

// ---- Notices ----

CWexPub_Notices_30::CWexPub_Notices_30() : CWexPub30Page(kTemplate) {}

void CWexPub_Notices_30::LoadTexts() {
    if (!sheet_ || !web_) return;
    LoadText(sheet_, web_, 8,
             "One or more of the answers below is not usable.  Scan down for an explanation in "
             "red.");
    LoadText(sheet_, web_, 9,
             "There was a problem in servicing your request.  Please contact your survey "
             "administrator.");
}

bool CWexPub_Notices_30::OnInitDialog() {
    if (!sheet_) return true;
    // The same edit and text numbers come back in Validate: 8 for unusable answers, 9 for a failed
    // request. Changing a pair here means changing it there too.
    for (auto [id, n] : {std::pair{kAnswerText, 8}, {kConfigText, 9}}) {
        Item(id).SetLimit(kResponseMax);
        SetItemText(id, sheet_->GetPubText(n, nullptr));
    }
    return true;
}

// Each text is trimmed before the empty test, so blanks alone are refused. The answer text is
// stored before the configuration text is examined and stays stored if that one fails.
bool CWexPub_Notices_30::Validate() {
    if (!sheet_) return true;
    const std::string answers = Trimmed(this, kAnswerText, kResponseMax);
    if (answers.empty()) {
        Warn("Required answer warning message is empty.");
        return false;
    }
    StoreText(sheet_, 8, answers);
    const std::string config = Trimmed(this, kConfigText, kResponseMax);
    if (config.empty()) {
        Warn("Required configuration error message is empty.");
        return false;
    }
    StoreText(sheet_, 9, config);
    return true;
}
