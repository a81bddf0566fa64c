// Wexform Answer Tests (dialog 1456): the server's must-answer test and
// answer check of every question of a paged web survey, switched on or off
// one by one, their error lines, and the notice at the top of a page with
// errors. The dialog edits a working copy of the questionnaire's web
// settings; OK hands it over as one undo step. The answer counts of a
// question are the question's own and change at once.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "project/doc.h"
#include "project/websettings.h"
#include "publish_ui/anstest_lines.h"

class CAnsTestsWX : public pui::Dialog {
public:
    explicit CAnsTestsWX(pui::Wnd* parent = nullptr);
    ~CAnsTestsWX() override;

    // 0 without a document or web settings; else the working copy is made.
    int Prepare(DOCUMENT* doc);
    WEB_SETTINGS* Work() const { return work_; }
    CAnsTestPane& Pane() { return pane_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;
    void OnDestroy() override;

private:
    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* work_ = nullptr;
    std::vector<std::string> must_, answer_;
    CAnsTestPane pane_;
};

// The dialog for questionnaire n, run inside an update bracket.
void Pub_RunAnswerTests(pui::Wnd* parent, int doc);
