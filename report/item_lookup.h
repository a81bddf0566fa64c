// What the object pickers and the item binning controls ask of the report
// managers: question groups, form selects, banners, rescales, fill sets and
// the collection of a question's distinct answers. Objects are named by
// their 1-based numbers in the project's lists.
//
// Every member is always set; a number outside 1..count gets the built-in
// answer. The built-in answers say "no objects": counts
// 0, no names, no shared scale, no fitting rescale, output counts 0, and a
// collection that finds nothing (result 0, no list). The managers'
// registration at start-up sets their members in place (the report's lists in
// Rpt_RegisterManagers, the form selects in Ans_RegisterManagers), the
// distinct-answer engine its own (Tally_InstallHooks);
// Rpt_ResetItemLookup puts every built-in answer back.
//
// The distinct-answer list is the report model's ANS_VALUE_LIST, counted and
// freed by the tally engine (Tally_AnsListCount, Tally_FreeAnsList).
#pragma once

#include <cstdint>

struct ANS_VALUE_LIST;
struct DATETIME_ANS;

struct ITEM_LOOKUP {
    // Question groups 1..count. label writes "G%d: " (or the form the group
    // list gives a grid's automatic groups) and the name cut with "..." to
    // nameLen characters into out, which holds nameLen + 30 bytes
    // (QGroup_GetLabel). sharedScale: the scale all of the group's items
    // share, 0 when they differ (QGroup_GetSharedScale). hasUnorderedItems:
    // whether an item's scale or rescale has no order of its own
    // (QGroup_HasUnorderedItems). outputCount: QGroup_GetOutputCount.
    int (*qgroupCount)();
    void (*qgroupLabel)(int g, char* out, int nameLen);
    int (*qgroupSharedScale)(int g);
    bool (*qgroupHasUnorderedItems)(int g);
    int (*qgroupOutputCount)(int g);

    // Form selects, banners and chart fill sets 1..count with their names
    // (null or empty for none).
    int (*formSelCount)();
    const char* (*formSelName)(int n);
    int (*bannerCount)();
    const char* (*bannerName)(int n);
    int (*fillSetCount)();
    const char* (*fillSetName)(int n);

    // Rescales 1..count. fitsScale: whether rescale r applies to scale s
    // (Rescale_FitsScale). valueKind: bits 1-3 of its kind byte taken down
    // to 0-7, 0 when its outputs have no order of their own. outputCount:
    // Rescale_GetOutputCount.
    int (*rescaleCount)();
    const char* (*rescaleName)(int r);
    bool (*rescaleFitsScale)(int r, int scale);
    int (*rescaleValueKind)(int r);
    int (*rescaleOutputCount)(int r);

    // The distinct answers of question q over all forms into *out (null on
    // entry): with wordMode, written answers split into lowercased words of
    // letters and digits; trim shrinks the list to its entries. Returns 0 or
    // a figure problem code (Tally_CollectAnsList). Entries 1..count read as
    // text, number or packed date/time value (Tally_GetAnsListText,
    // Tally_GetAnsListNum, Tally_GetAnsListDateTime).
    int (*collectAnsList)(ANS_VALUE_LIST** out, int q, int wordMode, int trim);
    const char* (*ansListText)(const ANS_VALUE_LIST* list, int n);
    float (*ansListNum)(const ANS_VALUE_LIST* list, int n);
    void (*ansListDateTime)(const ANS_VALUE_LIST* list, DATETIME_ANS* out, int n);
};

ITEM_LOOKUP& Rpt_ItemLookup();
void Rpt_ResetItemLookup();
