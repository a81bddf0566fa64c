// A project with a question of every scale kind and answers for them, a
// rescale and form selects, for the rule compiler, the evaluation and the
// sample weights:
//   Q1 rating 1 to 5 (no n/a box): form n answers n % 5 + 1, none when n % 10 = 0
//   Q2 written: form 1 "ABCDEF", form 2 none, else "xyz"
//   Q3 checkboxes 1 to 6, several answers: form 1 boxes 2 and 4, form 3 none,
//      else box 1
//   Q4 checkboxes 1 and 2, one answer: forms 1-30 box 1, 31-100 box 2, later
//      forms none
//   Q5 numbers: form n answers n
//   Q6 dates and times: none (with datedForms set, form n answers day
//      1 + n % 28 of month 1 + n % 12 of 2020 + n % 3, none when n % 5 = 0:
//      the same date with its set bit clear)
//   Q7 written, several answers (pool "blue", "red"): form 1 "red; blue"
//   Q8 forced rank: none
//   Q9 (only with naOtherQst set before SetUp) checkboxes 1 and 2 with n/a and
//      Other boxes, one answer: form n answers box 1, box 2, n/a, Other by n % 4
//      (0, 1, 2, 3)
// With writtenAt4 set, form 4 answers Q2 with that text.
// Form 5 is voided. Rescale 1 maps the rating's five steps onto two outputs.
#pragma once

#include <string>

#include "answers/formsel.h"
#include "answers/formwgt.h"
#include "answers/rule.h"
#include "ans_fixture.h"

class FormSelTest : public AnsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the answers of `forms` forms (0 to any number).
    void LoadForms(int forms);
    FORM_SEL_LIST* List() { return FormSel_ProjectList(); }
    // Appends a select quietly; its number.
    int AddSel(const char* name, const char* rule, uint8_t* weights = nullptr);
    FORM_SEL* Sel(int n) { return &List()->recs[n - 1]; }
    // The compile code of a rule (the program freed).
    int32_t Compile(const char* rule);
    // One form against a rule: Rule_TestForm of the compiled rule.
    int Eval(const char* rule, int form);
    // A long-form list on Q4 with the two targets.
    uint8_t* Targets(float t1, float t2);
    void ClearErrs() { mu.ErrStat_Clear(3); }

    bool naOtherQst = false;
    bool datedForms = false;
    const char* writtenAt4 = nullptr;
    int naOther = 0;
    int rating = 0, written = 0, multi = 0, single = 0, numbers = 0, dates = 0, multiText = 0,
        rank = 0;
};
