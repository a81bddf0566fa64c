// Document list operations: insert, delete, move and copy of documents with
// their notices, the duplicate for undo, the update brackets, forms, settings
// replacement and the answer-entry copies.
#include "docops_fixture.h"

#include "appstate/appglob.h"
#include "project/kiosk.h"
#include "project/websettings.h"

namespace {

// Runs the document list operations against the live project opened by the base fixture and reads
// the result back from names, owner numbers, the current questionnaire number, change flags and
// the formatting recorder's log. Many tests start with FourDocs, act once and compare the list
// with a written-out order. An expected failure leaves its code on the error stack, so the test
// must read it and Clear it before TearDown, which expects an empty stack. A successful insert
// hands the document's contents to the list, while a refused one leaves them with the caller. Undo
// and redo put another list into the project slot, so l has to be fetched again after them.
class DocListOpsTest : public DocOpsTest {
protected:
    // Three questionnaires and a report, the third questionnaire current.
    void FourDocs() {
        AddDoc(DOC_QSTNR, "Q1");
        AddDoc(DOC_QSTNR, "Q2");
        AddDoc(DOC_QSTNR, "Q3");
        AddDoc(DOC_RPT, "R4");
        // With documents on both sides of the current questionnaire, an insert, delete or move
        // shows whether this number follows the document or merely keeps its value.
        l->curQstnr = 3;
        // Starts from no change flags, so that a later Proj_IsChanged check is met by the
        // operation under test.
        Proj_ClearChanged();
    }
};

TEST_F(DocListOpsTest, InsertPlacesAndNotifies) {
    FourDocs();
    // With four documents, 0, negative numbers and anything past 4 append and give 5; 1 and 3
    // insert before the document that has that number.
    struct Case {
        int pos;
        int want;        // the number given
        bool renumbered; // the current questionnaire followed
    } cases[] = {
        {0, 5, false}, {-3, 5, false}, {9, 5, false}, {5, 5, false}, {1, 1, true}, {3, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        Proj_ClearChanged();
        Undo_GetStack()->changed = 0;
        const int before = l->count;
        l->curQstnr = 3;
        // The last argument turns quiet off, so the change and undo notices checked below are
        // sent.
        const int n = AddDoc(DOC_RPT, "New", c.pos, 0);
        EXPECT_EQ(n, c.want);
        ASSERT_EQ(l->count, before + 1);
        EXPECT_STREQ(Val(Doc(n)->name), "New");
        // Owner numbers are positions, in the documents and their tile lists.
        for (int e = 1; e <= l->count; e++) {
            EXPECT_EQ(Doc(e)->owner, e);
            EXPECT_EQ(Doc(e)->body->owner, e);
        }
        // An insert at 1 or 3 pushes Q3 from 3 to 4, and the current number goes with it; an
        // append leaves it at 3.
        EXPECT_EQ(l->curQstnr, c.renumbered && c.pos <= 3 ? 4 : 3);
        EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER));
        // Appending notes documents for undo instead of a renumber notice.
        EXPECT_EQ((Undo_GetStack()->changed & KIND_DOC) != 0, true);
        // Takes the new document out again, so the next case also starts with four documents.
        Proj_DeleteDoc(l, n);
    }
    EXPECT_EQ(DocNames(), (std::vector<std::string>{"Q1", "Q2", "Q3", "R4"}));
}

TEST_F(DocListOpsTest, InsertMarksTilesAndPagedSurveys) {
    DOCUMENT d;
    Doc_InitDefaults(&d, DOC_QSTNR, "Web");
    Doc_NewWebSettings(&d);
    Web_SetSurveyMode(d.qstnr->web, 8);
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, nullptr);
    // The record's address is taken before the tile goes into the list. The checks at the end read
    // through it, so they rely on neither insert relocating the record.
    void* rcd = r.owned;
    Tile_Insert(d.body, &r, 1, 0, nullptr, 0, 1, 0);
    // Clears the marks left by Tile_Insert, so the bit found later comes from Proj_InsertDoc.
    Tile_RcdSetUpdFlags(rcd, 0, 0);
    // The insert is quiet, yet both the tile mark and the page rebuild flag are expected: quiet
    // holds back notices, not this marking.
    ASSERT_EQ(Proj_InsertDoc(l, &d, 0, 1), 1);
    EXPECT_EQ(Tile_RcdUpdFlags(rcd) & 4, 4);
    EXPECT_EQ(Doc(1)->qstnr->web->flagsD & WEB_D_REBUILD_PAGES, WEB_D_REBUILD_PAGES);
}

TEST_F(DocListOpsTest, KeepQuestionsBitFollowsSecondQuestionnaire) {
    AddDoc(DOC_QSTNR, "Q1", 0, 0);
    EXPECT_EQ(l->options & DOCLIST_OPT_KEEP_UNUSED, 0);
    // A quiet insert leaves the bit alone.
    AddDoc(DOC_QSTNR, "Q2", 0, 1);
    EXPECT_EQ(l->options & DOCLIST_OPT_KEEP_UNUSED, 0);
    // Q3 is the first insert with notices that finds other questionnaires in the list. Q1 had
    // notices but was alone, and Q2 was quiet.
    AddDoc(DOC_QSTNR, "Q3", 0, 0);
    EXPECT_EQ(l->options & DOCLIST_OPT_KEEP_UNUSED, DOCLIST_OPT_KEEP_UNUSED);
    // Deletes from the end so that the number 2 still means Q2. The bit stays set even though a
    // single questionnaire is left.
    Proj_DeleteDoc(l, 3);
    Proj_DeleteDoc(l, 2);
    EXPECT_EQ(l->options & DOCLIST_OPT_KEEP_UNUSED, DOCLIST_OPT_KEEP_UNUSED);
}

TEST_F(DocListOpsTest, InsertRefusesThe1001stDocument) {
    // 999 quiet inserts leave room for exactly one more, which must be given the number 1000.
    for (int i = 0; i < 999; i++)
        AddDoc(DOC_RPT, "R");
    EXPECT_EQ(AddDoc(DOC_RPT, "Last"), 1000);
    DOCUMENT d;
    Doc_InitDefaults(&d, DOC_RPT, "Over");
    // Asks for position 1, so that an insert that shifted documents before refusing would show up
    // in the name of document 1 below.
    EXPECT_EQ(Proj_InsertDoc(l, &d, 1, 0), 0);
    EXPECT_EQ(TopErr(), 0xD009);
    EXPECT_EQ(TopSrc(), 0x521E);
    Clear();
    EXPECT_EQ(l->count, 1000);
    EXPECT_STREQ(Val(Doc(1)->name), "R");
    // The refused document was not taken over by the list, so its contents are still the caller's
    // to free.
    Doc_Free(&d);
}

TEST_F(DocListOpsTest, DeleteRenumbersReferences) {
    FourDocs();
    Proj_DeleteDoc(l, 2);
    EXPECT_EQ(DocNames(), (std::vector<std::string>{"Q1", "Q3", "R4"}));
    EXPECT_EQ(Owners(), (std::vector<int>{1, 2, 3}));
    // Q3 moved from 3 to 2 when Q2 went, and the current number followed it.
    EXPECT_EQ(l->curQstnr, 2);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER));
    // Number 2 is now Q3, the current questionnaire. Deleting it sets the number to 0; no
    // neighbour is chosen in its place.
    Proj_DeleteDoc(l, 2);
    EXPECT_EQ(l->curQstnr, 0);
    // Two documents remain, so 0 and 3 are the numbers just outside the valid range on either
    // side.
    for (int n : {0, 3}) {
        Proj_DeleteDoc(l, n);
        EXPECT_EQ(TopErr(), 0xD005);
        Clear();
    }
    EXPECT_EQ(l->count, 2);
}

TEST_F(DocListOpsTest, MoveTable) {
    // The target is counted before the document is taken out, and the document lands in front of
    // the one with that number. Moving 1 to 4 therefore puts Q1 before R4, in third place, not
    // fourth. A target of 0 or past the end moves it to the end, and a target equal to the source
    // changes nothing.
    struct Case {
        int target, source;
        std::vector<std::string> want;
        int cur; // where Q3 (current) ends up
    } cases[] = {
        {1, 3, {"Q3", "Q1", "Q2", "R4"}, 1}, {4, 1, {"Q2", "Q3", "Q1", "R4"}, 2},
        {0, 2, {"Q1", "Q3", "R4", "Q2"}, 2}, {9, 3, {"Q1", "Q2", "R4", "Q3"}, 4},
        {3, 3, {"Q1", "Q2", "Q3", "R4"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        FourDocs();
        Proj_MoveDoc(l, c.target, c.source);
        EXPECT_EQ(DocNames(), c.want);
        EXPECT_EQ(Owners(), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(l->curQstnr, c.cur);
        // Empties the list so that FourDocs builds the same four documents for the next case.
        while (l->count)
            Proj_DeleteDoc(l, 1);
    }
    FourDocs();
    // A target out of range means the end, but a source out of range is an error.
    Proj_MoveDoc(l, 1, 5);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(DocListOpsTest, CloseDeleteClosesOnlyLiveWindows) {
    // Static, so the lambda below can read it without a capture and still convert to a plain
    // function pointer.
    static void* live = reinterpret_cast<void*>(0x1234);
    // Starts from the recorder's hooks and replaces just the window test, so close requests are
    // still logged.
    DOC_FORMAT_HOOKS h = DocFmt_Hooks();
    h.isWindow = [](void* w) { return w == live; };
    DocFmt_SetHooks(&h);
    FourDocs();
    Doc(1)->viewWnd = reinterpret_cast<void*>(0x999); // gone
    Doc(2)->viewWnd = live;
    Proj_CloseDeleteDoc(l, 1);
    EXPECT_EQ(DocFmt_LogCountOf(DOCFMT_CLOSE), 0);
    // Q2 became document 1 when Q1 was deleted, so the same call now meets the live window.
    Proj_CloseDeleteDoc(l, 1);
    ASSERT_EQ(DocFmt_LogCountOf(DOCFMT_CLOSE), 1);
    EXPECT_EQ(DocFmt_LogEntry(0)->window, live);
    EXPECT_EQ(DocNames(), (std::vector<std::string>{"Q3", "R4"}));
}

// Without the layout and the view windows installed, each operation that
// needs them reports the missing operation under its own source and does
// nothing it could not finish: a document whose window may be open stays.
TEST_F(DocListOpsTest, MissingViewOperationsAreReported) {
    FourDocs();
    // A window value that is not null makes the close case need the missing operation, which is
    // why the document has to stay.
    Doc(1)->viewWnd = reinterpret_cast<void*>(0x999);
    DocFmt_SetHooks(nullptr);
    struct Case {
        const char* what;
        void (*run)(DOC_LIST*);
        uint16_t src;
    } cases[] = {
        {"format", [](DOC_LIST* dl) { Fmt_FormatDocs(dl, nullptr, 0, 0); }, 0x52A0},
        {"invalidate", [](DOC_LIST* dl) { View_InvalidateDoc(Proj_GetDoc(dl, 1), 1, nullptr); },
         0x52A1},
        {"close", [](DOC_LIST* dl) { Proj_CloseDeleteDoc(dl, 1); }, 0x521D},
        {"scroll bars",
         [](DOC_LIST* dl) {
             // The scroll bar update passes over views that are not laid out; without this flag
             // the missing operation would not be reached.
             Proj_GetDoc(dl, 1)->viewFlags |= DOC_VIEW_LAID_OUT;
             DocList_UpdateScrollBars(dl);
         },
         0x52A2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run(l);
        EXPECT_EQ(TopErr(), MVERR_NO_OPERATION);
        EXPECT_EQ(TopSrc(), c.src);
        Clear();
    }
    EXPECT_EQ(DocNames(), (std::vector<std::string>{"Q1", "Q2", "Q3", "R4"}));
}

TEST_F(DocListOpsTest, CopiesWithAndWithoutLinks) {
    FourDocs();
    DOCUMENT* d = Doc(2);
    d->viewWnd = reinterpret_cast<void*>(0x10);
    d->sideWnd = reinterpret_cast<void*>(0x20);
    d->serial = 7;
    d->viewFlags |= DOC_VIEW_LAID_OUT;
    AddQstTile(2, 0);
    DOCUMENT c;
    // This copy is detached: owner, windows, serial and the laid-out flag are reset, while the
    // name and the tiles are duplicated.
    ASSERT_EQ(Proj_CopyDocInto(l, &c, 2, 1, 0), 0);
    EXPECT_EQ(c.owner, 0);
    EXPECT_EQ(Val(c.viewWnd), nullptr);
    EXPECT_EQ(Val(c.sideWnd), nullptr);
    EXPECT_EQ(c.serial, 0);
    EXPECT_EQ(c.viewFlags & DOC_VIEW_LAID_OUT, 0);
    EXPECT_STREQ(Val(c.name), "Q2");
    // Each copy needs its own name block, since Doc_Free is called on the copy while the original
    // lives on in the list.
    EXPECT_NE(Val(c.name), Val(d->name));
    EXPECT_EQ(c.body->count, 1);
    Doc_Free(&c);
    DOCUMENT k;
    // With these arguments the copy keeps the owner, window and serial of the original but gets no
    // tile list.
    ASSERT_EQ(Doc_Copy(d, &k, 0, 0, 1), 0);
    EXPECT_EQ(k.owner, 2);
    EXPECT_EQ(Val(k.viewWnd), Val(d->viewWnd));
    EXPECT_EQ(k.serial, 7);
    EXPECT_EQ(Val(k.body), nullptr);
    Doc_Free(&k);
    EXPECT_EQ(Proj_CopyDocInto(l, &c, 5, 1, 0), 0xD005);
    Clear();
}

TEST_F(DocListOpsTest, DuplicateForUndo) {
    FourDocs();
    AddQstTile(1, 0);
    // Gives the source an open bracket and mixed state bits, to show which of them a duplicate
    // takes over.
    l->nesting = 2;
    l->state = 0x8000 | 0x21 | 0x40;
    DOC_LIST* c = nullptr;
    ASSERT_EQ(Proj_DupDocList(l, &c), 0);
    EXPECT_EQ(c->count, 4);
    for (int n = 1; n <= 4; n++) {
        EXPECT_STREQ(Val(Proj_GetDoc(c, n)->name), Val(Doc(n)->name));
        EXPECT_NE(Proj_GetDoc(c, n), Doc(n));
    }
    EXPECT_EQ(Proj_GetDoc(c, 1)->body->count, 1);
    EXPECT_EQ(c->nesting, 0);
    EXPECT_EQ(Val(c->entryDocs), nullptr);
    // Of 0x8061 the copy keeps 0x8000 and 0x20 and drops 0x01 and 0x40.
    EXPECT_EQ(c->state, 0x8020);
    Proj_FreeDocList(&c);
    // A busy list is not duplicated.
    l->state = 0x10;
    // The nesting of 2 did not stop the first duplicate, so it is the 0x10 state that makes the
    // list busy.
    EXPECT_NE(Proj_DupDocList(l, &c), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    // Takes back the nesting set by hand, for which no bracket was ever opened.
    l->nesting = 0;
}

// Each operation behind an undo snapshot: Undo gives the list as it was,
// Redo the list after the operation.
TEST_F(DocListOpsTest, UndoAndRedo) {
    struct Case {
        const char* desc;
        void (*op)(DOC_LIST* l);
        std::vector<std::string> after;
    } cases[] = {
        {"Insert",
         [](DOC_LIST* l) {
             DOCUMENT d;
             Doc_InitDefaults(&d, DOC_RPT, "New");
             // No Doc_Free follows, because the list now holds the document's contents.
             Proj_InsertDoc(l, &d, 1, 0);
         },
         {"New", "Q1", "Q2", "Q3", "R4"}},
        {"Delete", [](DOC_LIST* l) { Proj_DeleteDoc(l, 2); }, {"Q1", "Q3", "R4"}},
        {"Move", [](DOC_LIST* l) { Proj_MoveDoc(l, 1, 3); }, {"Q3", "Q1", "Q2", "R4"}},
        {"Copy",
         [](DOC_LIST* l) {
             DOCUMENT d;
             Proj_CopyDocInto(l, &d, 2, 1, 0);
             Proj_InsertDoc(l, &d, 0, 0);
         },
         {"Q1", "Q2", "Q3", "R4", "Q2"}},
    };
    FourDocs();
    const std::vector<std::string> before = DocNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // The snapshot has to be pushed before the operation, as it records the list that Undo
        // brings back.
        ASSERT_EQ(Undo_Push(Undo_GetStack(), c.desc), 0);
        c.op(l);
        EXPECT_EQ(DocNames(), c.after);
        ASSERT_EQ(Undo_Undo(Undo_GetStack()), 0);
        // The slot holds another list after an undo or redo, and the old pointer must not be used
        // again.
        l = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
        EXPECT_EQ(DocNames(), before);
        // The number comes back with the list; the delete, for one, had lowered it to 2.
        EXPECT_EQ(l->curQstnr, 3);
        ASSERT_EQ(Undo_Redo(Undo_GetStack()), 0);
        l = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
        EXPECT_EQ(DocNames(), c.after);
        // A second undo returns to the starting list, so each case begins from the same four
        // documents.
        ASSERT_EQ(Undo_Undo(Undo_GetStack()), 0);
        l = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
        Undo_Clear(Undo_GetStack());
    }
}

TEST_F(DocListOpsTest, NestedBracketsFormatOnce) {
    FourDocs();
    AddQstTile(1, 0);
    AddQstTile(1, 0);
    // Takes the marks made by adding the tiles, so that the one set next is the only mark left to
    // format.
    FormatAll();
    Tile_MarkUpdFrom(Doc(1)->body, 2, 1, 1);
    void* wnd = reinterpret_cast<void*>(0x55);
    const int outer = Proj_BeginUpdate(l);
    const int inner = Proj_BeginUpdate(l);
    // A begin returns the new depth, and the matching end must be given that same number.
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 2);
    // Notices happen at once inside the bracket.
    Proj_MoveDoc(l, 1, 4);
    // R4 went to the front and pushed Q3 from 3 to 4 while both brackets were still open.
    EXPECT_EQ(l->curQstnr, 4);
    // Ends must come innermost first.
    EXPECT_EQ(Proj_EndUpdate(l, outer, wnd, 0), 0xD005);
    EXPECT_EQ(TopSrc(), 0xD118);
    Clear();
    // The refused end must not lower the depth, or the two proper ends below would no longer
    // match.
    EXPECT_EQ(l->nesting, 2);
    // The inner end just lowers the depth; formatting waits for the outermost one.
    Proj_EndUpdate(l, inner, wnd, 0);
    EXPECT_EQ(DocFmt_LogCountOf(DOCFMT_FORMAT), 0);
    Proj_EndUpdate(l, outer, wnd, 0);
    EXPECT_EQ(l->nesting, 0);
    ASSERT_EQ(DocFmt_LogCountOf(DOCFMT_FORMAT), 1);
    EXPECT_EQ(DocFmt_LogEntry(0)->window, wnd);
    // The recorder saw which tiles were marked: the moved questionnaire's.
    ASSERT_EQ(DocFmt_LogCountOf(DOCFMT_TILES), 1);
    // Entry 0 is the formatting call and entry 1 its marked tiles. Q1 is document 2 since the
    // move, and of its two tiles only the second was marked.
    const DOCFMT_ENTRY* t = DocFmt_LogEntry(1);
    EXPECT_EQ(t->doc, 2);
    EXPECT_EQ(t->first, 2);
    EXPECT_EQ(t->last, 2);
    // No bracket is open any more, so even the number 1 is refused.
    EXPECT_EQ(Proj_EndUpdate(l, 1, wnd, 0), 0xD005);
    Clear();
}

TEST_F(DocListOpsTest, BracketsWithoutFormatting) {
    FourDocs();
    int entry = 0;
    // Formatting at the outermost end is held back by the state flag or by a set answer entry
    // pointer, each on its own; with neither it runs once.
    struct Case {
        uint16_t state;
        bool entry;
        int formats;
    } cases[] = {{DOCLIST_STATE_NO_FORMAT, false, 0}, {0, true, 0}, {0, false, 1}};
    for (const Case& c : cases) {
        DocFmt_ClearLog();
        l->state = c.state;
        *App_GetAnsEntryPtr() = c.entry ? &entry : nullptr;
        // The begin runs first, as an argument, and hands its depth straight to the end.
        Proj_EndUpdate(l, Proj_BeginUpdate(l), nullptr, 0);
        EXPECT_EQ(DocFmt_LogCountOf(DOCFMT_FORMAT), c.formats);
        EXPECT_EQ(l->nesting, 0);
    }
    l->state = 0;
    *App_GetAnsEntryPtr() = nullptr;
}

TEST_F(DocListOpsTest, ReplacingSettings) {
    FourDocs();
    DOCUMENT* d = Doc(1);
    Doc_NewWebSettings(d);
    WEB_SETTINGS* w = nullptr;
    Web_NewSettings(&w);
    ASSERT_EQ(Doc_SetWebSettings(d, w), 0);
    // The document takes over the very block it is given, not a copy, so the test must not free
    // it.
    EXPECT_EQ(Val(d->qstnr->web), w);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_CONTENT));
    KIOSK_SETTINGS* k = nullptr;
    Kiosk_NewSettings(&k, 1);
    ASSERT_EQ(Doc_SetKioskSettings(d, k), 0);
    EXPECT_EQ(Val(d->qstnr->kiosk), k);
    // Document 4 is a report, which has no questionnaire settings to replace.
    EXPECT_EQ(Doc_SetKioskSettings(Doc(4), nullptr), 0xD011);
    Clear();
}

TEST_F(DocListOpsTest, AnswerEntryCopiesFreed) {
    FourDocs();
    void* block = nullptr;
    // One slot for each of the four documents, indexed by document number less one.
    Util().ShoAlloc(&block, int32_t(4 * sizeof(DOC_SLOT)));
    l->entryDocs = static_cast<DOC_SLOT*>(block);
    // Documents 2 and 4 get no copy, so the freeing has to cope with gaps in the array.
    for (int n : {1, 3}) {
        void* d = nullptr;
        Util().ShoAlloc(&d, int32_t(sizeof(DOCUMENT)));
        Proj_CopyDocInto(l, static_cast<DOCUMENT*>(d), n, 1, 0);
        l->entryDocs[n - 1].doc = static_cast<DOCUMENT*>(d);
    }
    l->entryCur = 3;
    ASSERT_EQ(Proj_FreeEntryDocs(l), 0);
    EXPECT_EQ(Val(l->entryDocs), nullptr);
    EXPECT_EQ(l->entryCur, 0);
    // A current entry document without the array is reported.
    l->entryCur = 2;
    EXPECT_EQ(Proj_FreeEntryDocs(l), 0xD011);
    Clear();
    // Puts the number back to 0, so that closing the project does not meet the mismatch set up
    // here.
    l->entryCur = 0;
}

} // namespace
