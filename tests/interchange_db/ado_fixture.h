// A started utility object, a database context per test, and the three
// databases the tests run against: an SQLite file, the test PostgreSQL
// server and the data source "zqtest" on the SQLite ODBC driver.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/ado_db.h"
#include "platform/base/files.h"
#include "platform/db/db.h"
#include "platform/db/testing/servers.h"
#include "tests/util/util_start.h"
#include "util/packedstr.h"

using pdb::testing::Db;
using pdb::testing::DbName;

class AdoTest : public ::testing::Test {
protected:
    static MORVELL_UTIL& Util() {
        static MORVELL_UTIL u;
        return u;
    }
    void SetUp() override {
        ASSERT_TRUE(StartTestUtil(Util()));
        ASSERT_EQ(Ado_NewDb(&db), 0);
    }
    void TearDown() override {
        Ado_FreeDb(&db);
        EXPECT_EQ(Util().ErrStat_HowMany(), 0) << "error left on the stack: " << TopErr();
        Util().ErrStat_Clear(3);
    }
    uint16_t TopErr() { return Util().ErrStat_HowMany() ? Util().ErrStat_GetErr(0) : 0; }
    // The top error code, taken off the stack.
    uint16_t TakeErr() {
        uint16_t e = TopErr();
        Util().ErrStat_Clear(3);
        return e;
    }
    int TableIndex(const std::string& name) {
        for (int i = 0; i < db->tableCount; ++i)
            if (name == PACKEDSTR::GetStr(db->tableNames, i)) return i;
        return -1;
    }
    std::string Read(int record, int field, int* result = nullptr, int size = 256) {
        std::vector<char> buf(size_t(size), '\x7f');
        int r = Ado_ReadFieldText(db, record, field, size, buf.data());
        if (result) *result = r;
        return buf.data();
    }

    ADO_DB* db = nullptr;
    pdb::testing::TempDir dir;
};

// The same on each of the three databases: Setup runs the test's own
// definitions through the layer, then the context connects.
class AdoDbTest : public AdoTest, public ::testing::WithParamInterface<Db> {
protected:
    void SetUp() override {
        AdoTest::SetUp();
        ZQ_REQUIRE_DB(GetParam());
        text = pdb::testing::ConnTextOf(GetParam(), dir);
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(setup.Open(text, "")) << setup.Error();
    }
    void Sql(const std::string& s) { ASSERT_TRUE(setup.Exec(s, {})) << s << ": " << setup.Error(); }
    // A table made afresh; name is the quoted name.
    void Fresh(const std::string& name, const std::string& columns) {
        setup.Exec("DROP TABLE IF EXISTS " + name, {});
        Sql("CREATE TABLE " + name + " (" + columns + ")");
    }
    // Connects the context and opens the table.
    void Open(const std::string& table) {
        ASSERT_EQ(Ado_Connect(db, text.c_str(), text.c_str()), 0) << db->message;
        int i = TableIndex(table);
        ASSERT_GE(i, 0) << table;
        ASSERT_EQ(Ado_OpenTable(db, i, nullptr, nullptr, nullptr), 0) << db->message;
    }

    std::string text;
    pdb::Connection setup;
};
