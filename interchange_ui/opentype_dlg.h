// Dialog 1165: the answer types of written questions that a converted 2.0
// file or a tagged survey file leaves untyped (interchange/opentype.h).
// Prepare (mode) keeps the mode (masked with 0x70: 0x20 and 0x30 a 2.0 or
// old-generation file, 0x40 a current tagged file) and gives 1 when some
// question of the store needs a type (OpenType_Untyped). On OK every listed
// question moves to the first written scale of its chosen sub-kind
// (OpenType_Apply).
#pragma once

#include <vector>

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"

struct QST_STORE;

class COpenTypeDlg : public pui::Dialog {
public:
    enum : int {
        kTemplate = 1165,
        kGrid = 3476,
        kNote = 3477,
        kHelp = 9,
        kHelpTopic = 514,
    };
    // store: the questions to classify (the project's when null).
    explicit COpenTypeDlg(pui::Wnd* parent = nullptr, QST_STORE* store = nullptr);
    int Prepare(int mode);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QST_STORE* Store() const;
    QST_STORE* store_;
    int mode_ = 0;
    std::vector<int> questions_;
    CDlgGridCntl grid_;
};

// The project file's askWrittenTypes (PROJFILE_HOOKS): runs the dialog over
// the store (the project's when null) when some question needs a type; 0
// when the user cancelled it, else 1.
int OpenType_AskTypes(void* window, QST_STORE* store, int mode);
