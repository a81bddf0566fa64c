// A started utility object and a project whose language table the test
// sets up.
#pragma once

#include <string>

#include "project/project.h"
#include "questionnaire/languages.h"
#include "sc_fixture.h"

class LangTest : public ScaleTest {
protected:
    void SetUp() override {
        ScaleTest::SetUp();
        Proj_Init(Proj_Get(), &mu);
        Lang_CreateTable(&table);
        Proj_Get()->slot[PS_LANG] = table;
    }
    void TearDown() override {
        Proj_Get()->slot[PS_LANG] = nullptr;
        Lang_FreeTable(&table);
        Proj_Init(Proj_Get(), nullptr);
        ScaleTest::TearDown();
    }
    // Adds languages named in order (slot 0 is named first).
    void Languages(std::initializer_list<const char*> names) {
        int slot = 0;
        for (const char* n : names) {
            if (slot > 0) {
                ASSERT_EQ(Lang_AddLanguage(table, 0), slot);
            }
            if (n) {
                char* held = nullptr;
                mu.ShoStrCpy(&held, n);
                table->names[slot] = held;
            }
            ++slot;
        }
    }
    LANG_TABLE* table = nullptr;
};
