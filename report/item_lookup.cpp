/*
 * Keeps one table of function pointers shared by everyone who calls Rpt_ItemLookup. That call
 * returns a reference, so a member assigned through it stays in force until Rpt_ResetItemLookup
 * copies the fallback table back over it.
 */
#include "report/item_lookup.h"

#include "questionnaire/calendar.h"
#include "questionnaire/numfmt.h"

#include <cstring>

namespace {

int None() {
    return 0;
}
int NoneOf(int) {
    return 0;
}
const char* NoName(int) {
    return nullptr;
}
bool No(int) {
    return false;
}

// The initializers are matched by position, so they must follow the member order of ITEM_LOOKUP;
// None alone fills five slots.
const ITEM_LOOKUP kBuiltIn = {
    None,
    [](int, char* out, int) {
        if (out) out[0] = 0;
    },
    NoneOf,
    No,
    NoneOf,
    None,
    NoName,
    None,
    NoName,
    None,
    NoName,
    None,
    NoName,
    [](int, int) { return false; },
    NoneOf,
    NoneOf,
    [](ANS_VALUE_LIST**, int, int, int) { return 0; },
    [](const ANS_VALUE_LIST*, int) -> const char* { return nullptr; },
    [](const ANS_VALUE_LIST*, int) { return Scale_NoValue(); },
    [](const ANS_VALUE_LIST*, DATETIME_ANS* out, int) {
        if (out) std::memset(out, 0, sizeof *out);
    },
};

ITEM_LOOKUP gLookup = kBuiltIn;

} // namespace

ITEM_LOOKUP& Rpt_ItemLookup() {
    return gLookup;
}

void Rpt_ResetItemLookup() {
    gLookup = kBuiltIn;
}
