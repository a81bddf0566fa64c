// What a reopen gives back: a deleted document stays deleted, and a project
// saves after its reopen as the file it was read from.
#include "app_reopen.h"

#include "project/doclist.h"

#include <algorithm>

namespace {

constexpr int kCmdFileSave = 32945;
constexpr int kCmdFilePrint = 57607;
constexpr int kCmdDeleteDocument = 32867;
constexpr int kCmdUndo = 57643;
constexpr int kCmdRedo = 57644;

struct ReopenSameTest : AppReopenTest {
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (int n = 1; n <= App_DocList()->count; ++n) {
            const DOCUMENT* d = Proj_GetDoc(App_DocList(), n);
            out.push_back(d && d->name ? d->name : "");
        }
        return out;
    }
    int Find(const std::string& name) {
        const std::vector<std::string> names = Names();
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? 0 : int(at - names.begin()) + 1;
    }
    // Document > Delete Document of the named document, answered OK.
    void Delete(const std::string& name) {
        const int n = Find(name);
        ASSERT_GT(n, 0) << name;
        EXPECT_TRUE(Show(n).empty());
        App_DocList()->activeDoc = int16_t(n); // its tab in front
        script.MsgBox(pui::kIdOk);
        ASSERT_TRUE(Frame()->RunCommand(kCmdDeleteDocument));
        ASSERT_EQ(Find(name), 0) << name;
    }
    void SaveAndReopen(const std::string& path) {
        ASSERT_TRUE(Frame()->RunCommand(kCmdFileSave));
        ASSERT_FALSE(Proj_IsChanged(0));
        ASSERT_TRUE(Reopen(path));
    }
};

// Deleted, then undone and redone a number of times before the save: the
// reopened project holds the documents the list held at the save.
TEST_F(ReopenSameTest, ADeletedDocumentStaysDeletedOverUndoRedoSaveAndReopen) {
    const std::string path = root + "/docs/Deleted.zq5";
    ASSERT_TRUE(Start());
    ASSERT_GT(DocList_AddNewDoc(App_DocList(), DOC_RPT, "Second", 0), 0);
    Proj_SetChanged(PROJ_CHG_OTHER);
    ASSERT_NO_FATAL_FAILURE(SaveAs(path));
    ASSERT_TRUE(Reopen(path));
    const struct {
        int undo, redo;
        bool back;
    } cases[] = {{0, 0, false}, {1, 1, false}, {1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.undo) + " undo, " + std::to_string(c.redo) + " redo");
        const std::vector<std::string> before = Names();
        ASSERT_NO_FATAL_FAILURE(Delete("Second"));
        for (int i = 0; i < c.undo; ++i)
            ASSERT_TRUE(Frame()->RunCommand(kCmdUndo));
        for (int i = 0; i < c.redo; ++i)
            ASSERT_TRUE(Frame()->RunCommand(kCmdRedo));
        const std::vector<std::string> saved = Names();
        EXPECT_EQ(saved.size(), before.size() - (c.back ? 0 : 1));
        ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
        EXPECT_EQ(Names(), saved);
        if (!Find("Second")) {
            ASSERT_GT(DocList_AddNewDoc(App_DocList(), DOC_RPT, "Second", 0), 0);
            Proj_SetChanged(PROJ_CHG_OTHER);
            ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
        }
    }
    // A project keeps a custom report: one read without any gets a new,
    // empty one, never the deleted one back.
    ASSERT_NO_FATAL_FAILURE(Delete("Custom Report"));
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
    EXPECT_EQ(Find("Custom Report"), 0);
    ASSERT_NO_FATAL_FAILURE(Delete("Second"));
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen(path));
    EXPECT_EQ(Find("Second"), 0);
    const int fresh = Find("Custom Report");
    ASSERT_GT(fresh, 0);
    EXPECT_EQ(Proj_GetDoc(App_DocList(), fresh)->body->count, 0);
}

// File > Print cancelled leaves the view's zoom state: a save after the
// reopen is the file it was read from.
TEST_F(ReopenSameTest, APrintCancelledSavesAsTheProjectReopens) {
    const std::string path = root + "/docs/Print.zq5";
    ASSERT_TRUE(Start());
    Show(1);
    script.Cancel(pui::RequestKind::Print);
    ASSERT_TRUE(Frame()->RunCommand(kCmdFilePrint));
    ASSERT_NO_FATAL_FAILURE(SaveAs(path));
    const std::vector<uint8_t> saved = Bytes(path);
    ASSERT_TRUE(Reopen(path));
    ASSERT_TRUE(Frame()->RunCommand(kCmdFileSave));
    EXPECT_TRUE(SameUpToHistory(saved, Bytes(path)));
}

} // namespace
