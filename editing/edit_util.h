// What the edit operations' modules share among themselves: the utility
// object, the project's document list, the Lock Changes tests and the edit
// reminders. Not for other folders.
#pragma once

#include <cstdint>

#include "appstate/appglob.h"
#include "platform/ui/system.h"
#include "project/doclist.h"
#include "project/projhist.h"
#include "project/project.h"

namespace editutil {

// Edit reminders (the bits of Edit_Remind).
enum : uint32_t {
    kRemindLockQ = 1,
    kRemindLockR = 2,
    kRemindInUse = 4,
    kRemindBuiltIn = 16,
    kRemindFirstBuiltIn = 32,
    kRemindAutoReport = 256,
    kRemindAutoGroup = 512,
    kRemindOnlyQstnr = 1024,
    kRemindMaster = 2048,
    kRemindDoneThanks = 8192,
};

inline MORVELL_UTIL* U(const DOC_LIST* l = nullptr) {
    return l && l->util ? l->util : App_GetUtil();
}

inline DOC_LIST* Docs() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
}

// Lock Changes of questionnaires and of reports.
inline bool LockedQ() {
    PROJECT* p = Proj_Get();
    return Proj_IsChangeLocked(p ? Proj_Access(p) : nullptr, 1);
}
inline bool LockedR() {
    PROJECT* p = Proj_Get();
    return Proj_IsChangeLocked(p ? Proj_Access(p) : nullptr, 3);
}

inline bool Shown(uint32_t bit) {
    APP_OPTIONS* o = App_GetOptions();
    return o && (o->remindersShown & bit) != 0;
}

// A refusal explained by a reminder. Just before the operation (act) a
// warning beep and the reminder, unless it was recorded as shown (record
// records it: the lock reminders); 0. As an enable test 1 while the
// reminder has not been seen, so that the first click explains it.
inline int Refusal(uint32_t bit, int act, int record, pui::Wnd* owner) {
    if (!act) return Shown(bit) ? 0 : 1;
    pui::Beep();
    if (!Shown(bit)) Edit_Remind(App_GetOptions(), bit, owner, record);
    return 0;
}

} // namespace editutil
