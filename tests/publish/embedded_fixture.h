// The running program with a paged web survey as document 1: questions 1
// to 3 on its pages (a single-answer checkbox, a multi-answer checkbox and a
// rating question), question 4 on no page, and the helpers that run the
// pipe sheet and read its pages.
#pragma once

#include "../editing/editing_fixture.h"
#include "project/pipes.h"
#include "project/sites.h"
#include "project/websettings.h"
#include "publish_ui/pipe_dlg.h"
#include "questionnaire/languages.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"

#include <functional>
#include <string>
#include <vector>

class EmbeddedTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        if (HasFatalFailure()) return;
        Site_SetKeyFolder(root.c_str());
        Reset(0);
        while (Qst_Count(Store()) > 0)
            Qst_Delete(Store(), Qst_Count(Store()));
        ASSERT_EQ(AddQ("Colour", ScaleOf(SC_CHECKBOX)), 1);
        ASSERT_EQ(AddQ("Fruits", MultiScale({"Apple", "Pear"})), 2);
        ASSERT_EQ(AddQ("Rating", ScaleOf(SC_RATING)), 3);
        ASSERT_EQ(AddQ("Hidden", ScaleOf(SC_RATING)), 4);
        Paged({{1, 2}, {3}});
        Undo_Clear(Undo_GetStack());
    }
    void TearDown() override {
        Site_SetKeyFolder(nullptr);
        EditingTest::TearDown();
    }
    // A new multi-answer checkbox scale "Fruit" with the labels.
    int MultiScale(const std::vector<std::string>& labels) {
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, SC_CHECKBOX, 1);
        App_GetUtil()->ShoStrCpy(&r.name, "Fruit");
        r.boxCount = int16_t(labels.size());
        LANG_LABEL_SET* old = r.boxes->labels;
        Lang_FreeLabelSet(&old);
        LANG_LABEL_SET* set = nullptr;
        const LANG_TABLE* t = Lang_ProjectTable();
        Lang_CreateLabelSet(&set, t && t->slots > 0 ? t->slots : 1);
        for (size_t i = 0; i < labels.size(); ++i)
            Lang_SetLabel(set, 0, labels[i].c_str(), int(i));
        r.boxes->labels = set;
        r.boxes->flags |= kBoxMulti;
        Scale_SetAnsSize(&r);
        Scale_AppendRecord(Store()->scales, &r);
        return Store()->scales->count;
    }
    WEB_SETTINGS* Web() { return Doc_WebSettings(Doc()); }
    DATA_PIPE* Out(int i) { return Pipe_Slot(Web()->pipeOut, i); }
    DATA_PIPE* In(int i) { return Pipe_Slot(Web()->pipeIn, i); }

    // A pipe of the kind with a name, appended to its list of the settings.
    DATA_PIPE* AddPipe(WEB_SETTINGS* w, int kind, const char* name) {
        DATA_PIPE* p = nullptr;
        App_GetUtil()->ShoAlloc(reinterpret_cast<void**>(&p), int32_t(sizeof(DATA_PIPE)));
        Pipe_Init(p, kind);
        std::snprintf(p->name, 26, "%s", name);
        if (kind == 4) {
            Pipe_SetStatus(w, p);
        } else if (kind == 0 || kind == 2) {
            Pipe_SetSlot(w->pipeIn, w->pipeInCount++, p);
        } else {
            Pipe_SetSlot(w->pipeOut, w->pipeOutCount++, p);
        }
        return p;
    }
    static std::string Names(DATA_PIPE* const* slots, int n) {
        std::string s;
        for (int i = 0; i < n; i++)
            s += std::string(i ? "," : "") + Pipe_Slot(slots, i)->name;
        return s;
    }

    // Runs the pipe sheet on the settings with the action (which ends it).
    // Each of the messages it shows is answered with OK.
    int EditPipe(WEB_SETTINGS* w, int mode, int list, int index, int kind,
                 std::function<void(CWexPipeDlg&)> action, int messages = 0) {
        script.Sheet([&](pui::PropertySheet& s) { action(static_cast<CWexPipeDlg&>(s)); });
        for (int i = 0; i < messages; i++)
            script.MsgBox(pui::kIdOk);
        return Pub_EditPipe(nullptr, mode, Doc(), w, "Pipe", list, index, kind);
    }
    static pui::GridCtl& G(CWexPipeDlg& s) { return *s.FieldsPage().GridCntl().Grid(); }
    // Turns to the field page (which stores the source page).
    static pui::GridCtl& Fields(CWexPipeDlg& s) {
        s.SetActivePage(s.GetPageCount() - 1);
        return G(s);
    }
    // The question texts of the field rows.
    static std::vector<std::string> RowTexts(pui::GridCtl& g) {
        std::vector<std::string> v;
        for (int r = 1; r <= g.GetRowCount(); r++)
            v.push_back(g.GetValue(r, CWexPipeFields::kColQ) + "/" +
                        g.GetValue(r, CWexPipeFields::kColPart) + "/" +
                        g.GetValue(r, CWexPipeFields::kColBox));
        return v;
    }
    // The row of a field, 0 when none.
    static int RowOf(pui::GridCtl& g, int q, int part = 0, int box = 0) {
        for (int r = 1; r <= g.GetRowCount(); r++)
            if (g.GetValue(r, CWexPipeFields::kColQ) == std::to_string(q) &&
                g.GetValue(r, CWexPipeFields::kColPart) == std::to_string(part) &&
                g.GetValue(r, CWexPipeFields::kColBox) == std::to_string(box))
                return r;
        return 0;
    }
    // Presses OK; a refused OK leaves the sheet open with its message shown.
    void Ok(CWexPipeDlg& s) {
        s.Press(pui::kIdOk);
        s.DeliverPosted();
    }

    Script script;
};
