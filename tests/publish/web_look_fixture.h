// The program started over folders of the test's own (editing_fixture.h)
// with a "Web Images" folder beside its program folder that a test fills
// with pictures, and the Document Properties sheet run on doc 1.
#pragma once

#include "../editing/docdlg_fixture.h"
#include "editing/docdlg.h"
#include "platform/paint/picture_writers.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "project/hdrftr.h"
#include "project/newdoc.h"
#include "project/picture.h"
#include "project/websettings.h"
#include "project/webtheme.h"
#include "publish_ui/web_picbox.h"
#include "util/packedstr.h"

#include <cstring>
#include <functional>
#include <map>

using docdlg_test::SheetAct;

struct WebLookTest : EditingTest {
    void SetUp() override {
        EditingTest::SetUp();
        List()->activeDoc = 1;
        images = root + "/Web Images/";
        ASSERT_TRUE(pbase::CreateDir(images));
        ASSERT_EQ(std::string(App_GetWebImagesDir()), images);
        Paged({{0}});
    }
    Script script;
    std::string images;

    WEB_SETTINGS* Web() { return Doc()->qstnr->web; }
    // Entry i of the settings' button texts ("" for an empty one).
    std::string ButtonText(int i) {
        const char* t = PACKEDSTR::GetStr(Web()->buttonTexts, i);
        return t ? t : "";
    }
    int Edit(SheetAct act) {
        return docdlg_test::RunSheet(script, Frame(), 1,
                                     [act = std::move(act)](pui::PropertySheet& s) {
                                         // A paged survey needs its page title to leave the General
                                         // page.
                                         s.GetActivePage()->Item(5149).SetText("Our survey");
                                         act(s);
                                     });
    }
    static pui::Dialog& Show(pui::PropertySheet& s, const std::string& caption) {
        return docdlg_test::Show(s, caption);
    }
    std::string LastText() { return script.Shown().empty() ? "" : script.Last().text; }
    // Leaving the active page for the first one expecting a refusal: its
    // message (the page kept).
    std::string LeaveRefused(pui::PropertySheet& s) { return docdlg_test::LeaveRefused(script, s); }
    // Leaves the active page and comes back to it.
    bool Leaves(pui::PropertySheet& s) {
        const int at = s.GetActiveIndex();
        if (!s.SetActivePage(at == 0 ? 1 : 0)) return false;
        return s.SetActivePage(at);
    }
    static DOCUMENT* Work(pui::PropertySheet& s) { return static_cast<CDocDlg&>(s).Work(); }
    static CWebPicBox& Box(pui::Dialog& d, int id) {
        CWebPicBox* b = WebPicBox_Of(d, id);
        if (!b) {
            ADD_FAILURE() << "no picture box " << id;
            std::abort();
        }
        return *b;
    }

    // A 24-bit picture file of one colour: GIF or, by its name, JPEG.
    void Picture(const std::string& path, int w, int h, uint32_t colour = 0x2040C0) {
        const size_t row = (size_t(w) * 3 + 3) & ~size_t(3);
        std::vector<uint8_t> dib(40 + row * size_t(h), 0);
        auto put32 = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                dib[at + size_t(i)] = uint8_t(v >> (8 * i));
        };
        put32(0, 40);
        put32(4, uint32_t(w));
        put32(8, uint32_t(h));
        dib[12] = 1;
        dib[14] = 24;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &dib[40 + size_t(y) * row + size_t(x) * 3];
                p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour);
            }
        std::vector<uint8_t> bytes;
        const bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
        ASSERT_EQ(jpeg ? ppaint::EncodeJpeg(dib.data(), dib.size(), 90, &bytes)
                       : ppaint::EncodeGif(dib.data(), dib.size(), &bytes),
                  0);
        ASSERT_EQ(ppaint::WritePictureFile(path, bytes), 0);
    }
    void Bytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
};
