// CExp_Key_Sql (dialog 1424 "Key and Scale Label Maps"), the last page of
// an SQL export. Its upper part chooses between adding every exported form
// as a new record and keying the forms into the target's records through
// one matched field, with the rules for duplicated, empty and unmatched
// keys (the working map's key bit, key question and key rules). Its lower
// part picks, per checkbox, rating or ranked question, the import-export
// mapping of the question's scale whose texts the export writes (the job's
// scale-label-map byte of the question), and edits those mappings.
#pragma once

#include "interchange_ui/exp_sheet_page.h"

#include <cstdint>

class CExp_Key_Sql : public CExpPage {
public:
    enum : int {
        kAddAll = 4662,
        kKeyed = 4670,
        kKeyField = 4673,
        kScaleQsts = 4679,
        kScaleMaps = 4674,
        kMapCpy = 4675,
        kMapIns = 4676,
        kMapMod = 4677,
        kMapDel = 4678,
    };

    explicit CExp_Key_Sql(CExpDlg* sheet);

    int SaveSettings(int mode) override;
    WIZ_BUTTONS WizButtons() const override { return {1, 0, -1}; }
    bool OnSetActive() override;

    void UpdateKeyCtrls();
    void FillScaleMapQsts();
    void FillScaleMaps();
    int CurScaleQst() const { return curQst_; }

protected:
    bool OnInitDialog() override;

private:
    void FillKeyFields();
    void CheckRules();
    void KeyChoice(bool keyed);
    void QstChanged();
    void MapChanged();
    void RunMapDlg(int mode);
    void DeleteMap();

    int16_t curQst_ = -1;
};
