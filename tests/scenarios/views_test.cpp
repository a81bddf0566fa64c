// What the program shows while the user works.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "answers_ui/dent_edit.h"
#include "answers_ui/dent_split.h"
#include "app/objtree.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"

#include <functional>
#include <string>
#include <vector>

namespace {

enum : int {
    kFileOpen = 32947,
    kFileClose = 57602,
    kFileSaveAs = 32946,
    kAnswerEntry = 32831,
    kPublishHtml = 32860,
    kPublishImages = 33098,
};

class Views : public ScenarioTest {
protected:
    // A new project with a written, a number and a rating question and
    // three forms of their answers, saved as path.
    void SmallProject(const std::string& path) {
        StartEmpty();
        InsertQuestion("Your name?", "Name", "Non-repeating or Long Memo");
        InsertQuestion("How many visits?", "Visits", "Number, no fraction");
        InsertQuestion("How was it?", "Rating", "1 Low to 5 High Rating");
        Step(kFileSaveAs, [&](Script& s) { s.SaveFile(path); });
        ImportCommaByQuestion(
            WriteFile("small.csv", "Name,Visits,Rating\r\nAnn,3,4\r\nBob,12,2\r\nCy,1,5\r\n"), 3);
        ASSERT_EQ(Ans_GetFormCount(), 3);
    }
    // The object tree's entries, one line each, indented by their depth.
    static std::string TreeText() {
        pui::TreeCtl* t = ObjTree_GetCtrl(ObjTree_GetWnd());
        std::string out;
        std::function<void(pui::TreeCtl::Item, int)> walk = [&](pui::TreeCtl::Item parent,
                                                                int depth) {
            for (auto c = t->GetChildItem(parent); c; c = t->GetNextSibling(c)) {
                out += std::string(size_t(2 * depth), ' ') + t->GetItemText(c) + "\n";
                walk(c, depth + 1);
            }
        };
        if (t) walk(pui::TreeCtl::kRoot, 0);
        return out;
    }
};

// The status bar's message pane says "Ready" while nothing goes on; answer
// entry shows the place of the form being typed there, and once the user
// quits it the pane says "Ready" again, whether the session is merged or
// not.
TEST_F(Views, TheStatusBarIsReadyAgainAfterAnswerEntry) {
    SmallProject(root + "/docs/Small.zq5");
    EXPECT_EQ(Frame()->PaneText(0), "Ready");
    for (const int merge : {pui::kIdYes, pui::kIdNo}) {
        SCOPED_TRACE(merge == pui::kIdYes ? "merged" : "not merged");
        Step(kAnswerEntry);
        ASSERT_NE(AnsEnt_Frame(), nullptr);
        Act([] {
            pui::Control& box = AnsEnt_Frame()->EditPane()->Item(CDEntEditView::kAnswer);
            EXPECT_TRUE(box.Type("Dana"));
            EXPECT_TRUE(box.PressKey(pui::kKeyTab));
        });
        EXPECT_EQ(Frame()->PaneText(0).rfind("T2, Q2, Form created ", 0), 0u)
            << Frame()->PaneText(0);
        Step(CDEntSplit::kCmdQuit, [merge](Script& s) { s.MsgBox(merge); });
        ASSERT_EQ(AnsEnt_Frame(), nullptr);
        EXPECT_EQ(Frame()->PaneText(0), "Ready");
    }
}

// Publish Report, as web pages or as printable images, of a report without
// figures says that the report has none, and asks for no folder to publish
// it into.
TEST_F(Views, PublishingAReportWithoutFiguresSaysItHasNone) {
    StartEmpty();
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Empty.zq5"); });
    int report = 0;
    for (int n = 1; n <= App_DocList()->count; ++n)
        if (Doc_Kind(Doc(n)) == DOC_RPT && !(Doc(n)->rpt->flags & 0x50)) report = n;
    ASSERT_GT(report, 0);
    ShowDoc(report);
    ASSERT_EQ(Doc(report)->body->count, 0);
    for (const int command : {kPublishImages, kPublishHtml}) {
        SCOPED_TRACE(command);
        shown.clear();
        Step(command, [](Script& s) { s.MsgBox(pui::kIdOk); });
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "Publish Report");
        EXPECT_EQ(shown[0].text, "There are no figures defined for this report yet.");
    }
    EXPECT_FALSE(pbase::DirExists(root + "/docs/Empty Report Figures"));
    EXPECT_FALSE(pbase::DirExists(root + "/docs/Empty Web Report"));
}

// File > Open of an older project, converted and saved as a new file: the
// object tree lists at once what it lists once the new file is opened again
// (after the conversion of a 2.0 file it listed none of its questions).
TEST_F(Views, TheObjectTreeListsAConvertedProjectAtOnce) {
    StartEmpty();
    InsertCarQuestions();
    const std::string cars = root + "/docs/Cars.zq5";
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(cars); });
    // The same project under a 3.0 revision: the header's revision and
    // checksum.
    std::vector<uint8_t> b;
    ASSERT_TRUE(pbase::ReadFileBytes(cars, b));
    pbase::StoreI32(&b[3 + 296], 3100);
    uint32_t sum = 0;
    for (size_t i = 1; i < 395; ++i)
        sum += b[i];
    pbase::StoreU32(&b[b.size() - 4], sum);
    const std::string v30 = root + "/docs/Cars.ZQ3";
    ASSERT_TRUE(pbase::WriteFileAtomic(v30, b.data(), b.size()));
    const struct {
        std::string file;
        int answer; // to the question whether to save it as a new file
    } kOld[] = {{std::string(ZQ_TEST_DATA) + "/../fuzz/seeds/projfile/v20_typed.sva", pui::kIdYes},
                {v30, pui::kIdOk}};
    for (const auto& c : kOld) {
        SCOPED_TRACE(c.file);
        const std::string conv = root + "/docs/Conv" + std::to_string(&c - kOld) + ".zq5";
        Step(kFileOpen, [&](Script& s) { s.OpenFile(c.file).MsgBox(c.answer).SaveFile(conv); });
        ASSERT_EQ(app->Document()->GetPathName(), conv);
        const std::string converted = TreeText();
        EXPECT_NE(converted.find("Database Questions\n    Q1: "), std::string::npos) << converted;
        Step(kFileClose);
        Step(kFileOpen, [&](Script& s) { s.OpenFile(conv); });
        EXPECT_EQ(converted, TreeText());
    }
}

} // namespace
