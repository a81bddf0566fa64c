// The answer scales of one tagged file, by scale number (1 to 999).
#pragma once

#include "pmlformat/pml_bits.h"
#include "pmlformat/pml_defs.h"
#include "pmlformat/pml_slots.h"

#include <string>
#include <vector>

// Pointers to the reader and writer are all that is used here, so forward declarations do; their
// full types matter only where members are touched.
struct PML_READER32;
struct PML_WRITER32;

// A text of a record that may be absent (its getter then gives null).
struct PML_TEXT {
    std::string s;
    // Tells an absent text from an empty one: after Set("") Get gives an empty string, after Clear
    // it gives null.
    bool has = false;
    // The pointer leads into s, so it holds only until the next Set or Clear, or until the record
    // goes away.
    const char* Get() const { return has ? s.c_str() : nullptr; }
    // A null t is stored as a present, empty text; Clear is the way to make the text absent.
    void Set(const char* t) {
        s = t ? t : "";
        has = true;
    }
    void Clear() {
        s.clear();
        has = false;
    }
};

// Scale kinds.
enum : uint8_t {
    PML_SC_UNDEFINED = 1, // also the unscaled text of an old file
    PML_SC_WRITTEN = 2,
    PML_SC_CHECKBOX = 3,
    PML_SC_RATINGS = 4,
    PML_SC_DATETIME = 5,
    PML_SC_NUMBER = 6,
    PML_SC_RANKED = 7,
};

// One flat record serves all kinds, with their fields side by side and kind telling them apart.
// PmlSlots::Put makes it with new, so the initial values below are the state of a fresh record.
struct PML_SCALE {
    // Kept by PmlSlots: Put sets it to 1 and Undefine clears it while the record stays in memory,
    // so test it before using a record that came from Raw.
    int32_t defined = 0;
    // One of the PML_SC_ values; 0 is none of them and marks a record whose kind has not been set.
    uint8_t kind = 0;
    std::string name;
    int32_t multi = 0;
    int16_t boxes = 0; // boxes of a checkbox scale, items of a ranked one
    bool hasLegends = false;
    std::vector<std::string> legends;
    bool hasValues = false;
    std::vector<float> values;
    bool hasLabels = false;
    std::vector<std::string> labels; // per box or item, or the three ratings labels
    int32_t explicitNA = 0;
    PML_TEXT labelNA;
    int32_t lowBest = 0;
    int32_t otherBox = 0;
    uint8_t stat = 0; // 0 none, 1 ascending, 2 descending, 3 set values
    // Owned by this record and given up in the destructor. Handle records by pointer, as PmlSlots
    // does, since a memberwise copy would have two records destroy the same array.
    CPmlBitArray* labelOnly = nullptr;
    int16_t low = 0, high = 0;
    // The bits combine: 0x05 means ties and all levels, but no skips.
    uint8_t rankRules = 0; // 0x01 ties, 0x02 skips, 0x04 all levels
    int32_t dayFirst = 0, datePart = 0, timePart = 0;
    PML_TEXT dtMin, dtMax, format, pattern;
    uint8_t filter = 0;  // 0 none, 1 e-mail, 2 PIN4, 3 PIN5, 4 postal code
    uint8_t ansKind = 0; // 0 plain, 1 auto-post single, 2 auto-post multiple, 3 general
    int32_t password = 0;
    float numMin = 0, numMax = 0;

    // Runs when Put replaces the record or the list is destroyed, not on Undefine, so a deleted
    // scale still holds its array.
    ~PML_SCALE() { PmlDestroyBitArray(&labelOnly); }
};

// Scales are addressed by number and keep it when others are deleted, because the slots never move
// down. Results come back through pointers, and the int16_t returned by the methods that take them
// is a result code.
class BRINDLEX_API CPmlScales {
public:
    CPmlScales() = default;
    ~CPmlScales();
    // The slots own their records and cannot be copied either, so a list is passed on by pointer.
    CPmlScales(const CPmlScales&) = delete;
    CPmlScales& operator=(const CPmlScales&) = delete;

    int16_t Insert(const char* name, int kind, int n);
    int16_t Delete(int n);
    int16_t GetCount(int16_t* count, int16_t* highest) const;
    int16_t EnumScales(int16_t* cursor) const;
    int16_t GetName(int n, const char** text) const;
    int16_t GetType(int n, int16_t* kind) const;
    int16_t GetLabelNA(int n, const char** text) const;
    int16_t SetLabelNA(int n, const char* text);
    int16_t SetWrittenStat(int n, int multi);
    int16_t SetWrittenAns(int n, int ansKind, int filter, const char* pattern, int password);
    int16_t GetWrittenAns(int n, int16_t* ansKind, int16_t* filter, const char** pattern,
                          int16_t* password) const;
    int16_t SetNumberFmt(int n, const char* text);
    int16_t GetNumberFmt(int n, const char** text) const;
    int16_t SetNumberPatt(int n, const char* text);
    int16_t GetNumberPatt(int n, const char** text) const;
    int16_t SetNumberMin(int n, float v);
    int16_t GetNumberMin(int n, float* v) const;
    int16_t SetNumberMax(int n, float v);
    int16_t GetNumberMax(int n, float* v) const;
    int16_t SetDateTimeRqd(int n, int dayFirst, int datePart, int timePart);
    int16_t GetDateTimeRqd(int n, int16_t* dayFirst, int16_t* datePart, int16_t* timePart) const;
    int16_t SetDateTimeFmt(int n, const char* text);
    int16_t GetDateTimeFmt(int n, const char** text) const;
    int16_t SetDateTimeMin(int n, const char* text);
    int16_t GetDateTimeMin(int n, const char** text) const;
    int16_t SetDateTimeMax(int n, const char* text);
    int16_t GetDateTimeMax(int n, const char** text) const;
    int16_t SetDateTimePatt(int n, const char* text);
    int16_t GetDateTimePatt(int n, const char** text) const;
    int16_t SetRatingRqd(int n, int low, int high, int explicitNA);
    int16_t GetRatingRqd(int n, int16_t* low, int16_t* high, int16_t* explicitNA) const;
    int16_t SetRatingLabel(int n, int index, const char* text);
    int16_t GetRatingLabel(int n, int index, const char** text) const;
    int16_t SetRatingStat(int n, int lowBest);
    int16_t GetRatingStat(int n, int16_t* lowBest) const;
    int16_t SetChkBoxRqd(int n, int boxes, int otherBox, int multi, int explicitNA);
    int16_t GetChkBoxRqd(int n, int16_t* boxes, int16_t* otherBox, int16_t* multi,
                         int16_t* explicitNA) const;
    int16_t SetBoxLabelRqd(int n, int box, const char* text, int labelOnly);
    int16_t GetBoxLabelRqd(int n, int box, const char** text, int16_t* labelOnly) const;
    int16_t SetChkBoxStat(int n, int stat, int lowBest);
    int16_t GetChkBoxStat(int n, int16_t* stat, int16_t* lowBest) const;
    int16_t SetBoxLegend(int n, int box, const char* text);
    int16_t GetBoxLegend(int n, int box, const char** text) const;
    int16_t SetBoxValue(int n, int box, float v);
    int16_t GetBoxValue(int n, int box, float* v) const;
    int16_t SetRankedRqd(int n, int items, int explicitNA);
    int16_t GetRankedRqd(int n, int16_t* items, int16_t* explicitNA) const;
    int16_t SetRankLabelRqd(int n, int item, const char* text);
    int16_t GetRankLabelRqd(int n, int item, const char** text) const;
    int16_t SetRankedAns(int n, int ties, int skips, int allLevels);
    int16_t GetRankedAns(int n, int16_t* ties, int16_t* skips, int16_t* allLevels) const;
    int16_t SetRankLegend(int n, int item, const char* text);
    int16_t GetRankLegend(int n, int item, const char** text) const;
    int16_t SetRankValue(int n, int item, float v);
    int16_t GetRankValue(int n, int item, float* v) const;
    static const char* GetStrForType(int kind);

    int16_t Write(PML_WRITER32* w);
    // The scale number a field is written with: the renumbered one during an
    // old-generation write, else n itself.
    int MapScale(int n, int oldGen) const;
    int16_t UnscaledNumber() const { return unscaled_; }
    // The record of a defined scale, or null.
    const PML_SCALE* Find(int n) const;
    // PmlNewList calls this right after construction. It only reserves capacity: every number
    // stays undefined, and a room of zero or less reserves nothing.
    void ReserveSlots(int room) { slots_.Reserve(room); }

private:
    // Friendship lets these two functions reach unscaled_ and map_, for which there is no public
    // setter.
    friend BRINDLEX_API int16_t PmlCreateScales(CPmlScales** list, int room);
    friend BRINDLEX_API int16_t PmlReadScales(PML_READER32* r, CPmlScales** list, int keepStyles);
    // Gives a writable record even though it is const, because the slots hold pointers and
    // constness does not reach through them.
    PML_SCALE* Get(int n, int kind = 0) const;
    int16_t WriteScale(PML_WRITER32* w, int number, const PML_SCALE& s);
    // Putting scale 5 into an empty list without spare room makes five slots, the first four null,
    // with a count of 1 and a highest number of 5.
    PmlSlots<PML_SCALE> slots_;
    int16_t unscaled_ = 0;
    std::vector<int16_t> map_;
};

BRINDLEX_API int16_t PmlCreateScales(CPmlScales** list, int room);
BRINDLEX_API int16_t PmlDestroyScales(CPmlScales** list);
BRINDLEX_API int16_t PmlReadScales(PML_READER32* r, CPmlScales** list, int keepStyles);
