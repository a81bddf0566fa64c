// Answer entry's engine in the started program, without its frame: starting
// a session on its temporary file, leaving and saving forms, the
// protections, quitting, skips and positions, and the session's dialogs.
#include "entry_fixture.h"

namespace {

// The refusal comes as a dialog that runs inside Ent_Start, so the script has to be told how to
// answer it before the call. A return of 0 must leave nothing behind: no session and no temporary
// file.
TEST_F(EntryTest, StartRefusesAProjectWithoutQuestions) {
    Build({});
    Script s;
    std::string text;
    s.Dialog(5001, [&](pui::TopWnd& w) {
        // The message is picked out by a word it contains, so the test doesn't depend on the
        // control's id. If no control holds that word, text stays empty and the comparison below
        // fails.
        for (pui::Control* c : w.AsDialog()->Controls())
            if (c->GetText().find("scaled") != std::string::npos) text = c->GetText();
        w.Press(pui::kIdOk);
    });
    EXPECT_EQ(Ent_Start(), 0);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(text, kNoQuestions);
    EXPECT_EQ(s.Shown()[0].caption, "Database");
    EXPECT_EQ(S(), nullptr);
    EXPECT_FALSE(pbase::FileExists(Tmp(0)));
}

TEST_F(EntryTest, OneQuestionnaireStartsWithoutAskingOnTheNextFreeTemporaryFile) {
    Build({single, written});
    // The source mode tells where answers are read from: 2 while the session's temporary file is
    // open, and back to 1 once the session has closed.
    Begin();
    EXPECT_TRUE(S()->state & ENT_ST_ONE_QSTNR);
    EXPECT_EQ(S()->newFormQstnr, 1);
    EXPECT_EQ(S()->curForm, 1);
    EXPECT_EQ(Ans_GetSourceMode(), 2);
    EXPECT_TRUE(pbase::FileExists(Tmp(0)));
    // A quit with nothing typed erases the file.
    Script s;
    EXPECT_EQ(Ent_Close(S(), ENT_END_QUIT), 1);
    EXPECT_TRUE(s.Shown().empty());
    EXPECT_EQ(S(), nullptr);
    EXPECT_FALSE(pbase::FileExists(Tmp(0)));
    EXPECT_EQ(Ans_GetSourceMode(), 1);
    // A name in use is passed over.
    Write(Tmp(0), {1, 2, 3});
    // Tmp(0) now exists with three bytes in it, so the session must take Tmp(1) and not overwrite
    // it.
    Begin();
    EXPECT_STREQ(S()->tempPath, Tmp(1).c_str());
}

TEST_F(EntryTest, AChangedProjectIsSavedFirstAndCopiesAreMadeOnce) {
    Build({single, written});
    // The project must be both changed and barred from saving itself silently; together these
    // bring up the save box that the script answers with OK.
    Proj_SetChanged(PROJ_CHG_CONTENT);
    Proj_SetAutoSaveOk(0);
    Script s;
    s.MsgBox(pui::kIdOk);
    ASSERT_EQ(Ent_Start(), 1);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].caption, "File Auto Save");
    EXPECT_FALSE(Proj_IsChanged(0));
    ASSERT_EQ(Ent_OpenFirstForm(S(), 1), 1);
    // The session works on its own copy of the questionnaire. The copy is a different DOCUMENT
    // with as many tiles as the original, so a pointer from Doc() can't stand in for one from
    // Proj_GetEntryDoc.
    DOCUMENT* copy = Proj_GetEntryDoc(List());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, Doc());
    EXPECT_EQ(copy->viewMode, 3);
    EXPECT_EQ(copy->body->count, Doc()->body->count);
    // The first form already needed the copies, so a second request is refused with an error code.
    // That error stays recorded, which is why the status is cleared before the test ends.
    EXPECT_EQ(DocList_MakeEntryCopies(List(), Frame()), 0xD011);
    App_GetUtil()->ErrStat_Clear(3);
}

TEST_F(EntryTest, TwoQuestionnairesAskWhichTakesNewForms) {
    Build({single, written});
    const int d2 = DocList_AddNewDoc(List(), DOC_QSTNR, "Second", 0);
    ASSERT_GT(d2, 1);
    DOCUMENT* d = Proj_GetDoc(List(), d2);
    TILE_REF r;
    // Build puts its tiles in the first questionnaire, so the second gets a tile for question 2 by
    // hand. The project is saved after that, so the start isn't held up by the change.
    Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, nullptr);
    static_cast<TILE_QST*>(r.owned)->qstNum = 2;
    ASSERT_GT(Tile_Insert(d->body, &r, 1, 1, nullptr, 1, 1, 1), 0);
    SaveProject();
    std::vector<std::string> rows;
    Script s;
    // The first OK comes with no row chosen: it raises the message box and leaves the dialog open,
    // so the same callback can then choose d2 and press OK again. Shown() therefore lists the
    // dialog at 0 and the box at 1.
    s.Dialog(1395, [&](pui::TopWnd& w) {
        rows = Rows(*w.AsDialog(), 4289);
        w.Press(pui::kIdOk); // nothing chosen yet
        ChooseData(*w.AsDialog(), 4289, d2);
        w.Press(pui::kIdOk);
    });
    s.MsgBox(pui::kIdOk);
    ASSERT_EQ(Ent_Start(), 1);
    EXPECT_EQ(rows, (std::vector<std::string>{"1: " + std::string(Doc()->name),
                                              std::to_string(d2) + ": Second"}));
    EXPECT_EQ(s.Shown()[1].text, "A selection is required to continue into answer entry.");
    EXPECT_FALSE(S()->state & ENT_ST_ONE_QSTNR);
    EXPECT_EQ(S()->newFormQstnr, d2);
}

TEST_F(EntryTest, LeavingFormsSavesThemAndQuittingMergesThem) {
    Build({single, written});
    Begin();
    // An untouched new form is left without a word.
    auto quiet = std::make_unique<Script>();
    // Nothing was typed, so finishing succeeds with 1 but adds no form. The count of 0 shows that
    // an empty new form isn't stored.
    EXPECT_EQ(Ent_FinishForm(S(), 0), 1);
    EXPECT_EQ(Ans_GetFormCount(), 0);
    Answer(1, "2");
    Answer(2, "red");
    SaveNew();
    EXPECT_EQ(Ans_GetFormCount(), 1);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_STRUCT));
    // Form 1 again, unchanged: nothing is asked, nothing written.
    ASSERT_EQ(Ent_GotoForm(S(), 1), 0);
    const size_t size = Read(Tmp(0)).size();
    EXPECT_EQ(Ent_FinishForm(S(), 0), 1);
    EXPECT_EQ(Read(Tmp(0)).size(), size);
    // This one script spans three cases: leaving an untouched new form, saving a typed one and
    // leaving form 1 unchanged. None of them may open a window.
    EXPECT_TRUE(quiet->Shown().empty());
    quiet.reset();
    // With "Warn before saving changes", No keeps the form as it was.
    Options() |= ENT_OPT_WARN_SAVE;
    Answer(2, "blue");
    {
        Script warn;
        warn.MsgBox(pui::kIdNo);
        // A return of 0 means the form wasn't left, so a caller must not step to another form
        // after it.
        EXPECT_EQ(Ent_FinishForm(S(), 0), 0);
        EXPECT_EQ(warn.Shown()[0].text,
                  "This form has been edited.  Do you want to keep the changes?");
        // The option goes off again so that later steps run without the warning. Moving to form 2
        // then drops the unsaved "blue".
        Options() &= uint16_t(~ENT_OPT_WARN_SAVE);
        ASSERT_EQ(Ent_GotoForm(S(), 2), 0);
        warn.Shown();
    }
    // Quitting asks to merge; Yes writes the forms into the project.
    Script s;
    s.MsgBox(pui::kIdYes);
    EXPECT_EQ(Ent_Close(S(), ENT_END_QUIT), 1);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].text, kMerge);
    EXPECT_FALSE(pbase::FileExists(Tmp(0)));
    EXPECT_EQ(Ans_GetFormCount(), 1);
    // Form 1 still reads "red" after the merge, which proves that the refused "blue" was never
    // written.
    const char* t = nullptr;
    ASSERT_EQ(Ans_GetAnsText(2, 0, 1, -1, &t), 0);
    EXPECT_STREQ(t, "red");
}

TEST_F(EntryTest, SavingDuringTheSessionMergesAndGoesOn) {
    Build({single, written});
    Begin();
    // Nothing changed: the program may close without a question.
    {
        Script quiet;
        // Ending for the program's close is only a query when nothing has changed: it returns 1
        // and the open form file stays in place.
        EXPECT_EQ(Ent_EndSession(S(), ENT_END_APP), 1);
        EXPECT_NE(F(), nullptr);
        EXPECT_TRUE(quiet.Shown().empty());
    }
    Answer(2, "saved");
    SaveNew();
    Script s;
    // Saving merges without asking. It removes the temporary file and sets the source mode back to
    // 1, but the session itself lives on, so Ent_OpenTempFile has to run before entry can
    // continue.
    EXPECT_EQ(Ent_EndSession(S(), ENT_END_SAVE), 1);
    EXPECT_TRUE(s.Shown().empty());
    EXPECT_FALSE(S()->state & ENT_ST_ENDING) << "the session goes on";
    EXPECT_FALSE(pbase::FileExists(Tmp(0)));
    EXPECT_FALSE(Proj_IsChanged(0));
    EXPECT_EQ(Ans_GetSourceMode(), 1);
    EXPECT_EQ(Text(2, 1), "saved");
    // A fresh file carries on.
    ASSERT_EQ(Ent_OpenTempFile(S(), Frame()), 1);
    EXPECT_EQ(Ans_GetSourceMode(), 2);
    // The merged form still counts with the new file open, so its numbering carries on from the
    // project's forms.
    EXPECT_EQ(Ans_GetFormCount(), 1);
}

TEST_F(EntryTest, TheTemporaryFileStaysAfterAFileErrorAndAFailedMerge) {
    Build({single, written});
    Begin();
    Answer(2, "kept");
    SaveNew();
    Script err;
    err.MsgBox(pui::kIdOk);
    // A file error ends the session at once without merging. The temporary file must survive, as
    // it holds the only copy of the typed form.
    Ent_FileError(S(), 7);
    EXPECT_EQ(err.Shown()[0].caption, "File Error");
    EXPECT_EQ(S(), nullptr);
    EXPECT_TRUE(pbase::FileExists(Tmp(0)));
    // Opening the project again offers the typed forms.
    {
        // With the change mark cleared, opening the project has no save question to ask first, so
        // the offer of the temporary file is the first box shown.
        Proj_ClearChanged();
        Script open;
        open.MsgBox(pui::kIdYes);
        EXPECT_NE(app->OpenOrNewProject(project.c_str()), nullptr);
        ASSERT_GE(open.Shown().size(), 1u);
        EXPECT_NE(open.Shown()[0].text.find("Found a temporary file (Tmp0.sde"), std::string::npos)
            << open.Shown()[0].text;
        EXPECT_EQ(Ans_GetFormCount(), 1);
        EXPECT_EQ(Text(2, 1), "kept");
        // Once the forms have been taken over, the file is erased; otherwise the next opening
        // would offer the same forms again.
        EXPECT_FALSE(pbase::FileExists(Tmp(0)));
    }

    // The project file's place taken by a folder: the merge cannot replace it.
    Proj_SetAutoSaveOk(1);
    Begin();
    Answer(2, "typed");
    SaveNew();
    // A folder under the project's own name makes writing the project back fail, whatever rights
    // the test runs with.
    ASSERT_TRUE(pbase::DeleteFile(project));
    ASSERT_TRUE(pbase::CreateDir(project));
    Script s;
    // Yes agrees to the merge; the two OKs answer the boxes that follow the failure.
    s.MsgBox(pui::kIdYes).MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    Ent_Close(S(), ENT_END_QUIT);
    EXPECT_TRUE(pbase::FileExists(Tmp(0)));
    // The boxes are searched for the full path because the user needs it to find the forms that
    // weren't merged. Which box names it is left open.
    bool named = false;
    for (const auto& m : s.Shown())
        named = named || m.text.find(Tmp(0)) != std::string::npos;
    EXPECT_TRUE(named);
    App_GetUtil()->ErrStat_Clear(3);
    // The project's path is a folder now, so it takes rmdir to remove it. The quotes keep a path
    // with spaces in one piece.
    std::system(("rmdir '" + project + "'").c_str());
}

TEST_F(EntryTest, ANewFormAsksOnceForEachMissingRequiredAnswer) {
    Build({single, written, single});
    // A minimum of one answer makes questions 1 and 3 required; question 2 stays optional.
    Qst_Get(Store(), 1)->minAns = 1;
    Qst_Get(Store(), 3)->minAns = 1;
    SaveProject();
    Begin();
    Answer(2, "only this");
    Script s;
    // No accepts the gap and the check goes on to the next tile. With only tile 2 answered, that
    // gives two boxes, for tiles 1 and 3 in that order, and the form is then saved.
    s.MsgBox(pui::kIdNo).MsgBox(pui::kIdNo);
    EXPECT_EQ(Ent_FinishForm(S(), 0), 1);
    ASSERT_EQ(s.Shown().size(), 2u);
    EXPECT_NE(s.Shown()[0].text.find("question tile 1."), std::string::npos);
    EXPECT_NE(s.Shown()[1].text.find("question tile 3."), std::string::npos);
    EXPECT_EQ(Ans_GetFormCount(), 1);
    // Yes goes back to the tile and keeps the form.
    ASSERT_EQ(Ent_GotoForm(S(), 2), 0);
    Answer(2, "again");
    // One box is enough here: Yes stops the check at tile 1, so tile 3 isn't asked about, and the
    // count stays at 1 because form 2 isn't saved.
    Script yes;
    yes.MsgBox(pui::kIdYes);
    EXPECT_EQ(Ent_FinishForm(S(), 0), 0);
    EXPECT_EQ(Ans_GetFormCount(), 1);
}

TEST_F(EntryTest, ProtectionsAndFormSteps) {
    Build({single, written});
    Begin();
    for (const char* t : {"a", "b", "c"}) {
        Answer(2, t);
        SaveNew();
    }
    Script s;
    s.MsgBox(pui::kIdYes);
    // The three forms have to be merged and a new session begun, since formsAtStart is taken at
    // the start. Forms typed in the running session don't count as prior ones.
    ASSERT_EQ(Ent_Close(S(), ENT_END_QUIT), 1);
    Begin();
    EXPECT_EQ(S()->formsAtStart, 3);
    Options() |= ENT_OPT_PRIOR;
    // Form 3 is within the 3 forms present at the start, so bit 0 of the protection is set. Form 4
    // lies beyond them and stays open to typing.
    ASSERT_EQ(Ent_GotoForm(S(), 3), 0);
    EXPECT_EQ(S()->protection & 1, 1);
    Answer(2, "new");
    ASSERT_EQ(Ent_GotoForm(S(), 4), 0);
    EXPECT_EQ(S()->protection & 1, 0);
    Options() &= uint16_t(~ENT_OPT_PRIOR);

    App_SetSessionId("Anna");
    Options() |= ENT_OPT_OTHERS;
    // Originators are compared with the session ID without regard to case. A form with no
    // originator counts as somebody else's, so it is protected too.
    struct Case {
        const char* originator;
        bool protectedForm;
    } cases[] = {{"ANNA", false}, {"anna", false}, {"Bert", true}, {"", true}};
    for (const Case& c : cases)
        EXPECT_EQ(Ent_IsProtected(S(), 1, 0, c.originator), c.protectedForm) << c.originator;
    // The two options are swapped in one step, so the next two results come from the verified mark
    // alone and not from the originator "x".
    Options() = uint16_t(Options() & ~ENT_OPT_OTHERS) | ENT_OPT_VERIFIED;
    EXPECT_TRUE(Ent_IsProtected(S(), 1, FORM_VERIFIED, "x"));
    EXPECT_FALSE(Ent_IsProtected(S(), 1, 0, "x"));
    Options() &= uint16_t(~ENT_OPT_VERIFIED);

    // Steps over the 3 forms: clamped to one, 0 past either end.
    EXPECT_EQ(Ent_StepFormNum(S(), 5, 2), 3);
    // The second argument is the step and the third the form it starts from. From 2, a step of 5
    // would reach 7 and is cut to 3. From 3 forwards or from 1 backwards there is nowhere to go,
    // which gives 0, as does a start at 0.
    EXPECT_EQ(Ent_StepFormNum(S(), 1, 3), 0);
    EXPECT_EQ(Ent_StepFormNum(S(), -4, 1), 0);
    EXPECT_EQ(Ent_StepFormNum(S(), 1, 0), 0);
}

TEST_F(EntryTest, QuitDuringTheWholeProgramAsksTheAnswerEntryQuestion) {
    Build({single, written});
    Begin();
    Answer(2, "x");
    SaveNew();
    Script s;
    s.MsgBox(pui::kIdCancel);
    // Closing the main window must put the question to answer entry first. Cancel there stops the
    // whole close, so the session is still present afterwards.
    Frame()->Close(); // refused: the program goes on
    EXPECT_EQ(s.Shown()[0].caption, "File Save First");
    EXPECT_NE(S(), nullptr);
}

// ---- skips and positions ----

class EntrySkipTest : public EntryTest {
protected:
    // Each entry is {answer code, first tile, last tile}, with the last one optional and 0 when
    // left out. The code is used as an index into 256 slots without a check, so it has to lie
    // between 0 and 255. Code 0 is the entry for an unanswered question, and codes not listed keep
    // 0 in both arrays.
    void Route(int type, int source, int q, int target, std::vector<std::vector<int>> entries) {
        int16_t first[256] = {}, last[256] = {};
        for (auto& e : entries) {
            first[e[0]] = int16_t(e[1]);
            last[e[0]] = int16_t(e.size() > 2 ? e[2] : 0);
        }
        // A failed ASSERT leaves only this function, not the test that called it, so the later
        // checks still run and fail as well.
        ASSERT_EQ(Skip_Set(Doc()->body, type, source, q, 0, target, "", first, last), 0);
    }
    // The passed-over tiles of the current form after answering.
    std::vector<int> Passed() {
        // The skips are worked out afresh and stored in the session before any tile is looked up,
        // so a call after each Answer sees the new answer. EXPECT is used since ASSERT can't
        // return from a function that has a result.
        EXPECT_EQ(Ent_CalcSkips(S(), S()->curForm, 1, &S()->skips), 0);
        std::vector<int> v;
        for (int t = 1; t <= Doc()->body->count; t++)
            if (Ent_TileSkipped(S(), t)) v.push_back(t);
        return v;
    }
};

TEST_F(EntrySkipTest, SkipsAndBranchesPassOverTheTilesTheAnswersSkip) {
    // Tile 1: a single answer; 2-6 questions.
    Build({single, written, written, written, written, written});
    // Code 1 leads to tile 4, so tiles 2 and 3 are passed over. Code 0 leads to tile 6, so an
    // unanswered tile 1 passes over 2 to 5. Code 2 has no entry and passes over nothing.
    Route(SKIP_TYPE_SKIP, 1, 1, 0, {{1, 4}, {0, 6}});
    SaveProject();
    Begin();
    using V = std::vector<int>;
    EXPECT_EQ(Passed(), (V{2, 3, 4, 5})) << "unanswered: the entry for code 0";
    Answer(1, "1");
    EXPECT_EQ(Passed(), (V{2, 3}));
    Answer(1, "2");
    EXPECT_EQ(Passed(), V{}) << "a code without an entry";
}

// Painting a form with its answers asks which questions the current form
// passes by: those of the tiles its skips pass over.
TEST_F(EntrySkipTest, TheFormSkipsTheQuestionsOfThePassedTiles) {
    Build({single, written, written, written});
    Route(SKIP_TYPE_SKIP, 1, 1, 0, {{1, 3}});
    SaveProject();
    EXPECT_EQ(Ent_FormSkipsQuestion(2), 0) << "no session";
    Begin();
    Answer(1, "1");
    // Passed also refreshes the session's skips, so it comes after each Answer and before the
    // questions are looked up. Code 1 leads to tile 3, which leaves only tile 2, and so question
    // 2, passed over.
    ASSERT_EQ(Passed(), (std::vector<int>{2}));
    for (int q = 1; q <= 4; q++)
        EXPECT_EQ(Ent_FormSkipsQuestion(q), q == 2 ? 1 : 0) << q;
    Answer(1, "2");
    ASSERT_EQ(Passed(), std::vector<int>{});
    EXPECT_EQ(Ent_FormSkipsQuestion(2), 0);
}

TEST_F(EntrySkipTest, BranchesOpenOnlyTheChosenBoxes) {
    Build({multi, written, written, written, written});
    // Boxes 1 and 2 open tiles 2 and 3-4; tile 5 rejoins.
    Route(SKIP_TYPE_BRANCH, 1, 1, 5, {{1, 2, 2}, {2, 3, 4}});
    SaveProject();
    Begin();
    using V = std::vector<int>;
    EXPECT_EQ(Passed(), (V{2, 3, 4})) << "no branch opens: the block is passed over";
    // Box 2 opens tiles 3 and 4, so of the block before the rejoining tile 5 only tile 2 stays
    // shut. With "1;2" both boxes are ticked and their ranges add up to the whole block.
    Answer(1, "2");
    EXPECT_EQ(Passed(), (V{2}));
    Answer(1, "1;2");
    EXPECT_EQ(Passed(), V{});
}

TEST_F(EntrySkipTest, PositionsStepThroughTheOtherBox) {
    const int other = AddScale();
    Build({other, written});
    Begin();
    int t = 0, p = 0;
    // Ent_NextPos returns the new tile and part through its pointers but doesn't move the session.
    // The test therefore sets curTile and curPart by hand before each step.
    ASSERT_EQ(Ent_NextPos(S(), 1, 0, &t, &p), 1);
    EXPECT_EQ(std::make_pair(t, p), std::make_pair(1, 1));
    S()->curTile = 1;
    S()->curPart = 1;
    // Part 2 is the other box of the same tile, so a step forward from part 1 stays in tile 1.
    ASSERT_EQ(Ent_NextPos(S(), 1, 0, &t, &p), 1);
    EXPECT_EQ(std::make_pair(t, p), std::make_pair(1, 2));
    S()->curTile = 2;
    S()->curPart = 1;
    // Going back from tile 2 lands on part 1 of tile 1, not on its other box, so the two
    // directions don't mirror each other.
    ASSERT_EQ(Ent_NextPos(S(), -1, 0, &t, &p), 1);
    EXPECT_EQ(std::make_pair(t, p), std::make_pair(1, 1));
    // Tile 2 is the last one and has a single part, so there is no next position and the result is
    // 0.
    EXPECT_EQ(Ent_NextPos(S(), 1, 0, &t, &p), 0);
    TILE_REF r;
    ASSERT_TRUE(Tile_GetRef(Proj_GetEntryDoc(List())->body, &r, 1, Store()));
    // The result is the part that can be entered: asking for part 0 gives the first one, 2 gives
    // the other box, and 3 doesn't exist and gives 0.
    EXPECT_EQ(Ent_CanEnterPos(S(), 1, &r, 0, 0), 1);
    EXPECT_EQ(Ent_CanEnterPos(S(), 1, &r, 2, 0), 2);
    EXPECT_EQ(Ent_CanEnterPos(S(), 1, &r, 3, 0), 0);
}

} // namespace
// ---- the dialogs ----

class EntryDlgTest : public EntryTest {
protected:
    // Adds a written scale and returns its number. Scales are appended at the end, so the new
    // count is that number; 0 means the append failed. The filter occupies the flag bits from 11
    // upwards, and a null pattern leaves the record's own. The answer size is set last, once both
    // are in place.
    int WrittenScale(uint32_t filter, const char* pattern) {
        SCALE_LIST* scales = Store()->scales;
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, SC_WRITTEN, 0);
        r.flags |= filter << 11;
        if (pattern) App_GetUtil()->ShoStrCpy(&r.pattern, pattern);
        Scale_SetAnsSize(&r);
        return Scale_AppendRecord(scales, &r) ? scales->count : 0;
    }
};

TEST_F(EntryDlgTest, FillWithPinsFillsOnlyTheEmptyAnswersOfNormalForms) {
    Build({WrittenScale(2, nullptr), written});
    Begin();
    Answer(1, "ABCD");
    SaveNew();
    Answer(2, "voided");
    SaveNew();
    Answer(2, "empty");
    SaveNew();
    // The status is set on the form that is loaded, so form 2 has to be current first, and it
    // reaches the file only with Ans_SdfWriteForm.
    ASSERT_EQ(Ent_GotoForm(S(), 2), 0);
    ASSERT_EQ(Ans_SdfSetFormStatus(F(), 1), 0);
    ASSERT_EQ(Ans_SdfWriteForm(F()), 0);
    std::string pool;
    Script s;
    s.Dialog(1335, [&](pui::TopWnd& w) {
        pool = w.AsDialog()->GetItemText(3696);
        w.Press(pui::kIdOk);
    });
    CDEntFillPwd dlg(Frame(), S());
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    EXPECT_NE(pool.find("PIN4 scale has a pool of 450000 PINs"), std::string::npos) << pool;
    // All 3 forms count towards the share, the voided one included: 3 of 450000 is 0.00067%, shown
    // rounded as 0.001%.
    EXPECT_NE(pool.find("3 forms equaling 0.001%"), std::string::npos) << pool;
    EXPECT_EQ(Text(1, 1), "ABCD");
    EXPECT_EQ(Text(1, 2), "");
    // Only form 3 was both normal and empty. Its PIN has the scale's four characters and must
    // differ from the one form 1 already holds.
    EXPECT_EQ(Text(1, 3).size(), 4u);
    EXPECT_NE(Text(1, 3), "ABCD");
}

TEST_F(EntryDlgTest, ThePoolTextAndTheTenPercentLimit) {
    Build({WrittenScale(2, nullptr), WrittenScale(0, "\\A\\B\\C000000"),
           WrittenScale(0, "00000000000000000000")});
    Begin();
    CDEntFillPwd dlg(Frame(), S());
    // The dialog is created without a modal loop, so the test can change the row and the form
    // count between direct calls of ShowPoolInfo.
    ASSERT_TRUE(dlg.Create(Frame()));
    // 4600 forms of 450000 are 1.022% and may be filled, while 46000 are 10.222% and pass the
    // limit. Twenty digits give a pool of 10 to the 20th, more than a 64-bit integer can hold, so
    // its text must come out right without one.
    struct Case {
        int row, forms;
        const char* has;
        bool fills;
    } cases[] = {
        {0, 4600, "equaling 1.022%", true},
        {0, 46000, "equaling 10.222%", false},
        {1, 10, "6 digit scale has a pool of 1000000 PINs", true},
        {2, 10, "20 digit scale has a pool of 100000000000000000000 PINs", true},
    };
    const int kept = F()->formCount;
    for (const Case& c : cases) {
        // The form count is faked to reach large shares without typing forms. The true count is
        // put back below, before anything else works with the file.
        F()->formCount = c.forms;
        dlg.Item(3695).SetCurSel(c.row);
        dlg.ShowPoolInfo();
        const std::string t = dlg.GetItemText(3696);
        EXPECT_NE(t.find(c.has), std::string::npos) << t;
        EXPECT_EQ(dlg.canFill != 0, c.fills) << t;
    }
    F()->formCount = kept;
    dlg.Item(3695).SetCurSel(1);
    dlg.ShowPoolInfo();
    // The six zeros of row 1's pattern give -6. The prefix has three letters but literals is 1, so
    // it marks that there are any and doesn't count them.
    EXPECT_EQ(dlg.pinKind, -6);
    EXPECT_EQ(dlg.literals, 1);
    dlg.DestroyWindow();
}

TEST_F(EntryDlgTest, ProtectAnswersAndTheSpellRange) {
    Build({written, single});
    Begin();
    for (int i = 0; i < 7; i++) {
        Answer(1, "x");
        SaveNew();
    }
    Script s;
    // The two scripted dialogs are used up in order: the first is confirmed unchanged and gives 0,
    // the second ticks the box and gives 1 with the option set.
    s.Dialog(1375, [](pui::TopWnd& w) { w.Press(pui::kIdOk); });
    s.Dialog(1375, [](pui::TopWnd& w) {
        w.AsDialog()->Item(4055).Click();
        w.Press(pui::kIdOk);
    });
    EXPECT_EQ(CDEntProtect(Frame()).DoModal(), 0);
    EXPECT_EQ(CDEntProtect(Frame()).DoModal(), 1);
    EXPECT_TRUE(Options() & ENT_OPT_OTHERS);
    Options() &= uint16_t(~ENT_OPT_OTHERS);

    ASSERT_EQ(Ent_GotoForm(S(), 7), 0);
    S()->curTile = 1;
    S()->curPart = 1;
    std::string label;
    // The label names the question at the current position, here tile 1 with question 1, so
    // curTile and curPart have to be set before the dialog opens.
    s.Dialog(1396, [&](pui::TopWnd& w) {
        label = w.AsDialog()->GetItemText(4294);
        w.AsDialog()->Item(3388).Click();
        w.Press(pui::kIdOk);
    });
    EXPECT_EQ(CDEntSpell(Frame(), S()).DoModal(), pui::kIdOk);
    EXPECT_EQ(label, "Selected Q1 text answers only");
    // The range starts at the current form and ends at form 1, so first is greater than last and
    // code that uses it must be able to run backwards. A question of 0 means the range isn't tied
    // to the Q1 named in the label.
    EXPECT_EQ(S()->spellFirst, 7);
    EXPECT_EQ(S()->spellLast, 1);
    EXPECT_EQ(S()->spellQst, 0);
}

TEST_F(EntryDlgTest, TheSpellCheckStoresACorrection) {
    Build({written, single});
    Begin();
    Answer(1, "a recieved parcel");
    SaveNew();
    Ent_SetLexiconFolder(ZQ_LEXICON);
    // Any cache files go below the test's own folder instead of the user's real cache.
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    // Only form 1 is checked. The form in spellForm is the one made current again when the check
    // ends, hence form 2 below.
    S()->spellFirst = S()->spellLast = 1;
    S()->spellForm = 2;
    Script s;
    std::string word;
    s.Dialog(1397, [&](pui::TopWnd& w) {
        word = w.AsDialog()->GetItemText(4302);
        w.AsDialog()->Item(4303).SetText("received");
        w.Press(4307);
    });
    EXPECT_EQ(Ent_RunSpellCheck(S(), Frame()), 0);
    EXPECT_EQ(word, "recieved");
    EXPECT_EQ(Text(1, 1), "a received parcel");
    EXPECT_EQ(S()->curForm, 2);
    Ent_SetLexiconFolder("");
}

TEST_F(EntryDlgTest, TheSessionIdIsOneToTwelveCharacters) {
    struct Case {
        const char* typed;
        const char* refusal; // null: accepted
    } cases[] = {
        {"ABCDEFGHIJKL", nullptr},
        {"ABCDEFGHIJKLM", "Your session ID must be 12 characters or less."},
        {"   ", "Your session ID is required to continue"},
        {"  Anna ", nullptr},
    };
    // Twelve characters pass and thirteen don't; blanks alone count as nothing typed, and blanks
    // around a name are cut off before it is stored.
    for (const Case& c : cases) {
        Script s;
        s.Dialog(1352, [&](pui::TopWnd& w) {
            w.AsDialog()->Item(3765).Type(c.typed);
            w.Press(pui::kIdOk);
            // A refused ID leaves the dialog open, so it takes Cancel to end the modal call, and
            // dlg.id stays empty.
            if (c.refusal) w.Press(pui::kIdCancel);
        });
        if (c.refusal) s.MsgBox(pui::kIdOk);
        CSessionID dlg(Frame());
        EXPECT_EQ(dlg.DoModal(), c.refusal ? pui::kIdCancel : pui::kIdOk) << c.typed;
        if (c.refusal) {
            ASSERT_EQ(s.Shown().size(), 2u);
            EXPECT_EQ(s.Shown()[1].text, c.refusal);
            EXPECT_STREQ(dlg.id, "");
        } else {
            std::string want = c.typed;
            // A text of blanks alone would find no first character here, but that case is refused
            // and never gets this far.
            want.erase(0, want.find_first_not_of(' '));
            want.erase(want.find_last_not_of(' ') + 1);
            EXPECT_EQ(dlg.id, want);
        }
    }
}

TEST_F(EntryDlgTest, TheSavingWindowStaysUpHalfASecondWithoutBlocking) {
    Build({written});
    Begin();
    auto* p = new CSdeProgress(Frame());
    ASSERT_TRUE(p->Open());
    EXPECT_EQ(p->GetItemText(2610), "Saving Form 1 to file");
    // Close returns at once and leaves the window to its timer. The test doesn't wait for the
    // timer to fire, so it deletes the object itself.
    p->Close(false);
    EXPECT_TRUE(p->Exists()) << "kept up by its timer";
    EXPECT_TRUE(p->HasTimer(CSdeProgress::kTimer));
    delete p;
}

TEST_F(EntryTest, ARankGivenTwiceInAGridAsksAndYesGoesBackToTheGrid) {
    SCALE_LIST* scales = Store()->scales;
    SCALE_RCD r;
    Scale_InitRecord(&r, -1, 0);
    Scale_InitRecord(&r, SC_RANK, 0);
    Scale_SetRankCount(&r, 3);
    r.rankFlags &= ~((1u << 2) | (1u << 3)); // no ties, no ranks left out
    Scale_SetAnsSize(&r);
    ASSERT_TRUE(Scale_AppendRecord(scales, &r));
    const int rank = scales->count;
    Build({rank, rank, rank, written});
    GRID_RCD g;
    Grid_Init(&g, "Ranks", nullptr);
    g.rows = 3;
    g.cols = 1;
    // The grid has 3 rows and 1 column, so these numbers put questions 1 to 3 one below the other,
    // all using the same rank scale.
    const int16_t cells[] = {1, 2, 3};
    void* m = nullptr;
    App_GetUtil()->ShoAlloc(&m, int32_t(sizeof cells));
    std::memcpy(m, cells, sizeof cells);
    g.matrix = static_cast<int16_t*>(m);
    const int gn = Grid_Add(Store(), &g);
    ASSERT_GT(gn, 0);
    // Linking needs the number that Grid_Add gave out, so it can't be done any earlier.
    Grid_LinkQsts(Store(), gn);
    // The questionnaire: the grid, then question 4.
    Reset(0);
    TILE_REF t;
    Tile_NewRef(&t, TILE_KIND_GRID, 1, nullptr, nullptr);
    static_cast<TILE_GRID*>(t.owned)->gridNum = int16_t(gn);
    ASSERT_GT(Tile_Insert(Doc()->body, &t, 1, 1, nullptr, 1, 1, 1), 0);
    AddTile(1, 4);
    SaveProject();
    Pane view;
    Begin();
    // The session holds a bare pointer to this local pane, so it is set back to null before the
    // pane goes out of scope.
    S()->formView = &view.dlg;
    // Rank 1 is given to both rows 1 and 2, which the scale forbids because its ties bit was
    // cleared.
    Answer(1, "1");
    Answer(2, "1");
    Answer(3, "2");
    Script s;
    s.MsgBox(pui::kIdNo).MsgBox(pui::kIdYes);
    EXPECT_EQ(Ent_FinishForm(S(), 0), 1) << "No saves the form";
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].text.rfind("The rankings in grid tile 1 are not usable because ", 0), 0u)
        << s.Shown()[0].text;
    ASSERT_EQ(Ent_GotoForm(S(), 2), 0);
    Answer(1, "3");
    Answer(2, "3");
    EXPECT_EQ(Ent_FinishForm(S(), 0), 0);
    // Yes keeps the form and tells the view to move to tile 1, the grid itself, not to one of the
    // questions in it.
    EXPECT_EQ(view.got.back(), (std::vector<int>{WM_DENT_MOVETO, 0, 1}));
    S()->formView = nullptr;
}

// ---- what the panes and the view are told ----

TEST_F(EntryTest, TheFormViewIsToldWhereToGo) {
    Build({single, written, single});
    Qst_Get(Store(), 3)->minAns = 1;
    SaveProject();
    Pane view;
    Begin();
    S()->formView = &view.dlg;
    Answer(2, "x");
    SaveNew();
    // After a save the view is sent to the start of the new form. A missing answer instead sends
    // it to the tile concerned, as tile 3 below shows.
    EXPECT_EQ(view.got.back(), (std::vector<int>{WM_DENT_GOTOPOS, 0, 0}));
    Answer(2, "y");
    Script s;
    s.MsgBox(pui::kIdYes);
    EXPECT_EQ(Ent_FinishForm(S(), 0), 0);
    EXPECT_EQ(view.got.back(), (std::vector<int>{WM_DENT_MOVETO, 0, 3}));
    // A form the edit pane does not accept stays.
    Pane edit;
    S()->editPane = &edit.dlg;
    S()->curTile = 2;
    // The pane is asked to commit its text, but nothing sets ENT_ST_ACCEPTED, so the form can't be
    // left.
    EXPECT_EQ(Ent_FinishForm(S(), 0), 0);
    EXPECT_EQ(edit.got.back()[0], int(WM_DENT_COMMIT));
    // Acceptance is reported through the session's state and not through the handler's return
    // value, which is 0 even here.
    edit.dlg.OnMsg(WM_DENT_COMMIT, [this](uintptr_t, intptr_t) {
        S()->state |= ENT_ST_ACCEPTED;
        return intptr_t(0);
    });
    Script no;
    no.MsgBox(pui::kIdNo);
    EXPECT_EQ(Ent_FinishForm(S(), 0), 1);
    S()->formView = S()->editPane = nullptr;
}

TEST_F(EntryTest, TheNewFormQuestionnaireAsksWhatToDoWithATypedNewForm) {
    Build({single, written});
    Begin();
    Answer(2, "typed");
    std::vector<std::string> texts;
    int choice = -1;
    Script s;
    s.Dialog(1395, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        for (int id : {4561, 4562, 4565, 4566})
            texts.push_back(d.GetItemText(id));
        // OK without a choice raises the message box and leaves the dialog open. Only after item
        // 4563 is clicked does OK end it, with 1 as both the result and the choice.
        w.Press(pui::kIdOk); // no choice yet
        d.Item(4563).Click();
        w.Press(pui::kIdOk);
    });
    s.MsgBox(pui::kIdOk);
    CNewFormQstnr dlg(Frame(), S());
    EXPECT_EQ(dlg.DoModal(), 1);
    choice = dlg.choice;
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(texts[0], "Select the questionnaire to use for new forms (currently #1):");
    EXPECT_EQ(texts[1], "The current new form 1 has some answers entered already:");
    EXPECT_EQ(texts[2], "Next:  Save form 1 as completed first, then step to a new form 2 with "
                        "the questionnaire selected above");
    EXPECT_EQ(s.Shown()[1].text,
              "Please indicate whether to apply the change to this form or step to a new one");
}

TEST_F(EntryTest, AMissingPasswordFileSwitchesTheTestOffForTheSessionOnly) {
    Build({written, single});
    PWD_QST* pwd = Store()->pwd;
    pwd->flags |= PWD_ACTIVE | PWD_FROM_FILE;
    pwd->question = 1;
    // The path lies in the test's folder but no such file is created, so the test for it fails at
    // the start. Yes lets the session begin anyway.
    App_GetUtil()->ShoStrCpy(&pwd->text, (root + "/gone.txt").c_str());
    SaveProject();
    Script s;
    s.MsgBox(pui::kIdYes);
    ASSERT_EQ(Ent_Start(), 1);
    EXPECT_EQ(s.Shown()[0].caption, "Passwords");
    EXPECT_NE(s.Shown()[0].text.find("gone.txt for Q1 does not exist."), std::string::npos);
    EXPECT_TRUE(S()->state & ENT_ST_PWD_OFF);
    // The stored settings keep the test: a save in the session writes it on.
    EXPECT_TRUE(pwd->flags & PWD_ACTIVE);
    // The flags were set on the shared store, so they are cleared again before the fixture is
    // taken down.
    pwd->flags &= ~(PWD_ACTIVE | PWD_FROM_FILE);
}

TEST_F(EntryTest, TheMismatchBoxNamesTheTypedTextAndTheReason) {
    CAnsErr dlg(Frame());
    // No project was built here, so question 1 may have no scale and the text has to work with a
    // null one.
    dlg.scale = Qst_GetScale(Store(), 1) ? Qst_GetScale(Store(), 1) : nullptr;
    dlg.code = SC_ANS_ABOVE;
    // The line breaks around the typed text are dropped and the rest is limited to 50 characters:
    // of the 60, 47 are kept, followed by three dots.
    dlg.typed = "\r\n" + std::string(60, 'x') + "\r\n";
    const std::string t = dlg.Text();
    EXPECT_EQ(
        t.rfind("Cannot use \r\n\r\n   \"" + std::string(47, 'x') + "...\"\r\n\r\nbecause ", 0), 0u)
        << t;
    Script s;
    s.Dialog(1015, [](pui::TopWnd& w) {
        // Escape must not close the box, so a second press, on button 3328, ends it. The beep
        // count rises by exactly one.
        w.PressKey(pui::kKeyEscape); // only beeps
        w.Press(3328);
    });
    const int beeps = pui::BeepCount();
    EXPECT_EQ(dlg.DoModal(), 0);
    EXPECT_EQ(pui::BeepCount(), beeps + 1);
}

TEST_F(EntrySkipTest, APagedSurveyWithAGotoWarnsOnceAndPassesNothingOver) {
    Build({single, written, written});
    Paged({{1}, {2}, {3}});
    // The goto leads from tile 1 to tile 3, yet in a paged survey tile 2 isn't passed over and a
    // warning is shown instead.
    Route(SKIP_TYPE_GOTO, 1, 0, 3, {});
    SaveProject();
    Script s;
    s.MsgBox(pui::kIdOk);
    ASSERT_EQ(Ent_Start(), 1);
    ASSERT_EQ(Ent_OpenFirstForm(S(), 1), 1);
    EXPECT_EQ(Passed(), std::vector<int>{});
    // The second calculation repeats the first on purpose: it shows that the warning isn't raised
    // again, since the script holds a single answer.
    EXPECT_EQ(Passed(), std::vector<int>{});
    int warnings = 0;
    for (const auto& m : s.Shown())
        warnings += m.caption == "Skip-Branch-Goto";
    EXPECT_EQ(warnings, 1);
}

TEST(EntryResources, TheTemplatesRead) {
    // The check covers the resources of the whole program, so only problems that name entry.zqr
    // count here. No project is needed, hence a plain TEST without the fixture.
    for (const std::string& p : pui::CheckResources())
        EXPECT_EQ(p.find("entry.zqr"), std::string::npos) << p;
}
