/*
 * Runs project tests on a real utility object, with fake managers that write each call as
 * "verb:name" into one shared world and keep a count of live objects. SetUp starts the utility,
 * resets that world and only then initialises the project. A test calls UseFakes to replace the
 * program's managers, sets the world's failure or answer slots, and reads the call log afterwards.
 * TearDown closes the project, then checks that the live count is back to zero and no error is
 * left.
 */
#include "project_fixture.h"

#include <utility>

#include "appstate/appglob.h"
#include "platform/base/timeutil.h"
#include "project/doclist.h"
#include "tiles/txsty.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"
#include "tests/util/util_start.h"

namespace {

MORVELL_UTIL gUtil;
FakeWorld gWorld;
ProjectTest* gCurrent;

// Indexed by slot number, so the order must follow the slot constants; a name out of place would
// mislabel log entries.
const char* const kNames[PS_COUNT] = {"history",  "access",  "impsetups", "expmaps",  "scales",
                                      "qstore",   "txsty",   "doclist",   "lang",     "pictures",
                                      "qgroups",  "banners", "formsels",  "rescales", "rptlabels",
                                      "fillsets", "figures", "ansdb",     "tally"};

void Log(const char* verb, int slot) {
    gWorld.calls.push_back(std::string(verb) + ":" + kNames[slot]);
}

// A failing create is logged but returns before the live count rises or the holder is written, so
// the caller has nothing to free for it.
template <int S> int FakeCreate(PROJECT* p, void** holder) {
    Log("create", S);
    if (gWorld.failCreateSlot == S) {
        p->util->_ErrStat_report(0x7701, 0xD012);
        return 0xD012;
    }
    gWorld.live++;
    if constexpr (S == PS_DOC_LIST) {
        // A real list, empty: code that walks the project's documents (the
        // reports a structural change suspends) finds none.
        return Proj_NewDocList(reinterpret_cast<DOC_LIST**>(holder));
    }
    void* h = nullptr;
    p->util->ShoAlloc(&h, sizeof(FAKE_MGR));
    auto* m = static_cast<FAKE_MGR*>(h);
    m->slot = S;
    m->serial = ++gWorld.serial;
    *holder = m;
    return 0;
}
template <int S> int FakeReset(PROJECT*, void*, unsigned) {
    Log("reset", S);
    return 0;
}
// An empty holder is neither logged nor counted, so the log shows only objects that existed. A
// nonzero closing logs "free", zero logs "freecopy".
template <int S> void FakeFree(PROJECT* p, void** holder, int closing) {
    if (*holder == nullptr) return;
    Log(closing ? "free" : "freecopy", S);
    if constexpr (S == PS_DOC_LIST)
        Proj_FreeDocList(reinterpret_cast<DOC_LIST**>(holder));
    else
        p->util->ShoFree(holder);
    gWorld.live--;
}
// Ends in FakeCreate, so one copy logs "copy:x" and then "create:x", raises the live count and
// also obeys failCreateSlot. The source is ignored: a copied document list is empty.
template <int S> int FakeCopy(PROJECT* p, const void*, void** out, void* const* level) {
    Log("copy", S);
    // The question store's copy must find the level's scale list already made.
    if (S == PS_QST_STORE && level[PS_SCALES] == nullptr) ADD_FAILURE() << "no scale copy yet";
    return FakeCreate<S>(p, out);
}
// The failure goes only to the error stack while the return stays 0, so callers have to look
// there. The changed flag is written for the chosen slot alone; other slots leave the caller's
// value as it was.
template <int S> int FakeRenumber(void*, uint32_t, int, int, int* changed) {
    Log("renumber", S);
    if (gWorld.failRenumberSlot == S) Proj_Get()->util->_ErrStat_report(0x7702, 0xD005);
    if (gWorld.changedSlot == S) *changed = 1;
    return 0;
}
template <int S> int FakeItemChanged(void*, uint32_t, int) {
    Log("changed", S);
    return 0;
}
template <int S> int FakeInUse(void*, uint32_t, int) {
    Log("inuse", S);
    return gWorld.inUseSlot == S ? 7 : 0;
}

// Expands to one row per slot, with row S holding functions built for S, since the operations are
// not told their slot. The table is static, so the pointers handed out stay valid.
template <int... S> const PROJ_MGR_OPS* MakeOps(std::integer_sequence<int, S...>) {
    static const PROJ_MGR_OPS ops[] = {{FakeCreate<S>, FakeReset<S>, FakeFree<S>, FakeCopy<S>,
                                        FakeRenumber<S>, FakeItemChanged<S>, FakeInUse<S>}...};
    return ops;
}
const PROJ_MGR_OPS* FakeOps() {
    return MakeOps(std::make_integer_sequence<int, PS_COUNT>{});
}

// Fonts of fixed metrics for the text styles of a new project.
class FixedFonts : public TXSTY_FONTS {
public:
    void OnNewFileFaces() override {}
    int GetFileFaceNumber(const char*, int, int) override { return 1; }
    int GetFileFaceFor20(const char*) override { return 1; }
    const char* GetFileFaceName(int) override { return "Arial"; }
    int GetFileFacePitchFamily(int) override { return 34; }
    int GetFileFaceCharSet(int) override { return 0; }
    int WriteFileFaces(TILE_RCDIO&, uint32_t*) override { return 0; }
    int ReadFileFaces(TILE_RCDIO&, uint32_t*) override { return 0; }
    // Expects a negative height and derives the rest by integer division: -20 gives height 20,
    // leading 4 and ascent 16.
    int MeasureFont(const TXSTY_LOGFONT& lf, int* height, int* leading, int* ascent) override {
        *height = -lf.height;
        *leading = -lf.height / 5;
        *ascent = -lf.height * 4 / 5;
        return 0;
    }
};
FixedFonts gFonts;

} // namespace

// The colon is part of the match, so asking for "free" takes "free:txsty" and returns "txsty", but
// leaves out "freecopy:txsty".
std::vector<std::string> FakeWorld::only(const std::string& verb) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.compare(0, verb.size() + 1, verb + ":") == 0)
            out.push_back(c.substr(verb.size() + 1));
    return out;
}

FakeWorld& Fakes() {
    return gWorld;
}

const char* SlotName(int slot) {
    return kNames[slot];
}

void ProjectTest::SetUp() {
    ASSERT_TRUE(StartTestUtil(gUtil));
    gWorld = FakeWorld{};
    gCurrent = this;
    TxSty_SetFonts(&gFonts);
    UseProgramManagers();
    Proj_Init(Proj_Get(), &gUtil);
    // The lambda captures nothing and reaches the running test's nowMs through gCurrent, which
    // must be set as long as this clock is installed.
    pbase::SetProcessClock([] { return gCurrent->nowMs; });
    setAutosave(0);
    QuietFrame_Fill(&hooks);
    Proj_SetHooks(&hooks);
    QuietFrameCalls() = QUIET_FRAME_CALLS{};
    Undo_Init(Undo_GetStack(), 1);
    Proj_ClearChanged();
    Proj_SetAutoSaveOk(0);
}

void ProjectTest::TearDown() {
    // Clearing first means the error count checked below holds only what the close itself
    // reported.
    gUtil.ErrStat_Clear(3);
    // Closing comes before UseProgramManagers, while the fakes are still registered, so that their
    // objects go back through FakeFree and the live count can reach zero.
    Proj_Close(Proj_Get(), 1);
    EXPECT_EQ(gWorld.live, 0) << "fake managers leaked";
    EXPECT_EQ(gUtil.ErrStat_HowMany(), 0);
    Proj_SetHooks(nullptr);
    UseProgramManagers();
    pbase::SetProcessClock(nullptr);
    setAutosave(0);
    gCurrent = nullptr;
}

void ProjectTest::UseFakes() {
    const PROJ_MGR_OPS* ops = FakeOps();
    for (int s = 0; s < PS_COUNT; ++s)
        if (s != PS_HISTORY && s != PS_ACCESS) Proj_RegisterManager(PROJ_SLOT(s), &ops[s]);
}

// Depth runs downward from the newest entry: with three errors it looks at 0, -1 and -2.
bool ProjectTest::stackHasSrc(uint16_t src) {
    int n = errors();
    for (int d = 0; d < n; ++d)
        if (util()->ErrStat_GetSrc(-d) == src) return true;
    return false;
}

// Replaces only the autosave bits and keeps the other options. The minutes are shifted in without
// a mask, so they must fit the field; 0 leaves it empty.
void ProjectTest::setAutosave(int minutes) {
    APP_OPTIONS* o = App_GetOptions();
    o->flags = (o->flags & ~uint32_t(APP_OPT_AUTOSAVE_MASK)) |
               (uint32_t(minutes) << APP_OPT_AUTOSAVE_SHIFT);
}

int ProjectTest::heapBlocks() {
    return util()->HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr);
}
