// Export macro of the Vellcore shared library: the library is built with
// hidden visibility, so only what carries VELLCORE_API is reachable by callers.
#pragma once

#if defined(VELLCORE_BUILD)
#define VELLCORE_API __attribute__((visibility("default")))
#else
#define VELLCORE_API
#endif
