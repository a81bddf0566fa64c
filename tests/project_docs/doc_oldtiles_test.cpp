// The automatic tiles of a questionnaire read from an older file: the title,
// logo, welcome and thanks tiles of revisions up to 2913 and the welcome and
// thanks screens up to 2916. The document section is built as bytes of the
// file's revision; its body list is a list of the test's tiles written in
// that revision's blocks.
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "../tiles_file/section_bytes.h"
#include "platform/base/codec.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "project/websettings.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_access.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_file.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One body tile: an in-line graphic (kind 3) or a question tile (kind 4).
struct TileSeed {
    int kind;
    int type; // automatic type
    int beside;
    const char* text; // the graphic's text
    int qst;
    int picWidth;
};
std::vector<TileSeed> gBody;

// Blocks as a file of the revision frames them: up to 2917 a 16-bit word
// count, the block padded to whole words.
class RevIO : public MemIO {
public:
    using MemIO::MemIO;
    int WriteBlock(const void* block, uint32_t* cs) override {
        if (Revision() > 2917) return MemIO::WriteBlock(block, cs);
        const int n = block ? MORVELL_UTIL::Registered()->ShoSize(block) : 0;
        uint8_t l[2];
        pbase::StoreU16(l, uint16_t((n + 1) / 2));
        const uint8_t pad = 0;
        return WriteBytes(l, 2, cs) || WriteBytes(block, n, cs) ||
               ((n & 1) && WriteBytes(&pad, 1, cs));
    }
};

// The body list of document 1, its tiles from gBody, as revision rev stores
// it.
Bytes BodySection(int rev) {
    TILE_LIST* l = nullptr;
    Tile_NewList(&l, TILE_LIST_QST);
    l->owner = 1;
    for (const TileSeed& s : gBody) {
        TILE_REF r;
        Tile_NewRef(&r, s.kind, 1, nullptr, nullptr);
        Tile_SetAutoType(&r, s.type);
        Tile_SetBeside(&r, s.beside);
        if (s.text) Tile_SetGraphicText(&r, s.text);
        if (s.picWidth) Tile_SetPictWidth(&r, s.picWidth);
        if (s.qst) r.qst->qstNum = int16_t(s.qst);
        Tile_Insert(l, &r, l->count + 1, 0, nullptr, 1, 1, 0);
    }
    RevIO io(rev);
    EXPECT_EQ(Tile_WriteList(l, &io, 1), 0);
    Tile_FreeList(&l);
    return io.out;
}

// A questionnaire's section as a file of revision rev holds it (blocks with a
// 16-bit word count up to 2917, a 32-bit length after): the header, empty
// name and numbering, face preferences, no page graphics, the body list, no sections,
// placement or page setup, a 100-byte settings record, the disk/kiosk
// settings of a screen survey up to 2917 (a 140-byte record, the button
// block and six text blocks) or none, the web settings given (or none), the
// trailing block and, up to 3003, the one dropped after it.
Bytes Section(int rev, bool screen, const Bytes& web = {}, uint16_t settingsFlags = 0) {
    Bytes f;
    pbase::ByteWriter w(f);
    auto block = [&w, rev](size_t n) {
        if (rev <= 2917)
            w.U16(uint16_t(n / 2));
        else
            w.U32(uint32_t(n));
        for (size_t i = 0; i < n; ++i)
            w.U8(0);
    };
    w.U16(226);
    Bytes h(226, 0);
    pbase::StoreU32(h.data() + 4, DOC_QSTNR);
    pbase::StoreU16(h.data() + 224, 0xABCD);
    w.Bytes(h.data(), h.size());
    block(0); // name
    block(0); // numbering
    w.U16(32);
    for (int i = 0; i < 32; i++)
        w.U8(0);
    for (int i = 0; i < 4; i++)
        block(0); // face lists
    SectionBytes pageGraphics(rev);
    pageGraphics.Sized(ListHdr(TILE_LIST_PAGE_GRAPHICS, 0)).CS();
    w.Bytes(pageGraphics.bytes.data(), pageGraphics.bytes.size());
    const Bytes body = BodySection(rev);
    w.Bytes(body.data(), body.size());
    block(0); // sections
    block(0); // placement
    block(0); // page setup
    // The questionnaire settings, its flag word first.
    const size_t settingsAt = f.size() + (rev <= 2917 ? 2 : 4);
    block(100);
    pbase::StoreU16(f.data() + settingsAt, settingsFlags);
    if (screen) {
        block(140);
        for (int i = 0; i < 7; i++)
            block(0);
    } else {
        block(0);
    }
    if (web.empty())
        block(0);
    else
        w.Bytes(web.data(), web.size());
    block(0);                  // trailing block
    if (rev <= 3003) block(0); // dropped
    return f;
}

class DocOldTilesTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        ASSERT_NE(Qst_NewStore(&store), 0);
        QST_RCD q;
        Qst_Init(&q);
        Qst_SetText(&q, "Who are you?", 0);
        ASSERT_EQ(Qst_Insert(store, &q, 0, 1), 1);
    }
    void TearDown() override {
        Doc_Free(&d);
        Qst_FreeStore(&store);
        gBody.clear();
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    int Read(int rev, bool screen, const Bytes& web = {}, uint16_t settingsFlags = 0) {
        MemIO in(rev, Section(rev, screen, web, settingsFlags));
        d = {};
        d.util = &mu;
        int rc = Doc_Read(&d, in, 1, nullptr, 0, 0, store);
        EXPECT_TRUE(in.AtEnd());
        return rc;
    }
    std::vector<int> Types() {
        std::vector<int> v;
        for (int n = 1; d.body && n <= d.body->count; ++n) {
            TILE_REF r;
            Tile_GetRef(d.body, &r, n, nullptr);
            v.push_back(Tile_GetAutoType(&r));
        }
        return v;
    }
    TILE_REF Ref(int n) {
        TILE_REF r;
        Tile_GetRef(d.body, &r, n, nullptr);
        return r;
    }
    static int TextAlign(const TILE_REF& r) { return (r.graphic->flags >> 3) & 3; }
    int Flags() { return d.qstnr->flags & 0x60; }

    DOCUMENT d = {};
    QST_STORE* store = nullptr;
};

TEST_F(DocOldTilesTest, PaperTitleAndLogoOfA2913File) {
    // Title before the logo: it moves behind it, neither is beside the other
    // and both are centred; the welcome, thanks and sixth groups go.
    gBody = {{3, 1, 0, "Survey", 0, 0}, {3, 2, 1, nullptr, 0, 1440}, {3, 11, 0, "Hi", 0, 0},
             {3, 16, 0, "Bye", 0, 0},   {3, 18, 0, nullptr, 0, 0},   {4, 0, 0, nullptr, 1, 0}};
    ASSERT_EQ(Read(2913, false), 0);
    EXPECT_EQ(Types(), (std::vector<int>{2, 1, 0}));
    TILE_REF logo = Ref(1), title = Ref(2);
    EXPECT_STREQ(title.graphic->text, "Survey");
    EXPECT_EQ(Tile_GetBeside(&title), 0);
    EXPECT_EQ(Tile_GetBeside(&logo), 0);
    EXPECT_EQ(Tile_GetWidth(&title), TILE_AUTO);
    EXPECT_EQ(TextAlign(title), 1);
    EXPECT_EQ(Tile_GetHAlign(&title, 0), 1);
    EXPECT_EQ(Tile_GetHAlign(&logo, 0), 1);
    EXPECT_EQ(Tile_GetWidth(&logo), TILE_AUTO);
    EXPECT_EQ(Flags(), 0x60); // paper questionnaires show both screens
    Doc_Free(&d);

    // A title beside the logo behind it: right-aligned and placed right, the
    // logo on the left at its picture's width.
    gBody = {{3, 2, 0, nullptr, 0, 1440}, {3, 1, 1, "Survey", 0, 0}};
    ASSERT_EQ(Read(2913, false), 0);
    EXPECT_EQ(Types(), (std::vector<int>{2, 1}));
    logo = Ref(1);
    title = Ref(2);
    EXPECT_EQ(Tile_GetBeside(&title), 1);
    EXPECT_EQ(TextAlign(title), 2);
    EXPECT_EQ(Tile_GetHAlign(&title, 0), 2);
    EXPECT_EQ(Tile_GetHAlign(&logo, 0), 0);
    EXPECT_EQ(Tile_GetWidth(&logo), 1440);
    Doc_Free(&d);

    // Apart, both become ordinary tiles.
    gBody = {{3, 1, 0, "Survey", 0, 0}, {4, 0, 0, nullptr, 1, 0}, {3, 2, 0, nullptr, 0, 0}};
    ASSERT_EQ(Read(2913, false), 0);
    EXPECT_EQ(Types(), (std::vector<int>{0, 0, 0}));
    Doc_Free(&d);

    // From 2914 the tiles are as stored.
    gBody = {{3, 1, 0, "Survey", 0, 0}, {3, 11, 0, "Hi", 0, 0}};
    ASSERT_EQ(Read(2914, false), 0);
    EXPECT_EQ(Types(), (std::vector<int>{1, 11}));
}

TEST_F(DocOldTilesTest, ScreenWelcomePasswordOfA2913File) {
    // The title group goes; the password text joins the welcome question,
    // whose tile becomes the Welcome Password tile.
    gBody = {{3, 1, 0, "Survey", 0, 0},
             {3, 12, 0, "Enter your PIN", 0, 0},
             {4, 14, 0, nullptr, 1, 0},
             {3, 15, 0, "Thanks", 0, 0},
             {4, 0, 0, nullptr, 1, 0}};
    ASSERT_EQ(Read(2913, true), 0);
    ASSERT_NE(PtrOf(d.qstnr->kiosk), nullptr);
    EXPECT_EQ(Types(), (std::vector<int>{12, 15, 0}));
    EXPECT_STREQ(Qst_GetText(Qst_Get(store, 1), 0, 1), "Enter your PIN\r\n\r\nWho are you?");
    // Up to 2916 a screen survey shows the screen its first group tile names.
    EXPECT_EQ(Flags(), 0x20);
    Doc_Free(&d);

    // From 2914 the tiles are as stored; the first group tile still names
    // the screen.
    gBody = {{3, 15, 0, "Thanks", 0, 0}, {3, 11, 0, "Hi", 0, 0}};
    ASSERT_EQ(Read(2916, true), 0);
    EXPECT_EQ(Types(), (std::vector<int>{15, 11}));
    EXPECT_EQ(Flags(), 0x40);
}

// A paged survey's welcome and thanks are pages: tiles of those groups read
// as ordinary tiles. A single-screen web survey keeps its screens.
TEST_F(DocOldTilesTest, OnlyPagedWebSurveysHaveNoWelcomeOrThanksTiles) {
    struct Case {
        int mode;
        std::vector<int> types;
        int flags;
    } cases[] = {{22, {0, 1, 0}, 0}, {3, {11, 1, 16}, 0x60}};
    for (const Case& c : cases) {
        // The web settings of the mode as this revision writes them.
        WEB_SETTINGS* web = nullptr;
        ASSERT_EQ(Web_NewSettings(&web), 0);
        Web_SetSurveyMode(web, c.mode);
        MemIO out(5001);
        ASSERT_EQ(Web_WriteSettings(web, out, nullptr), 0);
        Doc_FreeWebSettings(&web);
        gBody = {{3, 11, 0, "Hi", 0, 0}, {3, 1, 0, "Survey", 0, 0}, {3, 16, 0, "Bye", 0, 0}};
        ASSERT_EQ(Read(5001, false, out.out, 0x6B), 0) << c.mode;
        ASSERT_NE(PtrOf(d.qstnr->web), nullptr);
        EXPECT_EQ(Types(), c.types) << c.mode;
        EXPECT_EQ(Flags(), c.flags) << c.mode;
        Doc_Free(&d);
    }
}

} // namespace
