// The Diskvane publish run: the sheet's settings committed to the
// questionnaire and the question store (session questions, publish texts,
// prompts, password), the .sddt template written as a survey data file with
// its readable log, the file history entry and the results.
#include <cstdio>
#include <cstring>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "interchange/log_text.h"
#include "interchange_ui/impexp_done.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "pmlformat/pml_uid.h"
#include "project/docaccess.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projfile.h"
#include "project/projhist.h"
#include "project/projutil.h"
#include "project/sdfile.h"
#include "publish_ui/dqpub.h"
#include "publish_ui/pubresults.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "webgen/web_qtest.h"

using namespace projutil;
using logtext::Fmt;

namespace {

// The write, log and screen functions each pass their own id from here to Refuse, Fail, Report and
// Leave, so a new function of this kind needs an id of its own.
enum : uint16_t {
    kSrcWrite = 0xD124,
    kSrcLog = 0xD125,
    kSrcScreen = 0xD135,
};
constexpr int kLabelMax = 200;
// Counts characters without the closing zero; the buffers that use it are declared one longer.
constexpr int kLineMax = 100;
constexpr int kPathBuf = 260;
// What stands in the log for a fixed password: never its value or length.
constexpr const char* kPwdMask = "********";

MORVELL_UTIL* U() {
    return DocSet_Util();
}

// Test names of the log by test kind.
const char* LogTestName(int kind) {
    // The test kind is the index, so the order here must follow the ANS_TEST_ values, and
    // ANS_TEST_SUM must stay the index of the last name. A kind outside that range gives an empty
    // name.
    static const char* const kNames[] = {"e-mail",     "PIN4",      "PIN5",
                                         "Number",     "Date/Time", "Force Rank",
                                         "Zip/Postal", "Other",     "Forced Sum"};
    return kind >= 0 && kind <= ANS_TEST_SUM ? kNames[kind] : "";
}

// "    Q%d: " with the report label, at most 100 characters.
std::string QstLine(int q) {
    const QST_RCD* r = Qst_Get(Qst_ProjectStore(), q);
    char line[kLineMax + 1];
    // n is the length snprintf wanted, so it also places the label: for question 12 the prefix
    // takes 9 characters and the label may fill the other 91. A question missing from the store
    // gives the bare prefix.
    const int n = std::snprintf(line, sizeof line, "    Q%d: ", q);
    if (r && n < kLineMax) Qst_CatRptLabelAnsi(r, line + n, kLineMax - n);
    return line;
}

// The index is zero-based, so callers pass the question number less one. A missing list, as
// Publish leaves it when no prompt is set, reads as empty texts.
const char* ListEntry(const PACKEDSTR* l, int i) {
    const char* t = l && i >= 0 && i < PACKEDSTR::Count(l) ? PACKEDSTR::GetStr(l, i) : nullptr;
    return t ? t : "";
}

// Question numbers start at 1. The flag block may be shorter than questionCount, so its size in
// bytes is halved to get the number of 16-bit entries: a block of 20 bytes holds flags for
// questions 1 to 10, and question 11 reads as 0.
uint16_t Flags(const KIOSK_SETTINGS* k, int q) {
    if (!k->questionFlags || q < 1 || q > k->questionCount) return 0;
    const long held = long(U()->ShoSize(k->questionFlags)) / 2;
    return q <= held ? k->questionFlags[q - 1] : 0;
}

// The active password settings' question, 0 when none.
int PasswordQst() {
    const QST_STORE* s = Qst_ProjectStore();
    return s && s->pwd && (s->pwd->flags & PWD_ACTIVE) ? s->pwd->question : 0;
}

// The answer-test text of question q ("" when none is listed); named says
// whether the kind's name goes in.
std::string TestText(const KIOSK_SETTINGS* k, const DOCUMENT* d, int q, int* kindOut,
                     bool (*named)(int kind, void* ctx), void* ctx) {
    // The active password question is tested even when neither of its flags is set, so it passes
    // this gate as well.
    const uint16_t f = Flags(k, q);
    if (!(f & (DQ_Q_REQUIRED | DQ_Q_ANSWER)) && q != PasswordQst()) return "";
    QST_STORE* s = Qst_ProjectStore();
    int pattern = 0, kind = ANS_TEST_NONE;
    if (!Web_GetAnswerTest(d, q, Qst_GetScale(s, q), &pattern, &kind)) return "";
    if (kindOut) *kindOut = kind;
    std::string t;
    // A kind that named turns down still leaves its pattern to be listed. PIN4 with a pattern
    // gives "PIN4, Pattern", a pattern alone gives "Pattern", and neither gives an empty text, on
    // which the callers skip the question.
    if (kind >= 0 && (!named || named(kind, ctx))) t = LogTestName(kind);
    if (pattern) t += t.empty() ? "Pattern" : ", Pattern";
    return t;
}

// The warning comes from questionTexts2, the list that Publish fills for the required and
// answer-test flags.
void AddTestLines(VSTR* log, const KIOSK_SETTINGS* k, int q, const std::string& test) {
    log->AddStrs("        Has answer test on ", test.c_str(), "\r\n            Warning: ");
    log->AddStrs(ListEntry(k->questionTexts2, q - 1), "\r\n");
}

} // namespace

// ---- the publish ----

void CDqPubDlg::Publish(pui::PropertyPage* page) {
    // k_ becomes null further down once the record is handed over, so a second call stops here
    // unless the sheet has been given settings again.
    if (page != GetActivePage() || !k_ || !doc_) return;
    MORVELL_UTIL* u = U();
    QST_STORE* store = Qst_ProjectStore();
    const int n = Qst_Count(store);
    VSTR log{};
    log.Initialize(0);

    // The slots are cleared before the mode is looked at, so a mode without session questions, an
    // empty row or a failed insert leaves 0 and not the number of an earlier publish.
    for (int i = 1; i <= 3; ++i)
        DqPub_SessionQst(k_, i) = 0;
    if (interviewer_ || kiosk_) {
        for (int i = 1; i <= 3; ++i) {
            const CDqPub_Startup::Row& row = startup.GetRow(i);
            // The label is cut before it is compared as well as before it is stored; comparing the
            // uncut text would find a difference on each publish of a long label.
            const std::string label = row.label.substr(0, kLabelMax);
            QST_RCD* r = row.question > 0 ? Qst_Get(store, row.question) : nullptr;
            if (r) {
                DqPub_SessionQst(k_, i) = row.question;
                // A row without a scale leaves the question's own scale alone, and an unchanged
                // scale sends no change notice.
                if (row.scale && row.scale != r->scale) {
                    r->scale = row.scale;
                    Proj_NotifyItemChanged(KIND_QST, row.question);
                }
                const char* t = Qst_GetText(r, 0, 1);
                if (MORVELL_UTIL::StrCmpi(t ? t : "", label.c_str()) != 0) {
                    Qst_SetText(r, label.c_str(), 0);
                    Qst_SetRptLabel(r, label.c_str(), 0);
                    Proj_NotifyItemChanged(KIND_QST, row.question);
                }
            } else if (row.scale) {
                // A row with a scale but no existing question makes a new one. Its unique id is
                // checked against the store before the insert, and the label serves as both
                // question text and report label.
                QST_RCD q;
                Qst_Init(&q);
                GetMorvellUID(q.uid);
                Qst_CheckUniqueId(store, &q, nullptr, 0);
                q.scale = row.scale;
                Qst_SetText(&q, label.c_str(), 0);
                Qst_SetRptLabel(&q, label.c_str(), 0);
                // A full store leaves its error for the program's watchdog.
                const int made = Pending(u) ? 0 : Qst_Insert(store, &q, 0, 1);
                // The members of q are freed here only when the insert did not take the question;
                // after a successful insert they must be left alone.
                if (made > 0)
                    DqPub_SessionQst(k_, i) = int16_t(made);
                else
                    Qst_FreeMembers(&q);
            }
        }
    }

    // A session question that could not be made (a full store) leaves its
    // error for the program's watchdog; nothing is committed then, since
    // every later step would refuse with the error pending.
    if (Pending(u)) {
        // This return comes before the handover, so k_ still belongs to the sheet, though some
        // session slots may be filled already. The log has to be released on this path too.
        log.DeAlloc();
        return;
    }

    // The fifteen publish texts.
    {
        const char* texts[kTexts];
        for (int t = 0; t < kTexts; ++t)
            texts[t] = texts_[t].data();
        // ShoFree gets the address of a local copy, so k_->moreTexts holds the freed address until
        // the new list is stored below. Nothing in between may read it.
        void* old = k_->moreTexts;
        if (old) u->ShoFree(&old);
        PACKEDSTR* list = nullptr;
        ::Create(&list, kTexts, int(sizeof(const char*)), texts);
        k_->moreTexts = list;
    }

    // The prompts of the checks that are on; a list only when one is set.
    k_->questionCount = int16_t(n);
    // Needs questionCount set first, because Flags answers 0 for questions beyond it. Entry q - 1
    // belongs to question q, so unused places are kept as empty texts: with four questions and a
    // prompt on question 3 alone, the list is "", "", prompt, "". If that question's flag is off,
    // the result is null.
    auto prompts = [&](PACKEDSTR* old, const std::vector<std::string>& from, uint16_t bits) {
        void* block = old;
        if (block) u->ShoFree(&block);
        std::vector<const char*> v(size_t(n), "");
        bool any = false;
        // The sheet's vector may be shorter than the question count; questions past its end keep
        // the empty text.
        for (int q = 1; q <= n && q <= int(from.size()); ++q)
            if ((Flags(k_, q) & bits) && !from[size_t(q - 1)].empty()) {
                v[size_t(q - 1)] = from[size_t(q - 1)].c_str();
                any = true;
            }
        PACKEDSTR* list = nullptr;
        if (any) ::Create(&list, n, int(sizeof(const char*)), v.data());
        return list;
    };
    k_->questionTexts1 = prompts(k_->questionTexts1, mustPrompts_, DQ_Q_MUST);
    k_->questionTexts2 = prompts(k_->questionTexts2, testWarnings_, DQ_Q_ANSWER | DQ_Q_REQUIRED);

    // The store is given the password settings before the sheet frees its own, so these two steps
    // must keep their order.
    if (store) Qst_SetPwdQst(store, password.Pwd());
    password.FreePwd();
    k_->flagsB = (k_->flagsB & ~DQ_B_EDITED) | DQ_B_PUBLISHED;
    // The questionnaire owns the settings from here on, also when the write
    // fails.
    KIOSK_SETTINGS* handed = k_;
    // Cleared before the document gets the record, so that the sheet no longer holds a pointer to
    // something the questionnaire owns.
    k_ = nullptr;
    Doc_SetKioskSettings(doc_, handed);
    // The new record carries none of the old one's screen layout: the
    // document is laid out again, as after any change of its settings.
    Proj_NotifyItemChanged(KIND_DOC, doc_->owner);

    char failed[kPathBuf + 1] = "";
    int rc = 0;
    {
        pui::WaitCursor wait;
        // The settings are read back through the document, since k_ is null by now. Without a
        // questionnaire a null goes in, which the writer refuses.
        rc = Pub_WriteDiskvaneTemplate(doc_->qstnr ? doc_->qstnr->kiosk : nullptr, doc_, failed,
                                       &log);
    }
    const char* note =
        Doc_UsesKiosk31(doc_)
            ? "Make the .sddt template and the RI31.exe available to your respondents."
            : "Make the .sddt template and either the VU30 or RI31 exe available to your "
              "respondents.";
    // Shown after a failure too, with the result code and the path in failed. The log must live
    // until the results have been shown.
    Pub_ShowPublishResults(this, &log, rc, failed, "a Diskvane publish", note, kResultsHelp);
    log.DeAlloc();
}

// ---- the template ----

int Pub_WriteDiskvaneTemplate(KIOSK_SETTINGS* k, DOCUMENT* doc, char* errPath, VSTR* log) {
    MORVELL_UTIL* u = U();
    PROJ_HIST_ENTRY hist{};
    // An error left pending by an earlier step is returned as this call's result, before anything
    // is touched.
    if (Refuse(u, kSrcWrite)) return TopErr(u);
    Proj_InitExportHist(u, &hist, 3);
    if (!k) return Fail(u, kSrcWrite, MVERR_NULL_OBJECT);
    const std::string path = DqPub_Text(k, 0);
    if (path.empty() || !errPath || !log) return Fail(u, kSrcWrite, MVERR_RANGE);
    errPath[0] = 0;
    // The log is made before the file, so the results have it even when the write fails, and an
    // error raised while logging stops the run before a file is written.
    Pub_LogDiskvanePublish(k, doc, log);
    if (Pending(u)) return Leave(u, kSrcWrite);
    MV_FILETIME written{};
    // Two forms of the path are in use: the native one goes to the file writer, the stored one to
    // errPath and the history entry.
    const std::string native = pbase::PathFromStored(path);
    const int rc = Proj_WriteSurveyDataFile(Proj_Get(), App_GetMainFrame(), SDF_KIND_KIOSK,
                                            native.c_str(), 0, doc, &written);
    // A failed write returns here, so it leaves no history entry. errPath is filled on this path
    // alone and is otherwise empty once the arguments have passed.
    if (rc != 0) {
        std::snprintf(errPath, kPathBuf, "%s", path.c_str());
        return rc;
    }
    // The two 32-bit halves are joined into one 64-bit time: a high part of 1 and a low part of 5
    // give 4294967301.
    hist.opTime = uint64_t(written.dwLowDateTime) | (uint64_t(written.dwHighDateTime) << 32);
    hist.secondTime = logtext::ProjectSaved().time;
    u->ShoStrCpy(&hist.text, path.c_str());
    const char* text = log->GetTxt(0);
    u->ShoStrCpy(&hist.log, text ? text : "");
    PROJ_HISTORY* h = Proj_Get() ? Proj_History(Proj_Get()) : nullptr;
    // When the history accepts the entry it takes over both text blocks, and clearing the pointers
    // keeps the frees below from releasing them. Without a history, or when the entry is refused,
    // the blocks are freed here. The result stays 0 because the file itself has been written.
    if (h && !Pending(u) && Proj_AddExportHist(h, &hist) == 0) hist.text = hist.log = nullptr;
    if (hist.text) u->ShoFree(reinterpret_cast<void**>(&hist.text));
    if (hist.log) u->ShoFree(reinterpret_cast<void**>(&hist.log));
    return 0;
}

// ---- the log ----

void Pub_LogDiskvanePublish(KIOSK_SETTINGS* k, DOCUMENT* doc, VSTR* log) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLog)) return;
    if (!k) return Report(u, kSrcLog, MVERR_NULL_OBJECT);
    if (!doc || !log) return Report(u, kSrcLog, MVERR_NULL_ARG);
    // The numbers tie the headings to the publish texts: 0 is the output path, 3 to 5 the mail
    // lines, 6 and 7 the mail notices, 13 and 14 the warnings. Renumbering the texts means
    // changing them here.
    const auto text = [&](int n) { return DqPub_Text(k, n); };
    const int mode = DqPub_Mode(k);
    const bool mail = DqPub_Mail(k) == 2;
    std::string s = Fmt("Log of Diskvane publish of %d: %s\r\n    published to %s", int(doc->owner),
                        doc->name ? doc->name : "", text(0));
    s += "\r\n        written at " + logtext::FileTimeText(pbase::NowFileTime());
    s += logtext::ProjectLines() + "\r\n";
    s += "\r\nRUN-TIME FILES:\r\n\r\n   ";
    s += Doc_UsesKiosk31(doc) ? "Respondents will need a copy of the RI31.exe"
                              : "Respondents will need a 3.0E or later VU30.exe, or a new RI31.exe";
    s += "\r\n   ";
    s += mode == DQ_MODE_SELF ? "Respondents will be self-administering on their own system."
         : mode == DQ_MODE_INTERVIEWER ? "Survey responses are to be entered by an interviewer."
                                       : "Survey is configured to be installed on a kiosk.";
    s += "\r\n";
    s += DqPub_Output(k) == 1 ? "\r\n   A new data file will be created for each respondent.\r\n"
                              : "\r\n   Respondents will be added to a shared data file.\r\n";
    if (mail) {
        s += std::string("\r\n   EMail completed data files back as an attachment:\r\n      To: ") +
             text(3) + "\r\n";
        s += std::string("      From: ") + text(4) + "\r\n";
        s += std::string("      Subject: ") + text(5) + "\r\n";
    }
    s += "\r\nNOTICES:\r\n\r\n";
    s += std::string("   Help About Survey: ") + text(1) + "\r\n\r\n";
    if (mode == DQ_MODE_SELF) s += std::string("   Returning File: ") + text(2) + "\r\n\r\n";
    if (mail) {
        s += std::string("   Before trying to Mail: ") + text(6) + "\r\n\r\n";
        s += std::string("   If Unable to Mail: ") + text(7) + "\r\n\r\n";
    }
    s += "PASSWORD ACCESS TEST:\r\n\r\n";
    const QST_STORE* store = Qst_ProjectStore();
    const PWD_QST* pwd = store ? store->pwd : nullptr;
    // The settings flag, a password record and its active flag must all be present. The same
    // answer decides below whether the invalid-password warning is listed, so the two sections
    // agree.
    const bool password = (k->flagsA & DQ_A_PASSWORD) && pwd && (pwd->flags & PWD_ACTIVE);
    if (password) {
        char line[kLineMax + 1];
        const int n =
            std::snprintf(line, sizeof line, "    Password question Q%d: ", int(pwd->question));
        if (const QST_RCD* r = Qst_Get(Qst_ProjectStore(), pwd->question); r && n < kLineMax)
            Qst_CatRptLabelAnsi(r, line + n, kLineMax - n);
        s += std::string(line) + "\r\n";
        if (pwd->flags & PWD_FROM_FILE)
            s += std::string(line) + " against file needs to be checked on import.\r\n";
        else
            s += Fmt("       On the %s fixed value = ",
                     (pwd->flags & PWD_NO_CASE) ? "non-case-sensitive" : "case-sensitive") +
                 kPwdMask + "\r\n";
    } else {
        s += "   None\r\n";
    }
    s += "\r\nWARNING MESSAGES:\r\n\r\n";
    if (password) s += std::string("   Password Invalid: ") + text(13) + "\r\n\r\n";
    s += std::string("   Answer Errors Found: ") + text(14) + "\r\n\r\n";
    // The text goes into the log in one piece. Running out of memory is reported only when no
    // other error is pending, so an earlier cause is not covered up.
    if (log->AddStrs(s.c_str()) != 0 && !Pending(u)) Report(u, kSrcLog, MVERR_NO_MEMORY);
    for (int screen = 1; screen <= doc->pageCount && !Pending(u); ++screen)
        Pub_LogDiskvaneScreen(k, screen, doc, log);
    Leave(u, kSrcLog);
}

// Walks the tile list from its start for one screen and relies on page numbers that do not fall.
// With tiles on pages 1, 1, 2 and 3, screen 2 skips the first two, logs the third and stops at the
// fourth.
void Pub_LogDiskvaneScreen(KIOSK_SETTINGS* k, int screen, DOCUMENT* doc, VSTR* log) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcScreen)) return;
    if (!k) return Report(u, kSrcScreen, MVERR_NULL_OBJECT);
    if (!doc || !log) return Report(u, kSrcScreen, MVERR_NULL_ARG);
    log->AddStrs(Fmt("\r\nSCREEN %d\r\n", screen).c_str());
    QST_STORE* store = Qst_ProjectStore();
    TILE_LIST* body = doc->body;
    for (int i = 1; body && i <= body->count && !Pending(u); ++i) {
        TILE_REF r{};
        if (!Tile_GetRef(body, &r, i, store)) continue;
        const int page = Tile_GetPageNum(&r);
        if (page < screen) continue;
        if (page > screen) break;
        const int kind = Tile_GetKind(&r);
        if (kind == TILE_KIND_INLINE) continue;
        if (kind == TILE_KIND_GRID) {
            const GRID_RCD* g = Grid_TileGetGrid(&r);
            // A forced-rank column is named once, at its first listed question.
            struct Ctx {
                const GRID_RCD* g;
                int q, lastColumn;
            } ctx{g, 0, -1};
            // TestText takes a plain function pointer, which a lambda with captures cannot become,
            // so the grid, question and last column travel in ctx. With rank questions in columns
            // 2, 2 and 3, the first and third are named; the second gets no name and is dropped
            // unless it has a pattern.
            auto named = [](int kind, void* c) {
                Ctx* x = static_cast<Ctx*>(c);
                if (kind != ANS_TEST_RANK) return true;
                int row = 0, col = 0;
                const int pos = Grid_FindQstPos(x->g, x->q);
                if (pos > 0) Grid_PosToRowCol(x->g, pos, &row, &col);
                if (col == x->lastColumn) return false;
                x->lastColumn = col;
                return true;
            };
            for (int pos = 0, q = 0; g && Grid_NextQst(g, &pos, &q, 0);) {
                // Grid places that hold no question are passed over.
                if (q <= 0) continue;
                // Must be set before TestText, because named looks up the column of this question.
                ctx.q = q;
                const std::string test = TestText(k, doc, q, nullptr, named, &ctx);
                if (test.empty()) continue;
                log->AddStrs(QstLine(q).c_str(), "\r\n");
                AddTestLines(log, k, q, test);
            }
            continue;
        }
        if (kind != TILE_KIND_QST && kind != TILE_KIND_QST_BOXES) continue;
        const int q = Tile_GetQstNum(&r);
        const QST_RCD* rcd = q > 0 ? Qst_Get(store, q) : nullptr;
        if (!rcd) continue;
        const std::string test = TestText(k, doc, q, nullptr, nullptr, nullptr);
        std::string must;
        // The flag alone is not enough: a question without a minimum or maximum number of answers
        // gets no must-answer line.
        if ((Flags(k, q) & DQ_Q_MUST) && (rcd->minAns || rcd->maxAns)) {
            const SCALE_RCD* sc = Qst_GetScale(store, q);
            if (sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc)) {
                // A count is worded only for multiple-answer checkbox scales: a minimum of 2 and a
                // maximum of 5 give "between 2 and 5 answers", and with one limit at 0 only the
                // other is named.
                if (rcd->minAns && rcd->maxAns)
                    must = Fmt("Must have between %d and %d answers", rcd->minAns, rcd->maxAns);
                else if (rcd->minAns)
                    must = Fmt("Must have at least %d answers", rcd->minAns);
                else
                    must = Fmt("Must have no more than %d answers", rcd->maxAns);
            } else {
                must = "Must Answer question.";
            }
        }
        if (test.empty() && must.empty()) continue;
        log->AddStrs(QstLine(q).c_str(), "\r\n");
        if (!test.empty()) AddTestLines(log, k, q, test);
        // This warning comes from questionTexts1, the must-answer list, and not from the list used
        // for answer tests.
        if (!must.empty()) {
            log->AddStrs("        ", must.c_str(), "\r\n            Warning: ");
            log->AddStrs(ListEntry(k->questionTexts1, q - 1), "\r\n");
        }
    }
    Leave(u, kSrcScreen);
}
