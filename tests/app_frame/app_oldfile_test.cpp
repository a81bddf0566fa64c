// A project file of the 2.0 revision opened in the program: converted and
// saved as a new file, every document shown, opened again without a
// question, and saved as it was read.
#include "app_reopen.h"

#include "app/appglob.h"
#include "platform/ui/system.h"
#include "project/doclist.h"
#include "util/morvell_util.h"

#include <algorithm>

namespace {

struct OldFileTest : AppReopenTest {
    // Shows every document as the user does (its window, painted); the
    // error codes that showing left, as source-code pairs.
    std::vector<std::string> ShowAll() {
        std::vector<std::string> errs;
        MORVELL_UTIL* u = App_GetUtil();
        for (int d = 1; d <= App_DocList()->count; ++d) {
            Frame()->OpenDocWindow(d);
            pui::ProcessEvents();
            for (CChildFrame* f : DocFrames())
                f->Update();
            pui::ProcessEvents();
            for (int i = 0; i < u->ErrStat_HowMany(); ++i) {
                char t[32];
                std::snprintf(t, sizeof t, "doc %d: %04X-%04X", d, u->ErrStat_GetSrc(-i),
                              u->ErrStat_GetErr(-i));
                errs.push_back(t);
            }
            u->ErrStat_Clear(3);
        }
        return errs;
    }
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

    // Opened again: no question (the script holds no answer), every
    // document there and shown.
    const size_t shown = script.Shown().size();
    ASSERT_TRUE(Reopen(conv));
    EXPECT_EQ(script.Shown().size(), shown + 1); // the Open dialog only
    EXPECT_EQ(DocNames(), docs);
    EXPECT_EQ(ShowAll(), std::vector<std::string>{});

    // Saved and opened again, a save gives what it was read from, up to
    // the documents (whose window places every open lays out afresh).
    const std::string second = root + "/cpy1/Conv.zq5", third = root + "/cpy2/Conv.zq5";
    ASSERT_TRUE(pbase::CreateDir(root + "/cpy1") && pbase::CreateDir(root + "/cpy2"));
    SaveAs(second);
    ASSERT_TRUE(Reopen(second));
    EXPECT_EQ(DocNames(), docs);
    SaveAs(third);
    EXPECT_TRUE(SameUpToDocuments(Bytes(second), Bytes(third)));
    EXPECT_EQ(Util_PendingErr(), 0);
}

} // namespace
