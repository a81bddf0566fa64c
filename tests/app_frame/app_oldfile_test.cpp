// Project files of every older revision the test builders make, opened in
// the program: converted and saved as a new file, every document shown,
// opened again without a question, and saved as it was read.
#include "app_reopen.h"

#include "appstate/appglob.h"
#include "interchange_ui/opentype_dlg.h"
#include "platform/ui/grid.h"
#include "platform/ui/system.h"
#include "project/doclist.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"
#include "util/morvell_util.h"

#include <algorithm>
#include <functional>

namespace {

using FileBytes = std::vector<uint8_t>;

FileBytes Seed(const std::string& name) {
    FileBytes b;
    pbase::ReadFileBytes(std::string(ZQ_TEST_DATA) + "/../fuzz/seeds/projfile/" + name, b);
    return b;
}

// A file of the current form under an older revision number (the header's
// checksum made again): the readers take revisions after 4000 in the
// current layout, and those from 3008 on but for a grid's column values.
FileBytes Relabelled(FileBytes b, int32_t rev) {
    if (b.size() < 3 + 396) return {};
    pbase::StoreI32(&b[3 + 296], rev);
    uint32_t sum = 0;
    for (size_t i = 1; i < 395; ++i)
        sum += b[i];
    pbase::StoreU32(&b[b.size() - 4], sum);
    return b;
}

struct OldRevision {
    const char* name;
    std::function<FileBytes()> bytes;
    const char* extension;
    // What the open asks before the conversion's Save As.
    std::function<void(pui::testing::Script&)> answers;
};

void SaveAsNew(pui::testing::Script& s) {
    s.MsgBox(pui::kIdYes);
}
void SaveAsLater(pui::testing::Script& s) {
    s.MsgBox(pui::kIdOk);
}
// The answer type of the 2.0 file's untyped written question.
void TypeTheWrittenQuestion(pui::testing::Script& s) {
    s.Dialog(COpenTypeDlg::kTemplate, [](pui::TopWnd& w) {
        auto* g = static_cast<pui::GridCtl*>(&w.AsDialog()->Item(COpenTypeDlg::kGrid));
        for (int r = 1; r <= g->GetRowCount(); ++r)
            g->SetValue(r, 2, "Unique/Long");
        w.Press(pui::kIdOk);
    });
    s.MsgBox(pui::kIdYes);
}

const OldRevision kRevisions[] = {
    {"Rev2000Typed", [] { return Seed("v20_typed.sva"); }, ".sva", SaveAsNew},
    {"Rev2000Untyped", [] { return Seed("v20_untyped.sva"); }, ".sva", TypeTheWrittenQuestion},
    {"Rev3100Figures", [] { return Relabelled(Seed("figures.zq5"), 3100); }, ".ZQ3", SaveAsLater},
    {"Rev3100ReportOn", [] { return Relabelled(Seed("report_on.zq5"), 3100); }, ".ZQ3",
     SaveAsLater},
    {"Rev4500Figures", [] { return Relabelled(Seed("figures.zq5"), 4500); }, ".zq4", SaveAsLater},
    {"Rev4500ReportOn", [] { return Relabelled(Seed("report_on.zq5"), 4500); }, ".zq4",
     SaveAsLater},
};

struct OldFileTest : AppReopenTest, ::testing::WithParamInterface<OldRevision> {
    std::vector<std::string> DocNames() {
        std::vector<std::string> v;
        for (int d = 1; d <= App_DocList()->count; ++d) {
            const DOCUMENT* x = Proj_GetDoc(App_DocList(), d);
            v.push_back(std::to_string(Doc_Kind(x)) + (x->name ? x->name : ""));
        }
        return v;
    }
};

TEST_P(OldFileTest, ConvertedShowsEveryDocumentAndOpensAgainWithoutAQuestion) {
    const OldRevision& c = GetParam();
    const FileBytes bytes = c.bytes();
    ASSERT_GT(bytes.size(), 400u) << "the seed of " << c.name;
    const std::string old = root + "/docs/old" + c.extension;
    ASSERT_TRUE(pbase::WriteFileAtomic(old, bytes.data(), bytes.size()));
    const std::string conv = root + "/docs/Conv.zq5";
    c.answers(script);
    script.SaveFile(conv);
    ASSERT_TRUE(Start({old}));
    ASSERT_EQ(app->Document()->GetPathName(), conv);
    const std::vector<std::string> docs = DocNames();
    ASSERT_GE(docs.size(), 2u);
    EXPECT_TRUE(std::any_of(docs.begin(), docs.end(),
                            [](const std::string& s) { return s[0] == '0' + DOC_RPT; }));
    EXPECT_EQ(ShowAll(), std::vector<std::string>{});

    // A figure's title style that the project does not hold: the figure is
    // drawn in a font all the same.
    for (int rpt = 1; rpt <= App_DocList()->count; ++rpt) {
        DOCUMENT* d = Proj_GetDoc(App_DocList(), rpt);
        if (Doc_Kind(d) != DOC_RPT || !d->body || d->body->count == 0 ||
            Tile_GetKindAt(d->body, 1) == TILE_KIND_RPT_GRAPHIC)
            continue;
        // (The setter takes only styles the project holds: the field is set
        // as a file can give it.)
        auto* fig = static_cast<FIG_TILE*>(d->body->tiles[0].rcd);
        const int16_t style = fig->titleStyle;
        fig->titleStyle = 99;
        Tile_MarkUpdFrom(d->body, 1, 1, rpt);
        EXPECT_EQ(Show(rpt), std::vector<std::string>{});
        fig->titleStyle = style;
        Tile_MarkUpdFrom(d->body, 1, 1, rpt);
        EXPECT_EQ(Show(rpt), std::vector<std::string>{});
        break;
    }

    // Opened again: no question (the script holds no answer), every
    // document there and shown.
    const size_t shown = script.Shown().size();
    ASSERT_TRUE(Reopen(conv));
    EXPECT_EQ(script.Shown().size(), shown + 1); // the Open dialog only
    EXPECT_EQ(DocNames(), docs);
    EXPECT_EQ(ShowAll(), std::vector<std::string>{});

    // Saved and opened again, a save gives what it was read from, its
    // documents (with their window places) and answers too.
    const std::string second = root + "/cpy1/Conv.zq5", third = root + "/cpy2/Conv.zq5";
    ASSERT_TRUE(pbase::CreateDir(root + "/cpy1") && pbase::CreateDir(root + "/cpy2"));
    SaveAs(second);
    ASSERT_TRUE(Reopen(second));
    EXPECT_EQ(DocNames(), docs);
    EXPECT_EQ(ShowAll(), std::vector<std::string>{});
    SaveAs(third);
    EXPECT_TRUE(SameUpToHistory(Bytes(second), Bytes(third)));
    EXPECT_EQ(Util_PendingErr(), 0);
}

INSTANTIATE_TEST_SUITE_P(Revisions, OldFileTest, ::testing::ValuesIn(kRevisions),
                         [](const ::testing::TestParamInfo<OldRevision>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
