// Tools > Options: the preference sheet "Options" with the pages "This
// Project File" (settings saved with the project: the master questionnaire,
// deleting questions without data, the tile insert rules, the answer-entry
// options, the passwords) and "Personal" (the user's folders, the save
// reminder and undo, kept in the option block and the settings store).
#pragma once

#include "platform/ui/ui.h"

#include <cstdint>

// Bits of the answer-entry options word the project page shows.
enum : uint16_t { ENTRY_OPT_NO_ENTER = 0x1, ENTRY_OPT_NEXT_FORM = 0x100, ENTRY_OPT_DMY = 0x200 };

class CPref_Dlg;

// "This Project File" (dialog 1180).
class CPref_Proj : public pui::PropertyPage {
public:
    CPref_Proj();
    // Bits of flags.
    enum : uint16_t {
        NO_ENTER = 1,
        NEXT_FORM = 2,
        DATE_DMY = 4,
        KEEP_UNUSED = 8, // the box "Automatically delete questions without data" shows the inverse
        ASK_RULES = 16,
        SHARED_TILES = 32,
        HAS_SHARED = 64,
    };
    int master = 0;
    uint16_t flags = 0;
    void ShowPasswordStates();

protected:
    bool OnInitDialog() override;
    bool OnKillActive() override;
    bool OnApply() override;
    void OnHelp() override;

private:
    friend class CPref_Dlg;
    void SetPassword(int level);
    CPref_Dlg* owner_ = nullptr;
};

// "Personal" (dialog 1181).
class CPref_User : public pui::PropertyPage {
public:
    CPref_User();
    enum : uint16_t { WARN_FIRST_SAVE = 1, UNDO = 2, KEEP_DATA_DIR = 4, KEEP_LIB_DIR = 8 };
    char dataDir[261] = {};
    char libDir[261] = {};
    char libFilesDir[261] = {};
    uint16_t minutes = 0;
    uint16_t flags = 0;
    void UpdateReminder();

protected:
    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnHelp() override;

private:
    void OnReminderClicked();
};

class CPref_Dlg : public pui::PropertySheet {
public:
    explicit CPref_Dlg(pui::Wnd* parent);
    // Takes the settings into the pages and adds them (This Project File,
    // then Personal).
    void Prepare();
    // Writes the pages' settings; once per run of the sheet. Returns 1.
    int ApplyChanges();
    bool Applied() const { return applied_; }
    CPref_Proj proj;
    CPref_User user;

protected:
    bool OnInitSheet() override;

private:
    bool applied_ = false;
};

// The handler of Tools > Options.
void Pref_RunSheet(pui::Wnd* parent);
