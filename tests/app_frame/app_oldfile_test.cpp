// A project file of the 2.0 revision opened in the program: converted and
// saved as a new file, every document shown, opened again without a
// question, and saved as it was read.
#include "app_reopen.h"

#include "app/appglob.h"
#include "platform/ui/system.h"
#include "project/doclist.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"
#include "util/morvell_util.h"

#include <algorithm>

namespace {

struct OldFileTest : AppReopenTest {
    std::vector<std::string> DocNames() {
        std::vector<std::string> v;
        for (int d = 1; d <= App_DocList()->count; ++d) {
            const DOCUMENT* x = Proj_GetDoc(App_DocList(), d);
            v.push_back(std::to_string(Doc_Kind(x)) + (x->name ? x->name : ""));
        }
        return v;
    }
};

TEST_F(OldFileTest, AConvertedProjectShowsEveryDocumentAndOpensAgainWithoutAQuestion) {
    const std::string old = root + "/docs/old.sva";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(pbase::ReadFileBytes(
        std::string(ZQ_TEST_DATA) + "/../fuzz/seeds/projfile/v20_typed.sva", bytes));
    ASSERT_TRUE(pbase::WriteFileAtomic(old, bytes.data(), bytes.size()));
    const std::string conv = root + "/docs/Conv.zq5";
    script.MsgBox(pui::kIdYes).SaveFile(conv);
    ASSERT_TRUE(Start({old}));
    ASSERT_EQ(app->Document()->GetPathName(), conv);
    const std::vector<std::string> docs = DocNames();
    ASSERT_GE(docs.size(), 2u);
    EXPECT_TRUE(std::any_of(docs.begin(), docs.end(),
                            [](const std::string& s) { return s[0] == '0' + DOC_RPT; }));
    EXPECT_EQ(ShowAll(), std::vector<std::string>{});

    // A figure's title style that the project does not hold: the figure is
    // drawn in a font all the same.
    int rpt = 0;
    while (++rpt <= App_DocList()->count && Doc_Kind(Proj_GetDoc(App_DocList(), rpt)) != DOC_RPT) {
    }
    DOCUMENT* d = Proj_GetDoc(App_DocList(), rpt);
    ASSERT_TRUE(d && d->body && d->body->count > 0);
    // (The setter takes only styles the project holds: the field is set as
    // a file can give it.)
    auto* fig = static_cast<FIG_TILE*>(d->body->tiles[0].rcd);
    const int16_t style = fig->titleStyle;
    fig->titleStyle = 99;
    Tile_MarkUpdFrom(d->body, 1, 1, rpt);
    EXPECT_EQ(Show(rpt), std::vector<std::string>{});
    fig->titleStyle = style;
    Tile_MarkUpdFrom(d->body, 1, 1, rpt);
    EXPECT_EQ(Show(rpt), std::vector<std::string>{});

    // Opened again: no question (the script holds no answer), every
    // document there and shown.
    const size_t shown = script.Shown().size();
    ASSERT_TRUE(Reopen(conv));
    EXPECT_EQ(script.Shown().size(), shown + 1); // the Open dialog only
    EXPECT_EQ(DocNames(), docs);
    EXPECT_EQ(ShowAll(), std::vector<std::string>{});

    // Saved and opened again, a save gives what it was read from, up to
    // the documents: the converted documents' page records still change
    // from one open to the next.
    const std::string second = root + "/cpy1/Conv.zq5", third = root + "/cpy2/Conv.zq5";
    ASSERT_TRUE(pbase::CreateDir(root + "/cpy1") && pbase::CreateDir(root + "/cpy2"));
    SaveAs(second);
    ASSERT_TRUE(Reopen(second));
    EXPECT_EQ(DocNames(), docs);
    SaveAs(third);
    EXPECT_TRUE(SameUpToHistory(Bytes(second), Bytes(third), false));
    EXPECT_EQ(Util_PendingErr(), 0);
}

} // namespace
