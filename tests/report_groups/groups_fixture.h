// The question-group tests' project: the report objects' fixture (real
// question store, groups and rescales; a figures slot that records the
// broadcasts and answers which items are in use) with helpers that build
// groups from their parts.
#pragma once

#include <string>
#include <vector>

#include "../report/clip_fixture.h"
#include "../report/report_fixture.h"
#include "report/qgroup.h"

// Over the report objects' fixture or its clipboard form.
template <class BASE> class GroupsOf : public BASE {
protected:
    void SetUp() override {
        BASE::SetUp();
        groups = QGroup_ProjectList();
        ASSERT_NE(groups, nullptr);
    }

    // A group of a kind named name with one item per reference.
    QGROUP MakeGroup(const char* name, const std::vector<ITEM_REF>& refs,
                     int kind = QG_KIND_SCALES) {
        QGROUP g;
        QGroup_Init(&g);
        g.options = uint32_t(kind);
        g.name = name ? this->template Blk<char>(name, std::strlen(name) + 1) : nullptr;
        g.itemCount = int16_t(refs.size());
        if (!refs.empty()) {
            const Bytes zeros(refs.size() * sizeof(QGROUP_ITEM));
            g.items = this->template Blk<QGROUP_ITEM>(zeros.data(), zeros.size());
            for (size_t k = 0; k < refs.size(); ++k) {
                QGroupItem_Init(&g.items[k]);
                g.items[k].item = refs[k];
            }
        }
        return g;
    }
    // Appends it quietly; its number.
    int Add(QGROUP g) { return QGroup_Insert(groups, &g, 0, 1); }
    int AddNamed(const std::string& name, const std::vector<ITEM_REF>& refs = {1}) {
        return Add(MakeGroup(name.c_str(), refs));
    }
    QGROUP* G(int n) { return QGroup_Get(groups, n); }
    std::string Name(int n) {
        const QGROUP* g = G(n);
        return g && g->name ? g->name : "";
    }
    std::vector<int> Refs(int n) {
        std::vector<int> v;
        const QGROUP* g = G(n);
        for (int k = 0; g && k < g->itemCount; ++k)
            v.push_back(g->items[k].item);
        return v;
    }

    QGROUP_LIST* groups = nullptr;
};
using GroupsTest = GroupsOf<ReportTest>;
using GroupsClipTest = GroupsOf<ReportClipTest>;
