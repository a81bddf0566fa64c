/*
 * Runs the Answer Tests dialog on a private copy of a document's web settings. Prepare makes the
 * copy, OnInitDialog unpacks its two prompt lists into vectors and binds the pane to them, and
 * OnOK packs them again and hands the copy to the document. Prepare must succeed before the dialog
 * runs, because OnInitDialog refuses to start without a copy. Until the hand-over the dialog owns
 * the copy and frees it in its destructor.
 */
#include "publish_ui/anstests_wx.h"

#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "editing/workdoc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "util/packedstr.h"
#include "webgen/web_site.h"

#include <cstring>

namespace {

enum : int { kNotice = 5160, kNoticeText = 8, kNoticeLimit = 1000 };

MORVELL_UTIL* U() {
    return App_GetUtil();
}

int QstCount() {
    return Qst_Count(Qst_ProjectStore());
}

// The prompt list of the copy: one entry per question, the line where the
// test is on (its bit clear), none at all when every entry is empty.
void RebuildList(PACKEDSTR** holder, const std::vector<std::string>& lines, const WEB_SETTINGS* w,
                 uint16_t offBit) {
    U()->ShoFree(holder);
    const int n = QstCount();
    // Holds pointers into lines, so lines must stay unchanged until Create has run.
    std::vector<const char*> texts(size_t(n > 0 ? n : 0), "");
    bool any = false;
    for (int q = 1; q <= n; q++) {
        // A question beyond the flag block reads as on, the same as a clear bit.
        const bool off =
            w->questionFlags && q <= w->questionCount && (w->questionFlags[q - 1] & offBit);
        // Text of a test that is switched off is left out, so it does not outlast OK.
        if (off || size_t(q) > lines.size() || lines[size_t(q) - 1].empty()) continue;
        texts[size_t(q) - 1] = lines[size_t(q) - 1].c_str();
        any = true;
    }
    if (any) ::Create(holder, n, int(sizeof(const char*)), texts.data());
}

} // namespace

CAnsTestsWX::CAnsTestsWX(pui::Wnd* parent)
    : pui::Dialog(1456, parent), pane_(this, AnsTestFormat::Web31) {
    SetHelpTopic(749);
    pane_.Connect();
}

CAnsTestsWX::~CAnsTestsWX() {
    Doc_FreeWebSettings(&work_);
}

int CAnsTestsWX::Prepare(DOCUMENT* doc) {
    Doc_FreeWebSettings(&work_);
    must_.clear();
    answer_.clear();
    WEB_SETTINGS* w = Doc_WebSettings(doc);
    if (!doc || !w) return 0;
    doc_ = doc;
    // Nonzero means the copy failed.
    if (Doc_CopyWebSettings(w, &work_, 1) != 0 || !work_) return 0;
    return 1;
}

bool CAnsTestsWX::OnInitDialog() {
    if (!work_) return false;
    const int n = QstCount();
    must_.assign(size_t(n), std::string());
    answer_.assign(size_t(n), std::string());
    for (int i = 0; i < n; i++) {
        if (const char* t = PACKEDSTR::GetStr(work_->questionTexts1, i)) must_[size_t(i)] = t;
        if (const char* t = PACKEDSTR::GetStr(work_->questionTexts2, i)) answer_[size_t(i)] = t;
    }
    // Switches made for another set of questions no longer say which
    // question they were for: all tests start on again.
    if (work_->questionCount != n) {
        DOCSET_VIA_V(work_->questionFlags, U()->ShoFree(&via_));
        work_->flagsA |= WEB_A_TESTS_DROPPED;
    }
    // Zeroed words mean that all tests are on, because the 3.1 bits switch tests off.
    if (!work_->questionFlags && n > 0) {
        if (DOCSET_VIA(work_->questionFlags, U()->ShoAlloc(&via_, int32_t(n * sizeof(uint16_t)))))
            std::memset(work_->questionFlags, 0, size_t(n) * sizeof(uint16_t));
    }
    // Set before Bind and Init: the pane ignores words beyond this count.
    work_->questionCount = int16_t(n);
    pane_.Bind(doc_, work_, &must_, &answer_);
    pane_.Init(AnsTest_ListQsts(doc_, true));
    const char* notice = PACKEDSTR::GetStr(work_->notices, kNoticeText);
    Item(kNotice).SetLimit(kNoticeLimit);
    SetItemText(kNotice, notice ? notice : "");
    return true;
}

void CAnsTestsWX::OnHelp() {
    App_WebHelpTopic(749);
}

void CAnsTestsWX::OnOK() {
    pane_.StoreErrorLines();
    // An empty notice keeps the dialog open with the cursor in its box; the error lines are
    // already in the vectors by then.
    if (Web_StoreNoticeText(work_, &Item(kNotice), kNoticeText, kNoticeLimit) == 0) {
        pui::MessageBox(this, "Required notice for the top of page message is empty.",
                        "Publish Wexform", pui::kMbOk | pui::kMbIconWarning);
        GotoItem(kNotice);
        return;
    }
    work_->questionCount = int16_t(QstCount());
    // Both lists are packed after StoreErrorLines and before the hand-over, since the flag words
    // in the copy decide which lines go in.
    DOCSET_VIA_V(work_->questionTexts1, RebuildList(&via_, must_, work_, ANSTEST_MUST_OFF));
    DOCSET_VIA_V(work_->questionTexts2, RebuildList(&via_, answer_, work_, ANSTEST_ANSWER_OFF));
    Undo_Push(Undo_GetStack(), "Answer Tests Edit");
    // On failure the dialog stays open and still owns the copy.
    if (Doc_SetWebSettings(doc_, work_) != 0) return;
    // The document has the copy now; without this the destructor would free it a second time.
    work_ = nullptr;
    Undo_MarkChanged(Undo_GetStack(), KIND_DOC);
    EndDialog(pui::kIdOk);
}

void CAnsTestsWX::OnDestroy() {
    must_.clear();
    answer_.clear();
}

void Pub_RunAnswerTests(pui::Wnd* parent, int doc) {
    DOC_LIST* list = App_DocList();
    CAnsTestsWX dlg(parent);
    if (dlg.Prepare(Proj_GetDoc(list, doc))) Edit_RunInUpdate(dlg, parent, 0);
}
