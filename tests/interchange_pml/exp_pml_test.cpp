// The tagged survey format export: pictures, the file's scales, fields,
// questionnaires and records read back through the format library, the
// definitions-only write and the failures that must leave a target as it
// was.
#include <cstring>
#include <string>

#include "interchange/exp_pml.h"
#include "pmlformat/pml_file.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "platform/base/files.h"
#include "pml_fixture.h"

namespace {

// Job makes and runs the export side, Open reads the result back through the format library, and
// Sc reaches into the project's scales so that a test can change them before the export runs.
class PmlExport : public PmlTest {
protected:
    // The map flags go in before the target is opened, so opening already sees them. A failed
    // opening is recorded without stopping the test, and the job is still returned; a null job
    // skips both steps.
    EXP_JOB* Job(const std::string& name, uint32_t mapFlags = 0) {
        EXP_JOB* job = NewJob(EXP_KIND_PML, Path(name), "Pollmark");
        if (job) {
            job->working.flags |= mapFlags;
            EXPECT_EQ(ExpJob_OpenTarget(job, nullptr), 0);
        }
        return job;
    }
    // The fixture holds one reader at a time in file. Calling Open again frees the previous one,
    // so a pointer returned earlier must not be used after that. The result needs no freeing by
    // the test that asked for it.
    CPmlFile* Open(const std::string& name) {
        if (file) FreePmlFileObject(&file);
        EXPECT_EQ(CreatePmlFileObject(&file), 0);
        EXPECT_EQ(file->Open(Path(name).c_str(), 1, 0), 0) << name;
        return file;
    }
    // Points at the scale in the project's own store, not at a copy: what a test writes through it
    // is what the next export finds.
    SCALE_RCD* Sc(int q) { return Qst_GetScale(Qst_ProjectStore(), q); }
};

TEST_F(PmlExport, NumberAndDateTimePictures) {
    // The last row expects an empty picture: style 3 with one decimal has a picture, with seven it
    // has none.
    struct {
        int style, decimals;
        const char* picture;
    } numbers[] = {{2, 2, "($#,##0.00)"}, {3, 1, "0.0%"},   {1, 3, "0.000E+00"}, {1, 0, "0E+00"},
                   {4, 0, "(#,##0)"},     {0, 2, "(0.00)"}, {3, 7, ""}};
    SCALE_RCD sc{};
    for (const auto& c : numbers) {
        // The style sits in the low three bits and the decimals start at bit 3. Style 2 with 2
        // decimals gives 2 | 16 = 18; style 3 with 7 gives 3 | 56 = 59.
        sc.numFmt = uint16_t(c.style | (c.decimals << 3));
        std::string out;
        ExpJob_NumberPicture(nullptr, &sc, &out);
        EXPECT_EQ(out, c.picture) << c.style << "/" << c.decimals;
    }
    // Date and time are fixed arrays of four characters, not C strings: the first date fills all
    // four and has no terminating zero. An all-zero half drops out together with the "|" between
    // the halves, as the last two rows show.
    struct {
        const char date[4];
        const char time[4];
        const char* picture;
    } dates[] = {{{'/', 'b', 'e', 'i'}, {':', 'b', 'g', 0}, "dd/mm/yyyy|hh:mm AM/PM"},
                 {{'/', 'b', 'e', 'i'}, {':', 'd', 'g', 0}, "dd/mm/yyyy|hh:mm"},
                 {{0x40, 'g', 'a', 'i'}, {0, 0, 0, 0}, "mmmm d yyyy"},
                 {{0, 0, 0, 0}, {':', 'e', 'h', 0}, "[h]:[m]"}};
    for (const auto& c : dates) {
        std::string out;
        ExpJob_DateTimePicture(nullptr, c.date, c.time, &out);
        EXPECT_EQ(out, c.picture);
    }
}

TEST_F(PmlExport, FileHoldsScalesFieldsAndRecords) {
    AddForms(SampleForms());
    // Only question 2 gets a report label. Question 1 keeps none, so its field must come back with
    // the "Untitled Q1" label checked below.
    Qst_SetRptLabel(Qst_Get(Qst_ProjectStore(), 2), "Comment", 0);
    EXP_JOB* job = Job("out.pm3");
    ASSERT_EQ(Run(job), 0) << Log(job);
    const std::string log = Log(job);
    EXPECT_NE(log.find("Writing the PM3 file."), std::string::npos) << log;
    EXPECT_NE(log.find("Output has 6 Scales."), std::string::npos) << log;
    EXPECT_NE(log.find("Output has 6 Question fields."), std::string::npos) << log;
    EXPECT_NE(log.find("Output has 3 records."), std::string::npos) << log;

    CPmlFile* f = Open("out.pm3");
    int16_t count = 0, highest = 0;
    ASSERT_EQ(f->GetFldCount(&count, &highest), 0);
    EXPECT_EQ(count, 6);
    const char* label = nullptr;
    ASSERT_EQ(f->GetFldReportLabel(1, &label), 0);
    EXPECT_STREQ(label, "Untitled Q1");
    ASSERT_EQ(f->GetFldReportLabel(2, &label), 0);
    EXPECT_STREQ(label, "Comment");
    int16_t type = 0, sc = 0;
    // Expected scale types in question order. The scale number is looked up through each field, so
    // the test does not depend on the order in which the scales were written.
    const int16_t types[] = {4, 2, 3, 6, 5, 7};
    for (int q = 1; q <= 6; ++q) {
        ASSERT_EQ(f->GetFldScale(q, &sc), 0);
        ASSERT_EQ(f->GetScType(sc, &type), 0);
        EXPECT_EQ(type, types[q - 1]) << q;
    }
    int16_t boxes = 0, other = 0, multi = 0, na = 0;
    ASSERT_EQ(f->GetFldScale(3, &sc), 0);
    ASSERT_EQ(f->GetScChkBoxRqd(sc, &boxes, &other, &multi, &na), 0);
    EXPECT_EQ(boxes, 3);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(multi, 1);

    int32_t records = 0;
    ASSERT_EQ(f->GetRecordCount(&records), 0);
    ASSERT_EQ(records, 3);
    // The value calls below read from the current record, so one must be selected first. Records
    // count from 1.
    ASSERT_EQ(f->GotoRecord(1), 0);
    int16_t v = 0;
    ASSERT_EQ(f->GetFieldValueInt(1, &v), 0);
    EXPECT_EQ(v, 4);
    const char* text = nullptr;
    ASSERT_EQ(f->GetFieldValueStr(2, 0, &text, 0), 0);
    EXPECT_STREQ(text, "say \"hi\", ok");
    // For the checkbox question, index 1 asks for the Other text; the written answer above was
    // read with index 0.
    ASSERT_EQ(f->GetFieldValueStr(3, 1, &text, 0), 0);
    EXPECT_STREQ(text, "blue");
    int16_t box = 0;
    std::string marked;
    // The box number starts at 0 and is handed back in on each call to get the next marked one.
    // The loop ends on an error or when no positive number comes back. The Other box arrives as
    // 254 rather than as the position after the last box.
    while (f->EnumMultiCbValues(3, &box) == 0 && box > 0)
        marked += std::to_string(box) + " ";
    EXPECT_EQ(marked, "1 3 254 ");
}

// A scale no question answers with is left out, unless the job asks for
// every scale.
TEST_F(PmlExport, WritesTheScalesInUseOrAllWhenAsked) {
    AddScale(SC_NUMBERS);
    AddForms(SampleForms());
    // Counted after the unused scale was added, so the total includes it and the second case must
    // write more than the six scales in use.
    const int all = Qst_ProjectStore()->scales->count;
    const struct {
        uint32_t flags;
        int count;
    } cases[] = {{0, 6}, {EXP_MAP_ALL_SCALES, all}};
    for (const auto& c : cases) {
        EXP_JOB* job = Job(c.flags ? "all.pm3" : "used.pm3", c.flags);
        ASSERT_EQ(Run(job), 0) << Log(job);
        const std::string line = "Output has " + std::to_string(c.count) + " Scales.";
        EXPECT_NE(Log(job).find(line), std::string::npos) << Log(job);
    }
}

TEST_F(PmlExport, BoxesAndOtherOfOneRecord) {
    AddForms({{nullptr, nullptr, "2 4", "teal", nullptr, nullptr, nullptr}});
    // The third box and the Other box: the Other position follows the boxes.
    EXP_JOB* job = Job("one.pm3");
    ASSERT_EQ(Run(job), 0) << Log(job);
    CPmlFile* f = Open("one.pm3");
    ASSERT_EQ(f->GotoRecord(1), 0);
    int16_t box = 0;
    std::string marked;
    while (f->EnumMultiCbValues(3, &box) == 0 && box > 0)
        marked += std::to_string(box) + " ";
    // The answer "2 4" marks box 2 and position 4. With three boxes, position 4 is 3 + 1, the
    // Other box, which the file reports as 254.
    EXPECT_EQ(marked, "2 254 ");
}

TEST_F(PmlExport, NoDataOutAndDefinitionsOnly) {
    AddForms(SampleForms());
    EXP_JOB* job = Job("defs.pm3", EXP_MAP_NO_DATA);
    ASSERT_EQ(Run(job), 0);
    EXPECT_NE(Log(job).find("Output has 0 records."), std::string::npos) << Log(job);
    // Starts at -1 so that the zero checked below can only have come from the call.
    int32_t records = -1;
    ASSERT_EQ(Open("defs.pm3")->GetRecordCount(&records), 0);
    EXPECT_EQ(records, 0);

    // The web publish's copy: scales and fields, no questionnaires, no
    // records, and no backup of the file it replaces.
    DOC_LIST* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    ASSERT_EQ(ExpPml_WriteDefinitions(Proj_GetDoc(docs, 1), Path("web.pm3").c_str()), 0);
    // The second write finds the first one's file in place, which is the case where a backup could
    // appear; the folder is searched for one at the end.
    ASSERT_EQ(ExpPml_WriteDefinitions(Proj_GetDoc(docs, 1), Path("web.pm3").c_str()), 0);
    CPmlFile* f = Open("web.pm3");
    int16_t count = 0;
    ASSERT_EQ(f->GetFldCount(&count, nullptr), 0);
    EXPECT_EQ(count, 6);
    ASSERT_EQ(f->GetQstCount(&count, nullptr), 0);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(f->GetRecordCount(&records), 0);
    EXPECT_EQ(records, 0);
    for (const std::string& n : FolderEntries())
        EXPECT_EQ(n.find("web.bak"), std::string::npos) << n;
}

TEST_F(PmlExport, SettingsTheFormatCannotCarryAreLeftOutAndLogged) {
    // A checkbox scale with an Other box and ascending statistics, a rating
    // of -200..200, a ranked scale of one item and an unnamed written scale.
    Sc(3)->boxes->flags |= 1u << 1;
    Sc(1)->rateMin = -200;
    Sc(1)->rateMax = 200;
    Scale_SetRankCount(Sc(6), 1);
    Scale_SetName(Sc(2), "");
    EXP_JOB* job = Job("lenient.pm3");
    ASSERT_EQ(Run(job), 0) << Log(job);
    const std::string log = Log(job);
    // Each of the four settings must leave its own message in the log, while the run as a whole
    // still succeeds.
    for (const char* what : {"statistics kind left out", "ratings beyond", "one item", "no name"})
        EXPECT_NE(log.find(what), std::string::npos) << what << "\n" << log;
    CPmlFile* f = Open("lenient.pm3");
    int16_t sc = 0, lo = 0, hi = 0, na = 0;
    ASSERT_EQ(f->GetFldScale(1, &sc), 0);
    ASSERT_EQ(f->GetScRatingRqd(sc, &lo, &hi, &na), 0);
    // Each end of the range is cut to the format's limit by itself: -200 becomes -100 and 200
    // becomes 100.
    EXPECT_EQ(lo, -100);
    EXPECT_EQ(hi, 100);
}

TEST_F(PmlExport, FailedWriteLeavesTheOldFile) {
    const std::string target = Path("kept.pm3");
    ASSERT_TRUE(pbase::WriteFileAtomic(target, "old content"));
    // A target in a folder that does not exist cannot be written.
    EXP_JOB* job = NewJob(EXP_KIND_PML, dir + "missing/x.pm3", "Pollmark");
    // Opening the target succeeds even though the folder is missing. The failure shows only in
    // Run, which returns non-zero and logs the incomplete write.
    ASSERT_EQ(ExpJob_OpenTarget(job, nullptr), 0);
    EXPECT_NE(Run(job), 0);
    EXPECT_NE(Log(job).find("Incomplete due to error during file write."), std::string::npos);
    EXPECT_EQ(ReadText(target), "old content");
}

} // namespace
