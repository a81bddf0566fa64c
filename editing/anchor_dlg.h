// Edit > Anchor Graphic: the anchor of the selected page graphic (dialog
// 1405), the record that ties it to an in-line tile and, for text graphics,
// the callout line drawn from the text to the anchor point.
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"
#include "project/doclist.h"
#include "tiles/tile_ref.h"

// Anchor flag word: bits 0-2 line kind, 3-5 callout end and 6-8 anchor end
// style (0 plain, 1 arrow, 2 dot), bit 9 the point is not placed yet.
enum : uint32_t {
    ANCHOR_LINE_MASK = 7,
    ANCHOR_CALLOUT_SHIFT = 3,
    ANCHOR_END_SHIFT = 6,
    ANCHOR_NEW = 1u << 9,
};

int Edit_CanAnchorGraphic(DOC_LIST* l, int quick);
// The callout settings the next new anchor starts from (null before the
// dialog was first confirmed with the line shown).
const TILE_ANCHOR* Anchor_Remembered();
void Anchor_ForgetRemembered();

class CAnchorDlg : public pui::Dialog {
public:
    explicit CAnchorDlg(pui::Wnd* parent) : Dialog(1405, parent) {}
    ~CAnchorDlg() override;

    DOCUMENT* doc = nullptr;
    int32_t graphic = 0;
    TILE_REF ref{};
    TILE_ANCHOR* work = nullptr;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;
    void OnDestroy() override;

private:
    void EnableLine(bool on);
    void Remove();
    void FreeWork();
};
