// The counts of the object limits for tests that run the model without
// start-up (which installs the program's): the project's questions, the
// scales of the list the test names, the report and form-select managers'
// objects, and a document's tile lists. A kind whose manager the test lacks
// is never full.
#pragma once

#include "answers/formsel.h"
#include "appstate/objkind.h"
#include "project/doc.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "report/rpt_mgr.h"

inline const SCALE_LIST*& TestCounts_Scales() {
    static const SCALE_LIST* scales = nullptr;
    return scales;
}

// A document's tile list as the limit check counts it.
inline bool TestCounts_DocTiles(const void* document, int pageGraphics, int* count, int* owner) {
    auto* d = static_cast<const DOCUMENT*>(document);
    const TILE_LIST* l = pageGraphics ? d->pageGraphics : d->body;
    if (!l) return false;
    *count = l->count;
    *owner = l->owner;
    return true;
}

inline void TestCounts_Install(const SCALE_LIST* scales) {
    TestCounts_Scales() = scales;
    static const OBJ_COUNT_HOOKS kCounts = {[](uint32_t kind, int* count) {
                                                QST_STORE* store = Qst_ProjectStore();
                                                if (kind == OBJ_QST && store) {
                                                    *count = Qst_Count(store);
                                                    return true;
                                                }
                                                if (kind == OBJ_SCALE && TestCounts_Scales()) {
                                                    *count = TestCounts_Scales()->count;
                                                    return true;
                                                }
                                                return false;
                                            },
                                            TestCounts_DocTiles};
    App_SetObjCountHooks(&kCounts);
}

inline void TestCounts_Remove() {
    App_SetObjCountHooks(nullptr);
    TestCounts_Scales() = nullptr;
}
