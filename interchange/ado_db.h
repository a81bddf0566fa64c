// The database context ADO_DB: the only road of the import and export
// modules to database files and SQL databases. One context per import or
// export: Ado_NewDb makes it, Ado_Connect (a connection text) or Ado_OpenMdb
// (a database file) opens it and lists its tables, Ado_OpenTable opens one
// table for reading and describes its fields, Ado_ReadFieldText reads values
// as texts; the writing side creates a new database file with one table
// (Ado_CreateMdb, Ado_AppendField, Ado_AppendTable) and runs inserts, updates
// and key counts built value by value (Ado_BeginRecord, an Ado_Set...
// operation per field, Ado_AddValue, then Ado_InsertRecord or
// Ado_UpdateRecord). Ado_Close makes the context closed again, Ado_FreeDb
// ends it.
//
// Databases are reached through the layer platform/db:
//   - Connection texts (as the connection dialog builds them) name provider
//     QSQLITE (Data Source: the file), QPSQL (Data Source: host, host:port or
//     socket folder; Initial Catalog: the database; User ID, Password) or
//     QODBC, or are DSN=/UID=/PWD= (or DRIVER=) texts for unixODBC. Other
//     providers (those of the Windows servers) fail with 22 and a message
//     naming the providers there are. An ODBC DRIVER must be a registered
//     driver, never a library path; FILEDSN, SAVEFILE and LoadExt are
//     refused.
//   - Ado_OpenMdb opens an existing file by its content, read only: an SQLite
//     file, or an Access .mdb file through the mdbtools ODBC driver.
//   - No writer of .mdb files exists here: Ado_CreateMdb makes a new SQLite
//     file at the chosen path (built under a temporary name in the same
//     folder; it replaces an existing file only once Ado_AppendTable has
//     made its table). Ado_OpenMdb reads it back.
// Relative file paths are taken from the user's data folder; the current
// directory is never changed.
//
// Results: 0 success, 22 a database failure with its reason in the message
// text; the value operations give 1 when the value was made and 0 when it was
// refused (reason in the message text). Argument and state errors go to the
// error-status stack as 0x69 x 256 + the function number (in brackets
// below): 0xD001 a null name, 0xD002 a null holder, 0xD003 a null context,
// 0xD005 a bad argument, 0xD011 a wrong state, 0xD012 no memory. Every
// operation does nothing while an error is pending (Ado_FreeDb still frees).
//
// Field classes (ADO_FLD_...): from the ADO DataTypeEnum code of the field,
// which is what the layer reports: text 202 (size in characters), long text
// 203, integers 2/3/20, single 4, double 5, currency 6, numeric 131, date
// 133, time 134, timestamp 135, date/time 7, yes/no 11.
//
// Texts are Windows-1252. Names used elsewhere for some operations:
// Ado_Disconnect is Ado_Close, Ado_Free is Ado_FreeDb, Ado_ReadField is
// Ado_ReadFieldText, Ado_ShowError is Ado_ShowProblem, Ado_ListTables is
// Ado_FillTableList and Ado_GetDateTime is Ado_GetTableTime.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

struct PACKEDSTR;
struct DATETIME_ANS;
struct DATETIME_FMT;
namespace pdb {
class Connection;
class Table;
struct Value;
} // namespace pdb
namespace pui {
class Wnd;
class Control;
} // namespace pui

// State flags.
enum : uint32_t {
    ADO_OPEN = 0x1,       // the connection is open
    ADO_TABLE_OPEN = 0x2, // a table is open for reading
    ADO_NO_ITEM = 0x4,    // the statement being collected has no item yet
};

// Field classes.
enum : uint8_t {
    ADO_FLD_UNSUPPORTED = 0,
    ADO_FLD_TEXT = 1,
    ADO_FLD_WHOLE = 2,
    ADO_FLD_DECIMAL = 3,
    ADO_FLD_DATETIME = 4,
    ADO_FLD_YESNO = 5,
};

// Field attribute bit: the field may be null.
constexpr uint32_t ADO_ATTR_NULLABLE = 0x20;

constexpr int ADO_MSG_LEN = 500;
constexpr int ADO_DESC_LEN = 1000;
constexpr int ADO_VALUE_LEN = 10000;
constexpr int ADO_FAILED = 22;

#pragma pack(push, 4)
// The database context, one zero-filled sized heap block. The fields other
// modules read: flags, tableCount, tableNames, currentTable, fieldCount,
// fieldNames, fieldTypes, fieldClasses, fieldSizes, recordCount, message.
struct ADO_DB {
    P_MORVELL_UTIL mu;
    uint32_t flags;
    pdb::Connection* conn; // the layer's connection, made on first use
    pdb::Table* table;     // the open table's reader (the connection owns it)
    int32_t tableObject;   // 1 once a table was opened or created (its time is known)
    int32_t newTable;      // 1 from Ado_CreateMdb until Ado_AppendTable
    int16_t tableCount;
    PACKEDSTR* tableNames; // in catalog order
    uint8_t* tableKinds;   // bit i of byte i / 8: catalog entry i is a table
    int16_t fieldCount;
    PACKEDSTR* fieldNames;
    int16_t* fieldTypes;            // ADO data type codes
    uint8_t* fieldClasses;          // ADO_FLD_...
    int32_t* fieldSizes;            // characters for text
    uint32_t* fieldAttrs;           // ADO_ATTR_...; null for the columns of a new file
    const DATETIME_FMT** fieldFmts; // read format per field; null until one is set
    uint32_t recordCount;
    uint32_t currentRecord; // 1-based; 0 when none
    char message[ADO_MSG_LEN + 1];
    char description[ADO_DESC_LEN + 1];
    // 1-based position in tableNames of the table opened or created last; 0
    // when none. Wider than the system's 8 bits, so every table is named.
    int32_t currentTable;
    // The open table's field (1-based) its records are read in the order
    // of: the form-number field the exports write; 0 for the table's own
    // order.
    int32_t orderField;
    // The statement being collected: field numbers (1-based) and value texts
    // in the order added; an update item whose value is null has a negative
    // field number.
    int16_t insertCount;
    int16_t* insertFields;
    PACKEDSTR* insertValues;
    int16_t updateCount;
    int16_t* updateFields;
    PACKEDSTR* updateValues;
    // The value made last: also the key of updates and key counts.
    int32_t pendingField; // 1-based; 0 when none
    int32_t pendingNull;
    char pendingText[ADO_VALUE_LEN + 1];
    // Between Ado_BeginBatch and Ado_EndBatch: the inserted records not sent
    // yet (a server takes many records in one statement).
    struct ADO_ROWS* batch;
};
#pragma pack(pop)

// ---- context, connecting, reading (module 0x69) ----

int Ado_NewDb(ADO_DB** holder);   // [0x46]
void Ado_FreeDb(ADO_DB** holder); // [0x47]
// Opens with a connection text; the description (the connection shown in
// messages and logs) is kept with its password values masked. Connecting
// lists the tables; a database without tables connects (0) with table count 0
// and the message "Database has no tables defined.". An open context gives
// 0xD011, an empty text 0xD005. [0x59]
int Ado_Connect(ADO_DB* db, const char* connText, const char* description);
// Opens an existing database file (native path) read only; a missing file
// fails with "Database file does not exist". [0x48]
int Ado_OpenMdb(ADO_DB* db, const char* path);
// Closes the table and the connection, empties the table list, the statement
// and the texts. [0x5B]
int Ado_Close(ADO_DB* db);
// Opens table index (0-based) for reading and describes its fields; out
// arguments may be null, counts are 0 after a failure, *fieldNames becomes a
// copy of the field names. A field name over 255 characters fails with "The
// field name %s is more than %d characters allowed.". [0x4A]
int Ado_OpenTable(ADO_DB* db, int index, int16_t* fieldCount, uint32_t* recordCount,
                  PACKEDSTR** fieldNames);
int Ado_CloseTable(ADO_DB* db); // [0x5C]
// The text of a value (record and field 1-based, size with the terminator):
// 0, -1 when the value is empty, 22 on failure. Consecutive records read
// forward; only a step back reads the table again from its start. [0x4B]
int Ado_ReadFieldText(ADO_DB* db, int32_t record, int field, int size, char* buf);
// The date/time format that reads the dates of field index (0-based); the
// format stays the caller's. Kept until the table closes. [0x57]
int Ado_SetFieldDateFmt(ADO_DB* db, int index, const DATETIME_FMT* fmt);
// [0x58] field 1-based; null when none was set.
const DATETIME_FMT* Ado_GetFieldDateFmt(ADO_DB* db, int field);
// Fills the list (may be null) with the table names, selects the first;
// returns the table count.
int Ado_FillTableList(ADO_DB* db, pui::Control* list);
// The description, then " using Table: " and the current table's name,
// within size (at least 12).
void Ado_Describe(ADO_DB* db, char* buf, int size);
// The problem box "Database" over the description and the message, with the
// causes when hint is set; with ask, Yes/No/Cancel and the button pressed is
// returned, else OK and 0.
int Ado_ShowProblem(ADO_DB* db, pui::Wnd* parent, int ask, int hint);
// The time of the table opened or created last as a UTC file time at two
// seconds' resolution: a file database's last write, a server's the time of
// connecting; zero when there is none.
void Ado_GetTableTime(ADO_DB* db, MV_FILETIME* out);
// "SQL reports " + the driver's error text + " while " + context (at most
// 300 characters) into the message text; returns 22.
int Ado_ComErrorText(ADO_DB* db, const char* errorText, const char* context);
// The text of one value (at most size bytes with the terminator), by its
// variant type: 0, -1 when empty, 22 (with msg, 500 characters, when given)
// for a type without a text.
int Ado_VariantToText(const pdb::Value& v, int size, const DATETIME_FMT* fmt, char* buf, char* msg);
// Sets the class of field index (0-based) from its type.
void Ado_ClassifyField(ADO_DB* db, int index);

// ---- writing ----

// A new database file at path, open with a new table to define; an existing
// file is replaced when the table is appended. An open context gives 0xD011,
// an empty path 0xD005. [0x59]
int Ado_CreateMdb(ADO_DB* db, const char* path);
// A column of the new table; the name is cut to 64 characters with
// shortNames, else 255. Type 202 needs a size of 1 to 255 (0xD005). [0x4C]
int Ado_AppendField(ADO_DB* db, const char* name, int shortNames, int type, int32_t size);
// Creates the new table with its columns and puts the file in place; it is
// table 1 and current. [0x4D] With place 0 the file stays new, to take the
// table's rows first, until Ado_PlaceMdb.
int Ado_AppendTable(ADO_DB* db, const char* name, int place = 1);
// Puts a file left new by Ado_AppendTable in the place of the target
// (place), or drops it and leaves the target as it was; 0 or ADO_FAILED.
int Ado_PlaceMdb(ADO_DB* db, int place);
int Ado_BeginRecord(ADO_DB* db); // [0x4E]
void Ado_ClearValue(ADO_DB* db);
// The value operations: field number 1-based, the form number names the form
// in messages. 1 made, 0 refused.
int Ado_SetText(ADO_DB* db, int field, const char* text, long form); // [0x4F]
int Ado_SetInt(ADO_DB* db, int field, int32_t value, long form);     // [0x51]
// fmt: the number format word of the answer's scale, or null. [0x52]
int Ado_SetNumber(ADO_DB* db, int field, float value, const uint16_t* fmt, long form);
int Ado_SetBool(ADO_DB* db, int field, int yes, long form); // [0x53]
int Ado_SetDateTime(ADO_DB* db, int field, const DATETIME_ANS* value, const DATETIME_FMT* fmt,
                    long form);                     // [0x54]
int Ado_SetEmpty(ADO_DB* db, int field, long form); // [0x55]
// Adds the value made last to the insert (forInsert) or to the update. [0x5E]
int Ado_AddValue(ADO_DB* db, int forInsert);
// Runs the insert; nothing when no value was added. [0x56]
int Ado_InsertRecord(ADO_DB* db, const char* table, long form);
// The rows of one export as one transaction: Ado_BeginBatch before the
// first, Ado_EndBatch after the last with commit 1 (keep them) or 0 (undo
// them after a failure). 0 or ADO_FAILED. Within it PostgreSQL takes the
// inserted records by one COPY while the next ones are made (a record of
// other fields, an update or the end ends it; a refused record fails it
// whole, named by its form), SQLite many records to an INSERT, ODBC one.
int Ado_BeginBatch(ADO_DB* db);
int Ado_EndBatch(ADO_DB* db, int commit);
// Runs the update of the rows whose key field (the value made last) holds the
// key value. [0x5A]
int Ado_UpdateRecord(ADO_DB* db, const char* table, long form);
// Counts the rows of the current table holding the key value. [0x5D]
int Ado_CountKeyMatches(ADO_DB* db, uint32_t* count);
