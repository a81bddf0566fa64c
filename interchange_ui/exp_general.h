// The General pages of the export sheet: CExp_NonZQ (dialog 1066) for the
// delimited-text, database-file and SQL exports, CExp_ZqColl (dialog 1291)
// for the Typewell data file and the Pollmark file. Both choose, insert,
// copy and delete the export maps of the job's kind and variant, name the
// map and choose the forms that go out; that part is CExpGeneral's.
#pragma once

#include <cstdint>

#include "interchange_ui/exp_sheet_page.h"

struct EXP_MAP;
struct EXP_MAP_LIST;

class CExpGeneral : public CExpPage {
public:
    enum : int {
        kSelect = 3655,
        kCpy = 2980,
        kIns = 3653,
        kDel = 2981,
        kSettings = 3660,
        kNameLabel = 3658,
        kName = 3654,
        kFormsGroup = 3659,
        kAllForms = 3547,
        kNoData = 3548,
        kFilter = 3550,
        kFormSel = 2988,
        kFormSelIns = 2989,
        kFormSelMod = 2990,
    };
    // The state word.
    enum : uint16_t { kLoading = 1, kVariant = 2, kListed = 4 };

    CExpGeneral(int templateId, CExpDlg* sheet, uint32_t variantBit);

    void SetVariant(bool variant);
    bool Variant() const { return (state_ & kVariant) != 0; }

    // Fills the Select list and chooses the current map.
    void FillMapList(int initial);
    void UpdateControls();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    WIZ_BUTTONS WizButtons() const override { return {0, 1, -1}; }

    // The page's own controls: shown for the job, loaded from the map (null
    // when no map is chosen).
    virtual void ShowSettings(bool haveMap) = 0;
    virtual void LoadSettings(const EXP_MAP* map) = 0;
    // After the map changed (the SQL status text).
    virtual void MapChanged() {}

    // The shared steps of the save step: the refusal without a map (modes
    // 1 and 5), the name, and the save question before a switch (mode 4).
    int RefuseWithoutMap(int mode);
    void StoreName();
    void AskSaveBeforeSwitch(int mode);

    int Kind() const;
    EXP_MAP_LIST* Maps() const;
    bool HasRoom() const;

private:
    void OnSelect();
    void OnNameChange();
    void OnIns();
    void OnCpy();
    void OnDel();
    void OnFormRadio(int id);
    void OnFormSelDlg(int mode);
    void UpdateFormSelControls();
    void FillFormSels();

    uint32_t variantBit_;
    uint16_t state_ = 0;
};

class CExp_NonZQ : public CExpGeneral {
public:
    enum : int {
        kTemplate = 1066,
        kNamesRecord = 2983,
        kOneBlank = 2994,
        kMultiLabel = 2985,
        kSeparate = 2986,
        kCombined = 2987,
        kAnsLabel = 2991,
        kIndexNumbers = 2992,
        kLabelText = 2993,
        kQuoteLabel = 3005,
        kQuoteClarity = 3006,
        kQuoteAll = 3008,
        kLimitLabel = 2995,
        kLimitNone = 2997,
        kLimitTruncate = 2998,
        kLimit = 2984,
        kShortNames = 4284,
        kDbStatus = 4659,
        kConnect = 3707,
    };
    explicit CExp_NonZQ(CExpDlg* sheet);
    int SaveSettings(int mode) override;
    void ShowDbStatus();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void ShowSettings(bool haveMap) override;
    void LoadSettings(const EXP_MAP* map) override;
    void MapChanged() override { ShowDbStatus(); }
};

class CExp_ZqColl : public CExpGeneral {
public:
    enum : int { kTemplate = 1291, kAllScales = 2996 };
    explicit CExp_ZqColl(CExpDlg* sheet);
    int SaveSettings(int mode) override;

protected:
    void ShowSettings(bool haveMap) override;
    void LoadSettings(const EXP_MAP* map) override;
};
