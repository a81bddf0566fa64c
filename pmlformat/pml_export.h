/* Export macro of Brindlex: the library is built with hidden visibility and
 * exports what carries BRINDLEX_API. Plain C, so the flat interface can use
 * it. */
#ifndef PMLFORMAT_PML_EXPORT_H
#define PMLFORMAT_PML_EXPORT_H

#if defined(BRINDLEX_BUILD)
#define BRINDLEX_API __attribute__((visibility("default")))
#else
#define BRINDLEX_API
#endif

#endif
