// The File Save Notice asks the project's answer database which stored
// answers the questionnaire edits leave without a fitting scale.
#include "../answers/ans_fixture.h"

#include "app/savenotice.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"

#include <string>

namespace {

using SaveNotice = AnsTest;

TEST_F(SaveNotice, AppearsOnlyWhenStoredAnswersNoLongerFit) {
    AddTwoQuestions();
    ASSERT_EQ(Load(two.Section()), 0);
    CFileDataWarn quiet(nullptr);
    // Nothing edited yet: the save goes on without the notice.
    EXPECT_EQ(CFileDataWarn_NoNotice(&quiet), 1);
    EXPECT_EQ(quiet.adjustments, "");

    // Question 1 moved to boxes whose labels none of its ratings match.
    const int boxes = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) { s.boxCount = 3; });
    Qst_Get(Qst_ProjectStore(), 1)->scale = int16_t(boxes);
    Proj_NotifyItemChanged(KIND_QST, 1);
    CFileDataWarn notice(nullptr);
    EXPECT_EQ(CFileDataWarn_NoNotice(&notice), 0);
    EXPECT_EQ(notice.adjustments.rfind("File has 2 questions and 3 database forms.", 0), 0u)
        << notice.adjustments;
    EXPECT_NE(notice.adjustments.find("\r\n1 answers to Q1: "), std::string::npos)
        << notice.adjustments;
    EXPECT_EQ(TopError(), 0);
}

} // namespace
