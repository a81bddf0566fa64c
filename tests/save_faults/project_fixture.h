// The project of every kind of section the save faults are tried on, in the
// started program.
#pragma once

#include "../answers/entry_fixture.h"
#include "save_faults.h"

#include "interchange/exp_job.h"
#include "interchange/exp_map.h"
#include "interchange/imp_map.h"
#include "interchange/imp_run.h"
#include "platform/paint/dib.h"
#include "project/docformat.h"
#include "project/picture.h"
#include "project/projfile.h"
#include "project/projhist.h"
#include "report/figure.h"

namespace {

using namespace save_faults;

constexpr int kCmdFileSave = 32945, kCmdFileSaveAs = 32946;

class ProjectSaveFaults : public EntryTest {
protected:
    // The project: a paged web survey of a checkbox question and a written
    // one (its tiles, its web settings), two forms typed in answer entry
    // and merged, a picture, a figure, an import map and an export map;
    // saved by File Save As as poll.zq5, and then by File Save (so that its
    // backup exists too).
    void BuildProject() {
        Build({single, written});
        SaveForms({{"1", "red"}, {"2", "green and blue"}});
        {
            Script s;
            s.MsgBox(pui::kIdYes);
            ASSERT_EQ(Ent_Close(S(), ENT_END_QUIT), 1);
        }
        ASSERT_EQ(Ans_GetFormCount(), 2);
        Paged({{1}, {2}});
        MORVELL_UTIL* u = App_GetUtil();

        PICTURE pic;
        Pic_Init(&pic, 0);
        const Bytes dib = ppaint::MakeDib(4, 4, 24, {});
        Pic_SetDib(&pic, dib.data(), int32_t(dib.size()));
        ASSERT_GT(Pic_AddToList(Pic_ProjectList(), &pic), 0);

        FIGURE f;
        Fig_Init(&f);
        f.type = 1;
        f.item.item = ITEM_REF(1);
        u->ShoStrCpy(&f.title, "Colours");
        ASSERT_GT(Fig_Insert(Fig_ProjectList(), &f, 0, 1), 0);
        Fig_DetachContents(&f);

        IMPORT_RUN* run = nullptr;
        Imp_NewRun(&run, IMP_KIND_DELIMITED, 0);
        ASSERT_NE(run, nullptr);
        Imp_SetSourcePath(run, (root + "/in.csv").c_str());
        run->fieldCount = 2;
        ImpMap_SizeFields(&run->working, 2);
        run->working.fields[0] = {1, IMP_FLD_ASSIGNED};
        run->working.fields[1] = {2, IMP_FLD_ASSIGNED};
        u->ShoStrCpy(&run->working.name, "Poll import");
        ASSERT_EQ(ImpMaps_Save(ImpMaps_Project(), run, 0), 1);
        Imp_FreeRun(&run);

        // Export maps: the delimited one of form numbers and both answers,
        // and one of a database file.
        for (int kind : {EXP_KIND_TEXT, EXP_KIND_MDB}) {
            EXP_JOB* job = nullptr;
            ExpJob_New(&job, kind, nullptr);
            ASSERT_NE(job, nullptr);
            job->kindName = kind == EXP_KIND_TEXT ? "Comma-Separated ASCII" : "Database";
            ExpJob_SetTargetPath(job, (root + "/unused").c_str());
            EXP_MAP& m = job->working;
            m.flags |= EXP_MAP_IN_USE;
            if (kind == EXP_KIND_MDB) m.nameSet = -1;
            u->ShoStrCpy(&m.name, kind == EXP_KIND_TEXT ? "Poll text" : "Poll database");
            void* h = nullptr;
            u->ShoAlloc(&h, 4 * 3);
            m.flds = static_cast<EXP_FLD*>(h);
            m.fldCount = 3;
            m.flds[0] = {-1, EXP_FLD_IN_USE};
            m.flds[1] = {1, EXP_FLD_IN_USE};
            m.flds[2] = {2, EXP_FLD_IN_USE};
            ASSERT_GT(ExpMaps_Save(ExpMaps_Project(), job, 0), 0);
            ExpJob_Free(job);
            u->ShoFree(&job);
        }

        Script s;
        s.SaveFile(project);
        ASSERT_TRUE(Frame()->RunCommand(kCmdFileSaveAs));
        ASSERT_EQ(app->Document()->GetPathName(), project);
        ASSERT_TRUE(Frame()->RunCommand(kCmdFileSave));
        ASSERT_TRUE(s.Shown().size() == 1);
        ASSERT_TRUE(pbase::FileExists(Backup(project)));
    }
    static std::string Backup(const std::string& path) {
        return path.substr(0, path.rfind('.')) + ".bak";
    }

    // What the project in memory holds, in words; every document laid out
    // first (a report is laid out when it is first shown, and its layout
    // makes the figures of the automatic reports).
    std::string State() {
        for (int n = 1; n <= List()->count; ++n)
            Fmt_FormatDocs(List(), Frame(), 3, n);
        std::string s = "path " + app->Document()->GetPathName();
        s += " questions " + std::to_string(Qst_Count(Store()));
        s += " forms " + std::to_string(Ans_GetFormCount());
        for (int n = 1; n <= Ans_GetFormCount(); ++n)
            s += " [" + Text(2, n) + "]";
        s += " pictures " + std::to_string(Pic_ProjectList()->count);
        s += " figures " + std::to_string(Fig_Count(Fig_ProjectList()));
        s += " import maps " + std::to_string(ImpMaps_Project()->count);
        s += " export maps " + std::to_string(ExpMaps_Project()->count);
        s += " documents " + std::to_string(List()->count);
        s += Doc_WebSettings(Doc()) ? " web" : " no web";
        const PROJ_HISTORY* h = Proj_History(Proj_Get());
        s += " exports " + std::to_string(h ? h->dataExpCount : -1);
        s += " changed " + std::to_string(Proj_IsChanged(0));
        return s;
    }

    // A save by the command, the File Error box answered when it is to
    // fail; whether it reported success.
    bool Save(int command, bool fail, const std::string& saveAs = "") {
        Script s;
        if (!saveAs.empty()) s.SaveFile(saveAs);
        if (fail) s.MsgBox(pui::kIdOk);
        EXPECT_TRUE(Frame()->RunCommand(command));
        const bool box = !s.Shown().empty() && s.Last().caption == "File Error";
        if (box)
            EXPECT_NE(s.Last().text.find(saveAs.empty() ? project : saveAs), std::string::npos);
        return !box;
    }

    // After a failed save: the folder as it was (a backup of target may be
    // a copy of the old file now), the project in memory as it was.
    void ExpectKept(const Tree& before, const std::string& target, const std::string& state) {
        Tree after = Snapshot(DataDir());
        Tree kept = before;
        if (!target.empty()) {
            const std::string bak = pbase::PathName(Backup(target));
            if (before.count(bak) && after.count(bak) && after[bak] != before.at(bak))
                EXPECT_EQ(after[bak], before.at(pbase::PathName(target))) << "the backup";
            after.erase(bak);
            kept.erase(bak);
        }
        EXPECT_EQ(Names(after), Names(kept));
        EXPECT_TRUE(after == kept) << "the files beside the project";
        EXPECT_EQ(State(), state);
    }

    // run(fail) at every failure point (see AtEveryFailure), the project
    // marked changed first when changed is set; after each failure the
    // files and the project are as they were before it. target() names the
    // project file the run writes, if any.
    void EveryFailure(const char* what, const std::function<bool(bool fail)>& run,
                      bool changed = false, const std::function<std::string()>& target = {}) {
        Tree before;
        std::string state, file;
        AtEveryFailure(
            what,
            [&](bool fail) {
                if (changed) Proj_SetChanged(PROJ_CHG_STRUCT);
                file = target ? target() : "";
                before = Snapshot(DataDir());
                state = State();
                return run(fail);
            },
            [&](bool fail) {
                if (fail) ExpectKept(before, file, state);
            });
    }
};

} // namespace
