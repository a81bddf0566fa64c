// CExp_Fields_Sql (dialog 1423 "Field Matchup"), the second page of an SQL
// export: column 1 of its grid holds the number of the target table's field
// that receives the row's answer field. The working map's field list is
// kept in the database form: entry n is the answer field that feeds target
// field n. A field-name set fills the numbers by matching its names to the
// target's field names (case counts).
#pragma once

#include "interchange_ui/exp_fields.h"

#include <string>

class CExp_Fields_Sql : public CExpFieldsPage {
public:
    enum : int { kFillNext = 4660, kTargetList = 2972 };

    explicit CExp_Fields_Sql(CExpDlg* sheet);

    int SaveSettings(int mode) override;
    WIZ_BUTTONS WizButtons() const override { return {1, 1, 1}; }
    bool OnSetActive() override;

    void FillNameSets();
    void ShowFldNumbers(bool rebuild);

private:
    void NameSetChanged();
    void SetButton(int mode);
    void FillNext();
    void CellEdited(int row);
    void Warn(const char* text, const char* caption);
};

// "Field setting in row %d %s." for a matchup code (-1 to -6).
std::string ExpFields_SettingText(int row, int code);
