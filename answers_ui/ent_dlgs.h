// The modal dialogs of an answer-entry session: Fill with PINs (1335),
// Protect Answers (1375), Questionnaire for New Forms (1395), Answer Spell
// Check Range (1396) and the answer mismatch box (1015).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

class CProxSpell;
struct ENTRY_SESSION;
struct QST_RCD;
struct SCALE_RCD;

// Fills the empty answers of a PIN question in every form with unique
// random PINs. On OK it has filled and saved the forms.
class CDEntFillPwd : public pui::Dialog {
public:
    CDEntFillPwd(pui::Wnd* parent, ENTRY_SESSION* s);
    int16_t qst = 0;
    int16_t pinKind = 0; // 2 PIN4, 3 PIN5, -d d digits, 0 none
    const char* pattern = nullptr;
    int32_t literals = 0; // the pattern has literal characters
    int32_t canFill = 0;
    // The pool of PINs of the selected scale (exact for up to 49 digits).
    double pool = 0;

    void FillQuestionList();
    void ShowPoolInfo();
    // Fills the forms; the stop text (empty when all went well) and the
    // first file or program error code through code.
    std::string Fill(int* code);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    ENTRY_SESSION* s_;
};

// Edits bits 4 to 7 of the entry options. 1 when any changed.
class CDEntProtect : public pui::Dialog {
public:
    explicit CDEntProtect(pui::Wnd* parent);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

// The questionnaire for new forms: the chosen document number, 0 on
// Cancel; choice 1 "Next" (save the new form, step to a new one), 2 "This".
class CNewFormQstnr : public pui::Dialog {
public:
    CNewFormQstnr(pui::Wnd* parent, ENTRY_SESSION* s);
    int32_t hasAnswers = 0;
    int32_t choice = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    // Cancel gives 0: the Cancel code would read as questionnaire 2.
    void OnCancel() override { EndDialog(0); }

private:
    ENTRY_SESSION* s_;
    bool isNew_ = false;
};

// The spell check's range, written into the session.
class CDEntSpell : public pui::Dialog {
public:
    CDEntSpell(pui::Wnd* parent, ENTRY_SESSION* s);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    ENTRY_SESSION* s_;
};

// "Answer Entry Mismatch": Correct gives kIdOk, Ignore 0.
class CAnsErr : public pui::Dialog {
public:
    explicit CAnsErr(pui::Wnd* parent);
    int code = 0;
    const QST_RCD* question = nullptr;
    const SCALE_RCD* scale = nullptr;
    std::string typed;
    // The box's text for the fields above.
    std::string Text() const;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
};

// The answer spell check over the session's range (Lexwarden's CProxSpell
// over the installed dictionaries): the written answers and Other texts of
// the range's forms, protected, voided and deleted forms passed over;
// corrections are stored as answers and the saved position becomes current
// again. 0, or an error code (after Ent_FileError).
int Ent_RunSpellCheck(ENTRY_SESSION* s, pui::Wnd* parent);
// A spell-check session over the program's lexicons, set up from the
// spelling options; null when the dictionaries could not be opened (after
// saying so). The caller frees *ignPath (a heap text) after Destroy.
CProxSpell* Ent_OpenSpeller(pui::Wnd* parent, char** ignPath);
// Checks the formatted text in buf (size bytes) word by word, each unknown
// word offered in the spell-check dialog (1397, with that caption unless it
// is empty; where heads the text shown). Corrections are made in buf.
enum : int { kSpellEdited = 1, kSpellCancelled = 2 };
int Ent_SpellText(CProxSpell* sp, pui::Wnd* parent, const std::string& caption,
                  const std::string& where, char* buf, int size);
// The spell check command: the range dialog, then the check.
void Ent_SpellCheckCmd(ENTRY_SESSION* s, pui::Wnd* parent);
// The lexicon folder of the program (with its trailing '/').
std::string Ent_LexiconFolder();
void Ent_SetLexiconFolder(const std::string& folder);
