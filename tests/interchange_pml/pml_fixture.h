// The export fixture's project (or a fixture made on it) with the
// tagged-format writer installed, as the program's start-up installs it with
// what opening a tagged file as a project needs: the question count of tile
// references and the project's close ending the tagged file it was opened
// from, and the answer types dialog of untyped written questions.
#pragma once

#include "interchange/exp_pml.h"
#include "interchange/pml_project.h"
#include "interchange_ui/opentype_dlg.h"
#include "pmlformat/pml_file.h"
#include "project/project.h"
#include "project/projfile.h"
#include "questionnaire/qst_store.h"
#include "tests/interchange_export/export_fixture.h"

template <class BASE> class PmlTestOf : public BASE {
protected:
    void SetUp() override {
        BASE::SetUp();
        EXP_WRITERS w{};
        ExpPml_FillWriters(&w);
        ExpJob_SetWriters(&w);
        PROJFILE_HOOKS f = ProjFile_Hooks();
        f.askWrittenTypes = OpenType_AskTypes;
        ProjFile_SetHooks(&f);
    }
    void TearDown() override {
        if (file) FreePmlFileObject(&file);
        PmlProj_FreeMaps();
        ExpJob_SetWriters(nullptr);
        PROJFILE_HOOKS f = ProjFile_Hooks();
        f.askWrittenTypes = nullptr;
        ProjFile_SetHooks(&f);
        BASE::TearDown();
    }
    CPmlFile* file = nullptr;
};
using PmlTest = PmlTestOf<ExportTest>;
