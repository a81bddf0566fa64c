// CFldNames (dialog 1080 "Field Names"): creates, copies or changes one of
// the question store's field-name sets. Every answer field of the
// questionnaire is a grid row; the names typed in column 1 become the set,
// in grid order, and rows left empty are not part of it.
//
// Modes: 1 a new set, 2 change the given set, 5 a new set that starts as a
// copy of a set or of a built-in naming style (-5..-1). The export pages
// open it with the export flag (the form header fields are listed and
// messages say "Export"); the import side without it. Database names, when
// given, are offered in a list: a click copies one into the current row.
//
//   CFldNames d(parent);
//   if (d.Prepare(5, set, 1, split, nullptr)) newSet = d.Run();
#pragma once

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"

#include <string>

struct PACKEDSTR;

class CFldNames : public pui::Dialog {
public:
    enum : int { kTemplate = 1080, kModeInsert = 1, kModeModify = 2, kModeCopy = 5 };
    // A set holds at most this many names (its count has 7 bits).
    enum : int { kNamesMax = 127, kNameLen = 255, kSetNameLen = 200 };

    explicit CFldNames(pui::Wnd* parent);

    // Stores the arguments and answers whether the dialog may open; a
    // refusal of modes 1 and 5 and of a built-in style in mode 2 says why.
    // The database names are not copied: they must outlive the dialog.
    bool Prepare(int mode, int set, int exportFlag, int split, const PACKEDSTR* dbNames);
    // Runs the prepared dialog: the number of the set it saved, 0 when
    // cancelled.
    int Run();

    int SetNumber() const { return set_; }
    CDlgGridCntl& GridCntl() { return grid_; }
    // The clipboard text of the grid ("" when it has no rows).
    std::string ClipText() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }

private:
    void Warn(const std::string& text, const char* caption);
    void CopyDbName();
    void CopyToClipboard();

    CDlgGridCntl grid_;
    int mode_ = kModeInsert;
    int set_ = 0;
    int export_ = 0;
    int split_ = 0;
    const PACKEDSTR* dbNames_ = nullptr;
    bool saved_ = false;
};
