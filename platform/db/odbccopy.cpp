// ODBC's bulk path: one INSERT prepared on the driver's own connection, so
// that the rows belong to the transaction under way, and run for many rows
// at once where the database takes several rows in one VALUES list (SQLite,
// PostgreSQL, MySQL), else row by row. The SQLite driver compiles its
// statement anew at every execution, which costs more than the row itself:
// a statement of a hundred rows is compiled once for them all. Each value is
// bound as the parameter of its type a statement of this layer binds, and
// only where its type or its buffer changed since the last execution.
#include "platform/db/db_p.h"

#include "platform/base/cp1252.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace pdb {

namespace {

// Values a statement of many rows carries at most (SQLite's older releases
// take no more than 999 parameters) and rows at most: beyond about a hundred
// a longer statement saves nothing.
constexpr size_t kMostValues = 999;
constexpr size_t kMostRows = 100;

std::string InfoText(SQLHDBC dbc, SQLUSMALLINT what) {
    char buf[256] = {};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, what, buf, sizeof buf - 1, &len))) return {};
    return std::string(buf, size_t(std::clamp<SQLSMALLINT>(len, 0, sizeof buf - 1)));
}

// Whether the database behind the driver takes several rows in one VALUES
// list: SQLite from 3.7.11 on, PostgreSQL, MySQL and MariaDB.
bool TakesManyRows(SQLHDBC dbc) {
    const std::string name = InfoText(dbc, SQL_DBMS_NAME);
    if (strcasecmp(name.c_str(), "SQLite") == 0) {
        int major = 0, minor = 0, patch = 0;
        const std::string ver = InfoText(dbc, SQL_DBMS_VER);
        if (std::sscanf(ver.c_str(), "%d.%d.%d", &major, &minor, &patch) < 2) return false;
        return major > 3 || (major == 3 && (minor > 7 || (minor == 7 && patch >= 11)));
    }
    for (const char* n : {"PostgreSQL", "MySQL", "MariaDB"})
        if (strcasecmp(name.c_str(), n) == 0) return true;
    return false;
}

// The driver's words on a failed statement, its records joined.
std::string StmtError(SQLHSTMT st) {
    std::string out;
    for (SQLSMALLINT rec = 1; rec <= 4; ++rec) {
        SQLWCHAR state[6] = {}, msg[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, st, rec, state, &native, msg,
                                          SQLSMALLINT(std::size(msg)), &len)))
            break;
        const auto* m = reinterpret_cast<const char16_t*>(msg);
        const std::string text = FromQ(QString::fromUtf16(
            m, qsizetype(std::clamp<SQLSMALLINT>(len, 0, SQLSMALLINT(std::size(msg) - 1)))));
        if (!text.empty() && out.find(text) == std::string::npos)
            out += (out.empty() ? "" : " ") + text;
    }
    return out;
}

} // namespace

// One value of a row: its buffer and the binding it was last bound with.
struct OdbcValue {
    SQLSMALLINT cType = 0, sqlType = 0;
    SQLULEN size = 0;
    SQLLEN ind = 0;
    SQLBIGINT whole = 0;
    SQL_DATE_STRUCT date{};
    SQL_TIME_STRUCT time{};
    SQL_TIMESTAMP_STRUCT stamp{};
    std::vector<SQLWCHAR> text;
    // What it is bound with on the statement, if it is.
    bool bound = false;
    SQLSMALLINT boundC = 0, boundSql = 0;
    const void* boundAt = nullptr;
    SQLLEN boundLen = 0;
};

struct OdbcCopy {
    SQLHDBC dbc = nullptr;
    SQLHSTMT stmt = nullptr;
    size_t stmtRows = 0; // rows the prepared statement takes
    std::string head;    // "INSERT INTO t (a, b) VALUES "
    std::string row;     // "(?, ?)"
    std::vector<int> types;
    size_t rows = 1;               // rows an execution takes
    std::vector<OdbcValue> values; // rows * columns
    size_t held = 0;               // rows waiting in values
    int64_t taken = 0;             // rows handed over
    ~OdbcCopy() {
        if (stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
};

namespace {

// The value of a parameter text in its buffer, as a statement's parameter of
// that type carries it.
void Fill(OdbcValue& v, const char* text, int type) {
    ParamValue p;
    ReadParam(text, type, p);
    switch (p.kind) {
    case ParamValue::kWhole:
    case ParamValue::kYesNo:
        v.cType = SQL_C_SBIGINT;
        v.sqlType = SQL_BIGINT;
        v.size = 19;
        v.whole = p.whole;
        v.ind = 0;
        return;
    case ParamValue::kDate: {
        const DateText& d = p.date;
        v.ind = 0;
        if (d.hasDate && d.hasTime) {
            v.cType = SQL_C_TYPE_TIMESTAMP;
            v.sqlType = SQL_TYPE_TIMESTAMP;
            v.size = 19;
            v.stamp = {SQLSMALLINT(d.year),
                       SQLUSMALLINT(d.month),
                       SQLUSMALLINT(d.day),
                       SQLUSMALLINT(d.hour),
                       SQLUSMALLINT(d.minute),
                       SQLUSMALLINT(d.second),
                       0};
        } else if (d.hasDate) {
            v.cType = SQL_C_TYPE_DATE;
            v.sqlType = SQL_TYPE_DATE;
            v.size = 10;
            v.date = {SQLSMALLINT(d.year), SQLUSMALLINT(d.month), SQLUSMALLINT(d.day)};
        } else {
            v.cType = SQL_C_TYPE_TIME;
            v.sqlType = SQL_TYPE_TIME;
            v.size = 8;
            v.time = {SQLUSMALLINT(d.hour), SQLUSMALLINT(d.minute), SQLUSMALLINT(d.second)};
        }
        return;
    }
    case ParamValue::kNull:
    case ParamValue::kText:
        break;
    }
    // A text in UTF-16, ended by a zero; a null as an empty text marked null.
    v.cType = SQL_C_WCHAR;
    const std::string_view s = p.text;
    const size_t need = s.size() + 1;
    if (v.text.size() < need) v.text.resize(std::max<size_t>(need, 64));
    SQLWCHAR* w = v.text.data();
    for (char ch : s)
        *w++ = SQLWCHAR(pbase::Cp1252ToCodePoint(uint8_t(ch)));
    *w = 0;
    const SQLLEN bytes = SQLLEN(s.size() * sizeof(SQLWCHAR));
    v.ind = p.kind == ParamValue::kNull ? SQL_NULL_DATA : bytes;
    v.sqlType = bytes > 254 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    v.size = std::max<SQLULEN>(s.size(), 1);
}

const void* Buffer(const OdbcValue& v) {
    switch (v.cType) {
    case SQL_C_SBIGINT:
        return &v.whole;
    case SQL_C_TYPE_DATE:
        return &v.date;
    case SQL_C_TYPE_TIME:
        return &v.time;
    case SQL_C_TYPE_TIMESTAMP:
        return &v.stamp;
    default:
        return v.text.data();
    }
}

} // namespace

void OdbcCopyFree::operator()(OdbcCopy* c) const {
    delete c;
}

bool ConnImpl::OdbcBegin(const std::string& head, const std::string& row,
                         const std::vector<int>& types) {
    SQLHDBC dbc = odbc::ConnHandle(db);
    if (!dbc) return Refuse("The database takes no bulk rows.");
    std::unique_ptr<OdbcCopy, OdbcCopyFree> c(new OdbcCopy);
    c->dbc = dbc;
    c->head = head;
    c->row = row;
    c->types = types;
    if (TakesManyRows(dbc)) c->rows = std::clamp<size_t>(kMostValues / types.size(), 1, kMostRows);
    c->values.resize(c->rows * types.size());
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &c->stmt))) {
        c->stmt = nullptr;
        return DriverFail("the driver gave no statement for the rows");
    }
    // No reading query of ours stands between.
    table.reset();
    if (stmt) stmt->finish();
    if (plain) plain->finish();
    odbcCopy = std::move(c);
    Ok();
    return true;
}

// Runs the rows held: the statement of that many rows, prepared when the
// last one took another count, its values bound where they changed.
bool ConnImpl::OdbcSend(int64_t* refusedRow) {
    OdbcCopy& c = *odbcCopy;
    if (c.held == 0) return true;
    const size_t cols = c.types.size();
    auto fail = [&](const std::string& why) {
        // A statement of one row names its row.
        if (refusedRow && c.held == 1) *refusedRow = c.taken - 1;
        odbcCopy.reset();
        return DriverFail(why.empty() ? "the driver refused the rows" : why);
    };
    if (c.stmtRows != c.held) {
        std::string sql = c.head;
        for (size_t r = 0; r < c.held; ++r)
            sql += (r ? ", " : "") + c.row;
        SQLFreeStmt(c.stmt, SQL_RESET_PARAMS);
        for (OdbcValue& v : c.values)
            v.bound = false;
        const QString q = ToQ(sql);
        if (!SQL_SUCCEEDED(SQLPrepareW(
                c.stmt, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(q.utf16())),
                SQLINTEGER(q.size()))))
            return fail(StmtError(c.stmt));
        c.stmtRows = c.held;
    }
    for (size_t k = 0; k < c.held * cols; ++k) {
        OdbcValue& v = c.values[k];
        const void* at = Buffer(v);
        const SQLLEN len = v.cType == SQL_C_WCHAR ? SQLLEN(v.text.size() * sizeof(SQLWCHAR)) : 0;
        if (v.bound && v.boundC == v.cType && v.boundSql == v.sqlType && v.boundAt == at &&
            v.boundLen == len)
            continue;
        if (!SQL_SUCCEEDED(SQLBindParameter(c.stmt, SQLUSMALLINT(k + 1), SQL_PARAM_INPUT, v.cType,
                                            v.sqlType, v.cType == SQL_C_WCHAR ? 0 : v.size, 0,
                                            const_cast<void*>(at), len, &v.ind)))
            return fail(StmtError(c.stmt));
        v.bound = true;
        v.boundC = v.cType;
        v.boundSql = v.sqlType;
        v.boundAt = at;
        v.boundLen = len;
    }
    const SQLRETURN rc = SQLExecute(c.stmt);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return fail(StmtError(c.stmt));
    SQLFreeStmt(c.stmt, SQL_CLOSE);
    c.held = 0;
    return true;
}

bool ConnImpl::OdbcRow(const char* const* values, int64_t* refusedRow) {
    OdbcCopy& c = *odbcCopy;
    const size_t cols = c.types.size();
    for (size_t i = 0; i < cols; ++i)
        Fill(c.values[c.held * cols + i], values[i], c.types[i]);
    ++c.held;
    ++c.taken;
    return c.held < c.rows || OdbcSend(refusedRow);
}

bool ConnImpl::OdbcEnd(bool abandon, int64_t* refusedRow) {
    if (!odbcCopy) return true;
    const bool ok = abandon || OdbcSend(refusedRow);
    odbcCopy.reset();
    if (ok && !abandon) Ok();
    return ok;
}

} // namespace pdb
