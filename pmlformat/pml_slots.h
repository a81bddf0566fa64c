// The sparse numbered lists of a tagged file (scales, fields, questionnaires,
// tiles) keep records by number in slots: slot n - 1 holds number n. A deleted
// item keeps its record with the defined flag cleared until the number is
// inserted again.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

template <class T> class PmlSlots {
public:
    PmlSlots() = default;
    ~PmlSlots() {
        for (T* p : slots_)
            delete p;
    }
    PmlSlots(const PmlSlots&) = delete;
    PmlSlots& operator=(const PmlSlots&) = delete;

    void Reserve(int room) { slots_.reserve(size_t(room > 0 ? room : 0)); }
    size_t Size() const { return slots_.size(); }
    // The record at n, defined or not; null for an empty slot.
    T* Raw(int n) const {
        return n >= 1 && size_t(n) <= slots_.size() ? slots_[size_t(n) - 1] : nullptr;
    }
    // The record of a defined item n, or null.
    T* Get(int n) const {
        T* p = Raw(n);
        return p && p->defined ? p : nullptr;
    }
    // A fresh defined record at n, replacing the one there (the count does
    // not change then); slots grow to n + spare. Null when memory is short.
    T* Put(int n, int spare = 0) {
        T* p = new (std::nothrow) T;
        if (!p) return nullptr;
        if (slots_.size() < size_t(n)) slots_.resize(size_t(n) + size_t(spare), nullptr);
        T*& slot = slots_[size_t(n) - 1];
        if (!slot || !slot->defined) ++count_;
        delete slot;
        slot = p;
        p->defined = 1;
        if (n > highest_) highest_ = int16_t(n);
        return p;
    }
    bool Undefine(int n) {
        T* p = Get(n);
        if (!p) return false;
        p->defined = 0;
        --count_;
        return true;
    }
    // Moves the cursor (0 or less starts over) to the next defined number.
    bool Next(int16_t* cursor) const {
        for (int n = *cursor <= 0 ? 1 : *cursor + 1; size_t(n) <= slots_.size(); ++n)
            if (Get(n)) {
                *cursor = int16_t(n);
                return true;
            }
        return false;
    }
    int Count() const { return count_; }
    int16_t Highest() const { return highest_; }

private:
    std::vector<T*> slots_;
    int count_ = 0;
    int16_t highest_ = 0;
};

// Makes a new list with room for at least minimum items in *list, destroying
// the one it held.
template <class L> int16_t PmlNewList(L** list, int room, int minimum, L** made) {
    if (!list) return -4;
    delete *list;
    *list = new (std::nothrow) L;
    if (!*list) return -10;
    (*list)->ReserveSlots(room > minimum ? room : minimum);
    if (made) *made = *list;
    return 0;
}

template <class L> int16_t PmlDeleteList(L** list) {
    if (list && *list) {
        delete *list;
        *list = nullptr;
    }
    return 0;
}
