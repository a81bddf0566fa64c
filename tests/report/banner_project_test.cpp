// Banners in the whole project file: saved and opened again with the rest
// of the project.
#include "../project_file/projfile_fixture.h"
#include "report/banner.h"

namespace {

class BannerProjectTest : public ProjFileTest {};

TEST_F(BannerProjectTest, BannersAreSavedAndOpened) {
    pui::testing::Script s;
    BANNER_LIST* list = BannerList_ProjectList();
    ASSERT_NE(list, nullptr);
    for (const char* name : {"Region", "Age by gender"}) {
        BANNER* b = nullptr;
        ASSERT_EQ(Banner_Resize(&b, 2), 0);
        b->flags = 2;
        b->sortOn = 2;
        // Texts are copied into the project's memory, so the banner does not depend on the
        // literals.
        mu.ShoStrCpy(&b->name, name);
        b->items[0].flags = BANNER_KIND_FILTER;
        mu.ShoStrCpy(&b->items[0].colLabel, "Overall");
        b->items[1].flags = BANNER_KIND_FILTER | BNI_HEADER1;
        mu.ShoStrCpy(&b->items[1].header[0], "All forms");
        b->items[1].formSel = -1;
        // Insert returns the new banner's number, so anything not above zero is a failure.
        ASSERT_GT(BannerList_Insert(list, &b, 0), 0);
    }
    const std::string a = Path("a.zq5"), b = Path("b.zq5");
    ASSERT_EQ(Save(a), 1);
    ASSERT_EQ(Open(a), 1);
    // Opening loads a new project, so the list is fetched again and the earlier pointer is not
    // used.
    list = BannerList_ProjectList();
    ASSERT_EQ(list->count, 2);
    // Checking the second banner also shows that the first was read to its end.
    const BANNER* back = BannerList_Get(list, 2);
    EXPECT_STREQ(back->name, "Age by gender");
    EXPECT_EQ(Banner_Count(back), 2);
    EXPECT_EQ(back->sortOn, 2);
    EXPECT_STREQ(back->items[1].header[0], "All forms");
    EXPECT_EQ(back->items[1].formSel, -1);
    ASSERT_EQ(Save(b), 1);
    // Saving what was opened must give a file of the same length; the contents are not compared.
    EXPECT_EQ(Read(a).size(), Read(b).size());
}

} // namespace
