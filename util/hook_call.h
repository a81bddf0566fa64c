// Calls through the operations a higher layer installs at start-up (the
// hook tables). Start-up fills every entry, so an entry still null is a
// fault of the program, never a choice: the call reports MVERR_NO_OPERATION
// on the error stack under the caller's source and gives back the result
// type's zero. A test that runs code without the layer above it installs the
// operations that code calls.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "util/morvell_util.h"
#include "util/vellcore_export.h"

// Reports the missing operation (on the registered utility object, if any).
VELLCORE_API void Hook_ReportMissing(uint16_t src);

template <class Fn, class... A>
auto Hook_Call(uint16_t src, const Fn& fn, A&&... a) -> decltype(fn(std::forward<A>(a)...)) {
    using R = decltype(fn(std::forward<A>(a)...));
    if (!fn) {
        Hook_ReportMissing(src);
        if constexpr (std::is_void_v<R>)
            return;
        else
            return R{};
    }
    return fn(std::forward<A>(a)...);
}
