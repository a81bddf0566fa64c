// A started utility object per test and a look at its error stack.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "questionnaire/scale.h"
#include "util/morvell_util.h"

class ScaleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1); }
    // The stack is counted before ExitInstance ends the utility object. A test that provokes an
    // error has to call Clear, or it fails here.
    void TearDown() override {
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << "error left on the stack";
        mu.ExitInstance();
    }
    uint16_t TopErr() const { return mu.ErrStat_HowMany() ? mu.ErrStat_GetErr(0) : 0; }
    void Clear() { mu.ErrStat_Clear(3); }
    MORVELL_UTIL mu;
};

// Scales built in the test, their parts on the heap of the fixture.
class ScaleMakeTest : public ScaleTest {
protected:
    // Frees the parts of each record before the record itself. The base teardown comes last
    // because ShoFree needs the utility object still running.
    void TearDown() override {
        for (SCALE_RCD* s : made) {
            if (s->boxes) {
                Scale_FreeBoxes(s->boxes);
                delete s->boxes;
            }
            LANG_LABEL_SET* l = s->rankLabels;
            Lang_FreeLabelSet(&l);
            uint8_t* g = s->rankLegends;
            mu.ShoFree(&g);
            float* v = s->rankValues;
            mu.ShoFree(&v);
            delete s;
        }
        ScaleTest::TearDown();
    }
    // The kind shares the flags word with the option bits. Both pairs of limits start as "empty",
    // and the record goes into made, which owns it until teardown.
    SCALE_RCD* Make(int kind, uint32_t flags = 0) {
        SCALE_RCD* s = new SCALE_RCD{};
        s->type = 0x203;
        s->flags = static_cast<uint32_t>(kind) | flags;
        s->rateMin = s->rateMax = kScRatingEmpty;
        s->numMin = s->numMax = Scale_NoValue();
        made.push_back(s);
        return s;
    }
    // Boxes without a given name are numbered: three boxes with only {"Red"} become Red, Box 2,
    // Box 3. The order is shifted past bit 0 of the box flags. The answer size is set last, once
    // the flags and the box count it may depend on are in place.
    SCALE_RCD* Boxes(int n, bool na, bool other, bool multi, int order = 0,
                     std::vector<std::string> names = {}) {
        SCALE_RCD* s = Make(SC_CHECKBOX, na ? kScHasNa : 0);
        s->boxes = new SC_BOXES;
        Scale_InitBoxes(s->boxes);
        s->boxes->flags =
            (multi ? kBoxMulti : 0) | (other ? kBoxOther : 0) | static_cast<uint32_t>(order << 1);
        s->boxCount = static_cast<int16_t>(n);
        LANG_LABEL_SET* labels = nullptr;
        Lang_CreateLabelSet(&labels, 1);
        s->boxes->labels = labels;
        for (int i = 0; i < n; ++i) {
            std::string l =
                i < static_cast<int>(names.size()) ? names[i] : "Box " + std::to_string(i + 1);
            Lang_SetLabel(s->boxes->labels, 0, l.c_str(), i);
        }
        Scale_SetAnsSize(s);
        return s;
    }
    SCALE_RCD* Rating(int lo, int hi, bool na) {
        SCALE_RCD* s = Make(SC_RATING, na ? kScHasNa : 0);
        s->rateMin = static_cast<int16_t>(lo);
        s->rateMax = static_cast<int16_t>(hi);
        Scale_SetAnsSize(s);
        return s;
    }
    // Tests must not delete these records themselves, since teardown does.
    std::vector<SCALE_RCD*> made;
};
