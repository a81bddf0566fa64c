// Survey data files: the session file of answer entry (its records, index,
// damaged spots and forms), its merge into the project at a save, and the
// recovery of a left-over session file.
#include <cstring>
#include <string>

#include "ans_fixture.h"
#include "answers/sdf.h"
#include "platform/base/codec.h"
#include "pmlformat/pml_uid.h"
#include "project/doclist.h"
#include "project/project.h"
#include "project/projfile.h"
#include "project/rcdio.h"
#include "project/sdfile.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"

namespace {

// Adds the bytes from `from` up to but not including `to`, wrapping at 32 bits. The tests compare
// it with the sums stored in the file, and use it to make a patched header or record valid again.
uint32_t Sum(const Bytes& b, size_t from, size_t to) {
    uint32_t s = 0;
    for (size_t i = from; i < to; ++i)
        s += b[i];
    return s;
}

// Each test starts from a saved project of four questions without forms. Begin writes the session
// file and opens it, Add puts forms into it, and Reopen reads it back from disk, so what Text and
// Rating then return has gone through the file and its index.
class SdfFile : public AnsTest {
protected:
    void SetUp() override {
        AnsTest::SetUp();
        InstallSdfHooks();
        // Rating, written, a checkbox scale with n/a and Other, a number.
        rating = AddScale(SC_RATING, [](SCALE_RCD& s) {
            s.rateMin = 1;
            s.rateMax = 5;
        });
        const int written = AddScale(SC_WRITTEN);
        const int boxes = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) {
            // The flag goes on the first of the three boxes, so box 1 is Other. The n/a box counts
            // after the three, which is why a test ticks it with "4".
            s.boxCount = 3;
            s.flags |= kScHasNa;
            s.boxes->flags |= kBoxOther;
        });
        const int number = AddScale(SC_NUMBERS);
        ASSERT_EQ(AddQst(rating), 1);
        ASSERT_EQ(AddQst(written), 2);
        ASSERT_EQ(AddQst(boxes), 3);
        ASSERT_EQ(AddQst(number), 4);
        project = Path("poll.zq5");
        pui::testing::Script s;
        // The project has to be on disk before a session: the merge tests save to this path again
        // and open it from there.
        ASSERT_EQ(Save(project), 1);
        sde = Path("Tmp0.sde");
    }
    void TearDown() override {
        // The test's own file is closed first, then one handed to the project, and the hooks go
        // before the base fixture takes the project down. The 0 leaves the file on disk.
        if (file) Ans_SdfClose(&file, 0);
        Proj_CloseSessionDataFile(0);
        Sdf_SetWriteHooks(nullptr);
        AnsTest::TearDown();
    }

    // The session file of the project as it is, opened for entry.
    void Begin() {
        ASSERT_EQ(Proj_WriteSurveyDataFile(Proj_Get(), nullptr, SDF_KIND_SESSION, sde.c_str(), 0,
                                           nullptr, nullptr),
                  0);
        Reopen();
    }
    // Type 2 opens the file for entry against the project. Type 1 reads it as an import and also
    // hands back its questions and documents, which the test must release with FreeImported before
    // it opens another import. An open file is closed first, and the count of damaged spots starts
    // again at 0.
    void Reopen(int type = 2) {
        if (file) Ans_SdfClose(&file, 0);
        damaged = 0;
        ASSERT_EQ(Ans_SdfOpen(nullptr, sde.c_str(), type, &file, &damaged,
                              type == 1 ? &qst : nullptr, type == 1 ? &docs : nullptr),
                  0);
    }
    // A new form (or form n) with answers for questions 1 and 2, saved.
    void Add(const char* rate, const char* text, int n = 0) {
        // With n = 0 the form number is one past the file's count. A given n loads that form
        // again, and writing it appends a second record under the same number.
        ASSERT_EQ(Ans_SdfLoadForm(file, n ? n : file->formCount + 1, 1, ""), 0);
        if (rate) EXPECT_EQ(Ans_SdfSetAnsText(file, 1, 0, 1, rate, 0, 0, 0), 0);
        // A null text leaves the question alone. An empty text is passed on and gives -1, since no
        // answer is stored for it.
        if (text) EXPECT_EQ(Ans_SdfSetAnsText(file, 2, 0, 1, text, 0, 0, 0), *text ? 0 : -1);
        ASSERT_EQ(Ans_SdfWriteForm(file), 0);
    }
    std::string Text(int n) {
        uint8_t v[kAnsValueSize] = {};
        if (Ans_SdfReadField(file, 2, 0, n, v) != 0) return "(none)";
        // The value of a written answer is a pointer to its text, not the text itself, so the
        // pointer is copied out of the byte buffer.
        const char* t = nullptr;
        std::memcpy(&t, v, sizeof t);
        return t;
    }
    int Rating(int n) {
        // Ratings are stored in tenths as 16-bit numbers: "5" reads back as 50. An unanswered
        // question gives -1.
        uint8_t v[kAnsValueSize] = {};
        return Ans_SdfReadField(file, 1, 0, n, v) == 0 ? pbase::LoadI16(v) : -1;
    }
    void FreeImported() {
        if (qst) {
            // The scale list is freed apart from the store, so its pointer is taken before
            // Qst_FreeStore clears qst.
            SCALE_LIST* scales = qst->scales;
            Qst_FreeStore(&qst);
            if (scales) Scale_FreeList(&scales);
        }
        if (docs) Proj_FreeDocList(&docs);
    }

    int rating = 0;
    std::string project, sde;
    // Owned by the test until it is put into the project's session slot. The test then sets it to
    // null, so that TearDown does not close it a second time.
    SURVEY_DATA_FILE* file = nullptr;
    QST_STORE* qst = nullptr;
    DOC_LIST* docs = nullptr;
    int damaged = 0;
};

TEST_F(SdfFile, FormsAreAppendedAsRecordsAndTheLaterRecordOfANumberCounts) {
    Begin();
    // Begin already leaves a preload form in the file, so the walk over the records starts at this
    // size and meets only the four written below.
    const size_t start = Read(sde).size();
    Add("2", "red");
    Add("3", "");
    Add("5", "blue", 1); // form 1 saved again
    ASSERT_EQ(Ans_SdfLoadForm(file, 3, 1, ""), 0);
    ASSERT_EQ(Ans_SdfSetFormStatus(file, 1), 0);
    ASSERT_EQ(Ans_SdfWriteForm(file), 0);
    const Bytes b = Read(sde);
    // The header: 432 bytes, its sum over the record, revision 5001.
    EXPECT_EQ(b[0], 0xB0);
    EXPECT_EQ(b[1], 0x01);
    // The sum lies right behind the 2-byte length and the 432 header bytes, at 2 + 432 = 434, and
    // covers the length too.
    EXPECT_EQ(pbase::LoadU32(&b[434]), Sum(b, 0, 434));
    EXPECT_EQ(pbase::LoadI32(&b[2 + 332]), 5001);
    // Each record: its head, its length, the sum of what comes before.
    size_t at = start;
    std::vector<int32_t> lengths;
    while (at < b.size()) {
        EXPECT_EQ(pbase::LoadU16(&b[at]), 20);
        EXPECT_EQ(pbase::LoadU32(&b[at + 2]), 0x12345678u);
        const int32_t l = pbase::LoadI32(&b[at + 6]);
        // Must stop the test here: a length of 0 would keep the loop on the same spot, and one
        // below 4 would put the sum before the record.
        ASSERT_GE(l, 30);
        EXPECT_EQ(pbase::LoadU32(&b[at + size_t(l) - 4]), Sum(b, at, at + size_t(l) - 4));
        lengths.push_back(l);
        at += size_t(l);
    }
    ASSERT_EQ(lengths.size(), 4u);
    EXPECT_EQ(lengths[3], 62);             // the voided form: its header alone
    EXPECT_EQ(lengths[1] + 4, lengths[0]); // "red" and its zero; no text takes nothing

    Reopen();
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(file->formCount, 3);
    EXPECT_EQ(Text(1), "blue");
    // Form 1 was first saved as "red" with rating 2. The record appended last wins, so the rating
    // is 50 and not 20.
    EXPECT_EQ(Rating(1), 50);
    EXPECT_EQ(Text(2), "(none)");
    EXPECT_EQ(Rating(2), 30);
    // Voiding a form leaves it in the count, but its record carries no answers to read.
    EXPECT_EQ(Rating(3), -1);
    EXPECT_EQ(Ans_GetFormStatus(3), 1);
    // Read through the map as at the merge, the same.
    ASSERT_EQ(Ans_SdfBeginMerge(file), 0);
    EXPECT_EQ(Text(1), "blue");
    EXPECT_EQ(Text(2), "(none)");
    EXPECT_EQ(Rating(3), -1);
}

TEST_F(SdfFile, DamagedSpotsAreSkippedAndTheFormsAroundThemRead) {
    Begin();
    Add("1", "one");
    Add("2", "two");
    Add("4", "four");
    ASSERT_EQ(Ans_SdfClose(&file, 0), 0);
    const Bytes good = Read(sde);
    const size_t end = good.size();
    // Find the records.
    std::vector<size_t> at;
    // Looks at every byte offset for the 20 and the mark behind it. Six bytes are read at p, hence
    // the bound p + 6.
    for (size_t p = 0; p + 6 <= end; ++p)
        if (pbase::LoadU16(&good[p]) == 20 && pbase::LoadU32(&good[p + 2]) == 0x12345678u)
            at.push_back(p);
    // With the preload form at at[0], at[n] is the record of form n; the cases below rely on this.
    ASSERT_EQ(at.size(), 4u); // the preload form and three forms
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        int damagedSpots;
        bool cut; // the file ends inside a record
        std::vector<std::string> texts;
    } cases[] = {
        {"the last record cut short",
         [&] { return Bytes(good.begin(), good.end() - 5); },
         1,
         true,
         {"one", "two", "(none)"}},
        {"the file cut inside the last record's head",
         [&] { return Bytes(good.begin(), good.begin() + long(at[3]) + 10); },
         1,
         true,
         {"one", "two", "(none)"}},
        {"a record head with a length below 30",
         [&] {
             Bytes b = good;
             // The length of form 2's record becomes 12, so it can't lead to the next record. The
             // reader has to find form 3 by its own head.
             pbase::StoreI32(&b[at[2] + 6], 12);
             return b;
         },
         1,
         false,
         {"one", "(none)", "four"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(sde, c.make());
        for (int type : {1, 2}) {
            Reopen(type);
            // Damage is reported through the count and the cut flag only; neither opening the file
            // nor reading a lost form leaves an error on the stack.
            EXPECT_EQ(TopError(), 0);
            EXPECT_EQ(damaged, c.damagedSpots);
            EXPECT_EQ(file->cut, c.cut);
            for (int n = 1; n <= 3; ++n)
                EXPECT_EQ(Text(n), c.texts[size_t(n - 1)]) << n << " " << type;
            EXPECT_EQ(TopError(), 0) << type;
            Ans_SdfClose(&file, 0);
            FreeImported();
        }
    }
}

TEST_F(SdfFile, GarbageBetweenTwoRecordsIsOneDamagedSpot) {
    Begin();
    Add("1", "one");
    ASSERT_EQ(Ans_SdfClose(&file, 0), 0);
    // A write that went down torn, then the next form behind it.
    Bytes b = Read(sde);
    // The bytes begin like a record head but differ at the fifth, and they end in the first three
    // bytes of another head. The search must give up both false starts and still find the real
    // head right behind them.
    b.insert(b.end(), {0x14, 0x00, 0x78, 0x56, 0x99, 1, 2, 3, 4, 5, 6, 7, 0x14, 0x00, 0x78});
    Write(sde, b);
    Reopen();
    // Opened with one good form, the file takes this one as form 2 and appends it after the
    // garbage.
    Add("2", "two");
    for (int type : {2, 1}) {
        Reopen(type);
        EXPECT_EQ(damaged, 1);
        EXPECT_EQ(Text(1), "one");
        EXPECT_EQ(Text(2), "two");
        Ans_SdfClose(&file, 0);
        FreeImported();
    }
}

TEST_F(SdfFile, FormsBeyondTheIndexWindowAreFoundByScanningAgain) {
    Begin();
    Add("1", nullptr);
    ASSERT_EQ(Ans_SdfClose(&file, 0), 0);
    // Copies of the form's record (it holds no text position) for forms 1
    // to 1300, form n rated 1 + n % 5, then form 3 once more rated 5.
    const Bytes b = Read(sde);
    // The header holds at 24 the position of the first record, the preload form. Adding that
    // record's length gives r, the record of form 1, and the check below makes sure that it ends
    // the file.
    const size_t first = size_t(pbase::LoadI32(&b[2 + 24]));
    const size_t r = first + size_t(pbase::LoadI32(&b[first + 6]));
    const size_t l = size_t(pbase::LoadI32(&b[r + 6]));
    ASSERT_EQ(r + l, b.size());
    Bytes out(b.begin(), b.begin() + long(r));
    auto append = [&](int n, int rating) {
        Bytes rec(b.begin() + long(r), b.end());
        pbase::StoreI32(&rec[10], n);
        pbase::StoreI16(&rec[22 + 36], int16_t(rating));
        // The sum comes last because it covers the number and the rating just changed; it leaves
        // out its own four bytes.
        pbase::StoreU32(&rec[l - 4], Sum(rec, 0, l - 4));
        out.insert(out.end(), rec.begin(), rec.end());
    };
    const int forms = 1300;
    for (int n = 1; n <= forms; ++n)
        append(n, 10 * (1 + n % 5));
    // Form 3 was rated 10 * (1 + 3) = 40 in the loop. This record lies behind all 1300 others, so
    // a reader that stops at the first match would return 40.
    append(3, 50);
    Write(sde, out);
    for (int type : {2, 1}) {
        Reopen(type);
        EXPECT_EQ(damaged, 0);
        EXPECT_EQ(file->formCount, forms);
        // The index stays within its capacity whatever the number of forms, so reading a form
        // outside it means another scan.
        EXPECT_LE(file->index.size(), size_t(kSdfIndexCapacity));
        // Up, across the window and back down.
        for (int n : {1, 2, 3, 700, 1299, 1300, 999, 4, 640, 3})
            EXPECT_EQ(Rating(n), n == 3 ? 50 : 10 * (1 + n % 5)) << n << " " << type;
        Ans_SdfClose(&file, 0);
        FreeImported();
    }
}

TEST_F(SdfFile, ASessionFileOfOtherFormsIsRefusedAndOnlyAnEmptyOneIsErased) {
    Begin();
    // The 1 asks for the file to be erased, which happens only when no form was saved in it; the
    // second close below keeps the file with one form.
    ASSERT_EQ(Ans_SdfClose(&file, 1), 0);
    EXPECT_FALSE(pbase::FileExists(sde));
    Begin();
    Add("1", "kept");
    ASSERT_EQ(Ans_SdfClose(&file, 1), 0);
    EXPECT_TRUE(pbase::FileExists(sde));
    // The header's form count (0) is not the project's any more.
    Ans_ProjectDb()->formCount = 5;
    damaged = 0;
    EXPECT_EQ(Ans_SdfOpen(nullptr, sde.c_str(), 2, &file, &damaged, nullptr, nullptr), 3);
    // A refused open leaves nothing behind: no file, no open type, and the project as the source
    // of answers again.
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(Ans_SdfOpenType(), 0);
    EXPECT_EQ(Ans_GetSourceMode(), 1);
    Ans_ProjectDb()->formCount = 0;
    EXPECT_EQ(Ans_SdfOpen(nullptr, Path("none.sde").c_str(), 2, &file, &damaged, nullptr, nullptr),
              15);
}

TEST_F(SdfFile, NewFormsCountOnFromTheLastFormsAutoIncrementValue) {
    Proj_PrefsRecord()->autoNumberQuestion = 4;
    Begin();
    auto number = [&](int n) {
        uint8_t v[kAnsValueSize] = {};
        Ans_SdfReadField(file, 4, 0, n, v);
        float f = 0;
        std::memcpy(&f, v, 4);
        return f;
    };
    ASSERT_EQ(Ans_SdfLoadForm(file, 1, 1, ""), 0);
    // Form 1 has no form before it to count on from, so the question holds the no-value number,
    // not 0 or 1.
    EXPECT_EQ(number(1), Scale_NoValue());
    EXPECT_FLOAT_EQ(Scale_NoValue(), 3.500001e-38f);
    EXPECT_EQ(Ans_SdfSetAnsText(file, 4, 0, 1, "7", 0, 0, 0), 0);
    ASSERT_EQ(Ans_SdfWriteForm(file), 0);
    ASSERT_EQ(Ans_SdfLoadForm(file, 2, 1, ""), 0);
    EXPECT_EQ(number(2), 8.0f);
    // A new form's header: its questionnaire, the originator, an ID.
    uint8_t v[kAnsValueSize] = {};
    ASSERT_EQ(Ans_SdfReadField(file, 0, 0, 2, v), 0);
    EXPECT_EQ(pbase::LoadU32(v), 0x10u);
    // Copied from the last form: every question, the header kept.
    ASSERT_EQ(Ans_SdfSetAnsText(file, 1, 0, 1, "2", 0, 0, 0), 0);
    ASSERT_EQ(Ans_SdfWriteForm(file), 0);
    char id[14] = {};
    GetMorvellUID(id);
    ASSERT_EQ(Ans_SdfLoadForm(file, 3, 1, id), 0);
    ASSERT_EQ(Ans_SdfCopyFromLast(file, -1, 0), 0);
    // Form 3 shows 8, copied from form 2, and not 9, the next number in the count.
    EXPECT_EQ(number(3), 8.0f);
    ASSERT_EQ(Ans_SdfReadField(file, 1, 0, 3, v), 0);
    EXPECT_EQ(pbase::LoadI16(v), 20);
    ASSERT_EQ(Ans_SdfReadField(file, 0, 3, 3, v), 0);
    // The ID given at loading survives the copy, so two forms don't end up with the same one.
    EXPECT_STREQ(reinterpret_cast<const char*>(v), id);
    EXPECT_EQ(Ans_SdfLoadForm(file, 4, 2, ""), 0xD011); // no second questionnaire
    ClearErrors();
}

TEST_F(SdfFile, AnOtherTextSetsTheOtherBoxAndNaClearsIt) {
    Begin();
    ASSERT_EQ(Ans_SdfLoadForm(file, 1, 1, ""), 0);
    const SCALE_RCD* sc = Ans_SdfGetSlotScale(file, 3);
    ASSERT_NE(sc, nullptr);
    uint8_t v[kAnsValueSize] = {};
    // Part 1 of the question is the Other text and part 0 its boxes. No box was ticked before, so
    // the text alone must tick Other.
    EXPECT_EQ(Ans_SdfSetAnsText(file, 3, 1, 1, "cats", 0, 0, 0), 0);
    ASSERT_EQ(Ans_SdfReadField(file, 3, 0, 1, v), 0);
    EXPECT_TRUE(Scale_AnsHasOther(sc, v));
    ASSERT_EQ(Ans_SdfReadField(file, 3, 1, 1, v), 0);
    EXPECT_EQ(Ans_SdfIsFormChanged(file), 1);
    EXPECT_EQ(Ans_SdfSetAnsText(file, 3, 0, 1, "4", 0, 0, 0), 0); // the n/a box
    ASSERT_EQ(Ans_SdfReadField(file, 3, 0, 1, v), 0);
    EXPECT_TRUE(Scale_AnsIsNa(sc, v));
    // Ticking n/a takes the Other text away as well as the tick, so part 1 is unanswered again.
    EXPECT_EQ(Ans_SdfReadField(file, 3, 1, 1, v), -1);
}

TEST_F(SdfFile, SavingMergesTheSessionsFormsIntoTheProject) {
    Begin();
    Add("1", "one");
    Add("2", "two");
    Add("3", "three");
    Add("4", "four");
    ASSERT_EQ(Ans_SdfLoadForm(file, 2, 1, ""), 0);
    // Status 2 is only a mark in the session file, where the form keeps its number. The merge
    // drops it, and forms 3 and 4 become 2 and 3.
    ASSERT_EQ(Ans_SdfSetFormStatus(file, 2), 0); // deleted
    ASSERT_EQ(Ans_SdfWriteForm(file), 0);
    *Proj_GetSessionDataFile() = file;
    file = nullptr;
    ASSERT_EQ(Ans_GetSourceMode(), 2);
    ASSERT_EQ(Save(project), 1);
    EXPECT_EQ(*Proj_GetSessionDataFile(), nullptr);
    EXPECT_EQ(Ans_GetSourceMode(), 1);
    // The deleted form is gone and the later ones moved up.
    ASSERT_EQ(Ans_GetFormCount(), 3);
    const char* t = nullptr;
    std::vector<std::string> texts;
    for (int n = 1; n <= 3; ++n)
        texts.push_back(Ans_GetAnsText(2, 0, n, -1, &t) == 0 ? t : "(none)");
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "three", "four"}));

    // A second session that only adds forms keeps the first ones.
    Begin();
    // The new session starts with the project's three forms counted, so this becomes form 4.
    Add("5", "five");
    *Proj_GetSessionDataFile() = file;
    file = nullptr;
    ASSERT_EQ(Save(project), 1);
    // A session file still lying there would be offered for recovery when the project is opened.
    pbase::DeleteFile(sde);
    ASSERT_EQ(Open(project), 1);
    ASSERT_EQ(Ans_GetFormCount(), 4);
    texts.clear();
    for (int n = 1; n <= 4; ++n)
        texts.push_back(Ans_GetAnsText(2, 0, n, -1, &t) == 0 ? t : "(none)");
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "three", "four", "five"}));
    int coded = 0;
    // The coded answer is the rating itself, 5, and not the stored 50.
    EXPECT_EQ(Ans_GetCodedAns(1, 0, 4, &coded), 0);
    EXPECT_EQ(coded, 5);
}

TEST_F(SdfFile, AnExportFileTakesTheProjectsFormsNumberedInOrder) {
    Begin();
    Add("1", "one");
    Add("2", "");
    Add("3", "three");
    *Proj_GetSessionDataFile() = file;
    file = nullptr;
    ASSERT_EQ(Save(project), 1);
    const std::string out = Path("export.sde");
    ASSERT_EQ(Proj_WriteSurveyDataFile(Proj_Get(), nullptr, SDF_KIND_EXPORT, out.c_str(), 0,
                                       nullptr, nullptr),
              0);
    int spots = 0;
    ASSERT_EQ(Ans_SdfOpen(nullptr, out.c_str(), 5, &file, &spots, nullptr, nullptr), 0);
    // An export file is only written to, so the project remains the source of answers while it is
    // open.
    EXPECT_EQ(Ans_GetSourceMode(), 1);
    // The forms are taken as 3, then 1, and the file numbers them 1 and 2 in the order written.
    for (int n : {3, 1}) {
        ASSERT_EQ(Ans_SdfLoadForm(file, n, 0, nullptr), 0);
        ASSERT_EQ(Ans_SdfWriteForm(file), 0);
    }
    ASSERT_EQ(Ans_SdfClose(&file, 0), 0);
    sde = out;
    Reopen(1);
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(file->formCount, 2);
    EXPECT_EQ(Text(1), "three");
    EXPECT_EQ(Rating(1), 30);
    EXPECT_EQ(Text(2), "one");
    EXPECT_EQ(Rating(2), 10);
    Ans_SdfClose(&file, 0);
    FreeImported();
}

TEST_F(SdfFile, ALeftOverSessionFileIsOfferedAtOpenAndMerged) {
    Begin();
    Add("1", "one");
    Add("2", "two");
    ASSERT_EQ(Ans_SdfClose(&file, 0), 0);
    pui::testing::Script s;
    // The answer has to be queued before Open, which asks about the file while it runs.
    s.MsgBox(pui::kIdYes);
    ASSERT_EQ(Open(project), 1);
    ASSERT_FALSE(s.Shown().empty());
    EXPECT_NE(s.Shown()[0].text.find("Tmp0.sde"), std::string::npos);
    EXPECT_FALSE(pbase::FileExists(sde));
    ASSERT_EQ(Ans_GetFormCount(), 2);
    const char* t = nullptr;
    EXPECT_EQ(Ans_GetAnsText(2, 0, 2, -1, &t), 0);
    EXPECT_STREQ(t, "two");
}

TEST_F(SdfFile, TheHeaderAloneIsReadAndItsRevisionChecked) {
    Begin();
    ASSERT_EQ(Ans_SdfClose(&file, 0), 0);
    const Bytes good = Read(sde);
    auto withRevision = [&](int rev) {
        Bytes b = good;
        pbase::StoreI32(&b[2 + 332], rev);
        // The sum is made again, so that the revision alone decides the result.
        pbase::StoreU32(&b[434], Sum(b, 0, 434));
        return b;
    };
    Bytes badSum = good;
    badSum[2 + 100] ^= 1;
    Bytes shortRcd = good;
    // The sum is not made again here, yet the result is 12 and not the 3 of a bad sum: the length
    // decides first.
    pbase::StoreI16(&shortRcd[0], 430);
    const struct {
        const char* what;
        Bytes bytes;
        int result;
    } cases[] = {
        {"the program's own", good, 0},
        {"revision 2918", withRevision(2918), 0},
        {"revision 2917", withRevision(2917), -4},
        {"a newer program's", withRevision(5002), -4},
        {"a damaged header", badSum, 3},
        {"a header of 430 bytes", shortRcd, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(sde, c.bytes);
        uint8_t settings[392] = {}, header[432] = {};
        MV_FILETIME written{};
        EXPECT_EQ(Ans_SdfReadHeader(sde.c_str(), &written, nullptr, settings, header), c.result);
        // The settings are filled in for refused headers too, so a caller can tell which revision
        // it met.
        EXPECT_EQ(pbase::LoadI32(settings + 296), pbase::LoadI32(&c.bytes[2 + 332]));
        EXPECT_EQ(TopError(), 0);
    }
    // A session file of a newer program is refused with 12.
    Write(sde, withRevision(6000));
    EXPECT_EQ(Ans_SdfOpen(nullptr, sde.c_str(), 2, &file, &damaged, nullptr, nullptr), 12);
    EXPECT_EQ(Ans_SdfReadHeader(Path("none.sde").c_str(), nullptr, nullptr, nullptr, nullptr), 15);
    ClearErrors();
}

TEST_F(SdfFile, ListTokensStopAtSeparatorsAndTheirLength) {
    // Room for the seven characters allowed and the closing zero.
    char buf[8];
    const char* c = " 12, abc;toolongword.x";
    EXPECT_EQ(Ans_NextListToken(buf, &c, 7), 1);
    EXPECT_STREQ(buf, "12");
    EXPECT_EQ(Ans_NextListToken(buf, &c, 7), 1);
    EXPECT_STREQ(buf, "abc");
    // "toolongword" has 11 characters, more than 7, and is refused. The position still moves past
    // it, so the next call gives "x".
    EXPECT_EQ(Ans_NextListToken(buf, &c, 7), 0);
    EXPECT_EQ(Ans_NextListToken(buf, &c, 7), 1);
    EXPECT_STREQ(buf, "x");
    // At the end of the text the call still returns 1, with an empty token, so a loop over a list
    // must test the token and not the result.
    EXPECT_EQ(Ans_NextListToken(buf, &c, 7), 1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(Ans_NextListToken(nullptr, &c, 7), 0);
}

} // namespace
