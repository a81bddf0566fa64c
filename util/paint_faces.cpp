// Font faces: the file-face table of the project, the system-face table of
// the installed TrueType families, the face preferences of documents and the
// choice of the system face that renders each file face.
#include <algorithm>
#include <string>
#include <cstring>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/paint/fonts.h"
#include "util/paint.h"
#include "util/paint_internal.h"
#include "util/vc_internal.h"

namespace {

// Each of these numbers identifies one method. It is passed to vc::Enter and vc::Leave and, on
// failure, to _ErrStat_report, so helpers shared by several methods take it as a parameter.
constexpr uint16_t kSrcPrefsInit = 0x2800;
constexpr uint16_t kSrcPrefsDeAlloc = 0x2801;
constexpr uint16_t kSrcPrefsCopy = 0x2805;
constexpr uint16_t kSrcSetBest = 0x2806;
constexpr uint16_t kSrcEnumBest = 0x2807;
constexpr uint16_t kSrcSetDesTgt = 0x2808;
constexpr uint16_t kSrcNewFileFaces = 0x280B;
constexpr uint16_t kSrcEnumFileFaces = 0x280C;
constexpr uint16_t kSrcSetNotUsed = 0x280D;
constexpr uint16_t kSrcGetFileFaceNumber = 0x280E;
constexpr uint16_t kSrcGetFileFaceName = 0x280F;
constexpr uint16_t kSrcGetFileFacePitch = 0x2810;
constexpr uint16_t kSrcGetFileFaceCharSet = 0x2811;
constexpr uint16_t kSrcGetRenderAs = 0x2812;
constexpr uint16_t kSrcFileFaceFor20 = 0x2815;
constexpr uint16_t kSrcMatcher = 0x2816;
constexpr uint16_t kSrcSetRenderAs = 0x2817;
constexpr uint16_t kSrcUpdatePrefs = 0x2818;
constexpr uint16_t kSrcUpdateSysFaces = 0x2819;
constexpr uint16_t kSrcGetSysFaceNumber = 0x281A;
constexpr uint16_t kSrcGetSysFaceName = 0x281B;
constexpr uint16_t kSrcGetSysFacePitch = 0x281C;
constexpr uint16_t kSrcGetSysFaceCharSet = 0x281D;

// Ceiling for face lists and for the file-face table. The style list packs face numbers into 10
// bits, at most 1023, so numbers up to 1000 fit there.
constexpr int kMaxFaces = 1000;
constexpr int kFaceBytes = int(sizeof(MV_FACE));

// The order of the eight preferred system faces.
const char* const kPreferredNames[8] = {"Arial",  "Times New Roman", "Verdana",     "Tahoma",
                                        "Symbol", "Wingdings",       "Courier New", "Georgia"};

// Name returned for face number -1 by both the file-face and the system-face getter. It is a
// writable array because those getters return char*.
char g_defaultName[] = "MS Sans Serif";

// Compares without regard to case under code page 1252. The bytes are made unsigned first, so
// accented letters above 127 are folded by their real code rather than as negative values.
bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        uint8_t x = pbase::Cp1252Lower(uint8_t(*a)), y = pbase::Cp1252Lower(uint8_t(*b));
        if (x != y) return false;
        if (!x) return true;
    }
}

// The entry is zeroed first and at most size minus one characters are copied, so a name that is
// too long is cut and still ends in a zero.
void SetEntry(MV_FACE* e, const char* name, int pitchFamily, int charSet) {
    std::memset(e, 0, sizeof *e);
    std::strncpy(e->name, name, sizeof e->name - 1);
    e->pitchFamily = uint8_t(pitchFamily);
    e->charSet = uint8_t(charSet);
}

// The face matcher: the candidate number (from 1) for a wanted face, with
// whether it matched exactly; see the rendering choice.
int MatchFace(MORVELL_UTIL* u, const MV_FACE& want, const MV_FACE* cand, int count,
              const uint8_t* preferred, int nPreferred, bool* exact) {
    *exact = false;
    // An empty candidate table is reported as an error, so callers test the count first where an
    // empty table is an ordinary case.
    if (!cand || count < 1) {
        u->_ErrStat_report(kSrcMatcher, MVERR_RANGE);
        return 0;
    }
    // Preferred slots hold candidate numbers counted from 1, so a slot left at 0 matches nothing.
    auto isPreferred = [&](int i) {
        for (int k = 0; k < nPreferred; ++k)
            if (preferred[k] == i) return true;
        return false;
    };
    int p = want.pitchFamily, c = want.charSet;
    // Each variable keeps the first candidate of one rank, all with the wanted character set. F
    // has the same name but another pitch, H another name with the same pitch, and L is the first
    // of those that is preferred. E has neither name nor pitch in common, and G is the first
    // preferred one of those.
    int F = 0, H = 0, L = 0, E = 0, G = 0;
    for (int i = 1; i <= count; ++i) {
        const MV_FACE& e = cand[i - 1];
        bool same = SameName(e.name, want.name);
        if (same && e.pitchFamily == p && e.charSet == c) {
            *exact = true;
            return i;
        }
        if (c == 2) continue; // symbol faces are not replaced by other names
        if (e.charSet != c) continue;
        if (same) {
            if (!F) F = i;
        } else if (e.pitchFamily == p) {
            if (!H) H = i;
            if (!L && isPreferred(i)) L = i;
        } else {
            if (!E) E = i;
            if (!G && isPreferred(i)) G = i;
        }
    }
    // Rank decides before table order. If candidates 1 and 2 both share pitch and character set
    // under other names and only 2 is preferred, then H is 1 and L is 2, and the result is 2.
    for (int r : {F, L, H, G, E})
        if (r) return r;
    // No candidate has a usable character set. For sets other than 0 and 1 the answer is -1, the
    // number for which the name getters return the default name. This is also where a symbol face
    // without an exact match ends up.
    if (c != 0 && c != 1) return -1;
    // This last resort helps character set 1 in practice. For set 0, a candidate with set 0 would
    // already have been ranked above.
    for (int k = 0; k < nPreferred; ++k) {
        int i = preferred[k];
        if (i >= 1 && i <= count && cand[i - 1].charSet == 0) return i;
    }
    return 0;
}

} // namespace

// ---- MV_FACE_PREFS ----

void MV_FACE_PREFS::Initialize() {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcPrefsInit)) return;
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

// Frees the four lists and the render-as table. bestCount and targetCount keep their values, which
// is why code reading the lists tests the pointer as well as the count.
void MV_FACE_PREFS::DeAlloc() {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcPrefsDeAlloc)) return;
    u->ShoFree(&bestList[0]);
    u->ShoFree(&bestList[1]);
    u->ShoFree(&targetList);
    u->ShoFree(&targetFlags);
    u->ShoFree(&renderAs);
    renderCount = 0;
}

// Drops the pointers without freeing the blocks. It suits a record whose pointers belong to
// another record or came from a file; on a record that owns its blocks they would be lost.
void MV_FACE_PREFS::NullPtrs() {
    bestList[0] = bestList[1] = nullptr;
    targetList = nullptr;
    targetFlags = nullptr;
    renderAs = nullptr;
    renderCount = 0;
}

// Makes a deep copy of the four lists. Blocks that dst held before the call are not freed here, so
// it should come in empty.
void MV_FACE_PREFS::Copy(MV_FACE_PREFS* dst) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcPrefsCopy) || !dst || dst == this) return;
    *dst = *this;
    // The assignment has just made both records share the same blocks. Clearing the pointers in
    // dst before ShoCopy fills them gives each record its own. The render-as table is not copied,
    // so GetFileFaceRenderAs rebuilds it on first use.
    dst->NullPtrs();
    if (bestList[0]) u->ShoCopy(&dst->bestList[0], bestList[0]);
    if (bestList[1]) u->ShoCopy(&dst->bestList[1], bestList[1]);
    if (targetList) u->ShoCopy(&dst->targetList, targetList);
    if (targetFlags) u->ShoCopy(&dst->targetFlags, targetFlags);
    vc::Leave(u, kSrcPrefsCopy);
}

namespace {

// Replaces a list of n face entries; n = 0 with no arrays empties it.
bool FillList(MORVELL_UTIL* u, uint16_t src, MV_FACE** list, int16_t* count, int n,
              const char* names, const unsigned char* pfs, const unsigned char* css) {
    // The three arrays go together: a positive n needs all of them and n = 0 needs none. The check
    // comes before any change, so a refused call leaves the old list as it was.
    bool any = names || pfs || css, all = names && pfs && css;
    if (n < 0 || n > kMaxFaces || (n == 0 && any) || (n > 0 && !all)) {
        u->_ErrStat_report(src, MVERR_RANGE);
        return false;
    }
    if (n == 0) {
        u->ShoFree(list);
        *count = 0;
        return true;
    }
    // The count is stored after the block has been resized and filled, so when the resize fails
    // the old count still stands.
    MV_FACE* block = static_cast<MV_FACE*>(u->ShoReSize(list, n * kFaceBytes));
    if (!block) return false;
    for (int i = 0; i < n; ++i) {
        // Names are packed in 32-byte fields, so the third starts at byte 64, and a full field has
        // no final zero. The 33rd byte of the buffer supplies it.
        char name[33] = {};
        std::memcpy(name, names + 32 * i, 32);
        SetEntry(&block[i], name, pfs[i], css[i]);
    }
    *count = int16_t(n);
    return true;
}

} // namespace

// Changes the list but not the render-as table. Choices already made stay until UpdateFacePrefs is
// run on this record.
void MV_FACE_PREFS::SetBest(int list, int n, const char* names, const unsigned char* pfs,
                            const unsigned char* css) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcSetBest)) return;
    if (list != 1 && list != 2) {
        u->_ErrStat_report(kSrcSetBest, MVERR_RANGE);
        return;
    }
    FillList(u, kSrcSetBest, &bestList[list - 1], &bestCount[list - 1], n, names, pfs, css);
    vc::Leave(u, kSrcSetBest);
}

// Walks a list with *pos as the cursor: start at 0 and call until null comes back. The returned
// name points into the list block, so it is valid only while that list is neither replaced nor
// freed.
char* MV_FACE_PREFS::EnumBestNames(int list, int* pos, int skipFirst) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcEnumBest)) return nullptr;
    if ((list != 1 && list != 2) || !pos || *pos < 0) {
        u->_ErrStat_report(kSrcEnumBest, MVERR_RANGE);
        return nullptr;
    }
    // Skipping applies to list 1 and only at the start, so a walk already under way is not
    // disturbed.
    if (list == 1 && skipFirst && *pos == 0) *pos = 1;
    if (*pos >= bestCount[list - 1] || !bestList[list - 1]) return nullptr;
    return bestList[list - 1][(*pos)++].name;
}

void MV_FACE_PREFS::SetDesTgt(int n, const char* names, const unsigned char* pfs,
                              const unsigned char* css, const unsigned char* flags) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcSetDesTgt)) return;
    // The flags are checked before FillList runs, so a call with missing or surplus flags does not
    // replace the target list. A negative n passes here and is refused by FillList.
    if ((n == 0 && flags) || (n > 0 && !flags)) {
        u->_ErrStat_report(kSrcSetDesTgt, MVERR_RANGE);
        return;
    }
    if (!FillList(u, kSrcSetDesTgt, &targetList, &targetCount, n, names, pfs, css)) return;
    if (n == 0) {
        u->ShoFree(&targetFlags);
    } else if (u->ShoReSize(&targetFlags, n)) {
        std::memcpy(targetFlags, flags, size_t(n));
    }
    vc::Leave(u, kSrcSetDesTgt);
}

// ---- start and end ----

void MORVELL_UTIL::PaintStart() {
    m_HdcTrack.util = this;
    GDIx_CreateObjects(0);
    UpdateSysFaces();
    OnNewFileFaces();
}

void MORVELL_UTIL::PaintEnd() {
    ClearFastPaint(0);
    GDIx_DeleteObjects(0);
    m_FacePrefs.DeAlloc();
    ShoFree(&m_pFileFaces);
    ShoFree(&m_pSysFaces);
    ShoFree(&m_pWidthCache);
    m_nFileFaces = m_nSysFaces = 0;
}

// ---- file faces ----

namespace {

// Separates two failures: a number outside the table is a range error, while a number inside it
// whose slot is empty is a data error.
bool FileFaceReady(MORVELL_UTIL* u, int n, uint16_t src) {
    if (n < 1 || n > u->m_nFileFaces) {
        u->_ErrStat_report(src, MVERR_RANGE);
        return false;
    }
    if (!u->m_pFileFaces || !u->m_pFileFaces[n - 1].name[0]) {
        u->_ErrStat_report(src, MVERR_DATA);
        return false;
    }
    return true;
}

} // namespace

// Grows the utility object's own render-as table to n entries, new ones 0.
void PaintGrowOwnRenderAs(MORVELL_UTIL* u, int n) {
    MV_FACE_PREFS& p = u->m_FacePrefs;
    if (p.renderCount >= n && p.renderAs) return;
    // Without a table the stored count is ignored and clearing starts at entry 0. Growing from 10
    // to 20 keeps entries 0 to 9 and clears 10 to 19. Entries are two bytes wide, hence n * 2.
    int old = p.renderAs ? p.renderCount : 0;
    if (!u->ShoReSize(&p.renderAs, n * 2)) return;
    for (int i = old; i < n; ++i)
        p.renderAs[i] = 0;
    p.renderCount = int16_t(n);
}

// Starts a fresh table of ten slots. Faces 1 and 2 are the two "Best" faces, which SetRenderAs
// resolves through the best lists; the other eight stay empty until GetFileFaceNumber hands them
// out.
void MORVELL_UTIL::OnNewFileFaces() {
    if (!vc::Enter(this, kSrcNewFileFaces)) return;
    ShoFree(&m_pFileFaces);
    m_nFileFaces = 0;
    if (!ShoAlloc(&m_pFileFaces, 10 * kFaceBytes)) return;
    std::memset(m_pFileFaces, 0, 10 * sizeof(MV_FACE));
    SetEntry(&m_pFileFaces[0], "Best Sans Serif", 34, 0);
    SetEntry(&m_pFileFaces[1], "Best Serif", 18, 0);
    m_nFileFaces = 10;
    // The old table must go first. PaintGrowOwnRenderAs returns at once when a table is long
    // enough, and choices for the former faces would then remain.
    ShoFree(&m_FacePrefs.renderAs);
    m_FacePrefs.renderCount = 0;
    PaintGrowOwnRenderAs(this, 10);
    SetRenderAs(1, &m_FacePrefs);
    SetRenderAs(2, &m_FacePrefs);
    vc::Leave(this, kSrcNewFileFaces);
}

// Takes the last number returned, 0 to begin, and gives the next one, or 0 at the end. Empty slots
// are counted too, so a caller may get a number whose name is empty.
int MORVELL_UTIL::EnumFileFaces(int* pos) {
    if (!vc::Enter(this, kSrcEnumFileFaces)) return 0;
    if (!pos) {
        _ErrStat_report(kSrcEnumFileFaces, MVERR_NULL_ARG);
        return 0;
    }
    if (m_nFileFaces < 0 || m_nFileFaces > kMaxFaces || (m_nFileFaces > 0 && !m_pFileFaces)) {
        _ErrStat_report(kSrcEnumFileFaces, MVERR_DATA);
        return 0;
    }
    if (*pos < 0) *pos = 0;
    // Stops at the end of the table.
    if (*pos >= m_nFileFaces) return 0;
    return ++*pos;
}

// The slot is blanked, not removed, because faces are known by position and closing the gap would
// renumber those after it. GetFileFaceNumber can fill the slot again.
void MORVELL_UTIL::SetFileFaceNotUsed(int n) {
    if (!vc::Enter(this, kSrcSetNotUsed)) return;
    if (n < 1 || n > m_nFileFaces || !m_pFileFaces) {
        _ErrStat_report(kSrcSetNotUsed, MVERR_RANGE);
        return;
    }
    std::memset(&m_pFileFaces[n - 1], 0, sizeof(MV_FACE));
}

// Finds a face or adds it, so a lookup can change the table and move its block. A pitch or
// character set of -1 accepts any value in the search.
int MORVELL_UTIL::GetFileFaceNumber(const char* name, int pitchFamily, int charSet) {
    if (!vc::Enter(this, kSrcGetFileFaceNumber)) return 0;
    if (!name || !*name) {
        _ErrStat_report(kSrcGetFileFaceNumber, MVERR_RANGE);
        return 0;
    }
    if (m_nFileFaces < 1 || !m_pFileFaces) {
        _ErrStat_report(kSrcGetFileFaceNumber, MVERR_DATA);
        return 0;
    }
    // The first gap is only remembered and the search goes on, since the same face may stand
    // further down; using the gap at once would enter it twice.
    int freeSlot = 0;
    for (int i = 1; i <= m_nFileFaces; ++i) {
        const MV_FACE& e = m_pFileFaces[i - 1];
        if (!e.name[0]) {
            if (!freeSlot) freeSlot = i;
            continue;
        }
        if (SameName(e.name, name) && (pitchFamily == -1 || e.pitchFamily == pitchFamily) &&
            (charSet == -1 || e.charSet == charSet))
            return i;
    }
    if (!freeSlot) {
        // The table grows ten slots at a time. With 10 full slots n becomes 20, slots 11 to 20 are
        // cleared and the new face takes 11. From 990 it can still reach 1000, but no further.
        int n = m_nFileFaces + 10;
        if (n > kMaxFaces) {
            _ErrStat_report(kSrcGetFileFaceNumber, MVERR_DATA);
            return 0;
        }
        if (!ShoReSize(&m_pFileFaces, n * kFaceBytes)) return 0;
        std::memset(&m_pFileFaces[m_nFileFaces], 0, 10 * sizeof(MV_FACE));
        freeSlot = m_nFileFaces + 1;
        m_nFileFaces = int16_t(n);
    }
    // The render-as table must cover the new slot before SetRenderAs is called, which refuses a
    // number beyond renderCount.
    PaintGrowOwnRenderAs(this, m_nFileFaces);
    int sys = m_nSysFaces > 0 ? GetSysFaceNumber(name, pitchFamily, charSet) : 0;
    int pf = pitchFamily, cs = charSet;
    // A value given as -1 is taken from the installed face of that name, or stored as 255 if there
    // is none. With character set 255, MatchFace answers -1 unless a candidate also has 255.
    if (pitchFamily == -1) pf = sys > 0 ? m_pSysFaces[sys - 1].pitchFamily : 255;
    if (charSet == -1) cs = sys > 0 ? m_pSysFaces[sys - 1].charSet : 255;
    SetEntry(&m_pFileFaces[freeSlot - 1], name, pf, cs);
    SetRenderAs(freeSlot, &m_FacePrefs);
    vc::Leave(this, kSrcGetFileFaceNumber);
    return vc::Pending(this) ? 0 : freeSlot;
}

// The result points into the table itself, so it must not be kept across calls that can move or
// free the table, such as GetFileFaceNumber or OnNewFileFaces.
char* MORVELL_UTIL::GetFileFaceName(int n) {
    if (!vc::Enter(this, kSrcGetFileFaceName)) return nullptr;
    if (n == -1) return g_defaultName;
    return FileFaceReady(this, n, kSrcGetFileFaceName) ? m_pFileFaces[n - 1].name : nullptr;
}

int MORVELL_UTIL::GetFileFacePitchFamily(int n) {
    if (!vc::Enter(this, kSrcGetFileFacePitch)) return 0;
    if (n == -1) return kDefaultFacePitch;
    return FileFaceReady(this, n, kSrcGetFileFacePitch) ? m_pFileFaces[n - 1].pitchFamily : 0;
}

int MORVELL_UTIL::GetFileFaceCharSet(int n) {
    if (!vc::Enter(this, kSrcGetFileFaceCharSet)) return 0;
    if (n == -1) return 0;
    return FileFaceReady(this, n, kSrcGetFileFaceCharSet) ? m_pFileFaces[n - 1].charSet : 0;
}

// A positive result is a system-face number and -1 stands for the default face; 0 means failure.
// Null prefs selects the utility object's own preferences.
int MORVELL_UTIL::GetFileFaceRenderAs(int n, MV_FACE_PREFS* prefs, int arialForFirst) {
    if (!vc::Enter(this, kSrcGetRenderAs)) return 0;
    if (n == -1) return -1;
    if (!FileFaceReady(this, n, kSrcGetRenderAs)) return 0;
    if (!prefs) prefs = &m_FacePrefs;
    // Faces may have been added since this record was last updated, in which case its table is too
    // short and is rebuilt for the whole file-face table.
    if (!prefs->renderAs || prefs->renderCount < m_nFileFaces) UpdateFacePrefs(prefs);
    if (arialForFirst && n == 1 && m_PrefFaces[0]) return m_PrefFaces[0];
    if (!prefs->renderAs || prefs->renderCount < n) {
        _ErrStat_report(kSrcGetRenderAs, MVERR_DATA);
        return 0;
    }
    int v = prefs->renderAs[n - 1];
    // An entry of 0 means not chosen yet, for instance because no system faces were known at the
    // time. One more attempt is made before it counts as an error.
    if (v == 0) {
        SetRenderAs(n, prefs);
        v = prefs->renderAs ? prefs->renderAs[n - 1] : 0;
        if (v == 0) {
            _ErrStat_report(kSrcGetRenderAs, MVERR_DATA);
            return 0;
        }
    }
    return v;
}

// Falls back to face 1 when the name is empty, not installed or cannot be added. The installed
// face's own spelling is what enters the file-face table.
int MORVELL_UTIL::GetFileFaceFor20(const char* name) {
    if (!vc::Enter(this, kSrcFileFaceFor20)) return 0;
    int sys = m_nSysFaces > 0 && name && *name ? GetSysFaceNumber(name, -1, -1) : 0;
    if (sys <= 0) return 1;
    int r = GetFileFaceNumber(m_pSysFaces[sys - 1].name, -1, -1);
    return r ? r : 1;
}

// ---- rendering choice ----

void MORVELL_UTIL::SetRenderAs(int n, MV_FACE_PREFS* prefs) {
    if (!vc::Enter(this, kSrcSetRenderAs)) return;
    if (!prefs || n < 1 || n > m_nFileFaces) {
        _ErrStat_report(kSrcSetRenderAs, MVERR_RANGE);
        return;
    }
    if (!m_pFileFaces || !prefs->renderAs || prefs->renderCount < n) {
        _ErrStat_report(kSrcSetRenderAs, MVERR_DATA);
        return;
    }
    const MV_FACE& face = m_pFileFaces[n - 1];
    // An unused slot gets 0, so no choice from an earlier face stays behind in it.
    if (!face.name[0]) {
        prefs->renderAs[n - 1] = 0;
        return;
    }
    // Level one: the target faces when the document names some, else the
    // installed faces.
    bool target = prefs->targetCount > 0 && prefs->targetList;
    const MV_FACE* cand = target ? prefs->targetList : m_pSysFaces;
    int count = target ? prefs->targetCount : m_nSysFaces;
    const uint8_t* pref = target ? prefs->targetFlags : m_PrefFaces;
    // MatchFace reads these bytes as candidate numbers. The count is limited to the number of
    // targets, because a short target list has fewer than eight flag bytes.
    int nPref = target ? (prefs->targetFlags ? std::min<int>(8, prefs->targetCount) : 0) : 8;
    if (!cand || count < 1) {
        prefs->renderAs[n - 1] = 0;
        return;
    }
    bool exact = false;
    int r = 0;
    if (n > 2) {
        r = MatchFace(this, face, cand, count, pref, nPref, &exact);
    } else if (prefs->bestCount[n - 1] < 1 || !prefs->bestList[n - 1]) {
        MV_FACE want;
        SetEntry(&want, n == 1 ? "Arial" : "Times New Roman", n == 1 ? 34 : 18, 0);
        r = MatchFace(this, want, cand, count, pref, nPref, &exact);
    } else {
        // The best list is in order of preference, but an exact match anywhere in it beats a
        // substitute found earlier. Without one, the first positive result wins over a negative:
        // results of 0, -1 and 7 give 7.
        int firstPos = 0, firstNeg = 0;
        for (int i = 0; i < prefs->bestCount[n - 1]; ++i) {
            int v = MatchFace(this, prefs->bestList[n - 1][i], cand, count, pref, nPref, &exact);
            if (exact) {
                r = v;
                break;
            }
            if (v > 0 && !firstPos) firstPos = v;
            if (v < 0 && !firstNeg) firstNeg = v;
        }
        if (!exact) r = firstPos ? firstPos : firstNeg;
    }
    // Level two: r is still a position in the target list and must become a system-face number. If
    // r is 3, targetList[2] is matched against the installed faces and that result is stored.
    // Results of 0 and -1 pass unchanged.
    if (target && r > 0)
        r = m_nSysFaces > 0 ? MatchFace(this, prefs->targetList[r - 1], m_pSysFaces, m_nSysFaces,
                                        m_PrefFaces, 8, &exact)
                            : 0;
    prefs->renderAs[n - 1] = int16_t(r);
    vc::Leave(this, kSrcSetRenderAs);
}

// Recomputes the whole render-as table. Run it after the best lists, target list or system faces
// change, since GetFileFaceRenderAs rebuilds only a missing or short table.
void MORVELL_UTIL::UpdateFacePrefs(MV_FACE_PREFS* prefs) {
    if (!vc::Enter(this, kSrcUpdatePrefs)) return;
    if (!prefs) {
        _ErrStat_report(kSrcUpdatePrefs, MVERR_NULL_ARG);
        return;
    }
    if (m_nFileFaces <= 1) return;
    // The count goes up before the loop because SetRenderAs checks it, and returns to 0 if the
    // block cannot be had, so it does not promise entries that are not there.
    prefs->renderCount = m_nFileFaces;
    if (!ShoReSize(&prefs->renderAs, m_nFileFaces * 2)) {
        prefs->renderCount = 0;
        return;
    }
    std::memset(prefs->renderAs, 0, size_t(m_nFileFaces) * 2);
    for (int n = 1; n <= m_nFileFaces; ++n)
        SetRenderAs(n, prefs);
    vc::Leave(this, kSrcUpdatePrefs);
}

void MORVELL_UTIL::UpdateSysFaces() {
    if (!vc::Enter(this, kSrcUpdateSysFaces)) return;
    // The block is kept from one call to the next and starts with room for 50 entries of 34 bytes.
    if (!m_pSysFaces && !ShoAlloc(&m_pSysFaces, 1700)) return;
    std::memset(m_pSysFaces, 0, size_t(ShoSize(m_pSysFaces)));
    std::memset(m_PrefFaces, 0, sizeof m_PrefFaces);
    m_nSysFaces = 0;
    HDC screen = nullptr;
    m_HdcTrack.Get(nullptr, &screen);
    std::vector<ppaint::FaceInfo> faces = ppaint::EnumTrueTypeFaces();
    m_HdcTrack.ReleaseDelete(nullptr, &screen, 0);
    int n = 0;
    for (const ppaint::FaceInfo& f : faces) {
        if (f.name.empty() || n >= 32767) continue;
        int32_t need = (n + 1) * kFaceBytes;
        // Growth adds 20 spare entries to avoid a resize per face. The 51st face needs 1734 bytes,
        // so 2414 are requested, enough for 71 entries.
        if (need > ShoSize(m_pSysFaces) && !ShoReSize(&m_pSysFaces, need + 680)) return;
        // The mask clears two bits of the pitch byte so that it can be compared with stored
        // values: 0x26 becomes 0x22, which is 34, the value given to "Best Sans Serif".
        SetEntry(&m_pSysFaces[n], f.name.c_str(), f.pitchFamily & ~0x84, f.charSet);
        ++n;
    }
    // System-face numbers are positions in the sorted table, so sorting must precede any lookup.
    // The sort is stable: entries with the same name keep their enumeration order, and a search by
    // name alone finds the first.
    std::stable_sort(m_pSysFaces, m_pSysFaces + n, [](const MV_FACE& a, const MV_FACE& b) {
        return MORVELL_UTIL::StrCmpi(a.name, b.name) < 0;
    });
    // Set before the preferred faces are looked up, because GetSysFaceNumber reports an error
    // while the count is 0.
    m_nSysFaces = int16_t(n);
    // A preferred face numbered above 255 does not fit its byte and counts
    // as absent.
    for (int i = 0; i < 8 && n > 0; ++i) {
        int s = GetSysFaceNumber(kPreferredNames[i], -1, -1);
        // Without the test, number 300 would be cut to 44 and point at another face.
        m_PrefFaces[i] = uint8_t(s <= 255 ? s : 0);
    }
    // Sorting may have renumbered the faces, so the stored choices are redone. This covers the
    // object's own preferences; other records need their own UpdateFacePrefs call.
    UpdateFacePrefs(&m_FacePrefs);
    vc::Leave(this, kSrcUpdateSysFaces);
}

// Returns the first match, counted from 1, with -1 accepting any pitch or character set. A name
// that is not installed gives 0 without an error, while an empty table is reported.
int MORVELL_UTIL::GetSysFaceNumber(const char* name, int pitchFamily, int charSet) {
    if (!vc::Enter(this, kSrcGetSysFaceNumber)) return 0;
    if (!name || !*name) {
        _ErrStat_report(kSrcGetSysFaceNumber, MVERR_RANGE);
        return 0;
    }
    if (m_nSysFaces < 1 || !m_pSysFaces) {
        _ErrStat_report(kSrcGetSysFaceNumber, MVERR_DATA);
        return 0;
    }
    for (int i = 1; i <= m_nSysFaces; ++i) {
        const MV_FACE& e = m_pSysFaces[i - 1];
        if (SameName(e.name, name) && (pitchFamily == -1 || e.pitchFamily == pitchFamily) &&
            (charSet == -1 || e.charSet == charSet))
            return i;
    }
    return 0;
}

namespace {
// The returned entry lies in the system-face block, which UpdateSysFaces refills and may move, so
// it should be used at once.
const MV_FACE* SysFace(MORVELL_UTIL* u, int n, uint16_t src) {
    if (!u->m_pSysFaces) {
        u->_ErrStat_report(src, MVERR_DATA);
        return nullptr;
    }
    if (n < 1 || n > u->m_nSysFaces) {
        u->_ErrStat_report(src, MVERR_RANGE);
        return nullptr;
    }
    return &u->m_pSysFaces[n - 1];
}
} // namespace

char* MORVELL_UTIL::GetSysFaceName(int n) {
    if (!vc::Enter(this, kSrcGetSysFaceName)) return nullptr;
    if (n == -1) return g_defaultName;
    const MV_FACE* f = SysFace(this, n, kSrcGetSysFaceName);
    return f ? const_cast<char*>(f->name) : nullptr;
}

int MORVELL_UTIL::GetSysFacePitchFamily(int n) {
    if (!vc::Enter(this, kSrcGetSysFacePitch)) return 0;
    if (n == -1) return kDefaultFacePitch;
    const MV_FACE* f = SysFace(this, n, kSrcGetSysFacePitch);
    return f ? f->pitchFamily : 0;
}

int MORVELL_UTIL::GetSysFaceCharSet(int n) {
    if (!vc::Enter(this, kSrcGetSysFaceCharSet)) return 0;
    if (n == -1) return 0;
    const MV_FACE* f = SysFace(this, n, kSrcGetSysFaceCharSet);
    return f ? f->charSet : 0;
}

// ---- font lists of the dialogs ----

MV_LISTCTL::~MV_LISTCTL() = default;

namespace {

constexpr uint16_t kSrcStyList = 0x2813;
constexpr uint16_t kSrcEditCombo = 0x2814;

// An empty system table passes as long as its block exists; more than 1000 faces is refused, since
// the numbers go into 10-bit fields of the item data.
bool SysTableReady(MORVELL_UTIL* u, void* box, uint16_t src) {
    if (!box) {
        u->_ErrStat_report(src, MVERR_NULL_ARG);
        return false;
    }
    if (u->m_nSysFaces < 0 || u->m_nSysFaces > kMaxFaces || !u->m_pSysFaces) {
        u->_ErrStat_report(src, MVERR_DATA);
        return false;
    }
    return true;
}

// Compares names only, not pitch or character set. Without a target list nothing counts as
// outside, so no row gets a star for that reason.
bool OutsideTarget(const MV_FACE_PREFS* prefs, const char* name) {
    if (!prefs || prefs->targetCount < 1 || !prefs->targetList) return false;
    const MV_FACE* list = prefs->targetList;
    for (int i = 0; i < prefs->targetCount; ++i)
        if (SameName(list[i].name, name)) return false;
    return true;
}

// Looks for a row by its item data, which lets the edit combo avoid a second row for a system face
// that is already there.
bool Listed(MV_LISTCTL* box, intptr_t data) {
    for (int i = 0, n = box->GetCount(); i < n; ++i)
        if (box->GetItemData(i) == data) return true;
    return false;
}

} // namespace

// Lists the file faces first, then the installed faces not yet shown, limited to character set 0.
// A star marks a face that is not installed or lies outside the target faces.
void MORVELL_UTIL::LoadSysFaceStyList(CListBox* box, MV_FACE_PREFS* prefs, int selected) {
    if (!vc::Enter(this, kSrcStyList) || !SysTableReady(this, box, kSrcStyList)) return;
    box->ResetContent();
    if (prefs) UpdateFacePrefs(prefs);
    std::string text;
    for (int n = 1; n <= m_nFileFaces && m_pFileFaces; ++n) {
        const MV_FACE& f = m_pFileFaces[n - 1];
        if (!f.name[0] || f.charSet != 0 || box->FindStringPrefix(f.name) >= 0) continue;
        // Faces 1 and 2 are exempt, because their "Best" names are never expected among the
        // installed fonts.
        bool missing = n >= 3 && GetSysFaceNumber(f.name, f.pitchFamily, f.charSet) == 0;
        bool outside = OutsideTarget(prefs, f.name);
        int render = GetFileFaceRenderAs(n, prefs, 0);
        text = (missing || outside ? "*" : "") + std::string(f.name);
        // Bits 0-9 the file face, 10-19 its system face, 20 missing, 21
        // outside the target faces.
        intptr_t data = intptr_t(n & 0x3FF) | (intptr_t(render & 0x3FF) << 10) |
                        (intptr_t(missing) << 20) | (intptr_t(outside) << 21);
        // File face 5 drawn with system face 12 and missing gives 5 + 12 * 1024 + 1048576 =
        // 1060869. A render value of -1 becomes 1023 through the mask.
        int at = box->AddString(text.c_str(), data);
        if (n == selected || (selected == 0 && n == 1)) box->SetCurSel(at);
    }
    for (int s = 1; s <= m_nSysFaces; ++s) {
        const MV_FACE& f = m_pSysFaces[s - 1];
        if (f.charSet != 0 || box->FindStringPrefix(f.name) >= 0) continue;
        bool outside = OutsideTarget(prefs, f.name);
        text = (outside ? "*" : "") + std::string(f.name);
        // The low ten bits stay 0 because the row has no file face. System face 12 outside the
        // target list gives 12288 + 2097152 = 2109440.
        box->AddString(text.c_str(), (intptr_t(s & 0x3FF) << 10) | (intptr_t(outside) << 21));
    }
    vc::Leave(this, kSrcStyList);
}

// Item data here is the plain system-face number, with -1 for the base style row. Faces used by
// the file come first, then the remaining installed ones.
void MORVELL_UTIL::LoadSysFaceEditCombo(CComboBox* box, MV_FACE_PREFS* prefs, int base,
                                        int selected) {
    if (!vc::Enter(this, kSrcEditCombo) || !SysTableReady(this, box, kSrcEditCombo)) return;
    box->ResetContent();
    if (prefs) UpdateFacePrefs(prefs);
    int baseSys = 0;
    if (base == -1) {
        box->AddString("<Base Style>", -1);
    } else if (base > 0) {
        // If the base face resolves to -1, GetSysFaceName supplies the default name and the row
        // carries -1. A result of 0 adds no base row.
        baseSys = GetFileFaceRenderAs(base, prefs, 0);
        const char* name = baseSys ? GetSysFaceName(baseSys) : nullptr;
        if (name) box->AddString(("<Base = " + std::string(name) + ">").c_str(), baseSys);
    }
    for (int n = 1; n <= m_nFileFaces && m_pFileFaces; ++n) {
        const MV_FACE& f = m_pFileFaces[n - 1];
        if (!f.name[0]) continue;
        int s = GetSysFaceNumber(f.name, f.pitchFamily, f.charSet);
        // Two file faces can lead to the same system face, and the base face already has its row,
        // so both cases are filtered out.
        if (s > 0 && s != baseSys && !Listed(box, s)) box->AddString(f.name, s);
    }
    for (int s = 1; s <= m_nSysFaces; ++s)
        if (s != baseSys && !Listed(box, s)) box->AddString(m_pSysFaces[s - 1].name, s);
    // The selection is made once the rows are complete, by item data. The first match wins, so
    // selected = -1 picks the base style row when there is one.
    for (int i = 0, n = box->GetCount(); i < n; ++i)
        if (box->GetItemData(i) == selected) {
            box->SetCurSel(i);
            break;
        }
    vc::Leave(this, kSrcEditCombo);
}
