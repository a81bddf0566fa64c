// The figure sheet's tests: the program started with three questions on a
// checkbox scale (the group sheet's fixture) and a report document in the tile view as the active
// document; the sheet runs through the interaction seam with a script.
#pragma once

#include "qgroup_fixture.h"
#include "project/doclist.h"
#include "project/projutil.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report/qgroup.h"
#include "report_dialogs/figpage_general.h"
#include "report_dialogs/figpage_qst.h"
#include "report_dialogs/figsheet.h"
#include "report_dialogs/stubitems.h"
#include "tiles/tile_fig.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using FigAct = std::function<void(CFigDlg&)>;

// A stub list of the items (the caller owns it).
inline FIG_ITEM_LIST* StubsOf(std::initializer_list<ITEM_REF> refs) {
    FIG_ITEM_LIST* l = nullptr;
    Fig_SizeItemList(&l, int(refs.size()));
    if (!l) return nullptr;
    l->count = int16_t(refs.size());
    int k = 0;
    for (ITEM_REF r : refs) {
        Fig_InitItem(&l->items[k]);
        l->items[k++].item = r;
    }
    return l;
}
using PageAct = std::function<void(CFigDlg&, pui::Dialog&)>;

struct FigSheetTest : QGroupSheetTest {
    void SetUp() override {
        QGroupSheetTest::SetUp();
        CFigDlg::ForgetPage();
        FreshQuestions(3);
        for (int n = 1; Proj_GetDoc(List(), n); ++n)
            if (Doc_Kind(Proj_GetDoc(List(), n)) == DOC_RPT) rpt = n;
        if (!rpt) rpt = DocList_AddNewDoc(List(), DOC_RPT, "Report", 0);
        ASSERT_GT(rpt, 0);
        List()->activeDoc = int16_t(rpt);
        Rpt()->viewMode = 2;
        Undo_Clear(Undo_GetStack());
    }

    DOCUMENT* Rpt() { return Proj_GetDoc(List(), rpt); }
    int Figures() { return Fig_Count(Fig_ProjectList()); }
    int Tiles() { return Rpt()->body ? Rpt()->body->count : 0; }
    FIGURE* Figure(int n) { return Fig_Get(Fig_ProjectList(), n); }
    std::string UndoText() {
        char t[64] = "";
        Undo_UndoMenuText(Undo_GetStack(), t);
        return t;
    }

    // A copy of a pointer field of a packed record (never bound by reference).
    template <class T> static T* Val(T* p) { return p; }

    // The sheet's next run is answered by a; a sheet a leaves open is
    // cancelled.
    FigSheetTest& OnSheet(FigAct a) {
        script.Sheet([a](pui::PropertySheet& s) {
            auto* fs = dynamic_cast<CFigDlg*>(&s);
            ASSERT_NE(fs, nullptr);
            a(*fs);
            if (!s.IsEnded()) s.PressKey(pui::kKeyEscape);
        });
        return *this;
    }

    // The dialogs of the sheet's pages, in order.
    static std::vector<int> PageIds(const CFigDlg& s) {
        std::vector<int> v;
        for (int i = 0; i < s.GetPageCount(); ++i)
            v.push_back(s.GetPage(i)->TemplateId());
        return v;
    }
    // The dialogs of the page kinds that are built, in order: what a sheet
    // of those kinds shows.
    static std::vector<int> Built(const CFigDlg& s, std::initializer_list<int> slots) {
        std::vector<int> v;
        for (int slot : slots)
            if (const CFigPage* p = s.Page(slot)) v.push_back(p->TemplateId());
        return v;
    }
    static pui::Dialog& Page(CFigDlg& s) { return *s.GetActivePage(); }
    static int ActiveId(CFigDlg& s) { return s.GetActivePage() ? Page(s).TemplateId() : 0; }
    // Goes to the page of the dialog, by Next or Back; false when it is not
    // reached.
    static bool GoTo(CFigDlg& s, int templateId) {
        for (int guard = 0; guard < 25 && ActiveId(s) != templateId; ++guard) {
            const int at = s.GetActiveIndex();
            int want = -1;
            for (int i = 0; i < s.GetPageCount(); ++i)
                if (s.GetPage(i)->TemplateId() == templateId) want = i;
            if (want < 0) return false;
            if (s.IsWizard())
                s.Press(want > at ? pui::kIdWizNext : pui::kIdWizBack);
            else
                s.SetActivePage(want);
            if (s.GetActiveIndex() == at) return false;
        }
        return ActiveId(s) == templateId;
    }

    // The texts of the message boxes shown from request from on.
    std::vector<std::string> Boxes(size_t from = 0) const {
        std::vector<std::string> v;
        for (size_t i = from; i < script.Shown().size(); ++i)
            if (script.Shown()[i].kind == pui::RequestKind::MessageBox)
                v.push_back(script.Shown()[i].text);
        return v;
    }

    // A figure of the type made through the wizard (its popup command),
    // for question q; its number.
    int Insert(int command, int q = 0) {
        OnSheet([](CFigDlg& s) {
            ASSERT_TRUE(GoTo(s, PageIds(s).back()));
            s.Press(pui::kIdWizFinish);
        });
        EXPECT_TRUE(Frame()->RunCommand(command));
        const int n = Figures();
        if (q && n) Figure(n)->item.item = ITEM_REF(q);
        return n;
    }
    // Edits the selected figure on the page of the dialog; OK unless the
    // action ended the sheet; then queues the answers to what the sheet
    // shows on top of it. False when the page was not reached.
    bool Edit(int templateId, PageAct a, bool ok = true,
              std::function<void(Script&)> then = nullptr) {
        bool reached = false;
        OnSheet([&](CFigDlg& s) {
            reached = GoTo(s, templateId);
            if (!reached) return;
            a(s, Page(s));
            if (ok && !s.IsEnded()) s.Press(pui::kIdOk);
        });
        if (then) then(script);
        EXPECT_TRUE(Frame()->RunCommand(32883));
        return reached;
    }

    int rpt = 0;
};
