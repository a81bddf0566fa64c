// A paged (3.1) site whose every text holds a text that tries to turn it
// against its server or its respondents: the survey's texts and messages,
// button captions, question texts and box labels, answer messages, login
// and report texts, page names, header and footer cells, a text graphic.
// Each publish has the shape of the same publish with plain texts, and the
// typed text reads back from the pages.
#include "hostile_check.h"
#include "publish_fixture.h"
#include "questionnaire/languages.h"

namespace {

class HostileSite : public PublishTest {
protected:
    void SetUp() override {
        PublishTest::SetUp();
        // A question on boxes with labels and a text graphic on page 3.
        boxes = CheckScale(2);
        Place(QstTile(AddQ(boxes, "Q"), ENTRY_CHECKBOXES), 3, 0, 6000);
        graphic = Place(Graphic(GFX_TEXT, "t"), 3, 0, 6000);
        BuildPages();
        Qst_Get(store, 1)->minAns = 1; // its message goes into the page
        for (WEB_HDRFTR* h : {web->header, web->footer}) {
            h->flags = (h->flags & ~3u) | 1u; // a band of cells
            for (WEB_HDRFTR_CELL* c : h->cells) {
                c->flags = (c->flags & ~7u) | HDRFTR_TEXT;
                c->textStyle = 1;
            }
        }
        web->header->flags |= 1u << 5; // a progress bar
    }

    // Every text of the survey becomes text.
    void SetAll(const std::string& text) {
        const char* t = text.c_str();
        for (int n = 0; n < 48; ++n)
            SetText(&web->notices, n, t);
        for (int n = 0; n < 26; ++n)
            SetText(&web->buttonTexts, n, t);
        for (int q = 1; q <= Qst_Count(store); ++q) {
            Qst_SetText(Qst_Get(store, q), t, 0);
            SetText(&web->questionTexts1, q - 1, t);
            SetText(&web->questionTexts2, q - 1, t);
        }
        for (int i = 0; i < 2; ++i)
            Lang_SetLabel(Sc(boxes)->boxes->labels, 0, t, i);
        for (LOGIN_REC* l : {web->login, web->rptLogins[0]})
            for (int n = 0; n < 12; ++n)
                SetText(&l->texts, n, t);
        Replace(&web->rptLogins[0]->description, t);
        Replace(&web->reports[0]->name, t);
        Replace(&web->reports[0]->heading, t);
        PAGE_LIST* pl = Doc_GetPageList(&paged);
        for (int p = 1; p <= pl->pages; ++p)
            std::snprintf(PageList_GetPage(pl, p)->name, sizeof PAGE_ENTRY::name, "%s", t);
        for (WEB_HDRFTR* h : {web->header, web->footer})
            for (WEB_HDRFTR_CELL* c : h->cells)
                Replace(&c->text, t);
        std::snprintf(web->header->label, sizeof web->header->label, "%s", t);
        TILE_REF g = Ref(graphic);
        Tile_SetGraphicText(&g, t);
    }
    // A text field of a packed record (never passed as a holder itself).
    void Replace(char** field, const char* text) {
        char* s = nullptr;
        std::memcpy(&s, field, sizeof s);
        Util().ShoStrCpy(&s, text);
        std::memcpy(field, &s, sizeof s);
    }
    std::map<std::string, std::string> PublishWith(const std::string& text) {
        SetAll(text);
        EXPECT_EQ(Publish(), 0) << errName;
        EXPECT_EQ(Errors(), 0);
        return PublishedFiles(pub);
    }

    int boxes = 0, graphic = 0;
};

TEST_F(HostileSite, EveryTextStaysText) {
    const auto plain = PublishWith(PlainText());
    ASSERT_GT(plain.size(), 15u);
    EXPECT_TRUE(ShowsText(plain, PlainText()));
    for (const HOSTILE_TEXT& h : HostileTexts())
        ExpectSameShapes(plain, PublishWith(h.text), h);
}

} // namespace
