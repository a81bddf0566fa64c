#include "app/zoom_dlg.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "platform/ui/ui.h"
#include "project/doclist.h"
#include "render/view_zoom.h"

DOCUMENT* View_ZoomDoc() {
    DOC_LIST* l = App_DocList();
    if (!l) return nullptr;
    if (App_IsAnsEntryOpen()) return Proj_GetEntryDoc(l);
    return l->activeDoc > 0 ? Proj_GetDoc(l, l->activeDoc) : nullptr;
}

namespace {

// The current zoom in percent. A document whose view has not applied its
// zoom yet shows the percentage its stored setting names (full size for the
// settings that fit the view).
int CurrentPercent(const DOCUMENT* d) {
    if (d->zoomFactor > 0) return int(d->zoomFactor * 100);
    if (d->zoom == 1) return 160;
    if (d->zoom >= 25 && d->zoom <= 200) return d->zoom;
    return 100;
}

} // namespace

bool CZoomTo::OnInitDialog() {
    doc_ = View_ZoomDoc();
    if (doc_) {
        const int percent = CurrentPercent(doc_);
        char text[64];
        std::snprintf(text, sizeof text, "%d", percent);
        SetItemText(2642, text);
        std::snprintf(text, sizeof text, "(Allows 25-200%%; currently at %d%%)", percent);
        SetItemText(2643, text);
    } else {
        EnableItem(2642, false);
        SetItemText(2643, "No document to zoom");
    }
    return true;
}

void CZoomTo::OnOK() {
    if (!doc_) return;
    const std::string text = GetItemText(2642).substr(0, 20);
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < 25 || v > 200) {
        pui::MessageBox(this, "Zoom must be 25 to 200 percent", "Custom Zoom", pui::kMbIconWarning);
        return;
    }
    View_StepZoom(doc_, int(v));
    EndDialog(pui::kIdOk);
}
