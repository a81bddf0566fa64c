// The answer database inside the project file: opened with the project,
// holding its file, refusing a save while it holds forms.
#include "ans_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "platform/ui/testing/script.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/projfile.h"
#include "project/project.h"
#include "project/sdfile.h"
#include "questionnaire/qst_store.h"

namespace {

class AnsProject : public AnsTest {
protected:
    void SetUp() override {
        AnsTest::SetUp();
        AddTwoQuestions();
    }
    // The saved file with its empty answer section replaced by section,
    // built for the section's place; the closing position and the header's
    // checksum follow.
    Bytes WithAnswers(const Bytes& saved, const std::function<Bytes(int32_t)>& section) {
        const int32_t at = pbase::LoadI32(&saved[3 + 304 + 4 * PROJ_POS_ANSWERS]);
        const int32_t end = pbase::LoadI32(&saved[3 + 304 + 4 * PROJ_POS_END]);
        const size_t emptySize = 2 + 20 + 2 + 2 + 16 + 4;
        const Bytes s = section(at);
        Bytes f(saved.begin(), saved.begin() + at);
        f.insert(f.end(), s.begin(), s.end());
        f.insert(f.end(), saved.begin() + at + emptySize, saved.begin() + end);
        const int32_t newEnd = end + int32_t(s.size()) - int32_t(emptySize);
        pbase::StoreI32(&f[3 + 304 + 4 * PROJ_POS_END], newEnd);
        uint32_t sum = 0;
        for (size_t i = 1; i < 3 + size_t(kProjHdrSize); ++i)
            sum += f[i];
        PutU32(f, sum);
        return f;
    }
};

TEST_F(AnsProject, OpenedAnswersComeFromTheFileAndSaveBack) {
    pui::testing::Script s;
    const std::string plain = Path("plain.zq5"), poll = Path("poll.zq5");
    ASSERT_EQ(Save(plain), 1);
    const Bytes file = WithAnswers(Read(plain), [&](int32_t at) { return two.Section(at); });
    ASSERT_TRUE(pbase::WriteFileAtomic(poll, file.data(), file.size()));
    ASSERT_EQ(Open(poll), 1);
    EXPECT_TRUE(s.Shown().empty());
    EXPECT_EQ(Ans_GetFormCount(), 3);
    int coded = 0;
    EXPECT_EQ(Ans_GetCodedAns(1, 0, 2, &coded), 0);
    EXPECT_EQ(coded, -3);
    const char* t = nullptr;
    EXPECT_EQ(Ans_GetAnsText(2, 0, 1, 0, &t), 0);
    EXPECT_STREQ(t, "b; a");
    // The database holds the project file: its path names the project.
    EXPECT_STREQ(Ans_GetDataFilePath(Ans_ProjectDb()), poll.c_str());
    EXPECT_STREQ(Ans_GetDataFileNameExt(Ans_ProjectDb()), "poll.zq5");
    // Opening the same file again reads its header through that handle.
    ASSERT_EQ(Open(poll), 1);
    EXPECT_EQ(Ans_GetFormCount(), 3);

    // Saved and opened again, the answers read as before, except that form
    // 1 (marked deleted, which reads as voided) keeps no answers.
    ASSERT_EQ(Save(poll), 1);
    EXPECT_TRUE(s.Shown().empty());
    ASSERT_EQ(Open(poll), 1);
    EXPECT_EQ(Ans_GetFormCount(), 3);
    EXPECT_EQ(Ans_GetCodedAns(1, 0, 2, &coded), 0);
    EXPECT_EQ(coded, -3);
    EXPECT_LT(Ans_GetCodedAns(1, 0, 1, &coded), 0);
    EXPECT_LT(Ans_GetAnsText(2, 0, 1, 0, &t), 0);
    EXPECT_EQ(Ans_GetAnsText(2, 0, 2, 0, &t), 0);
    EXPECT_STREQ(t, "a");
    EXPECT_LT(Ans_GetAnsText(2, 0, 3, 0, &t), 0);
    EXPECT_EQ(Ans_GetAnsText(0, 1, 2, -1, &t), 0);
    EXPECT_STREQ(t, "bob");
    std::vector<pbase::DirEntry> temps;
    pbase::ListDir(dir, "zq5*.tmp", temps);
    EXPECT_TRUE(temps.empty());
}

// What an open reads as an answer, a save keeps: a rating outside its
// scale (40 on -5 to 10, stored in tenths) and a list of written answers
// in forms that are not voided read back, after two saves, as stored. A
// voided form (here one left deleted by an older file) keeps no answers:
// voiding a form drops its answers, as the user was told when it was voided.
TEST_F(AnsProject, WhatTheOpenReadsAsAnAnswerTheSaveKeeps) {
    pui::testing::Script s;
    const std::string plain = Path("plain.zq5"), poll = Path("poll.zq5");
    ASSERT_EQ(Save(plain), 1);
    const Bytes file = WithAnswers(Read(plain), [&](int32_t at) {
        DATETIME_ANS when{};
        Scale_SetDate(&when, 15, 12, 2026);
        std::vector<ColSpec> cols = HeaderCols({0x10, 0x20, 0x12}, {"ann", "bob", "cy"},
                                               {when, when, when}, {"u1", "u2", "u3"});
        Bytes ratings;
        for (int16_t r : {int16_t(400), int16_t(-30), int16_t(70)})
            PutU16(ratings, uint16_t(r));
        cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(two.rating), ratings));
        cols.push_back(PoolLists(int16_t(two.written), 0, {"a", "b"}, {{2, 1}, {1}, {2}}));
        return AnsSection(at, 3, {0, 4, 5}, cols);
    });
    ASSERT_TRUE(pbase::WriteFileAtomic(poll, file.data(), file.size()));
    const auto answers = [] {
        std::string all;
        for (int n = 1; n <= Ans_GetFormCount(); ++n) {
            int coded = 0;
            const char* t = nullptr;
            const int r = Ans_GetCodedAns(1, 0, n, &coded);
            const int w = Ans_GetAnsText(2, 0, n, 0, &t);
            all += std::to_string(Ans_GetFormStatus(n)) + ":" +
                   (r == 0 ? std::to_string(coded) : "-") + "," + (w == 0 && t ? t : "-") + "|";
        }
        return all;
    };
    ASSERT_EQ(Open(poll), 1);
    EXPECT_EQ(answers(), "0:40,b; a|0:-3,a|1:7,b|");
    for (int save = 1; save <= 2; ++save) {
        ASSERT_EQ(Save(poll), 1);
        ASSERT_EQ(Open(poll), 1);
        EXPECT_EQ(answers(), "0:40,b; a|0:-3,a|1:-,-|") << "save " << save;
    }
    EXPECT_TRUE(s.Shown().empty());
}

// The document list asks the opened database about its forms: a
// questionnaire has forms when a normal form was entered with it, and a move
// that renumbers such a questionnaire leaves the project to be saved again
// (the forms keep the number it was saved under).
TEST_F(AnsProject, TheDocumentListSeesTheFormsOfTheOpenedDatabase) {
    pui::testing::Script s;
    DOC_LIST* l = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    ASSERT_NE(l, nullptr);
    const int second = DocList_AddNewDoc(l, DOC_QSTNR, "Second", 0);
    ASSERT_GT(second, 2);
    const std::string plain = Path("plain.zq5"), poll = Path("poll.zq5");
    ASSERT_EQ(Save(plain), 1);
    // Forms 1 and 2 voided and deleted (questionnaire 1), form 3 entered
    // with the second questionnaire, form 4 naming report 2.
    const uint32_t q2 = uint32_t(second) << 4;
    const Bytes file = WithAnswers(Read(plain), [&](int32_t at) {
        DATETIME_ANS when{};
        std::vector<ColSpec> cols = HeaderCols({0x11, 0x12, q2, 0x20}, {"a", "b", "c", "d"},
                                               {when, when, when, when}, {"1", "2", "3", "4"});
        Bytes ratings;
        for (int16_t r : {int16_t(10), int16_t(20), int16_t(30), int16_t(40)})
            PutU16(ratings, uint16_t(r));
        cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(two.rating), ratings));
        cols.push_back(PoolLists(int16_t(two.written), 0, {"a"}, {{1}, {1}, {1}, {1}}));
        return AnsSection(at, 4, {0, 4, 5}, cols);
    });
    ASSERT_TRUE(pbase::WriteFileAtomic(poll, file.data(), file.size()));

    // Without forms neither holds.
    ASSERT_EQ(Open(plain), 1);
    l = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    EXPECT_EQ(Proj_QstnrHasForms(l, second), 0);
    ASSERT_EQ(Proj_MoveDoc(l, 1, second), 0);
    EXPECT_FALSE(Proj_IsChanged(PROJ_CHG_STRUCT));

    ASSERT_EQ(Open(poll), 1);
    l = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    EXPECT_EQ(Proj_QstnrHasForms(l, 1), 0);
    EXPECT_EQ(Proj_QstnrHasForms(l, second), 1);
    EXPECT_EQ(Proj_QstnrHasForms(l, 2), 0); // a report
    EXPECT_FALSE(Proj_IsChanged(PROJ_CHG_STRUCT));
    ASSERT_EQ(Proj_MoveDoc(l, 1, second), 0);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_STRUCT));
    EXPECT_TRUE(s.Shown().empty());
}

// A session file records the header of the project file the database holds
// and its form count; the other kinds keep the header without the count.
TEST_F(AnsProject, ASessionFileKeepsTheOpenedProjectsHeaderAndFormCount) {
    pui::testing::Script s;
    InstallSdfHooks();
    const std::string plain = Path("plain.zq5"), poll = Path("poll.zq5"), sde = Path("Tmp0.sde");
    ASSERT_EQ(Save(plain), 1);
    const Bytes file = WithAnswers(Read(plain), [&](int32_t at) { return two.Section(at); });
    ASSERT_TRUE(pbase::WriteFileAtomic(poll, file.data(), file.size()));
    ASSERT_EQ(Open(poll), 1);
    const Bytes project = Read(poll);
    for (int kind : {SDF_KIND_SESSION, SDF_KIND_EXPORT}) {
        ASSERT_EQ(
            Proj_WriteSurveyDataFile(Proj_Get(), nullptr, kind, sde.c_str(), 0, nullptr, nullptr),
            0);
        const Bytes b = Read(sde);
        ASSERT_GT(b.size(), size_t(2 + 36 + kProjHdrSize));
        EXPECT_EQ(pbase::LoadI32(&b[2 + 28]), kind == SDF_KIND_SESSION ? 3 : 0);
        EXPECT_TRUE(
            std::equal(project.begin() + 3, project.begin() + 3 + kProjHdrSize, b.begin() + 2 + 36))
            << "kind " << kind;
    }
    Sdf_SetWriteHooks(nullptr);
    EXPECT_TRUE(s.Shown().empty());
}

// The checksum of a survey data file's header record, after a change.
void ResealSdfHeader(Bytes& b) {
    uint32_t sum = 0;
    for (size_t i = 0; i < 434; ++i)
        sum += b[i];
    pbase::StoreU32(&b[434], sum);
}

TEST_F(AnsProject, OpenOffersTheFirstMatchingSessionFile) {
    // Session files of the saved project: the database holds its file, whose
    // header each keeps.
    InstallSdfHooks();
    const std::string path = Path("survey.zq5");
    ASSERT_EQ(Save(path), 1);
    const std::string first = Path("TmpA.sde");
    ASSERT_EQ(Proj_WriteSurveyDataFile(Proj_Get(), nullptr, SDF_KIND_SESSION, first.c_str(), 0,
                                       nullptr, nullptr),
              0);
    const Bytes kept = Read(first);
    ASSERT_GT(kept.size(), size_t(2 + 36 + kProjHdrSize));
    Bytes otherId = kept;
    otherId[2 + 36 + 376] ^= 1; // another project's unique id: never offered
    ResealSdfHeader(otherId);
    Write(Path("Tmp0.sde"), otherId);
    Write(Path("TmpB.sde"), kept);

    pui::testing::Script s;
    s.MsgBox(pui::kIdNo);
    ASSERT_EQ(Open(path), 1);
    ASSERT_EQ(s.Shown().size(), 1u);
    const std::string& text = s.Shown()[0].text;
    EXPECT_EQ(text.rfind("Found a temporary file (TmpA.sde ", 0), 0u) << text;
    const std::string tail = ") that probably contains new or edited forms from an aborted answer "
                             "entry session into survey.zq5.\r\n\r\nDo you want to merge these "
                             "edits into the survey file?";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(s.Shown()[0].buttons.size(), 3u);
    EXPECT_FALSE(pbase::FileExists(Path("TmpA.sde")));
    EXPECT_TRUE(pbase::FileExists(Path("TmpB.sde")));
    EXPECT_TRUE(pbase::FileExists(Path("Tmp0.sde")));
    EXPECT_FALSE(pbase::FileExists(Path("survey.bak"))); // nothing merged, nothing saved

    // Yes merges the second, saves in place with a backup and deletes it.
    s.MsgBox(pui::kIdYes);
    ASSERT_EQ(Open(path), 1);
    EXPECT_FALSE(pbase::FileExists(Path("TmpB.sde")));
    EXPECT_TRUE(pbase::FileExists(Path("survey.bak")));
    EXPECT_TRUE(pbase::FileExists(Path("Tmp0.sde")));
    Proj_CloseSessionDataFile(0);
    Sdf_SetWriteHooks(nullptr);
}

// A backup opened merges a session file as the project would, but cannot be
// saved under its own name: the merged forms stay an unsaved change of the
// structure (reports held back, the close asks to save), and the session
// file stays until a save takes them.
TEST_F(AnsProject, ASessionMergedIntoABackupThatCannotBeSavedStaysAChange) {
    InstallSdfHooks();
    const std::string path = Path("survey.zq5"), backup = Path("survey.bak");
    ASSERT_EQ(Save(path), 1);
    const std::string session = Path("TmpA.sde");
    ASSERT_EQ(Proj_WriteSurveyDataFile(Proj_Get(), nullptr, SDF_KIND_SESSION, session.c_str(), 0,
                                       nullptr, nullptr),
              0);
    Write(backup, Read(path));
    pui::testing::Script s;
    s.MsgBox(pui::kIdYes); // merge
    s.MsgBox(pui::kIdOk);  // the save refused: not a .zq5 name
    ASSERT_EQ(Open(backup), 1);
    ASSERT_EQ(s.Shown().size(), 2u);
    EXPECT_NE(s.Last().text.find("Cannot save unless extension is .zq5"), std::string::npos)
        << s.Last().text;
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_STRUCT));
    EXPECT_TRUE(pbase::FileExists(session));
    EXPECT_EQ(TopError(), 0);
    Proj_CloseSessionDataFile(0);
    Sdf_SetWriteHooks(nullptr);
}

TEST_F(AnsProject, ADamagedAnswerSectionLeavesTheOpenProjectAsItWas) {
    pui::testing::Script s;
    const std::string plain = Path("plain.zq5"), bad = Path("bad.zq5");
    ASSERT_EQ(Save(plain), 1);
    const Bytes file = WithAnswers(Read(plain), [&](int32_t at) {
        Bytes b = two.Section(at);
        b[22] = 5; // the slot index record one byte short
        return b;
    });
    ASSERT_TRUE(pbase::WriteFileAtomic(bad, file.data(), file.size()));
    PROJECT before = *Proj_Get();
    s.MsgBox(pui::kIdOk);
    EXPECT_EQ(Open(bad), 0);
    ASSERT_FALSE(s.Shown().empty());
    EXPECT_NE(s.Last().text.find("Error number 115"), std::string::npos) << s.Last().text;
    EXPECT_EQ(std::memcmp(before.slot, Proj_Get()->slot, sizeof before.slot), 0);
    // The open project still holds the file it was saved to.
    EXPECT_STREQ(Ans_GetDataFilePath(Ans_ProjectDb()), plain.c_str());
}

TEST_F(AnsProject, AProjectWithoutFormsFollowsTheFileItIsSavedTo) {
    pui::testing::Script s;
    EXPECT_EQ(Ans_GetDataFilePath(Ans_ProjectDb()), nullptr);
    const std::string a = Path("a.zq5"), b = Path("b.zq5");
    ASSERT_EQ(Save(a), 1);
    EXPECT_STREQ(Ans_GetDataFilePath(Ans_ProjectDb()), a.c_str());
    EXPECT_FALSE(Proj_IsChanged(0));
    ASSERT_EQ(Save(b), 1);
    EXPECT_STREQ(Ans_GetDataFilePath(Ans_ProjectDb()), b.c_str());
    ASSERT_EQ(Open(a), 1);
    EXPECT_STREQ(Ans_GetDataFilePath(Ans_ProjectDb()), a.c_str());
    EXPECT_EQ(Ans_GetFormCount(), 0);
    EXPECT_TRUE(s.Shown().empty());
}

} // namespace
