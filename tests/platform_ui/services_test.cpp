/*
 * Checks what the program uses around its dialogs: stored settings, clipboard, drag and drop,
 * common dialogs, cursor, beep and window pictures. Where a call would wait for a user, a Script
 * is given the answer beforehand, the call is made, and the Script's record then shows what was
 * asked. Tests that write files work in a fresh temporary directory. Clipboard, cursor and beep
 * count are shared by the process, so those tests set, restore or compare them relatively.
 */
#include "fixture.h"

#include "platform/base/files.h"

#include <cstdlib>
#include <unistd.h>

namespace {

using pui::testing::Script;

// mkdtemp replaces the X's in place, so the template has to be a writable array and not a string
// literal. The result points into that local array and is copied into the returned string before
// the array goes.
std::string TempDir() {
    char tmpl[] = "/tmp/zqui-XXXXXX";
    return mkdtemp(tmpl);
}

TEST(Settings, SectionsStringsAndIntsSurviveAReload) {
    std::string dir = TempDir();
    {
        // This object lives in its own block, so it is gone before the next one opens the same
        // file, and what that one reads has to come from disk.
        pui::Settings s("Morvell Software", "Zentriq5", dir);
        EXPECT_EQ(s.Path(), dir + "/Morvell Software/Zentriq5.conf");
        EXPECT_EQ(s.GetString("Files", "DataPath4", "none"), "none");
        EXPECT_TRUE(s.WriteString("Files", "DataPath4", "/home/u/My Surveys"));
        EXPECT_TRUE(s.WriteInt("Spelling", "Options", -5));
        // A newline, an equals sign, a backslash and a byte above 127 would each upset a plain
        // key=value line if written raw; the section and key names below do the same with brackets
        // and an equals sign.
        EXPECT_TRUE(s.WriteString("Spelling", "Dict1", "line1\nline=2 \\ caf\xE9"));
        EXPECT_TRUE(s.WriteString("Odd]=[", "k=ey", "v"));
    }
    pui::Settings s("Morvell Software", "Zentriq5", dir);
    EXPECT_EQ(s.GetString("files", "datapath4"), "/home/u/My Surveys"); // no case
    EXPECT_EQ(s.GetInt("Spelling", "Options"), -5);
    EXPECT_EQ(s.GetString("Spelling", "Dict1"), "line1\nline=2 \\ caf\xE9");
    EXPECT_EQ(s.GetString("Odd]=[", "k=ey"), "v");
    EXPECT_EQ(s.GetInt("Spelling", "Dict1", 9), 9); // not a number
    // Options was written first, yet Dict1 is expected first: the list does not follow the order
    // of writing.
    EXPECT_EQ(s.Keys("Spelling"), (std::vector<std::string>{"Dict1", "Options"}));
    EXPECT_TRUE(s.DeleteKey("Spelling", "DICT1"));
    EXPECT_TRUE(s.DeleteSection("Files"));
    // The object that deleted is still alive here, so the deletions must already be in the file
    // and not wait for its destructor.
    pui::Settings again("Morvell Software", "Zentriq5", dir);
    EXPECT_EQ(again.Keys("Spelling"), (std::vector<std::string>{"Options"}));
    EXPECT_EQ(again.GetString("Files", "DataPath4", "gone"), "gone");
    // The file is text a user can read; no temporary file is left beside it.
    std::string text;
    ASSERT_TRUE(pbase::ReadFileText(s.Path(), text));
    // With Dict1 deleted, Options must follow the section header directly, its value as plain
    // decimal text.
    EXPECT_NE(text.find("[Spelling]\nOptions=-5\n"), std::string::npos);
    std::vector<pbase::DirEntry> entries;
    pbase::ListDir(dir + "/Morvell Software", "*", entries);
    EXPECT_EQ(entries.size(), 1u);
}

TEST(Clipboard, TextDibAndPrivateFormats) {
    pui::EnsureApp();
    uint32_t full = pui::RegisterClipboardFormat("Zentriq 5.0A Full");
    uint32_t local = pui::RegisterClipboardFormat("Zentriq 5.0A Local");
    // Windows numbers registered formats from 0xC000 up, clear of the predefined ones. Registering
    // a name again must give the same number, since that is how two users of a format find each
    // other.
    EXPECT_GE(full, 0xC000u);
    EXPECT_NE(full, local);
    EXPECT_EQ(pui::RegisterClipboardFormat("Zentriq 5.0A Full"), full);
    EXPECT_EQ(pui::ClipboardFormatName(local), "Zentriq 5.0A Local");

    // A 2 x 1 24-bit DIB: blue, red (BGR), rows padded to 4 bytes.
    std::vector<uint8_t> dib = {40, 0, 0, 0, 2, 0, 0, 0, 1,   0, 0, 0, 1, 0,   24, 0,
                                0,  0, 0, 0, 8, 0, 0, 0, 0,   0, 0, 0, 0, 0,   0,  0,
                                0,  0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0,  0};
    pui::ClipData d;
    d.SetText("caf\xE9");
    // The zero in the middle shows that the data is kept by length and not cut like a C string.
    d.Set(full, {1, 2, 0, 3});
    d.SetDib(dib);
    ASSERT_TRUE(pui::ClipboardSet(d));
    EXPECT_TRUE(pui::ClipboardHas(full));
    // Registered above but not put in the data: a registered name alone does not make a format
    // present.
    EXPECT_FALSE(pui::ClipboardHas(local));
    pui::ClipData got;
    ASSERT_TRUE(pui::ClipboardGet(got));
    EXPECT_EQ(got.Text(), "caf\xE9");
    ASSERT_NE(got.Get(full), nullptr);
    EXPECT_EQ(*got.Get(full), (std::vector<uint8_t>{1, 2, 0, 3}));
    // All 48 bytes must come back: a 40-byte header and one row of 2 * 3 = 6 bytes padded to 8.
    EXPECT_EQ(got.Dib(), dib);
    pui::ClipboardClear();
    EXPECT_FALSE(pui::ClipboardHas(full));
}

// Accepts only its own format and only as a move: copy and move offered gives move, copy alone
// gives no effect. OnDrop dereferences the data without a check, so it relies on OnDragOver having
// turned away data that lacks the format.
class Target : public pui::DropTarget {
public:
    uint32_t fmt = 0;
    std::vector<uint8_t> dropped;
    uint32_t OnDragOver(const pui::ClipData& d, int, int, uint32_t allowed) override {
        return d.Has(fmt) ? (allowed & pui::kDropMove) : pui::kDropNone;
    }
    bool OnDrop(const pui::ClipData& d, int, int, uint32_t) override {
        dropped = *d.Get(fmt);
        return true;
    }
};

TEST(DragDrop, PrivateFormatsReachTheTarget) {
    uitest::LoadTemplates();
    pui::Dialog dlg(200);
    ASSERT_TRUE(dlg.Create());
    uint32_t fmt = pui::RegisterClipboardFormat("Zentriq 5.0A Local");
    auto t = std::make_shared<Target>();
    t->fmt = fmt;
    pui::SetDropTarget(&dlg.Item(202), t, {fmt});
    pui::ClipData d;
    d.Set(fmt, {9, 8});
    pui::ClipData other;
    other.SetText("x");
    EXPECT_EQ(pui::SimulateDrop(&dlg.Item(202), other, 1, 1, pui::kDropMove), pui::kDropNone);
    EXPECT_EQ(pui::SimulateDrop(&dlg.Item(202), d, 1, 1, pui::kDropCopy), pui::kDropNone);
    EXPECT_EQ(pui::SimulateDrop(&dlg.Item(202), d, 1, 1, pui::kDropCopy | pui::kDropMove),
              pui::kDropMove);
    EXPECT_EQ(t->dropped, (std::vector<uint8_t>{9, 8}));
    // A drag started by the program goes through the seam.
    Script s;
    // DoDragDrop hands its data to this handler instead of following a mouse, and the effect
    // returned here becomes its result.
    s.Drop([&](const pui::ClipData& data) {
        return pui::SimulateDrop(&dlg.Item(202), data, 0, 0, pui::kDropCopy | pui::kDropMove);
    });
    EXPECT_EQ(pui::DoDragDrop(&dlg.Item(201), d, pui::kDropMove), pui::kDropMove);
    EXPECT_EQ(s.Last().kind, pui::RequestKind::DragDrop);
    EXPECT_EQ(s.Last().text, "Zentriq 5.0A Local");
}

TEST(CommonDialogs, AnsweredByTheScriptWithTheirArguments) {
    pui::EnsureApp();
    Script s;
    // The answers are queued in the order in which the dialogs are opened below. The 2 comes back
    // as the chosen filter's index.
    s.OpenFile("/data/a.zq5", 2).SaveFile("/data/report").Cancel(pui::RequestKind::Folder);
    s.PickFont(pui::FontChoice{"Arial", 120, true});
    pui::FileDialogArgs open;
    open.title = "Open Project";
    open.filter = "Project Files (*.zq5)|*.zq5|All Files (*.*)|*.*||";
    open.flags = pui::kFileMustExist;
    ASSERT_TRUE(pui::FileDialog(nullptr, open));
    EXPECT_EQ(open.fileName, "/data/a.zq5");
    EXPECT_EQ(open.filterIndex, 2);
    pui::FileDialogArgs save;
    save.save = true;
    save.defaultExt = "htm";
    ASSERT_TRUE(pui::FileDialog(nullptr, save));
    EXPECT_EQ(save.fileName, "/data/report.htm"); // the default extension is added
    std::string folder = "/keep";
    EXPECT_FALSE(pui::FolderDialog(nullptr, "Choose", folder));
    EXPECT_EQ(folder, "/keep");
    pui::FontChoice f;
    ASSERT_TRUE(pui::FontDialog(nullptr, f));
    EXPECT_EQ(f.face, "Arial");
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(s.Shown()[0].caption, "Open Project");
    EXPECT_EQ(s.Shown()[0].kind, pui::RequestKind::OpenFile);
    EXPECT_EQ(s.Shown()[1].kind, pui::RequestKind::SaveFile);
}

TEST(Services, CursorBeepAndPicture) {
    uitest::LoadTemplates();
    EXPECT_EQ(pui::GetCursor(), pui::Cursor::Arrow);
    {
        pui::WaitCursor w;
        EXPECT_EQ(pui::GetCursor(), pui::Cursor::Wait);
        // SetCursor returns the cursor it replaces, hence Wait. The next line puts Wait back
        // before the guard's block ends and the arrow is expected again.
        EXPECT_EQ(pui::SetCursor(pui::Cursor::Move), pui::Cursor::Wait);
        pui::SetCursor(pui::Cursor::Wait);
    }
    EXPECT_EQ(pui::GetCursor(), pui::Cursor::Arrow);
    // The count runs for the whole process, so only the difference is checked.
    int beeps = pui::BeepCount();
    pui::Beep();
    EXPECT_EQ(pui::BeepCount(), beeps + 1);

    pui::Dialog dlg(100);
    ASSERT_TRUE(dlg.Create());
    dlg.Show(true);
    std::string path = TempDir() + "/100.png";
    ASSERT_TRUE(pui::SaveWindowPng(dlg, path));
    std::vector<uint8_t> png;
    ASSERT_TRUE(pbase::ReadFileBytes(path, png));
    // Covers the reads below: 8 bytes of signature, 8 of chunk length and type, then width and
    // height of 4 bytes each make 24. The letters PNG start at byte 1 of the signature.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png[1], 'P');
    // The picture has the dialog's size in pixels (width at bytes 16-19).
    uint32_t w = uint32_t(png[16]) << 24 | png[17] << 16 | png[18] << 8 | png[19];
    // 240 is the width of template 100 in dialog units, so it is converted before being compared
    // with pixels.
    EXPECT_EQ(int(w), pui::DluToPixelsX(240));
}

} // namespace
