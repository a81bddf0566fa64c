#include "pickers_fixture.h"

#include "project/project.h"
#include "questionnaire/scale_list.h"
#include "report/anslist.h"

#include <cstdio>

namespace {

// The ids must agree with the enum and the FIGPAGE constants in the fixture header, and 9960 with
// the number dlg is built with, because tests reach the controls by id. The figure page's hour
// radios do not rise with the hours: 3397 is 2 hours but 3395 is 4 hours.
const char kTemplate[] = R"(dialog 9960 "Pickers" 430 360 {
    row { combo 101 ""  combo 102 ""  combo 103 ""  combo 104 "" }
    row { combo 105 ""  combo 106 ""  combo 107 ""  edit 111 "" }
    list 110 "" h=30
    group "Banner item" {
        row { radio 3999 "None"  radio 4000 "Rescale"  radio 4002 "Autopostcoded"
              radio 4003 "Number Bins of Width:" }
        row { radio 4005 "Days"  radio 4006 "Weeks"  radio 4007 "Months"  radio 4008 "Quarters"
              radio 4009 "Years" }
        row { radio 4010 "1 Hour"  radio 4011 "2 Hours"  radio 4012 "4 Hours"  radio 4013 "6 Hours"
              radio 4014 "8 Hours"  radio 4015 "12 Hours" }
        row { edit 4004 "" w=40  combo 4001 ""  button 3971 "New"  button 3972 "Edit"
              button 3973 "Copy" }
        row { label 4018 "Sorting:"  combo 4019 ""  label 4020 "Move counts at or under"
              edit 4021 "" w=30  label 4022 "into Others" }
    }
    group "Figure page" {
        row { radio 3425 "None"  radio 3424 "Rescale"
              radio 3423 "Count writtens into virtual checkboxes"
              radio 3421 "Number Bins of Width:" }
        row { radio 3392 "Days"  radio 3394 "Weeks"  radio 3396 "Months"  radio 3398 "Quarters"
              radio 3399 "Years" }
        row { radio 3393 "1 Hour"  radio 3397 "2 Hours"  radio 3395 "4 Hours"  radio 3401 "6 Hours"
              radio 3400 "8 Hours"  radio 3402 "12 Hours" }
        row { label 2464 "Put dates into bins by:"  label 2465 "Put Times into bins by:" }
        row { edit 3422 "" w=40  combo 2344 ""  button 2348 "New"  button 2354 "Edit"
              button 3439 "Copy" }
        row { label 3433 "Sorting:"  combo 3420 ""  label 3478 "Lump counts at or under"
              edit 3479 "" w=30  label 3480 "as Others" }
    }
})";

// Turns a 1-based object number into an entry. With three entries, 3 gives index 2, while 0, 4 and
// negative numbers give null. The pointer refers into the vector and does not outlast its growth.
template <class T> const T* At(const std::vector<T>& v, int n) {
    return n >= 1 && n <= int(v.size()) ? &v[size_t(n - 1)] : nullptr;
}
// A number without an entry yields the zero value, so a missing object reads as scale 0, kind 0 or
// no outputs.
template <class T> T ValueAt(const std::vector<T>& v, int n) {
    const T* p = At(v, n);
    return p ? *p : T{};
}
const char* NameAt(const std::vector<std::string>& v, int n) {
    const std::string* p = At(v, n);
    return p ? p->c_str() : nullptr;
}
// operator[] creates an empty record for a list that was not handed out here, so lookups on it
// find no answers.
const FAKE_ANS_LIST* Fake(const ANS_VALUE_LIST* l) {
    return &Fakes().lists[l];
}

void InstallFakes() {
    ITEM_LOOKUP& l = Rpt_ItemLookup();
    l.qgroupCount = [] { return int(Fakes().groups.size()); };
    l.qgroupLabel = [](int g, char* out, int len) {
        // The error is only left pending; the label is still written. A filler therefore has to
        // look at the error stack to notice the failure. The default 0 matches no group, as groups
        // count from 1.
        if (g == Fakes().failLabelOf) App_GetUtil()->_ErrStat_report(0x7701, 0xD011);
        const char* name = NameAt(Fakes().groups, g);
        // len limits the name alone, and the "G1: " prefix comes on top, so the caller's buffer
        // must have room for len + 30 bytes. With len 10, "Spending over" becomes "G1: Spending
        // o".
        std::snprintf(out, size_t(len) + 30, "G%d: %.*s", g, len, name ? name : "");
    };
    l.qgroupSharedScale = [](int g) { return ValueAt(Fakes().groupScale, g); };
    l.qgroupHasUnorderedItems = [](int g) { return ValueAt(Fakes().groupUnordered, g) != 0; };
    l.qgroupOutputCount = [](int g) { return ValueAt(Fakes().groupOutputs, g); };
    l.formSelCount = [] { return int(Fakes().formSels.size()); };
    l.formSelName = [](int n) { return NameAt(Fakes().formSels, n); };
    l.bannerCount = [] { return int(Fakes().banners.size()); };
    l.bannerName = [](int n) { return NameAt(Fakes().banners, n); };
    l.fillSetCount = [] { return int(Fakes().fillSets.size()); };
    l.fillSetName = [](int n) { return NameAt(Fakes().fillSets, n); };
    l.rescaleCount = [] { return int(Fakes().rescales.size()); };
    l.rescaleName = [](int r) { return NameAt(Fakes().rescales, r); };
    l.rescaleFitsScale = [](int r, int scale) {
        // Without the test for 0, a rescale number that does not exist would fit scale 0, since
        // ValueAt gives 0 for it.
        return scale != 0 && ValueAt(Fakes().rescaleFits, r) == scale;
    };
    l.rescaleValueKind = [](int r) { return ValueAt(Fakes().rescaleKind, r); };
    l.rescaleOutputCount = [](int r) { return ValueAt(Fakes().rescaleOutputs, r); };
    l.collectAnsList = [](ANS_VALUE_LIST** out, int, int, int) {
        ++Fakes().collected;
        // The wrap comes first because it supplies the list that the next lines count and use as a
        // key. The data is stored even when collectResult reports a failure, and assigning it
        // replaces leftovers of an earlier list at the same address.
        Tally_WrapAnsList(out, SC_NUMBERS, nullptr);
        (*out)->count = uint16_t(Fakes().answers.Count());
        Fakes().lists[*out] = Fakes().answers;
        return Fakes().collectResult;
    };
    l.ansListText = [](const ANS_VALUE_LIST* a, int n) { return NameAt(Fake(a)->texts, n); };
    l.ansListNum = [](const ANS_VALUE_LIST* a, int n) { return ValueAt(Fake(a)->numbers, n); };
    l.ansListDateTime = [](const ANS_VALUE_LIST* a, DATETIME_ANS* out, int n) {
        *out = ValueAt(Fake(a)->dates, n);
    };
}

} // namespace

FAKE_MANAGERS& Fakes() {
    static FAKE_MANAGERS f;
    return f;
}

void PickersTest::SetUp() {
    TreeAppTest::SetUp();
    Fakes() = FAKE_MANAGERS{};
    InstallFakes();

    std::string err;
    ASSERT_TRUE(pui::AddResourceText(kTemplate, "pickers", &err)) << err;
    ASSERT_TRUE(dlg.Create());
    dlg.Show(true);
}

// Runs in the reverse direction of SetUp: the dialog goes first, and the base teardown last,
// because Store() still needs the project.
void PickersTest::TearDown() {
    dlg.DestroyWindow();
    Qst_FreeAllWritAnsLists(Store());
    Rpt_ResetItemLookup();
    TreeAppTest::TearDown(); // the error stack must be empty
}

// The scale is appended, so its number is the new count; the built-in scales come before it. A
// failed append is recorded as a test failure, but the function still returns a count.
int PickersTest::AddScale(int kind) {
    SCALE_RCD r;
    Scale_InitRecord(&r, -1, 0);
    Scale_InitRecord(&r, kind, kind == SC_CHECKBOX);
    EXPECT_EQ(Scale_AppendRecord(Store()->scales, &r), 1);
    return Store()->scales->count;
}

SCALE_RCD* PickersTest::Scale(int n) {
    return Scale_GetRecord(Store()->scales, n);
}

// Without a label the question keeps what Qst_Init gave it. The result is the question's number,
// counting from 1.
int PickersTest::AddQ(int scale, const std::string& label) {
    QST_RCD r;
    Qst_Init(&r);
    r.scale = int16_t(scale);
    if (!label.empty()) Qst_SetRptLabel(&r, label.c_str(), 0);
    return Qst_Insert(Store(), &r, 0, 1);
}

// The four vectors run in parallel: index n - 1 in each belongs to rescale n, so they must grow
// together.
int PickersTest::AddRescale(const std::string& name, int fits, int kind, int outputs) {
    FAKE_MANAGERS& f = Fakes();
    f.rescales.push_back(name);
    f.rescaleFits.push_back(fits);
    f.rescaleKind.push_back(kind);
    f.rescaleOutputs.push_back(outputs);
    return int(f.rescales.size());
}

int PickersTest::AddGroup(const std::string& name, int scale, int unordered, int outputs) {
    FAKE_MANAGERS& f = Fakes();
    f.groups.push_back(name);
    f.groupScale.push_back(scale);
    f.groupUnordered.push_back(unordered);
    f.groupOutputs.push_back(outputs);
    return int(f.groups.size());
}

// Depth 0 is the top of the stack and negative depths lie below it. With three errors d runs -2,
// -1, 0, which lists the oldest first; with none it starts at 1 and the loop is skipped.
std::vector<std::pair<int, int>> PickersTest::Errors() {
    MORVELL_UTIL* u = App_GetUtil();
    std::vector<std::pair<int, int>> v;
    int n = u->ErrStat_HowMany();
    for (int d = -(n - 1); n > 0 && d <= 0; ++d)
        v.emplace_back(u->ErrStat_GetSrc(d), u->ErrStat_GetErr(d));
    return v;
}

void PickersTest::ClearErrors() {
    App_GetUtil()->ErrStat_Clear(3);
}

std::vector<std::string> PickersTest::Entries(int id) {
    std::vector<std::string> v;
    pui::Control& c = dlg.Item(id);
    for (int i = 0; i < c.GetCount(); ++i)
        v.push_back(c.GetItemText(i));
    return v;
}
