// Make PIN File and its Overwrite or Merge question.
#include "publish_ui/pin_dlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>
#include <string>

#include "answers/ans_db.h"
#include "answers_ui/formsel_dlg.h"
#include "app/dlg_pickers.h"
#include "appstate/appglob.h"
#include "pincodec/pin_codec.h"
#include "platform/base/files.h"
#include "platform/base/runstate.h"
#include "platform/ui/seam.h"
#include "pmlformat/pml_patt.h"
#include "project/project.h"
#include "project/projfile.h"
#include "questionnaire/pin_file.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/sc_err.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "questionnaire/scale_parse.h"
#include "resources/gdix_icons.h"
#include "util/progress.h"

namespace {

// The first two values are dialog templates, kHelpTopic is a help topic, and the rest are ids of
// controls on those two templates. The numbers must match the dialog resources, so they cannot be
// renumbered here alone.
enum : int {
    kTemplate = 1358,
    kConfirmTemplate = 1449,
    kHelpTopic = 51,
    kHelp = 9,
    kSrcSetup = 3830,
    kSecondList = 3831,
    kScaleList = 3832,
    kInput = 3833,
    kThirdList = 3834,
    kNumber = 3835,
    kDatabase = 3836,
    kComma = 3837,
    kFill = 3838,
    kOutput = 3839,
    kFormsGroup = 3840,
    kAllForms = 3841,
    kFilter = 3842,
    kFormSelCombo = 3843,
    kIns = 3844,
    kMod = 3845,
    kInputBrowse = 3846,
    kOutputBrowse = 3847,
    kAdvice = 3852,
    kTransfer = 3853,
    kIgnoreOne = 3854,
    kTab = 3857,
    kSourceLabel = 3860,
    kInputLabel = 3861,
    kNumberLabel = 3862,
    kScaleLabel = 3863,
    kMinWidthLabel = 3864,
    kSetupGroup = 5025,
    kSecondGroup = 5026,
    kStructGroup = 5027,
    kOneField = 5028,
    kNameId = 5029,
    kCombined = 5030,
    kMinWidth = 5031,
    kThirdGroup = 5033,
    kWordList = 5034,
    kIdName = 5035,
    kNoCase = 5046,
    kTargetText = 5043,
    kOverwrite = 5044,
    kMerge = 5045,
};

// Bits 9 and 10 of list_.flags hold the field structure: 0 is one field, 0x200 (1 after the shift
// by 9) is two separate fields, and 0x400 (2 after the shift) is the combined form.
constexpr uint32_t kStructMask = 0x600;
constexpr char kCaption[] = "Make Passwords";

// Shared by the whole process, not by one dialog: it is true until the note has been shown once,
// and again after MakePin_ResetNote.
bool g_noteDue = true;
// This exists for its initializer, which registers the reset during static initialization. Nothing
// reads the value, hence maybe_unused.
[[maybe_unused]] const bool g_noteForgets = pbase::RunState_OnForget(MakePin_ResetNote);

// The cut to `most` comes before the trimming, so leading blanks count against the limit: "  ab"
// with a limit of 3 becomes "  a" and then "a". Only spaces and tabs are stripped, and a text of
// nothing else gives an empty string.
std::string Trimmed(std::string s, size_t most) {
    if (s.size() > most) s.resize(most);
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// With s null only the number is passed on, so such a format must not contain a %s. A result
// longer than the buffer is cut at 1199 characters.
std::string Format(const char* fmt, long a, const char* s = nullptr) {
    char buf[1200];
    if (s)
        std::snprintf(buf, sizeof buf, fmt, a, s);
    else
        std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// The lines of a word list whose values are not PINs: a PIN is made of
// letters and digits, and fits the match scale's PIN filter or pattern when
// one is chosen. Gives up to `most` line numbers (1-based), and the count.
int32_t BadPinLines(const std::string& path, const SCALE_RCD* scale, std::vector<long>* lines,
                    size_t most) {
    std::vector<uint8_t> bytes;
    // An unreadable file counts as having no bad lines, so the caller goes on and the later load
    // has to report the problem.
    if (!pbase::ReadFileBytes(path, bytes)) return 0;
    int32_t bad = 0;
    long line = 1;
    // Set by any bad value on the current line and cleared at the line end, so a line with three
    // bad values is still counted once.
    bool lineBad = false;
    std::string value;
    // Closes the value gathered so far. An empty one is ignored, so runs of separators and blank
    // lines do no harm.
    auto endValue = [&] {
        if (value.empty()) return;
        bool ok = true;
        for (char c : value)
            ok = ok && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
        // The scale is asked only about values that already passed the letters and digits test,
        // and a result of 0 means it accepts the text.
        if (ok && scale) {
            const ANS_CHECK_OPTS opts{};
            ok = Scale_CheckAnsText(scale, value.c_str(), 0, 0, nullptr, &opts, nullptr) == 0;
        }
        if (!ok) lineBad = true;
        value.clear();
    };
    auto endLine = [&] {
        endValue();
        if (lineBad) {
            // The count goes on after the list is full, which lets the caller write "and 2 more"
            // when 12 lines are bad and 10 are listed.
            ++bad;
            if (lines->size() < most) lines->push_back(line);
        }
        lineBad = false;
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t c = bytes[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
            endLine();
            // Control characters, blanks, commas, semicolons and DEL separate values. Bytes from
            // 0x80 up are not separators: they join the value and make it fail the letters and
            // digits test.
            ++line;
        } else if (c <= ' ' || c == ',' || c == ';' || c == 0x7F) {
            endValue();
        } else {
            value += char(c);
        }
    }
    // Closes a last line that has no line end. After a final newline there is no value left, so
    // this adds nothing.
    endLine();
    return bad;
}

// The filter is the four bits 11 to 14 of the flags: 0x1000 gives 2 and 0x1800 gives 3. A null
// scale gives 0, the same as no filter.
int ScaleFilter(const SCALE_RCD* s) {
    return s ? int((s->flags >> 11) & 0xF) : 0;
}

// Scale numbers are 1-based while recs is 0-based. The result points into the project's store, so
// the caller must not free it, and it is null for a number out of range or when there is no store.
const SCALE_RCD* ProjectScale(int n) {
    QST_STORE* store = Qst_ProjectStore();
    if (!store || !store->scales || n < 1 || n > store->scales->count) return nullptr;
    return &store->scales->recs[n - 1];
}

// Ignores case. A missing question or label is simply no match.
bool LabelIs(const QST_RCD* q, const char* label) {
    const char* l = q ? Qst_GetRptLabel(q, 0, 1) : nullptr;
    return l && strcasecmp(l, label) == 0;
}

// Picks the entry whose item data is choice (the first when none).
void SelectData(pui::Control& list, int choice) {
    int pick = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetItemData(i) == choice) pick = i;
    list.SetCurSel(pick);
}

// The PIN, second and third source lists, emptied, each with its first
// entry.
void StartSourceLists(pui::Control& a, pui::Control& b, pui::Control& c) {
    for (pui::Control* l : {&a, &b, &c})
        l->ResetContent();
    // Item data 0 marks the placeholder entries. Real questions and columns start at 1, which is
    // why Run tests for values below 1.
    a.AddString("<pick one>", 0);
    b.AddString("<pick one>", 0);
    c.AddString("<none>", 0);
}

// No selection gives 0, the same as a placeholder entry, so callers need just one test for
// "nothing chosen".
int SelectedData(pui::Control& list) {
    const int i = list.GetCurSel();
    return i < 0 ? 0 : int(list.GetItemData(i));
}

} // namespace

// Run writes the new file through this pointer, so another writer can be put in its place. A
// writer gets the open file and returns 0 for success; any other value is shown as a file error.
int (*MakePin_WriteList)(const PWD_QST* list, pbase::File* out) = Pin_WritePinFile;

// True means go on. The flag is cleared before the box is shown, so a Cancel uses up the note as
// well: that call returns false, and the next one returns true without asking.
bool MakePin_NoteOnce(pui::Wnd* parent) {
    if (!g_noteDue) return true;
    g_noteDue = false;
    const std::string text =
        std::string("Note:  If your project will have email invitations and reminders then you "
                    "will ") +
        "want to use the Tessivar to generate your .pin files.\r\nPlease see " +
        "its documentation for how to smoothly weave these two software tools together." +
        "\r\n\r\nClick OK to continue your make PINs request.";
    return pui::MessageBox(parent, text, "Make Pins", pui::kMbOkCancel) == pui::kIdOk;
}

void MakePin_ResetNote() {
    g_noteDue = true;
}

// ---- Make PIN File ----

CMakePinFile::CMakePinFile(pui::Wnd* parent) : Dialog(kTemplate, parent) {
    // The list must be initialized before any handler or PresetStructure touches its flags. The
    // destructor releases it.
    Qst_InitPwdQst(&list_);
    list_.separator = ',';
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::Clicked, kHelp, [] { App_HelpTopic(kHelpTopic); });
    On(pui::Notify::Clicked, kFill, [this] { ChooseSource(Source::Fill, ','); });
    On(pui::Notify::Clicked, kWordList, [this] { ChooseSource(Source::WordList, ','); });
    On(pui::Notify::Clicked, kComma, [this] { ChooseSource(Source::Delimited, ','); });
    On(pui::Notify::Clicked, kTab, [this] { ChooseSource(Source::Delimited, '\t'); });
    // The database has no use for a separator here, so the current one is handed back unchanged.
    On(pui::Notify::Clicked, kDatabase,
       [this] { ChooseSource(Source::Database, list_.separator); });
    On(pui::Notify::Clicked, kInputBrowse, [this] { Browse(kInput, false); });
    On(pui::Notify::Clicked, kOutputBrowse, [this] { Browse(kOutput, true); });
    On(pui::Notify::Clicked, kAllForms, [this] {
        allForms_ = true;
        formSel_ = 0;
        ShowFormSelControls();
    });
    // The combo may already show an entry while formSel_ was zeroed by the All Forms button, so
    // the selection is read again here.
    On(pui::Notify::Clicked, kFilter, [this] {
        allForms_ = false;
        formSel_ = int16_t(SelectedData(Item(kFormSelCombo)));
        ShowFormSelControls();
    });
    On(pui::Notify::SelChange, kFormSelCombo, [this] {
        formSel_ = int16_t(SelectedData(Item(kFormSelCombo)));
        ShowFormSelControls();
    });
    // A positive result is the number of the selection to use from now on. The combo is filled
    // again even when the dialog gave none, and formSel_ then keeps its old value.
    On(pui::Notify::Clicked, kIns, [this] {
        const int n = FormSel_RunDlg(this, 1, 0);
        if (n > 0) formSel_ = int16_t(n);
        FillFormSels();
    });
    On(pui::Notify::Clicked, kMod, [this] {
        if (formSel_ < 1) return;
        FormSel_RunDlg(this, 2, formSel_);
        FillFormSels();
    });
    // Both structure bits are cleared before the new one is set, so the choices exclude each
    // other. The lambda captures just `this`, and each handler keeps its own copy, so it may
    // outlive the constructor.
    auto structure = [this](uint32_t bits, bool idFirst) {
        list_.flags = (list_.flags & ~kStructMask) | bits;
        idFirst_ = idFirst;
        ShowControls();
    };
    On(pui::Notify::Clicked, kOneField, [structure] { structure(0, false); });
    // This button and the next store the same 0x200. They differ only in idFirst_, which tells
    // which of the two fields is the ID.
    On(pui::Notify::Clicked, kNameId, [structure] { structure(0x200, false); });
    On(pui::Notify::Clicked, kIdName, [structure] { structure(0x200, true); });
    On(pui::Notify::Clicked, kCombined, [structure] { structure(0x400, false); });
    // One combo serves both questions and columns. The choice goes into the member that belongs to
    // the current source, so a switch to the other source and back does not lose it.
    On(pui::Notify::SelChange, kSrcSetup, [this] {
        const int v = SelectedData(Item(kSrcSetup));
        (source_ == Source::Database ? pinQst_ : pinCol_) = int16_t(v);
    });
    On(pui::Notify::SelChange, kSecondList, [this] {
        const int v = SelectedData(Item(kSecondList));
        (source_ == Source::Database ? secondQst_ : secondCol_) = int16_t(v);
    });
    On(pui::Notify::SelChange, kThirdList, [this] {
        const int v = SelectedData(Item(kThirdList));
        (source_ == Source::Database ? thirdQst_ : thirdCol_) = int16_t(v);
    });
    On(pui::Notify::SelChange, kScaleList, [this] {
        matchScale_ = int16_t(SelectedData(Item(kScaleList)));
        UpdateAvailable();
    });
}

CMakePinFile::~CMakePinFile() {
    Qst_FreePwdQst(&list_);
}

// The values are closed with the window, while the list itself stays until the destructor, so
// GetResult can still be called after the dialog has ended.
void CMakePinFile::OnDestroy() {
    Qst_ClosePwdValues(&list_, 0);
}

// Call this before the dialog is shown, since OnInitDialog sets the radio buttons from these
// members. A structure outside 0 to 2 counts as 0; 2 becomes 0x400. Any structure but 0 needs
// several columns, so it starts on the delimited source, and 0 starts on the fill source.
void CMakePinFile::PresetStructure(int structure, int idFirst) {
    const int s = structure < 0 || structure > 2 ? 0 : structure;
    list_.flags = (list_.flags & ~kStructMask) | (uint32_t(s) << 9);
    idFirst_ = s == 1 && idFirst;
    source_ = s ? Source::Delimited : Source::Fill;
    list_.separator = ',';
}

// The reverse of PresetStructure, and each pointer may be null. The path is empty after a Cancel,
// which is how the caller can tell that nothing was chosen. The ID order is reported only for
// structure 1.
void CMakePinFile::GetResult(std::string* path, int* structure, int* idFirst) const {
    const int s = int((list_.flags >> 9) & 3);
    if (path) *path = output_;
    if (structure) *structure = s;
    if (idFirst) *idFirst = s == 1 && idFirst_ ? 1 : 0;
}

bool CMakePinFile::OnInitDialog() {
    // Picks from an earlier showing are dropped before the lists are filled, because the fill
    // functions select whatever these members hold.
    matchScale_ = pinQst_ = secondQst_ = thirdQst_ = 0;
    pinCol_ = secondCol_ = thirdCol_ = 0;
    // The output starts as the PIN file beside the project's answers.
    const ANS_DB* db = Ans_ProjectDb();
    const char* folder = db ? Ans_GetDataFileFolder(db) : nullptr;
    const char* base = db ? Ans_GetDataFileBase(db) : nullptr;
    // Without both a folder and a base name no path is proposed, and Run asks for one if the box
    // is still empty.
    if (folder && *folder && base && *base)
        SetItemText(kOutput, pbase::PathJoin(folder, std::string(base) + ".pin"));
    if (source_ == Source::Delimited) {
        list_.separator = ',';
        SetInputBrowse();
        FillColumnLists();
    }
    // Comma and tab files share one source value, so the separator decides between their two
    // buttons.
    const int radio = source_ == Source::Fill       ? kFill
                      : source_ == Source::WordList ? kWordList
                      : source_ == Source::Database ? kDatabase
                      : list_.separator == '\t'     ? kTab
                                                    : kComma;
    for (int id : {kFill, kWordList, kComma, kTab, kDatabase})
        CheckItem(id, id == radio);
    Item(kIns).SetImage(GDIx_iconInsH());
    Item(kMod).SetImage(GDIx_iconModH());
    list_.valueCol = 0;
    allForms_ = true;
    formSel_ = 0;
    CheckItem(kAllForms, 1);
    CheckItem(kFilter, 0);
    FillFormSels();
    if (source_ == Source::Database) FillQuestionLists();
    // This also sets matchScale_ and the advice text, so it must follow the choice of source.
    FillScaleList();
    const int s = Structure();
    const int structRadio = s == 2   ? kCombined
                            : s == 1 ? (idFirst_ ? kIdName : kNameId)
                                     : kOneField;
    for (int id : {kOneField, kNameId, kIdName, kCombined})
        CheckItem(id, id == structRadio);
    SetItemText(kMinWidth, "0");
    CheckItem(kIgnoreOne, (list_.flags & PWD_HEADER) ? 1 : 0);
    // Comes last because visibility and group titles depend on the source, structure and ID order
    // settled above.
    ShowControls();
    return true;
}

// The source and separator are stored first, since the fill functions below read them. The source
// combos are refilled because questions and columns share them; for the fill source they are
// hidden and left alone. For the database matchScale_ keeps its value, which Run then ignores.
void CMakePinFile::ChooseSource(Source s, char separator) {
    source_ = s;
    list_.separator = separator;
    if (s == Source::Database) {
        FillQuestionLists();
    } else {
        matchScale_ = 0;
        if (s != Source::Fill) {
            SetInputBrowse();
            FillColumnLists();
        }
        FillScaleList();
    }
    ShowControls();
}

// Reads source_ and the separator, so both must be set before the call. Each filter is a list of
// pairs, label then patterns, parted by "|" and closed by "||".
void CMakePinFile::SetInputBrowse() {
    if (source_ == Source::WordList) {
        inputExt_ = "txt";
        inputFilter_ =
            "Text Files (.txt .tab .csv .asc)|*.txt;*.tab;*.csv;*.asc|All files (*.*)|*.*||";
    } else if (list_.separator == '\t') {
        inputExt_ = "tab";
        inputFilter_ = "Tab Files (.tab)|*.tab;|Text Files (.txt .csv .asc)|*.txt;*.csv;*.asc|All "
                       "files (*.*)|*.*||";
    } else {
        inputExt_ = "csv";
        inputFilter_ = "CSV Files (.csv)|*.csv|Text Files (.txt .tab .asc)|*.txt;*.tab;*.asc|All "
                       "files (*.*)|*.*||";
    }
}

void CMakePinFile::Browse(int edit, bool output) {
    pui::FileDialogArgs a;
    a.save = output;
    a.title = output ? "Output pin File" : "ASCII Input File";
    a.defaultExt = output ? "pin" : inputExt_;
    a.filter = output ? "PIN Files (.pin)|*.pin||" : inputFilter_;
    // The present text of the box is the starting name, and a cancelled file dialog leaves the box
    // as it was.
    a.fileName = GetItemText(edit);
    if (pui::FileDialog(this, a)) SetItemText(edit, a.fileName);
}

void CMakePinFile::ShowControls() {
    const bool fill = source_ == Source::Fill, words = source_ == Source::WordList;
    const bool delim = source_ == Source::Delimited, db = source_ == Source::Database;
    const bool hosting = App_HasHostingExt();
    // True for the combined form as well as for two separate fields, since both take a second
    // source.
    const bool twoFields = Structure() != 0;
    for (int id : {kSourceLabel, kSrcSetup})
        ShowItem(id, delim || db);
    for (int id : {kFormsGroup, kAllForms, kFilter, kTransfer})
        ShowItem(id, db);
    ShowFormSelControls();
    ShowItem(kIgnoreOne, delim);
    for (int id : {kInputLabel, kInput, kInputBrowse})
        ShowItem(id, words || delim);
    for (int id : {kThirdGroup, kThirdList})
        ShowItem(id, hosting);
    // With the hosting extension the third list stays visible for each source, but it can be used
    // only where there are columns or questions to pick from.
    EnableItem(kThirdList, hosting && (delim || db));
    for (int id : {kMinWidthLabel, kMinWidth})
        ShowItem(id, hosting);
    for (int id : {kNumberLabel, kNumber, kAdvice})
        ShowItem(id, fill);
    for (int id : {kScaleLabel, kScaleList})
        ShowItem(id, words || delim || fill);
    for (int id : {kStructGroup, kOneField, kNameId, kIdName, kCombined})
        ShowItem(id, delim || db);
    for (int id : {kSecondGroup, kSecondList})
        ShowItem(id, (delim || db) && twoFields);
    const char* setup = "Source Field";
    // With the fill and word list sources there is no field to pick, so the group gets a neutral
    // title. Otherwise the titles of the two groups swap with idFirst_, while the first list goes
    // on holding the PIN source.
    if (fill || words)
        setup = "Setup";
    else if (twoFields)
        setup = idFirst_ ? "ID Source Field" : "Name Source Field";
    SetItemText(kSetupGroup, setup);
    SetItemText(kSecondGroup, idFirst_ ? "Name Source Field" : "ID Source Field");
}

void CMakePinFile::ShowFormSelControls() {
    const bool on = source_ == Source::Database && !allForms_;
    for (int id : {kFormSelCombo, kIns, kMod})
        ShowItem(id, on);
    // The same condition as in the Modify handler: there must be a selection to edit.
    EnableItem(kMod, formSel_ > 0);
}

void CMakePinFile::FillFormSels() {
    // formSel_ is passed by address and may come back changed, so the Modify button is updated
    // afterwards.
    Dlg_FillFormSelCombo(&Item(kFormSelCombo), &formSel_, 0);
    ShowFormSelControls();
}

void CMakePinFile::FillQuestionLists() {
    QST_STORE* store = Qst_ProjectStore();
    // pagesQst_ remembers that the done question came from the store's own setting and not from a
    // label match below. Run passes that difference on to Pin_IndexAnswers.
    doneQst_ = store ? store->webPagesQst : 0;
    pagesQst_ = doneQst_ > 0;
    pui::Control& a = Item(kSrcSetup);
    pui::Control& b = Item(kSecondList);
    pui::Control& c = Item(kThirdList);
    StartSourceLists(a, b, c);
    for (int q = 1; q <= Qst_Count(store); ++q) {
        // PINs are text, so only questions with a written scale are offered. The item data is the
        // question number, not the position in the list.
        if (Scale_Kind(Qst_GetScale(store, q)) != SC_WRITTEN) continue;
        const QST_RCD* rcd = Qst_Get(store, q);
        char text[80];
        std::snprintf(text, sizeof text, "Q%d: ", q);
        Qst_CatRptLabelAnsi(rcd, text, 50);
        for (pui::Control* l : {&a, &b, &c})
            l->AddString(text, q);
        // The label is just a default: the first matching question is taken, and only while
        // nothing is chosen, so a user's pick survives a refill.
        if (!pinQst_ && LabelIs(rcd, "WexC_PinField")) pinQst_ = int16_t(q);
        if (!doneQst_ && LabelIs(rcd, "WexC_DoneField")) doneQst_ = int16_t(q);
    }
    SelectData(a, pinQst_);
    SelectData(b, secondQst_);
    SelectData(c, thirdQst_);
    // The transfer box starts checked whenever a done question is known, and is disabled when
    // there is none. Choosing the database source again therefore undoes an earlier uncheck.
    transferDone_ = doneQst_ > 0;
    CheckItem(kTransfer, transferDone_);
    EnableItem(kTransfer, transferDone_);
}

void CMakePinFile::FillColumnLists() {
    pui::Control& a = Item(kSrcSetup);
    pui::Control& b = Item(kSecondList);
    pui::Control& c = Item(kThirdList);
    StartSourceLists(a, b, c);
    // The file is not opened here, so a fixed 100 columns are offered whatever it holds. The item
    // data is the 1-based column number.
    for (int n = 1; n <= 100; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "Field %d", n);
        for (pui::Control* l : {&a, &b, &c})
            l->AddString(text, n);
    }
    SelectData(a, pinCol_);
    SelectData(b, secondCol_);
    SelectData(c, thirdCol_);
}

void CMakePinFile::FillScaleList() {
    pui::Control& l = Item(kScaleList);
    l.ResetContent();
    const bool fill = source_ == Source::Fill;
    // The fill source gets no "any" entry, because the count of available PINs has to come from a
    // definite scale.
    if (source_ == Source::WordList || source_ == Source::Delimited)
        l.AddString("Any Written Scale", 0);
    QST_STORE* store = Qst_ProjectStore();
    const int count = store && store->scales ? store->scales->count : 0;
    for (int n = 1; n <= count; ++n) {
        const SCALE_RCD* s = ProjectScale(n);
        if (Scale_Kind(s) != SC_WRITTEN) continue;
        const int filter = ScaleFilter(s);
        // Filters 2 and 3 qualify by themselves. Any other scale needs a pattern, and for the fill
        // source that pattern must also report digits and have 2 to 7 places; for input files any
        // pattern will do.
        bool use = filter == 2 || filter == 3;
        if (!use && s->pattern && *s->pattern) {
            int digits = 0;
            const int places = GetPatternChars(s->pattern, 1, &digits);
            use = !fill || (digits && places >= 2 && places <= 7);
        }
        if (!use) continue;
        char text[300];
        std::snprintf(text, sizeof text, "%d: %s", n, s->name ? s->name : "");
        l.AddString(text, n);
    }
    // The first entry is selected whatever was chosen before. With an empty list nothing is
    // selected, matchScale_ becomes 0, and Run then refuses any number to make.
    l.SetCurSel(l.GetCount() > 0 ? 0 : -1);
    matchScale_ = int16_t(SelectedData(l));
    UpdateAvailable();
}

void CMakePinFile::UpdateAvailable() {
    // Clears bits 2, 3 and 4 together, so that a filter flag from the previously chosen scale
    // cannot remain beside the new one.
    list_.flags &= ~uint32_t(0x1C);
    patternDigits_ = 0;
    available_ = 0;
    const SCALE_RCD* s = matchScale_ > 0 ? ProjectScale(matchScale_) : nullptr;
    if (Scale_Kind(s) == SC_WRITTEN) {
        const int filter = ScaleFilter(s);
        if (filter == 2) {
            available_ = 450000;
            list_.flags |= 0x4;
        } else if (filter == 3) {
            available_ = 11800000;
            list_.flags |= 0x8;
        } else if (s->pattern && *s->pattern) {
            int digits = 0;
            const int places = GetPatternChars(s->pattern, 1, &digits);
            if (digits && places >= 2 && places <= 8) {
                // Ten choices for each place: a pattern of 4 places gives 10 * 10 * 10 * 10 =
                // 10000 PINs.
                available_ = 1;
                for (int i = 0; i < places; ++i)
                    available_ *= 10;
                patternDigits_ = int16_t(places);
            }
        }
    }
    char text[120];
    // Below a million the figure is rounded to the nearest thousand, so 450000 shows as 450k. From
    // a million up it has one decimal, so 11800000 shows as 11.8m.
    if (available_ < 1000000)
        std::snprintf(text, sizeof text, "Best to use under 1%% of the %dk PINs available.",
                      int((available_ + 500) / 1000));
    else
        std::snprintf(text, sizeof text, "Best to use under 1%% of the %.1fm PINs available.",
                      available_ / 1e6);
    SetItemText(kAdvice, text);
}

// Returns 1 so that a caller can report and leave in one statement. Pass withPath only once Run
// has settled output_; before that it may be empty or left from an earlier try.
int CMakePinFile::Fail(const std::string& reason, bool withPath) {
    const std::string text =
        withPath ? "Unable to make the password file " + output_ + " because " + reason
                 : "Unable to make a password file because " + reason;
    pui::MessageBox(this, text, kCaption, pui::kMbOk | pui::kMbIconWarning);
    return 1;
}

// Run returns 0 when the file is written, 1 after an error and -1 when the user backed out. Only 0
// closes the dialog, so the settings stay for another try. The progress display is ended here
// because Run has many exits.
void CMakePinFile::OnOK() {
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    const int r = Run();
    if (fp && fp->IsStarted()) fp->EndFP();
    if (r == 0) EndDialog(pui::kIdOk);
}

void CMakePinFile::OnCancel() {
    // An empty path is what GetResult hands out after a Cancel, even if an earlier try had already
    // settled one.
    output_.clear();
    EndDialog(0);
}

// Works in a fixed order: check the settings, settle the output path, ask about an existing file,
// read that file when merging, gather the new PINs, then write. Nothing on disk is changed until
// the PINs are gathered and the user has agreed to any duplicates, so an exit before that leaves
// the old file as it was.
int CMakePinFile::Run() {
    MORVELL_UTIL* mu = ScUtil();
    pathRead_ = false;
    // Null both for the database source and for "Any Written Scale".
    const SCALE_RCD* scale =
        source_ != Source::Database && matchScale_ > 0 ? ProjectScale(matchScale_) : nullptr;
    int minThird = 0;
    // The box is hidden without the hosting extension, so it is not read then. Text that is no
    // number gives 0, and negative widths are raised to 0 below.
    if (App_HasHostingExt()) minThird = std::atoi(Trimmed(GetItemText(kMinWidth), 100).c_str());
    if (minThird < 0) minThird = 0;
    if (IsItemChecked(kNoCase))
        list_.flags |= PWD_NO_CASE;
    else
        list_.flags &= ~uint32_t(PWD_NO_CASE);
    const int structure = Structure();
    long toMake = 0;
    std::string input;
    switch (source_) {
    case Source::Fill:
        toMake = std::atol(Trimmed(GetItemText(kNumber), 100).c_str());
        if (toMake < 1) return Fail("number to make was not specified.", false);
        // One seventh of what the scale allows, a little under 15 per cent.
        if (toMake > available_ / 7)
            return Fail(Format("number requested is more than 15%% of the %ld available.",
                               long(available_)),
                        false);
        break;
    case Source::WordList:
    case Source::Delimited:
        input = Trimmed(GetItemText(kInput), 260);
        if (input.empty()) return Fail("ASCII input file name missing.", false);
        if (!pbase::FileExists(input)) return Fail("ASCII input file does not exist.", false);
        // A nonzero revision marks a finished PIN file, which must not be read as plain text.
        // Joining with one is done through the merge question on the output file instead.
        if (Pin_GetFileRevision(input.c_str()))
            return Fail("input file is already a PIN file.", false);
        list_.flags |= PWD_ACTIVE | PWD_FROM_FILE;
        // The list outlives a failed try, so columns from the last one are cleared first. A word
        // list keeps valueCol at 0.
        list_.secondCol = list_.thirdCol = list_.valueCol = 0;
        if (source_ == Source::Delimited) {
            if (pinCol_ < 1) return Fail("no PIN source field has been selected to export.", false);
            list_.valueCol = pinCol_;
            if (structure) {
                if (secondCol_ < 1)
                    return Fail("no second field has been selected to export.", false);
                if (secondCol_ == pinCol_)
                    return Fail("first and second fields cannot be the same.", false);
                list_.secondCol = secondCol_;
            }
        }
        list_.thirdCol = thirdCol_;
        if (IsItemChecked(kIgnoreOne))
            list_.flags |= PWD_HEADER;
        else
            list_.flags &= ~uint32_t(PWD_HEADER);
        break;
    case Source::Database:
        if (pinQst_ < 1) return Fail("no PIN source question has been selected to export.", false);
        if (structure) {
            if (secondQst_ < 1)
                return Fail("no second field question has been selected to export.", false);
            if (secondQst_ == pinQst_)
                return Fail("first and second questions cannot be the same.", false);
        }
        transferDone_ = IsItemChecked(kTransfer) != 0;
        break;
    }

    // The output path: a missing extension becomes ".pin", a missing folder
    // the user's data folder.
    std::string out = Trimmed(GetItemText(kOutput), 260);
    if (out.empty()) return Fail("output file name missing.", false);
    std::string folder = pbase::PathFolder(out), name = pbase::PathName(out);
    // "abc" and "abc." both become "abc.pin", while "abc.txt" keeps its extension.
    if (name.find('.') == std::string::npos || name.back() == '.') {
        if (name.back() == '.') name.pop_back();
        name += ".pin";
    }
    if (folder.empty()) folder = App_GetDataDir() ? App_GetDataDir() : "";
    output_ = pbase::PathJoin(folder, name);
    // The box shows the completed path, so the user sees where the file goes and a second try
    // starts from it.
    SetItemText(kOutput, output_);
    pathRead_ = true;

    // Asked once and used twice: here for the merge question, and below to choose between making a
    // backup and creating the folder.
    const bool exists = pbase::FileExists(output_);
    bool merge = false;
    if (exists) {
        CConfirmPinFile ask(&output_, this);
        const int choice = ask.DoModal();
        // A cancelled question ends the try without a message, and the dialog stays open.
        if (choice != 1 && choice != 2) return -1;
        merge = choice == 2;
    }
    if (FILE_PROGRESS* fp = Proj_GetFileProgress())
        fp->StartFP(static_cast<MV_HWND>(static_cast<pui::Wnd*>(this)), 1, "Make PIN File", "", "");

    auto fileError = [&](int code, const std::string& path) {
        Proj_FileErrorBox(this, path.c_str(), "making passwords", code, 0);
        return 1;
    };
    if (merge) {
        Qst_ClosePwdValues(&list_, 0);
        // The chosen input column is saved across the read, since reading the old file uses the
        // same list and the column is needed again when the input is loaded.
        const int16_t col = list_.valueCol;
        mu->ShoStrCpy(&list_.text, output_.c_str());
        list_.flags |= PWD_ACTIVE | PWD_FROM_FILE;
        const int rc = Pin_ReadPinFile(&list_, 1);
        list_.valueCol = col;
        if (rc) return fileError(rc, output_);
        if (mu->ErrStat_HowMany()) return 1;
        // A second field of nonzero length in the old file means its records keep the two fields
        // apart, which cannot be joined with combined ones.
        if (structure == 2 && list_.secondLongest > 0)
            return Fail("Exisiting .pin has separate first and second fields, and cannot be "
                        "converted to combined",
                        true);
    }

    int32_t record = 0;
    switch (source_) {
    case Source::Fill:
        Pin_MakePins(&list_, merge, int32_t(toMake), scale, minThird);
        if (mu->ErrStat_HowMany()) return 1; // the error watchdog shows it
        break;
    case Source::WordList:
    case Source::Delimited: {
        // Only word lists are checked beforehand, so that all bad lines can be reported together.
        // Delimited files go straight to the loader, which reports the record where it stopped.
        if (source_ == Source::WordList) {
            std::vector<long> lines;
            const int32_t bad = BadPinLines(input, scale, &lines, 10);
            if (bad > 0) {
                std::string which;
                for (size_t i = 0; i < lines.size(); ++i)
                    which += (i ? ", " : "") + std::to_string(lines[i]);
                if (bad > int32_t(lines.size()))
                    which += " and " + std::to_string(bad - int32_t(lines.size())) + " more";
                return Fail(Format("ASCII file has %ld lines that are not PINs (letters and "
                                   "digits, as the match scale takes them): lines %s",
                                   long(bad), which.c_str()),
                            true);
            }
        }
        // From here list_.text names the input file. When merging it held the output path until
        // now, so the old file must have been read before this line.
        mu->ShoStrCpy(&list_.text, input.c_str());
        const int rc = Qst_LoadPwdValues(&list_, merge, matchScale_, minThird, &record);
        if (mu->ErrStat_HowMany()) return 1;
        // Positive codes are file errors, -3 and below a structural problem, -2 a value that is
        // too long, and -1 nothing usable. An empty list counts as nothing usable too, even with a
        // good code.
        if (rc > 0) return fileError(rc, input);
        if (rc <= -3)
            return Fail(Format("ASCII file had a structural problem near record %ld", long(record)),
                        true);
        if (rc == -2)
            return Fail(Format("ASCII file has a value longer than 200 characters near record %ld",
                               long(record)),
                        true);
        if (rc == -1 || list_.count < 1)
            return Fail("ASCII input file had no usable passwords or missing requested field(s)",
                        true);
        if (list_.duplicates > 0) {
            const std::string text = "Note that the ASCII input file " + input + " had " +
                                     Format("%d duplicates which will be removed automatically",
                                            long(list_.duplicates)) +
                                     ".\r\n\r\nDo you still want to convert it to a PIN?";
            // Anything but Yes gives up this try before a file is touched.
            if (pui::MessageBox(this, text, kCaption, pui::kMbYesNo | pui::kMbIconQuestion) !=
                pui::kIdYes)
                return -1;
        }
        break;
    }
    case Source::Database: {
        // The done question is used only if the box is still checked and a question is known;
        // otherwise 0 is passed in its place.
        const bool done = transferDone_ && doneQst_ > 0;
        const int rc =
            Pin_IndexAnswers(&list_, merge, allForms_ ? 0 : formSel_, pinQst_, done ? doneQst_ : 0,
                             done && pagesQst_, structure ? secondQst_ : 0, thirdQst_, minThird);
        if (mu->ErrStat_HowMany()) return 1;
        if (rc > 0) return fileError(rc, output_);
        if (rc == -2) return Fail("a password is longer than 200 characters", true);
        if (rc == -1 || list_.count < 1)
            return Fail("Export did not generate any usable passwords", true);
        if (list_.duplicates > 0) {
            char text[300];
            std::snprintf(text, sizeof text,
                          "Database had %d duplicated passwords leaving a net output of "
                          "%d.\r\n\r\nDo you still want to convert it to a PIN?",
                          int(list_.duplicates), int(list_.count));
            if (pui::MessageBox(this, text, kCaption, pui::kMbYesNo | pui::kMbIconQuestion) !=
                pui::kIdYes)
                return -1;
        }
        break;
    }
    }

    // The former file is kept as path + ".bak" (a copy, so the PIN file
    // stays in place until the new one is whole); the new one is written
    // beside it, readable by the user only, and renamed over it.
    const std::string dir = pbase::PathFolder(output_);
    if (exists) {
        // Without a backup the old file is not replaced. The try ends here, before the new file is
        // begun.
        if (!pbase::CopyFile(output_, output_ + ".bak", true))
            return Fail("Cannot update backup of target .pin file before re-writing", true);
    } else if (!dir.empty() && !pbase::DirExists(dir)) {
        char text[600];
        std::snprintf(text, sizeof text, "PIN file directory %s does not exist -- create it?",
                      dir.c_str());
        if (pui::MessageBox(this, text, kCaption, pui::kMbYesNo | pui::kMbIconQuestion) !=
            pui::kIdYes)
            return -1;
        if (!pbase::CreateDir(dir, true)) {
            std::snprintf(text, sizeof text,
                          "Unable to create directory %s.  Possibly not a legal Windows folder "
                          "name or the disk area may not be accessible.",
                          dir.c_str());
            pui::MessageBox(this, text, kCaption, pui::kMbOk | pui::kMbIconWarning);
            return 1;
        }
    }
    pbase::File f;
    std::string temp;
    // For "x.pin" the names tried are ".x.pin.new", ".x.pin.new1" and so on to ".x.pin.new15".
    // CreateNew passes over a name already in use instead of writing into it. The temporary file
    // lies in the target's folder so that the final rename stays within one file system.
    for (int attempt = 0; attempt < 16 && !f.IsOpen(); ++attempt) {
        temp = pbase::PathJoin(dir, "." + pbase::PathName(output_) + ".new" +
                                        (attempt ? std::to_string(attempt) : std::string()));
        f.OpenPrivate(temp, pbase::OpenMode::CreateNew);
    }
    if (!f.IsOpen()) return fileError(1, output_);
    int rc = MakePin_WriteList(&list_, &f);
    // A failed flush must count as an error before the rename, or an incomplete file could take
    // the place of the old one. The close below happens in either case, ahead of the rename or the
    // delete.
    if (rc == 0 && !mu->ErrStat_HowMany() && !f.Flush()) rc = 7;
    f.Close();
    if (rc == 0 && !mu->ErrStat_HowMany() && !pbase::ReplaceFile(temp, output_)) rc = 1;
    if (rc || mu->ErrStat_HowMany()) {
        // On failure the temporary file is removed and the error returned. An error held only in
        // the error status gets no box here, because rc is then 0.
        pbase::DeleteFile(temp);
        return rc ? fileError(rc, output_) : 1;
    }
    char text[600];
    std::snprintf(text, sizeof text, "Successfully wrote %d PINs to the file %s.", int(list_.count),
                  output_.c_str());
    pui::MessageBox(this, text, kCaption, pui::kMbOk);
    return 0;
}

// ---- the Overwrite or Merge question ----

CConfirmPinFile::CConfirmPinFile(const std::string* target, pui::Wnd* parent)
    : Dialog(kConfirmTemplate, parent), target_(target) {}

bool CConfirmPinFile::OnInitDialog() {
    // target_ is only a pointer, so the caller's string must live as long as this dialog. Run
    // passes its own output_ and shows the dialog at once.
    SetItemText(kTargetText, "Target file: " + (target_ ? *target_ : std::string()));
    // Neither choice is preset, so a hasty OK cannot overwrite or merge; OnOK insists on one.
    CheckItem(kOverwrite, 0);
    CheckItem(kMerge, 0);
    return true;
}

// Run compares these results: 1 is overwrite and 2 is merge. With neither checked the dialog stays
// open after the message.
void CConfirmPinFile::OnOK() {
    if (IsItemChecked(kOverwrite))
        EndDialog(1);
    else if (IsItemChecked(kMerge))
        EndDialog(2);
    else
        pui::MessageBox(this, "Please select Overwrite or Merge function", "Make PIN",
                        pui::kMbOk | pui::kMbIconWarning);
}

void CConfirmPinFile::OnCancel() {
    // Any result other than 1 or 2 makes Run give up the try.
    EndDialog(0);
}
