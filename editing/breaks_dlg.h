// Insert > Breaks: the New Page, New Column and New Section breaks of the
// selected in-line tile and the column layout of the section it starts
// (dialog 3301), with the command's enable test and the helpers that read and
// apply the break settings.
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"
#include "project/doclist.h"

// What the open dialog edits (a sized heap block of 36 bytes).
#pragma pack(push, 4)
struct BREAK_EDIT {
    int32_t newPage;
    int32_t newColumn;
    int32_t newSection;
    COL_SECTION section;
};
#pragma pack(pop)
static_assert(sizeof(BREAK_EDIT) == 12 + sizeof(COL_SECTION), "the break edit record");

// Column layout flag bits of COL_SECTION.
enum : uint16_t {
    BRK_COLUMNS = 7,
    BRK_EQUAL = 1u << 3,
    BRK_LINE = 1u << 4,
    BRK_OWN_MARGINS = 1u << 5,
};

int Edit_CanInsertBreaks(DOC_LIST* l);
// Runs dialog 3301 for the active document inside a document-list update.
void Brk_RunDialog(pui::Wnd* owner);
// 0, or the error code (0xD011: not exactly one plainly selected body tile).
int Brk_ReadSelTile(DOCUMENT* d, int* newPage, int* newColumn, int* newSection, COL_SECTION* out);
// section null: no New Section.
int Brk_ApplySelTile(DOCUMENT* d, int newPage, int newColumn, const COL_SECTION* section);
int Brk_CheckSection(DOCUMENT* d, const COL_SECTION* section);

class CBreaksDlg : public pui::Dialog {
public:
    explicit CBreaksDlg(pui::Wnd* parent) : Dialog(3301, parent) {}
    ~CBreaksDlg() override;
    const BREAK_EDIT* Edit() const { return edit_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;
    void OnDestroy() override;

private:
    void ShowValues();
    void ArrangeControls();
    void OnItemChanged(int id);
    bool ReadValues();
    void Fail();
    void FreeEdit();

    DOCUMENT* doc_ = nullptr;
    BREAK_EDIT* edit_ = nullptr;
    bool report_ = false;
};
