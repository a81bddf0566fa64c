// Forms grouped by the answer cells a pass reads. When every answer a pass
// reads of a form comes from one fixed-width cell of a question's own column
// (a coded answer, a number, a date, the boxes of a multi-answer question, a
// pool index), forms whose cells hold the same bytes read alike: the pass
// reads one form of each group and counts it for the group's forms. A
// million forms of a question make a few thousand groups at most, one
// look-up a form in place of a read through the answer access.
//
// The key is the bytes of up to 16 bytes of cells; past kMaxGroups groups
// the grouping gives up and the caller reads form by form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "report/tally.h"
#include "report/valwalk.h"

class TallyCellGroups {
public:
    struct Group {
        uint64_t key[2];
        uint32_t forms; // forms with these cells
        int32_t first;  // the first of them
    };
    static constexpr size_t kMaxGroups = size_t(1) << 16;

    // Adds question q's part p to the key: false when its answers are not
    // read from fixed-width cells of its own column that every form of the
    // pass has, or the key would be too wide.
    bool TakeQuestion(int q, int p) {
        if (!Tally_FormGrouping()) return false;
        int width = 0, storage = -1, forms = 0;
        const uint8_t* cells = Ans_OwnColumn(q, p, &width, &storage, &forms);
        if (!cells || (storage != ANS_STORE_CELLS && storage != ANS_STORE_POOL_INDEX) ||
            width < 1 || width_ + width > 16 || columns_ == 3)
            return false;
        col_[columns_++] = Column{cells, width, width_};
        width_ += width;
        forms_ = columns_ == 1 ? forms : std::min(forms_, forms);
        return true;
    }
    // The same for a walk: only walks that read their question's answer and
    // nothing else (no group, no written Other answers).
    bool TakeWalk(const VAL_WALK* w) {
        return w && !w->group && w->question >= 1 && !w->writCount && TakeQuestion(w->question, 0);
    }

    // Groups the forms the pass gives (the running layout told of the form
    // every 65536 forms); false when they do not group (too many kinds,
    // forms past the columns, or a problem of the pass, which the caller's
    // pass form by form then meets where it comes).
    bool GroupPass(const TALLY_FORMS* pass) {
        if (!columns_ || pass->forms > forms_) return false;
        Start();
        // A pass that tests no form but its status goes straight over the
        // cells.
        if (!pass->selects && !pass->rptOn[0] && !pass->rptOn[1] && pass->inView >= pass->forms)
            return GroupRange(pass->forms, pass->allLive ? nullptr : pass->live);
        int form = 0;
        for (uint32_t step = 0;; ++step) {
            float w = 0;
            const int next = Tally_NextFormOf(pass, &form, &w);
            if (next < 0) return true;
            if (next > 0) return false;
            if ((step & 0xFFFF) == 0) Tally_ShowFormNumber(form);
            if (!Add(form)) return false;
        }
    }
    // Every form 1 to forms, whatever its status.
    bool GroupAll(int forms) {
        if (!columns_ || forms > forms_) return false;
        Start();
        return GroupRange(forms, nullptr);
    }
    // In the order of their first forms.
    const std::vector<Group>& Groups() const { return groups_; }

private:
    struct Column {
        const uint8_t* cells;
        int width;
        int at;
    };

    void Start() {
        groups_.clear();
        slots_.assign(1024, Slot{});
    }
    // Forms 1 to forms (those with their bit set in live, or all), one cell
    // of one column read at a time where the key is one column.
    bool GroupRange(int forms, const uint64_t* live) {
        auto each = [&](int64_t n) { return Add(int(n + 1)); };
        if (columns_ > 1) return GroupEach(forms, live, each);
        switch (col_[0].width) {
        case 1:
            return GroupDirect<1>(forms, live);
        case 2:
            return GroupDirect<2>(forms, live);
        case 4:
            return GroupHashed<4>(forms, live);
        case 5:
            return GroupHashed<5>(forms, live);
        default:
            return GroupEach(forms, live, each);
        }
    }
    template <class Each> bool GroupEach(int forms, const uint64_t* live, Each each) {
        for (int64_t n = 0; n < forms; ++n) {
            if ((n & 0xFFFF) == 0) Tally_ShowFormNumber(int(n + 1));
            if (live && !((live[n >> 6] >> (n & 63)) & 1)) continue;
            if (!each(n)) return false;
        }
        return true;
    }
    // Cells of one or two bytes: a table of every value.
    template <int W> bool GroupDirect(int forms, const uint64_t* live) {
        std::vector<uint32_t> of(size_t(1) << (8 * W), 0); // group index + 1
        const uint8_t* cells = col_[0].cells;
        return GroupEach(forms, live, [&](int64_t n) {
            uint64_t k = 0;
            std::memcpy(&k, cells + W * n, W);
            uint32_t& g = of[size_t(k)];
            if (g) {
                ++groups_[g - 1].forms;
            } else {
                groups_.push_back(Group{{k, 0}, 1, int32_t(n + 1)});
                g = uint32_t(groups_.size());
            }
            return true;
        });
    }
    template <int W> bool GroupHashed(int forms, const uint64_t* live) {
        const uint8_t* cells = col_[0].cells;
        return GroupEach(forms, live, [&](int64_t n) {
            uint64_t k = 0;
            std::memcpy(&k, cells + W * n, W);
            return AddKey(k, 0, int(n + 1));
        });
    }
    static size_t Hash(uint64_t a, uint64_t b) {
        const uint64_t h = (a ^ (b * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 29));
    }
    void Place(uint32_t index) {
        const size_t mask = slots_.size() - 1;
        const Group& g = groups_[index];
        size_t i = Hash(g.key[0], g.key[1]) & mask;
        while (slots_[i].group)
            i = (i + 1) & mask;
        slots_[i] = Slot{g.key[0], g.key[1], index + 1};
    }
    bool Add(int form) {
        uint8_t k[16] = {};
        for (int c = 0; c < columns_; ++c)
            std::memcpy(k + col_[c].at, col_[c].cells + int64_t(col_[c].width) * (form - 1),
                        size_t(col_[c].width));
        uint64_t a, b;
        std::memcpy(&a, k, 8);
        std::memcpy(&b, k + 8, 8);
        return AddKey(a, b, form);
    }
    bool AddKey(uint64_t a, uint64_t b, int form) {
        const size_t mask = slots_.size() - 1;
        size_t i = Hash(a, b) & mask;
        for (; slots_[i].group; i = (i + 1) & mask)
            if (slots_[i].a == a && slots_[i].b == b) {
                ++groups_[slots_[i].group - 1].forms;
                return true;
            }
        if (groups_.size() >= kMaxGroups) return false;
        groups_.push_back(Group{{a, b}, 1, form});
        slots_[i] = Slot{a, b, uint32_t(groups_.size())};
        if (groups_.size() * 2 > slots_.size()) {
            slots_.assign(slots_.size() * 2, Slot{});
            for (uint32_t g = 0; g < groups_.size(); ++g)
                Place(g);
        }
        return true;
    }

    Column col_[3] = {};
    int columns_ = 0, width_ = 0, forms_ = 0;
    std::vector<Group> groups_;
    // The hash's places: a key and its group's index + 1, 0 empty.
    struct Slot {
        uint64_t a = 0, b = 0;
        uint32_t group = 0;
    };
    std::vector<Slot> slots_;
};
