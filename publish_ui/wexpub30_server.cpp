// The server page of the 3.0 publish sheet (dialog 1160): the local publish
// folder, the scripting system and the server's addresses, folders and
// administrator password.
//
// The edits 3044 and 3049 serve two layouts: Perl shows the script URL
// (text 2) and the project sub-directory (text 3), the ASP family the
// library's virtual sub-directory (text 13) and the project directory (text
// 14); switching keeps what each layout's fields hold.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "project/docsettings.h"
#include "publish_ui/wexpub30.h"
#include "webgen/web30.h"
#include "webgen/web_paths.h"

namespace {

// Lets the user choose where and how the site is served, and turns the typed folders, addresses
// and names into the form the publish texts hold. LoadTexts fills those texts from the settings
// and must run before OnInitDialog, which shows them. A click on a scripting choice goes through
// Choose, which sets mode and hosting flag and has ShowForScripting swap the two shared edits;
// shownScript_ and shownProject_ remember which texts these hold. Validate then checks the visible
// fields in turn, normalises separators, stores each accepted field and stops with a message at
// the first one refused.
constexpr const char* kCaption = "Publish Wexform";
// Fields whose excess length must be reported are read with a larger cut, 260, so the check
// against this limit or kAdminMax can still see it.
constexpr int kLocalMax = 246;
constexpr int kPerlSubMax = 80;
constexpr int kAdminMin = 8;
constexpr int kAdminMax = 25;

char Separator(const std::string& s) {
    // One backslash anywhere decides for the backslash; a text with neither separator, an empty
    // one included, gets "/".
    return s.find('\\') != std::string::npos ? '\\' : '/';
}

// The proposed base file name from the data file's base name: letters
// (lower-cased outside the ASP family), digits and "_" kept, blanks and "-"
// as "_", anything else dropped, at most 30 characters.
std::string ProposedBase(const char* from, bool asp) {
    std::string out;
    // The limit counts characters kept, not characters read. "My Data-2.x" gives "my_data_2x", or
    // "My_Data_2x" for the ASP family. Going through unsigned char keeps isalpha and the others
    // defined for bytes above 127.
    for (const char* p = from ? from : ""; *p && out.size() < 30; ++p) {
        const unsigned char c = uint8_t(*p);
        if (std::isalpha(c))
            out += asp ? char(c) : char(std::tolower(c));
        else if (std::isdigit(c) || c == '_')
            out += char(c);
        else if (c == ' ' || c == '-')
            out += '_';
    }
    return out;
}

} // namespace

CWexPub_Server_30::CWexPub_Server_30() : CWexPub30Page(kTemplate) {
    On(pui::Notify::Clicked, kPerl, [this] {
        // Each handler first tests whether its choice is already in force, so a repeated click
        // does not run the layout switch again. Mode 6 serves two buttons and is told apart by the
        // hosting flag: 1 for kHosted, 0 for kD1o.
        if (Web_SurveyMode(web_) != 3) Choose(3, 0);
    });
    On(pui::Notify::Clicked, kAsp, [this] {
        if (Web_SurveyMode(web_) != 4 || Web30_HostingFlag(web_) != 0) Choose(4, 0);
    });
    On(pui::Notify::Clicked, kHosted, [this] {
        if (!Hosted()) Choose(6, 1);
    });
    On(pui::Notify::Clicked, kD1o, [this] {
        if (Web_SurveyMode(web_) != 6 || Web30_HostingFlag(web_) != 0) Choose(6, 0);
    });
    On(pui::Notify::Clicked, kUnix, [this] {
        if (!web_) return;
        if (IsItemChecked(kUnix) == 1)
            web_->flagsA |= WEXPUB30_A_UNIX_NAMES;
        else
            web_->flagsA &= ~WEXPUB30_A_UNIX_NAMES;
    });
    On(pui::Notify::Clicked, kLocalBrowse, [this] { BrowseLocal(); });
}

bool CWexPub_Server_30::Hosted() const {
    return Web30_IsHosted(web_);
}

void CWexPub_Server_30::LoadTexts() {
    if (!sheet_ || !web_) return;
    auto set = [this](int n, const std::string& text) {
        int width = 0;
        char* b = sheet_->GetPubText(n, &width);
        // Text 3 may carry a separator on each side of its sub-directory, so it is given two
        // characters more than its width besides the null. This relies on GetPubText's buffer for
        // text 3 having that room; Store and ShowForScripting do the same.
        std::snprintf(b, size_t(width + (n == 3 ? 3 : 1)), "%s", text.c_str());
    };
    auto entry = [this](int n) { return std::string(Web30_Text(web_, n)); };
    std::string local = entry(0);
    if (local.empty()) {
        ANS_DB* db = Ans_ProjectDb();
        const char* folder = Ans_GetDataFileFolder(db);
        const std::string f = folder ? folder : "";
        const char* baseText = Ans_GetDataFileBase(db);
        const std::string b = baseText ? baseText : "";
        // Folder "C:\Data\" and base "Jobs" propose "C:\Data\Wex Jobs". If either is missing or
        // the two together reach 249 characters, the text stays empty and Validate asks for it.
        if (folder && baseText && f.size() + b.size() < 249) local = f + "Wex " + b;
    }
    set(0, local);
    std::string base = entry(1);
    if (base.empty()) base = ProposedBase(Ans_GetDataFileBase(Ans_ProjectDb()), Web30_IsAsp(web_));
    set(1, base);
    const std::string script = entry(2);
    set(2, script.empty() ? "http://www." : script);
    set(13, entry(13));
    const std::string content = entry(10);
    set(10, content.empty() ? "http://www." : content);
    set(4, entry(4));
    std::string sub = entry(3).substr(0, size_t(kPerlSubMax));
    // The separators are added for display, in the style the text already uses: "surveys\north"
    // becomes "\surveys\north\". An empty text stays empty, so Validate can still report it as
    // missing.
    if (!sub.empty()) {
        const char sep = Separator(sub);
        sub = sep + sub + sep;
    }
    set(3, sub);
    set(14, entry(14));
    set(5, entry(5));
    set(11, (web_->flagsA & WEB30_A_DONE_GOTO) ? entry(11) : std::string());
    std::string admin = Web30_AdminPassword(web_);
    set(12, admin);
    // Assigning the same number of nulls overwrites the characters of this local copy, where
    // clear() would merely shorten the string.
    admin.assign(admin.size(), '\0');
}

bool CWexPub_Server_30::OnInitDialog() {
    if (!sheet_ || !web_) return true;
    // The two shared edits, 3044 and 3049, are missing from this table because their text depends
    // on the mode; ShowForScripting fills them at the end.
    for (auto [id, n] : {std::pair{kLocalDir, 0},
                         {kBaseName, 1},
                         {kContentUrl, 10},
                         {kContentDir, 4},
                         {kSurveyName, 5}}) {
        int width = 0;
        const char* t = sheet_->GetPubText(n, &width);
        Item(id).SetLimit(width);
        SetItemText(id, t);
    }
    // Without WEB30_A_DONE_GOTO the done address is shown empty and disabled, and Validate skips
    // it under the same flag.
    const bool done = (web_->flagsA & WEB30_A_DONE_GOTO) != 0;
    Item(kDoneUrl).SetLimit(80);
    SetItemText(kDoneUrl, done ? sheet_->GetPubText(11, nullptr) : "");
    EnableItem(kDoneUrl, done);
    Item(kAdminPwd).SetLimit(kAdminMax);
    SetItemText(kAdminPwd, sheet_->GetPubText(12, nullptr));

    int radio = 0;
    // The hosting flag outranks the stored mode: hosting forces mode 6 and turns Unix name checks
    // off, whatever the settings held before.
    if (Web30_HostingFlag(web_) == 1) {
        radio = kHosted;
        Web_SetSurveyMode(web_, 6);
        web_->flagsA &= ~WEXPUB30_A_UNIX_NAMES;
    } else {
        const int mode = Web_SurveyMode(web_);
        radio = mode == 3           ? kPerl
                : mode == 4         ? kAsp
                : mode == 6         ? kD1o
                : Web30_IsAsp(web_) ? kAsp
                                    : 0;
        // Another mode of the ASP family (a paged survey's) shows as "ASP":
        // the publish uses what the page shows.
        if (radio == kAsp && mode != 4) Web_SetSurveyMode(web_, 4);
    }
    for (int id : {kPerl, kAsp, kHosted, kD1o})
        CheckItem(id, id == radio ? 1 : 0);
    CheckItem(kUnix, (web_->flagsA & WEXPUB30_A_UNIX_NAMES) ? 1 : 0);
    // true skips saving the shared edits first. They hold nothing yet, and a save would be meant
    // for a switch between layouts.
    ShowForScripting(true);
    return true;
}

void CWexPub_Server_30::OnDestroy() {
    // The password leaves no copy in the edit once the page is gone.
    if (Exists()) SetItemText(kAdminPwd, std::string(size_t(kAdminMax), ' '));
}

void CWexPub_Server_30::Choose(int mode, int hosting) {
    // The new mode and hosting flag must be in place before ShowForScripting, which reads them for
    // the new layout; the old layout is known from the shown members.
    Web_SetSurveyMode(web_, mode);
    Web30_SetHostingFlag(web_, hosting);
    ShowForScripting(false);
}

void CWexPub_Server_30::ShowForScripting(bool initial) {
    if (!sheet_ || !web_) return;
    static const int kFields[] = {kSurveyName, kSurveyNameLabel, kProjectEdit, kProjectLabel,
                                  kBaseName,   kBaseNameLabel,   kScriptEdit,  kScriptLabel,
                                  kContentUrl, kContentUrlLabel, kContentDir,  kContentDirLabel,
                                  kDoneUrl,    kDoneUrlLabel,    kAdminPwd,    kAdminPwdLabel,
                                  kUnix};
    const int mode = Web_SurveyMode(web_);
    // Until a mode is chosen the fields stay hidden and the later pages are not added; just the
    // local folder and the scripting choices can be used.
    if (mode == 0) {
        for (int id : kFields)
            ShowItem(id, false);
        return;
    }
    if (!initial) {
        for (auto [id, shown] :
             {std::pair{kProjectEdit, shownProject_}, {kScriptEdit, shownScript_}}) {
            // A hidden edit is not saved: its publish text already holds the value, and nothing
            // can have been typed over it.
            if (shown < 0 || !Item(id).IsShown()) continue;
            int width = 0;
            char* b = sheet_->GetPubText(shown, &width);
            std::string t = GetItemText(id).substr(0, size_t(width + (shown == 3 ? 2 : 0)));
            // The trimmed string is not resized here, since the %s below stops at the null the
            // trim leaves.
            DocSet_Util()->TrimAnsiCrLf(t.data(), 1);
            std::snprintf(b, size_t(width + (shown == 3 ? 3 : 1)), "%s", t.c_str());
        }
    }
    const bool perl = mode == 3;
    // This must follow the save above, which still needs the old numbers. Going from Perl to ASP
    // saves the edits into texts 3 and 2, then shows 14 and 13; going back saves those two and
    // brings the typed Perl values up again.
    shownProject_ = perl ? 3 : 14;
    shownScript_ = perl ? 2 : 13;
    SetItemText(kProjectLabel, perl ? "Project Sub-Directory:" : "Project Directory:");
    // 82 is the 80 characters of kPerlSubMax plus a separator at each end.
    Item(kProjectEdit).SetLimit(perl ? 82 : 260);
    SetItemText(kProjectEdit, sheet_->GetPubText(shownProject_, nullptr));
    SetItemText(kScriptLabel, perl ? "Script URL:" : "Library Virtual Sub-Directory:");
    Item(kScriptEdit).SetLimit(perl ? 80 : 260);
    SetItemText(kScriptEdit, sheet_->GetPubText(shownScript_, nullptr));

    // A hosted site keeps the survey name, base name and done address. The fields hidden here are
    // those Validate skips when hosted, so the two lists have to change together.
    const bool hosted = Hosted();
    for (int id :
         {kSurveyName, kSurveyNameLabel, kBaseName, kBaseNameLabel, kDoneUrl, kDoneUrlLabel})
        ShowItem(id, true);
    for (int id :
         {kProjectEdit, kProjectLabel, kScriptEdit, kScriptLabel, kContentUrl, kContentUrlLabel,
          kContentDir, kContentDirLabel, kAdminPwd, kAdminPwdLabel, kUnix})
        ShowItem(id, !hosted);
    sheet_->AddLaterPages();
}

void CWexPub_Server_30::BrowseLocal() {
    std::string folder = GetItemText(kLocalDir);
    if (pui::FolderDialog(this, "Select Directory", folder)) SetItemText(kLocalDir, folder);
}

std::string CWexPub_Server_30::Field(int id, size_t n) {
    std::string t = GetItemText(id);
    // The cut comes before the trim, so leading blanks use up room: with n = 30, two blanks and 30
    // letters leave 28 letters.
    if (t.size() > n) t.resize(n);
    DocSet_Util()->TrimAnsiCrLf(t.data(), 1);
    t.resize(std::strlen(t.c_str()));
    return t;
}

void CWexPub_Server_30::Store(int n, int id, const std::string& text) {
    int width = 0;
    char* b = sheet_->GetPubText(n, &width);
    std::snprintf(b, size_t(width + (n == 3 ? 3 : 1)), "%s", text.c_str());
    // The edit gets the buffer's content, so the user sees the text as cut to its width. An id of
    // 0 leaves the edit alone, for the one caller that shows another form than it stores.
    if (id) SetItemText(id, b);
}

// The server's addresses get their final "/"; the done address is optional
// and kept as typed.
bool CWexPub_Server_30::StoreUrl(int n, int id, const char* label, bool required) {
    int width = 0;
    char* url = sheet_->GetPubText(n, &width);
    // The typed address goes into the publish text first because CheckUrl corrects it in place. On
    // failure the edit keeps what was typed while the publish text may already differ.
    std::snprintf(url, size_t(width + 1), "%s", GetItemText(id).c_str());
    if (!sheet_->CheckUrl(url, label, required, width, required)) return false;
    SetItemText(id, url);
    return true;
}

bool CWexPub_Server_30::CheckUnixName(char* name, const char* label) {
    const std::string head = std::string("The ") + (label ? label : "");
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) {
        pui::MessageBox(this, head + " is named . or .. which is not allowed in Unix.", kCaption,
                        pui::kMbOk | pui::kMbIconQuestion);
        return false;
    }
    // Upper case, blanks and backslashes can be converted; everything in "other" can just be
    // pointed out. Control characters count as blanks.
    bool upper = false, blank = false, backslash = false, other = false;
    for (const char* p = name; *p; ++p) {
        const unsigned char c = uint8_t(*p);
        if (c >= 'A' && c <= 'Z')
            upper = true;
        else if (c <= ' ')
            blank = true;
        else if (c == '\\')
            backslash = true;
        else if (!(c < 128 && std::isalnum(c)) && c != '.' && c != '-' && c != '_' && c != '/')
            other = true;
    }
    bool refused = false;
    if (upper || blank || backslash) {
        if (pui::MessageBox(this,
                            head + " has upper-case letters, backslash and/or spaces which are not "
                                   "Unix compatible.\r\n\r\nDo you want Wexform to convert then to "
                                   "lower-case, / and _ for you?",
                            kCaption, pui::kMbYesNo | pui::kMbIconQuestion) == pui::kIdYes) {
            // Each character is replaced by exactly one, so the name keeps its length and fits the
            // caller's buffer: "My Site\A" becomes "my_site/a".
            for (char* p = name; *p; ++p) {
                const unsigned char c = uint8_t(*p);
                if (c >= 'A' && c <= 'Z')
                    *p = char(c - 'A' + 'a');
                else if (c <= ' ')
                    *p = '_';
                else if (c == '\\')
                    *p = '/';
            }
        } else {
            refused = true;
        }
    }
    // The conversion leaves these characters in place, so the question is asked even after a "yes"
    // above. Here "yes" means going back to edit; "no" accepts a name such as "a+b".
    if (other &&
        pui::MessageBox(this,
                        head + " has characters other than alphanumeric, period, hyphen and "
                               "underbar.  Others are generally not recommended for Unix "
                               "files.\r\n\r\nDo you want to go back to editing to replace these?",
                        kCaption, pui::kMbYesNo | pui::kMbIconQuestion) == pui::kIdYes)
        refused = true;
    return !refused;
}

bool CWexPub_Server_30::Validate() {
    if (!sheet_ || !web_) return true;
    const int mode = Web_SurveyMode(web_);
    if (mode == 0) {
        Warn("Chose Perl or ASP server scripting environment.");
        return false;
    }
    const bool hosted = Hosted();
    const bool asp = Web30_IsAsp(web_);
    const bool unixNames = [&] {
        // Hosted sites drop the Unix choice, in the flag as well as in the box, before any name is
        // checked, so unixOk passes them at once.
        if (hosted) {
            web_->flagsA &= ~WEXPUB30_A_UNIX_NAMES;
            CheckItem(kUnix, 0);
        }
        return (web_->flagsA & WEXPUB30_A_UNIX_NAMES) != 0;
    }();
    // A name checked for Unix in a buffer of its own, then taken back.
    auto unixOk = [&](std::string& text, const char* label) {
        if (!unixNames) return true;
        // CheckUnixName edits its argument in place, so it works on a copy. If it refuses, even
        // after converting, the caller's text stays as typed.
        std::vector<char> b(text.begin(), text.end());
        b.push_back('\0');
        if (!CheckUnixName(b.data(), label)) return false;
        text = b.data();
        return true;
    };
    auto trailing = [](std::string& t) {
        const char sep = Separator(t);
        if (t.empty() || t.back() != sep) t += sep;
    };

    // Local directory: native separators and a final one.
    std::string local = Field(kLocalDir, 260);
    if (local.empty()) {
        Warn("Local directory name is empty.");
        return false;
    }
    // Measured before the final "/" is added: 246 typed characters pass and may become 247.
    if (local.size() > size_t(kLocalMax)) {
        Warn("Local directory name is more than " + std::to_string(kLocalMax) + " characters.");
        return false;
    }
    for (char& c : local)
        if (c == '\\') c = '/';
    if (local.back() != '/') local += '/';
    Store(0, kLocalDir, local);

    std::string base = Field(kBaseName, 30);
    char msg[WEB_MSG_SIZE];
    // The check receives the local folder in its finished form, which is why the folder comes
    // first. On refusal the reason is taken from msg.
    if (!Web30_CheckBaseName(base.c_str(), asp, hosted, local.c_str(), msg, int(sizeof msg))) {
        Warn(msg);
        return false;
    }
    if (!unixOk(base, "Base File Name")) return false;
    Store(1, kBaseName, base);

    if (!hosted) {
        if (asp) {
            std::string lib = Field(kScriptEdit, 260);
            if (lib.empty()) {
                Warn("Required server ASP Library Script Virtual Sub-Directory is empty.");
                return false;
            }
            if (!unixOk(lib, "Library Script Virtual Sub-Directory")) return false;
            if (lib.find(':') != std::string::npos) {
                Warn("ASP Library Script Virtual Sub-Directory has a : in it.  It should only be "
                     "the portion below the server web root.");
                return false;
            }
            if (lib.find_first_of("\"<>%") != std::string::npos) {
                Warn("ASP Library Script Virtual Sub-Directory cannot contain quotes, <, >, % or "
                     "control characters.");
                return false;
            }
            // The separator is looked up after unixOk, which may have turned backslashes into "/".
            // "scripts\lib" ends up as "/scripts/lib/" when converted and "\scripts\lib\" when
            // not. The empty test above makes front() and back() valid.
            const char sep = Separator(lib);
            if (lib.back() != sep) lib += sep;
            if (lib.front() != sep) lib.insert(lib.begin(), sep);
            Store(13, kScriptEdit, lib);
        } else if (!StoreUrl(2, kScriptEdit, "server Script URL", true)) {
            return false;
        }
        if (!StoreUrl(10, kContentUrl, "server Content URL", true)) return false;

        std::string content = Field(kContentDir, 260);
        if (content.empty()) {
            Warn("Required server Content Directory is empty.");
            return false;
        }
        if (!unixOk(content, "Content Directory")) return false;
        // Added after the Unix check for the same reason: a converted name has to end in "/" and
        // not in a leftover backslash.
        trailing(content);
        Store(4, kContentDir, content);

        if (asp) {
            std::string project = Field(kProjectEdit, 260);
            if (project.empty()) {
                Warn("Required Project Directory is empty.");
                return false;
            }
            if (!unixOk(project, "Project Directory")) return false;
            trailing(project);
            Store(14, kProjectEdit, project);
        } else {
            std::string sub = Field(kProjectEdit, 260);
            const char sep = Separator(sub);
            const bool lead = !sub.empty() && (sub.front() == '/' || sub.front() == '\\');
            // A lone "/" counts as the leading separator alone; asking for more than one character
            // keeps it from being counted twice. "/" and "//" both leave an empty bare name and
            // are refused below.
            const bool tail = sub.size() > 1 && (sub.back() == '/' || sub.back() == '\\');
            const size_t allowed = size_t(kPerlSubMax) + (lead ? 1 : 0) + (tail ? 1 : 0);
            std::string bare = sub.substr(lead ? 1 : 0);
            if (tail && !bare.empty()) bare.pop_back();
            if (bare.empty()) {
                Warn("Required server Project sub-directory is empty.");
                return false;
            }
            // The outer separators do not count against the limit: "/" + 80 characters + "/" is 82
            // long and passes, while 81 characters without separators do not.
            if (sub.size() > allowed) {
                Warn("Server Project sub-directory is more than " + std::to_string(kPerlSubMax) +
                     " characters");
                return false;
            }
            // The loop below would refuse a colon too; testing it first gives the more exact
            // message.
            if (sub.find(':') != std::string::npos) {
                Warn("Server Project sub-directory has a : in it.  It should only be the portion "
                     "below the project root.");
                return false;
            }
            for (unsigned char c : sub)
                if (!(c < 128 && std::isalnum(c)) && c != '-' && c != '_' && c != '\\' &&
                    c != '/') {
                    Warn("Server Project sub-directory has spaces or other characters besides the "
                         "allowed alphanumeric, hyphen and/or underbar");
                    return false;
                }
            // The text keeps the bare name while the edit shows it wrapped: "surveys" is stored as
            // typed and shown as "/surveys/". A second Validate strips the separators again, so
            // they do not pile up.
            Store(3, 0, bare);
            SetItemText(kProjectEdit, sep + bare + sep);
        }
    }

    if ((web_->flagsA & WEB30_A_DONE_GOTO) && !StoreUrl(11, kDoneUrl, "Done URL", false))
        return false;

    if (!hosted) {
        std::string pwd = Field(kAdminPwd, 260);
        // Length and blanks are noted first because the warning is chosen after the characters are
        // zeroed. "abc 12345" gets the message about blanks, a password of 7 characters the one
        // about the minimum.
        const size_t len = pwd.size();
        const bool blank = pwd.find(' ') != std::string::npos;
        if (len > size_t(kAdminMax) || blank || len < size_t(kAdminMin)) {
            std::fill(pwd.begin(), pwd.end(), '\0');
            Warn(len > size_t(kAdminMax) || blank
                     ? "Administrative Password is more than " + std::to_string(kAdminMax) +
                           " characters or has embedded blanks"
                     : "An Administrative Password is required of 8 to " +
                           std::to_string(kAdminMax) + " characters and no blanks");
            return false;
        }
        Store(12, kAdminPwd, pwd);
        std::fill(pwd.begin(), pwd.end(), '\0');
    }

    // Required for hosted sites as well, hence outside the block above. A name over 200 characters
    // is cut without a message.
    std::string name = Field(kSurveyName, 200);
    if (name.empty()) {
        Warn("Required Survey Name for respondent warnings is empty.");
        return false;
    }
    Store(5, kSurveyName, name);
    return true;
}
