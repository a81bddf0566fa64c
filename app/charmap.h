// The character map of the text palette (dialog 1005): the characters 32 to
// 255 of a typeface in 7 rows of 32, the one under the mouse shown
// enlarged; a click picks it with the typeface.
#pragma once

#include "platform/ui/ui.h"
#include "util/vellcore.h"

class CCharMap : public pui::Dialog {
public:
    enum : int { kTemplateId = 1005, kFaceCombo = 2363, kGrid = 2677 };

    // anchorX, anchorY: the screen point the map hangs from (its right edge
    // there, its top 2 pixels below); face: the system face to show first
    // (0 none); baseFace: the file face of the text's style; doc: the
    // document whose face preferences render the text (0 none).
    CCharMap(pui::Wnd* parent, int anchorX, int anchorY, int face, int baseFace, int doc);

    // The picked character (0 when none) and its system face (0 when none).
    int pickedChar = 0;
    int pickedFace = 0;

    // The character at a point of the grid (32 to 255), 0 outside it.
    static int HitTest(const pui::Rect& grid, int x, int y);

protected:
    bool OnInitDialog() override;

private:
    void FaceChanged();
    int anchorX_, anchorY_, face_, baseFace_, doc_;
};

// Registers the grid's control class (once; the palette does it).
void CharMap_RegisterClass();

// Fills a combo with the system faces for a text of base file face base
// through the face preferences (LoadSysFaceEditCombo); item data is the
// system face number, -1 for "<Base Style>". selected: the face to select.
void CharMap_FillFaceCombo(pui::Control& combo, MV_FACE_PREFS* prefs, int base, int selected);
// The face preferences of document doc (null for 0 or none).
MV_FACE_PREFS* CharMap_DocFaces(int doc);
