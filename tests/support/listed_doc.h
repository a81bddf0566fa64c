// A test's own document as a document of the project's document list, for
// code that finds a tile list's document by the list's owner number (the
// skip records), and the paged form of such a document.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/pagelist.h"
#include "project/project.h"
#include "project/websettings.h"

// Lists d as document n of the project's list (a list of its own when the
// project has none) for as long as the helper lives; the list's documents
// come back when it goes. The document stays the test's to free.
class ListedDoc {
public:
    ListedDoc(DOCUMENT* d, int n) {
        PROJECT* p = Proj_Get();
        list_ = static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]);
        if (!list_) p->slot[PS_DOC_LIST] = list_ = &own_;
        docs_ = list_->docs;
        count_ = list_->count;
        slots_.assign(size_t(std::max(n, int(count_))), DOC_SLOT{nullptr});
        std::copy(docs_, docs_ + (docs_ ? count_ : 0), slots_.begin());
        slots_[size_t(n - 1)].doc = d;
        list_->docs = slots_.data();
        list_->count = int16_t(slots_.size());
    }
    ~ListedDoc() {
        list_->docs = docs_;
        list_->count = count_;
        if (list_ == &own_) Proj_Get()->slot[PS_DOC_LIST] = nullptr;
    }
    ListedDoc(const ListedDoc&) = delete;
    ListedDoc& operator=(const ListedDoc&) = delete;

private:
    DOC_LIST own_{};
    DOC_LIST* list_ = nullptr;
    DOC_SLOT* docs_ = nullptr;
    int16_t count_ = 0;
    std::vector<DOC_SLOT> slots_;
};

// Makes questionnaire d a paged web survey with a page list of the given
// number of pages, whatever tiles its body holds.
inline void Fixture_PagedSurvey(DOCUMENT* d, int pages) {
    if (!d->qstnr || !d->qstnr->web) ASSERT_EQ(Doc_NewWebSettings(d), 0);
    WEB_SETTINGS* w = d->qstnr->web;
    Web_SetSurveyMode(w, WEB_MODE_NEW);
    PageList_Free(&w->pageList);
    ASSERT_EQ(PageList_New(&w->pageList, pages), 0);
    d->pageCount = int16_t(pages);
}

// Pages 1, 2, ... of paged survey d start at the given tiles and hold the
// given numbers of tiles (first tile, tile count).
inline void Fixture_SetPages(DOCUMENT* d, const std::vector<std::pair<int, int>>& pages) {
    for (size_t p = 0; p < pages.size(); ++p) {
        PAGE_ENTRY* e = PageList_GetPage(Doc_GetPageList(d), int(p) + 1);
        ASSERT_NE(e, nullptr) << "page " << p + 1;
        e->firstTile = int16_t(pages[p].first);
        e->tileCount = int16_t(pages[p].second);
    }
}
