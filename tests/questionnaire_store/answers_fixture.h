// Answers for tests of the question store without an answer database: the
// answer source of answer entry, fed from a table the test fills.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "answers/ans_access.h"
#include "answers/ans_db.h"

// The answers of the test's forms, read as answer entry reads a survey data
// file: the first value byte of question q on form n (a rank or checkbox
// answer), no answer where none is given.
inline std::map<std::pair<int, int>, int>& Fixture_Answers() {
    static std::map<std::pair<int, int>, int> answers;
    return answers;
}
// How many answers were read since the source was installed.
inline int& Fixture_AnswerReads() {
    static int reads = 0;
    return reads;
}
inline void Fixture_UseAnswers(int forms) {
    static int count = 0;
    count = forms;
    static const ANS_SOURCE_OPS kOps = {
        [](void*) { return count; },
        [](void*, int n, int, int, int* record) {
            *record = n;
            return 0;
        },
        [](void*, int q, int p, int, int n, void* value, int) {
            ++Fixture_AnswerReads();
            const auto it = Fixture_Answers().find({n, q});
            if (p != 0 || it == Fixture_Answers().end()) return -1;
            std::memset(value, 0, kAnsValueSize);
            static_cast<uint8_t*>(value)[0] = uint8_t(it->second);
            return 0;
        },
        [](void*, uint32_t* flags) {
            *flags = 0;
            return 0;
        },
        [](void*, int, int) {},
        [](void*, int, int) {},
    };
    Fixture_AnswerReads() = 0;
    Ans_SetDataFileSource(&kOps, nullptr, 1);
}
inline void Fixture_DropAnswers() {
    Ans_SetDataFileSource(nullptr, nullptr, 0);
    Fixture_Answers().clear();
}
