// The banner item label overrides dialog (1369): the spanning headers an
// item starts, changes, continues or ends, and its own filter, crosstab (or
// inner, or column) and outer labels in place of the generated ones. The six
// texts are rich edits on the text palette.
#pragma once

#include "platform/ui/ui.h"
#include "report/banner.h"

#include <string>

struct DOCUMENT;

class CBnLblsDlg : public pui::Dialog {
public:
    enum : int {
        kTemplateId = 1369,
        kHelpTopic = 505,
        kFilterCheck = 4024,
        kXtabCheck = 3787,
        kOuterCheck = 3788,
    };
    static constexpr int kFields = 6;
    // The edits of the fields: headers 1 to 3, filter, crosstab, outer.
    static constexpr int kEdit[kFields] = {3198, 3199, 3200, 3201, 3202, 3197};
    // Per header: "None"/"End", "Change"/"Start", "Continue".
    static constexpr int kHeaderRadio[3][3] = {
        {3974, 3975, 3976}, {3977, 3978, 3979}, {3980, 3981, 3982}};

    // inherited[h]: the header text of the nearest row above that sets header
    // h + 1 (null when none does with a text).
    CBnLblsDlg(pui::Wnd* parent, const std::string& title, BANNER_ITEM* item, DOCUMENT* doc,
               bool firstRow, const char* const inherited[3]);
    ~CBnLblsDlg() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;
    void OnDestroy() override;

private:
    void Load(int field);
    void HeaderClicked(int h, int choice);
    void CheckClicked(int field, int id);
    std::string Unload(int field) const;

    std::string title_;
    BANNER_ITEM* item_;
    DOCUMENT* doc_;
    bool firstRow_;
    int kind_ = 0;
    bool own_[kFields] = {};
    std::string text_[kFields];
    bool cont_[3] = {};
    std::string inherited_[3];
    bool hasInherited_[3] = {};
    pui::RichCtl* rich_[kFields] = {};
};
