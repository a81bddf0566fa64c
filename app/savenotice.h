// The two notices that belong to saving: the File Save Notice (dialog 1338)
// that a save shows when questionnaire edits changed scales so that stored
// answers are adjusted while the file is written, and the timed reminder to
// save (dialog 1406).
#pragma once

#include "platform/ui/ui.h"

#include <string>

class CFileDataWarn : public pui::Dialog {
public:
    explicit CFileDataWarn(pui::Wnd* parent);
    // The list of adjustments shown in the read-only field 3716.
    std::string adjustments;

protected:
    bool OnInitDialog() override;
};

// 1 when no notice is needed (the project's answer database has no answer
// to adjust); otherwise 0, and the dialog keeps the text of the adjustments.
int CFileDataWarn_NoNotice(CFileDataWarn* dlg);
// The notice before a save: true to go on (no notice needed, or OK).
bool App_AskFileDataWarn(pui::Wnd* parent);

// "Save Now" is OK, "Wait" is Cancel; Help shows topic 295.
class CTimedSave : public pui::Dialog {
public:
    explicit CTimedSave(pui::Wnd* parent) : Dialog(1406, parent) { SetHelpTopic(295); }
};
