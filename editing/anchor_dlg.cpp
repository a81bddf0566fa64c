/*
 * Edits the anchor of the selected page graphic on a working copy, so that closing the dialog
 * without OK leaves the tile as it was. Edit_CanAnchorGraphic holds the tests for offering the
 * command. OnInitDialog takes the copy from the graphic's own anchor, else from the remembered
 * callout settings, else from a new record; OnOK stores it on the tile. Confirming with the
 * callout line shown also updates the remembered settings, which outlive the dialog.
 */
#include "editing/anchor_dlg.h"

#include <cmath>
#include <cstdio>

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "editing/edit_ops.h"
#include "editing/edit_util.h"
#include "platform/base/runstate.h"
#include "platform/ui/seam.h"
#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/pagearr.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_store.h"
#include "render/gfx_layout.h"
#include "render/view_zoom.h"
#include "tiles/tile_access.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_file.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_select.h"

using namespace projutil;
using namespace editutil;

namespace {

constexpr int kHelpTopic = 43;
const char* const kEndStyles[] = {"Plain", "Arrow", "Dot"};

// The process-wide callout settings (line kind, weight, both end styles).
TILE_ANCHOR* g_remembered = nullptr;
// Exists for its initializer, which registers the forget function so that the remembered record is
// freed together with the other run state.
[[maybe_unused]] const bool g_rememberedForgets = pbase::RunState_OnForget(Anchor_ForgetRemembered);

DOCUMENT* ActiveDoc(DOC_LIST* l) {
    return l && l->activeDoc >= 1 ? Proj_GetDoc(l, l->activeDoc) : nullptr;
}

// Nulls the caller's pointer after freeing, so a second call does nothing. OnDestroy and the
// destructor both rely on that.
void FreeAnchor(TILE_ANCHOR** a) {
    if (!*a) return;
    void* h = *a;
    U()->ShoFree(&h);
    *a = nullptr;
}

// Reads a three-bit end style; values 3 to 7 become 0 because the result is used as an index into
// the three entries of kEndStyles. For flags 0x48, shifts 3 and 6 both give 1, the arrow.
int EndStyle(uint32_t flags, int shift) {
    const int s = int((flags >> shift) & 7);
    return s <= 2 ? s : 0;
}

} // namespace

// The record stays owned here, so the pointer is dead once Anchor_ForgetRemembered has run.
const TILE_ANCHOR* Anchor_Remembered() {
    return g_remembered;
}

void Anchor_ForgetRemembered() {
    FreeAnchor(&g_remembered);
}

// With quick set the answer rests on the document and the selection alone; otherwise the graphic
// itself is looked up and tested too.
int Edit_CanAnchorGraphic(DOC_LIST* l, int quick) {
    DOCUMENT* d = ActiveDoc(l);
    if (!d || d->viewMode != 1 || Doc_WebSettings(d)) return 0;
    if (Doc_Kind(d) == DOC_RPT && Proj_IsChanged(1)) return 0;
    if (!DocWin_IsViewReady(l->activeDoc)) return 0;
    if (Doc_Kind(d) == DOC_RPT ? LockedR() : LockedQ()) return 0;
    TILE_LIST* pg = d->pageGraphics;
    int mode = 0;
    if (!pg || pg->selCount != 1 || (Tile_GetNthSel(pg, 1, &mode, nullptr), mode != 0)) return 0;
    if (!d->body || d->body->count < 1) return 0;
    if (quick) return 1;
    TILE_REF ref;
    if (!Tile_GetRef(pg, &ref, pg->sel[0], Qst_ProjectStore()) || !ref.pageGraphic) return 0;
    const TILE_PAGE_GRAPHIC* g = ref.pageGraphic;
    // An existing anchor can be edited wherever its graphic stands. The tests below, for a placed,
    // non-automatic graphic that meets the view, concern graphics that have no anchor yet.
    if (g->anchor) return 1;
    if (g->pos.page <= 0 || Tile_ReadAutoType(&ref)) return 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    Doc_PageBoxToView(d, &left, &top, &right, &bottom, g->pos.page, g->pos.left, g->pos.top,
                      g->pos.right, g->pos.bottom);
    return Doc_ViewRectMeets(d, TILE_RECT{left, top, right, bottom}) ? 1 : 0;
}

CAnchorDlg::~CAnchorDlg() {
    FreeWork();
}

void CAnchorDlg::FreeWork() {
    FreeAnchor(&work);
}

void CAnchorDlg::OnDestroy() {
    FreeWork();
}

bool CAnchorDlg::OnInitDialog() {
    DOC_LIST* l = Docs();
    doc = ActiveDoc(l);
    int mode = 0;
    graphic = doc && doc->pageGraphics ? Tile_GetNthSel(doc->pageGraphics, 1, &mode, nullptr) : 0;
    if (!graphic || !Tile_GetRef(doc->pageGraphics, &ref, graphic, Qst_ProjectStore()) ||
        !ref.pageGraphic) {
        EndDialog(0);
        return true;
    }
    if (ref.pageGraphic->anchor)
        Tile_CopyAnchor(ref.pageGraphic->anchor, &work);
    else if (g_remembered)
        Tile_CopyAnchor(g_remembered, &work);
    // Also covers a copy that produced no record.
    if (!work) Tile_NewAnchor(&work);
    if (!work) {
        EndDialog(0);
        return true;
    }
    // Set even when the copy came from the remembered settings, since those carry a style but no
    // point for this graphic.
    if (!ref.pageGraphic->anchor) work->flags |= ANCHOR_NEW;
    On(pui::Notify::Clicked, 4400, [this] { Remove(); });
    if (Gfx_Kind(&ref.pageGraphic->graphic) != GFX_TEXT) {
        // Only text graphics draw a callout line.
        work->flags &= ~ANCHOR_LINE_MASK;
        // The line controls are never filled for such a graphic. OnOK finds line kind 0 and so
        // does not read them.
        for (int id : {4398, 4401, 4399, 4402, 4396, 4403, 4397})
            ShowItem(id, false);
        return true;
    }
    const bool line = (work->flags & ANCHOR_LINE_MASK) == 1;
    CheckItem(4398, line ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%.f", work->lineWeight * 0.05);
    SetItemText(4399, text);
    for (int id : {4396, 4397}) {
        pui::Control& c = Item(id);
        for (const char* s : kEndStyles)
            c.AddString(s);
    }
    Item(4396).SetCurSel(EndStyle(work->flags, ANCHOR_CALLOUT_SHIFT));
    Item(4397).SetCurSel(EndStyle(work->flags, ANCHOR_END_SHIFT));
    EnableLine(line);
    // The line kind goes into the working copy at once, while the weight and end styles wait for
    // OnOK.
    On(pui::Notify::Clicked, 4398, [this] {
        const bool on = IsItemChecked(4398) != 0;
        work->flags = (work->flags & ~ANCHOR_LINE_MASK) | (on ? 1u : 0u);
        EnableLine(on);
    });
    return true;
}

void CAnchorDlg::EnableLine(bool on) {
    for (int id : {4399, 4396, 4397})
        EnableItem(id, on);
}

void CAnchorDlg::OnOK() {
    if (!work || !doc) return EndDialog(0);
    const bool line = (work->flags & ANCHOR_LINE_MASK) == 1;
    if (line) {
        const float points = Scale_ParseNumber(GetItemText(4399).substr(0, 20).c_str());
        // Written as a negated comparison so that a value that is not a number is refused as well.
        if (points == Scale_NoValue() || !(points >= 0.1f) || points > 36.0f) {
            pui::MessageBox(this, "Line weight must be between 0.1 and 36 points.", "Anchor",
                            pui::kMbIconWarning);
            GotoItem(4399);
            return;
        }
        // Weights are stored in twentieths of a point: 1.5 points becomes 30, and the upper limit
        // of 36 becomes 720, well inside 16 bits.
        work->lineWeight = int16_t(std::lround(points * 20.0));
        // A list without a selection counts as entry 0, the plain end; a negative index would
        // spill into the other flag bits.
        const int callout = std::max(0, Item(4396).GetCurSel());
        const int end = std::max(0, Item(4397).GetCurSel());
        work->flags = (work->flags & ~((7u << ANCHOR_CALLOUT_SHIFT) | (7u << ANCHOR_END_SHIFT))) |
                      (uint32_t(callout) << ANCHOR_CALLOUT_SHIFT) |
                      (uint32_t(end) << ANCHOR_END_SHIFT);
    }
    // The undo step is pushed before the tile is touched.
    Undo_Push(Undo_GetStack(), "Anchor Edit");
    Tile_GetRef(doc->pageGraphics, &ref, graphic, Qst_ProjectStore());
    Tile_SetAnchor(&ref, work);
    Tile_SetUpdFlags(&ref, 1, 1);
    Undo_MarkChanged(Undo_GetStack(), KIND_DOC);
    View_InvalidateDoc(doc, doc->owner, nullptr);
    if (line) {
        if (!g_remembered) Tile_NewAnchor(&g_remembered);
        if (g_remembered) {
            // Just the line kind and the two end styles are carried over, so the ANCHOR_NEW bit of
            // this graphic does not reach the remembered record.
            const uint32_t keep =
                (7u << ANCHOR_CALLOUT_SHIFT) | (7u << ANCHOR_END_SHIFT) | ANCHOR_LINE_MASK;
            g_remembered->flags = (g_remembered->flags & ~keep) | (work->flags & keep);
            g_remembered->lineWeight = work->lineWeight;
        }
    }
    Proj_SetChanged(4);
    // 1 tells the caller that the anchor point still has to be placed.
    EndDialog((work->flags & ANCHOR_NEW) ? 1 : 0);
}

// Acts at once on the tile, without waiting for OK, and leaves the remembered settings alone.
void CAnchorDlg::Remove() {
    if (!doc) return EndDialog(0);
    Tile_GetRef(doc->pageGraphics, &ref, graphic, Qst_ProjectStore());
    Tile_SetAnchor(&ref, nullptr);
    Tile_SetUpdFlags(&ref, 1, 1);
    Tile_InvalidateFrame(&ref, nullptr, doc->owner, 0);
    Proj_SetChanged(4);
    EndDialog(0);
}

void CAnchorDlg::OnHelp() {
    App_HelpTopic(kHelpTopic);
}
