// Export macro of the Lexwarden shared library: the library is built with
// hidden visibility, so only what carries LEXWARDEN_API is reachable.
#pragma once

#if defined(LEXWARDEN_BUILD)
#define LEXWARDEN_API __attribute__((visibility("default")))
#else
#define LEXWARDEN_API
#endif
