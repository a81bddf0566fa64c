// The banner and figure tests' project: the report objects' fixture with the
// real banner and figure lists (the broadcasts are recorded by a manager in
// a slot of its own), and helpers that build questions with texts, groups,
// form selects and banners from their parts.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "answers/formsel.h"
#include "clip_fixture.h"
#include "questionnaire/qst_store.h"
#include "report/banner.h"
#include "report/figure.h"
#include "report/qgroup.h"
#include "report_fixture.h"

// One item as a test writes it.
struct ITEM_SPEC {
    uint32_t flags = BANNER_KIND_FILTER;
    ITEM_REF part1 = 0;
    int16_t rescale1 = 0;
    ITEM_REF part2 = 0;
    int16_t rescale2 = 0;
    int16_t formSel = 0;
    std::vector<const char*> labels = {}; // the seven, in stored order; missing: none
};

template <class BASE> class BannersOf : public BASE {
protected:
    PROJ_SLOT RecorderSlot() const override { return PS_IMP_SETUPS; }
    void SetUp() override {
        BASE::SetUp();
        banners = BannerList_ProjectList();
        figs = Fig_ProjectList();
        ASSERT_NE(banners, nullptr);
        ASSERT_NE(figs, nullptr);
        // Pastes bring form selects along: their limit counts them too.
        if constexpr (std::is_base_of_v<ReportClipTest, BASE>) {
            static const OBJ_COUNT_HOOKS hooks{[](uint32_t kind, int* count) {
                                                   return Rpt_ManagerCount(kind, count) ||
                                                          FormSel_ManagerCount(kind, count);
                                               },
                                               nullptr};
            App_SetObjCountHooks(&hooks);
        }
    }

    char* S(const char* text) {
        return text ? this->template Blk<char>(text, std::strlen(text) + 1) : nullptr;
    }
    // Questions up to n, question k's text "Question k", each on a scale of
    // its own (so that no two are identical).
    void Questions(int n) {
        while (Qst_Count(Qst_ProjectStore()) < n) {
            const int q =
                this->AddQ(this->AddScale(SC_CHECKBOX, 2 + Qst_Count(Qst_ProjectStore())));
            SetText(q, ("Question " + std::to_string(q)).c_str());
        }
    }
    void SetText(int q, const char* text) { Qst_SetText(Qst_Get(Qst_ProjectStore(), q), text, 0); }
    int AddGroup(const char* name, const std::vector<ITEM_REF>& refs, int kind = QG_KIND_SCALES) {
        QGROUP g;
        QGroup_Init(&g);
        g.options = uint32_t(kind);
        g.name = S(name);
        g.itemCount = int16_t(refs.size());
        const Bytes zeros(refs.size() * sizeof(QGROUP_ITEM));
        g.items = this->template Blk<QGROUP_ITEM>(zeros.data(), zeros.size());
        for (size_t k = 0; k < refs.size(); ++k) {
            QGroupItem_Init(&g.items[k]);
            g.items[k].item = refs[k];
        }
        return QGroup_Insert(QGroup_ProjectList(), &g, 0, 1);
    }
    int AddFormSel(const char* name) {
        FORM_SEL s;
        FormSel_InitRecord(&s);
        s.name = S(name);
        s.rule = S("Q1 > 0");
        return FormSel_Insert(FormSel_ProjectList(), &s, 0, 1);
    }
    BANNER* NewBanner(const char* name, const std::vector<ITEM_SPEC>& items) {
        BANNER* b = nullptr;
        EXPECT_EQ(Banner_Resize(&b, int(items.size())), 0);
        b->flags = uint32_t(items.size());
        b->sortOn = 1;
        b->name = S(name);
        for (size_t k = 0; k < items.size(); ++k) {
            BANNER_ITEM& i = b->items[k];
            const ITEM_SPEC& s = items[k];
            i.flags = s.flags;
            i.part1 = s.part1;
            i.rescale1 = s.rescale1;
            i.part2 = s.part2;
            i.rescale2 = s.rescale2;
            i.formSel = s.formSel;
            for (size_t l = 0; l < s.labels.size() && l < 7; ++l)
                BannerItem_SetLabel(&i, int(l), S(s.labels[l]));
        }
        return b;
    }
    // Appends a banner without broadcasts; its number.
    int Add(BANNER* b) {
        void* h = banners->recs;
        int16_t count = banners->count;
        const BANNER_ENTRY e{b};
        this->Util().ArrayInsert(&h, &e, count + 1, int(sizeof e), &count);
        banners->recs = static_cast<BANNER_ENTRY*>(h);
        banners->count = count;
        return count;
    }
    BANNER* B(int n) { return BannerList_Get(banners, n); }
    std::string Str(const char* s) { return s ? s : "(null)"; }

    BANNER_LIST* banners = nullptr;
    FIG_LIST* figs = nullptr;
};
using BannerTest = BannersOf<ReportTest>;
using BannerClipTest = BannersOf<ReportClipTest>;
