// The question group sheet's tests: a project with four questions on one
// checkbox scale, groups added straight into the list, and the sheet run
// through the interaction seam with a script for it.
#pragma once

#include "../editing/editing_fixture.h"
#include "project/projutil.h"
#include "report/qgroup.h"
#include "report/qgroup_edit.h"
#include "report_dialogs/qgroup_sheet.h"

#include <functional>
#include <string>
#include <vector>

using SheetAct = std::function<void(CGS&, pui::PropertySheet&)>;

struct QGroupSheetTest : EditingTest {
    void SetUp() override {
        EditingTest::SetUp();
        CGS::ForgetLast();
        FreshQuestions(4);
    }

    QGROUP_LIST* Groups() { return QGroup_ProjectList(); }
    QGROUP* G(int n) { return QGroup_Get(Groups(), n); }
    std::string Name(int n) { return G(n) && G(n)->name ? G(n)->name : ""; }
    std::vector<int> Refs(int n) {
        std::vector<int> v;
        for (int k = 0; G(n) && k < G(n)->itemCount; ++k)
            v.push_back(int(G(n)->items[k].item));
        return v;
    }
    // Appends a group of the kind with the items given; its number.
    int AddGroup(const char* name, const std::vector<ITEM_REF>& refs, int kind = QG_KIND_SCALES) {
        MORVELL_UTIL* u = App_GetUtil();
        QGROUP g;
        QGroup_Init(&g);
        g.options = uint32_t(kind);
        g.name = projutil::DupStr(u, name);
        g.itemCount = int16_t(refs.size());
        if (!refs.empty()) {
            g.items = projutil::AllocBlk<QGROUP_ITEM>(u, long(sizeof(QGROUP_ITEM) * refs.size()));
            for (size_t k = 0; k < refs.size(); ++k) {
                QGroupItem_Init(&g.items[k]);
                g.items[k].item = refs[k];
            }
        }
        return QGroup_Insert(Groups(), &g, 0, 1);
    }
    static ITEM_REF GroupRef(int n) { return ITEM_REF(ITEM_REF_QGROUP | n); }

    QGroupSheetTest& OnSheet(SheetAct a) {
        script.Sheet([a](pui::PropertySheet& s) {
            auto* cgs = dynamic_cast<CGS*>(&s);
            ASSERT_NE(cgs, nullptr);
            a(*cgs, s);
            if (!s.IsEnded()) s.PressKey(pui::kKeyEscape);
        });
        return *this;
    }
    int Run(int mode, int n) { return QGroup_RunSheet(Frame(), "Group", mode, n); }

    // The message boxes shown from request from on.
    std::vector<pui::Request> Boxes(size_t from = 0) const {
        std::vector<pui::Request> v;
        for (size_t i = from; i < script.Shown().size(); ++i)
            if (script.Shown()[i].kind == pui::RequestKind::MessageBox)
                v.push_back(script.Shown()[i]);
        return v;
    }
    static pui::Dialog& Page(pui::PropertySheet& s) { return *s.GetActivePage(); }
    static pui::GridCtl& Grid(pui::PropertySheet& s) { return Page(s).Grid(2484); }
    // Column 4 ("Items") of every row that shows an item.
    static std::vector<std::string> ItemColumn(pui::PropertySheet& s) {
        std::vector<std::string> v;
        pui::GridCtl& g = Grid(s);
        for (int r = 1; r <= g.GetRowCount(); ++r)
            if (!g.GetValue(r, CGS_Items::kColItem).empty())
                v.push_back(g.GetValue(r, CGS_Items::kColItem));
        return v;
    }

    Script script;
};
