// The import sheet's Key page CImp_Key (dialog 1113): whether imported
// records become new forms (or meet forms by their unique IDs) or are keyed
// to existing forms by one import field, and the rules of a keyed import.
#pragma once

#include <cstdint>

#include "interchange_ui/imp_sheet.h"

class CImp_Key : public CImpPage {
public:
    enum : int {
        kTemplate = 1113,
        kNewForms = 2890,
        kKeyed = 2891,
        kKeyList = 2366,
        kOtherKey = 3700,
        kOtherKeyList = 2367,
        kFileRules = 2915,
        kProjectRules = 2916,
        kUidRules = 4056,
        kSetAll = 2928,
        kSetAllError = 2083,
    };

    explicit CImp_Key(CImpDlg* sheet);

    int SaveSettings(int) override { return SaveKey() ? 1 : 0; }
    bool SaveKey();
    void UpdateControls();

protected:
    bool OnSetActive() override;
    WIZ_BUTTONS WizButtons() const override { return {1, 1, -1}; }

private:
    void FillKeyList();
    void CheckRules(uint32_t rules);
    int SelectedKey() const;
    void OnNewForms();
    void OnKeyed();
    void OnKeyChosen();

    int16_t uidPos_ = -1;
};
