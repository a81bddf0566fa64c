// Copy, cut, paste and drag of tiles: the blocks a copy offers, where pasted
// tiles go, Lock Changes, and the refusal of malformed blocks.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/script.h"
#include "project/docsettings.h"
#include "project/doclist.h"
#include "project/projhist.h"
#include "project/project.h"
#include "questionnaire/lang_file.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "tests/support/listed_doc.h"
#include "tests/util/obj_counts.h"
#include "tiles/tile_access.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_paste.h"
#include "tiles/tile_stream.h"
#include "tiles/txsty.h"
#include "util/arrays.h"

namespace {

using Bytes = std::vector<uint8_t>;

// No picture is in the project: a picture item is never this project's.
// Figure items of the figure number; a report figure's picture is a 40-byte
// header and 4 bytes of bits, all the tile's index.
const TILE_CLIP_HOOKS kClipHooks = {
    [](int) { return 0; },
    [](uint8_t**, int) {},
    [](const uint8_t**, const uint8_t*, char*) { return -2; },
    [](int) { return 2; },
    [](uint8_t** c, int n) {
        pbase::StoreI16(*c, int16_t(n));
        *c += 2;
    },
    [](const uint8_t** c, const uint8_t* e, char*) {
        if (e - *c < 2) return -2;
        *c += 2;
        return 5;
    },
};

const TILE_PASTE_HOOKS kPasteHooks = {
    [](int, int32_t* page, int32_t* x, int32_t* y) {
        *page = 2;
        *x = 400;
        *y = 500;
        return true;
    },
    // The figures have no text form, only a picture.
    [](int, const TILE_REF*, int, VSTR*) {},
    [](int, const TILE_REF*, int index, void** bits, int32_t* bn, void** hdr, int32_t* hn) {
        MORVELL_UTIL* u = MORVELL_UTIL::Registered();
        u->ShoAlloc(bits, 4);
        u->ShoAlloc(hdr, 40);
        std::memset(*bits, index, 4);
        std::memset(*hdr, 0x40 + index, 40);
        *bn = 4;
        *hn = 40;
        return true;
    },
};

class TilePasteTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        pui::EnsureApp();
        std::string err;
        ASSERT_TRUE(pui::AddResourceText("dialog 9951 \"Owner\" 300 200 { }", "paste", &err))
            << err;
        // The message context of the question paste.
        ASSERT_TRUE(owner.Create());
        full = pui::RegisterClipboardFormat("Zentriq 5.0A Full");
        local = pui::RegisterClipboardFormat("Zentriq 5.0A Local");
        App_GetStart()->clipFormatFull = uint16_t(full);
        App_GetStart()->clipFormatLocal = uint16_t(local);
        Proj_Init(Proj_Get(), &mu);
        PROJECT* p = Proj_Get();
        TxSty_NewList(&styles);
        TxSty_AddDefaults(styles, 0, 0);
        p->slot[PS_TXSTY] = styles;
        Lang_CreateTable(&langs);
        char* name = nullptr;
        mu.ShoStrCpy(&name, "English");
        langs->names[0] = name;
        p->slot[PS_LANG] = langs;
        Proj_NewAccess(&mu, &access);
        p->slot[PS_ACCESS] = access;
        Qst_NewStore(&store);
        p->slot[PS_QST_STORE] = store;
        for (int i = 0; i < 2; ++i) {
            DOCUMENT& d = docs[i];
            d = DOCUMENT{};
            d.flags = i == 0 ? DOC_QSTNR : DOC_RPT;
            d.viewMode = 2;
            // The document's fields are packed: lists are made in locals.
            TILE_LIST* body = nullptr;
            TILE_LIST* pg = nullptr;
            Tile_NewList(&body, i == 0 ? TILE_LIST_QST : TILE_LIST_RPT);
            Tile_NewList(&pg, TILE_LIST_PAGE_GRAPHICS);
            d.body = body;
            d.pageGraphics = pg;
            d.body->owner = d.pageGraphics->owner = int16_t(i + 1);
            slots[i].doc = &d;
        }
        docList = DOC_LIST{};
        docList.count = 2;
        docList.docs = slots;
        docList.activeDoc = 1;
        docList.curQstnr = 1;
        p->slot[PS_DOC_LIST] = &docList;
        Tile_SetClipHooks(&kClipHooks);
        Tile_SetPasteHooks(&kPasteHooks);
        TestCounts_Install(nullptr);
    }
    void TearDown() override {
        TestCounts_Remove();
        Tile_SetPasteHooks(nullptr);
        Tile_SetClipHooks(nullptr);
        owner.DestroyWindow();
        PROJECT* p = Proj_Get();
        for (DOCUMENT& d : docs) {
            TILE_LIST* body = d.body;
            TILE_LIST* pg = d.pageGraphics;
            Tile_FreeList(&body);
            Tile_FreeList(&pg);
        }
        for (int s : {PS_DOC_LIST, PS_QST_STORE, PS_ACCESS, PS_LANG, PS_TXSTY})
            p->slot[s] = nullptr;
        Qst_FreeStore(&store);
        Proj_FreeAccess(&access);
        Lang_FreeTable(&langs);
        TxSty_FreeList(&styles);
        Proj_Init(Proj_Get(), nullptr);
        App_GetStart()->clipFormatFull = 0;
        App_GetStart()->clipFormatLocal = 0;
        TilesTest::TearDown();
    }
    TILE_LIST* Body(int doc) { return docs[doc - 1].body; }
    // Appends a tile of a kind; a graphic gets the text (or is a line).
    void Add(int doc, int kind, const char* text = nullptr, int page = 0) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        if (r.graphic) {
            r.graphic->flags = uint16_t((r.graphic->flags & ~7u) | (text ? 0 : 2));
            char* t = nullptr;
            if (text) mu.ShoStrCpy(&t, text);
            r.graphic->text = t;
            r.graphic->textStyle = 3;
        }
        if (kind <= 5) Tile_GetPosPtr(&r)->page = page;
        TILE_LIST* list = kind == 1 ? docs[doc - 1].pageGraphics : Body(doc);
        Tile_Insert(list, &r, list->count + 1, page, nullptr, doc, 1, 1);
    }
    void Select(int doc, std::initializer_list<int> tiles) {
        TILE_LIST* list = docs[doc - 1].viewMode == 2 ? Body(doc) : docs[doc - 1].pageGraphics;
        Tile_ClearSel(list, doc);
        for (int n : tiles)
            Tile_Select(list, n, 0, doc);
    }
    const char* TextOf(TILE_LIST* list, int n) {
        TILE_REF r;
        Tile_GetRef(list, &r, n, nullptr);
        return r.graphic ? r.graphic->text : nullptr;
    }
    std::string Errors() {
        std::string t;
        char buf[32];
        for (auto [src, err] : Stack()) {
            std::snprintf(buf, sizeof buf, " %04X:%04X", src, err);
            t += buf;
        }
        return t;
    }
    int KindOf(TILE_LIST* list, int n) { return Tile_GetKindAt(list, n); }
    // The full block of the selected tiles of doc.
    Bytes FullOf(int doc) {
        pui::ClipData d;
        EXPECT_EQ(Tile_CopySel(doc, 0, &d), 1) << Errors();
        const Bytes* b = d.Get(full);
        return b ? *b : Bytes();
    }
    int Paste(const Bytes& block, int doc, int pos, int selMode = 0, int reuse = 0) {
        pui::ClipData d;
        d.Set(full, block);
        return Tile_PasteData(&d, doc, pos, selMode, 0, reuse, 0, &owner);
    }

    pui::Dialog owner{9951};
    uint32_t full = 0, local = 0;
    TXSTY_LIST* styles = nullptr;
    LANG_TABLE* langs = nullptr;
    PROJ_ACCESS* access = nullptr;
    QST_STORE* store = nullptr;
    DOCUMENT docs[2];
    DOC_SLOT slots[2];
    DOC_LIST docList;
};

TEST_F(TilePasteTest, CopyOffersTheFullBlockTextAndForADragTheLocalBlock) {
    Add(1, 3, "Hello");
    Add(1, 3);
    Add(1, 4);
    Select(1, {1, 2, 3});
    for (int drag : {0, 1}) {
        SCOPED_TRACE(drag);
        pui::ClipData d;
        ASSERT_EQ(Tile_CopySel(1, drag, &d), 1);
        const Bytes* b = d.Get(full);
        ASSERT_NE(b, nullptr);
        ASSERT_GE(b->size(), 28u + 6 + 8);
        const uint8_t* h = b->data();
        EXPECT_EQ(pbase::LoadU32(h + 12), 0x8000u);
        EXPECT_EQ(pbase::LoadI16(h + 16), 3);
        EXPECT_EQ(pbase::LoadI16(h + 18), 1);
        EXPECT_EQ(pbase::LoadI16(h + 20), 0);
        EXPECT_EQ(pbase::LoadI16(h + 22), 1); // one question tile
        // The language block, then the first tile's kind byte and tag.
        EXPECT_EQ(pbase::LoadU32(h + 28), 4096u);
        EXPECT_EQ(pbase::LoadI16(h + 32), 1);
        EXPECT_EQ(std::memcmp(h + 34, "English", 8), 0);
        EXPECT_EQ(h[42], 3);
        EXPECT_EQ(pbase::LoadU32(h + 43), 0x8000u);
        EXPECT_EQ(d.Text(), "Hello\r\n");
        const Bytes* l = d.Get(local);
        if (drag) {
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(*l, Bytes(b->begin(), b->begin() + 28));
        } else {
            EXPECT_EQ(l, nullptr);
        }
        EXPECT_FALSE(d.HasDib());
    }
    // Question tiles alone give no text; one tile names its kind.
    Select(1, {3});
    pui::ClipData q;
    ASSERT_EQ(Tile_CopySel(1, 0, &q), 1);
    EXPECT_FALSE(q.HasText());
    EXPECT_EQ(pbase::LoadI16(q.Get(full)->data() + 20), 4);
}

// The commands go through the layer: the clipboard for Copy and Paste, the
// drag seam for a drag, which carries the local block beside the full one.
TEST_F(TilePasteTest, ClipboardAndDragCarryTheSameData) {
    Add(1, 3, "Hello");
    Select(1, {1});
    ASSERT_EQ(Tile_CopyToClipboard(1), 1);
    EXPECT_TRUE(pui::ClipboardHas(full));
    ASSERT_EQ(Tile_PasteFromClipboard(1, 0, 0, 0, 0, nullptr), 0);
    ASSERT_EQ(Body(1)->count, 2);
    EXPECT_STREQ(TextOf(Body(1), 2), "Hello");

    Select(1, {1});
    pui::testing::Script s;
    Bytes dragged;
    s.Drop([&](const pui::ClipData& d) {
        EXPECT_TRUE(d.Has(local));
        if (const Bytes* l = d.Get(local)) {
            EXPECT_EQ(l->size(), 28u);
        }
        if (const Bytes* f = d.Get(full)) dragged = *f;
        return pui::kDropCopy;
    });
    EXPECT_EQ(Tile_DragSel(nullptr, 1), pui::kDropCopy);
    ASSERT_FALSE(dragged.empty());
    pui::ClipData drop;
    drop.Set(full, dragged);
    EXPECT_EQ(Tile_PasteData(&drop, 1, 1, 0, 0, 0, 1, nullptr), 0);
    EXPECT_EQ(Body(1)->count, 3);
}

TEST_F(TilePasteTest, ThreeFigureTilesOfferThePictureOfTheThird) {
    for (int i = 0; i < 3; ++i)
        Add(2, 6);
    Select(2, {1, 2, 3});
    pui::ClipData d;
    ASSERT_EQ(Tile_CopySel(2, 0, &d), 1) << Errors();
    Bytes dib = d.Dib();
    ASSERT_EQ(dib.size(), 44u);
    EXPECT_EQ(dib[0], 0x43);
    EXPECT_EQ(dib[40], 3);
    EXPECT_EQ(pbase::LoadU32(d.Get(full)->data() + 12), 0x10000u);
    EXPECT_EQ(pbase::LoadI16(d.Get(full)->data() + 26), 3);
}

// Pasted tiles go in order from the position, each beside its predecessor
// with insertion mode 2; a text graphic pasted into a report is a kind-15
// tile with the same text.
TEST_F(TilePasteTest, PastedTilesTakeTheirPlacesInOrder) {
    Add(1, 3, "Hello");
    Add(1, 3);
    Select(1, {1, 2});
    Bytes block = FullOf(1);
    ASSERT_EQ(Paste(block, 1, 2, 2), 0);
    TILE_LIST* list = Body(1);
    ASSERT_EQ(list->count, 4);
    EXPECT_STREQ(TextOf(list, 1), "Hello");
    EXPECT_STREQ(TextOf(list, 2), "Hello");
    EXPECT_EQ(TextOf(list, 3), nullptr);
    for (int n : {2, 3}) {
        TILE_REF r;
        Tile_GetRef(list, &r, n, nullptr);
        EXPECT_EQ(Tile_GetBeside(&r), 1) << n;
        EXPECT_EQ(r.graphic->textStyle, n == 2 ? 3 : 0); // a line has no style
    }
    ASSERT_EQ(Paste(block, 2, 0), 0) << Errors();
    ASSERT_EQ(Body(2)->count, 2);
    EXPECT_EQ(KindOf(Body(2), 1), 15);
    EXPECT_STREQ(TextOf(Body(2), 1), "Hello");
}

TEST_F(TilePasteTest, LockChangesKeepsTheDocumentAsItIs) {
    Add(1, 3, "Hello");
    Add(2, 15, "Report");
    Select(1, {1});
    Bytes qBlock = FullOf(1);
    Select(2, {1});
    Bytes rBlock = FullOf(2);
    struct Case {
        uint16_t lock;
        int doc;
        bool locked;
    } cases[] = {
        {2, 1, true},  {ACC_LOCK_RPT, 1, true}, {ACC_LOCK_RPT, 2, true},
        {2, 2, false}, {ACC_LOCK_DB, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lock << " " << c.doc);
        access->flags = uint16_t((access->flags & ~ACC_LOCKS) | c.lock);
        int before = Body(c.doc)->count;
        int beeps = pui::BeepCount();
        pui::ClipData d;
        d.Set(full, c.doc == 1 ? qBlock : rBlock);
        for (int drop : {0, 1}) {
            int r = Tile_PasteData(&d, c.doc, 0, 0, 0, 0, drop, nullptr);
            EXPECT_EQ(r, c.locked ? TILE_PASTE_LOCKED : 0);
        }
        EXPECT_EQ(Body(c.doc)->count, before + (c.locked ? 0 : 2));
        EXPECT_EQ(pui::BeepCount(), beeps + (c.locked ? 2 : 0));
        Select(c.doc, {1});
        if (c.locked) {
            EXPECT_EQ(Tile_CutToClipboard(c.doc), TILE_PASTE_LOCKED);
            EXPECT_EQ(Body(c.doc)->count, before);
        }
    }
    access->flags &= uint16_t(~ACC_LOCKS);
    Select(1, {1});
    EXPECT_EQ(Tile_CutToClipboard(1), 1);
    EXPECT_EQ(Body(1)->count, 0);
}

// A paged survey with an insertion handle and no page: the page before the
// first tile of page 3, the last page after the last tile.
TEST_F(TilePasteTest, PagedSurveyPasteChoosesThePage) {
    // Questionnaire 1 becomes a paged survey of three pages: tiles 1-2, 3,
    // 4-5.
    void* settings = nullptr;
    mu.ShoAlloc(&settings, int32_t(sizeof(QSTNR_SETTINGS)));
    std::memset(settings, 0, sizeof(QSTNR_SETTINGS));
    docs[0].qstnr = static_cast<QSTNR_SETTINGS*>(settings);
    Fixture_PagedSurvey(&docs[0], 3);
    const int pages[] = {1, 1, 2, 3, 3};
    for (int p : pages)
        Add(1, 3, nullptr, p);
    Select(1, {1});
    Bytes block = FullOf(1);
    struct Case {
        int pos, selMode, page;
    } cases[] = {{4, 1, 2}, {6, 1, 3}, {4, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        Fixture_SetPages(&docs[0], {{1, 2}, {3, 1}, {4, 2}});
        int before = Body(1)->count;
        ASSERT_EQ(Paste(block, 1, c.pos, c.selMode), 0);
        ASSERT_EQ(Body(1)->count, before + 1);
        TILE_REF r;
        Tile_GetRef(Body(1), &r, c.pos, nullptr);
        EXPECT_EQ(Tile_GetPageNum(&r), c.page);
        Tile_Delete(Body(1), c.pos, nullptr, 1, 1);
    }
    Qstnr_FreeSettings(docs[0].qstnr);
    docs[0].qstnr = nullptr;
    mu.ShoFree(&settings);
}

// Page graphics pasted in page-graphic editing: 360 twips right of and below
// their place when the view shows it, else at the view's centre. The place
// (1000-2000 by 1000-1500 twips on page 1, 10 twips a pixel) is pixels
// 100-200 by 100-150 of an 800 by 600 view; scrolled 1000 pixels down, the
// view shows none of it.
TEST_F(TilePasteTest, PageGraphicsMoveOffTheirPlaceOrGoToTheCentre) {
    DOCUMENT& d = docs[0];
    d.viewMode = 1;
    d.xDiv = d.yDiv = 10;
    d.yStep = 10;
    const int32_t view[4] = {0, 0, 800, 600};
    std::memcpy(d.viewRect, view, sizeof view);
    Add(1, 1, "Page");
    TILE_REF r;
    Tile_GetRef(d.pageGraphics, &r, 1, nullptr);
    r.pageGraphic->pos = TILE_POS{1, 1000, 1000, 2000, 1500};
    Select(1, {1});
    Bytes block = FullOf(1);
    for (bool inView : {true, false}) {
        d.yScroll = inView ? 0 : 100;
        ASSERT_EQ(Paste(block, 1, 1, 2), 0);
        TILE_LIST* pg = docs[0].pageGraphics;
        Tile_GetRef(pg, &r, pg->count, nullptr);
        TILE_POS want =
            inView ? TILE_POS{1, 1360, 1360, 2360, 1860} : TILE_POS{2, 400, 500, 1400, 1000};
        EXPECT_EQ(r.pageGraphic->pos.page, want.page);
        EXPECT_EQ(r.pageGraphic->pos.left, want.left);
        EXPECT_EQ(r.pageGraphic->pos.top, want.top);
        EXPECT_EQ(r.pageGraphic->pos.right, want.right);
        EXPECT_EQ(r.pageGraphic->pos.bottom, want.bottom);
    }
    EXPECT_EQ(docs[0].pageGraphics->count, 3); // appended
}

TEST_F(TilePasteTest, PastedQuestionsGoBeforeTheNextQuestionTile) {
    // Questions without a scale; the paste reads into the store's scales.
    SCALE_LIST* scales = nullptr;
    Scale_CreateList(&scales);
    store->scales = scales;
    for (int i = 1; i <= 20; ++i) {
        QST_RCD q;
        Qst_Init(&q);
        Qst_SetText(&q, ("Question " + std::to_string(i)).c_str(), 0);
        ASSERT_EQ(Qst_Insert(store, &q, 0, 1), i);
    }
    Add(1, 4);
    Add(1, 3);
    Add(1, 4);
    TILE_REF r;
    Tile_GetRef(Body(1), &r, 1, nullptr);
    r.qst->qstNum = 5;
    Tile_GetRef(Body(1), &r, 3, nullptr);
    r.qst->qstNum = 8;
    EXPECT_EQ(Tile_PasteQstNum(Body(1), 1, 1), 5);
    EXPECT_EQ(Tile_PasteQstNum(Body(1), 2, 1), 8); // past the in-line graphic
    EXPECT_EQ(Tile_PasteQstNum(Body(1), 4, 1), 21);
    EXPECT_EQ(Tile_PasteQstNum(Body(1), 0, 1), 21);
    docList.curQstnr = 2; // not the current questionnaire
    EXPECT_EQ(Tile_PasteQstNum(Body(1), 1, 1), 21);
    docList.curQstnr = 1;
    // Pasted where the list shows it, question 8 is copied in before 5; then
    // the store takes the questionnaire's order, and the questions no tile
    // uses go.
    Select(1, {3});
    Bytes block = FullOf(1);
    ASSERT_EQ(Paste(block, 1, 1), 0) << Errors();
    ASSERT_EQ(KindOf(Body(1), 1), TILE_KIND_QST) << Errors();
    EXPECT_EQ(store->count, 3);
    std::vector<std::string> shown;
    for (int n : {1, 2, 4}) {
        Tile_GetRef(Body(1), &r, n, nullptr);
        EXPECT_EQ(r.qst->qstNum, int(shown.size()) + 1);
        shown.push_back(Qst_GetText(Qst_Get(store, r.qst->qstNum), 0, 1));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Question 8", "Question 5", "Question 8"}));
    store->scales = nullptr;
    Scale_FreeList(&scales);
}

// Blocks that are short, claim more objects than they hold, name a foreign
// kind or carry malformed tiles are refused with nothing pasted.
TEST_F(TilePasteTest, MalformedBlocksAreRefused) {
    Add(1, 3, "Hello");
    Add(1, 3);
    Select(1, {1, 2});
    Bytes good = FullOf(1);
    const size_t tiles = 28 + 6 + 8; // after the header and language block
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"short header", Bytes(good.begin(), good.begin() + 20)});
    Bytes many = good;
    pbase::StoreI16(&many[16], 30000);
    cases.push_back({"count too large", many});
    Bytes scales = good;
    pbase::StoreU32(&scales[12], 8);
    cases.push_back({"foreign kind", scales});
    Bytes kind0 = good;
    kind0[tiles] = 40;
    cases.push_back({"unknown tile kind", kind0});
    Bytes textLen = good;
    pbase::StoreI32(&textLen[tiles + 1 + 6 + 148], 0x7FFFFFF0);
    cases.push_back({"text past the end", textLen});
    cases.push_back({"cut in the second tile", Bytes(good.begin(), good.end() - 3)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pui::testing::Script s;
        s.MsgBox(pui::kIdOk);
        int before = Body(1)->count;
        int r = Paste(c.bytes, 1, 1);
        EXPECT_EQ(r, -2);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0);
        Clear();
        EXPECT_EQ(s.Last().text,
                  "Unable to complete operation because the clipboard conents were not a current "
                  "Zentriq object");
        EXPECT_EQ(s.Last().caption, "Paste");
        if (std::string(c.what) != "cut in the second tile") {
            EXPECT_EQ(Body(1)->count, before);
        }
    }
}

// Random changes to a full block read tile by tile: every paste ends within
// the data and either inserts the tile or refuses it.
TEST_F(TilePasteTest, MutatedTilesNeverReadOutside) {
    Add(1, 3, "Hello there");
    Add(1, 4);
    Add(1, 3);
    Select(1, {1, 2, 3});
    Bytes good = FullOf(1);
    const size_t start = 28 + 6 + 8;
    // Changed styles are not added (the list is at its limit): what a style
    // record may hold is the style module's to check.
    CountTextStyles(TXSTY_MAX);
    std::mt19937 rng(4162);
    char msg[80];
    for (int i = 0; i < 1500; ++i) {
        Bytes b(good.begin() + long(start), good.end());
        for (int c = 0, n = 1 + int(rng() % 3); c < n; ++c)
            b[rng() % b.size()] = uint8_t(rng());
        if (rng() % 4 == 0) b.resize(1 + rng() % b.size());
        const uint8_t* p = b.data();
        const uint8_t* e = b.data() + b.size();
        int r = 0;
        for (int t = 0; t < 3 && r >= 0 && p < e; ++t) {
            r = Tile_FromClip(Body(1), full, &p, e, 1, 0, 0, 0, 0, msg, &owner);
            ASSERT_LE(p, e);
        }
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << "case " << i << Errors();
        while (Body(1)->count > 3)
            Tile_Delete(Body(1), Body(1)->count, nullptr, 1, 1);
    }
}

} // namespace
