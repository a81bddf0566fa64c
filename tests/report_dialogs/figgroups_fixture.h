// The figure pages that compare question groups: the figure sheet's
// fixture with five number questions after its three (questions 4 to 8),
// groups of them on the numbers scale and rescales of numbers.
#pragma once

#include "figsheet_fixture.h"

#include "appstate/appglob.h"
#include "report/rescale.h"

struct FigGroupsTest : FigSheetTest {
    void SetUp() override {
        FigSheetTest::SetUp();
        numbers = ScaleOf(SC_NUMBERS);
        for (int k = 0; k < 5; ++k)
            AddQ(("Age " + std::to_string(k + 1)).c_str(), numbers);
    }
    // A group of number questions (the questions after the three of the
    // fixture: 4 to 8).
    int NumberGroup(const char* name, std::vector<ITEM_REF> refs) {
        const int g = AddGroup(name, refs);
        if (QGROUP* r = G(g)) r->sharedScale = int16_t(numbers);
        return g;
    }
    // A rescale of numbers into three ordered outputs valued 1 to 3.
    int NumberRescale(const char* name) {
        RESCALE r;
        Rescale_InitRecord(&r);
        r.source = RESCALE_SRC_NUMBERS;
        r.outputs = 3;
        r.flags |= 2u << 1;
        r.name = projutil::DupStr(App_GetUtil(), name);
        return Rescale_Insert(Rescale_ProjectList(), &r, 0, 1);
    }
    static intptr_t Chosen(pui::Dialog& d, int id) {
        pui::Control& c = d.Item(id);
        return c.GetCurSel() < 0 ? -1 : c.GetItemData(c.GetCurSel());
    }
    static std::vector<std::string> Rows(pui::Dialog& d, int id) {
        std::vector<std::string> v;
        for (int i = 0; i < d.Item(id).GetCount(); ++i)
            v.push_back(d.Item(id).GetItemText(i));
        return v;
    }

    int numbers = 0;
};
