// The Typewell template publish: a survey data file of kind 1 carrying the
// project's questionnaire design, from which Typewell users start new
// data-entry working files. The dialog asks for the template's path (kept in
// the document list, so saved with the project), writes the template with a
// short log, enters it in the project's publish history and shows the
// results, offering to lock questionnaire designs.
#pragma once

#include "platform/ui/ui.h"

#include <string>

struct DOC_LIST;
struct DOCUMENT;
struct PROJECT;
struct VSTR;
struct MV_FILETIME;

// Dialog "Typewell Publish".
class CTwPubDlg : public pui::Dialog {
public:
    enum : int { kTemplate = 1410, kPath = 4300, kBrowse = 4301, kPathMax = 260, kHelpTopic = 168 };
    explicit CTwPubDlg(pui::Wnd* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void Browse();
};

// Writes the template at the remembered path with its log and history entry:
// 0 or the writer's error code. Errors report with source 0xD132 (0xD003
// without a list, 0xD005 without a path or a log); nothing is done while an
// error is pending. A failed write is still entered in the history, its log
// ending with the line that says so.
int Pub_WriteTypewellTemplate(DOC_LIST* l, VSTR* log);

// The path box's text made a template name: blanks and control characters
// removed at both ends, control characters inside dropped, "\" as "/",
// and ".sdt" appended unless the name already ends in it (any case).
std::string Pub_TypewellPathOf(const std::string& typed);

// Document > Publish Questionnaire > Typewell Template, after the frame's
// checks: the dialog, modal.
void Pub_RunTypewellPublish(pui::Wnd* owner);

// The survey data file writer the publish calls (a test puts its own in
// place; null restores the project store's).
using PUB_SDF_WRITER = int (*)(PROJECT* p, void* window, int kind, const char* path, int reserved,
                               DOCUMENT* doc, MV_FILETIME* writeTime);
void Pub_SetTypewellWriter(PUB_SDF_WRITER writer);
