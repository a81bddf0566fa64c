// The object tree tests' program state (utility object, options, a project
// after File New with the built-in scales and text styles) and a test dialog holding
// the object pickers' combos and the binning and sorting controls twice: with
// the banner item dialog's ids and with a figure page's. The report managers
// that are not part of the program yet are stand-ins filled by each test.
#pragma once

#include "app/dlg_bins.h"
#include "platform/ui/testing/script.h"
#include "questionnaire/calendar.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/item_lookup.h"
#include "tests/app_tree/tree_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

enum : int {
    ID_REF_COMBO = 101,
    ID_QST_COMBO = 102,
    ID_STYLE_COMBO = 103,
    ID_FORMSEL_COMBO = 104,
    ID_BANNER_COMBO = 105,
    ID_RESCALE_COMBO = 106,
    ID_FILLSET_COMBO = 107,
    ID_ANS_LIST = 110,
    ID_PLAIN_EDIT = 111,
};

// A figure page's binning and sorting controls.
constexpr BIN_CTRL_IDS FIGPAGE_BIN_IDS = {3425,
                                          3424,
                                          3423,
                                          3421,
                                          {3392, 3394, 3396, 3398, 3399},
                                          {3393, 3397, 3395, 3401, 3400, 3402},
                                          {2348, 2354, 3439},
                                          2344,
                                          3422,
                                          2464,
                                          2465};
constexpr SORT_CTRL_IDS FIGPAGE_SORT_IDS = {3433, 3420, 3478, 3479, 3480};

// The distinct answers a stand-in collection hands out.
struct FAKE_ANS_LIST {
    std::vector<std::string> texts;
    std::vector<float> numbers;
    std::vector<DATETIME_ANS> dates;
    int Count() const { return int(texts.size() + numbers.size() + dates.size()); }
};

// The stand-in managers: objects 1..n are entries 0..n-1.
struct FAKE_MANAGERS {
    std::vector<std::string> groups; // group names
    std::vector<int> groupScale;
    std::vector<int> groupUnordered;
    std::vector<int> groupOutputs;
    int failLabelOf = 0; // this group's label leaves an error pending
    std::vector<std::string> formSels, banners, fillSets;
    std::vector<std::string> rescales;
    std::vector<int> rescaleFits; // the one scale each rescale fits
    std::vector<int> rescaleKind;
    std::vector<int> rescaleOutputs;
    FAKE_ANS_LIST answers;
    int collectResult = 0;
    int collected = 0;
    // The stand-in data of each list handed out: the list itself is the
    // tally engine's, counting the entries, and the dialog frees it.
    std::map<const ANS_VALUE_LIST*, FAKE_ANS_LIST> lists;
};
FAKE_MANAGERS& Fakes();

class PickersTest : public TreeAppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QST_STORE* Store() { return Qst_ProjectStore(); }
    // Appends a scale of a kind; its number.
    int AddScale(int kind);
    SCALE_RCD* Scale(int n);
    // Appends a question on a scale with a report label; its number.
    int AddQ(int scale, const std::string& label = "");
    // A rescale that fits scale, of a value kind, with outputs.
    int AddRescale(const std::string& name, int fits, int kind = 0, int outputs = 0);
    int AddGroup(const std::string& name, int scale, int unordered = 1, int outputs = 0);

    // The error stack from the bottom up as (source, code), and clearing it.
    std::vector<std::pair<int, int>> Errors();
    void ClearErrors();
    std::vector<std::string> Entries(int id);
    pui::Control& C(int id) { return dlg.Item(id); }

    pui::Dialog dlg{9960};
};
