// The import sheet's General page CImp_General (dialog 1112): what the source
// holds and how well it matched the project, the saved import map that
// drives the import (choose, copy, new, rename, delete), the SQL connection,
// and the map's general settings (the forms' questionnaire, the first
// record of a delimited file, the layout of multiple-answer checkboxes).
#pragma once

#include <cstdint>

#include "interchange_ui/imp_sheet.h"

struct IMPORT_MAP_LIST;

class CImp_General : public CImpPage {
public:
    enum : int {
        kTemplate = 1112,
        kStatus = 2892,
        kMapGroup = 4054,
        kSelect = 3656,
        kCpy = 3345,
        kIns = 3346,
        kDel = 3330,
        kNameLabel = 3640,
        kName = 3641,
        kQstnrLabel = 2893,
        kQstnr = 2894,
        kFirstLabel = 3699,
        kFirstData = 3698,
        kFirstNames = 2884,
        kFirstSkip = 3697,
        kBoxesLabel = 2930,
        kBoxesCombined = 2932,
        kBoxesSeparate = 2931,
        kBoxesNonSeq = 4061,
        kConnect = 3603,
    };
    // The page flags.
    enum : uint16_t { kLoading = 1, kListed = 2 };
    // The edit reminder shown, once a run, on leaving the page with a new map.
    static constexpr uint32_t kRemindNewMap = 64;

    explicit CImp_General(CImpDlg* sheet);

    int SaveSettings(int mode) override;
    void FillMapList(int newMap);
    void UpdateControls();
    void ShowDbStatus();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    WIZ_BUTTONS WizButtons() const override { return {0, 1, -1}; }

private:
    void OnSelect();
    void OnNameChange();
    void OnIns();
    void OnCpy();
    void OnDel();
    void OnConnect();
    void LoadMap(int n);
    void StoreName();
    bool HasRoom() const;
    bool IsTextFile() const;
    bool HasBoxLayout() const;

    uint16_t flags_ = 0;
    int16_t onlyQstnr_ = 0;
};
