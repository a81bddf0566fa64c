// Design and print: a questionnaire of every kind of question made through
// the sheets and dialogs a user has, edited, translated, spell-checked,
// saved, closed and opened again as it was, then printed to a PDF file.
#include "scenario_fixture.h"

#include "answers_ui/ent_dlgs.h"
#include "app/textpal.h"
#include "editing/scale_dlg.h"
#include "platform/ui/testing/msgwatch.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/picture.h"
#include "project/projchange.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tiles/skip.h"
#include "tiles/tile_listops.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// The kFile, kInsert and similar ids are commands handed to Step. The kQ ids are controls on the
// question sheet's pages, and kPalLanguage is a control of the text palette.
enum : int {
    kFileClose = 57602,
    kFileSave = 32945,
    kFileSaveAs = 32946,
    kFileOpen = 32947,
    kFilePrint = 57607,
    kFileExit = 57665,
    kUndo = 57643,
    kRedo = 57644,
    kModify = 32883,
    kCopy = 57634,
    kPaste = 57637,
    kDelete = 32884,
    kInlineTiles = 32979,
    kBreaks = 32885,
    kInsertQuestion = 32933,
    kInsertGrid = 32932,
    kInsertInline = 32937,
    kDocProperties = 32857,
    kSkips = 33039,
    kSpellCheck = 32955,
    // The question sheet
    kQText = 2000,
    kQLabel = 2033,
    kQScales = 2017,
    kQScaleNew = 2025,
    kQScaleModify = 2028,
    // The palette's Translation list
    kPalLanguage = 2321,
};

// Question texts as the PDF must show them.
const char* const kTexts[] = {
    "Have you shopped with us before?", "How would you rate our staff?",
    "Where did you hear about us?",
    "Any other coments for us?", // misspelt: the spell check mends it
    "How many visits this year?",       "When was your last visit?",
};

// A 4 x 4 picture of 24-bit pixels.
std::string Bmp() {
    std::string b = "BM";
    // Writes the low n bytes of v, least significant first, as the BMP format wants: put(102, 4)
    // appends 66 00 00 00 in hex.
    auto put = [&b](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(char(v >> (8 * i)));
    };
    // A BMP row must fill a multiple of four bytes. Four pixels of three bytes make 12, so no
    // padding is written; a width of 3 would give 9 bytes and need three more on each row.
    const uint32_t data = 4 * 4 * 3;
    // The file header after "BM": the whole size, 54 + 48 = 102, a reserved zero, and the offset
    // of the pixels, which is the 14 bytes of this header plus the 40 of the next one.
    put(54 + data, 4), put(0, 4), put(54, 4);
    // The info header: its own size, width, height, one plane, 24 bits a pixel, no compression,
    // and 48 bytes of pixel data.
    put(40, 4), put(4, 4), put(4, 4), put(1, 2), put(24, 2), put(0, 4), put(data, 4);
    put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
    // Low byte first, 0x2040C0 is stored as C0 40 20, which BMP reads as blue, green, red. All 16
    // pixels are alike, so the order of the rows does not matter.
    for (uint32_t i = 0; i < 16; ++i)
        put(0x2040C0, 3);
    return b;
}

// The helpers name things by document, tile and question number, all counted from 1, with 0 for
// "not found". Numbers shift when something is inserted or deleted, so the test looks them up
// again by label or by kind.
class DesignPrint : public ScenarioTest {
protected:
    QST_STORE* Store() { return Qst_ProjectStore(); }
    // Looked up on each call and not kept, so the same helpers work on the project before it is
    // closed and after it is opened again.
    DOCUMENT* Q() { return Doc(1); }

    // Chooses the scale whose name holds the text in the sheet's list.
    static void ChooseScale(pui::Dialog& page, const std::string& name) {
        pui::Control& list = page.Item(kQScales);
        std::string all;
        for (int i = 0; i < list.GetCount(); ++i) {
            // The first name that contains the text wins, so a short text such as "Number" depends
            // on the order of the list, while "Number, no fraction" is narrower.
            if (list.GetItemText(i).find(name) != std::string::npos) {
                EXPECT_TRUE(list.Choose(i));
                return;
            }
            all += list.GetItemText(i) + "|";
        }
        // Reached only when nothing matched; the message lists the names that were there. The
        // failure does not stop the test here, a later ASSERT_FALSE(HasFailure()) does.
        ADD_FAILURE() << "no scale " << name << " in " << all;
    }
    // Insert > Question: its text and label, then the scale page's answer.
    void InsertQuestion(const std::string& text, const std::string& label,
                        std::function<void(Script&, pui::Dialog&)> scale) {
        Step(kInsertQuestion, [&](Script& s) {
            s.Sheet([&, scale](pui::PropertySheet& w) {
                w.GetPage(0)->Rich(kQText).SetText(text);
                w.GetPage(0)->Rich(kQLabel).SetText(label);
                EXPECT_TRUE(w.Press(pui::kIdWizNext));
                // The callback gets the Script as well as the page, because a button it presses
                // may open further dialogs whose answers have to be queued first.
                scale(s, *w.GetPage(1));
                EXPECT_TRUE(w.Press(pui::kIdWizFinish));
            });
        });
    }
    // The name is captured by value, so the returned function does not depend on the life of the
    // caller's string.
    static std::function<void(Script&, pui::Dialog&)> Scale(const std::string& name) {
        return [name](Script&, pui::Dialog& p) { ChooseScale(p, name); };
    }
    // The last tile of the questionnaire that shows question q.
    int TileOf(int q) {
        // The loop has no early exit, so a later tile replaces an earlier one. Only the two plain
        // question kinds count: a question shown just inside a grid tile gives 0.
        int at = 0;
        for (int t = 1; t <= Q()->body->count; ++t) {
            TILE_REF r;
            Tile_GetRef(Q()->body, &r, t, Store());
            const int k = Tile_GetKind(&r);
            if ((k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES) && Tile_GetQstNum(&r) == q) at = t;
        }
        return at;
    }
    // Compares the whole label and returns the first question that has it, or 0 if there is none.
    // Labels stay put when a question's text is edited, which makes them the steadier key.
    int Question(const std::string& label) {
        for (int q = 1; q <= Qst_Count(Store()); ++q) {
            char b[200] = "";
            Qst_GetRptLabelAnsi(Qst_Get(Store(), q), b, 199);
            if (label == b) return q;
        }
        return 0;
    }

    // A second language, added through a custom report's Document
    // Properties > General > Translations (the summaries have no such row),
    // and question yesNo's text in it through the text palette.
    void Translate(int yesNo) {
        int report = 0;
        // Either bit of 0x50 (0x40 or 0x10) rules a report out. The test of !report keeps the
        // first match while the loop runs on to the end.
        for (int n = 1; n <= App_DocList()->count; ++n)
            if (Doc_Kind(Doc(n)) == DOC_RPT && !(Doc(n)->rpt->flags & 0x50) && !report) report = n;
        ASSERT_GT(report, 0);
        ShowDoc(report);
        Step(kDocProperties, [](Script& s) {
            s.Sheet([&s](pui::PropertySheet& w) {
                ASSERT_TRUE(w.SetActivePage(0));
                // The answer to the translations dialog is queued before the button below is
                // pressed, because the dialog runs its modal loop inside that Press.
                s.Dialog(1215, [](pui::TopWnd& t) {
                    pui::Dialog& d = *t.AsDialog();
                    pui::GridCtl& g = d.Grid(2769);
                    g.TypeCell(1, 1, "English");
                    EXPECT_TRUE(d.Press(2772));
                    g.TypeCell(2, 1, "French");
                    t.Press(pui::kIdOk);
                });
                EXPECT_TRUE(w.GetPage(0)->Press(2776));
                EXPECT_TRUE(w.Press(pui::kIdOk));
            });
        });
        ASSERT_EQ(Lang_GetCount(Lang_ProjectTable()), 2);
        ShowDoc(1);
        // The program's window is the active one, as on the user's screen: the
        // palette shows only then.
        pui::NotifyAppActivation(true);
        // Modify acts on the selected tile, so the question's tile is clicked first.
        ClickTile(1, TileOf(yesNo));
        Step(kModify, [](Script& s) {
            s.Sheet([](pui::PropertySheet& w) {
                ASSERT_TRUE(w.SetActivePage(0));
                pui::RichCtl& text = w.GetPage(0)->Rich(kQText);
                // The palette follows the focus of a text control, and Idle lets it come up before
                // it is asked for.
                text.SetFocus();
                Idle();
                CTextEditDlg& pal = TextPal_Get();
                ASSERT_TRUE(pal.IsShown());
                ASSERT_EQ(pal.Item(kPalLanguage).GetCount(), 2);
                // List items count from 0, so 1 is the second language, French. The choice has to
                // come before the text is set, or the French would replace the English, which is
                // checked below.
                EXPECT_TRUE(pal.Item(kPalLanguage).Choose(1));
                Idle();
                // The accents are single Latin-1 bytes. A hex escape runs on while hex digits
                // follow; here a j or a blank ends each one. A letter from a to f straight after
                // an accent would need the literal split in two.
                text.SetText("Avez-vous d\xE9j\xE0 achet\xE9 chez nous?");
                EXPECT_TRUE(w.Press(pui::kIdOk));
            });
        });
        {
            // Both texts are read back: the English one must be untouched in slot 0, and the
            // French one must sit in the slot that the language table gives for language 2.
            const QST_RCD* r = Qst_Get(Store(), yesNo);
            EXPECT_NE(std::string(Qst_GetText(r, 0, 1)).find(kTexts[0]), std::string::npos);
            const int french = Lang_GetSlotOfLang(Lang_ProjectTable(), 2);
            const char* t = Qst_GetText(r, french, 1);
            // A missing text comes back as null, and a std::string must not be built from that, so
            // it is turned into an empty one and fails as an ordinary mismatch.
            EXPECT_NE(std::string(t ? t : "").find("Avez-vous"), std::string::npos);
        }
        ASSERT_FALSE(HasFailure());
    }

    // Compares entry by entry up to the shorter list, so a failure names the entries that differ.
    // One entry missing near the start makes all later ones differ too; the sizes show that case.
    static void ExpectSame(const std::vector<std::string>& got,
                           const std::vector<std::string>& want) {
        EXPECT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size() && i < want.size(); ++i)
            EXPECT_EQ(got[i], want[i]);
    }
    // Everything the user made, as text: languages, scales, questions in
    // both languages with their scales, grids, pictures, the tiles of the
    // body and of the pages with their kinds, places and texts, the routes.
    std::vector<std::string> Made() {
        // ExpectSame compares by position, so the order in which the parts are added is part of
        // the result.
        std::vector<std::string> v;
        const LANG_TABLE* lt = Lang_ProjectTable();
        for (int n = 1; n <= Lang_GetCount(lt); ++n) {
            const int slot = Lang_GetSlotOfLang(lt, n);
            v.push_back("language " + std::string(lt->names[slot] ? lt->names[slot] : ""));
        }
        const SCALE_LIST* sl = Store()->scales;
        for (int n = 1; sl && n <= sl->count; ++n)
            v.push_back("scale " + std::string(Scale_GetRecord(sl, n)->name));
        for (int q = 1; q <= Qst_Count(Store()); ++q) {
            const QST_RCD* r = Qst_Get(Store(), q);
            // Slot 0 holds the first language and slot 1 the second. A question without a
            // translation leaves nothing after the bar.
            const char* a = Qst_GetText(r, 0, 1);
            const char* b = Qst_GetText(r, 1, 1);
            v.push_back("question " + std::to_string(q) + " " + (a ? a : "") + " | " +
                        (b ? b : "") + " on " + std::to_string(r->scale));
        }
        // gridSlots counts slots, not grids: a slot may be empty or no longer in use, and such
        // slots are left out.
        for (int g = 1; g <= Store()->gridSlots; ++g)
            if (const GRID_RCD* r = Qst_GridSlot(Store(), g); r && (r->flags & GRID_F_IN_USE))
                v.push_back("grid " + std::string(r->name ? r->name : ""));
        // Only the file name of a picture is kept, so its folder does not count in the comparison.
        // Pictures without a width are passed over.
        if (PIC_LIST* pl = Pic_ProjectList())
            for (int n = 1; n <= pl->count; ++n)
                if (const PICTURE* p = Pic_Get(pl, n); p && p->widthTw > 0)
                    v.push_back("picture " + std::to_string(n) + " " +
                                std::filesystem::path(p->name ? p->name : "").filename().string() +
                                " " + std::to_string(p->widthTw) + "x" +
                                std::to_string(p->heightTw) + " flags " + std::to_string(p->flags));
        v.push_back("pages " + std::to_string(Q()->pageCount));
        // Tile numbers start at 1 again in the second list, so two entries may both say "tile 1";
        // their order tells them apart. Either list may be null.
        for (TILE_LIST* l : {Q()->body, Q()->pageGraphics})
            for (int t = 1; l && t <= l->count; ++t) {
                TILE_REF r;
                Tile_GetRef(l, &r, t, Store());
                const TILE_POS p = *Tile_GetPosPtr(&r);
                std::ostringstream o;
                o << "tile " << t << " kind " << Tile_GetKind(&r) << " q " << Tile_GetQstNum(&r)
                  << " page " << p.page << " at " << p.left << "," << p.top << "," << p.right << ","
                  << p.bottom;
                if (r.graphic && r.graphic->text) o << " text " << r.graphic->text;
                if (l == Q()->body)
                    if (const SKIP_RCD* s = Skip_GetForTile(l, t)) {
                        // The cursor must start at 0; Skip_NextPair moves it on and returns false
                        // when the pairs run out. A skip on answer 2 to tile 7 is written " 2>7".
                        int cursor = 0, code = 0, target = 0;
                        o << " skip " << Skip_Type(s);
                        while (Skip_NextPair(s, &cursor, &code, &target))
                            o << " " << code << ">" << target;
                    }
                v.push_back(o.str());
            }
        return v;
    }
};

// The stages build on one another, so their order matters. A failed ASSERT inside a dialog's
// handler leaves only that handler; the ASSERT_FALSE(HasFailure()) lines between the stages are
// what end the test.
TEST_F(DesignPrint, ANewQuestionnaireMadeEditedSavedOpenedAndPrinted) {
    Ent_SetLexiconFolder(ZQ_LEXICON);
    // Set before Start(), so the program sees this run's own cache folder from its first moment.
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    {
        Script s;
        ASSERT_TRUE(Start());
    }
    ShowDoc(1);
    Step(kInlineTiles);
    // The counts of questions and tiles below take it that the questionnaire starts empty.
    ASSERT_EQ(Q()->body->count, 0);

    // Document > Properties: a title, a header and a footer with the page
    // number.
    Step(kDocProperties, [](Script& s) {
        s.Sheet([](pui::PropertySheet& w) {
            // The pages are found by caption, not by position, and each is made active before its
            // controls are used.
            for (int i = 0; i < w.GetPageCount(); ++i) {
                pui::PropertyPage& p = *w.GetPage(i);
                const std::string c = p.Caption();
                if (c == "Title") {
                    ASSERT_TRUE(w.SetActivePage(i));
                    EXPECT_TRUE(p.Item(3183).Click());
                    p.Item(2203).SetText("Shopper Survey");
                } else if (c == "Header") {
                    ASSERT_TRUE(w.SetActivePage(i));
                    EXPECT_TRUE(p.Item(2714).Click()); // custom
                    p.Rich(2696).SetText("Spring wave");
                } else if (c == "Footer") {
                    ASSERT_TRUE(w.SetActivePage(i));
                    EXPECT_TRUE(p.Item(2693).Click()); // from the standards
                    // The standard footer is shown with the page total of the moment. The total
                    // can change as the questionnaire grows, so the PDF is searched only for "Page
                    // 1 of".
                    EXPECT_EQ(p.Item(2219).GetItemText(p.Item(2219).GetCurSel()), "Page 1 of 1");
                }
            }
            EXPECT_TRUE(w.Press(pui::kIdOk));
        });
    });
    ASSERT_FALSE(HasFailure());

    // The questions, each on its scale; two scales made in the sheet.
    InsertQuestion(kTexts[0], "Shopped before", Scale("Yes/No (Yes best)"));
    InsertQuestion(kTexts[1], "Staff", [](Script& s, pui::Dialog& p) {
        // Two answers are queued in the order the dialogs open: the first one's ratings button
        // leads on to the rating scale's own dialog.
        s.Dialog(1185, [](pui::TopWnd& w) { EXPECT_TRUE(w.AsDialog()->Press(kScTypeRatings)); });
        s.Dialog(1191, [](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            d.Item(kScName).SetText("Staff rating from 1 to 5 or not applicable");
            d.Item(CScDlg_Rating::kMin).SetText("1");
            d.Item(CScDlg_Rating::kMax).SetText("5");
            EXPECT_TRUE(d.Item(kScHasNaBox).Click());
            w.Press(pui::kIdOk);
        });
        EXPECT_TRUE(p.Press(kQScaleNew));
        // Renamed at once, shorter.
        s.Dialog(1191, [](pui::TopWnd& w) {
            // The new name has 8 characters where the old one had 42. It goes into Made(), so the
            // name is compared again after the project is reopened.
            w.AsDialog()->Item(kScName).SetText("Rate 1-5");
            w.Press(pui::kIdOk);
        });
        EXPECT_TRUE(p.Press(kQScaleModify));
    });
    InsertQuestion(kTexts[2], "Heard from", [](Script& s, pui::Dialog& p) {
        s.Dialog(1185, [](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            d.Item(kScName).SetText("Sources");
            d.Grid(kScGrid).TypeCell(1, 1, "Friends");
            d.Grid(kScGrid).TypeCell(2, 1, "Newspaper");
            d.Grid(kScGrid).TypeCell(3, 1, "Web site");
            EXPECT_TRUE(d.Item(CScDlg_CB::kMultiple).Click());
            EXPECT_TRUE(d.Item(CScDlg_CB::kOther).Click());
            w.Press(pui::kIdOk);
        });
        EXPECT_TRUE(p.Press(kQScaleNew));
    });
    InsertQuestion(kTexts[3], "Comments", Scale("Non-repeating or Long Memo"));
    InsertQuestion(kTexts[4], "Visits", Scale("Number, no fraction"));
    InsertQuestion(kTexts[5], "Last visit", Scale("Date like"));
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(Qst_Count(Store()), 6);

    // A grid of four questions on one rating scale.
    Step(kInsertGrid, [](Script& s) {
        s.Sheet([](pui::PropertySheet& w) {
            w.GetPage(0)->Item(3821).SetText("Departments");
            EXPECT_TRUE(w.Press(pui::kIdWizNext));
            pui::Dialog& q = *w.GetPage(1);
            for (const char* row : {"Food", "Clothing", "Garden", "Toys"}) {
                EXPECT_TRUE(q.Press(3091));
                // The row count is asked for again after each press, so the text goes into the row
                // that was just added.
                q.Grid(3449).TypeCell(q.Grid(3449).GetRowCount(), 1, row);
            }
            pui::Control& scales = q.Item(2365);
            for (int i = 0; i < scales.GetCount(); ++i)
                if (scales.GetItemText(i).find("1 Low to 5 High Rating") != std::string::npos) {
                    EXPECT_TRUE(scales.Choose(i));
                }
            EXPECT_TRUE(w.Press(pui::kIdWizFinish));
        });
    });
    // Six questions before, and one for each of the grid's four rows.
    ASSERT_EQ(Qst_Count(Store()), 10);

    // A text tile and a picture from a file.
    auto inlineSheet = [](std::function<void(pui::PropertySheet&)> fill) {
        // fill is a parameter and gone once inlineSheet returns, so both lambdas hold it by value;
        // a reference would dangle by the time Step runs them.
        return [fill](Script& s) {
            s.Sheet([fill](pui::PropertySheet& w) {
                fill(w);
                // The same handler serves a sheet shown as a wizard, which ends with Finish, and
                // one shown as plain pages, which ends with OK.
                EXPECT_TRUE(w.Press(w.IsWizard() ? pui::kIdWizFinish : pui::kIdOk));
            });
        };
    };
    Step(kInsertInline, inlineSheet([](pui::PropertySheet& w) {
             w.GetActivePage()->Rich(2501).SetText("Thank you for your time.");
         }));
    const std::string bmp = WriteFile("logo.bmp", Bmp());
    Step(kInsertInline, [&](Script& s) {
        s.Sheet([&](pui::PropertySheet& w) {
            EXPECT_TRUE(w.GetActivePage()->Item(2542).Click());
            // Queued before the press below, which opens the file dialog.
            s.OpenFile(bmp);
            EXPECT_TRUE(w.GetActivePage()->Item(3342).Click());
            EXPECT_EQ(w.GetActivePage()->GetItemText(3728), "File: logo.bmp");
            EXPECT_TRUE(w.Press(w.IsWizard() ? pui::kIdWizFinish : pui::kIdOk));
        });
    });
    ASSERT_FALSE(HasFailure());
    const int yesNo = Question("Shopped before");
    ASSERT_GT(yesNo, 0);

    // A page break before the grid.
    int gridTile = 0;
    for (int t = 1; t <= Q()->body->count; ++t)
        if (Tile_GetKindAt(Q()->body, t) == TILE_KIND_GRID) gridTile = t;
    ASSERT_GT(gridTile, 0);
    // The break goes before the selected tile, so the grid has to be clicked first.
    ClickTile(1, gridTile);
    Step(kBreaks, [](Script& s) {
        s.Dialog(3301, [](pui::TopWnd& w) {
            EXPECT_TRUE(w.AsDialog()->Press(3310));
            w.Press(pui::kIdOk);
        });
    });
    {
        TILE_REF r;
        Tile_GetRef(Q()->body, &r, gridTile, Store());
        EXPECT_EQ(Tile_GetNewPage(&r), 1);
    }

    // A skip from the yes/no question's No past the next two questions.
    const int from = TileOf(yesNo), to = from + 3;
    // Targets are tile numbers. With to = from + 3, two tiles lie between: a skip from tile 1
    // lands on tile 4 and passes 2 and 3.
    Step(kSkips, [&](Script& s) {
        s.Dialog(1346, [&](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            pui::Control& list = d.Item(3720);
            // Rows are picked by their item data, which is the tile number here, and not by their
            // place in the list.
            for (int i = 0; i < list.GetCount(); ++i)
                if (list.GetItemData(i) == from) {
                    EXPECT_TRUE(list.Choose(i));
                }
            EXPECT_TRUE(d.Press(5265));
            w.Press(pui::kIdOk);
        });
        // This dialog opens while the first is still up, from the press of 5265 in its handler.
        // That handler goes on to its own OK once this one is done.
        s.Dialog(1347, [&](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            pui::Control& answers = d.Item(3726);
            for (int i = 0; i < answers.GetCount(); ++i)
                if (answers.GetItemData(i) == 2) {
                    EXPECT_TRUE(answers.Choose(i));
                }
            pui::Control& dests = d.Item(3725);
            for (int i = 0; i < dests.GetCount(); ++i)
                if (dests.GetItemData(i) == to) {
                    EXPECT_TRUE(dests.Choose(i));
                }
            w.Press(pui::kIdOk);
        });
    });
    ASSERT_FALSE(HasFailure());
    {
        const SKIP_RCD* r = Skip_GetForTile(Q()->body, from);
        ASSERT_NE(r, nullptr);
        int cursor = 0, code = 0, target = 0;
        // The cursor starts at 0, so this reads the first pair: answer 2, the No, and the tile it
        // leads to.
        ASSERT_TRUE(Skip_NextPair(r, &cursor, &code, &target));
        EXPECT_EQ(code, 2);
        EXPECT_EQ(target, to);
    }

    // The number question's text and scale edited, undone and redone.
    const int visits = Question("Visits");
    ClickTile(1, TileOf(visits));
    Step(kModify, [](Script& s) {
        s.Sheet([](pui::PropertySheet& w) {
            ASSERT_TRUE(w.SetActivePage(0));
            w.GetPage(0)->Rich(kQText).SetText("How many visits in the last year?");
            ASSERT_TRUE(w.SetActivePage(1));
            ChooseScale(*w.GetPage(1), "Percent, no fraction");
            EXPECT_TRUE(w.Press(pui::kIdOk));
        });
    });
    // A std::string copy, not the store's pointer, because the undo and redo below change the text
    // in the store.
    const std::string edited = Qst_GetText(Qst_Get(Store(), visits), 0, 1);
    EXPECT_NE(edited.find("last year"), std::string::npos) << edited;
    const int editedScale = Qst_Get(Store(), visits)->scale;
    // The text and the scale were changed under one OK, so a single Undo has to take back both,
    // and a single Redo has to bring both back.
    Step(kUndo);
    EXPECT_NE(std::string(Qst_GetText(Qst_Get(Store(), visits), 0, 1)).find(kTexts[4]),
              std::string::npos);
    EXPECT_NE(Qst_Get(Store(), visits)->scale, editedScale);
    Step(kRedo);
    EXPECT_EQ(Qst_GetText(Qst_Get(Store(), visits), 0, 1), edited);
    EXPECT_EQ(Qst_Get(Store(), visits)->scale, editedScale);

    // The text tile copied and pasted after itself; the copy deleted.
    int textTile = 0;
    for (int t = 1; t <= Q()->body->count; ++t) {
        TILE_REF r;
        Tile_GetRef(Q()->body, &r, t, Store());
        // Not every tile has a graphic, and not every graphic has a text, so both are checked
        // before the text is read.
        if (Tile_GetKind(&r) == TILE_KIND_INLINE && r.graphic && r.graphic->text &&
            std::string(r.graphic->text).find("Thank you") != std::string::npos)
            textTile = t;
    }
    ASSERT_GT(textTile, 0);
    const int tiles = Q()->body->count;
    ClickTile(1, textTile);
    Step(kCopy);
    Step(kPaste);
    ASSERT_EQ(Q()->body->count, tiles + 1);
    int pasted = 0;
    // The paste leaves the copy selected, and that is how it is found. The original keeps its
    // number because the copy goes in after it.
    for (int t = 1; t <= Q()->body->count; ++t)
        if (t != textTile && Tile_IsSelected(Q()->body, t)) pasted = t;
    ASSERT_GT(pasted, 0);
    ClickTile(1, pasted);
    Step(kDelete);
    EXPECT_EQ(Q()->body->count, tiles);

    // Tools > Spell Check: the misspelt word of the comments question.
    std::string word;
    // One dialog and one message box are scripted, so "coments" should be the only word the check
    // stops at. The word is stored by reference and compared after the step is over.
    Step(kSpellCheck, [&](Script& s) {
        s.Dialog(1397, [&](pui::TopWnd& w) {
            word = w.AsDialog()->GetItemText(4302);
            w.AsDialog()->Item(4303).SetText("comments");
            w.Press(4307);
        });
        s.MsgBox(pui::kIdOk);
    });
    EXPECT_EQ(word, "coments");
    const int comments = Question("Comments");
    EXPECT_NE(std::string(Qst_GetText(Qst_Get(Store(), comments), 0, 1)).find("other comments"),
              std::string::npos);

    // Done after the spell check, so the French words are not part of it. No question was added or
    // removed since yesNo was looked up, so the number still holds.
    Translate(yesNo);

    // Saved, closed and opened again: everything there, laid out the same.
    const std::string path = root + "/docs/Shoppers.zq5";
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(path); });
    ASSERT_EQ(app->Document()->GetPathName(), path);
    // Taken after the save and before the close, while the project is still there to be read.
    const std::vector<std::string> made = Made();
    // No answers are given to File > Close, as the project has just been saved.
    Step(kFileClose);
    Step(kFileOpen, [&](Script& s) { s.OpenFile(path); });
    ASSERT_EQ(app->Document()->GetPathName(), path);
    ShowDoc(1);
    ExpectSame(Made(), made);

    // File > Print to a PDF file: its pages hold the questions' texts.
    const std::string pdf = root + "/docs/Shoppers.pdf";
    Step(kFilePrint, [&](Script& s) {
        pui::PrintChoice c;
        c.outputFile = pdf;
        c.paperCode = 1;
        s.Print(c);
    });
    ASSERT_TRUE(pbase::FileExists(pdf));
    const std::string info = Shell("pdfinfo '" + pdf + "'");
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // "Pages:" has 6 characters, so atoi starts just after the colon and skips the blanks: "Pages:
    // 3" gives 3.
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), Q()->pageCount) << info;
    std::string text = Shell("pdftotext -layout '" + pdf + "' -");
    // Line ends become blanks, so a text that wraps can still match where the next line starts
    // without an indent.
    for (char& c : text)
        if (c == '\n') c = ' ';
    // The fourth and fifth texts are looked for as the spell check and the edit left them, not as
    // they stand in kTexts.
    for (const char* want : {kTexts[0], kTexts[1], kTexts[2], "Any other comments for us?",
                             "How many visits in the last year?", kTexts[5], "Food", "Toys",
                             "Shopper Survey", "Spring wave", "Page 1 of"})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in " << text;

    // File > Exit, saving what changed.
    const bool changed = Proj_IsChanged(0);
    Step(kFileExit, [&](Script& s) {
        // The question about saving is scripted only if there is something to save. The state is
        // read before the step, because the exit takes the project with it.
        if (changed) s.MsgBox(pui::kIdYes);
    });
    Ent_SetLexiconFolder("");
}

// A project file may hold a page setup shorter than the whole device mode (an
// older driver's, 48 bytes up): File > Print takes it as far as it goes and
// reads nothing past its block.
TEST_F(DesignPrint, APageSetupShorterThanAWholeDeviceModePrints) {
    StartEmpty();
    InsertQuestion("How many visits in the last year?", "Visits", Scale("Number"));
    DOC_DEVMODE m{};
    m.specVersion = 0x0401;
    // The size field says the same 48 bytes that are handed over below, so the block is short but
    // agrees with itself.
    m.size = 48;
    m.orientation = 1;
    m.paperSize = 1;
    uint8_t whole[DOC_DEVMODE_SIZE];
    Doc_EncodeDevMode(m, whole);
    // The whole structure is encoded first, and then only its first 48 bytes are given to the
    // document.
    ASSERT_EQ(Doc_SetPrinterSetup(Q(), whole, 48), 0);
    const std::string path = root + "/docs/Short.zq5";
    // Saving, closing and opening again makes the print use a setup that was read from a file, not
    // the one set in memory.
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(path); });
    Step(kFileClose);
    Step(kFileOpen, [&](Script& s) { s.OpenFile(path); });
    ShowDoc(1);
    // Without this check the print could pass although the short setup had been lost on the way
    // through the file.
    ASSERT_NE(Q()->pageSetup, nullptr);
    const std::string pdf = root + "/docs/Short.pdf";
    Step(kFilePrint, [&](Script& s) {
        pui::PrintChoice c;
        c.outputFile = pdf;
        c.paperCode = 1;
        s.Print(c);
    });
    // Only the first words are looked for, so the match does not depend on where the line wraps.
    EXPECT_NE(Shell("pdftotext -layout '" + pdf + "' -").find("How many visits"),
              std::string::npos);
}

// The labels of a new check-box scale typed down its grid, each ended with
// Enter as a user types a list: each label is kept in its own row, the next
// row opens for typing, and the grid's view is never handed an editor it no
// longer holds.
TEST_F(DesignPrint, ScaleLabelsTypedDownTheGridEachEndedWithEnter) {
    {
        Script s;
        ASSERT_TRUE(Start());
    }
    ShowDoc(1);
    // Made before the sheet opens, so that it catches the warnings of the whole typing.
    pui::testing::ToolkitWarnings warnings;
    InsertQuestion("Where did you hear of us?", "Heard from", [](Script& s, pui::Dialog& p) {
        s.Dialog(1185, [](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            d.Item(kScName).SetText("Sources");
            pui::GridCtl& g = d.Grid(kScGrid);
            // Editing is started by hand only for the first row. The check at the top of the loop
            // then proves that each Enter opened the next row by itself.
            ASSERT_TRUE(g.BeginEdit(1, 1));
            const std::vector<std::string> labels = {"Friends", "Newspaper", "Web site"};
            for (const std::string& label : labels) {
                ASSERT_TRUE(g.IsEditing()) << label;
                EXPECT_TRUE(g.TypeText(label));
                g.PressCellKey(pui::kKeyEnter);
                // Lets the grid finish the move to the next row before the loop asks whether it is
                // editing.
                Idle();
            }
            for (size_t i = 0; i < labels.size(); ++i)
                EXPECT_EQ(g.GetValue(int(i) + 1, 1), labels[i]);
            EXPECT_FALSE(w.IsEnded()); // Enter went to the grid, not to OK
            w.Press(pui::kIdOk);
        });
        EXPECT_TRUE(p.Press(kQScaleNew));
    });
    ASSERT_EQ(Qst_Count(Store()), 1);
    // Gives warnings that come late, after the dialogs have closed, a chance to arrive before they
    // are read.
    Idle();
    for (const std::string& t : warnings.Texts()) // the item view's complaints of its editors
        if (t.find("edit") != std::string::npos) ADD_FAILURE() << t;
}

} // namespace
