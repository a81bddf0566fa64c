// Opening 2.0 project files: the old text escapes, the conversion of a
// whole synthesized file, the answer-type dialog and damaged files.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "interchange_ui/opentype_dlg.h"
#include "platform/ui/testing/script.h"
#include "proj20_builder.h"
#include "projfile_fixture.h"
#include "project/doc.h"
#include "project/projchange.h"
#include "project/projhist.h"
#include "questionnaire/qst_ansarea.h"
#include "project/proj_convert20.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "project/picture.h"
#include "report/figure.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "../tiles/tiles_fixture.h"
#include "tiles/txsty.h"
#include "tests/fuzz/seed_out.h"
#include "tests/util/util_start.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Code(int n) {
    return std::string("\xFF\xD3") + char(n);
}

// A questionnaire of a written, a rating and a check-box question and an
// in-line text, page graphics of each type, and a report.
p20::File SampleFile(bool typedWritten) {
    p20::File f;
    f.scales = {{0, false, "Placeholder"},
                {3, typedWritten, "Written"},
                {5, false, "Rating"},
                {13, false, "Boxes"}};
    f.questions = {{2, "Your name?"}, {3, "Rate us"}, {4, "Pick some"}};
    f.graphics = {{1, "Page # of &N", {}, 0, 0, 0},
                  {2, "", p20::SmallDib(), 0, 0, 0},
                  {3, "", {}, 0, 30, 0x0100},
                  {4, "", {}, 4, 20, 0x0023}};
    p20::QstEntry written;
    written.qst = 1;
    written.flags = uint16_t(3u << 9); // three entry lines
    p20::QstEntry rating;
    rating.qst = 2;
    rating.answer = 2; // layout index 2
    p20::QstEntry boxes;
    boxes.qst = 3;
    boxes.flags = 1u << 1; // New Page
    boxes.blocks[0] = {1, 2};
    boxes.blocks[1] = {3, 0};
    boxes.blocks[2] = {1, 0};
    p20::QstEntry text;
    f.qstTiles = {written, rating, boxes, text};
    f.figures = {{1, 2, "Rated on page #"}};
    p20::FigEntry placed;
    placed.tile = 1;
    placed.width = 4000;
    f.rptTiles = {placed};
    for (int g = 1; g <= 4; ++g) {
        p20::PageEntry e;
        e.graphic = g;
        e.width = 720;
        e.height = 360;
        f.pageTiles.push_back(e);
    }
    return f;
}

class Convert20Test : public ProjFileTest {
protected:
    // The answer types dialog, as the program's start installs it.
    void SetUp() override {
        ProjFileTest::SetUp();
        PROJFILE_HOOKS f = ProjFile_Hooks();
        f.askWrittenTypes = OpenType_AskTypes;
        ProjFile_SetHooks(&f);
    }
    // The text converted in its heap block.
    std::string Convert(const std::string& text) {
        char* block = nullptr;
        mu.ShoStrCpy(&block, text.c_str());
        EXPECT_EQ(Proj_ConvertOldVarCodes(&block), 0);
        std::string out = block ? block : "";
        mu.ShoFree(&block);
        return out;
    }
};

TEST_F(Convert20Test, OldEscapesBecomeEmbeddedCodes) {
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"Page # of &N", "Page " + Code(1) + " of " + Code(2)},
        {"&x stays", "&x stays"},
        {"end &", "end &"},
        {"&P&p&n&T&t&D&d&f&F",
         Code(1) + Code(1) + Code(2) + Code(4) + Code(4) + Code(5) + Code(5) + Code(9) + Code(10)},
        {"&I&i&S&s&R&r&&",
         Code(20) + Code(21) + Code(16) + Code(17) + Code(18) + Code(19) + Code(255)},
        // An embedded code is copied whole, its '#' byte included.
        {"a\xFF\xD3#b", "a\xFF\xD3#b"},
        // A code cut by the end of the text goes.
        {"cut\xFF", "cut"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert(c.in), c.out) << c.in;
}

TEST_F(Convert20Test, LongTextConvertsWhole) {
    // 6000 escapes become 18000 bytes: nothing is cut.
    std::string in(6000, '#');
    std::string out = Convert(in);
    ASSERT_EQ(out.size(), 18000u);
    EXPECT_EQ(out.substr(17997), Code(1));
}

TEST_F(Convert20Test, FindTextViaTheObjectsUtility) {
    struct {
        MORVELL_UTIL* u;
        int other;
    } object{&mu, 0};
    const char* text = "One Two three";
    EXPECT_EQ(Proj_FindTextVia(&object, text, "two", 1), text + 4);
    EXPECT_EQ(Proj_FindTextVia(&object, text, "two", 0), nullptr);
    EXPECT_EQ(Proj_FindTextVia(nullptr, text, "One", 0), nullptr);
}

// Kinds of the tiles of a list.
std::vector<int> Kinds(TILE_LIST* l) {
    std::vector<int> v;
    for (int n = 1; l && n <= l->count; ++n)
        v.push_back(Tile_GetKindAt(l, n));
    return v;
}

TEST_F(Convert20Test, SynthesizedProjectOpensAndSavesAsNew) {
    const std::string old = Path("survey.sva"), saved = Path("survey.zq5");
    Write(old, p20::Build(SampleFile(true)));
    FuzzSeed_Keep("projfile_fuzz", "v20_typed.sva", p20::Build(SampleFile(true)));
    FuzzSeed_Keep("projfile_fuzz", "v20_untyped.sva", p20::Build(SampleFile(false)));
    {
        // The typed written question needs no dialog; the open asks to save
        // the project as a new file.
        pui::testing::Script s;
        s.MsgBox(pui::kIdYes).SaveFile(saved);
        ASSERT_EQ(Open(old), 1) << ErrStackText(mu);
        ASSERT_EQ(s.Shown().size(), 2u);
        EXPECT_NE(s.Shown()[0].text.find("survey.sva"), std::string::npos);
    }
    ASSERT_TRUE(pbase::PathExists(saved));
    PROJECT* p = Proj_Get();
    EXPECT_EQ(std::string(Proj_History(p)->createdAs).rfind("from 2.0 file " + old + " of ", 0),
              0u);
    auto* store = static_cast<QST_STORE*>(p->slot[PS_QST_STORE]);
    ASSERT_EQ(Qst_Count(store), 3);
    // The placeholder scale went; the written scale keeps its sub-kind.
    const SCALE_RCD* written = Qst_GetScale(store, 1);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(Scale_Kind(written), SC_WRITTEN);
    EXPECT_EQ((written->flags >> 7) & 0xF, 2u);

    DOCUMENT* q = Proj_GetDoc(Docs(), 1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Kinds(q->body), (std::vector<int>{4, 5, 5, 3}));
    for (int n = 1; n <= q->body->count; ++n) {
        TILE_REF r;
        Tile_GetRef(q->body, &r, n, store);
        EXPECT_EQ(Tile_GetUpdFlags(&r), 4) << n;
        switch (n) {
        case 1:
            EXPECT_EQ((r.ans->flags >> 8) & 0x3F, 3); // entry lines
            break;
        case 2:
            EXPECT_EQ(Qst_AnsAreaLayout(&r), 3); // layout index 2 of the table
            EXPECT_EQ(PtrOf(r.box->boxOrder), nullptr);
            break;
        case 3:
            EXPECT_EQ(Qst_AnsAreaLayout(&r), 8);
            EXPECT_EQ(Tile_GetNewPage(&r), 1);
            ASSERT_NE(PtrOf(r.box->boxOrder), nullptr);
            EXPECT_EQ(PtrOf(r.box->boxOrder)[1], 2);
            break;
        default:
            EXPECT_EQ(PtrOf(r.graphic->text), nullptr); // question 0: no text
        }
    }
    EXPECT_EQ(Kinds(q->pageGraphics), (std::vector<int>{1, 1, 1, 1}));
    std::vector<TILE_REF> g(4);
    for (int n = 1; n <= 4; ++n) {
        Tile_GetRef(q->pageGraphics, &g[size_t(n - 1)], n, nullptr);
        EXPECT_EQ(Tile_GetUpdFlags(&g[size_t(n - 1)]), 4);
        EXPECT_EQ(g[size_t(n - 1)].graphic->flags & 7, n - 1); // text, picture, line, box
    }
    EXPECT_EQ(std::string(PtrOf(g[0].graphic->text)), "Page " + Code(1) + " of " + Code(2));
    EXPECT_GE(g[1].graphic->picNum, 1);
    EXPECT_NE(Pic_Get(Pic_ProjectList(), g[1].graphic->picNum), nullptr);
    EXPECT_EQ(Tile_GetLineColor(&g[2], 0), 0x808080u);
    EXPECT_EQ(Tile_GetLineWidth(&g[2], 0), 30);
    EXPECT_EQ(Tile_GetBackColor(&g[3], 0), 0u);
    EXPECT_EQ(Tile_GetBackDrawn(&g[3], 0), 1);
    EXPECT_EQ(Tile_GetLineStyle(&g[3], 0), 1);
    EXPECT_EQ(Tile_GetOutline(&g[3], 0), 2);
    // The report places the tile of its figure, whose caption was converted.
    DOCUMENT* rpt = Proj_GetDoc(Docs(), 2);
    ASSERT_NE(rpt, nullptr);
    ASSERT_EQ(Doc_Kind(rpt), DOC_RPT);
    ASSERT_EQ(Kinds(rpt->body), (std::vector<int>{TILE_KIND_FIG_TABLE}));
    {
        TILE_REF r;
        Tile_GetRef(rpt->body, &r, 1, nullptr);
        EXPECT_EQ(Tile_GetWidth(&r), 4000);
        EXPECT_EQ(Tile_GetUpdFlags(&r), 4);
        const FIGURE* fig = Fig_Get(static_cast<FIG_LIST*>(p->slot[PS_FIGURES]), 1);
        ASSERT_NE(fig, nullptr);
        EXPECT_EQ(std::string(PtrOf(fig->caption)), "Rated on page " + Code(1));
    }

    // The saved file opens as an ordinary project. Its questionnaire holds
    // the web settings made from the old screen settings, which took the
    // current survey mode when converted: the reader asks nothing.
    {
        pui::testing::Script s;
        ASSERT_EQ(Open(saved), 1) << ErrStackText(mu);
        EXPECT_TRUE(s.Shown().empty());
    }
    q = Proj_GetDoc(Docs(), 1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(Kinds(q->body), (std::vector<int>{4, 5, 5, 3}));
    EXPECT_EQ(Kinds(q->pageGraphics), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(Qst_Count(Qst_ProjectStore()), 3);
    EXPECT_EQ(Kinds(Proj_GetDoc(Docs(), 2)->body), (std::vector<int>{TILE_KIND_FIG_TABLE}));
}

TEST_F(Convert20Test, UntypedWrittenQuestionsAreClassified) {
    const std::string old = Path("open.sva");
    Write(old, p20::Build(SampleFile(false)));
    // Cancel ends the open quietly, with no project.
    {
        pui::testing::Script s;
        s.Press(COpenTypeDlg::kTemplate, pui::kIdCancel);
        EXPECT_EQ(Open(old), 0);
        ASSERT_EQ(s.Shown().size(), 1u); // the dialog, and no message after it
        EXPECT_EQ(s.Shown()[0].templateId, COpenTypeDlg::kTemplate);
    }
    EXPECT_EQ(Qst_ProjectStore(), nullptr);
    // OK with a row untyped warns and stays; typed, the open goes on.
    {
        pui::testing::Script s;
        s.Dialog(COpenTypeDlg::kTemplate,
                 [](pui::TopWnd& w) {
                     auto* g = static_cast<pui::GridCtl*>(&w.AsDialog()->Item(COpenTypeDlg::kGrid));
                     ASSERT_EQ(g->GetRowCount(), 1);
                     EXPECT_EQ(g->GetValue(1, 1), "Q1: Your name?");
                     w.Press(pui::kIdOk); // warns and stays
                     g->SetValue(1, 2, "Unique/Long");
                     w.Press(pui::kIdOk);
                 })
            .MsgBox(pui::kIdOk)
            .MsgBox(pui::kIdNo);
        EXPECT_EQ(Open(old), 0); // declined to save as a new file
        ASSERT_GE(s.Shown().size(), 2u);
        EXPECT_EQ(s.Shown()[0].caption, "Open SVA File");
        EXPECT_EQ(s.Shown()[1].text, "Each written question must be marked for Answer type.  "
                                     "Please review the list and set all.");
    }
    // Opened and saved, the question is on a written scale of the long kind.
    {
        pui::testing::Script s;
        s.Dialog(COpenTypeDlg::kTemplate,
                 [](pui::TopWnd& w) {
                     auto* g = static_cast<pui::GridCtl*>(&w.AsDialog()->Item(COpenTypeDlg::kGrid));
                     g->SetValue(1, 2, "Unique/Long");
                     w.Press(pui::kIdOk);
                 })
            .MsgBox(pui::kIdYes)
            .SaveFile(Path("open.zq5"));
        ASSERT_EQ(Open(old), 1) << ErrStackText(mu);
    }
    const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), 1);
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(Scale_Kind(sc), SC_WRITTEN);
    EXPECT_EQ((sc->flags >> 7) & 0xF, 3u);
}

// A damaged file gives its code and leaves the project that was open as it
// was. The header checks of the conversion stand behind those of File Open,
// which classifies the file first: they are seen through the conversion
// itself.
TEST_F(Convert20Test, DamagedFilesGiveTheirCodes) {
    const Bytes good = p20::Build(SampleFile(true));
    auto at = [&](int field) { return size_t(pbase::LoadI32(&good[3 + size_t(field)])); };
    const std::string path = Path("bad.sva");
    auto docsUntouched = [&](const std::function<void()>& open) {
        ASSERT_EQ(Proj_Reset(Proj_Get(), PROJ_NEW_DOCS), 0);
        DOC_LIST* before = Docs();
        open();
        EXPECT_EQ(Docs(), before);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << ErrStackText(mu);
        ClearErrors();
    };
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
    } headers[] = {
        {"header of 215 bytes",
         [](Bytes& b) {
             b.erase(b.begin() + 3 + 215);
             pbase::StoreI16(&b[1], 215);
         }},
        {"revision 2100", [](Bytes& b) { pbase::StoreI16(&b[3 + 144], 2100); }},
        {"signature", [](Bytes& b) { b[3 + 18] = 'X'; }},
    };
    for (const auto& c : headers) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        c.damage(b);
        Write(path, b);
        docsUntouched([&] {
            PROJ_FILE_HDR hdr{};
            hdr.revision = 2000;
            RCD_FILE ctx{};
            ASSERT_EQ(Proj_OpenOldFile(path.c_str(), &hdr, &ctx), 0);
            EXPECT_EQ(Proj_Convert20(Proj_Get(), &ctx, nullptr), 12);
            EXPECT_EQ(ctx.hFile, nullptr);
        });
    }
    // The signature's case does not matter to the conversion.
    {
        Bytes b = good;
        b[3 + 0] = 'z';
        uint8_t* sum = &b[b.size() - 4];
        pbase::StoreU32(sum, pbase::LoadU32(sum) + ('z' - 'Z'));
        Write(path, b);
        PROJ_FILE_HDR hdr{};
        int readOnly = 0;
        // File > Open takes it for a 2.0 file, as the conversion does.
        EXPECT_EQ(Proj_ReadFileHeader(path.c_str(), nullptr, &hdr, &readOnly, nullptr),
                  PROJ_HDR_ADVED);
        hdr = PROJ_FILE_HDR{};
        hdr.revision = 2000;
        RCD_FILE ctx{};
        ASSERT_EQ(Proj_OpenOldFile(path.c_str(), &hdr, &ctx), 0);
        EXPECT_EQ(Proj_Convert20(Proj_Get(), &ctx, nullptr), 0) << ErrStackText(mu);
        EXPECT_EQ(Qst_Count(Qst_ProjectStore()), 3);
    }

    // The first questionnaire tile: behind its list's header of 4 tiles of
    // type 1.
    auto firstQstTile = [&](Bytes& b) {
        const uint8_t hdr[] = {8, 0, 4, 0, 1, 0};
        auto it = std::search(b.begin() + long(at(p20::H_DOCUMENTS)), b.end(), hdr, hdr + 6);
        EXPECT_NE(it, b.end());
        return it;
    };
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* reason;
    } cases[] = {
        {"54-byte questionnaire entry",
         [&](Bytes& b) { pbase::StoreI16(&*(firstQstTile(b) + 10), 54); },
         "Damaged in the file: its documents and their tiles. It was not read, and the file is as "
         "it was.\r\nError number 112"},
        {"wrong list type", [&](Bytes& b) { *(firstQstTile(b) + 4) = 2; }, "Error number 112"},
        {"scale count", [&](Bytes& b) { b[at(p20::H_SCALES) + 3] = 0x7F; },
         "its answer scales. It was not read, and the file is as it was.\r\nError number 110"},
        {"graphics checksum", [&](Bytes& b) { b[at(p20::H_SCALES) - 1] ^= 1; }, "Error number 109"},
        {"preference block", [&](Bytes& b) { b[at(p20::H_PREFBITS) + 8] = 9; }, "Error number 113"},
        {"header checksum", [](Bytes& b) { b.back() ^= 1; }, "its header record. It was not read"},
        {"cut short", [&](Bytes& b) { b.resize(at(p20::H_FIGURES)); }, "end-of-file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        c.damage(b);
        Write(path, b);
        if (&c == &cases[0]) FuzzSeed_Keep("projfile_fuzz", "v20_bad_tile.sva", b);
        docsUntouched([&] {
            pui::testing::Script s;
            s.MsgBox(pui::kIdOk);
            EXPECT_EQ(Open(path), 0);
            ASSERT_EQ(s.Shown().size(), 1u);
            EXPECT_EQ(s.Shown()[0].caption, "File Error");
            EXPECT_NE(s.Shown()[0].text.find(c.reason), std::string::npos) << s.Shown()[0].text;
        });
    }
}

} // namespace
