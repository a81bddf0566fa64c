// The fields of one tagged file, by field number (1 to 2000).
#pragma once

#include "pmlformat/pml_scales.h"

class CPmlQstnrs;

// One field's definition as kept in its slot. The defaults mean no answer limits and single-line
// input; uid takes 13 characters and a terminator.
struct PML_FIELD {
    int32_t defined = 0;
    int16_t scale = 0;
    std::string reportLabel;
    PML_TEXT question;
    int16_t minAns = 0, maxAns = 0;
    int32_t multiLine = 0;
    char uid[14] = {};
};

// Text pointers from the getters lead into the slots and last no longer than the field's own
// strings. The reader and the two map functions are friends because they work on the old-number
// maps directly.
class BRINDLEX_API CPmlFields {
public:
    CPmlFields() = default;
    ~CPmlFields();
    CPmlFields(const CPmlFields&) = delete;
    CPmlFields& operator=(const CPmlFields&) = delete;

    int16_t Insert(int scale, const char* reportLabel, int n, const char* uid);
    int16_t Delete(int n);
    int16_t EnumFields(int16_t* cursor) const;
    int16_t GetCount(int16_t* count, int16_t* highest) const;
    int16_t GetReportLabel(int n, const char** text) const;
    int16_t SetQuestionText(int n, const char* text);
    int16_t GetQuestionText(int n, const char** text) const;
    int16_t GetUID(int n, const char** text) const;
    int16_t GetScale(int n, int16_t* scale) const;
    int16_t SetAns(int n, int minAns, int maxAns, int multiLine);
    int16_t GetAns(int n, int16_t* minAns, int16_t* maxAns, int16_t* multiLine) const;
    // qstnrs is used for the old generation only, where it must not be null, since its text tiles
    // are written as fields.
    int16_t Write(PML_WRITER32* w, const CPmlScales* scales, CPmlQstnrs* qstnrs);
    void ReserveSlots(int room) { slots_.Reserve(room); }

private:
    friend BRINDLEX_API int16_t PmlCreateFields(CPmlFields** list, int room);
    friend BRINDLEX_API int16_t PmlReadFields(PML_READER32* r, CPmlFields** list,
                                              const CPmlScales* scales, int keepStyles);
    friend BRINDLEX_API int16_t PmlMapOldFieldNumber(const CPmlFields* list, int16_t* number,
                                                     const char** text);
    friend BRINDLEX_API int16_t PmlFreeOldFieldMaps(CPmlFields* list);
    PML_FIELD* Get(int n) const;
    PmlSlots<PML_FIELD> slots_;
    bool hasMap_ = false;
    // Indexed by old number minus 1: 0 for an unused number, the number itself for a field, 0x8000
    // plus an index into oldTexts_ for a text.
    std::vector<uint16_t> oldMap_;
    bool hasTexts_ = false;
    // Entries of oldMap_ hold positions in this vector, so it may grow only at its end.
    std::vector<std::string> oldTexts_;
};

BRINDLEX_API int16_t PmlCreateFields(CPmlFields** list, int room);
BRINDLEX_API int16_t PmlDestroyFields(CPmlFields** list);
BRINDLEX_API int16_t PmlReadFields(PML_READER32* r, CPmlFields** list, const CPmlScales* scales,
                                   int keepStyles);
// Turns a question number of an old file into a field number, or into a text
// (number -1).
BRINDLEX_API int16_t PmlMapOldFieldNumber(const CPmlFields* list, int16_t* number,
                                          const char** text);
BRINDLEX_API int16_t PmlFreeOldFieldMaps(CPmlFields* list);
