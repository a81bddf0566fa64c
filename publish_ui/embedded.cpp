/*
 * Edits a document's web settings through a property sheet that works on its own copy, so the
 * document stays as it was until the sheet is applied. The launch page writes its radio choices
 * into the copy on each click and its boxes and grid when the page is left. The two exit pages
 * share one class and keep their target, fixed text and codes in members until ApplyToDocument has
 * them stored. A page's OnKillActive check therefore has to run before its values can reach the
 * copy. Applying takes an undo snapshot first, then hands the copy over to the document.
 */
#include "publish_ui/embedded.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "interchange/log_text.h"
#include "platform/base/codec.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/undo.h"
#include "publish/sites_def.h"
#include "publish/web_field.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_refs.h"
#include "util/packedstr.h"

namespace {

enum : int {
    // Launch page.
    kPreNo = 5057,
    // The three preload ids must stay consecutive and in this order: OnInitDialog selects the
    // button as kPreNo plus the stored value, so a value of 2 selects 5059.
    kPreOpt = 5058,
    kPreOnly = 5059,
    kLoginNote = 5173,
    kPassLabel = 5063,
    kPassUrl = 5064,
    kPassFile = 5065,
    kNeedEl1 = 5310,
    kLoginLabel = 5062,
    kLoginOnLaunch = 5061,
    kLoginAtSubmit = 5060,
    kSkipBranch = 5262,
    kJumpTwo = 3392,
    kPreLabel = 5066,
    kGrid = 5055,
    // Exit pages.
    kDefault = 5049,
    kUrlLabel = 5050,
    kUrl = 5051,
    kPassBack = 5156,
    kEmbedded = 5269,
    kFixedOn = 5157,
    kFixed = 5053,
};

// Main flag word (flagsB) and second flag word (flagsD).
constexpr int kPreloadShift = 12;
// The launch page's pass choice takes two bits here, 16 and 17 of flagsB, just above the three
// preload bits 12 to 14. The exit pages keep theirs in flagsD at PassBit() instead.
constexpr int kPassShift = 16;
constexpr uint32_t kLoginAtP1 = 1u << 29;
// This flag and the next two are negative: a set bit means the box is not ticked. A word with
// these bits clear therefore shows the boxes ticked.
constexpr uint32_t kNoSkipBranch = 1u << 3;
constexpr uint32_t kNoJumpTwo = 1u << 4;
constexpr uint32_t kNoEl1 = 1u << 9;

// Counted in bytes of the cell's text; 25 is accepted and 26 is refused.
constexpr int kValueMax = 25;

// Grid labels of the status codes -1 to -12; the completion page offers
// the first four.
const char* const kStatusLabels[12] = {"Form's unique ID",  "Form's Document",   "Form's Date/Time",
                                       "Pages Completed",   "Error code",        "Login error",
                                       "Nested error code", "Error description", "Error maybe temp",
                                       "Time of exit",      "Offline reason",    "Project is live"};

MORVELL_UTIL* U() {
    return App_GetUtil();
}

void ReadOnlyCell(pui::GridCtl& g, int row, int col, bool readOnly) {
    g.SetCellKind(row, col,
                  readOnly ? pui::GridCtl::CellKind::ReadOnly : pui::GridCtl::CellKind::Edit);
    g.SetCellColours(
        row, col, pui::GetSysColour(pui::SysColour::WindowText),
        pui::GetSysColour(readOnly ? pui::SysColour::ButtonFace : pui::SysColour::Window));
}

int LaunchType(const uint8_t* e) {
    return WebSet_LaunchEntry(e).kind;
}

std::string LaunchText(const uint8_t* e) {
    return WebSet_LaunchEntry(e).text;
}

} // namespace

// ---- What the pages share ----

bool CEmbdPage::OnSetActive() {
    // Help follows the page in front: activating a page puts its topic in the sheet, and OnHelp
    // reads it back from there.
    sheet_->SetHelp(help_);
    return true;
}

void CEmbdPage::OnOK() {
    // The page passes itself so that the sheet can ignore the call from a page that is not the
    // active one.
    sheet_->ApplyToDocument(this);
}

void CEmbdPage::OnHelp() {
    App_WebHelpTopic(sheet_->Help());
}

// ---- Launch ----

int CEmbdLaunch::LoginMethod() const {
    // The method is the four-bit number in bits 11 to 14 of the login record's flags; without a
    // record it counts as 0.
    const LOGIN_REC* l = Web_Load(&web_->login);
    return l ? int((l->flags >> 11) & 15) : 0;
}

bool CEmbdLaunch::OnInitDialog() {
    grid_.AttachToDlg(kGrid, this, 2, 0, 0);
    const int method = LoginMethod();
    // Login method 7 fixes the preload choice at 2. The bits are changed in the settings copy, not
    // just on screen, so the forced value is stored even if nothing is clicked, and the disabled
    // buttons keep it from being changed.
    if (method == 7) {
        web_->flagsB = (web_->flagsB & ~(7u << kPreloadShift)) | (2u << kPreloadShift);
        for (int id : {kPreNo, kPreOpt, kPreOnly})
            EnableItem(id, false);
    } else {
        ShowItem(kLoginNote, false);
    }
    const int preload = int((web_->flagsB >> kPreloadShift) & 7);
    CheckRadio(kPreNo, kPreOnly, kPreNo + (preload > 2 ? 0 : preload));
    CheckRadio(kPassUrl, kPassFile, ((web_->flagsB >> kPassShift) & 3) == 1 ? kPassFile : kPassUrl);
    CheckRadio(kLoginAtSubmit, kLoginOnLaunch,
               (web_->flagsB & kLoginAtP1) ? kLoginAtSubmit : kLoginOnLaunch);
    CheckItem(kSkipBranch, (web_->flagsD & kNoSkipBranch) ? 0 : 1);
    CheckItem(kJumpTwo, (web_->flagsD & kNoJumpTwo) ? 0 : 1);
    const bool el1Login = method == 3 || method == 4 || method == 7;
    // The box can start unticked just for login methods 3, 4 and 7; for other methods the stored
    // flag is ignored and the box is ticked.
    CheckItem(kNeedEl1, !el1Login || !(web_->flagsD & kNoEl1) ? 1 : 0);
    BuildGrid();

    // Each radio button stores its choice in the main flag word at once.
    auto setBits = [this](uint32_t mask, uint32_t value) {
        // The whole field is cleared before the new value goes in; otherwise going from 2 to 1
        // would leave 3. ShowControls follows because the visible controls depend on these same
        // bits.
        return [this, mask, value] {
            web_->flagsB = (web_->flagsB & ~mask) | value;
            ShowControls();
        };
    };
    const uint32_t preMask = 7u << kPreloadShift, passMask = 3u << kPassShift;
    On(pui::Notify::Clicked, kPreNo, setBits(preMask, 0));
    On(pui::Notify::Clicked, kPreOpt, setBits(preMask, 1u << kPreloadShift));
    On(pui::Notify::Clicked, kPreOnly, setBits(preMask, 2u << kPreloadShift));
    On(pui::Notify::Clicked, kPassUrl, setBits(passMask, 0));
    On(pui::Notify::Clicked, kPassFile, setBits(passMask, 1u << kPassShift));
    On(pui::Notify::Clicked, kLoginOnLaunch, setBits(kLoginAtP1, 0));
    On(pui::Notify::Clicked, kLoginAtSubmit, setBits(kLoginAtP1, kLoginAtP1));
    OnMsg(GRID_MSG_CHANGED, [this](uintptr_t, intptr_t lp) {
        // The message packs the row in the low 16 bits and the column in the next 16: 0x00020005
        // is row 5, column 2. A change of column 2 resets the value cell, so a row switched to
        // "Eq" starts with an empty value. SetValueCell writes column 3, which the test on the
        // column leaves alone.
        const int row = int(uint16_t(lp)), col = int(uint16_t(lp >> 16));
        if (col == 2) SetValueCell(row, std::atoi(grid_.Grid()->GetValue(row, 2).c_str()), "");
        return intptr_t(0);
    });
    return true;
}

void CEmbdLaunch::BuildGrid() {
    pui::GridCtl& g = *grid_.Grid();
    const int saved = grid_.UnlockReadOnly();
    g.BeginUpdate();
    g.SetRowCount(0);
    g.SetColCount(4);
    grid_.SetColumn(1, "Question", 0, -1);
    grid_.SetColumn(2, "Will Pass", 0, GRID_KIND_RADIO);
    // The position of a choice is the launch type that is stored: 0 "No", 1 "Opt", 2 "Rqd", 3
    // "Eq". Reordering them would change the meaning of saved settings.
    g.SetColChoices(2, {"No", "Opt", "Rqd", "Eq"});
    grid_.SetColumn(3, "Value", 0, GRID_KIND_EDIT);
    grid_.SetColumn(4, "", 0, -1);
    const int count = Qst_Count(Qst_ProjectStore());
    for (int q = 1; q <= count; q++) {
        std::string text;
        // Skipped questions get no row, so row and question numbers drift apart. Column 4, given
        // zero width below, carries the question number for StoreLaunchValues.
        if (!sheet_->QstQualifies(q, 0, &text)) continue;
        const int row = g.GetRowCount() + 1;
        g.SetRowCount(row);
        char label[240];
        std::snprintf(label, sizeof label, "Q%d: %s", q, text.c_str());
        g.SetValue(row, 1, label);
        const uint8_t* e = WebSet_FindLaunchQst(web_, q);
        const int type = LaunchType(e);
        g.SetValue(row, 2, std::to_string(type > 3 ? 0 : type));
        g.SetValue(row, 4, std::to_string(q));
        SetValueCell(row, type, LaunchText(e));
    }
    g.EndUpdate();
    static const uint16_t kWidths[4] = {45, 30, 25, 0};
    grid_.SetColWidthsPct(kWidths, 4);
    grid_.RestoreReadOnly(saved);
}

void CEmbdLaunch::SetValueCell(int row, int type, const std::string& text) {
    pui::GridCtl& g = *grid_.Grid();
    static const char* const kTexts[3] = {"", "Optional", "Required"};
    // Type 3 is the one type with a text of its own, so its cell stays editable; the others show a
    // fixed word, and a type outside 0 to 3 shows an empty cell.
    if (type == 3) {
        ReadOnlyCell(g, row, 3, false);
        g.SetValue(row, 3, text);
    } else {
        // The cell is put into the edit kind for the write and locked again afterwards, since it
        // may be read-only from an earlier choice.
        g.SetCellKind(row, 3, pui::GridCtl::CellKind::Edit);
        g.SetValue(row, 3, kTexts[type >= 0 && type < 3 ? type : 0]);
        ReadOnlyCell(g, row, 3, true);
    }
}

void CEmbdLaunch::ShowControls() {
    const int preload = int((web_->flagsB >> kPreloadShift) & 7);
    const bool on = preload != 0;
    for (int id : {kPreLabel, kGrid, kLoginLabel, kLoginOnLaunch, kLoginAtSubmit, kPassLabel,
                   kPassUrl, kPassFile})
        ShowItem(id, on);
    // Branch skipping and the two-page jump are offered just for login on launch;
    // StoreLaunchValues makes the same distinction before it reads those boxes.
    const bool onLaunch = !(web_->flagsB & kLoginAtP1);
    ShowItem(kSkipBranch, on && onLaunch);
    ShowItem(kJumpTwo, on && onLaunch);
    const int method = LoginMethod();
    // Visibility matters beyond the display here: StoreLaunchValues takes this box into account
    // only while it is shown.
    ShowItem(kNeedEl1, on && (method == 3 || method == 4 || method == 7));
}

bool CEmbdLaunch::OnSetActive() {
    CEmbdPage::OnSetActive();
    ShowControls();
    return true;
}

bool CEmbdLaunch::OnKillActive() {
    return StoreLaunchValues();
}

bool CEmbdLaunch::StoreLaunchValues() {
    // The three flags are cleared up front and set again below where they apply, so the early
    // return for a survey that is not paged or has no preload leaves them clear. That return also
    // leaves the stored launch entries as they are.
    web_->flagsD &= ~(kNoSkipBranch | kNoJumpTwo | kNoEl1);
    const int preload = int((web_->flagsB >> kPreloadShift) & 7);
    if (!Web_IsPagedMode(Web_SurveyMode(web_)) || preload == 0) return true;
    if (!(web_->flagsB & kLoginAtP1)) {
        if (!IsItemChecked(kSkipBranch)) web_->flagsD |= kNoSkipBranch;
        if (!IsItemChecked(kJumpTwo)) web_->flagsD |= kNoJumpTwo;
    }
    pui::GridCtl& g = *grid_.Grid();
    // Ends an edit still open in a cell, so that the text being typed is in the grid before the
    // rows are read.
    if (g.IsEditing()) g.EndEdit();
    for (int row = 1; row <= g.GetRowCount(); row++) {
        const int q = std::atoi(g.GetValue(row, 4).c_str());
        int type = std::atoi(g.GetValue(row, 2).c_str());
        if (type < 0 || type > 3) type = 0;
        const std::string text = type == 3 ? g.GetValue(row, 3) : std::string();
        // Returning false makes OnKillActive report failure. Rows above the one that is too long
        // are already in the settings copy by then; a later pass writes them again from the grid.
        if (int(text.size()) > kValueMax) {
            char msg[96];
            std::snprintf(msg, sizeof msg, "Passed value for Q%d cannot be more than %d characters",
                          q, kValueMax);
            pui::MessageBox(this, msg, "Publish Wexform", pui::kMbOk | pui::kMbIconWarning);
            return false;
        }
        WebSet_SetLaunchQst(web_, q, type, text.c_str());
    }
    if (Item(kNeedEl1).IsShown() && !IsItemChecked(kNeedEl1)) web_->flagsD |= kNoEl1;
    return true;
}

// ---- The exit pages ----

char** CEmbdExit::TargetField() const {
    // One class serves both exit pages; error_ selects the incomplete or the completed survey's
    // field here and in ListField, and the two must agree.
    return error_ ? &web_->incompleteText : &web_->completeText;
}

uint8_t** CEmbdExit::ListField() const {
    return error_ ? &web_->passIncomplete : &web_->passComplete;
}

bool CEmbdExit::HasCode(int code) const {
    const uint8_t* list = Web_Load(ListField());
    // The list holds 16-bit numbers, question numbers as positive values and status codes as
    // negative ones. It ends at a zero or at the end of its block, whichever comes first, so code
    // 0 cannot be found.
    const long n = list ? U()->ShoSize(list) / 2 : 0;
    for (long i = 0; i < n; i++) {
        const int c = pbase::LoadI16(list + 2 * i);
        if (c == 0) break;
        if (c == code) return true;
    }
    return false;
}

CEmbdExit::TARGET_PARTS CEmbdExit::SplitTarget(const std::string& stored) {
    TARGET_PARTS t;
    std::string s = stored;
    // JoinTarget adds a "?" even when no query follows, so trailing ones are dropped first:
    // "done.asp?" gives the URL "done.asp" and an empty query.
    while (!s.empty() && s.back() == '?')
        s.pop_back();
    size_t q = s.find('?');
    t.url = s.substr(0, q);
    if (q == std::string::npos) return t;
    std::string query = s.substr(q + 1);
    // Compares the first six characters without regard to case, so the "P1=EL0" that JoinTarget
    // writes is recognised as well as a lower-case one.
    auto el0 = [](const std::string& v) {
        static const char kMark[] = "p1=el0";
        if (v.size() < 6) return false;
        for (int i = 0; i < 6; i++)
            if (std::tolower(static_cast<unsigned char>(v[size_t(i)])) != kMark[i]) return false;
        return true;
    };
    if (el0(query)) {
        t.embedded = true;
        // What follows the first "&" is the fixed text: "done.asp?P1=EL0&a=1&b=2" splits into
        // "done.asp", embedded, and "a=1&b=2". Without an "&" the fixed text stays empty.
        size_t amp = query.find('&');
        if (amp != std::string::npos) t.fixed = query.substr(amp + 1);
    } else {
        t.fixed = query;
    }
    return t;
}

std::string CEmbdExit::JoinTarget(const std::string& url, bool embedded, const std::string& fixed) {
    std::string t = url + "?";
    // The "&" is added just when fixed text follows that does not bring its own: "x=1" and "&x=1"
    // both give "P1=EL0&x=1", and empty text gives "P1=EL0".
    if (embedded) t += !fixed.empty() && fixed[0] != '&' ? "P1=EL0&" : "P1=EL0";
    return t + fixed;
}

bool CEmbdExit::OnInitDialog() {
    grid_.AttachToDlg(kGrid, this, 2, 0, 0);
    const char* stored = Web_Load(TargetField());
    std::string t = stored ? stored : "";
    // The completion page falls back on notice 11 when it has no target of its own; the error page
    // has no such fallback. Text that is blank after trimming means the default exit.
    if (!error_ && t.empty()) {
        const PACKEDSTR* notices = Web_Load(&web_->notices);
        const char* done = notices ? PACKEDSTR::GetStr(notices, 11) : nullptr;
        t = done ? done : "";
    }
    t = logtext::Trimmed(t);
    default_ = t.empty();
    if (!default_) {
        TARGET_PARTS parts = SplitTarget(t);
        embedded_ = parts.embedded;
        fixed_ = parts.fixed;
        fixedOn_ = !fixed_.empty();
        target_ = parts.url;
    }
    const uint32_t passMask = 3u << PassBit();
    // With the default exit there is nothing to pass, so the pass choice in the copy goes back to
    // 0, which selects the URL button.
    if (default_) web_->flagsD &= ~passMask;
    const bool byFile = ((web_->flagsD >> PassBit()) & 3) == 1;

    pui::GridCtl& g = *grid_.Grid();
    const int saved = grid_.UnlockReadOnly();
    g.BeginUpdate();
    g.SetRowCount(0);
    g.SetColCount(3);
    grid_.SetColumn(1, "Question", 0, -1);
    grid_.SetColumn(2, "Send", 1, GRID_KIND_CHECK);
    grid_.SetColumn(3, "", 0, -1);
    passBack_ = false;
    auto addRow = [&](const std::string& label, int code) {
        const int row = g.GetRowCount() + 1;
        g.SetRowCount(row);
        g.SetValue(row, 1, label);
        // A stored list is ignored while the page is on default. One sending row is enough to
        // start with the pass-back box ticked, as that choice has no flag of its own here.
        const bool send = !default_ && HasCode(code);
        g.SetValue(row, 2, send ? "1" : "0");
        g.SetValue(row, 3, std::to_string(code));
        passBack_ = passBack_ || send;
    };
    const int count = Qst_Count(Qst_ProjectStore());
    for (int q = 1; q <= count; q++) {
        std::string text;
        if (!sheet_->QstQualifies(q, 1, &text)) continue;
        char label[240];
        std::snprintf(label, sizeof label, "Q%d: %s", q, text.c_str());
        addRow(label, q);
    }
    const int codes = error_ ? 12 : 4;
    // Index 0 becomes code -1 and index 11 becomes -12; the negative sign keeps status codes apart
    // from question numbers in the same list.
    for (int i = 0; i < codes; i++)
        addRow(kStatusLabels[i], -(i + 1));
    g.EndUpdate();
    static const uint16_t kWidths[3] = {85, 15, 0};
    grid_.SetColWidthsPct(kWidths, 3);
    grid_.RestoreReadOnly(saved);

    CheckItem(kDefault, default_ ? 1 : 0);
    SetItemText(kUrl, target_);
    CheckItem(kPassBack, passBack_ ? 1 : 0);
    CheckItem(kEmbedded, embedded_ ? 1 : 0);
    CheckItem(kFixedOn, fixedOn_ ? 1 : 0);
    SetItemText(kFixed, fixed_);
    CheckRadio(kPassUrl, kPassFile, byFile ? kPassFile : kPassUrl);
    for (int id : {kDefault, kPassBack, kFixedOn})
        On(pui::Notify::Clicked, id, [this] { ShowControls(); });
    auto setPass = [this](uint32_t v) {
        // This choice goes straight into the settings copy, unlike the page's other values, which
        // wait for CheckExitPage and StoreExit.
        return [this, v] { web_->flagsD = (web_->flagsD & ~(3u << PassBit())) | (v << PassBit()); };
    };
    On(pui::Notify::Clicked, kPassUrl, setPass(0));
    On(pui::Notify::Clicked, kPassFile, setPass(1));
    ShowControls();
    return true;
}

void CEmbdExit::ShowControls() {
    const bool custom = !IsItemChecked(kDefault);
    for (int id : {kUrlLabel, kUrl, kPassBack, kFixedOn, kEmbedded})
        ShowItem(id, custom);
    ShowItem(kFixed, custom && IsItemChecked(kFixedOn));
    // The grid and pass buttons need both a custom target and the pass-back box, so returning to
    // default hides them without unticking the box.
    const bool pass = custom && IsItemChecked(kPassBack);
    for (int id : {kGrid, kPassLabel, kPassUrl, kPassFile})
        ShowItem(id, pass);
}

bool CEmbdExit::OnKillActive() {
    return CheckExitPage();
}

bool CEmbdExit::CheckExitPage() {
    // Marks the page for storing. A page not marked is passed over by ApplyToDocument, which keeps
    // its stored target and list untouched.
    visited_ = true;
    default_ = IsItemChecked(kDefault) != 0;
    if (default_) {
        target_.clear();
        fixed_.clear();
        codes_.clear();
        return true;
    }
    std::string t = logtext::Trimmed(GetItemText(kUrl).substr(0, 80));
    int rc = 0;
    // Text that is empty or contains a colon or slash goes through the URL check; anything else is
    // taken as a page name and just needs a dot. "thanks.htm" passes, while "thanks" gets code 2
    // and the message about an unusable URL.
    if (t.empty() || t.find_first_of(":\\/") != std::string::npos) {
        // The trimmed text goes back into the control first, because the check is given the
        // control itself.
        SetItemText(kUrl, t);
        char url[81] = "";
        rc = Site_NormaliseUrl(&Item(kUrl), url, nullptr, 1);
        if (rc == 0 || rc == 3) t = url;
    } else {
        rc = t.find('.') == std::string::npos ? 2 : 0;
    }
    if (rc == 1 || rc == 2) {
        const char* msg =
            rc == 1 ? "URL is missing.  Either type a full one in from http:// or https://, type a "
                      "name.ext only, or switch back to Default."
                    : "URL is not a usable http:// or https:// or just a page name.ext.  Please "
                      "edit or switch back to Default.";
        pui::MessageBox(this, msg, Caption(), pui::kMbOk | pui::kMbIconWarning);
        return false;
    }
    embedded_ = IsItemChecked(kEmbedded) != 0;
    fixedOn_ = IsItemChecked(kFixedOn) != 0;
    fixed_ = fixedOn_ ? logtext::Trimmed(GetItemText(kFixed).substr(0, 250)) : std::string();
    // The codes are rebuilt from the grid on each check, so leaving the page twice does not double
    // them, and an unticked pass-back box leaves them empty.
    codes_.clear();
    passBack_ = IsItemChecked(kPassBack) != 0;
    if (passBack_) {
        pui::GridCtl& g = *grid_.Grid();
        for (int row = 1; row <= g.GetRowCount(); row++)
            if (grid_.GetCellText(row, 2) == "1")
                codes_.push_back(int16_t(std::atoi(g.GetValue(row, 3).c_str())));
    }
    // Code 3 is a usable URL that does not look like a query handler. The question is put just
    // when a query would be sent: the embedded mark, fixed text or at least one code.
    if (rc == 3 && (embedded_ || !fixed_.empty() || !codes_.empty())) {
        int answer = pui::MessageBox(
            this,
            "URL target does not look like a page for handling the query.\r\n\r\nYes to use it "
            "anyway, No to edit it.",
            Caption(), pui::kMbYesNo | pui::kMbIconQuestion);
        if (answer == pui::kIdNo) return false;
    }
    // Set after the last check, so a refused page keeps its earlier target.
    target_ = t;
    return true;
}

void CEmbdExit::StoreExit() {
    MORVELL_UTIL* u = U();
    char* target = Web_Load(TargetField());
    uint8_t* list = Web_Load(ListField());
    // The old blocks are released before new ones are made. On the default path these same two
    // variables are stored back at the end, so the code relies on ShoFree clearing the pointers it
    // is given.
    if (list) u->ShoFree(reinterpret_cast<void**>(&list));
    if (target) u->ShoFree(reinterpret_cast<void**>(&target));
    if (!default_) {
        const std::string stored = JoinTarget(target_, embedded_, fixed_);
        if (!target_.empty() && !codes_.empty()) {
            // One extra entry holds the closing zero that HasCode stops at: three codes take four
            // entries, 8 bytes. If the allocation gives nothing, the target is still stored,
            // without a list.
            const size_t n = codes_.size() + 1;
            u->ShoAlloc(reinterpret_cast<void**>(&list), int32_t(2 * n));
            if (list) {
                for (size_t i = 0; i < codes_.size(); i++)
                    pbase::StoreI16(list + 2 * i, codes_[i]);
                pbase::StoreI16(list + 2 * codes_.size(), 0);
            }
        }
        if (!stored.empty()) u->ShoStrCpy(&target, stored.c_str());
    }
    Web_Store(TargetField(), target);
    Web_Store(ListField(), list);
}

// ---- The sheet ----

CEmbeddedWX::CEmbeddedWX(pui::Wnd* parent) : pui::PropertySheet("Embedded Wexform", parent) {}

CEmbeddedWX::~CEmbeddedWX() {
    // Frees the copy if it was not handed over, as after a cancel or a failed apply;
    // ApplyToDocument clears the pointer once the document has it.
    if (web_) Doc_FreeWebSettings(&web_);
}

int CEmbeddedWX::BindSettings(DOCUMENT* doc) {
    WEB_SETTINGS* src = Doc_WebSettings(doc);
    if (!doc || !doc->qstnr || !src) return 0;
    if (Doc_CopyWebSettings(src, &web_, 1) != 0 || !web_) return 0;
    doc_ = doc;
    // Filled before the pages are shown, because QstQualifies compares against these numbers when
    // the grids are built. The pages are all bound to the same copy, so a flag set on one does not
    // overwrite another's.
    Doc_GetLoginQsts(web_, loginQsts_);
    launch_.Bind(this, doc, web_);
    compl_.Bind(this, doc, web_);
    incompl_.Bind(this, doc, web_);
    pipes_.Bind(this, doc, web_);
    AddPage(&launch_);
    AddPage(&compl_);
    AddPage(&incompl_);
    AddPage(&pipes_);
    return 1;
}

bool CEmbeddedWX::OnInitSheet() {
    return true;
}

QST_RCD* CEmbeddedWX::QstQualifies(int q, int allowPages, std::string* text) {
    if (text) text->clear();
    QST_STORE* s = Qst_ProjectStore();
    QST_RCD* r = q > 0 ? Qst_Get(s, q) : nullptr;
    if (!r) return nullptr;
    // A question qualifies when the document's body has an item for it, when it is one of the
    // three login questions, or, where the caller allows it, when it is the store's web pages
    // question. The launch page passes 0 for that last case and the exit pages pass 1.
    const bool shown = doc_ && doc_->body && Tile_FindItemUser(doc_->body, 4, q, 0) > 0;
    const bool pages = allowPages && q == s->webPagesQst;
    const bool login = q == loginQsts_[0] || q == loginQsts_[1] || q == loginQsts_[2];
    if (!shown && !pages && !login) return nullptr;
    if (text) {
        char label[204] = "";
        Qst_GetRptLabelAnsi(r, label, 200);
        *text = label;
    }
    return r;
}

void CEmbeddedWX::ApplyToDocument(pui::PropertyPage* caller) {
    // Restricts the work to one call: calls from pages not in front are ignored, and after a
    // successful apply web_ is null.
    if (caller != GetActivePage() || !web_ || !doc_) return;
    if (compl_.Visited()) compl_.StoreExit();
    if (incompl_.Visited()) incompl_.StoreExit();
    // The snapshot has to be taken while the document still holds its old settings, so it comes
    // before the copy is set.
    Undo_Push(Undo_GetStack(), "Embedded Edit");
    if (Doc_SetWebSettings(doc_, web_) != 0) return;
    // The document now owns the settings; keeping the pointer would make the destructor free them
    // under it.
    web_ = nullptr;
    // The document changed since the snapshot: Undo puts the old settings back.
    Undo_MarkChanged(Undo_GetStack(), KIND_DOC);
}

void Pub_RunEmbeddedSheet(pui::Wnd* parent, int docNumber) {
    DOC_LIST* l = App_DocList();
    // Document numbers start at 1. A missing list or a number out of range gives null, which
    // BindSettings refuses, so the function returns before the update is begun and its begin and
    // end stay paired.
    DOCUMENT* d =
        l && docNumber >= 1 && docNumber <= l->count ? Proj_GetDoc(l, docNumber) : nullptr;
    CEmbeddedWX sheet(parent);
    if (!sheet.BindSettings(d)) return;
    const int level = Proj_BeginUpdate(l);
    sheet.DoModal();
    Proj_EndUpdate(l, level, parent, 0);
}
