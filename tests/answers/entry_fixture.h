// The answer-entry test project: questions on checkbox and written scales,
// one questionnaire made of one tile each, saved, and a session on it.
#pragma once
#include "../editing/editing_fixture.h"
#include "answers/ans_access.h"
#include "answers/sdf.h"
#include "answers_ui/ent_dlgs.h"
#include "answers_ui/ent_session.h"
#include "answers_ui/sde_progress.h"
#include "platform/base/codec.h"
#include "project/docops.h"
#include "project/projfile.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_pwd.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "questionnaire/scale_parse.h"
#include "tiles/skip.h"
#include "tiles/tile_access.h"

#include <cstring>

namespace {

constexpr const char* kNoQuestions = "No scaled questions in survey yet to accept answers.";
constexpr const char* kMerge =
    "Do you want to merge this Answer Entry session into the main Database for this survey "
    "project file?";

// A window standing in for a pane: it keeps the messages it is sent.
struct Pane {
    Pane() {
        dlg.Create();
        for (uint32_t m = 1033; m <= 1060; m++)
            dlg.OnMsg(m, [this, m](uintptr_t w, intptr_t l) {
                got.push_back({int(m), int(w), int(l)});
                return intptr_t(0);
            });
    }
    pui::Dialog dlg{1200};
    std::vector<std::vector<int>> got;
};

class EntryTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        single = ScaleOf(SC_CHECKBOX);
        multi = AddScale(false, true);
        written = ScaleOf(SC_WRITTEN);
        ASSERT_GT(single, 0);
        ASSERT_GT(multi, 0);
        ASSERT_GT(written, 0);
    }
    void TearDown() override {
        ENTRY_SESSION** h = reinterpret_cast<ENTRY_SESSION**>(App_GetAnsEntryPtr());
        if (*h) {
            (*h)->keepTemp = true;
            Ent_FreeSession(h);
        }
        App_SetSessionId("");
        EditingTest::TearDown();
    }

    // Questions 1 to n on the scales, doc 1 made of one tile each, saved.
    void Build(const std::vector<int>& scales) {
        Reset(0);
        while (Qst_Count(Store()) > 0)
            Qst_Delete(Store(), Qst_Count(Store()));
        std::vector<int> tiles;
        for (size_t i = 0; i < scales.size(); i++) {
            ASSERT_EQ(AddQ(("Q" + std::to_string(i + 1)).c_str(), scales[i]), int(i + 1));
            tiles.push_back(int(i + 1));
        }
        Paper({tiles});
        SaveProject();
    }
    void SaveProject() {
        Script s;
        project = DataDir() + "/poll.zq5";
        pbase::CreateDir(DataDir(), true);
        ASSERT_EQ(Proj_SaveAs(project.c_str(), nullptr, 0, 0), 1);
        Proj_ClearChanged();
        Proj_SetAutoSaveOk(1);
    }
    static std::vector<uint8_t> Read(const std::string& path) {
        std::vector<uint8_t> b;
        pbase::ReadFileBytes(path, b);
        return b;
    }
    static void Write(const std::string& path, const std::vector<uint8_t>& b) {
        ASSERT_TRUE(pbase::WriteFileAtomic(path, b.data(), b.size()));
    }
    std::string Tmp(int n) { return DataDir() + "/Tmp" + std::to_string(n) + ".sde"; }
    ENTRY_SESSION* S() { return Ent_Session(); }
    SURVEY_DATA_FILE* F() { return Ans_SdfSession(); }
    // Starts with nothing to answer and opens the first (new) form.
    void Begin() {
        Script s;
        ASSERT_EQ(Ent_Start(), 1);
        ASSERT_EQ(Ent_OpenFirstForm(S(), 1), 1);
        EXPECT_TRUE(s.Shown().empty());
    }
    void Answer(int q, const char* text, int part = 0) {
        const int rc = Ans_SdfSetAnsText(F(), q, part, 1, text, 0, 0, 0);
        ASSERT_TRUE(rc == 0 || rc == -1) << rc;
    }
    // Saves the current new form and goes to the next new one.
    void SaveNew() {
        ASSERT_EQ(Ent_FinishForm(S(), 1), 1);
        ASSERT_EQ(Ent_GotoForm(S(), Ans_GetFormCount() + 1), 0);
    }
    // Saved forms, each its answers to questions 1, 2, ... (nullptr: none).
    void SaveForms(const std::vector<std::vector<const char*>>& forms) {
        Begin();
        for (const auto& f : forms) {
            for (size_t q = 0; q < f.size(); q++)
                if (f[q]) Answer(int(q + 1), f[q]);
            SaveNew();
        }
    }
    uint16_t& Options() { return *Ent_OptionsWord(); }
    std::string Text(int q, int n) {
        const char* t = nullptr;
        return Ans_GetAnsText(q, 0, n, -1, &t) == 0 && t ? t : "";
    }
    // A checkbox scale of three boxes (or `boxes`), with an Other box or
    // several answers.
    int AddScale(bool other = true, bool several = false, int boxes = 3) {
        SCALE_LIST* scales = Store()->scales;
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, SC_CHECKBOX, 1);
        r.boxCount = int16_t(boxes);
        if (other) r.boxes->flags |= kBoxOther;
        if (several) r.boxes->flags |= kBoxMulti;
        Scale_SetAnsSize(&r);
        return Scale_AppendRecord(scales, &r) ? scales->count : 0;
    }

    // Question q becomes the password question on a PIN file of the PINs
    // (four characters each, in ascending order), as Data Cleaning sets it.
    void PinQuestion(int q, const std::vector<std::string>& pins) {
        const std::string path = DataDir() + "/codes.pin";
        char head[40];
        std::snprintf(head, sizeof head, "PIN rev 1,004,004,%08d,\r\n", int(pins.size()));
        std::string bytes = head;
        for (const std::string& pin : pins)
            bytes += "0,0,             ," + pin + ",\r\n";
        ASSERT_TRUE(pbase::WriteFileAtomic(path, bytes.data(), bytes.size()));
        PWD_QST p;
        Qst_InitPwdQst(&p);
        p.flags = PWD_ACTIVE | PWD_FROM_FILE;
        p.question = int16_t(q);
        p.valueCol = -1;
        char* t = nullptr;
        App_GetUtil()->ShoStrCpy(&t, path.c_str());
        p.text = t;
        Qst_SetPwdQst(Store(), &p);
        Qst_FreePwdQst(&p);
    }

    int single = 0, multi = 0, written = 0;
    std::string project;
};

} // namespace
