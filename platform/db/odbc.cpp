// What the layer asks of unixODBC itself: the registered drivers and data
// sources, and of an open connection its quote character and which columns
// may be null (the result description of some drivers does not say).
#include "platform/db/db_p.h"

#include <QSqlDriver>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <strings.h>

namespace pdb::odbc {

namespace {

// A list of names separated by zeros and ended by two.
std::vector<std::string> NameList(const char* buf, size_t n) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < n && buf[i]) {
        size_t len = strnlen(buf + i, n - i);
        out.emplace_back(buf + i, len);
        i += len + 1;
    }
    return out;
}

std::u16string U16(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
}

} // namespace

void* ConnHandle(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver()) return nullptr;
    QVariant h = db.driver()->handle();
    // The ODBC driver hands its connection handle over as a void pointer.
    if (!h.isValid() || !h.typeName() ||
        (std::strcmp(h.typeName(), "SQLHANDLE") != 0 && std::strcmp(h.typeName(), "void*") != 0))
        return nullptr;
    return *static_cast<SQLHANDLE const*>(h.constData());
}

std::vector<std::string> Drivers() {
    std::vector<char> buf(65535, 0);
    WORD got = 0;
    if (!SQLGetInstalledDrivers(buf.data(), WORD(buf.size() - 2), &got)) return {};
    return NameList(buf.data(), buf.size());
}

std::vector<std::string> DataSources() {
    std::vector<char> buf(65536, 0);
    int n = SQLGetPrivateProfileString(nullptr, nullptr, "", buf.data(), int(buf.size() - 2),
                                       "ODBC.INI");
    if (n <= 0) return {};
    return NameList(buf.data(), buf.size());
}

bool IsRegisteredDriver(std::string_view name) {
    if (name.empty()) return false;
    // unixODBC looks its driver sections up without regard to case.
    for (const std::string& d : Drivers())
        if (d.size() == name.size() && strncasecmp(d.data(), name.data(), d.size()) == 0)
            return true;
    return false;
}

QChar QuoteChar(const QSqlDatabase& db) {
    SQLHDBC h = ConnHandle(db);
    if (!h) return QChar();
    SQLCHAR q[8] = {};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(h, SQL_IDENTIFIER_QUOTE_CHAR, q, sizeof q, &len)) || len != 1 ||
        q[0] == ' ')
        return QChar();
    return QChar(char16_t(q[0]));
}

bool Nullability(const QSqlDatabase& db, const QString& table,
                 std::vector<std::pair<QString, bool>>& out) {
    out.clear();
    SQLHDBC h = ConnHandle(db);
    if (!h) return false;
    // The table argument is a pattern: its wildcards are escaped, and the
    // rows are kept only where the table name matches exactly.
    SQLWCHAR esc[8] = {};
    SQLSMALLINT len = 0;
    QString pattern = table;
    if (SQL_SUCCEEDED(SQLGetInfoW(h, SQL_SEARCH_PATTERN_ESCAPE, esc, sizeof esc, &len)) &&
        len == SQLSMALLINT(sizeof(SQLWCHAR)) && esc[0]) {
        QChar e = QChar(char16_t(esc[0]));
        pattern.replace(e, QString(e) + e);
        pattern.replace(QChar(u'_'), QString(e) + u'_');
        pattern.replace(QChar(u'%'), QString(e) + u'%');
    }
    SQLHSTMT st = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, h, &st))) return false;
    std::u16string p = U16(pattern);
    bool ok =
        SQL_SUCCEEDED(SQLColumnsW(st, nullptr, 0, nullptr, 0, reinterpret_cast<SQLWCHAR*>(p.data()),
                                  SQLSMALLINT(p.size()), nullptr, 0));
    while (ok && SQL_SUCCEEDED(SQLFetch(st))) {
        SQLWCHAR tab[512] = {}, col[512] = {};
        SQLLEN tl = 0, cl = 0, nl = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        SQLGetData(st, 3, SQL_C_WCHAR, tab, sizeof tab, &tl);
        SQLGetData(st, 4, SQL_C_WCHAR, col, sizeof col, &cl);
        SQLGetData(st, 11, SQL_C_SSHORT, &nullable, 0, &nl);
        if (tl < 0 || cl < 0) continue;
        QString t = QString::fromUtf16(reinterpret_cast<const char16_t*>(tab),
                                       qsizetype(tl / sizeof(SQLWCHAR)));
        if (t != table) continue;
        QString c = QString::fromUtf16(reinterpret_cast<const char16_t*>(col),
                                       qsizetype(cl / sizeof(SQLWCHAR)));
        out.emplace_back(c, nullable != SQL_NO_NULLS);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return ok && !out.empty();
}

} // namespace pdb::odbc

namespace pdb {

std::vector<std::string> OdbcDrivers() {
    return odbc::Drivers();
}

std::vector<std::string> OdbcDataSources() {
    return odbc::DataSources();
}

} // namespace pdb
