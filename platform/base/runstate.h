// What a module remembers for one run of the program (the page a sheet
// showed last, a note given once, a record the user set up for the next
// dialog): forgotten as the program starts and as it ends, so that a program
// started again in the same process begins as its first run did.
//
//   REMEMBERED gLast;
//   [[maybe_unused]] const bool gLastForgets =
//       pbase::RunState_OnForget([] { gLast = {}; });
#pragma once

namespace pbase {

// Registers how to forget one thing (from a namespace-scope initialiser
// beside it); true.
bool RunState_OnForget(void (*forget)());
// Forgets everything registered, in the order of registration.
void RunState_Forget();

} // namespace pbase
