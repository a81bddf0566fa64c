// The answer tests page of the 3.0 publish sheet (dialog 1348): per
// question, the server's must-answer and answer checks with their prompts,
// and the forwarding of an answer to later pages in a hidden field.
#include <cstring>

#include "appstate/appglob.h"
#include "project/docsettings.h"
#include "publish_ui/pubresults.h"
#include "publish_ui/wexpub30.h"
#include "questionnaire/qst_store.h"

CWexPub_AnsTest_30::CWexPub_AnsTest_30()
    : CWexPub30Page(kTemplate), pane_(this, AnsTestFormat::Web30) {
    pane_.Connect();
}

bool CWexPub_AnsTest_30::OnInitDialog() {
    if (!sheet_) return true;
    pane_.Bind(doc_, web_, sheet_->MustPrompts(), sheet_->FixPrompts());
    pane_.Init(AnsTest_ListQsts(doc_, false));
    return true;
}

void CWexPub_AnsTest_30::LoadPrompts() {
    if (!sheet_ || !web_) return;
    const int n = Qst_Count(Qst_ProjectStore());
    sheet_->ResetPrompts(n);
    auto entry = [](const PACKEDSTR* list, int i) -> const char* {
        const char* t = list && i < PACKEDSTR::Count(list) ? PACKEDSTR::GetStr(list, i) : nullptr;
        return t ? t : "";
    };
    for (int q = 1; q <= n; ++q) {
        sheet_->MustPrompt(q) = entry(web_->questionTexts1, q - 1);
        sheet_->FixPrompt(q) = entry(web_->questionTexts2, q - 1);
    }
    // The settings are a packed record: the block pointer is set by value.
    bool dropped = false;
    web_->questionFlags = Pub_QstFlagBlock(web_->questionFlags, web_->questionCount, n, &dropped);
    web_->questionCount = int16_t(n);
    if (dropped) web_->flagsA |= WEB_A_TESTS_DROPPED;
}

bool CWexPub_AnsTest_30::Validate() {
    pane_.StoreErrorLines();
    return true;
}
