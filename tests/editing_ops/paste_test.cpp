// Paste, drop and the move inside the object tree: where data may go, what a
// paste adds, the limits, and malformed or foreign blocks that change
// nothing.
#include "edit_fixture.h"
#include "edit_start.h"

#include <functional>
#include <random>

#include "platform/base/codec.h"
#include "project/docaccess.h"
#include "project/docops.h"
#include "project/pagearr.h"
#include "project/pagelist.h"
#include "project/websettings.h"
#include "questionnaire/scale_edit.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The tests compare the whole list of scale names before and after an operation, so a swapped or
// renamed scale shows up even when the count is unchanged.
class PasteTest : public EditTest {
protected:
    std::vector<std::string> ScaleNames() {
        // Scales are numbered from 1 and the vector from 0, so scale n is found at index n - 1 in
        // the tests below.
        std::vector<std::string> v;
        for (int n = 1; n <= Scales()->count; ++n)
            v.push_back(ScaleName(n));
        return v;
    }
    // The data a drag of one tree object makes.
    pui::ClipData DragOf(uint32_t kind, int n) {
        Choose(kind, {n});
        pui::ClipData data;
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(Edit_DelCutCopy(List(), EDIT_DRAG, Frame(), &data), 1);
        return data;
    }
    bool PasteEnabled() { return Frame()->QueryCommand(57637).enabled; }
};

TEST_F(PasteTest, TreePasteGoesOnlyOntoAnObjectOfTheDataKind) {
    // FreeScales searches upwards, so free[0] is the lower number. A copy put before free[1]
    // therefore leaves the scale at free[0] where it was.
    std::vector<int> free = FreeScales(2);
    Choose(OBJ_SCALE, {free[0]});
    ASSERT_TRUE(Frame()->RunCommand(57634));
    const std::string name = ScaleName(free[0]);
    const int count = Scales()->count;
    // The enabled column is only the state of the command. A built-in scale counts as a possible
    // place here, and the refusal comes when the command is run.
    struct Case {
        const char* what;
        uint32_t kind;
        int n;
        bool enabled;
    } cases[] = {
        {"a text style", OBJ_TXSTY, 5, false},
        {"the scales folder", OBJ_SCALE, 0, false},
        {"a built-in scale", OBJ_SCALE, 2, true},
        {"another scale", OBJ_SCALE, free[1], true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Choose(c.kind, {c.n});
        EXPECT_EQ(PasteEnabled(), c.enabled);
    }
    // Onto a built-in scale: the reminder and nothing pasted.
    Choose(OBJ_SCALE, {2});
    {
        Script s;
        s.MsgBox(pui::kIdOk);
        EXPECT_TRUE(Frame()->RunCommand(57637));
        EXPECT_EQ(s.Last().text,
                  "Cannot insert, paste or drop into the first built-in scales or text styles.");
    }
    EXPECT_EQ(Scales()->count, count);
    // Onto another scale: the copy goes before it, as one undo step.
    Choose(OBJ_SCALE, {free[1]});
    EXPECT_TRUE(Frame()->RunCommand(57637));
    // The copy takes the target's number and pushes the target up by one: with the target at 15,
    // the copy is 15 and the old scale 16. That is why free[1] now names the copy.
    ASSERT_EQ(Scales()->count, count + 1);
    EXPECT_EQ(ScaleName(free[1]), "Copy of " + name);
    EXPECT_STREQ(Undo()->level[Undo()->current].desc, "Paste");
}

TEST_F(PasteTest, OneInlineGraphicCrossesToThePageGraphicsAndBackTwoDoNot) {
    // Body tiles and page graphics are numbered in separate lists: the two inline tiles are 1 and
    // 2 of the body, the third tile is 1 of the page graphics. View mode 2 makes Select work on
    // the body, mode 1 on the page graphics.
    AddTile(1, TILE_KIND_INLINE, "In one");
    AddTile(1, TILE_KIND_INLINE, "In two");
    AddTile(1, TILE_KIND_PAGE_GRAPHIC, "On the page");
    Activate(1, 2);
    Select(1, {1, 2});
    ASSERT_TRUE(Frame()->RunCommand(57634));
    Activate(1, 1);
    EXPECT_FALSE(PasteEnabled());

    // The same steps with a single tile selected, so the number of tiles is what decides between
    // this case and the refused one above.
    Activate(1, 2);
    Select(1, {1});
    ASSERT_TRUE(Frame()->RunCommand(57634));
    Activate(1, 1);
    ASSERT_TRUE(PasteEnabled());
    ASSERT_TRUE(Frame()->RunCommand(57637));
    ASSERT_EQ(Doc(1)->pageGraphics->count, 2);
    EXPECT_EQ(TileText(1, 2, true), "In one");

    // The view is still in mode 1, so this selects page graphic 1 and not the body tile of that
    // number.
    Select(1, {1});
    ASSERT_TRUE(Frame()->RunCommand(57634));
    Activate(1, 2);
    Select(1, {2});
    ASSERT_TRUE(PasteEnabled());
    ASSERT_TRUE(Frame()->RunCommand(57637));
    // The paste went before the selected body tile 2, which becomes 3. The kind is checked as well
    // as the text, since a page graphic has to turn into an inline tile to stand in the body.
    ASSERT_EQ(Doc(1)->body->count, 3);
    EXPECT_EQ(TileText(1, 2), "On the page");
    EXPECT_EQ(Tile_GetKindAt(Doc(1)->body, 2), TILE_KIND_INLINE);
}

TEST_F(PasteTest, NothingGoesWithoutAPlaceAndLockChangesKeepsTheDocument) {
    AddTile(1, TILE_KIND_INLINE, "One");
    Activate(1, 2);
    Select(1, {1});
    ASSERT_TRUE(Frame()->RunCommand(57634));
    Tile_ClearSel(Doc(1)->body, 1);
    EXPECT_FALSE(PasteEnabled()); // a non-empty list and nothing selected
    Select(1, {1});
    EXPECT_TRUE(PasteEnabled());
    // Paste Same Questions wants the project's shared-question option.
    EXPECT_FALSE(Frame()->QueryCommand(33102).enabled);
    // The option bit is set straight in the list, with the selection untouched, so it alone
    // accounts for the change in the command's state.
    List()->options |= DOCLIST_OPT_SHARED_QSTS;
    EXPECT_TRUE(Frame()->QueryCommand(33102).enabled);

    // After this command the paste is refused with the lock message below. Document and tile are
    // chosen again, so that a lost selection cannot be what stops the paste.
    EXPECT_TRUE(Frame()->RunCommand(32902));
    Activate(1, 2);
    Select(1, {1});
    EXPECT_TRUE(PasteEnabled()); // until the reminder has been seen
    {
        Script s;
        s.MsgBox(pui::kIdOk);
        EXPECT_TRUE(Frame()->RunCommand(57637));
        EXPECT_EQ(s.Last().text, "Unable to edit this because Questionnaires are locked");
    }
    EXPECT_EQ(Doc(1)->body->count, 1);
    // Once the message has been shown the command is disabled, though the tile selected before is
    // still the place.
    EXPECT_FALSE(PasteEnabled());
}

TEST_F(PasteTest, AQuestionIsNotInsertedOntoADoneThanksPage) {
    DOCUMENT* d = Doc(1);
    // The settings have to exist first, as the next line passes the document's web pointer on.
    ASSERT_EQ(Doc_NewWebSettings(d), 0);
    Web_SetSurveyMode(d->qstnr->web, 22);
    for (int page = 1; page <= 2; ++page) {
        // AddTile returns the new count, which is also the number of the tile just appended, so
        // tile 1 goes to page 1 and tile 2 to page 2.
        int n = AddTile(1, TILE_KIND_INLINE, "Tile");
        TILE_REF r;
        Tile_GetRef(d->body, &r, n, Store());
        Tile_GetPosPtr(&r)->page = page;
    }
    // The page list is built after the tiles have their page numbers, and before Doc_GetPage asks
    // it for page 2. The flag bit set there makes page 2 the kind of page the message below names.
    ASSERT_NE(Doc_BuildPageList(d), nullptr);
    Doc_GetPage(d, 2)->flags |= 1;
    Activate(1, 2);
    Select(1, {2});
    int page = 0;
    // The two calls that are refused differ only in the argument after EDIT_INSERT_NEW: with 0 the
    // refusal is silent, with 1 it shows the message. Both return 0 as the place and leave page
    // untouched.
    EXPECT_EQ(Edit_PasteDrop(List(), nullptr, nullptr, EDIT_INSERT_NEW, 0, 0, 1, &page, nullptr,
                             nullptr, Frame()),
              0);
    EXPECT_EQ(page, 0);
    {
        Script s;
        s.MsgBox(pui::kIdOk);
        EXPECT_EQ(Edit_PasteDrop(List(), nullptr, nullptr, EDIT_INSERT_NEW, 1, 0, 1, &page, nullptr,
                                 nullptr, Frame()),
                  0);
        EXPECT_EQ(s.Last().text, "Cannot place a question or grid onto a web page you have "
                                 "designated as a questionless done-thanks page.");
    }
    // Without the guard (a graphic) the place is the selected tile.
    EXPECT_EQ(Edit_PasteDrop(List(), nullptr, nullptr, EDIT_INSERT_NEW, 0, 0, 0, &page, nullptr,
                             nullptr, Frame()),
              2);
    EXPECT_EQ(page, 2);
}

TEST_F(PasteTest, PastingPastTheTileLimitShowsTheLimitAndKeepsTheEarlierTiles) {
    // The list is filled to one below the limit, so of the two copied tiles the first still fits
    // and the second meets the limit.
    for (int i = 0; i < OBJ_TILE_LIMIT - 1; ++i)
        AddTile(1, TILE_KIND_INLINE, i < 2 ? "Copied" : "Tile");
    Activate(1, 2);
    Select(1, {1, 2});
    ASSERT_TRUE(Frame()->RunCommand(57634));
    Select(1, {3});
    Script s;
    s.MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(57637));
    EXPECT_EQ(s.Last().caption, "Paste");
    // rfind with start position 0 can only match at the beginning, so this checks the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(s.Last().text.rfind("Unable to complete operation because the maximum 3000 ", 0), 0u)
        << s.Last().text;
    EXPECT_EQ(Doc(1)->body->count, OBJ_TILE_LIMIT);
    // Tile 3 read "Tile" before the paste, so this text shows that the first copy stayed when the
    // second was refused.
    EXPECT_EQ(TileText(1, 3), "Copied");
}

TEST_F(PasteTest, TreeMoveTakesOnlyWholeBlocksOfThisProgramAndProject) {
    std::vector<int> free = FreeScales(2);
    const uint32_t target = ObjTree_MakeItemData(OBJ_SCALE, free[1]);
    const pui::ClipData sound = DragOf(OBJ_SCALE, free[0]);
    const uint32_t local = Clip_LocalFormat();
    // Get is dereferenced for this format in each case below, so the block must be there.
    ASSERT_TRUE(sound.Has(local));
    const std::vector<std::string> before = ScaleNames();
    struct Case {
        const char* what;
        // The damage relies on the block's layout: the kind in four bytes at 12, the count in two
        // bytes at 16, and the first object number in two bytes right after the header.
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"another instance", [](Bytes& b) { b[0] ^= 1; }},
        {"a short block", [](Bytes& b) { b.resize(kClipHeaderSize); }},
        {"a count past the end", [](Bytes& b) { pbase::StoreI16(&b[16], 5); }},
        {"a number out of range", [](Bytes& b) { pbase::StoreI16(&b[kClipHeaderSize], 999); }},
        {"a built-in scale", [](Bytes& b) { pbase::StoreI16(&b[kClipHeaderSize], 1); }},
        {"another kind", [](Bytes& b) { pbase::StoreU32(&b[12], OBJ_TXSTY); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy of the sound data, so one kind of damage cannot hide
        // behind another.
        pui::ClipData data = sound;
        Bytes b = *data.Get(local);
        c.damage(b);
        data.Set(local, b);
        EXPECT_EQ(Edit_TreeMove(List(), &data, &target, Frame()), 0);
        // A refused move leaves its error on the stack, unlike the refused drops in the next test.
        // It has to be cleared here because TearDown expects an empty stack.
        EXPECT_EQ(TopErr(), MVERR_DATA);
        ClearErrors();
        EXPECT_EQ(ScaleNames(), before);
    }
    // None of the refused moves may have left an undo step, so the step checked at the end belongs
    // to the sound move.
    EXPECT_EQ(Undo()->count, 0);
    // The sound block moves the scale before the target.
    EXPECT_EQ(Edit_TreeMove(List(), &sound, &target, Frame()), 1);
    // Taking the scale out from below the target shifts the target down by one. Moving 12 before
    // 15 puts it at 14, with the target still at 15 and the old 13 and 14 at 12 and 13.
    EXPECT_EQ(ScaleName(free[1] - 1), before[size_t(free[0] - 1)]);
    EXPECT_STREQ(Undo()->level[Undo()->current].desc, "Move");
}

TEST_F(PasteTest, MalformedFullBlocksPasteNothing) {
    std::vector<int> free = FreeScales(3);
    Choose(OBJ_SCALE, {free[0], free[1]});
    pui::ClipData copied;
    ASSERT_EQ(Edit_DelCutCopy(List(), EDIT_COPY, Frame(), &copied), 1);
    const uint32_t full = Clip_FullFormat();
    const Bytes sound = *copied.Get(full);
    const uint32_t target = ObjTree_MakeItemData(OBJ_SCALE, free[2]);
    const std::vector<std::string> before = ScaleNames();
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        bool told; // the drop is tried and refused with a message
    } cases[] = {
        {"a count past the end", [](Bytes& b) { pbase::StoreI16(&b[16], 400); }, true},
        {"a short header", [](Bytes& b) { b.resize(20); }, false},
        // The first scale is whole, the second cut off: the first goes again.
        {"the second record cut short", [](Bytes& b) { b.resize(b.size() - 40); }, true},
        {"another kind", [](Bytes& b) { pbase::StoreU32(&b[12], OBJ_TXSTY); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = sound;
        c.damage(b);
        // Only the full format is put in, so the drop has no other block to fall back on.
        pui::ClipData data;
        data.Set(full, b);
        Script s;
        if (c.told) s.MsgBox(pui::kIdOk);
        // A block whose header is too short or names another kind than the target's is turned away
        // with 0 and no box. One that passes this but fails while its records are read gives -2
        // and the message.
        EXPECT_EQ(Edit_DoPasteDrop(List(), &data, &target, EDIT_DROP, 0, Frame()), c.told ? -2 : 0);
        if (c.told) {
            EXPECT_EQ(s.Last().text, "Unable to complete operation because the clipboard conents "
                                     "were not a current Zentriq object");
        }
        EXPECT_EQ(ErrorStack(), "");
        EXPECT_EQ(ScaleNames(), before);
        // Nothing to undo or redo: a snapshot taken went back with the paste.
        EXPECT_FALSE(Undo_CanUndo(Undo()));
        EXPECT_FALSE(Undo_CanRedo(Undo()));
    }
    // The sound block drops both copies before the target.
    pui::ClipData data;
    data.Set(full, sound);
    EXPECT_EQ(Edit_DoPasteDrop(List(), &data, &target, EDIT_DROP, 0, Frame()), 1);
    // Both copies go before the target in their old order: with the target at 15 they become 15
    // and 16, and the target moves to 17.
    EXPECT_EQ(Scales()->count, int(before.size()) + 2);
    EXPECT_EQ(ScaleName(free[2]), "Copy of " + before[size_t(free[0] - 1)]);
    EXPECT_EQ(ScaleName(free[2] + 1), "Copy of " + before[size_t(free[1] - 1)]);
    EXPECT_STREQ(Undo()->level[Undo()->current].desc, "Drag-Drop");
}

TEST_F(PasteTest, CentreOfAViewScrolledToTheBottomOfPageTwoStaysOnThePaper) {
    DOCUMENT* d = Doc(1);
    auto* view = static_cast<pui::Wnd*>(d->viewWnd);
    ASSERT_NE(view, nullptr);
    const pui::Rect client = view->ClientRect();
    ASSERT_GT(client.Height(), 0);
    // Pages of 11 inches at 15 twips a pixel, 20 pixels apart, one a row.
    d->pageCount = 2;
    d->xDiv = d->yDiv = 15;
    d->yStep = d->xStep = 1;
    d->across = 1;
    d->pageHeightV = int16_t(d->paperHeight / 15);
    d->pageWidthV = int16_t(d->paperWidth / 15);
    // With 11-inch paper the height is 15840 twips, or 1056 pixels, and the pitch 1076. Page 2
    // then runs from pixel 1076 to 2132, and a view 600 high with its bottom edge there scrolls to
    // 1532.
    d->rowPitch = int16_t(d->pageHeightV + 20);
    d->fixedPage = DOC_NO_FIXED_PAGE;
    for (int bottom : {0, 10, 200}) {
        SCOPED_TRACE(bottom);
        // The view's bottom edge lies that far below page 2's bottom edge.
        d->yScroll = int16_t(d->rowPitch + d->pageHeightV + bottom - client.Height());
        Activate(1);
        // x and y start at -1, so a position that is never written fails the checks against 0.
        int32_t page = 0, x = -1, y = -1;
        ASSERT_EQ(View_GetCenterPos(List(), &page, &x, &y), 0);
        // Page 3 is accepted though the document has two: in a low view scrolled 200 pixels past
        // page 2, the centre can lie beyond the 20-pixel gap, where a third page would begin.
        EXPECT_TRUE(page == 2 || page == 3) << page;
        EXPECT_GE(y, 0);
        EXPECT_LE(y, d->paperHeight);
        EXPECT_GE(x, 0);
        EXPECT_LE(x, d->paperWidth);
    }
    // Choosing a tree entry makes the tree the active place, so there is no document view to take
    // a centre from and the call fails.
    Choose(OBJ_SCALE, {1});
    int32_t page = 0, x = 0, y = 0;
    EXPECT_EQ(View_GetCenterPos(List(), &page, &x, &y), MVERR_DATA);
    ClearErrors();
}

} // namespace

namespace {

// Every message box answered with its first button, while it lives.
class QuietBoxes : public EditQuietSeam {
public:
    // SetSeam hands back the seam it replaces. The destructor puts that one back, so objects of
    // this kind must end in the reverse order of their making.
    QuietBoxes() : previous_(pui::SetSeam(this)) {}
    ~QuietBoxes() override { pui::SetSeam(previous_); }

private:
    pui::Seam* previous_;
};

// Random damage to a sound copy of two scales and to the local block of a
// drag: each drop or move is whole or changes nothing, and leaves no error.
TEST_F(PasteTest, RandomDamageNeverPastesOrMovesAPart) {
    std::vector<int> free = FreeScales(3);
    Choose(OBJ_SCALE, {free[0], free[1]});
    pui::ClipData copied;
    ASSERT_EQ(Edit_DelCutCopy(List(), EDIT_COPY, Frame(), &copied), 1);
    const uint32_t full = Clip_FullFormat(), local = Clip_LocalFormat();
    const Bytes sound = *copied.Get(full);
    const pui::ClipData drag = DragOf(OBJ_SCALE, free[0]);
    const Bytes soundLocal = *drag.Get(local);
    const uint32_t target = ObjTree_MakeItemData(OBJ_SCALE, free[2]);
    const std::vector<std::string> before = ScaleNames();
    // The fixed seed gives the same damage on each run, so a failing round can be repeated by its
    // number.
    std::mt19937 rng(36);
    // Takes the block by value and hits it one to three times: a byte overwritten, the end cut off
    // at a random place, or one bit flipped. A cut at 0 empties the block and ends the loop, since
    // there is no byte left to choose. An overwrite may happen to write the same value, so some
    // blocks come out sound.
    auto damage = [&](Bytes m) {
        for (int e = 1 + int(rng() % 3); e > 0 && !m.empty(); --e) {
            size_t at = rng() % m.size();
            switch (rng() % 3) {
            case 0:
                m[at] = uint8_t(rng());
                break;
            case 1:
                m.resize(at);
                break;
            default:
                m[at] ^= uint8_t(1u << (rng() % 8));
                break;
            }
        }
        return m;
    };
    // Whether a round shows a box depends on the damage, so a script with a fixed number of
    // answers would not do here.
    QuietBoxes boxes;
    int pasted = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        pui::ClipData data;
        data.Set(full, damage(sound));
        const int r = Edit_DoPasteDrop(List(), &data, &target, EDIT_DROP, 0, Frame());
        EXPECT_EQ(ErrorStack(), "");
        const int grown = Scales()->count - int(before.size());
        // The list may grow only when the drop reports 1, and by no more than the two scales in
        // the sound block. Growth by one is allowed, as damage can lower the count.
        EXPECT_TRUE(grown == 0 || (r == 1 && grown <= 2)) << grown;
        // What a whole paste added goes again: it stands before the target.
        for (int i = 0; i < grown; ++i)
            Scale_Delete(Scales(), free[2]);
        if (grown) ++pasted;
        // With the copies deleted again the list must match the start, which also gives the move
        // below and the next round the same scales to work on.
        EXPECT_EQ(ScaleNames(), before);

        pui::ClipData dragged = drag;
        const Bytes damaged = damage(soundLocal);
        dragged.Set(local, damaged);
        if (Edit_TreeMove(List(), &dragged, &target, Frame())) {
            // The scale the block names went before the target: it goes back.
            const int n = pbase::LoadI16(&damaged[kClipHeaderSize]), t = free[2];
            // A scale from below the target landed at t - 1, one from above at t. With t = 15,
            // scale 12 is now 14 and goes back before 12; scale 18 is now 15 and goes back before
            // 19, which makes it 18 again. If n equals t, nothing has to be put back.
            if (n < t)
                Scale_Move(Scales(), n, t - 1);
            else if (n > t)
                Scale_Move(Scales(), n + 1, t);
        }
        // A refused move may have left an error, which would fail the empty-stack check after the
        // next round's drop.
        ClearErrors();
        EXPECT_EQ(ScaleNames(), before);
    }
    // At least one round must really have pasted, or the loop would have tested refusals alone.
    EXPECT_GT(pasted, 0);
}

} // namespace

namespace {

TEST_F(PasteTest, FillSetsPasteBeforeAnotherSetButNotOntoTheStandardOne) {
    // The new set gets number 2, so the project starts with one set, the standard one at number 1.
    ASSERT_EQ(AddFillSet("Mine"), 2);
    Choose(OBJ_FILL_SET, {2});
    ASSERT_TRUE(Frame()->RunCommand(57634));
    Choose(OBJ_FILL_SET, {1});
    {
        Script s;
        s.MsgBox(pui::kIdOk);
        EXPECT_TRUE(Frame()->RunCommand(57637));
        EXPECT_EQ(s.Last().text.rfind("Cannot insert, paste or drop into the first built-in", 0),
                  0u);
    }
    EXPECT_EQ(Fill_ProjectList()->count, 2);
    // The refused paste did not use up the clipboard, so the same data now goes before set 2. The
    // copy becomes 2 and "Mine" moves to 3.
    Choose(OBJ_FILL_SET, {2});
    EXPECT_TRUE(Frame()->RunCommand(57637));
    ASSERT_EQ(Fill_ProjectList()->count, 3);
    EXPECT_STREQ(Fill_GetSet(Fill_ProjectList(), 2)->name, "Copy of Mine");
}

} // namespace
