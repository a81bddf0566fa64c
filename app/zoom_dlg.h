// The "Custom Zoom" dialog (template 1220): a zoom of 25 to 200 percent for
// the active document, or the answer-entry document while answer entry is
// open.
#pragma once

#include "platform/ui/dialog.h"

struct DOCUMENT;

class CZoomTo : public pui::Dialog {
public:
    explicit CZoomTo(pui::Wnd* parent) : Dialog(1220, parent) {}

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    DOCUMENT* doc_ = nullptr;
};

// The document the zoom commands work on: the answer-entry document while
// answer entry is open, else the active document; null when there is none.
DOCUMENT* View_ZoomDoc();
