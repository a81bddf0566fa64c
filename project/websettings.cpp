/*
 * Builds, copies, frees, reads and writes the web survey settings record together with the blocks
 * it owns. Reading goes from Web_ReadSettings, which picks the form by record size and revision,
 * through ReadBody for the blocks that follow, to PostProcess, which brings older settings up to
 * the current mode. Web_WriteSettings must put the blocks out in the order ReadBody takes them.
 * Most steps look at the utility object's pending error and stop there, leaving what was built so
 * far attached to the record so that Doc_FreeWebSettings can release it.
 */
#include "project/websettings.h"

#include <cstring>
#include <string>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "project/docsettings.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "tiles/rcd_block.h"
#include "tiles/textblock.h"

using namespace projutil;
using pbase::LoadI16;
using pbase::LoadU32;

namespace {

// Source codes handed to Refuse, Fail, Report and Leave, so that an error tells which routine
// raised it.
enum : uint16_t {
    kSrcNew = 0x34B1,
    kSrcInit = 0x34B2,
    kSrcTexts = 0x34B3,
    kSrcButtons = 0x34B4,
    kSrcRptLogin = 0x34B5,
    kSrcFree = 0x34B6,
    kSrcDetach = 0x34B7,
    kSrcReset = 0x34B8,
    kSrcCopy = 0x34B9,
    kSrcRead = 0x34BA,
    kSrcSkip = 0x34BB,
    kSrcPageRec = 0x34BC,
    kSrcProtect = 0x34BD,
};

// Flag word A's run-time bits: the pages laid out (the layout's page tops and
// breaks valid) and bit 25. Cleared on reading and never stored.
constexpr uint32_t kRunTimeA = WEB_A_LAID_OUT | (1u << 25);

// The login fields revision 3005 kept in the flag words: access (A bits
// 18-21), the ID question (B bits 0-11), the name question (C bits 15-26)
// and two more option groups (C bits 27-29, A bits 29-30). A reader drops
// them; the conversion of that revision takes them from the stored words.
constexpr uint32_t kOldLoginA = (15u << 18) | (3u << 29);
constexpr uint32_t kOldLoginB = 0xFFFu;
constexpr uint32_t kOldLoginC = (0xFFFu << 15) | (7u << 27);
// Bits a reader does not keep either: flag word C bit 31 (the throttle
// texts in force), flag word D bits 11-31 and its converted mark.
constexpr uint32_t kUnkeptC = kOldLoginC | (1u << 31);
constexpr uint32_t kUnkeptD = ~0x7FFu | WEB_D_CONVERTED;
// Where the stored words those conversions read stand.
enum : size_t { kAtFlagsA = 4, kAtFlagsB = 8, kAtOldReports = 188, kAtFlagsC = 204 };

MORVELL_UTIL* U() {
    return DocSet_Util();
}

template <typename T> T* Dup(const T* src) {
    return static_cast<T*>(DocSet_Dup(src));
}

void SetText(char* dst, const char* text, size_t n) {
    // The whole field is cleared first, so the text always ends in a zero and no old bytes are
    // left behind it to reach the file.
    std::memset(dst, 0, n);
    std::strncpy(dst, text, n - 1);
}

// The 26 button texts: captions 1-13, then their descriptions 14-26.
const char* const kButtonTexts[WEB_BUTTON_TEXTS] = {
    "Start",
    "Resume",
    "Next >>",
    "<< Back",
    "Finish Later",
    "Completed",
    "Send Answers",
    "<< Back",
    "Finish Later",
    "Continue Now",
    "Resume",
    "New Survey",
    "Show Report",
    "Begin the survey",
    "Continue where you left off",
    "Go to next page",
    "Go to previous page",
    "Keep partial answers to resume later",
    "",
    "Done, send finished answers",
    "Go to previous page",
    "Save answers to resume later",
    "Immediate return to survey",
    "Continue where you left off",
    "Start a blank new survey",
    "Display the selected report",
};

// A default text and its position in the notices list. Positions without a row here have no
// default wording.
struct NOTICE {
    int pos;
    const char* text;
};
const NOTICE kNotices[] = {
    {6, "The access code below is missing or not valid.  Please re-type it and click the button "
        "again."},
    {7, "This access code has been used to complete a survey already.  Please contact your "
        "survey administrator."},
    {8, "One or more of the answers below is not usable.  Scan down for one or more "
        "explanations in this same color."},
    {15, "If you are going to be completing this survey later from this computer please "
         "bookmark this page or add it to your favorites."},
    {17, "Welcome back!  Please check the page below and proceed with the survey."},
    {19, "We have received a completed survey from this computer or link and those answers "
         "have been sent on for processing.  A new survey can be started below if you wish."},
    {23, "The partially completed survey from this computer or link has expired.  Here is a "
         "blank page 1 to start again."},
    {24, "We have a survey in progress for this computer or link -- would you like to continue "
         "that survey where you left off or start a blank new one?"},
    {34, "After you send the answers you cannot go back to review or edit them.\r\n\r\nOK to "
         "send?"},
    {35, "All slots for the _SERVER_SET_SVY_TITLE survey are busy at the moment.  Please try "
         "again in a few minutes."},
    {36, "Invalid Login to the _SERVER_SET_SVY_TITLE survey.  Please contact your survey "
         "administrator for assistance."},
    {37, "The _SERVER_SET_SVY_TITLE survey has encountered an error (_SERVER_SET_ERR_CODE). "
         "Please contact your survey administrator for assistance."},
    {38, "The _SERVER_SET_SVY_TITLE survey is temporarily unavailable for maintenance.  Please "
         "try again later."},
    {39, "The _SERVER_SET_SVY_TITLE survey has not started yet.  Please try again later."},
    {40, "The _SERVER_SET_SVY_TITLE survey has closed.  Thank you for your interest."},
    {41, "A survey is in process with this login code -- please either click to continue or set "
         "different code for new."},
    {42, "This login code does not match the survey to be continued -- please correct it or "
         "start a new survey to enter a different login code."},
    {44, "The _SERVER_SET_SVY_TITLE reports are temporarily unavailable for maintenance.  "
         "Please try again later."},
    {45, "The _SERVER_SET_SVY_TITLE reports are not available yet.  Please try again later."},
    {46, "The _SERVER_SET_SVY_TITLE reports are no longer available.  Thank you for your "
         "interest."},
};
const char kResumeAnywhere[] =
    "\r\n\r\nYou can also re-enter from any other computer using your personal access code "
    "_SERVER_SET_RID which you might want to write down.";
constexpr int kNoticeCount = 48;
// The 3.0 site's administrator password is held and stored protected, as a
// server site's is (Site_ProtectPassword).
constexpr int kAdminPwdNotice = 12;

// The notices with the administrator password protected when it is still
// clear (an older file's, or one set by code): a copy, or null when the
// list can be taken as it is. When the key cannot be had the list stays as
// it is, and with mustProtect set 0xD005 is reported: a write then fails,
// a read keeps the clear text until a save can protect it.
PACKEDSTR* ProtectedNotices(const PACKEDSTR* notices, bool mustProtect) {
    const char* pwd = PACKEDSTR::GetStr(notices, kAdminPwdNotice);
    // An empty password or one already protected needs no work, and null tells the caller to use
    // the list it has.
    if (!pwd || !*pwd || Site_IsProtected(pwd)) return nullptr;
    std::string prot;
    if (!Site_ProtectPassword(pwd, &prot)) {
        if (mustProtect) Report(U(), kSrcProtect, 0xD005);
        return nullptr;
    }
    // Only the copy is changed. The caller owns it and must either free it after use or put it in
    // place of the old list.
    PACKEDSTR* copy = static_cast<PACKEDSTR*>(DocSet_Dup(notices));
    if (copy) ReplaceStrIdxPS(&copy, prot.c_str(), kAdminPwdNotice);
    return copy;
}

int LoginAccess(const LOGIN_REC* l) {
    // The access code takes bits 11-14 of the login's flags; a missing login counts as access 0.
    return l ? int((l->flags >> 11) & 15) : 0;
}

// A block read into a holder of the caller's type.
template <typename T> int ReadInto(TILE_RCDIO& io, T** field, uint32_t* cs) {
    void* h = nullptr;
    // The field receives the block even when the read fails, so whatever was allocated belongs to
    // the record and is freed with it.
    int rc = io.ReadBlock(&h, cs);
    *field = static_cast<T*>(h);
    return rc;
}

// The page record's owned blocks: a pointer at 0 and a 3 x 3 table at 4.
constexpr int kPageRecBlocks = 10;
// Slots are read and written byte-wise: records in heap blocks are only
// 4-byte aligned.
void* GetSlot(const void* rec, int i) {
    void* p;
    std::memcpy(&p, static_cast<const uint8_t*>(rec) + sizeof(void*) * size_t(i), sizeof p);
    return p;
}
void SetSlot(void* rec, int i, void* p) {
    std::memcpy(static_cast<uint8_t*>(rec) + sizeof(void*) * size_t(i), &p, sizeof p);
}

// The blocks of a page record inside a larger block (the page list's).
void FreeRecSlots(MORVELL_UTIL* u, void* rec) {
    // Each slot takes back the result of FreeBlk, so the record does not go on holding the address
    // of a freed block.
    for (int i = 0; i < kPageRecBlocks && !Pending(u); i++)
        SetSlot(rec, i, FreeBlk(u, GetSlot(rec, i)));
}

void* CopyPageRec(const void* src) {
    if (!src) return nullptr;
    MORVELL_UTIL* u = U();
    void* d = DocSet_Dup(src);
    // A block too small for ten pointers has no slot table to follow and is returned as a plain
    // byte copy.
    if (!d || Size(u, d) < long(sizeof(void*) * kPageRecBlocks)) return d;
    // The byte copy still shares its blocks with the source. Each slot gets a copy of its own, as
    // otherwise freeing both records would free the same blocks twice.
    for (int i = 0; i < kPageRecBlocks; i++)
        SetSlot(d, i, DocSet_Dup(GetSlot(src, i)));
    return d;
}

} // namespace

void Web_SetSurveyMode(WEB_SETTINGS* w, int mode) {
    // The mode takes bits 21-25 of flag word B. Only its low five bits are used, so the
    // neighbouring fields are not touched.
    w->flagsB = (w->flagsB & ~(31u << 21)) | (uint32_t(mode & 31) << 21);
}

// ---- Codec ----

// The stored layout, one description for the reader, the writer and the
// layout listing. The pointer places are zero and a reader leaves the
// record's own (the reader's record starts cleared). Flag word A's run-time
// bits are stored as a reader sets them, so a save before the pages are laid
// out and one after give the same bytes.
template <class IO> void Fields(IO& io, WEB_SETTINGS& w) {
    static const char* const kSubmit[3] = {"submit[0]", "submit[1]", "submit[2]"};
    static const char* const kReset[3] = {"reset[0]", "reset[1]", "reset[2]"};
    // The order and width of these calls are the file format itself. A field added, removed or
    // moved here shifts the places after it for reading and writing alike.
    io.Zero("util", 4);
    io.At(kAtFlagsA);
    io.FlagBits("flagsA", w.flagsA, {.runTime = kRunTimeA, .unkept = kOldLoginA});
    io.At(kAtFlagsB);
    io.UnkeptBits("flagsB", w.flagsB, kOldLoginB);
    // Six captions of 21 bytes start at 12, so the next field stands at 12 + 6 * 21 = 138, as the
    // name spare138 records.
    for (int i = 0; i < 3; i++)
        io.Text(kSubmit[i], w.submit[i]);
    for (int i = 0; i < 3; i++)
        io.Text(kReset[i], w.reset[i]);
    io.U16("spare138", w.spare138);
    io.Zero("buttonTexts", 4);
    io.U32("oldBackground", w.oldBackground);
    io.I16("width", w.width);
    io.I16("breakCount", w.breakCount);
    io.Zero("breaks", 4);
    io.I16("topSpace", w.topSpace);
    io.RunTime("runtime158", w.runtime158);
    io.I16("questionCount", w.questionCount);
    io.U16("spare162", w.spare162);
    io.ZeroTo("texts", 180); // notices, question texts and flags
    io.U32("errorColour", w.errorColour);
    io.U32("infoColour", w.infoColour);
    io.At(kAtOldReports);
    io.RunTime("oldReportCount", w.oldReportCount);
    io.U16("spare190", w.spare190);
    io.RunTime("runtime192", w.runtime192);
    io.Zero("pageTops", 4);
    io.Zero("sites", 4);
    io.At(kAtFlagsC);
    io.UnkeptBits("flagsC", w.flagsC, kUnkeptC);
    io.Zero("runtime208", 4);
    io.I16("pipeInCount", w.pipeInCount);
    io.U16("spare214", w.spare214);
    io.RunTime("runtime216", w.runtime216);
    io.I16("pipeOutCount", w.pipeOutCount);
    io.U16("spare222", w.spare222);
    io.RunTime("runtime224", w.runtime224);
    io.Zero("textPipeOut", 4);
    io.Zero("pageList", 4);
    io.UnkeptBits("flagsD", w.flagsD, kUnkeptD);
    io.I16("sideSpace", w.sideSpace);
    io.I16("bgPicture", w.bgPicture);
    io.U32("bgColour", w.bgColour);
    io.ZeroTo("parts", 464); // header, footer, logins, pipes
    // The 3005 records end at field borders like this one: a record of 464 bytes stops just before
    // launchCount, and one of 488 just before rptOption. FormOf depends on these places.
    io.I16("launchCount", w.launchCount);
    io.U16("spare466", w.spare466);
    io.ZeroTo("lists", 488); // launch list, completion texts and passes
    io.U32("rptOption", w.rptOption);
    io.ZeroTo("reports", WEB_SETTINGS_SIZE); // reports, report logins and layouts
}

void Web_Encode(const WEB_SETTINGS& w, uint8_t* o) {
    pbase::WriteFields(o, WEB_SETTINGS_SIZE, w);
}

void Web_Decode(const uint8_t* in, WEB_SETTINGS& w) {
    // ReadFields leaves the pointer members alone, so without this they would hold whatever was in
    // memory and later be freed.
    std::memset(&w, 0, sizeof w);
    pbase::ReadFields(in, WEB_SETTINGS_SIZE, w);
}

namespace {
// The block of per-question flag words that follows the settings' texts.
using WEB_QST_FLAGS = RcdFlagWords<uint16_t, pbase::FlagRules{.runTime = uint16_t(~WEB_QST_FLAGS_STORED)}>;
} // namespace

std::string Web_Layouts() {
    return pbase::LayoutText<WEB_SETTINGS>("WEB_SETTINGS", WEB_SETTINGS_SIZE) +
           pbase::LayoutText<WEB_QST_FLAGS>("WEB_QST_FLAGS");
}

// ---- Creation and defaults ----

int Web_NewSettings(WEB_SETTINGS** out) {
    MORVELL_UTIL* u = U();
    int rc = 0;
    // The record is filled in before its parts are made, since Web_InitSettings clears the
    // pointers to them. Each later step is skipped once an error is pending, and Leave reports
    // that error.
    WEB_SETTINGS* w = DocSet_NewRecord(kSrcNew, out, 0, &rc);
    if (!w) return rc;
    Web_InitSettings(w);
    if (!Pending(u)) DOCSET_VIA(w->header, HdrFtr_New(&via_, 0));
    if (!Pending(u)) DOCSET_VIA(w->footer, HdrFtr_New(&via_, 1));
    if (!Pending(u)) Web_AddReportLogin(w);
    return Leave(u, kSrcNew);
}

// Puts a record into its starting state. The record must own nothing on entry, because clearing it
// drops the pointers without freeing their blocks.
int Web_InitSettings(WEB_SETTINGS* w) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return TopErr(u);
    if (!w) return Fail(u, kSrcInit, 0xD003);
    std::memset(w, 0, sizeof *w);
    w->util = u;
    w->flagsA = (1u << 8) | WEB_A_NO_NA_BUTTON;
    w->width = 760;
    // The count kept here is what PostProcess later compares with the question store to tell
    // whether the per-question flags still fit.
    w->questionCount = int16_t(Qst_Count(Qst_ProjectStore()));
    w->errorColour = 0x0000FF;
    w->infoColour = 0xFF0000;
    w->flagsD = 1u << 9;
    w->sideSpace = 10;
    w->rptOption = 3;
    // This must follow the clearing, since only empty captions and notices are filled.
    Doc_WebDefaultTexts(w);
    Web_SetButtonTexts(w, 0);
    return Leave(u, kSrcInit);
}

// Fills the gaps in the captions and notices and leaves any wording already there. That is why it
// can run on a new record and again on each record read from a file.
int Doc_WebDefaultTexts(WEB_SETTINGS* w) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcTexts)) return TopErr(u);
    if (!w) return Fail(u, kSrcTexts, 0xD003);
    struct CAPTION {
        char* field;
        const char* text;
    };
    // The first and third reset captions get no default and stay empty.
    for (CAPTION c : {CAPTION{w->submit[0], "Start"}, CAPTION{w->submit[1], "Send Answers"},
                      CAPTION{w->submit[2], "Finished"}, CAPTION{w->reset[1], "Clear All"}})
        if (!c.field[0]) SetText(c.field, c.text, 21);
    PACKEDSTR* list = w->notices;
    const int access = LoginAccess(w->login);
    for (const NOTICE& n : kNotices) {
        const char* have = PACKEDSTR::GetStr(list, n.pos);
        if (have && *have) continue;
        std::string text = n.text;
        // The extra sentence is added only at the moment notice 15 is filled in, and only for
        // access 5 to 7. Changing the access afterwards does not change a notice that already has
        // text.
        if (n.pos == 15 && access >= 5 && access <= 7) text += kResumeAnywhere;
        ReplaceStrIdxPS(&list, text.c_str(), n.pos);
        if (Pending(u)) break;
    }
    // The list holds every position the publishing pages edit.
    if (!Pending(u) && PACKEDSTR::Count(list) < kNoticeCount)
        ReplaceStrIdxPS(&list, "", kNoticeCount - 1);
    // ReplaceStrIdxPS works through the address of the local pointer, so the list it leaves must
    // be stored back, also when an error ended the loop early.
    w->notices = list;
    return Leave(u, kSrcTexts);
}

// Gives the record its button texts. Without upgrade the list is replaced by the defaults. With it
// a list of 9 or more rows keeps its wording and gets only the missing rows.
int Web_SetButtonTexts(WEB_SETTINGS* w, int upgrade) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcButtons)) return TopErr(u);
    if (!w) return Fail(u, kSrcButtons, 0xD003);
    PACKEDSTR* list = w->buttonTexts;
    const int n = PACKEDSTR::Count(list);
    // A missing list, or one with fewer than 9 rows, is not worth extending and is replaced even
    // when upgrade is set.
    if (!upgrade || !list || n < 9) {
        list = FreeBlk(u, list);
        Create(&list, int(WEB_BUTTON_TEXTS), int(sizeof(char*)), kButtonTexts);
        w->flagsA = (w->flagsA & ~(3u << 23)) | WEB_A_DEFAULT_BUTTONS;
    } else if (n == 24) {
        // A list of 24 is 12 captions followed by 12 descriptions. Inserting caption 13 first
        // moves the descriptions to rows 14-25, so the last description then belongs at row 26; in
        // the other order the row numbers would not fit.
        InsertStrPS(&list, kButtonTexts[12], 13);
        InsertStrPS(&list, kButtonTexts[25], 26);
    } else if (n <= 12) {
        // The rows after the last one held, each at its own number.
        for (int row = n + 1; row <= int(WEB_BUTTON_TEXTS) && !Pending(u); row++)
            InsertStrPS(&list, kButtonTexts[row - 1], row);
    }
    w->buttonTexts = list;
    return Leave(u, kSrcButtons);
}

// Gives new settings one report login and one activity report. Both first slots must be empty; if
// either is filled the call changes nothing and returns 0.
int Web_AddReportLogin(WEB_SETTINGS* w) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRptLogin)) return TopErr(u);
    if (!w) return Fail(u, kSrcRptLogin, 0xD003);
    if (w->rptLogins[0] || w->reports[0]) return 0;
    LOGIN_REC* l = nullptr;
    if (int rc = Doc_NewLoginRec(&l, 0, 1)) return rc;
    // The login is attached before anything else can fail, so an early return leaves it with the
    // settings and not without an owner.
    w->rptLogins[0] = l;
    // The password comes from the secure random source; it is kept for the
    // server's login check and shown only where the user asks to see it.
    char pwd[6];
    if (!Login_MakeReportPassword(pwd)) return Fail(u, kSrcRptLogin, 0xD011);
    // Access 2 is set in bits 11-14, the same field that LoginAccess reads.
    l->flags = (l->flags & ~(15u << 11)) | (2u << 11) | LOGIN_SHOW_CODE;
    // The texts pointer goes through a local, since the call may leave a different block there,
    // and it is stored back at once.
    PACKEDSTR* texts = l->texts;
    ReplaceStrIdxPS(&texts, "Enter password (all letters)", 1);
    l->texts = texts;
    Login_SetPwdValue(l, (1u << 0) | (1u << 8), pwd);
    // The description is shown in lists: it names the kind, not the value.
    l->description = DupStr(u, "Uses password");
    l->name = DupStr(u, "reports");
    std::memset(pwd, 0, sizeof pwd);
    if (Pending(u)) return Leave(u, kSrcRptLogin);

    WEB_RPT* r = nullptr;
    if (int rc = WebRpt_New(&r)) return rc;
    w->reports[0] = r;
    // The content kind in bits 0-2 becomes 2, so this is not a report of question entries, which
    // would be kind 1.
    r->flags = (r->flags & ~7u) | 2u | (1u << 3);
    r->kind = 1;
    r->name = DupStr(u, "Activity Report");
    r->heading = DupStr(u, "Respondent activity to date:");
    return Leave(u, kSrcRptLogin);
}

// ---- Freeing, detaching ----

int PageRec_FreeParts(void* rec) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPageRec)) return TopErr(u);
    if (!rec) return 0;
    // A block smaller than ten pointers cannot be a page record, so its bytes are not taken for
    // pointers.
    if (Size(u, rec) < long(sizeof(void*) * kPageRecBlocks)) return 0;
    FreeRecSlots(u, rec);
    return Leave(u, kSrcPageRec);
}

int PageRec_Free(void** holder) {
    MORVELL_UTIL* u = U();
    if (!holder || !*holder) return 0;
    // If a part could not be freed, the record itself stays in the holder, so the blocks it still
    // names are not lost.
    if (int rc = PageRec_FreeParts(*holder)) return rc;
    *holder = FreeBlk(u, *holder);
    return Leave(u, kSrcPageRec);
}

int Web_FreePageList(WEB_SETTINGS* w) {
    if (!w || !w->pageList) return 0;
    MORVELL_UTIL* u = U();
    PAGE_LIST* l = w->pageList;
    // The page records are the page formatter's; their blocks go first.
    long recs = Size(u, l->pageRecs) / long(PAGE_REC_SIZE);
    for (long i = 0; i < recs && !Pending(u); i++)
        FreeRecSlots(u, l->pageRecs + i * long(PAGE_REC_SIZE));
    PAGE_LIST* h = l;
    int rc = PageList_Free(&h);
    // PageList_Free works on a local holder, so the field takes what it left there, whether or not
    // the call succeeded.
    w->pageList = h;
    return rc;
}

// Frees the settings and what they own, parts first and the record last. When an error comes up on
// the way, the record stays in the holder with the parts not yet reached. A null record is not an
// error.
int Doc_FreeWebSettings(WEB_SETTINGS** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFree)) return TopErr(u);
    if (!holder) return Fail(u, kSrcFree, 0xD002);
    WEB_SETTINGS* w = *holder;
    if (!w) return 0;
    w->pageTops = FreeBlk(u, w->pageTops);
    w->printSplit = FreeBlk(u, w->printSplit);
    w->buttonTexts = FreeBlk(u, w->buttonTexts);
    w->notices = FreeBlk(u, w->notices);
    w->questionTexts1 = FreeBlk(u, w->questionTexts1);
    w->questionTexts2 = FreeBlk(u, w->questionTexts2);
    w->questionFlags = FreeBlk(u, w->questionFlags);
    w->breaks = FreeBlk(u, w->breaks);
    // The slots may have gaps, so the whole array is walked and not only its filled front.
    for (int i = 0; i < WEB_REPORTS && !Pending(u); i++)
        if (w->reports[i]) DOCSET_VIA(w->reports[i], Doc_FreeWebRpt(&via_));
    for (int i = 0; i < WEB_RPT_LOGINS && !Pending(u); i++) {
        if (w->rptLogins[i]) DOCSET_VIA(w->rptLogins[i], Login_Free(&via_));
        if (!Pending(u)) DOCSET_VIA(w->rptLayouts[i], PageRec_Free(&via_));
    }
    if (!Pending(u)) DOCSET_VIA(w->sites, Site_FreeAll(&via_));
    // All pipe slots are visited whatever the stored counts say, so a pipe beyond a wrong count is
    // freed too.
    for (int i = 0; i < WEB_PIPES && !Pending(u); i++)
        DOCSET_VIA(w->pipeIn[i], Pipe_FreeHeld(&via_));
    for (int i = 0; i < WEB_PIPES && !Pending(u); i++)
        DOCSET_VIA(w->pipeOut[i], Pipe_FreeHeld(&via_));
    if (!Pending(u)) DOCSET_VIA(w->textPipeOut, Pipe_FreeHeld(&via_));
    if (!Pending(u)) Web_FreePageList(w);
    if (!Pending(u)) DOCSET_VIA(w->header, HdrFtr_Free(&via_));
    if (!Pending(u)) DOCSET_VIA(w->footer, HdrFtr_Free(&via_));
    if (!Pending(u)) DOCSET_VIA(w->login, Login_Free(&via_));
    if (!Pending(u)) DOCSET_VIA(w->login2, Login_Free(&via_));
    // The record must outlive its parts: freeing it while an error is pending would lose the
    // pointers to those still held.
    if (Pending(u)) return Leave(u, kSrcFree);
    w->launch = FreeBlk(u, w->launch);
    w->completeText = FreeBlk(u, w->completeText);
    w->passComplete = FreeBlk(u, w->passComplete);
    w->incompleteText = FreeBlk(u, w->incompleteText);
    w->passIncomplete = FreeBlk(u, w->passIncomplete);
    *holder = FreeBlk(u, w);
    return Leave(u, kSrcFree);
}

// Clears each owning pointer without freeing it. It is meant for a fresh byte copy, whose pointers
// still belong to the source; on a record that owns its blocks it would lose them. A pointer
// member added to WEB_SETTINGS needs a line here as well.
int Web_DetachOwned(WEB_SETTINGS* w) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDetach)) return TopErr(u);
    if (!w) return Fail(u, kSrcDetach, 0xD003);
    w->buttonTexts = nullptr;
    w->breaks = nullptr;
    w->notices = nullptr;
    w->questionTexts1 = w->questionTexts2 = nullptr;
    w->questionFlags = nullptr;
    w->pageTops = nullptr;
    w->printSplit = nullptr;
    w->printedPages = 0;
    w->sites = nullptr;
    w->runtime208 = nullptr;
    w->textPipeOut = nullptr;
    w->pageList = nullptr;
    w->header = w->footer = nullptr;
    w->login = w->login2 = nullptr;
    for (int i = 0; i < WEB_PIPES; i++)
        w->pipeIn[i] = w->pipeOut[i] = nullptr;
    for (int i = 0; i < WEB_REPORTS; i++)
        w->reports[i] = nullptr;
    for (int i = 0; i < WEB_RPT_LOGINS; i++) {
        w->rptLogins[i] = nullptr;
        w->rptLayouts[i] = nullptr;
    }
    w->launch = nullptr;
    w->completeText = nullptr;
    w->passComplete = nullptr;
    w->incompleteText = nullptr;
    w->passIncomplete = nullptr;
    return 0;
}

// Takes the settings back to an unpublished state: the publish fields in the flag words are
// cleared and the sites are freed.
int Web_ResetPublish(WEB_SETTINGS* w) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReset)) return TopErr(u);
    if (!w) return Fail(u, kSrcReset, 0xD003);
    // Flag word C keeps bits 0-8, 13-14 and 27-31.
    w->flagsC &= 0x1FFu | (3u << 13) | (31u << 27);
    w->flagsA &= ~((7u << 13) | (15u << 18) | (3u << 23));
    w->flagsA |= WEB_A_DEFAULT_BUTTONS;
    // Only bits 12-17 and 29-31 are kept, so the survey mode in bits 21-25 becomes 0 too. A caller
    // that wants a mode must set it after this call.
    w->flagsB &= (63u << 12) | (7u << 29);
    DOCSET_VIA(w->sites, Site_FreeAll(&via_));
    return Leave(u, kSrcReset);
}

// ---- Deep copy ----

int Doc_CopyWebSettings(const WEB_SETTINGS* src, WEB_SETTINGS** holder, int keep) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopy)) return TopErr(u);
    if (!holder) return Fail(u, kSrcCopy, 0xD002);
    // With no source there is nothing to copy, and the holder keeps whatever it had.
    if (!src) return 0;
    WEB_SETTINGS* w = Dup(src);
    if (!w) return Leave(u, kSrcCopy);
    // This must come before the first error can be met: until then the copy points at the source's
    // blocks, and freeing it would free those.
    Web_DetachOwned(w);
    w->util = u;
    *holder = w;
    // The copy is already in the holder, so if a later step fails the caller can free the
    // unfinished copy like any other record.
    w->buttonTexts = Dup(src->buttonTexts);
    w->notices = Dup(src->notices);
    w->questionTexts1 = Dup(src->questionTexts1);
    w->questionTexts2 = Dup(src->questionTexts2);
    w->questionFlags = Dup(src->questionFlags);
    for (int i = 0; i < WEB_REPORTS && !Pending(u); i++)
        DOCSET_VIA(w->reports[i], WebRpt_Copy(src->reports[i], &via_));
    for (int i = 0; i < WEB_RPT_LOGINS && !Pending(u); i++) {
        DOCSET_VIA(w->rptLogins[i], Login_Copy(src->rptLogins[i], &via_));
        // Report layouts are results of page formatting. They are carried over only with keep and
        // otherwise stay null from the detaching.
        if (keep) w->rptLayouts[i] = CopyPageRec(src->rptLayouts[i]);
    }
    if (!Pending(u)) DOCSET_VIA(w->sites, Site_CopyAll(src->sites, &via_));
    for (int i = 0; i < WEB_PIPES && !Pending(u); i++)
        DOCSET_VIA(w->pipeIn[i], Pipe_Copy(src->pipeIn[i], &via_));
    for (int i = 0; i < WEB_PIPES && !Pending(u); i++)
        DOCSET_VIA(w->pipeOut[i], Pipe_Copy(src->pipeOut[i], &via_));
    if (!Pending(u)) DOCSET_VIA(w->textPipeOut, Pipe_Copy(src->textPipeOut, &via_));
    // Without keep the copy has no page tops, so it must not claim to be laid out. With keep, page
    // tops and breaks are copied only when the source's laid-out bit says they are valid.
    if (!keep) {
        w->flagsA &= ~WEB_A_LAID_OUT;
    } else if (src->flagsA & WEB_A_LAID_OUT) {
        w->pageTops = Dup(src->pageTops);
        w->breaks = DocSet_Dup(src->breaks);
    }
    if (!Pending(u) && src->pageList) {
        DOCSET_VIA(w->pageList, PageList_Copy(src->pageList, &via_));
        // The list points back to the field that holds it. After the copy that must be this
        // record's field and not the source's.
        if (w->pageList) w->pageList->holder = &w->pageList;
        if (w->pageList && !keep) w->pageList->pageRecs = FreeBlk(u, w->pageList->pageRecs);
        // Kept page records get copies of their blocks: the byte copy of the
        // block shares them with the source.
        if (w->pageList && keep && w->pageList->pageRecs) {
            uint8_t* recs = w->pageList->pageRecs;
            const long n = Size(u, recs) / long(PAGE_REC_SIZE);
            for (long r = 0; r < n && !Pending(u); r++)
                for (int i = 0; i < kPageRecBlocks; i++) {
                    void* rec = recs + r * long(PAGE_REC_SIZE);
                    SetSlot(rec, i, DocSet_Dup(GetSlot(rec, i)));
                }
        }
    }
    if (!Pending(u)) DOCSET_VIA(w->header, HdrFtr_Copy(src->header, &via_));
    if (!Pending(u)) DOCSET_VIA(w->footer, HdrFtr_Copy(src->footer, &via_));
    if (!Pending(u)) DOCSET_VIA(w->login, Login_Copy(src->login, &via_));
    if (!Pending(u)) DOCSET_VIA(w->login2, Login_Copy(src->login2, &via_));
    if (!Pending(u)) {
        // The launch block counts only together with a launchCount above 0, the same rule the
        // writer follows.
        if (src->launchCount > 0) w->launch = Dup(src->launch);
        w->completeText = Dup(src->completeText);
        w->passComplete = Dup(src->passComplete);
        w->incompleteText = Dup(src->incompleteText);
        w->passIncomplete = Dup(src->passIncomplete);
    }
    return Leave(u, kSrcCopy);
}

// ---- File form ----

int Web_WriteReports(const WEB_SETTINGS* w, TILE_RCDIO& io, uint32_t* cs) {
    // Each slot is written, filled or empty, because no count or slot number goes with it.
    // Web_ReadReports reads the same numbers of slots in the same order, so changing either array
    // size changes the file format.
    for (int i = 0; i < WEB_REPORTS; i++)
        if (int rc = WebRpt_Write(w->reports[i], io, cs)) return rc;
    for (int i = 0; i < WEB_RPT_LOGINS; i++)
        if (int rc = Login_Write(w->rptLogins[i], io, cs)) return rc;
    return 0;
}

int Web_ReadReports(WEB_SETTINGS* w, TILE_RCDIO& io, uint32_t* cs) {
    for (int i = 0; i < WEB_REPORTS; i++)
        if (int rc = DOCSET_VIA(w->reports[i], WebRpt_Read(&via_, io, cs))) return rc;
    for (int i = 0; i < WEB_RPT_LOGINS; i++)
        if (int rc = DOCSET_VIA(w->rptLogins[i], Login_Read(io, &via_, cs))) return rc;
    return 0;
}

// Reads past the reports of revisions 3003 to 3005, whose contents are not kept, so that the next
// read starts at the right block. A later revision is refused with 0xD005.
int Web_SkipOldReports(int reportCount, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    const int rev = io.Revision();
    if (rev > 3005) return Fail(u, kSrcSkip, 0xD005);
    // Reads one block. It is freed at once unless the caller asks for it, in which case the caller
    // must free it.
    auto skip = [&](void** keepBlock) {
        void* h = nullptr;
        int rc = io.ReadBlock(&h, cs);
        if (keepBlock)
            *keepBlock = h;
        else
            FreeBlk(u, h);
        return rc;
    };
    void* entries = nullptr;
    int rc = skip(&entries);
    const long n = reportCount > 0 ? reportCount : 0;
    const long have = Size(u, entries) / 48;
    // In revision 3005 each 48-byte entry is followed by three blocks, an item block, and one
    // block per item. Two entries with 3 and 0 items take 1 + (3 + 1 + 3) + (3 + 1 + 0) = 12
    // blocks in all.
    if (!rc && rev == 3005 && entries && have >= n) {
        for (long i = 0; i < n && !rc; i++) {
            for (int k = 0; k < 3 && !rc; k++)
                rc = skip(nullptr);
            void* items = nullptr;
            if (!rc) rc = skip(&items);
            // The item count stands at byte 24 of the entry; the items themselves are 12 bytes
            // each.
            uint32_t count = LoadU32(static_cast<const uint8_t*>(entries) + 48 * i + 24);
            long itemsHeld = Size(u, items) / 12;
            FreeBlk(u, items);
            // An item count beyond the item block is a damaged file.
            if (!rc && long(count) > itemsHeld) rc = 3;
            for (uint32_t k = 0; k < count && !rc; k++)
                rc = skip(nullptr);
        }
    } else if (!rc && entries) {
        rc = skip(nullptr);
    }
    FreeBlk(u, entries);
    return rc;
}

namespace {

// The older pipe form: a list as one block of 60-byte records, each followed
// by its blocks.
int ReadPipeArray(DATA_PIPE** slots, int16_t* count, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    void* block = nullptr;
    int rc = io.ReadBlock(&block, cs);
    long n = Size(u, block) / long(DATA_PIPE_SIZE_OLD);
    // The block must be a whole number of 60-byte records and no more than the slots can take: 180
    // bytes are three pipes, while 190 bytes give file code 3.
    if (!rc && (Size(u, block) % long(DATA_PIPE_SIZE_OLD) || n > WEB_PIPES)) rc = 3;
    *count = 0;
    for (long i = 0; i < n && !rc; i++) {
        // The older record is shorter than the current one. The zeros after it stand for the
        // fields it did not have.
        uint8_t rec[DATA_PIPE_SIZE] = {};
        std::memcpy(rec, static_cast<const uint8_t*>(block) + i * long(DATA_PIPE_SIZE_OLD),
                    DATA_PIPE_SIZE_OLD);
        DATA_PIPE* p = AllocBlk<DATA_PIPE>(u, long(sizeof(DATA_PIPE)));
        if (!p) {
            rc = 13;
            break;
        }
        Pipe_Decode(rec, *p);
        p->util = u;
        // Flag bits 14 and 15 are dropped, and the name, which this form did not store, gets a
        // fixed text.
        p->flags &= 0xFFFF & ~(3u << 14);
        SetText(p->name, "Untitled", sizeof p->name);
        // The pipe goes into its slot and is counted before its parts are read, so a failure among
        // the parts leaves it where the settings can free it.
        slots[i] = p;
        *count = int16_t(i + 1);
        rc = Pipe_ReadParts(p, io, cs);
    }
    FreeBlk(u, block);
    return rc;
}

// Reads the older form's text pipe, a single record followed by its parts. An empty block means
// that there is no such pipe and is not an error.
int ReadOldTextPipe(DATA_PIPE** holder, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    void* block = nullptr;
    int rc = io.ReadBlock(&block, cs);
    long size = Size(u, block);
    if (rc || !block) {
        FreeBlk(u, block);
        return rc;
    }
    // A shorter record is accepted and filled up with zeros; a longer one is damaged and would not
    // fit the buffer below.
    if (size > long(DATA_PIPE_SIZE)) {
        FreeBlk(u, block);
        return 3;
    }
    uint8_t rec[DATA_PIPE_SIZE] = {};
    std::memcpy(rec, block, size_t(size));
    FreeBlk(u, block);
    DATA_PIPE* p = AllocBlk<DATA_PIPE>(u, long(sizeof(DATA_PIPE)));
    if (!p) return 13;
    Pipe_Decode(rec, *p);
    p->util = u;
    p->flags &= 0xFFFF & ~(3u << 14);
    SetText(p->name, "Untitled", sizeof p->name);
    *holder = p;
    return Pipe_ReadParts(p, io, cs);
}

} // namespace

// Reads the input pipes, the output pipes and then the text pipe. With perPipe the counts come
// from the settings record and the pipes are stored singly; otherwise each list is one block and
// its size gives the count.
int Web_ReadPipes(WEB_SETTINGS* w, TILE_RCDIO& io, int perPipe, uint32_t* cs) {
    if (!perPipe) {
        DATA_PIPE* ins[WEB_PIPES] = {};
        DATA_PIPE* outs[WEB_PIPES] = {};
        int16_t nIn = 0, nOut = 0;
        int rc = ReadPipeArray(ins, &nIn, io, cs);
        if (!rc) rc = ReadPipeArray(outs, &nOut, io, cs);
        // The pipes are handed over before rc is looked at, so those read before a failure are
        // owned by the settings and not lost.
        for (int i = 0; i < WEB_PIPES; i++) {
            w->pipeIn[i] = ins[i];
            w->pipeOut[i] = outs[i];
        }
        w->pipeInCount = nIn;
        w->pipeOutCount = nOut;
        if (!rc) rc = DOCSET_VIA(w->textPipeOut, ReadOldTextPipe(&via_, io, cs));
        return rc;
    }
    // The counts come from the file and steer the loops over fixed arrays, so they are checked
    // before the first slot is touched.
    if (w->pipeInCount < 0 || w->pipeInCount > WEB_PIPES || w->pipeOutCount < 0 ||
        w->pipeOutCount > WEB_PIPES)
        return 3;
    for (int i = 0; i < w->pipeInCount; i++)
        if (int rc = DOCSET_VIA(w->pipeIn[i], Pipe_Read(&via_, io, cs))) return rc;
    for (int i = 0; i < w->pipeOutCount; i++)
        if (int rc = DOCSET_VIA(w->pipeOut[i], Pipe_Read(&via_, io, cs))) return rc;
    return DOCSET_VIA(w->textPipeOut, Pipe_Read(&via_, io, cs));
}

// Writes the record and then its blocks in a fixed order that ReadBody follows without any
// markers. A null settings pointer is written as one empty block, which Web_ReadSettings takes as
// no settings.
int Web_WriteSettings(const WEB_SETTINGS* w, TILE_RCDIO& io, uint32_t* cs) {
    if (!w) return io.WriteBlock(nullptr, cs);
    uint8_t rec[WEB_SETTINGS_SIZE];
    Web_Encode(*w, rec);
    int rc = DocSet_WriteRecord(io, rec, int(sizeof rec), cs);
    // The protected copy goes to the file while the settings in memory stay as they are, since
    // they are const here.
    PACKEDSTR* notices = rc ? nullptr : ProtectedNotices(w->notices, true);
    // If the password could not be protected, an error is pending and becomes the result, so the
    // loop below does not write the notices.
    if (!rc && Pending(U())) rc = TopErr(U());
    const void* lists[4] = {w->buttonTexts, notices ? notices : w->notices, w->questionTexts1,
                            w->questionTexts2};
    for (const void* b : lists)
        if (!rc) rc = io.WriteBlock(b, cs);
    if (!rc) rc = RcdBlock_Write<WEB_QST_FLAGS>(U(), io, w->questionFlags, cs);
    FreeBlk(U(), notices);
    if (!rc) rc = Web_WriteReports(w, io, cs);
    // The form of a survey that is not paged ends here. ReadBody makes the same test on the mode
    // it has read from the record.
    if (rc || !Web_IsPagedMode(Web_SurveyMode(w))) return rc;

    // An empty block still holds the place of missing sites, because the reader expects one block
    // or more at this point.
    if (!w->sites)
        rc = io.WriteBlock(nullptr, cs);
    else
        rc = Site_WriteAll(w->sites, io, cs);
    for (int i = 0; i < w->pipeInCount && !rc; i++)
        rc = Pipe_Write(w->pipeIn[i], io, cs);
    for (int i = 0; i < w->pipeOutCount && !rc; i++)
        rc = Pipe_Write(w->pipeOut[i], io, cs);
    if (!rc) rc = Pipe_Write(w->textPipeOut, io, cs);
    if (!rc) rc = PageList_Write(w->pageList, io, cs);
    if (!rc) rc = HdrFtr_Write(w->header, io, cs);
    if (!rc) rc = HdrFtr_Write(w->footer, io, cs);
    if (!rc) rc = Login_Write(w->login, io, cs);
    if (!rc) rc = Login_Write(w->login2, io, cs);
    // The list is stored only when it is counted, and an empty block takes its place otherwise.
    if (!rc) rc = io.WriteBlock(w->launchCount > 0 ? w->launch : nullptr, cs);
    if (!rc) rc = TextBlock_Write(io, w->completeText, cs);
    if (!rc) rc = io.WriteBlock(w->passComplete, cs);
    if (!rc) rc = TextBlock_Write(io, w->incompleteText, cs);
    if (!rc) rc = io.WriteBlock(w->passIncomplete, cs);
    return rc;
}

namespace {

// Which parts of the file form follow a record of a given form.
struct WEB_FORM {
    // Set by FormOf from size and revision. ReadBody and PostProcess use these marks to know what
    // follows the record and which values still need converting.
    bool current = false;
    bool form40 = false;   // the 188-byte record
    bool perPipe = false;  // pipes stored one by one
    bool pageList = false; // a page list is in the record
    bool specials = true;  // its entry block has the five special pages
    bool hdrFtr = false;
    bool logins = false;
    bool launch = false;
    bool rptOption = false;
    bool sideSpaces = true; // the side spaces are in the record
    // What older revisions' conversions take from stored words a reader
    // drops: the login fields of 3005 and the report count of 3003-3005.
    uint32_t storedA = 0, storedB = 0, storedC = 0;
    int16_t oldReports = 0;
};

// The form of a record of size bytes at revision rev: 0, or the file code.
int FormOf(long size, int rev, WEB_FORM* f) {
    // From revision 3006 on, a record may be up to 4 bytes longer than the current size and still
    // counts as current; the extra bytes are not used.
    if (size == long(WEB_SETTINGS_SIZE) ||
        (rev >= 3006 && size > long(WEB_SETTINGS_SIZE) && size <= long(WEB_SETTINGS_SIZE) + 4)) {
        f->current = f->perPipe = f->pageList = f->hdrFtr = f->logins = f->launch = f->rptOption =
            true;
        return 0;
    }
    if (rev <= 3002 && size == long(WEB_SETTINGS_SIZE_40)) {
        f->form40 = true;
        return 0;
    }
    if (rev <= 3005 && (size == 212 || size == 216)) {
        f->sideSpaces = false;
        return 0;
    }
    if (rev == 3005) {
        // The sizes run from longest to shortest and fall through, since a longer record has all
        // that a shorter one has. Size 464 sets perPipe, logins, hdrFtr and pageList; size 488
        // sets launch as well, and 492 also rptOption.
        switch (size) {
        case 232:
            f->sideSpaces = false;
            return 0;
        case 236:
            f->pageList = true;
            f->specials = false;
            f->sideSpaces = false;
            return 0;
        case 492:
            f->rptOption = true;
            [[fallthrough]];
        case 488:
            f->launch = true;
            [[fallthrough]];
        case 464:
            f->perPipe = true;
            [[fallthrough]];
        case 264:
            f->logins = true;
            [[fallthrough]];
        case 256:
            f->hdrFtr = f->pageList = true;
            return 0;
        default:
            break;
        }
    }
    // An unknown size gives code 3 from revision 3006 on and code 12 for the revisions before it.
    return rev >= 3006 ? 3 : 12;
}

// The 4.0 record: flag words at 0 and 4, the submit captions at 8 and the
// reset captions at 71, the page background at 132, the survey width at 136
// and the question count at 148. Its page background stays in flag word A
// bits 0-2 and at 144 for the move into the document.
void From40(const uint8_t* in, WEB_SETTINGS& w) {
    std::memset(&w, 0, sizeof w);
    const uint32_t a = LoadU32(in), b = LoadU32(in + 4);
    // These bits of the second stored word, 8-9 and 13-17, move into flag word A at the same
    // positions. The first word adds its bits 0-2 and 7.
    const uint32_t keepB = (3u << 8) | (7u << 13) | (1u << 16) | (1u << 17);
    w.flagsA = (a & 7u) | (a & (1u << 7)) | (b & keepB);
    for (int i = 0; i < 3; i++) {
        // Only 20 of the 21 bytes are copied. The last one stays zero from the clearing above, so
        // a caption that fills its field still ends properly.
        std::memcpy(w.submit[i], in + 8 + 21 * i, 20);
        std::memcpy(w.reset[i], in + 71 + 21 * i, 20);
    }
    w.oldBackground = LoadU32(in + 132);
    w.width = LoadI16(in + 136);
    w.questionCount = LoadI16(in + 148);
}

// The login fields that revision 3005 kept in the web settings' flag words.
void MoveOldLoginFields(WEB_SETTINGS* w, const WEB_FORM& f, const QST_STORE* store) {
    LOGIN_REC* l = w->login;
    if (!l) return;
    // The access code moves from bits 18-21 of the stored word to bits 11-14 of the login's flags:
    // access 5 is 0x140000 there and 0x2800 here.
    uint32_t access = (f.storedA >> 18) & 15;
    l->flags = (l->flags & ~(15u << 11)) | (access << 11);
    l->nameQuestion = int16_t((f.storedC >> 15) & 0xFFF);
    l->idQuestion = int16_t(f.storedB & 0xFFF);
    l->flags = (l->flags & ~(7u << 16)) | (((f.storedC >> 27) & 7) << 16);
    l->flags = (l->flags & ~(3u << 19)) | (((f.storedA >> 29) & 3) << 19);
    if (!l->pwd) Login_SetPwdValue(l, 0, nullptr);
    // The question store's password question becomes the login's.
    const PWD_QST* q = store ? store->pwd : nullptr;
    // A password question that is neither active nor set to a question number is not taken over.
    if (q && ((q->flags & PWD_ACTIVE) || q->question > 0)) Login_TakePwdQst(l, q);
}

// Reads the blocks after the record, in the order in which they were written. The steps taken
// depend on the form, the revision and the survey mode, and a step wrongly left out or added would
// make the later reads take the wrong blocks. The result is 0 or a code, with what was read so far
// left in the settings.
int ReadBody(WEB_SETTINGS* w, const WEB_FORM& f, TILE_RCDIO& io, WEB_READ_LINK* link,
             uint32_t* cs) {
    MORVELL_UTIL* u = U();
    const int rev = io.Revision();
    const int mode = Web_SurveyMode(w);
    const bool paged = Web_IsPagedMode(mode);

    int rc = 0;
    // Files before revision 3003 have no button text block, so PostProcess supplies the texts for
    // them.
    if (rev >= 3003) rc = DOCSET_VIA(w->buttonTexts, ReadInto(io, &via_, cs));
    if (!rc) rc = DOCSET_VIA(w->notices, ReadInto(io, &via_, cs));
    if (!rc) rc = DOCSET_VIA(w->questionTexts1, ReadInto(io, &via_, cs));
    if (!rc) rc = DOCSET_VIA(w->questionTexts2, ReadInto(io, &via_, cs));
    if (!rc) rc = DOCSET_VIA(w->questionFlags, ReadInto(io, &via_, cs));
    if (rc) return rc;
    if (!RcdBlock_Take<WEB_QST_FLAGS>(u, w->questionFlags)) return 3;
    // The lists are checked before their strings are used for the first time, which happens just
    // below when the password is looked up.
    for (const void* list :
         {static_cast<const void*>(w->buttonTexts), static_cast<const void*>(w->notices),
          static_cast<const void*>(w->questionTexts1), static_cast<const void*>(w->questionTexts2)})
        if (!DocSet_ValidPackedStr(list)) return 3;
    if (PACKEDSTR* prot = ProtectedNotices(w->notices, false)) {
        FreeBlk(u, w->notices);
        w->notices = prot;
    }
    if (Pending(u)) return TopErr(u);
    // Turns old bits 4 and 5 into a publish format in bits 13-15 and the inverse of bit 5 in bit
    // 16. A word of 0x10 becomes 0x14000: format 2 and bit 16 set. PostProcess reads the format,
    // and it also fills the notices up to 48, so the count tested here is only meaningful before
    // it runs.
    if (rev <= 2919 && PACKEDSTR::Count(w->notices) < kNoticeCount) {
        uint32_t a = w->flagsA;
        uint32_t format = (a & (1u << 4)) ? 2u : 1u;
        a = (a & ~(1u << 16)) | ((a & (1u << 5)) ? 0u : 1u << 16);
        a = (a & ~(7u << 13)) | (format << 13);
        w->flagsA = a & ~((1u << 4) | (1u << 5));
    }
    // PostProcess tests these bits when it picks a mode for format 2, so they must be gone by then
    // for the older revisions.
    if (rev < 3003) w->flagsB &= ~(7u << 18);

    if (f.current)
        rc = Web_ReadReports(w, io, cs);
    else if (rev >= 3003 && rev <= 3005)
        rc = Web_SkipOldReports(f.oldReports, io, cs);
    if (rc) return rc;

    // Sites follow only in paged surveys from revision 3005 on. Without them, bits 9-12 of flag
    // word C are cleared.
    if (rev >= 3005 && paged && !f.form40)
        rc = DOCSET_VIA(w->sites, Site_ReadBlock(&via_, io, cs));
    else
        w->flagsC &= ~(15u << 9);
    if (rc) return rc;

    if (paged && !f.form40) {
        if ((rc = Web_ReadPipes(w, io, f.perPipe, cs))) return rc;
        if (f.pageList) {
            if ((rc =
                     DOCSET_VIA(w->pageList, PageList_ReadForm(io, &via_, f.specials ? 1 : 0, cs))))
                return rc;
            PAGE_LIST* l = w->pageList;
            if (l) {
                // The list's back pointer must name the field that now holds it, as in the deep
                // copy.
                l->holder = &w->pageList;
                l->cells = nullptr;
                l->pageRecs = nullptr;
                if (link) link->pageCount = l->pages;
                // In modes up to 15 a list not yet marked is searched for role bits. The first
                // page loses its own; from page 2 on, pages without role bits lose bit 13, until a
                // page that has them sets the mark and ends the search.
                if (mode <= 15 && !(l->flags & PAGELIST_EXPLICIT_ROLES)) {
                    if (PAGE_ENTRY* e = PageList_GetPage(l, 1)) e->flags &= ~3u;
                    for (int p = 2; p <= l->pages; p++) {
                        PAGE_ENTRY* e = PageList_GetPage(l, p);
                        if (!e) break;
                        if (e->flags & 3) {
                            l->flags |= PAGELIST_EXPLICIT_ROLES;
                            break;
                        }
                        e->flags &= ~(1u << 13);
                    }
                }
                // When the caller passes the body tiles, a page list that does not agree with them
                // counts as a damaged file.
                if (link && link->body && !PageList_CheckTiles(l, link->body, l->pages)) return 3;
            }
        }
    } else if (mode != WEB_MODE_PERL && !paged) {
        // Reached by surveys that are neither paged nor in the Perl mode.
        w->flagsD |= WEB_D_CONVERTED;
    }

    if (paged && f.hdrFtr) {
        if ((rc = DOCSET_VIA(w->header, HdrFtr_Read(io, &via_, cs)))) return rc;
        if ((rc = DOCSET_VIA(w->footer, HdrFtr_Read(io, &via_, cs)))) return rc;
        // Which of the two a record is follows from its place in the file, whatever its stored
        // flag says.
        if (w->header) w->header->flags &= ~HDRFTR_FOOTER;
        if (w->footer) w->footer->flags |= HDRFTR_FOOTER;
    }
    if (paged && f.logins) {
        if ((rc = DOCSET_VIA(w->login, Login_Read(io, &via_, cs)))) return rc;
        if ((rc = DOCSET_VIA(w->login2, Login_Read(io, &via_, cs)))) return rc;
        // In this revision the access code and question numbers still stood in the settings' flag
        // words, so they are moved once the login exists.
        if (rev == 3005)
            MoveOldLoginFields(w, f,
                               link ? static_cast<const QST_STORE*>(link->qstStore) : nullptr);
    }
    if (paged && f.launch) {
        rc = DOCSET_VIA(w->launch, ReadInto(io, &via_, cs));
        if (!rc) rc = DOCSET_VIA(w->completeText, ReadInto(io, &via_, cs));
        if (!rc) rc = DOCSET_VIA(w->passComplete, ReadInto(io, &via_, cs));
        if (!rc) rc = DOCSET_VIA(w->incompleteText, ReadInto(io, &via_, cs));
        if (!rc) rc = DOCSET_VIA(w->passIncomplete, ReadInto(io, &via_, cs));
        if (rc) return rc;
        // The count stands in the record and the entries in a block of their own. A count the
        // block cannot cover would lead later readers past its end.
        if (w->launchCount < 0 ||
            long(w->launchCount) * long(WEB_LAUNCH_ENTRY_SIZE) > Size(u, w->launch))
            return 3;
    } else {
        // Without a launch block the count is set to 0, so the writer and the deep copy do not
        // look for one.
        w->launchCount = 0;
    }
    return 0;
}

} // namespace

// Brings settings of an older mode to the present one. Modes below 8 other than Perl and modes 8
// to 12 become WEB_MODE_NEW; the remaining modes keep their number.
void Web_TakeCurrentMode(WEB_SETTINGS* w, int mode, WEB_READ_LINK* link) {
    MORVELL_UTIL* u = U();
    // Every web survey ends with its logins, header and footer.
    if (!w->login && !Pending(u)) DOCSET_VIA(w->login, Doc_NewLoginRec(&via_, 1, 0));
    if (!w->login2 && !Pending(u)) DOCSET_VIA(w->login2, Doc_NewLoginRec(&via_, 0, 0));
    if (!w->header && !Pending(u)) DOCSET_VIA(w->header, HdrFtr_New(&via_, 0));
    if (!w->footer && !Pending(u)) DOCSET_VIA(w->footer, HdrFtr_New(&via_, 1));
    if (mode < 8 && mode != WEB_MODE_PERL) {
        // Mode 5 keeps its publish settings and the others lose theirs. The reset also clears the
        // mode bits, so the new mode is set after it.
        if (mode != 5) Web_ResetPublish(w);
        Web_SetSurveyMode(w, WEB_MODE_NEW);
        // Only a width of exactly 600 is changed; another width is left as the user has it.
        if (w->width == 600) {
            w->width = 760;
            w->sideSpace = 10;
        }
        if (link) link->webFonts = 1;
    } else if (mode >= 8 && mode <= 12) {
        Web_SetSurveyMode(w, WEB_MODE_NEW);
        w->flagsC &= ~(1u << 12);
    }
}

namespace {

// Converts what has been read, in an order that matters: tests on old values come before the
// defaults that overwrite them, and the publish format is turned into a mode before
// Web_TakeCurrentMode acts on that mode.
void PostProcess(WEB_SETTINGS* w, const WEB_FORM& f, int rev, WEB_READ_LINK* link) {
    MORVELL_UTIL* u = U();
    int mode = Web_SurveyMode(w);
    if (mode != WEB_MODE_PERL) w->flagsD |= WEB_D_REBUILD_PAGES;
    // Per-question flags of older forms.
    const long words = Size(u, w->questionFlags) / 2;
    // This looks at rptOption as stored. It must run before a 0 is replaced by 3 further down, or
    // records that still need the conversion would be passed over.
    if (!((f.current || f.rptOption) && w->rptOption != 0 && Web_IsPagedMode(mode))) {
        for (long i = 0; i < words; i++) {
            const uint16_t v = w->questionFlags[i];
            // Bits 3 and 4 become the inverse of bits 2 and 1, and bit 0 is cleared. A word of 5
            // has bit 2 set and bit 1 clear, so it becomes 4 + 16 = 20.
            const uint16_t bit3 = (v & 4) ? 0 : 8, bit4 = (v & 2) ? 0 : 16;
            w->questionFlags[i] = uint16_t((v & ~(8 | 16 | 1)) | bit3 | bit4);
        }
    }
    // The flags go by question number, so they are useless when the store holds a different number
    // of questions. They are then dropped and the loss is marked in flag word A. Without a link
    // there is nothing to compare with, and only the revision decides.
    const int storeCount = link ? link->questionCount : w->questionCount;
    if (storeCount != w->questionCount || rev < 2914) {
        w->questionFlags = FreeBlk(u, w->questionFlags);
        w->flagsA |= WEB_A_TESTS_DROPPED;
    }
    Doc_WebDefaultTexts(w);
    if (rev <= 3002) {
        w->errorColour = 0x0000FF;
        w->infoColour = 0xFF0000;
        if (!w->buttonTexts) Web_SetButtonTexts(w, 0);
        w->flagsA &= ~(15u << 18);
    }
    if (w->rptOption == 0) w->rptOption = 3;
    // An older publish format becomes a survey mode.
    const uint32_t format = (w->flagsA >> 13) & 7;
    // Format 1 becomes the Perl mode and format 2 becomes mode 5, 6 or 4; a higher format resets
    // the publish settings. Format 2 with bit 26 set gives mode 5, the one older mode whose
    // publish settings Web_TakeCurrentMode leaves in place.
    if (format) {
        if (format == 2) {
            if (w->flagsA & (1u << 26))
                mode = 5;
            else if ((w->flagsB & (7u << 18)) && mode >= 4 && mode <= 22)
                mode = 6;
            else
                mode = 4;
            Web_SetSurveyMode(w, mode);
        } else if (format == 1) {
            mode = WEB_MODE_PERL;
            Web_SetSurveyMode(w, mode);
        } else {
            Web_ResetPublish(w);
            mode = 0;
        }
        // The old format is removed once converted, so that saving and reading the settings again
        // does not convert them a second time.
        w->flagsA &= ~((7u << 13) | (1u << 26));
        w->flagsC &= ~(15u << 9);
    }
    // Before revision 3004 the page background was kept here. It is handed to the caller through
    // the link, with kinds outside 2 to 4 turned into 1 and a colour given only for kind 4, and
    // then cleared from the settings.
    if (rev < 3004) {
        int kind = int(w->flagsA & 7);
        if (link) {
            link->backgroundKind = kind >= 2 && kind <= 4 ? kind : 1;
            if (kind == 4) link->ownColour = w->oldBackground;
            link->setBackground = 1;
        }
        w->flagsA &= ~7u;
        w->oldBackground = 0;
    }
    if (w->flagsA & (3u << 23)) w->flagsA = (w->flagsA & ~(3u << 23)) | WEB_A_DEFAULT_BUTTONS;

    Web_TakeCurrentMode(w, mode, link);
    // Lists shorter than the present 26 rows are extended, keeping the wording they have wherever
    // Web_SetButtonTexts allows it.
    if (PACKEDSTR::Count(w->buttonTexts) < int(WEB_BUTTON_TEXTS)) Web_SetButtonTexts(w, 1);
}

} // namespace

// Reads settings of any known form into a new record. An empty block gives a null holder and code
// 0. After a failure in the body the holder has the partly read settings, and the caller must free
// them.
int Web_ReadSettings(WEB_SETTINGS** holder, TILE_RCDIO& io, WEB_READ_LINK* link, uint32_t* cs) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRead)) return TopErr(u);
    if (!holder) return Fail(u, kSrcRead, 0xD002);
    *holder = nullptr;
    // A page count of -1 tells the caller that no page list was read.
    if (link) link->pageCount = -1;
    const int rev = io.Revision();
    void* block = nullptr;
    int rc = io.ReadBlock(&block, cs);
    if (rc || !block) {
        FreeBlk(u, block);
        return rc;
    }
    long size = Size(u, block);
    if (rev > 3007 && size > long(WEB_SETTINGS_SIZE) && size <= long(WEB_SETTINGS_SIZE) + 4)
        size = long(WEB_SETTINGS_SIZE);
    WEB_FORM form;
    if ((rc = FormOf(size, rev, &form))) {
        FreeBlk(u, block);
        return rc;
    }
    // Shorter records are filled up with zeros, so fields added later read as 0: a record of 264
    // bytes has a launchCount of 0.
    uint8_t rec[WEB_SETTINGS_SIZE] = {};
    std::memcpy(rec, block,
                size_t(size < long(WEB_SETTINGS_SIZE) ? size : long(WEB_SETTINGS_SIZE)));
    FreeBlk(u, block);
    WEB_SETTINGS* w = AllocBlk<WEB_SETTINGS>(u, long(sizeof(WEB_SETTINGS)));
    if (!w) return Leave(u, kSrcRead);
    if (form.form40) {
        From40(rec, *w);
    } else {
        Web_Decode(rec, *w);
        // Web_Decode drops these login bits, so they are taken from the raw bytes while those are
        // still at hand.
        form.storedA = LoadU32(rec + kAtFlagsA);
        form.storedB = LoadU32(rec + kAtFlagsB);
        form.storedC = LoadU32(rec + kAtFlagsC);
        form.oldReports = LoadI16(rec + kAtOldReports);
    }
    if (size < 216) w->pipeInCount = 0;
    if (size < 224) w->pipeOutCount = 0;
    if (!form.sideSpaces) w->sideSpace = 10;
    // A 0 here marks the option as not stored. PostProcess relies on it and puts the default in
    // afterwards.
    if (!form.rptOption) w->rptOption = 0;
    w->util = u;
    *holder = w;
    // In the older form the pipe counts come from the pipe blocks themselves, so those in the
    // record are not used.
    if (!form.current && !form.perPipe) w->pipeInCount = w->pipeOutCount = 0;

    if ((rc = ReadBody(w, form, io, link, cs))) return rc;
    PostProcess(w, form, rev, link);
    if (Pending(u)) return Leave(u, kSrcRead);
    return 0;
}

// ---- Page lists and the body tiles ----

int32_t* Doc_BodyTilePagePtr(const TILE_LIST* body, int n) {
    // Tile numbers start at 1. The result points into the tile itself, so writing through it moves
    // the tile to another page; null means the tile has no page of its own.
    if (!body || n < 1 || n > body->count || !body->tiles) return nullptr;
    // The count is not trusted alone: the block must really reach as far as tile n.
    if (Size(U(), body->tiles) < long(n) * long(sizeof(TILE_SLOT))) return nullptr;
    void* rcd = body->tiles[n - 1].rcd;
    if (!rcd) return nullptr;
    int kind = Tile_RcdKind(rcd);
    if (kind == 1) return &static_cast<TILE_PAGE_GRAPHIC*>(rcd)->pos.page;
    // Kinds 2 to 5 are all read through TILE_QHEAD, so their records must keep the page at the
    // same place.
    if (kind >= 2 && kind <= 5) return &static_cast<TILE_QHEAD*>(rcd)->pos.page;
    return nullptr;
}

// The caller's page is left as it was when the tile has none, so the answer must be checked or the
// variable set beforehand.
bool Doc_BodyTilePage(const TILE_LIST* body, int n, int* page) {
    const int32_t* p = Doc_BodyTilePagePtr(body, n);
    if (p) *page = *p;
    return p != nullptr;
}

// Compares a page list with the pages of the body tiles; 1 means that no disagreement was found. A
// missing list, or a document with fewer pages than its last tile needs, gives 0.
int PageList_CheckTiles(const PAGE_LIST* l, const TILE_LIST* body, int docPages) {
    if (!l) return 0;
    const int count = body ? body->count : 0;
    int last = 1;
    if (count > 0 && !Doc_BodyTilePage(body, count, &last)) last = 1;
    if (docPages < last) return 0;
    // With no page count, or with one that differs from the list's, the entries are not compared
    // and the answer is 1.
    if (docPages == 0 || docPages != l->pages) return 1;
    if (count == 0) {
        const PAGE_ENTRY* e = PageList_GetPage(l, 1);
        // An empty body still has a first page, which must start at tile 1 and hold no tiles.
        return e && e->firstTile == 1 && e->tileCount == 0;
    }
    int page = 0, seen = 0;
    // With tiles on pages 1, 1 and 3, page 1 must start at tile 1 and hold 2. The empty page 2
    // must hold none and name tile 3, the next one to come, as its first. Page 3 must start at
    // tile 3.
    for (int n = 1; n <= count; n++) {
        int p = page;
        // A tile without a page of its own counts for the page of the tile before it.
        if (!Doc_BodyTilePage(body, n, &p)) p = page;
        if (n == 1 || p != page) {
            if (n > 1) {
                const PAGE_ENTRY* e = PageList_GetPage(l, page);
                if (!e || e->tileCount != seen) return 0;
            }
            for (int q = page + 1; q < p; q++) {
                const PAGE_ENTRY* e = PageList_GetPage(l, q);
                if (!e || e->tileCount != 0 || e->firstTile != n) return 0;
            }
            const PAGE_ENTRY* e = PageList_GetPage(l, p);
            if (!e || e->firstTile != n) return 0;
            page = p;
            seen = 0;
        }
        seen++;
    }
    return 1;
}
