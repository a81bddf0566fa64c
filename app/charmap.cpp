/*
 * Lets the user pick a character and a face from a popup. The face combo sets the font of the
 * grid, the grid tracks the character under the mouse and reports a click to the dialog, and the
 * dialog stores both picks and closes with OK. Drawing and hit testing share the same layout
 * constants, so a change to one must be matched in the other.
 */
#include "app/charmap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "project/doc.h"
#include "project/doclist.h"

namespace {

// 7 rows of 32 cells hold 224 characters, codes 32 to 255. The paint loop ends at 255, so these
// three values must stay in step with it.
constexpr int kRows = 7, kCols = 32, kFirst = 32;

// A combo of the dialog as the face-list fillers of the utility object
// take it.
class ComboList : public MV_LISTCTL {
public:
    explicit ComboList(pui::Control& c) : c_(c) {}
    void ResetContent() override { c_.ResetContent(); }
    int AddString(const char* text, intptr_t data) override { return c_.AddString(text, data); }
    // Compares the first n characters of each item through StrCmpi and returns the first match, or
    // -1. Items shorter than the text are passed over.
    int FindStringPrefix(const char* text) override {
        const size_t n = std::strlen(text);
        for (int i = 0, count = c_.GetCount(); i < count; ++i) {
            const std::string item = c_.GetItemText(i);
            if (item.size() >= n && MORVELL_UTIL::StrCmpi(item.substr(0, n).c_str(), text) == 0)
                return i;
        }
        return -1;
    }
    int GetCount() override { return c_.GetCount(); }
    intptr_t GetItemData(int index) override { return c_.GetItemData(index); }
    void SetCurSel(int index) override { c_.SetCurSel(index); }

private:
    pui::Control& c_;
};

// The grid of characters.
class CCharGrid : public pui::CustomCtl {
public:
    std::string face = "Liberation Sans";
    // The character under the mouse; 0, which HitTest returns outside the grid, means none.
    int hot = 0;

    pui::Rect Grid() const {
        pui::Rect r = ClientRect();
        return pui::Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    // The cell of character c.
    pui::Rect Cell(int c) const {
        // Character 65 has index 33, so it lies in row 1, column 1. Multiplying before dividing
        // spreads leftover pixels over the cells, and neighbours share an edge, so no gaps appear
        // when the size is not a multiple of 32 or 7.
        const pui::Rect g = Grid();
        const int i = c - kFirst, row = i / kCols, col = i % kCols;
        return pui::Rect{g.left + col * g.Width() / kCols, g.top + row * g.Height() / kRows,
                         g.left + (col + 1) * g.Width() / kCols,
                         g.top + (row + 1) * g.Height() / kRows};
    }
    void OnPaint(pui::Painter& p) override {
        const pui::Rect g = Grid();
        p.FillRect(ClientRect(), pui::Rgb(255, 255, 255));
        const pui::Colour line = pui::Rgb(128, 128, 128);
        for (int r = 1; r < kRows; ++r) {
            const int y = g.top + r * g.Height() / kRows;
            p.Line(g.left, y, g.right, y, line);
        }
        for (int c = 1; c < kCols; ++c) {
            const int x = g.left + c * g.Width() / kCols;
            p.Line(x, g.top, x, g.bottom, line);
        }
        p.FrameRect(ClientRect(), line);
        const int height = std::max(6, g.Height() / 11);
        p.SetFont(face, height);
        for (int c = kFirst; c <= 255; ++c) {
            const pui::Rect cell = Cell(c);
            const int top = cell.top + (cell.Height() - height) / 2 - 1;
            p.Text(pui::Rect{cell.left, top, cell.right, cell.bottom}, std::string(1, char(c)), 0,
                   false, 1);
        }
        // The enlarged cell is painted last because it covers its neighbours.
        if (hot < kFirst) return;
        // The hot character enlarged: its cell grown by half a cell each way,
        // kept inside the grid.
        pui::Rect cell = Cell(hot);
        const int dx = cell.Width() / 2, dy = cell.Height() / 2;
        pui::Rect big{cell.left - dx, cell.top - dy, cell.right + dx, cell.bottom + dy};
        // Each correction shifts the box without resizing it. In a grid starting at x = 1, a 10
        // pixel wide first cell grows to -4 to 16 and is moved to 1 to 21.
        if (big.left < g.left) big = {g.left, big.top, g.left + big.Width(), big.bottom};
        if (big.right > g.right) big = {g.right - big.Width(), big.top, g.right, big.bottom};
        if (big.top < g.top) big = {big.left, g.top, big.right, g.top + big.Height()};
        if (big.bottom > g.bottom) big = {big.left, g.bottom - big.Height(), big.right, g.bottom};
        p.FillRect(big, pui::Rgb(255, 255, 255));
        p.FrameRect(big, 0);
        const int bigHeight = std::max(8, g.Height() / 6);
        p.SetFont(face, bigHeight);
        p.Text(pui::Rect{big.left, big.top + (big.Height() - bigHeight) / 2 - 1, big.right,
                         big.bottom},
               std::string(1, char(hot)), 0, false, 1);
    }
    void OnMouseMove(int x, int y, bool) override {
        const int c = CCharMap::HitTest(Grid(), x, y);
        // Repainting only on a change of cell avoids redrawing the whole grid for each mouse move.
        if (c == hot) return;
        hot = c;
        Invalidate();
    }
    void OnMouseDown(int x, int y) override {
        const int c = CCharMap::HitTest(Grid(), x, y);
        // The character code travels as the value of the event, where the dialog's Clicked handler
        // reads it. A click outside the cells gives 0 and is dropped.
        if (c) NotifyParent(pui::Notify::Clicked, c);
    }
};

} // namespace

// May be called repeatedly; the dialog's constructor does so each time.
void CharMap_RegisterClass() {
    if (pui::IsControlClassRegistered("ZqCharMapGrid")) return;
    pui::RegisterControlClass("ZqCharMapGrid",
                              [] { return std::unique_ptr<pui::CustomCtl>(new CCharGrid); });
}

// The adapter is a local, so it serves the fill only for the length of this call.
void CharMap_FillFaceCombo(pui::Control& combo, MV_FACE_PREFS* prefs, int base, int selected) {
    ComboList list(combo);
    MORVELL_UTIL::Registered()->LoadSysFaceEditCombo(&list, prefs, base, selected);
}

// Null when the number is not positive or names no document; otherwise it points into the document
// itself, which must outlive its use.
MV_FACE_PREFS* CharMap_DocFaces(int doc) {
    DOCUMENT* d = doc > 0 ? Proj_GetDoc(App_DocList(), doc) : nullptr;
    return d ? &d->faces : nullptr;
}

CCharMap::CCharMap(pui::Wnd* parent, int anchorX, int anchorY, int face, int baseFace, int doc)
    : Dialog(kTemplateId, parent), anchorX_(anchorX), anchorY_(anchorY), face_(face),
      baseFace_(baseFace), doc_(doc) {
    // The grid's class has to be known before the dialog creates its controls.
    CharMap_RegisterClass();
    On(pui::Notify::SelChange, kFaceCombo, [this] { FaceChanged(); });
    OnEvent(pui::Notify::Clicked, kGrid, [this](const pui::Event& e) {
        pickedChar = int(e.value);
        pui::Control& combo = Item(kFaceCombo);
        const int sel = combo.GetCurSel();
        pickedFace = sel >= 0 ? int(combo.GetItemData(sel)) : 0;
        EndDialog(pui::kIdOk);
        return 0;
    });
}

// Gives the character at a point, or 0 outside. The size test also guards the divisions below. In
// a grid 320 wide, 33 pixels from the left is column 3, so in the top row the result is 35.
int CCharMap::HitTest(const pui::Rect& g, int x, int y) {
    if (x < g.left || x >= g.right || y < g.top || y >= g.bottom || g.Width() <= 0 ||
        g.Height() <= 0)
        return 0;
    const int row = std::clamp((y - g.top) * kRows / g.Height(), 0, kRows - 1);
    const int col = std::clamp((x - g.left) * kCols / g.Width(), 0, kCols - 1);
    return kFirst + row * kCols + col;
}

bool CCharMap::OnInitDialog() {
    pui::Control& combo = Item(kFaceCombo);
    CharMap_FillFaceCombo(combo, CharMap_DocFaces(doc_), baseFace_, face_);
    // Without a requested face the first entry is selected, and this must precede FaceChanged,
    // which reads the selection.
    if (face_ <= 0 && combo.GetCount() > 0) combo.SetCurSel(0);
    FaceChanged();
    const pui::Rect r = GetRect();
    // Hangs the dialog below the anchor with its right edge on it: 300 wide at anchor 500, 100, it
    // spans 200 to 500 and starts at 102.
    Move(pui::Rect{anchorX_ - r.Width(), anchorY_ + 2, anchorX_, anchorY_ + 2 + r.Height()});
    return true;
}

void CCharMap::FaceChanged() {
    auto* grid = dynamic_cast<CCharGrid*>(Custom(kGrid));
    if (!grid) return;
    pui::Control& combo = Item(kFaceCombo);
    const int sel = combo.GetCurSel();
    const int face = sel >= 0 ? int(combo.GetItemData(sel)) : 0;
    const char* name = face > 0 ? MORVELL_UTIL::Registered()->GetSysFaceName(face) : nullptr;
    // No selection, or a face without a name, falls back to the grid's initial font, so painting
    // has a face name to use.
    grid->face = name && *name ? name : "Liberation Sans";
    grid->hot = 0;
    grid->Invalidate();
}
