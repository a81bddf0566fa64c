// Graphic cells in the class form and the font-tag form, and the copy of the
// picture files into the site folder.
#include "pages_web_fixture.h"
#include "platform/base/files.h"
#include "tests/support/tiny_picture.h"
#include "webgen/web_gfx.h"
#include "webgen/web_userfiles.h"

#include <cstdlib>

namespace {

class Gfx : public PagesWebTest {
protected:
    std::string Row(const TILE_REF* t, int spacer = 0, int* result = nullptr) {
        TILE_REF r = *t;
        return Html([&](WEB_OUT* o) { return Web_WriteGraphicRow(&paged, o, &r, spacer, 2, 4); },
                    result);
    }
    std::string Table(const TILE_REF* t) {
        TILE_REF r = *t;
        char errName[261] = {};
        return Html(
            [&](WEB_OUT* o) { return Web_WriteGraphicTable(&paged, o, &r, 2, errName, 0); });
    }
    // A file of its own bytes in a folder below the test folder.
    std::string File(const std::string& folder, const std::string& name, const std::string& bytes) {
        pbase::CreateDir(dir + folder, true);
        const std::string path = dir + folder + "/" + name;
        EXPECT_TRUE(pbase::WriteFileAtomic(path, bytes.data(), bytes.size()));
        return path;
    }
    // Copies into dir + "site/"; the log and the upload list.
    int Copy(std::string* log, std::string* names = nullptr) {
        pbase::CreateDir(dir + "site", true);
        VSTR v;
        v.Initialize(0);
        char errName[261] = {};
        char* list = nullptr;
        const int rc = Web_CopyGraphicFiles(&paged, (dir + "site/").c_str(), &v, errName, &list);
        *log = v.GetTxt(0) ? v.GetTxt(0) : "";
        if (names) *names = list ? list : "";
        Util().ShoFree(reinterpret_cast<void**>(&list));
        v.DeAlloc();
        return rc;
    }
};

TEST_F(Gfx, PictureShownAtTheGraphicsSize) {
    // 100 x 50 pixels, 1500 x 750 twips, shown at 3000 x 1500 twips.
    AddPicture(1, File("a", "logo.gif", "A"), 100, 50, 1500, 750);
    TILE_REF* t = Graphic(GFX_PICTURE, nullptr, 3000, 1500, 1);
    EXPECT_EQ(Row(t),
              "         <tr>\r\n            <td height=1><img src=\"logo.gif\" width=\"200\" "
              "height=\"100\" alt=\"logo.gif\"></td>\r\n         </tr>\r\n");
    EXPECT_EQ(Table(t), "      <table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" "
                        "border=\"0\">\r\n         <tr>\r\n            <td><img src=\"logo.gif\" "
                        "width=\"200\" height=\"100\" alt=\"logo.gif\"></td>\r\n         </tr>\r\n"
                        "      </table>\r\n");
    // Names go into src as a URL and into alt as text; a file that is not
    // found shows its stored name.
    AddPicture(2, File("b", "x&y\".gif", "B"), 100, 50, 0, 0);
    t->graphic->picNum = 2;
    EXPECT_TRUE(Has(Row(t), "<img src=\"x&amp;y%22.gif\" alt=\"x&amp;y&quot;.gif\">"));
    AddPicture(3, "/nowhere/<gone>.gif", 10, 10, 150, 150);
    t->graphic->picNum = 3;
    EXPECT_TRUE(Has(Row(t), "<td>/nowhere/&lt;gone&gt;.gif Graphic File?</td>"));
    EXPECT_TRUE(Has(Table(t), "<td>Graphic File?</td>"));
    // A picture the list does not hold in use.
    t->graphic->picNum = 9;
    int rc = 0;
    EXPECT_EQ(Row(t, 0, &rc), "");
    EXPECT_EQ(rc, MVERR_DATA);
    Clear();
}

TEST_F(Gfx, CellStylesAndKinds) {
    TILE_REF* text = Graphic(GFX_TEXT, "Note");
    text->graphic->textStyle = 1;
    text->graphic->firstIndent = 15;
    EXPECT_TRUE(Has(Row(text), "<td height=1><div style=\"text-indent:1px; \"><span "
                               "class=\"question\">Note</span></div></td>\r\n"));
    text->graphic->leftIndent = 300;
    text->graphic->picWidth = 1500;
    EXPECT_TRUE(Has(Row(text), "<div style=\"text-indent:1px; margin-left:20px; width:100px;\">"));

    TILE_REF* box = Graphic(GFX_BOX);
    EXPECT_EQ(Row(box),
              "         <tr>\r\n            <td height=1>&nbsp;</td>\r\n         </tr>\r\n");
    // Edge lines on top and left only, with an inset.
    Tile_SetOutline(box, 1, 0);
    Tile_SetEdgeTop(box, 1, 0);
    Tile_SetEdgeLeft(box, 1, 0);
    Tile_SetInset(box, 45, 0);
    Tile_SetLineColor(box, 0x0000FF, 0);
    EXPECT_TRUE(Has(Row(box), "<td height=1 style=\"padding:3px;border:none 1px "
                              "#FF0000;border-style:solid none none solid;\">&nbsp;</td>"));
    Tile_SetOutline(box, 2, 0);
    Tile_SetLineWidth(box, 30, 0);
    EXPECT_TRUE(Has(Row(box), "style=\"padding:3px;border:solid 2px #FF0000;\">"));
    // A background: a colour class; a line with its colour and width.
    TILE_REF* line = Graphic(GFX_LINE, nullptr, 3000);
    Tile_SetBackColor(line, 0x00FFFF, 0, 1);
    Tile_SetLineColor(line, 0x102030, 0);
    EXPECT_TRUE(Has(Row(line), "<td height=1 class=\"bgcolor-1\"><hr size=\"1\" width=\"200\" "
                               "noshade color=\"302010\" align=\"left\"></td>"));
    EXPECT_TRUE(Has(Table(line), "<table bgcolor=\"#FFFF00\" width=\"100%\""));
    // The spacer row of a tile alone above 5 pixels.
    LaidOutSpaceAbove(line, 90);
    EXPECT_EQ(Row(line, 1).rfind("         <tr>\r\n            <td height=\"6\">&nbsp;</td>\r\n"
                                 "         </tr>\r\n         <tr>\r\n",
                                 0),
              0u);
    LaidOutSpaceAbove(line, 75);
    EXPECT_EQ(Row(line, 1).find("&nbsp;"), std::string::npos);
}

TEST_F(Gfx, CopyingTheFiles) {
    std::string log, names;
    const std::string head = "    In-line Graphic Tiles for " + dir + "site/\r\n\r\n";
    // No picture graphics and a plain background.
    Place(Graphic(GFX_TEXT, "t"), 1, 0, 3000);
    ASSERT_EQ(Copy(&log), 0);
    EXPECT_EQ(log, head + "        None found to copy.\r\n");
    // A picture graphic with picture number 0: a candidate, no line.
    Place(Graphic(GFX_PICTURE, nullptr, 300, 300, 0), 1, 0, 3000);
    ASSERT_EQ(Copy(&log), 0);
    EXPECT_EQ(log, head);
    // Two logo.gif from two folders: the second is copied under a name of
    // its own, which its tile names; the same picture again is copied once.
    const std::string first = TinyGif(1), second = TinyGif(2);
    const std::string a = File("one", "logo.gif", first), b = File("two", "logo.gif", second);
    AddPicture(1, a, 10, 10, 150, 150);
    AddPicture(2, b, 10, 10, 150, 150);
    AddPicture(3, "/nowhere/gone.gif", 10, 10, 150, 150);
    Pic_Get(Pic_ProjectList(), 4)->flags = PIC_USED; // embedded
    Place(Graphic(GFX_PICTURE, nullptr, 150, 150, 1), 1, 0, 3000);
    Place(Graphic(GFX_PICTURE, nullptr, 150, 150, 2), 1, 0, 3000);
    Place(Graphic(GFX_PICTURE, nullptr, 150, 150, 1), 1, 0, 3000);
    Place(Graphic(GFX_PICTURE, nullptr, 150, 150, 3), 1, 0, 3000);
    Place(Graphic(GFX_PICTURE, nullptr, 150, 150, 4), 1, 0, 3000);
    ASSERT_EQ(Copy(&log, &names), 0);
    EXPECT_EQ(log, head + "        T3's " + a + " copied\r\n        T4's " + b +
                       " copied as logo-2.gif\r\n        Warning: T6's file /nowhere/gone.gif "
                       "does not exist\r\n        Warning: T7 does not link to a file; cannot "
                       "work with web\r\n");
    EXPECT_EQ(names, "|logo.gif|logo-2.gif|");
    // The same into a site folder that a publish's batch stages: the
    // picture's second tile finds the copy the batch placed there.
    const std::string unstaged = log;
    ASSERT_EQ(std::system(("rm -f '" + dir + "site'/*").c_str()), 0);
    {
        pbase::SyncBatch batch;
        ASSERT_TRUE(batch.Stage(dir + "site/"));
        WebOut_SetBatch(&batch);
        const int rc = Copy(&log, &names);
        WebOut_SetBatch(nullptr);
        ASSERT_EQ(rc, 0);
        EXPECT_TRUE(batch.Finish());
    }
    EXPECT_EQ(log, unstaged);
    EXPECT_EQ(names, "|logo.gif|logo-2.gif|");
    std::string bytes;
    pbase::ReadFileText(dir + "site/logo.gif", bytes);
    EXPECT_EQ(bytes, first);
    pbase::ReadFileText(dir + "site/logo-2.gif", bytes);
    EXPECT_EQ(bytes, second);
    const TILE_REF secondTile = Ref(4);
    EXPECT_TRUE(Has(Row(&secondTile), "<img src=\"logo-2.gif\" width=\"10\" height=\"10\" "
                                      "alt=\"logo-2.gif\">"));
    const TILE_REF firstTile = Ref(3);
    EXPECT_TRUE(Has(Row(&firstTile), "<img src=\"logo.gif\""));
    // The background picture comes first, as tile 0; a picture missing from
    // the list ends the run.
    paged.flags = (paged.flags & ~(15u << 8)) | 6u << 8;
    paged.bgPicture = 2;
    ASSERT_EQ(Copy(&log, &names), 0);
    EXPECT_EQ(log.rfind(head + "        T0's " + b + " copied\r\n        T3's " + a +
                            " copied as logo-2.gif\r\n",
                        0),
              0u);
    paged.bgPicture = 8;
    EXPECT_EQ(Copy(&log), MVERR_DATA);
    Clear();
}

// Only pictures leave the computer: a linked file that the picture readers
// do not read as a picture a page shows is neither copied nor listed nor
// shown, and the log names it.
TEST_F(Gfx, AFileThatIsNoPictureStaysHere) {
    std::string log, names;
    Web_ClearFileNotes();
    const std::string key = File("home/.ssh", "id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    const std::string tiff = File("pics", "scan.gif", "II*\0 not a gif");
    AddPicture(1, key, 10, 10, 150, 150);
    AddPicture(2, tiff, 10, 10, 150, 150);
    AddPicture(3, File("pics", "logo.gif", TinyGif()), 10, 10, 150, 150);
    for (int p : {1, 2, 3})
        Place(Graphic(GFX_PICTURE, nullptr, 150, 150, p), 1, 0, 3000);
    ASSERT_EQ(Copy(&log, &names), 0);
    EXPECT_EQ(names, "|logo.gif|");
    EXPECT_EQ(Listing(dir + "site/"), std::vector<std::string>{"logo.gif"});
    for (const std::string& f : {key, tiff})
        EXPECT_TRUE(Has(log, "'s file " + f + " is not a picture a web page shows; not copied"))
            << log;
    for (int t : {1, 2}) {
        const TILE_REF r = Ref(t);
        EXPECT_FALSE(Has(Row(&r), "<img")) << t;
    }
    const std::string notes = Web_TakeFileNotes();
    EXPECT_TRUE(Has(notes, key + " is not a picture a web page shows (GIF, JPEG or BMP)")) << notes;
    EXPECT_TRUE(Has(notes, "FILES COPIED FROM OUTSIDE THE PROJECT FOLDER:\r\n\r\n   " + dir +
                               "pics/logo.gif\r\n"))
        << notes;
}

} // namespace
