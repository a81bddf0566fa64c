/*
 * Builds a small six-question project, fills it with forms and runs export jobs on it. SetUp adds
 * the questions and saves the project. AddForms turns sample answers into numbered texts for
 * AddFormTexts, which writes them to a session file that the next save merges. Export jobs come
 * from NewJob, go through Run and stay in the jobs list until TearDown frees them. The question
 * numbers used throughout depend on the order in which SetUp adds the scales.
 */
#include "export_fixture.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>

#include "answers/sdf.h"
#include "interchange/exp_map.h"
#include "project/projhist.h"
#include "project/project.h"
#include "project/sdfile.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"

// The progress object is copied in the initializer list, before Initialize and StartFP change it,
// so the destructor can put it back.
CancelAfterFirstForm::CancelAfterFirstForm() : progress_(*Proj_GetFileProgress()) {
    if (const WINS_SYSTEM* now = Wins_GetSystem()) {
        saved_ = *now;
        had_ = true;
    }
    WINS_SYSTEM sys{};
    // The lambda captures nothing, so it fetches the progress object on each message. A report at
    // value 1 passes; one at 2 or more cancels.
    sys.SendMessage = [](MV_HWND, uint32_t msg, uintptr_t, intptr_t) -> intptr_t {
        FILE_PROGRESS* fp = Proj_GetFileProgress();
        if (msg == MV_WM_PROGRESS && fp->CanCancel() && fp->m_nValue >= 2) fp->Cancel();
        return 0;
    };
    sys.LoadCursor = [](MV_HINSTANCE, const char*) {
        // Only the address matters: it serves as a cursor handle that is not null.
        static int cursor;
        return MV_HCURSOR(&cursor);
    };
    sys.SetCursor = [](MV_HCURSOR c) { return c; };
    Wins_SetSystem(&sys);
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    fp->Initialize(&window_);
    fp->StartFP(&window_, 1, "File Export", "", "");
    fp->AllowCancel(1);
}

CancelAfterFirstForm::~CancelAfterFirstForm() {
    // The run ends while the substitute window system is still installed; only then do the old
    // progress object and system return. Null goes back if no system was set before.
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    fp->EndFP();
    *fp = progress_;
    Wins_SetSystem(had_ ? &saved_ : nullptr);
}

void ExportTest::SetUp() {
    AnsTest::SetUp();
    InstallSdfHooks();
    const int rating = AddScale(SC_RATING, [](SCALE_RCD& s) {
        s.rateMin = 1;
        s.rateMax = 5;
        s.flags |= kScHasNa;
    });
    const int written = AddScale(SC_WRITTEN, [](SCALE_RCD& s) { s.flags |= 0x180; });
    const int boxes = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) {
        s.boxCount = 3;
        s.boxes->flags |= kBoxMulti | kBoxOther;
    });
    const int number = AddScale(SC_NUMBERS);
    const int date = AddScale(SC_DATETIME, [](SCALE_RCD& s) {
        const char fmt[4] = {'/', 'd', 'a', 'i'}; // month/day/year
        std::memcpy(s.dtFmt.date, fmt, 4);
        s.dtFmt.time[0] = 0;
    });
    // Clears the eight bits from bit 6 up and stores the rank count there: 3 << 6 is 0xC0. The
    // other rank flags stay.
    const int rank = AddScale(
        SC_RANK, [](SCALE_RCD& s) { s.rankFlags = (s.rankFlags & ~(0xFFu << 6)) | (3u << 6); });
    // Adding in this order makes rating question 1 and rank question 6, the numbers AddForms and
    // ExportDelimited use.
    for (int sc : {rating, written, boxes, number, date, rank})
        ASSERT_GT(AddQst(sc), 0);
    Qst_Get(Qst_ProjectStore(), 2)->options |= QST_OPT_MULTILINE;
    project = Path("poll.zq5");
    pui::testing::Script s;
    ASSERT_EQ(Save(project), 1);
}

void ExportTest::TearDown() {
    for (EXP_JOB* j : jobs) {
        ExpJob_Free(j);
        mu.ShoFree(&j);
    }
    Proj_CloseSessionDataFile(0);
    Sdf_SetWriteHooks(nullptr);
    AnsTest::TearDown();
}

void ExportTest::AddForms(const std::vector<FormAnswers>& forms) {
    std::vector<FormTexts> texts;
    for (const FormAnswers& f : forms) {
        texts.emplace_back();
        const struct {
            int q, p;
            const char* text;
        } parts[] = {{1, 0, f.rating}, {2, 0, f.written}, {3, 0, f.boxes}, {3, 1, f.other},
                     {4, 0, f.number}, {5, 0, f.date},    {6, 0, f.rank}};
        // A null text adds no entry, but the form itself was already added, so a form without
        // answers still counts.
        for (const auto& a : parts)
            if (a.text) texts.back().push_back({a.q, a.p, a.text});
    }
    AddFormTexts(texts);
}

// Call this on a project without forms: the last check compares the project's whole form count
// with this batch alone.
void ExportTest::AddFormTexts(const std::vector<FormTexts>& forms) {
    {
        // The answer layout takes in questions added since the last save.
        pui::testing::Script s;
        ASSERT_EQ(Save(project), 1);
    }
    const std::string sde = Path("Tmp0.sde");
    ASSERT_EQ(Proj_WriteSurveyDataFile(Proj_Get(), nullptr, SDF_KIND_SESSION, sde.c_str(), 0,
                                       nullptr, nullptr),
              0);
    SURVEY_DATA_FILE* file = nullptr;
    int damaged = 0;
    ASSERT_EQ(Ans_SdfOpen(nullptr, sde.c_str(), 2, &file, &damaged, nullptr, nullptr), 0);
    for (const FormTexts& f : forms) {
        ASSERT_EQ(Ans_SdfLoadForm(file, file->formCount + 1, 1, ""), 0);
        for (const AnsText& a : f) {
            // The flag follows the question's scale, not the part, so the Other text of question 3
            // passes 0.
            const int written = Scale_Kind(Qst_GetScale(Qst_ProjectStore(), a.q)) == SC_WRITTEN;
            EXPECT_EQ(Ans_SdfSetAnsText(file, a.q, a.part, 1, a.text.c_str(), written, 1, 1), 0)
                << "question " << a.q << " part " << a.part << ": " << a.text;
        }
        ASSERT_EQ(Ans_SdfWriteForm(file), 0);
    }
    *Proj_GetSessionDataFile() = file;
    // The session file now belongs to the project, so this save can merge its forms; TearDown
    // closes it.
    pui::testing::Script s;
    ASSERT_EQ(Save(project), 1);
    ASSERT_EQ(Ans_GetFormCount(), int(forms.size()));
}

EXP_JOB* ExportTest::NewJob(int kind, const std::string& target, const char* kindName) {
    EXP_JOB* job = nullptr;
    ExpJob_New(&job, kind, nullptr);
    if (!job) return nullptr;
    // Listed before any further setup, so TearDown frees the job and callers must not.
    jobs.push_back(job);
    job->kindName = kindName;
    ExpJob_SetTargetPath(job, target.c_str());
    job->working.flags |= EXP_MAP_IN_USE;
    return job;
}

int ExportTest::Run(EXP_JOB* job, int test) {
    const char* context = nullptr;
    const char* name = nullptr;
    pui::testing::Script s;
    return ExpJob_Run(job, nullptr, test, &context, &name);
}

std::string ExportTest::ExportDelimited(bool tab, const std::string& name) {
    const std::string out = Path(name);
    EXP_JOB* job =
        NewJob(EXP_KIND_TEXT, out, tab ? "Tab-Delimited ASCII" : "Comma-Separated ASCII");
    EXP_MAP& m = job->working;
    void* h = nullptr;
    mu.ShoAlloc(&h, 4 * 8);
    m.flds = static_cast<EXP_FLD*>(h);
    m.fldCount = 8;
    // Each pair is a question and a part, with -1 for the form number. The part goes into the low
    // bits of the flags, so {3, 1} selects question 3's Other text.
    const int16_t qs[8][2] = {{-1, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 0}};
    for (int i = 0; i < 8; ++i)
        m.flds[i] = {qs[i][0], uint16_t(EXP_FLD_IN_USE | qs[i][1])};
    // The mask is applied last, so blank filling ends up off while the in-use flag from NewJob
    // stays.
    m.flags = (m.flags | EXP_MAP_NAMES_RECORD | (tab ? EXP_MAP_TAB : 0)) & ~EXP_MAP_BLANK_EMPTY;
    m.nameSet = -1;
    EXPECT_EQ(Run(job), 0);
    return out;
}

std::string ExportTest::Log(const EXP_JOB* job) const {
    return job->log.pText ? job->log.pText : "";
}

std::string ExportTest::ReadText(const std::string& path) const {
    const std::vector<uint8_t> b = Read(path);
    return std::string(b.begin(), b.end());
}

// Dot names are left out unless they contain "tmp", so a leftover ".x.tmp" shows up while ".x"
// does not. The list is sorted because readdir promises no order, and is empty if the folder can't
// be opened.
std::vector<std::string> ExportTest::FolderEntries() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || std::string(e->d_name).find("tmp") != std::string::npos)
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

int ExportTest::HistoryCount() const {
    PROJ_HISTORY* h = Proj_History(Proj_Get());
    return h ? h->dataExpCount : 0;
}

// The texts cover quotes, a comma, a line break and a Windows-1252 letter. Rating "6" is one past
// the scale's maximum of 5 and stands for the n/a box, so it reads back as "na".
std::vector<FormAnswers> SampleForms() {
    return {
        {"4", "say \"hi\", ok", "1 3", "blue", "12.5", "3/4/2026", "2"},
        {"6", "line one\r\nline two", nullptr, nullptr, nullptr, nullptr, nullptr},
        {"1", "abcdefgh caf\xE9", "2", nullptr, "-3", nullptr, "1"},
    };
}
