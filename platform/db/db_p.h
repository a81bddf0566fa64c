// Inside the database layer: what its sources share. Qt and unixODBC stay
// behind this header.
#pragma once

#include "platform/base/files.h"
#include "platform/db/db.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace pdb {

QString ToQ(std::string_view cp1252);
std::string FromQ(const QString& s);

// What a connection text opens: the Qt driver and its settings.
struct Target {
    Kind kind = Kind::None;
    QString driver;
    QString database; // file, database name or the ODBC connection string
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString options; // Qt connect options, set by this layer only
    std::string filePath;
};

// Reads a connection text into a target; false with a whole message.
bool TargetFromText(std::string_view text, const std::string& baseFolder, Target& t,
                    std::string& error);
// An SQLite file at a native path.
Target SqliteFileTarget(const std::string& path, bool readOnly);
// The target of an existing file, chosen by its first bytes (read only).
bool TargetFromFile(const std::string& path, Target& t, std::string& error);
// The message for a provider that is not available here.
std::string ProviderMessage(std::string_view provider);

// ---- types and values (values.cpp)

// A column from the database's own description of its type.
void ColumnFromSqliteDecl(const QString& decl, Column& c);
void ColumnFromPgType(uint32_t oid, int typmod, Column& c);
void ColumnFromOdbcType(int sqlType, int length, Column& c);
// The declared type of a new SQLite column; false for a code it cannot make.
bool SqliteDeclOf(const Column& c, QString& decl);

// A value read, typed by its column.
void ToValue(const QVariant& v, const Column& c, Value& out);
// Appends Windows-1252 text in UTF-8 (a byte of 0x80 and above alone).
void AppendUtf8(std::string_view cp1252, std::string& out);
void AppendUtf8High(uint8_t b, std::string& out);
// Appends a parameter as one value of PostgreSQL's COPY text format, the
// value FromParam makes for PostgreSQL in its text form: UTF-8, with
// backslash, tab, line feed and carriage return escaped, null as \N.
void AppendCopyValue(const char* text, int type, std::string& out);

// Dates and times in the texts the system writes ("Mar 7, 2003 14:05:09")
// and in ISO form; fields not given stay false.
struct DateText {
    bool hasDate = false, hasTime = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
bool ParseDateText(std::string_view text, DateText& out);

// A parameter text as the value it denotes for a column of that type: null,
// a whole number (a number column), yes or no as 1 or 0 (a yes/no column), a
// date, a time or both (a date/time column), else the text as it is.
struct ParamValue {
    enum Kind { kNull, kWhole, kYesNo, kDate, kText } kind = kNull;
    int64_t whole = 0;
    DateText date;
    std::string_view text; // the parameter's own text
};
void ReadParam(const char* text, int type, ParamValue& out);
// A date, a time or both as SQLite keeps them: ISO texts.
std::string SqliteDateText(const DateText& dt);
// The value as a Qt driver of that kind takes it.
QVariant FromParam(const char* text, int type, Kind kind);

// ---- unixODBC (odbc.cpp)

namespace odbc {
std::vector<std::string> Drivers();
std::vector<std::string> DataSources();
bool IsRegisteredDriver(std::string_view name);
// The driver's connection handle (an SQLHDBC); null when it has none.
void* ConnHandle(const QSqlDatabase& db);
// The identifier quote character of an open connection; 0 when it has none.
QChar QuoteChar(const QSqlDatabase& db);
// Whether each column of the table may be null, by column name, from the
// driver's catalog; false when the catalog cannot tell.
bool Nullability(const QSqlDatabase& db, const QString& table,
                 std::vector<std::pair<QString, bool>>& out);
} // namespace odbc

// ---- the objects

struct TableImpl;
struct PgCopy;

// SQLite's statement of rows under way (litecopy.cpp).
struct LiteCopy {
    ::sqlite3_stmt* stmt = nullptr;
    std::vector<int> types;
    std::vector<std::string> texts; // the UTF-8 text bound in each column
    int64_t taken = 0;              // rows handed over
    ~LiteCopy();
};

// ODBC's statement of rows under way (odbccopy.cpp).
struct OdbcCopy;
struct OdbcCopyFree {
    void operator()(OdbcCopy* c) const;
};

struct ConnImpl {
    QString name; // the Qt connection name, unique per object
    QSqlDatabase db;
    Kind kind = Kind::None;
    std::string filePath;
    uint64_t openedAt = 0;
    QChar quote = u'"';
    Failure failure = Failure::None;
    std::string error;
    std::unique_ptr<Table> table;
    std::unique_ptr<QSqlQuery> stmt;  // the statement prepared last
    std::unique_ptr<QSqlQuery> plain; // the statement without parameters run last
    QString stmtSql;
    std::unique_ptr<pbase::AtomicFile> newFile;
    std::string newTarget;
    int cursors = 0; // cursor names handed out
    // The bulk copy under way (pgcopy.cpp), SQLite's statement of rows
    // bound one by one (litecopy.cpp), or ODBC's statement of rows
    // (odbccopy.cpp). A refused row is named by its 0-based number where the
    // database tells which it was.
    std::unique_ptr<PgCopy> copy;
    std::unique_ptr<LiteCopy> lite;
    std::unique_ptr<OdbcCopy, OdbcCopyFree> odbcCopy;
    bool LiteBegin(const QString& sql, const std::vector<int>& types);
    bool LiteRow(const char* const* values, int64_t* refusedRow);
    void LiteEnd();
    // head "INSERT INTO t (a, b) VALUES ", row "(?, ?)".
    bool OdbcBegin(const std::string& head, const std::string& row, const std::vector<int>& types);
    bool OdbcRow(const char* const* values, int64_t* refusedRow);
    bool OdbcSend(int64_t* refusedRow);
    // Sends the rows still held, or drops them.
    bool OdbcEnd(bool abandon, int64_t* refusedRow);
    // Ends a copy still open: finished, or abandoned; false (with the
    // copy's failure) when it did not take its rows.
    bool EndCopy(bool abandon, int64_t* refusedRow = nullptr);
    ConnImpl();
    ~ConnImpl();

    bool Refuse(std::string message);
    bool DriverFail(const QSqlError& e);
    bool DriverFail(std::string text);
    void Ok() {
        failure = Failure::None;
        error.clear();
    }
    bool OpenTarget(const Target& t);
    // Ends the transaction under way by commit or rollback.
    bool End(bool (QSqlDatabase::*op)());
    void CloseDb();
    bool QuoteQ(const QString& name, QString& out);
    // The statement with its parameters bound; one without parameters has
    // already run.
    bool Prepared(const QString& sql, const std::vector<Connection::Param>& params, QSqlQuery*& q);
};

struct TableImpl {
    ConnImpl* conn = nullptr;
    QString select;
    std::vector<Column> columns;
    int64_t count = 0;
    int64_t row = 0;
    int64_t runs = 0, steps = 0;
    int orderColumn = -1;             // the column of the select's ORDER BY
    std::unique_ptr<QSqlQuery> query; // forward-only query, or the batch of a cursor
    QString cursor;                   // PostgreSQL: the cursor's name once declared
    bool Run();
    bool Next();
    void Stop();
};

} // namespace pdb
