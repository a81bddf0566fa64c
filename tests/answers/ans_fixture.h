// A project with File New's contents and the answer layer installed, and
// answer sections built here from their documented layout: a 20-byte header
// record, the slot index record, the 16-byte field descriptors, the columns
// at their descriptors' offsets and the byte-sum checksum of all of it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "platform/base/codec.h"
#include "tests/project_file/projfile_fixture.h"
#include "project/projchange.h"
#include "questionnaire/scale.h"
#include "util/progress.h"
#include "util/vellcore.h"

using Bytes = std::vector<uint8_t>;

// Where a test writes its section in the file: after these bytes.
constexpr int32_t kAnsLead = 16;

// Little-endian pieces.
inline void PutU16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
inline void PutText(Bytes& b, const char* t, size_t width) {
    std::string s(t);
    s.resize(width, '\0');
    b.insert(b.end(), s.begin(), s.end());
}

// A descriptor's flag word: width, storage type, part, scale kind.
inline uint16_t FldFlags(int width, int storage, int part, int kind) {
    return uint16_t(width | (storage << 5) | (part << 7) | (kind << 9));
}

// One field: its flag word, scale number and column, laid out for the file
// offset it starts at.
struct ColSpec {
    uint16_t flags;
    int16_t scale;
    std::function<Bytes(int32_t at)> column;
};

// Column makers for n forms.
ColSpec Cells(uint16_t flags, int16_t scale, const Bytes& cells);
// Long text: null for no answer.
ColSpec LongTexts(int16_t scale, int part, const std::vector<const char*>& texts);
// A sorted pool and, per form, its 1-based indexes (empty: no answer).
ColSpec PoolLists(int16_t scale, int part, const std::vector<const char*>& pool,
                  const std::vector<std::vector<uint16_t>>& lists);
ColSpec PoolIndexes(int16_t scale, int part, const std::vector<const char*>& pool,
                    const std::vector<uint16_t>& indexes);
// The bytes of a packed string list (u16 count, u16 0, i32 bytes used, an
// i32 offset per string, the strings).
Bytes PackedList(const std::vector<const char*>& strings);
// The header's four fields for the forms: flag words, originators, dates,
// unique IDs.
std::vector<ColSpec> HeaderCols(const std::vector<uint32_t>& flags,
                                const std::vector<const char*>& originators,
                                const std::vector<DATETIME_ANS>& dates,
                                const std::vector<const char*>& uids);

// The section at file offset base.
Bytes AnsSection(int32_t base, int32_t forms, const std::vector<int16_t>& slotIndex,
                 const std::vector<ColSpec>& fields);
// The checksum written again over everything before it, after a change.
void Reseal(Bytes& section);

// The documented section: Q = 2 (a rating, a written question of sub-kind
// 0x100), N = 3, slot index 0, 4, 5. Ratings 40, -30 and none; the written
// column a pooled multi column with pool {a, b} and lists {2, 1}, {1} and
// none. Forms' flag words 0x12 (questionnaire 1, deleted), 0x20 and 0x10.
struct TwoQuestions {
    int rating = 0, written = 0; // scale numbers
    Bytes Section(int32_t base = kAnsLead) const;
};

// The project file fixture; the answer layer's sources are emptied after
// each test.
class AnsTest : public ProjFileTest {
protected:
    void TearDown() override;

    // Appends a scale (its kind's defaults) and returns its number.
    int AddScale(int kind, const std::function<void(SCALE_RCD&)>& set = {});
    // Appends a question on a scale and returns its number.
    int AddQst(int scale);
    // Questions 1 and 2 of the documented section, on scales of their own.
    void AddTwoQuestions();
    // Reads a section written into a file after `lead` bytes (and followed by
    // `tail`) into the project's database, maps it and makes the questions
    // point at their own slots, as after a save. 0 or the reader's result.
    int Load(const Bytes& section, int rev = 5001, int dataRev = 5001, const Bytes& tail = {});
    uint16_t TopError() const { return mu.ErrStat_HowMany() ? mu.ErrStat_GetErr(0) : 0; }
    // The survey data file layer and its writer with an empty picture
    // section (cleared by the test's own TearDown).
    void InstallSdfHooks();

    static constexpr int32_t kLead = kAnsLead;
    TwoQuestions two;
};
