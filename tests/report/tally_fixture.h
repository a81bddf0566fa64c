// A saved project whose answer section is built from its documented layout,
// form by form from a table of answers, for the tally engine:
//   Q1 rating 1 to 5 with an n/a box
//   Q2 checkboxes 1 to 4, several answers, with an Other box and its text
//   Q3 written (long text)
//   Q4 numbers
//   Q5 dates
//   Q6 checkboxes 1 to 3, one answer (the weighting question)
// The same forms go out as CSV for the cross-check script.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "answers/formsel.h"
#include "answers/formwgt.h"
#include "report/anslist.h"
#include "report/tally.h"
#include "report/valwalk.h"
#include "tests/answers/ans_fixture.h"

struct TallyForm {
    int status = 0;      // 0 normal, 1 voided, 2 deleted
    int rating = 0;      // 0 none, 1 to 5, 253 n/a
    int boxes = 0;       // bit k - 1 box k, bit 4 the Other box
    std::string other;   // the Other box's text
    std::string written; // empty: none
    bool hasNumber = false;
    float number = 0;
    int date = 0; // day number, 0 none
    int wbox = 0; // 0 none, 1 to 3
};

class TallyTest : public AnsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the forms as the project's answers, as after a save.
    void LoadForms(const std::vector<TallyForm>& forms);
    // 2,000 seeded forms.
    static std::vector<TallyForm> Seeded(int n, unsigned seed);
    static std::string Csv(const std::vector<TallyForm>& forms);

    TALLY_CACHE* Cache() { return Tally_ProjectCache(); }
    // The entry of a key, expected without problem or error (pinned).
    TALLY_ENTRY* Entry(const TALLY_KEY& k);
    // A single-item key of question q (rescale r), or a crosstab with col.
    static TALLY_KEY Key(int q, int col = 0, int sel = 0);
    // Appends a select with a rule and optional weights; its number.
    int AddSel(const char* rule, uint8_t* weights = nullptr);
    // Short-form weights on Q6's three boxes.
    uint8_t* Weights(float w1, float w2, float w3);

    // A rescale of a source (a scale number or a negative kind) with its
    // mapping table (no answer, n/a, Other, then each input); output n is
    // labelled "Bin n" with legend "Bn" and worth n / 2. Its number.
    int AddRescale(int16_t source, int inputs, const std::vector<uint8_t>& map, int outputs,
                   int valueKind);
    // Number bins of Q4's answers by the edges, output k bin k ("Bin k").
    int AddNumberRescale(const std::vector<float>& edges, int valueKind);
    // The figures tests/data/tally_check.py counts from a CSV (args after
    // the file's name), by name.
    static std::map<std::string, double> RunScript(const std::string& csv,
                                                   const std::string& args = "");
    // The forms loaded, written as the script's CSV and counted by it.
    std::map<std::string, double> LoadAndCount(const std::vector<TallyForm>& forms,
                                               const std::string& args = "");
    // A question group of a kind over the items (each through its rescale,
    // 0 none), named name; its number.
    int AddItemGroup(int kind, const std::vector<ITEM_REF>& refs,
                     const std::vector<int>& rescales = {}, const char* name = "Group");
    static ITEM_REF GroupRef(int n) { return ITEM_REF(ITEM_REF_QGROUP | n); }
    // The figures of the statistics and the question groups of the
    // seeded forms, named as tests/data/tally_check.py names them.
    void PutStatFigures(std::map<std::string, double>& got);

    int rating = 0, boxes = 0, written = 0, number = 0, date = 0, wbox = 0; // scales
    const std::vector<TallyForm>* loaded = nullptr;
};
