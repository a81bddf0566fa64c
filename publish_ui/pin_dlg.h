// Make PIN File (dialog 1358): a PIN file from new random PINs, a word list,
// a comma- or tab-delimited file or the project's answers, written with a
// backup of the file it replaces or merged into it; and the question asked
// before an existing file is replaced (dialog 1449).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"
#include "questionnaire/qst_pwd.h"

namespace pbase {
class File;
}

// The note shown before the first Make PIN request of a program run: false
// when the user cancelled it (the request is dropped). Later calls say true
// without asking.
bool MakePin_NoteOnce(pui::Wnd* parent);
void MakePin_ResetNote(); // the run starts again (tests)

// The writer of the new file's content; tests put a failing one in.
extern int (*MakePin_WriteList)(const PWD_QST* list, pbase::File* out);

class CMakePinFile : public pui::Dialog {
public:
    explicit CMakePinFile(pui::Wnd* parent = nullptr);
    ~CMakePinFile() override;

    // Before DoModal: structure 0 one field, 1 unique first field (ID first
    // as given), 2 unique combination. Two fields start from the
    // comma-delimited source, one field from new PINs.
    void PresetStructure(int structure, int idFirst);
    // After DoModal: the written file's path (empty after Cancel), the
    // structure 0 to 2 and, for structure 1, the ID-first flag.
    void GetResult(std::string* path, int* structure, int* idFirst) const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;

private:
    enum class Source { Fill, WordList, Delimited, Database };
    void ChooseSource(Source s, char separator);
    void ShowControls();
    void ShowFormSelControls();
    void FillQuestionLists();
    void FillColumnLists();
    void FillScaleList();
    void FillFormSels();
    void UpdateAvailable();
    void SetInputBrowse();
    void Browse(int edit, bool output);
    int Structure() const { return int((list_.flags >> 9) & 3); }
    // The run of OK: 0 success, -1 a quiet stop, 1 a failure already shown.
    int Run();
    int Fail(const std::string& reason, bool withPath);

    PWD_QST list_;
    Source source_ = Source::Fill;
    bool idFirst_ = false;
    bool allForms_ = true;
    int16_t formSel_ = 0;
    int16_t matchScale_ = 0;
    int16_t patternDigits_ = 0;
    int32_t available_ = 0;
    int16_t doneQst_ = 0;
    bool transferDone_ = false;
    bool pagesQst_ = false;
    int16_t pinQst_ = 0, secondQst_ = 0, thirdQst_ = 0;
    int16_t pinCol_ = 0, secondCol_ = 0, thirdCol_ = 0;
    std::string output_;
    std::string inputExt_, inputFilter_;
    bool pathRead_ = false;
    bool filling_ = false;
};

class CConfirmPinFile : public pui::Dialog {
public:
    CConfirmPinFile(const std::string* target, pui::Wnd* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    const std::string* target_;
};
