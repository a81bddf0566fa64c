// Databases: connections, table lists, column descriptions, reading rows,
// statements with bound parameters and new database files, in place of the
// ADO and ADOX objects the import and export modules were written for. Built
// on Qt SQL with three drivers: SQLite (QSQLITE, the embedded default),
// PostgreSQL (QPSQL) and ODBC through unixODBC (QODBC, for the user's data
// sources and registered drivers, and for .mdb files through the mdbtools
// driver). No Qt or ODBC type appears here; nothing throws.
//
// Texts cross this interface in Windows-1252: names, values and error texts.
//
// Column types are reported as ADO DataTypeEnum codes, the language the rest
// of the system speaks: text 202 (with its size in characters), long text
// 203, integers 2, 3, 20, single 4, double 5, currency 6, numeric 131, date
// 133, time 134, timestamp 135 (date/time 7 for the columns this layer
// creates as such), boolean 11; what has no code of its own is reported as
// binary 205 or variant 12.
//
// Connection texts are lists of "key=value" entries joined by ";"; a value
// may be quoted ('...' or "...", the quote doubled inside) or braced
// ({...}). Keys are compared without regard to case. The forms opened:
//   Provider=QSQLITE;Data Source=<file>          (a relative path is taken
//                                                 from the caller's folder)
//   Provider=QPSQL;Data Source=<host, host:port or socket folder>;
//     Initial Catalog=<database>;User ID=..;Password=..[;Port=..]
//   Provider=QODBC;Data Source=<DSN>;User ID=..;Password=..;<ODBC entries>
//   DSN=<name>;UID=..;PWD=..;<ODBC entries>      (no provider: ODBC)
//   DRIVER={<registered driver>};<ODBC entries>   (no provider: ODBC)
//   File Name=<.udl file>                         (its connection text)
// An ODBC DRIVER must be a driver registered with unixODBC, never a library
// path; FILEDSN, SAVEFILE and LoadExt are refused, and so is a text naming a
// .dsn file, since each makes the driver manager read, write or load a file
// that whoever wrote the text chose.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pdb {

// ADO DataTypeEnum codes.
enum : int {
    kAdEmpty = 0,
    kAdSmallInt = 2,
    kAdInteger = 3,
    kAdSingle = 4,
    kAdDouble = 5,
    kAdCurrency = 6,
    kAdDate = 7,
    kAdBSTR = 8,
    kAdBoolean = 11,
    kAdVariant = 12,
    kAdDecimal = 14,
    kAdTinyInt = 16,
    kAdUnsignedTinyInt = 17,
    kAdUnsignedSmallInt = 18,
    kAdUnsignedInt = 19,
    kAdBigInt = 20,
    kAdUnsignedBigInt = 21,
    kAdGUID = 72,
    kAdBinary = 128,
    kAdChar = 129,
    kAdWChar = 130,
    kAdNumeric = 131,
    kAdDBDate = 133,
    kAdDBTime = 134,
    kAdDBTimeStamp = 135,
    kAdVarChar = 200,
    kAdLongVarChar = 201,
    kAdVarWChar = 202,
    kAdLongVarWChar = 203,
    kAdVarBinary = 204,
    kAdLongVarBinary = 205,
};

// The field class of a type: 0 unsupported, 1 text, 2 whole number, 3
// decimal number, 4 date/time, 5 yes/no.
int FieldClass(int adoType);

// Whether a new file can have a column of that type.
bool CanCreateColumn(int adoType);

// Variant type codes of a value read.
enum : uint16_t {
    kVtEmpty = 0,
    kVtNull = 1,
    kVtI2 = 2,
    kVtI4 = 3,
    kVtR4 = 4,
    kVtR8 = 5,
    kVtCy = 6,
    kVtDate = 7,
    kVtBstr = 8,
    kVtBool = 11,
    kVtVariant = 12,
    kVtDecimal = 14,
    kVtUI1 = 17,
    kVtI8 = 20,
    kVtArray = 0x2000, // with kVtUI1: the bytes of a binary column
};

// One value as a variant holds it.
struct Value {
    uint16_t vt = kVtEmpty;
    int64_t i = 0;    // integers; booleans 1 or 0; currency in ten-thousandths
    double d = 0;     // floating point; dates: days from 30 December 1899, the
                      // fraction the time of day (day 0: a time alone)
    std::string text; // strings, Windows-1252
};

struct Column {
    std::string name; // Windows-1252
    int type = kAdVariant;
    int32_t size = 0; // characters for text, bytes for the other types
    bool nullable = true;
};

enum class Kind { None, Sqlite, Postgres, Odbc };

// Why the last operation failed. Refused: a rule of this layer (the error
// text is a whole message); Driver: the database or its driver (the error
// text is the driver's).
enum class Failure { None, Refused, Driver };

// ---- connection texts ------------------------------------------------------

struct ConnEntry {
    std::string key;    // trimmed, as written
    std::string value;  // unquoted
    size_t valueAt = 0; // where the value stands in the text, quotes included
    size_t valueLen = 0;
};
// Splits a text into its entries; false (with the reason) when it is not a
// list of entries.
bool ParseConnText(std::string_view text, std::vector<ConnEntry>& out, std::string* error);
// The text with the value of each password entry (Password, PWD) replaced by
// asterisks; a text that is not a list of entries comes back unchanged.
std::string MaskPasswords(std::string_view text);

// The providers this build can open ("QSQLITE", "QPSQL", "QODBC": those
// whose driver is installed).
std::vector<std::string> Providers();
// The drivers registered with unixODBC and the data sources it knows (user
// and system), by name.
std::vector<std::string> OdbcDrivers();
std::vector<std::string> OdbcDataSources();

// ---- connections -----------------------------------------------------------

class Table;
struct ConnImpl;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens a database from a connection text; relative file paths are taken
    // from baseFolder. An open connection is closed first.
    bool Open(std::string_view text, const std::string& baseFolder);
    // Opens an existing database file by its content, read only: an SQLite
    // file directly, an Access (.mdb) file through the mdbtools ODBC driver.
    bool OpenFile(const std::string& path);
    // Starts a new SQLite file for target: it is built under a temporary name
    // in the target's folder and replaces the target only at CommitFile. The
    // connection stands on the temporary file meanwhile.
    bool CreateFile(const std::string& target);
    // Closes the temporary file, puts it in the target's place and opens the
    // connection on the target. On failure the target is as it was and the
    // temporary file is gone.
    bool CommitFile();
    // Drops an uncommitted new file (also done by Close).
    void AbortFile();
    void Close();

    bool IsOpen() const;
    bool IsNewFile() const; // between CreateFile and CommitFile
    Kind GetKind() const;
    // The file of a file database (SQLite, .mdb); empty for servers and data
    // sources.
    const std::string& FilePath() const;
    uint64_t OpenedAt() const; // UTC file time of the opening

    // The base tables (no views, no system tables), in the catalog's order.
    bool ListTables(std::vector<std::string>& names);
    // Opens a table for reading; the connection keeps it until CloseTable,
    // Close or the next OpenTable. Null on failure. The rows come in the
    // order of the column named orderBy (in any case) when the table has one
    // and the database can order by it, else in the table's own order (which
    // a server need not keep from one reading to the next).
    Table* OpenTable(const std::string& name, const std::string& orderBy = std::string());
    void CloseTable();
    // Creates a table with typed columns from their ADO codes.
    bool CreateTable(const std::string& name, const std::vector<Column>& columns);

    // The name as an identifier by the driver's rules: its quote character
    // around it, doubled inside. False for a name it cannot carry.
    bool Quote(std::string_view name, std::string& out);

    // One parameter: a text (Windows-1252), or null when text is null. The
    // text is handed over as the value it denotes for a column of that ADO
    // type (a yes/no text as a boolean, a date text as a date, a whole number
    // as an integer), else as it is.
    struct Param {
        const char* text = nullptr;
        int type = kAdVarWChar;
    };
    // Runs a statement whose values stand in it as "?"; rows receives the
    // number of rows it changed.
    bool Exec(std::string_view sql, const std::vector<Param>& params, int64_t* rows = nullptr);
    // Many statements as one transaction: Begin, then Commit, or Rollback
    // to undo them all. A driver without transactions runs each statement
    // on its own: Begin and Commit then succeed and change nothing.
    bool Begin();
    bool Commit();
    bool Rollback();
    // Whether a bulk copy can run here: PostgreSQL (COPY ... FROM STDIN),
    // SQLite (one INSERT prepared and bound row by row) and ODBC (one INSERT
    // prepared for many rows where the database takes them, else bound row
    // by row), each on this same connection, so inside the transaction
    // under way.
    bool CanCopyRows() const;
    // Many rows into a table: CopyBegin, CopyRow for each row, CopyEnd; in a
    // transaction they go in all or none. table and columns are identifiers
    // as Quote gives them; types holds the ADO type of each column. A row is
    // columns.size() texts (Windows-1252, null for a null value), each
    // handed over as Exec hands over a parameter of that type; they travel
    // as data, never as statement text. The database takes the rows while
    // the caller makes the next ones, so a refusal may come at a later
    // CopyRow or at CopyEnd. CopyRow and CopyEnd tell whether the rows were
    // taken; when the database refused a row and says which, *refusedRow
    // (when given) is its 0-based number, else -1. While a copy is open the
    // connection runs nothing else: any other call ends it first (a
    // rollback or a close abandons it), and fails when the copy failed.
    bool CopyBegin(std::string_view table, const std::vector<std::string>& columns,
                   const std::vector<int>& types);
    bool CopyRow(const char* const* values, int64_t* refusedRow = nullptr);
    bool CopyEnd(int64_t* refusedRow = nullptr);
    bool Copying() const;
    // Runs a query and gives the whole number in its first column of its
    // first row.
    bool QueryInt(std::string_view sql, const std::vector<Param>& params, int64_t& out);

    Failure LastFailure() const;
    const std::string& Error() const; // Windows-1252

private:
    std::unique_ptr<ConnImpl> d_;
};

// A table opened for reading: a forward-only query that holds one row (or,
// on PostgreSQL, one batch of rows) at a time. Stepping forward reads on;
// a step back runs the query again.
struct TableImpl;

class Table {
public:
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const std::vector<Column>& Columns() const;
    int64_t RowCount() const;
    int64_t Row() const; // 1-based row the reader stands on; 0 before the first
    // Goes to row n (1 to RowCount).
    bool Seek(int64_t n);
    // The value of column c (0-based) of the current row.
    bool Get(int c, Value& out);
    // The column (0-based) the rows come in the order of; -1 when none.
    int OrderColumn() const;

    // How often the query ran and how many rows it stepped over.
    int64_t Runs() const;
    int64_t Steps() const;

private:
    friend class Connection;
    explicit Table(std::unique_ptr<TableImpl> d);
    std::unique_ptr<TableImpl> d_;
};

} // namespace pdb
