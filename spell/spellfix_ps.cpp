// Corrections of an entry of a packed string list.
#include "spell/lw_internal.h"

using namespace lw;

int CProxSpell::ChangePS(int action, PACKEDSTR** list, int entry, int size,
                         const char* replacement) {
    if (Pending()) return 0;
    if (!list || size <= 1 || size > LW_MAX_TEXT || entry < 0) {
        Report(SRC_CHANGEPS, ERR_BAD_ARG);
        return 0;
    }
    // Other actions correct the text the session already holds; an entry without text loads as an
    // empty one.
    if (action == LW_CHANGE_MORE) {
        const char* t = PACKEDSTR::GetStr(*list, entry);
        if (!LwSession::LoadText(this, SRC_CHANGEPS, t)) return 0;
    }
    int r = LwSession::Apply(this, SRC_CHANGEPS, action, size, replacement);
    // Nothing changed or a refusal leaves the list as it was.
    if (r <= 0) return 0;
    ReplaceStrIdxPS(list, m_szText, entry);
    return r;
}
