#include "project/docvars.h"

#include <map>

namespace {

// Keyed by the document's address: an entry outlives its document until the
// project closes (Doc_FreeVarContexts).
std::map<const DOCUMENT*, PTCVARCONTEXT>& Contexts() {
    static auto* m = new std::map<const DOCUMENT*, PTCVARCONTEXT>;
    return *m;
}

} // namespace

PTCVARCONTEXT* Doc_VarContext(const DOCUMENT* d) {
    return d ? &Contexts()[d] : nullptr;
}

void Doc_FreeVarContexts() {
    for (auto& entry : Contexts())
        entry.second.DeAlloc();
    Contexts().clear();
}
