// Dialog 1480 "Publish Questionnaire as XML": the options of the XML
// publish. The caller sets selectedOnly to 1 when the document has selected
// body tiles (only then is "Selected" offered); on OK the three results
// hold the choice (XMLPUB_...), whether only the selected tiles are written
// and whether they are grouped by pages.
#pragma once

#include "platform/ui/dialog.h"

class CXmlPubQst : public pui::Dialog {
public:
    enum : int {
        kTemplate = 1480,
        kDescriptions = 5342,
        kSamples = 5343,
        kFull = 5326,
        kTranslation = 5344,
        kAll = 5327,
        kSelected = 5328,
        kByPages = 5345,
        kHelp = 5347,
    };
    explicit CXmlPubQst(pui::Wnd* parent = nullptr);

    int choice = 0;
    int selectedOnly = 0;
    int byPages = 0;

    // Reads the radio buttons into choice; with set, also sets "By Pages"
    // for the choice (off for samples and full definitions, on otherwise).
    void UpdateChoice(bool set);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
