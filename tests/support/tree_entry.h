// The object tree's entry that holds an item data word (kind and number),
// searched depth first from the root; 0 when none does.
#pragma once

#include "platform/ui/ui.h"

#include <cstdint>
#include <vector>

inline pui::TreeCtl::Item Tree_FindEntry(pui::TreeCtl* tree, uint32_t data) {
    std::vector<pui::TreeCtl::Item> stack = {tree->GetChildItem(pui::TreeCtl::kRoot)};
    while (!stack.empty()) {
        pui::TreeCtl::Item it = stack.back();
        stack.pop_back();
        if (!it) continue;
        if (uint32_t(tree->GetItemData(it)) == data) return it;
        stack.push_back(tree->GetNextSibling(it));
        stack.push_back(tree->GetChildItem(it));
    }
    return 0;
}
