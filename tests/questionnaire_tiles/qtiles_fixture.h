// The project of the question store tests with the store's tile hooks, and
// helpers that make question and grid tiles, scales and documents.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "project/doc.h"
#include "project/websettings.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/scale_list.h"
#include "tests/questionnaire_store/store_fixture.h"
#include "tiles/tile_ref.h"

// A checkbox scale of boxes named "Box 1" and up, with an Other box, an
// n/a box, several answers and a box order as asked; its number.
inline int Fixture_CheckScale(QST_STORE* s, int boxes, bool other, bool na = false,
                              bool multi = false, int order = 0) {
    int n = Fixture_AddScale(s, SC_CHECKBOX);
    SCALE_RCD* r = Scale_GetRecord(s->scales, n);
    r->boxCount = int16_t(boxes);
    r->boxes->flags |= (multi ? kBoxMulti : 0) | (other ? kBoxOther : 0) | uint32_t(order << 1);
    if (na) r->flags |= kScHasNa;
    std::vector<std::string> names;
    for (int i = 1; i <= boxes; ++i)
        names.push_back("Box " + std::to_string(i));
    std::vector<const char*> texts;
    for (const std::string& t : names)
        texts.push_back(t.c_str());
    r->boxes->labels = Fixture_Labels(texts);
    Scale_SetAnsSize(r);
    return n;
}
// A rating scale from lo to hi with its end labels; its number.
inline int Fixture_RatingScale(QST_STORE* s, int lo, int hi,
                               std::vector<const char*> ends = {"Low", "", "High"}) {
    int n = Fixture_AddScale(s, SC_RATING);
    SCALE_RCD* r = Scale_GetRecord(s->scales, n);
    r->rateMin = int16_t(lo);
    r->rateMax = int16_t(hi);
    r->endLabels = Fixture_Labels(ends);
    Scale_SetAnsSize(r);
    return n;
}

class QTilesTest : public StoreTest {
protected:
    void TearDown() override {
        for (TILE_REF& r : refs)
            Tile_FreeSubRcds(&r);
        for (DOCUMENT& d : docs)
            Doc_Free(&d);
        StoreTest::TearDown();
    }

    // A new tile of a kind with its defaults, owned by the fixture.
    TILE_REF* New(int kind) {
        refs.emplace_back();
        Tile_NewRef(&refs.back(), kind, 1, nullptr, s);
        return &refs.back();
    }
    // A question tile with boxes in the given entry layout.
    TILE_REF* BoxTile(int layout, int q = 0) {
        TILE_REF* t = New(TILE_KIND_QST_BOXES);
        Qst_AnsAreaSetLayout(t, layout);
        t->qstBoxes->qstNum = int16_t(q);
        return t;
    }

    // A heap block holding the bytes.
    template <class T> T* Block(const std::vector<T>& v) {
        void* p = nullptr;
        Util().ShoAlloc(&p, int32_t(v.size() * sizeof(T)));
        if (p && !v.empty()) std::memcpy(p, v.data(), v.size() * sizeof(T));
        return static_cast<T*>(p);
    }

    // Scales of the project's list, by number.
    SCALE_RCD* Sc(int n) { return Scale_GetRecord(s->scales, n); }
    int CheckScale(int boxes, bool other, bool na = false, bool multi = false, int order = 0) {
        return Fixture_CheckScale(s, boxes, other, na, multi, order);
    }
    int RatingScale(int lo, int hi, std::vector<const char*> ends = {"Low", "", "High"}) {
        return Fixture_RatingScale(s, lo, hi, ends);
    }

    // A questionnaire document: paper, or a web survey in a survey mode.
    DOCUMENT* Paper() {
        docs.emplace_back();
        EXPECT_EQ(Doc_InitDefaults(&docs.back(), DOC_QSTNR, "Q"), 0);
        return &docs.back();
    }
    DOCUMENT* Web(int mode) {
        DOCUMENT* d = Paper();
        EXPECT_EQ(Doc_NewWebSettings(d), 0);
        Web_SetSurveyMode(d->qstnr->web, mode);
        return d;
    }

    std::deque<TILE_REF> refs;
    std::deque<DOCUMENT> docs;
};
