// Tagged survey files opened as projects: the round trip of an exported
// project, the scale conversion and format parsers, and files that must
// stop the build without leaving a half project.
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "interchange/exp_pml.h"
#include "interchange/pml_project.h"
#include "interchange_ui/opentype_dlg.h"
#include "pmlformat/pml_file.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "pml_fixture.h"
#include "tests/fuzz/seed_out.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"

namespace {

// Builds tagged files, either by exporting the fixture's project or directly through CPmlFile,
// opens them as projects and compares the questions, scales, tiles and answers that come out with
// what went in. Describe turns one scale into text, and Take joins those texts with the question
// and document data into a Snapshot that is held against a later one. Docs reads the project's
// slot at each call, so it follows whichever project is open. A file built by hand goes through
// NewFile, the library's insert calls, SaveFile and OpenAsProject, in that order.
DOC_LIST* Docs() {
    return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
}

// What a round trip must keep of a scale.
std::string Describe(const SCALE_RCD* s) {
    // A null scale gives "none", so a scale lost on the way shows as a difference in the text and
    // not as a crash.
    if (!s) return "none";
    // The kind number leads the text, so scales of different kinds differ from the start. A kind
    // without a case below is compared by its number alone.
    std::string d = std::to_string(Scale_Kind(s));
    switch (Scale_Kind(s)) {
    case SC_WRITTEN:
        // Bits 7 to 10 of flags hold the answer kind of a written scale. The dialog test further
        // down reads the same bits: 3 after "Unique/Long", 1 after "Single".
        d += " sub " + std::to_string((s->flags >> 7) & 0xF);
        break;
    case SC_NUMBERS:
        // Only the low seven bits count: the style in bits 0 to 2 and the decimals in bits 3 to 6.
        // Style 2 with two decimals is 2 + 16, written as "fmt 18".
        d += " fmt " + std::to_string(s->numFmt & 0x7F);
        break;
    case SC_RATING:
        d += " " + std::to_string(s->rateMin) + ".." + std::to_string(s->rateMax) +
             (Scale_HasNa(s) ? " na" : "");
        break;
    case SC_DATETIME:
        // Both parts are four bytes that may contain zeros, as the parser test shows, so the
        // length is given. Without it the text would stop at the first zero, or run on past the
        // array if there were none.
        d += " " + std::string(s->dtFmt.date, 4) + "|" + std::string(s->dtFmt.time, 4);
        break;
    case SC_CHECKBOX:
    case SC_RANK: {
        // A rank scale has a count of its own, so its number of labels does not come from the
        // checkbox count.
        const int n = Scale_Kind(s) == SC_RANK ? Scale_RankCount(s) : Scale_GetBoxCount(s);
        d += " n" + std::to_string(n);
        // The boxes pointer may be null, and then no flags are written. Only the five low flag
        // bits take part in the comparison.
        if (s->boxes) d += " f" + std::to_string(s->boxes->flags & 0x1F);
        for (int i = 1; i <= n; ++i) {
            const char* l = Scale_GetBoxLabel(s, i, 0, nullptr);
            // A null label and the no-text mark both become empty, so two ways of having no label
            // compare as equal.
            d += std::string(" ") + (l && !Lang_IsNoTextMark(l) ? l : "");
            const float v = Scale_GetBoxValue(s, i);
            // "No value" is known by its exact bit pattern, so the float's bytes are copied into
            // an integer and compared there. Boxes with a real value get "=" and the number after
            // the label.
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            if (bits != kGridNoValueBits) d += "=" + std::to_string(v);
        }
        break;
    }
    }
    return d;
}

// Holds copied texts and no pointers, so a snapshot stays usable after the project it was taken
// from has been closed.
struct Snapshot {
    std::vector<std::string> questions, docs;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
    Snapshot s;
    QST_STORE* st = Qst_ProjectStore();
    for (int q = 1; q <= Qst_Count(st); ++q) {
        const QST_RCD* r = Qst_Get(st, q);
        const char* t = Qst_GetText(r, 0, 1);
        const char* l = Qst_GetRptLabel(r, 0, 1);
        // The scale comes last on purpose: the check of the old generation cuts the text at its
        // last '/' to compare scales alone.
        s.questions.push_back(std::string(t ? t : "") + "/" + (l ? l : "") + "/" + r->uid + "/" +
                              Describe(Qst_GetScale(st, q)));
    }
    // n starts at 0 and is moved on by Proj_NextDoc. The walk ends when that call returns zero or
    // leaves n without a positive number.
    for (int n = 0; Proj_NextDoc(Docs(), &n, 1) && n > 0;) {
        DOCUMENT* d = Proj_GetDoc(Docs(), n);
        std::string text = d->name ? d->name : "";
        // Tiles are numbered from 1 up to and including count. A document without a body
        // contributes its name only.
        for (int t = 1; d->body && t <= d->body->count; ++t) {
            TILE_REF ref;
            Tile_GetRef(d->body, &ref, t, st);
            const int kind = Tile_GetKind(&ref);
            text += " " + std::to_string(kind);
            // Question tiles add their question number, so a tile that points to the wrong
            // question is noticed. Widths and positions are not part of the text and have a test
            // of their own.
            if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES)
                text += ":" + std::to_string(Tile_GetQstNum(&ref));
            if (kind == TILE_KIND_INLINE && ref.graphic && ref.graphic->text)
                text += ":" + std::string(ref.graphic->text);
        }
        s.docs.push_back(text);
    }
    return s;
}

// Export writes the open project, while NewFile and SaveFile produce a file from scratch. Both end
// at Path(name), which is where OpenAsProject looks.
class PmlProject : public PmlTest {
protected:
    // Question tiles for every question and a text tile in questionnaire 1.
    void AddTiles() {
        DOCUMENT* d = Proj_GetDoc(Docs(), 1);
        ASSERT_NE(d, nullptr);
        for (int q = 1; q <= Qst_Count(Qst_ProjectStore()); ++q) {
            // Checkbox scales get the tile kind that shows boxes, and every other scale gets the
            // plain question tile.
            const int kind = Scale_Kind(Qst_GetScale(Qst_ProjectStore(), q)) == SC_CHECKBOX
                                 ? TILE_KIND_QST_BOXES
                                 : TILE_KIND_QST;
            TILE_REF r;
            Tile_NewRef(&r, kind, 1, nullptr, Qst_ProjectStore());
            Tile_SetQstNum(&r, q);
            // The tile is fitted to its scale while it is still a loose reference. The error stack
            // is checked straight after, so a failed fit is reported with its question number
            // before anything is inserted.
            Qst_TileFitToScale(&r, Qst_GetScale(Qst_ProjectStore(), q), d);
            ASSERT_EQ(TopError(), 0) << q;
            ASSERT_GT(Tile_Insert(d->body, &r, d->body->count + 1, 0, d->pageGraphics, 1, 1, 1), 0);
        }
        TILE_REF g;
        Tile_NewRef(&g, TILE_KIND_INLINE, 1, nullptr, nullptr);
        Tile_SetGraphicText(&g, "Thank you");
        ASSERT_GT(Tile_Insert(d->body, &g, d->body->count + 1, 0, d->pageGraphics, 1, 1, 1), 0);
    }

    int Export(const std::string& name, uint32_t mapFlags = 0) {
        EXP_JOB* job = NewJob(EXP_KIND_PML, Path(name), "Pollmark");
        // The extra flags must be in the working settings before the target is opened and the job
        // runs. The .pml pass hands in EXP_MAP_PML20 this way.
        job->working.flags |= mapFlags;
        // A fatal assertion may only stand in a function returning void, so a failed open is
        // recorded here and Run still goes ahead.
        EXPECT_EQ(ExpJob_OpenTarget(job, nullptr), 0);
        return Run(job);
    }

    // A new tagged file built through the library, saved as name.
    CPmlFile* NewFile() {
        // A file left from an earlier call is freed before the member is overwritten. One that is
        // never saved is freed by the fixture's TearDown.
        if (file) FreePmlFileObject(&file);
        CreatePmlFileObject(&file);
        EXPECT_EQ(file->New("test", 0), 0);
        return file;
    }
    void SaveFile(const std::string& name) {
        // A failed save returns before the free below, and TearDown then releases the file.
        ASSERT_EQ(file->SaveAs(Path(name).c_str(), "test", 0, 0, 0), 0);
        FreePmlFileObject(&file);
    }
    int OpenAsProject(const std::string& name) {
        return PmlProj_OpenAsProject(Path(name).c_str(), nullptr);
    }
};

TEST_F(PmlProject, ExportedProjectOpensWithTheSameModel) {
    // Values and a two-decimal number format that must survive.
    Qst_GetScale(Qst_ProjectStore(), 4)->numFmt = uint16_t(2 | (2 << 3));
    AddTiles();
    const char* labels[] = {"Rate us", "Comment", "Colours", "Amount", "When", "Order"};
    for (int q = 1; q <= 6; ++q)
        Qst_SetRptLabel(Qst_Get(Qst_ProjectStore(), q), labels[q - 1], 0);
    Qst_SetText(Qst_Get(Qst_ProjectStore(), 1), "How do you rate us?", 0);
    AddForms(SampleForms());
    // Taken after the last change to the project. Opening the exported file replaces the project's
    // store, so the original could not be looked at later.
    const Snapshot before = Take();
    for (const char* name : {"trip.pm3", "trip.pml"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(
            Export(name, std::string(name).find(".pml") != std::string::npos ? EXP_MAP_PML20 : 0),
            0);
        {
            // The old generation keeps no answer kind of written scales: the
            // written question is typed again.
            pui::testing::Script s;
            // Only the .pml pass queues an answer for the dialog; the .pm3 pass must open without
            // one.
            if (std::string(name).find(".pml") != std::string::npos)
                s.Dialog(COpenTypeDlg::kTemplate, [](pui::TopWnd& w) {
                    auto* g = static_cast<pui::GridCtl*>(&w.AsDialog()->Item(COpenTypeDlg::kGrid));
                    EXPECT_EQ(g->GetRowCount(), 1);
                    g->SetValue(1, 2, "Unique/Long");
                    w.Press(pui::kIdOk);
                });
            ASSERT_EQ(OpenAsProject(name), 0);
        }
        // The file is a start for the fuzz target, as a project and as an
        // import source.
        const std::vector<uint8_t> bytes = Read(Path(name));
        // The first byte put before the file's bytes tells the two seeds apart: 0 for opening as a
        // project, 1 for reading as an import source.
        FuzzSeed_Keep("pml_project_fuzz", std::string("project-") + name,
                      FuzzSeed_With({0}, bytes));
        FuzzSeed_Keep("pml_project_fuzz", std::string("import-") + name, FuzzSeed_With({1}, bytes));
        const Snapshot after = Take();
        EXPECT_EQ(after.docs, before.docs);
        if (std::string(name).find(".pm3") != std::string::npos) {
            EXPECT_EQ(after.questions, before.questions);
        } else {
            // The old generation keeps the report labels and scales of the
            // kinds it has, without identifiers and n/a boxes.
            ASSERT_EQ(Qst_Count(Qst_ProjectStore()), 6);
            for (int q = 1; q <= 6; ++q)
                EXPECT_STREQ(Qst_GetRptLabel(Qst_Get(Qst_ProjectStore(), q), 0, 1), labels[q - 1]);
            // Only the text from the last '/' on is compared, which is the scale:
            // "text/label/uid/K n2" leaves "/K n2". Questions 1 and 6 are left out. Questions
            // count from 1 and the vector from 0, hence the subtraction.
            for (int q : {2, 3, 4, 5})
                EXPECT_EQ(after.questions[size_t(q) - 1].substr(
                              after.questions[size_t(q) - 1].rfind('/')),
                          before.questions[size_t(q) - 1].substr(
                              before.questions[size_t(q) - 1].rfind('/')))
                    << q;
        }
        // The answers are read from the file.
        EXPECT_EQ(Ans_GetSourceMode(), 6);
        ASSERT_EQ(Ans_GetFormCount(), 3);
        const char* t = nullptr;
        // This answer holds quotes and a comma, so it would come back changed if the file's
        // quoting of texts did not match its reading.
        ASSERT_EQ(Ans_GetAnsText(2, 0, 1, 0, &t), 0);
        EXPECT_STREQ(t, "say \"hi\", ok");
        ASSERT_EQ(Ans_GetAnsText(3, 1, 1, 0, &t), 0);
        EXPECT_STREQ(t, "blue");
        // Back to the saved project for the next generation.
        pui::testing::Script s;
        // Export writes whatever project is open. Without this the second pass would export what
        // was read from the first file, and differences from the original could no longer be
        // assigned to one generation.
        ASSERT_EQ(Open(project), 1);
    }
}

TEST_F(PmlProject, FormatParsers) {
    // date and time say which parts the scale has. With both set the text must be "date|time",
    // with one set it must have no bar, and rc 3 marks a refused text. d and t are the expected
    // four bytes of each part, all zero for a part that is not there.
    struct {
        int date, time;
        const char* text;
        int rc;
        const char d[4], t[4];
    } dates[] = {
        {1, 1, "dd/mm/yyyy|hh:mm AM/PM", 0, {'/', 'b', 'e', 'i'}, {':', 'b', 'g', 0}},
        {1, 1, "mmmm d yyyy|[h]:[m]", 0, {'@', 'g', 'a', 'i'}, {':', 'e', 'h', 0}},
        {0, 1, "h:mm:ss.0", 0, {0, 0, 0, 0}, {':', 'c', 'g', 'l'}},
        {1, 0, "jjj.yy", 0, {'.', 'c', 'h', 0}, {0, 0, 0, 0}},
        {1, 1, "dd/mm/yyyy hh:mm", 3, {}, {}}, // both parts without "|"
        {1, 0, "dd/mm|hh", 3, {}, {}},         // a "|" with one part
        {1, 0, "ddd/mm", 3, {}, {}},           // no such run
        {1, 0, "d/m/d", 3, {}, {}},            // a letter twice
        {0, 1, "h]:mm", 3, {}, {}},
        {0, 0, "dd", 3, {}, {}},
    };
    for (const auto& c : dates) {
        SCOPED_TRACE(c.text);
        DATETIME_FMT f;
        ASSERT_EQ(PmlProj_ParseDateFmt(&f, c.date, c.time, c.text), c.rc);
        // f starts uninitialised, so its bytes are only compared after a parse that succeeded.
        if (c.rc) continue;
        EXPECT_EQ(std::string(f.date, 4), std::string(c.d, 4));
        EXPECT_EQ(std::string(f.time, 4), std::string(c.t, 4));
    }
    // Each zero after the point is one decimal, as the export writes them.
    struct {
        const char* text;
        int style, decimals;
    } numbers[] = {{"($#,##0.00)", 2, 2}, {"0.0%", 3, 1}, {"0.000E+00", 1, 3},
                   {"(#,##0)", 4, 0},     {"(0)", 0, 0},  {"0.0000000000", 0, 6}};
    for (const auto& c : numbers) {
        SCALE_RCD s{};
        // The two top bits are set beforehand and must survive the parse. The style and decimals
        // start at zero, so what is read back from them comes from the text.
        s.numFmt = 0xC000 | 0x1F80;
        PmlProj_ParseNumberFmt(&s, c.text);
        EXPECT_EQ(s.numFmt & 7, c.style) << c.text;
        EXPECT_EQ((s.numFmt >> 3) & 0xF, c.decimals) << c.text;
        EXPECT_EQ(s.numFmt & 0xC000, 0xC000);
        std::string back;
        ExpJob_NumberPicture(nullptr, &s, &back);
        // Ten zeros are cut to six decimals, so that picture cannot be written back as it was. The
        // shorter ones must come back character for character.
        if (c.decimals < 6) EXPECT_EQ(back, c.text);
    }
}

TEST_F(PmlProject, ScalesMergeAndPlainWrittenScalesBecomeUndefOpen) {
    CPmlFile* f = NewFile();
    ASSERT_EQ(f->InsertScale("Open A", 2, 1), 0);
    ASSERT_EQ(f->SetScWrittenAns(1, 0, 0, nullptr, 0), 0);
    ASSERT_EQ(f->InsertScale("Open B", 2, 2), 0);
    ASSERT_EQ(f->SetScWrittenAns(2, 0, 0, nullptr, 0), 0);
    ASSERT_EQ(f->InsertScale("Names", 2, 3), 0);
    ASSERT_EQ(f->SetScWrittenAns(3, 2, 0, nullptr, 0), 0);
    // Scales 4 and 5 agree in name, box count and labels, so they must end as one project scale.
    for (int n : {4, 5}) {
        ASSERT_EQ(f->InsertScale("Yes/No", 3, n), 0);
        ASSERT_EQ(f->SetScChkBoxRqd(n, 2, 0, 0, 0), 0);
        ASSERT_EQ(f->SetScBoxLabelRqd(n, 1, "Yes", 0), 0);
        ASSERT_EQ(f->SetScBoxLabelRqd(n, 2, "No", 0), 0);
    }
    SCALE_LIST* list = nullptr;
    Scale_CreateList(&list);
    Scale_AddBuiltIns(list, 0x10, 0);
    const int before = list->count;
    // Indexed by the scale's number in the file, which starts at 1, so entry 0 is not looked at.
    int16_t map[kPmlScaleMapSize] = {};
    ASSERT_EQ(PmlProj_ConvertScales(f, list, map), 0);
    EXPECT_EQ(map[1], map[2]);
    EXPECT_STREQ(Scale_GetRecord(list, map[1])->name, "Undef Open");
    EXPECT_EQ(map[3], 2); // answer kind 2 without pattern or filter: project scale 2
    EXPECT_EQ(map[4], map[5]);
    // Five file scales add only two: one "Undef Open" for scales 1 and 2, and one "Yes/No" for
    // scales 4 and 5. Scale 3 uses a scale already in the list.
    EXPECT_EQ(list->count, before + 2);
    Scale_FreeList(&list);
}

TEST_F(PmlProject, FileWithoutQuestionnairesGetsTheDefaultOne) {
    CPmlFile* f = NewFile();
    ASSERT_EQ(f->InsertScale("Rate", 4, 1), 0);
    ASSERT_EQ(f->SetScRatingRqd(1, 1, 5, 0), 0);
    ASSERT_EQ(f->InsertScale("Amount", 6, 2), 0);
    ASSERT_EQ(f->SetScNumberFmt(2, "0.00%"), 0);
    // Field 1 uses scale 2 and field 2 uses scale 1. The crossed order shows that questions follow
    // the fields and not the scales.
    ASSERT_EQ(f->InsertField(2, "Share", 1, nullptr), 0);
    ASSERT_EQ(f->InsertField(1, "Service", 2, nullptr), 0);
    SaveFile("plain.pm3");
    ASSERT_EQ(OpenAsProject("plain.pm3"), 0);
    QST_STORE* s = Qst_ProjectStore();
    ASSERT_EQ(Qst_Count(s), 2);
    // No field had a question text: the report labels stand in.
    EXPECT_STREQ(Qst_GetText(Qst_Get(s, 1), 0, 1), "Share");
    EXPECT_STREQ(Qst_GetText(Qst_Get(s, 2), 0, 1), "Service");
    EXPECT_EQ((Qst_GetScale(s, 1)->numFmt >> 3) & 0xF, 2);
    ASSERT_EQ(Proj_CountQstnrs(Docs()), 1);
    DOCUMENT* d = Proj_GetDoc(Docs(), 1);
    // The file has no tiles, so the default questionnaire gets one for each question, in question
    // order.
    ASSERT_EQ(d->body->count, 2);
    TILE_REF r;
    Tile_GetRef(d->body, &r, 1, s);
    EXPECT_EQ(Tile_GetKind(&r), TILE_KIND_QST);
    EXPECT_EQ(Tile_GetQstNum(&r), 1);
    Tile_GetRef(d->body, &r, 2, s);
    EXPECT_EQ(Tile_GetKind(&r), TILE_KIND_QST_BOXES); // a rating
    EXPECT_EQ(Tile_GetQstNum(&r), 2);
}

TEST_F(PmlProject, TileWidthsAndTexts) {
    CPmlFile* f = NewFile();
    ASSERT_EQ(f->InsertScale("Rate", 4, 1), 0);
    ASSERT_EQ(f->SetScRatingRqd(1, 1, 5, 0), 0);
    ASSERT_EQ(f->InsertField(1, "Service", 1, nullptr), 0);
    ASSERT_EQ(f->SetFldQuestionText(1, "How was the service?"), 0);
    ASSERT_EQ(f->InsertField(1, "Food", 2, nullptr), 0);
    ASSERT_EQ(f->InsertQstnr("Visit", 2, 1), 0);
    ASSERT_EQ(f->InsertTileField(1, 1, 1, 1), 0);
    // The last two arguments are the beside flag and the width: 0 and 28800 here, 1 and 5000 for
    // the second tile.
    ASSERT_EQ(f->SetTiPosition(1, 1, 0, 28800), 0);
    ASSERT_EQ(f->InsertTileField(1, 2, 1, 2), 0);
    ASSERT_EQ(f->SetTiPosition(1, 2, 1, 5000), 0);
    SaveFile("widths.pm3");
    ASSERT_EQ(OpenAsProject("widths.pm3"), 0);
    DOCUMENT* d = Proj_GetDoc(Docs(), 1);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "Visit");
    ASSERT_EQ(d->body->count, 2);
    TILE_REF a, b;
    Tile_GetRef(d->body, &a, 1, Qst_ProjectStore());
    Tile_GetRef(d->body, &b, 2, Qst_ProjectStore());
    // The first tile must not take over the 28800 from the file, while the second keeps its 5000
    // exactly.
    EXPECT_NE(Tile_GetWidth(&a), 28800);
    EXPECT_EQ(Tile_GetWidth(&b), 5000);
    EXPECT_EQ(Tile_GetBeside(&b), 1);
    // Field 1 has a question text, so the report label "Service" does not stand in for it.
    EXPECT_STREQ(Qst_GetText(Qst_Get(Qst_ProjectStore(), 1), 0, 1), "How was the service?");
}

TEST_F(PmlProject, BadFilesLeaveNoProject) {
    // A date FORMAT with both parts and no "|".
    CPmlFile* f = NewFile();
    ASSERT_EQ(f->InsertScale("When", 5, 1), 0);
    ASSERT_EQ(f->SetScDateTimeRqd(1, 0, 1, 1), 0);
    ASSERT_EQ(f->SetScDateTimeFmt(1, "mm/dd/yyyy hh:mm"), 0);
    ASSERT_EQ(f->InsertField(1, "Visit", 1, nullptr), 0);
    SaveFile("nobar.pm3");
    EXPECT_NE(OpenAsProject("nobar.pm3"), 0);
    // The failed open leaves nothing open: there is no question store, not even a partly filled
    // one, the tagged file's slot is null and no error is pending.
    EXPECT_EQ(Qst_ProjectStore(), nullptr);
    EXPECT_EQ(*Proj_GetPmlFile(), nullptr);
    EXPECT_EQ(TopError(), 0);

    // Not a tagged file at all.
    ASSERT_TRUE(pbase::WriteFileAtomic(Path("junk.pm3"), "not a tagged file"));
    // The result must be positive, which also tells this failure from the -1 of a cancelled open.
    EXPECT_GT(OpenAsProject("junk.pm3"), 0);
    EXPECT_EQ(*Proj_GetPmlFile(), nullptr);
}

TEST_F(PmlProject, UntypedWrittenQuestionsAreClassifiedOrTheOpenCancelled) {
    CPmlFile* f = NewFile();
    ASSERT_EQ(f->InsertScale("Open", 2, 1), 0);
    ASSERT_EQ(f->SetScWrittenAns(1, 0, 0, nullptr, 0), 0);
    ASSERT_EQ(f->InsertField(1, "Comment", 1, nullptr), 0);
    ASSERT_EQ(f->InsertField(1, "Name", 2, nullptr), 0);
    SaveFile("open.pm3");
    {
        // Without the dialog the open fails rather than keep untyped
        // questions.
        PROJFILE_HOOKS h = ProjFile_Hooks();
        h.askWrittenTypes = nullptr;
        ProjFile_SetHooks(&h);
        pui::testing::Script s;
        EXPECT_GT(OpenAsProject("open.pm3"), 0);
        EXPECT_TRUE(s.Shown().empty());
        // The index reaches back from the newest error to the first one: with three on the stack
        // it is 1 - 3 = -2.
        EXPECT_EQ(mu.ErrStat_GetErr(1 - mu.ErrStat_HowMany()), 0xD011);
        mu.ErrStat_Clear(3);
        // The hook is global, so it is put back here for the two opens below that need the dialog.
        h.askWrittenTypes = OpenType_AskTypes;
        ProjFile_SetHooks(&h);
    }
    EXPECT_EQ(Qst_ProjectStore(), nullptr);
    {
        pui::testing::Script s;
        s.Press(COpenTypeDlg::kTemplate, pui::kIdCancel);
        EXPECT_EQ(OpenAsProject("open.pm3"), -1);
        EXPECT_EQ(s.Shown().size(), 1u); // the dialog, and no message after it
    }
    EXPECT_EQ(Qst_ProjectStore(), nullptr);
    {
        pui::testing::Script s;
        // The first OK comes while row 2 is still empty, which raises the message box answered at
        // the end of this chain. The dialog stays open, and the second OK closes it.
        s.Dialog(COpenTypeDlg::kTemplate, [](pui::TopWnd& w) {
             auto* g = static_cast<pui::GridCtl*>(&w.AsDialog()->Item(COpenTypeDlg::kGrid));
             g->SetValue(1, 2, "Unique/Long");
             w.Press(pui::kIdOk); // the second row has no type yet
             g->SetValue(2, 2, "Single");
             w.Press(pui::kIdOk);
         }).MsgBox(pui::kIdOk);
        ASSERT_EQ(OpenAsProject("open.pm3"), 0);
    }
    QST_STORE* st = Qst_ProjectStore();
    // Both questions started on the same file scale and now have different answer kinds, so each
    // must have been given a scale to suit its choice.
    EXPECT_EQ((Qst_GetScale(st, 1)->flags >> 7) & 0xF, 3u);
    EXPECT_EQ((Qst_GetScale(st, 2)->flags >> 7) & 0xF, 1u);
    for (int n = 1; n <= st->scales->count; ++n)
        EXPECT_STRNE(st->scales->recs[n - 1].name, "Undef Open");
}

TEST_F(PmlProject, ImportModeBuildsSeparateStructures) {
    CPmlFile* f = NewFile();
    ASSERT_EQ(f->InsertScale("Rate", 4, 1), 0);
    ASSERT_EQ(f->SetScRatingRqd(1, 1, 5, 0), 0);
    ASSERT_EQ(f->InsertField(1, "Service", 1, nullptr), 0);
    SaveFile("import.pm3");
    const int projectQuestions = Qst_Count(Qst_ProjectStore());
    CPmlFile* src = nullptr;
    CreatePmlFileObject(&src);
    ASSERT_EQ(PmlProj_OpenSource(Path("import.pm3").c_str(), src), 0);
    QST_STORE* store = nullptr;
    DOC_LIST* docs = nullptr;
    // Without a place for the store the build is refused with 0xD005. The error is cleared so that
    // the proper call starts with an empty stack.
    EXPECT_EQ(PmlProj_Build(nullptr, src, 1, nullptr, &docs), int(0xD005));
    mu.ErrStat_Clear(3);
    ASSERT_EQ(PmlProj_Build(nullptr, src, 1, &store, &docs), 0);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(Qst_Count(store), 1);
    // The open project must have as many questions as before, since an import build goes into the
    // store passed in.
    EXPECT_EQ(Qst_Count(Qst_ProjectStore()), projectQuestions);
    int count = 0;
    const int16_t* toField = PmlProj_QstToFieldMap(&count);
    // One question gives a count of 2, because the map is indexed by question number and entry 0
    // is counted too.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(toField[1], 1);
    // The scale list is taken off the store and freed by its own call. With the pointer cleared,
    // Qst_FreeStore cannot reach it.
    SCALE_LIST* scales = store->scales;
    store->scales = nullptr;
    Qst_FreeStore(&store);
    Scale_FreeList(&scales);
    Proj_FreeDocList(&docs);
    FreePmlFileObject(&src);
}

} // namespace
