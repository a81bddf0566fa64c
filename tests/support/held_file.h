// The project's answer database holding an open project file, as after File
// Open or File Save, for tests of what follows the project file's name (the
// folder of linked pictures, captions, the file history) without writing a
// whole project. The file at real (one byte written when it is missing) is
// held under name, which need not name it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "answers/ans_db.h"
#include "platform/base/files.h"
#include "project/project.h"
#include "project/rcd_file.h"

inline void Fixture_HoldProjectFile(const std::string& name, const std::string& real) {
    auto* db = static_cast<ANS_DB*>(Proj_Get()->slot[PS_ANS_DB]);
    ASSERT_NE(db, nullptr) << "the project has no answer database";
    if (!pbase::FileExists(real)) ASSERT_TRUE(pbase::WriteFileAtomic(real, "x"));
    MV_HFILE h = nullptr;
    ASSERT_EQ(Proj_Get()->util->FileOpen(real.c_str(), MV_GENERIC_READ, &h, 0), 0);
    RCD_FILE rf{};
    Proj_RcdFileInitRead(&rf, h, name.c_str());
    ASSERT_EQ(Ans_MapDbFile(db, &rf), 0);
}

inline void Fixture_HoldProjectFile(const std::string& path) {
    Fixture_HoldProjectFile(path, path);
}
