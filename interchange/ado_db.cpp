// The database context: connecting, tables and fields, values as texts,
// new files, and the statements of an export.
#include "interchange/ado_db.h"

#include "appstate/appglob.h"
#include "platform/base/cp1252.h"
#include "platform/base/files.h"
#include "platform/db/db.h"
#include "platform/ui/seam.h"
#include "platform/ui/wnd.h"
#include "project/projutil.h"
#include "questionnaire/calendar.h"
#include "questionnaire/numfmt.h"
#include "util/packedstr.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using projutil::Fail;
using projutil::Refuse;

// Function numbers of module 0x69.
enum : uint16_t {
    kSrcNewDb = 0x6946,
    kSrcFreeDb = 0x6947,
    kSrcOpenMdb = 0x6948,
    kSrcOpenTable = 0x694A,
    kSrcReadFieldText = 0x694B,
    kSrcAppendField = 0x694C,
    kSrcAppendTable = 0x694D,
    kSrcBeginRecord = 0x694E,
    kSrcSetText = 0x694F,
    kSrcSetInt = 0x6951,
    kSrcSetNumber = 0x6952,
    kSrcSetBool = 0x6953,
    kSrcSetDateTime = 0x6954,
    kSrcSetEmpty = 0x6955,
    kSrcInsertRecord = 0x6956,
    kSrcSetFieldDateFmt = 0x6957,
    kSrcGetFieldDateFmt = 0x6958,
    kSrcConnect = 0x6959,
    kSrcCreateMdb = 0x6959,
    kSrcUpdateRecord = 0x695A,
    kSrcClose = 0x695B,
    kSrcCloseTable = 0x695C,
    kSrcCountKeyMatches = 0x695D,
    kSrcAddValue = 0x695E,
};

constexpr int kMaxFieldName = 255;
constexpr int kShortFieldName = 64;
constexpr int kComErrorLen = 300;
constexpr int kProblemLen = 1500;
constexpr int kFieldGrowth = 100;
constexpr int32_t kLongTextSize = 10000; // recorded size of a new long text column
// 30 December 1899, day 0 of variant dates, as a packed answer's day.
constexpr int32_t kVariantDayZero = 109572;

MORVELL_UTIL* Util() {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (!u) MORVELL_UTIL::FatalExit();
    return u;
}

// The context's own utility object is preferred. A null context falls back to the registered one,
// so that the missing context can still be reported.
MORVELL_UTIL* U(ADO_DB* db) {
    return db ? db->mu.GetUtil() : Util();
}

// The common entry: false (after the report) while an error is pending or
// without a context.
bool Enter(ADO_DB* db, uint16_t src) {
    // True means that db is not null, so callers may use it at once. After false an error is
    // pending, and most operations return its number through TopErr. The pending error is looked
    // at first, so that a null context does not add a second report.
    MORVELL_UTIL* u = U(db);
    if (Refuse(u, src)) return false;
    if (!db) {
        Fail(u, src, MVERR_NULL_OBJECT);
        return false;
    }
    return true;
}

bool Pending() {
    return projutil::Pending(Util());
}

// Blocks live in a record packed to 4 bytes: their holders go through a
// local, never by the field's address.
template <class T> T* FreeBlock(ADO_DB* db, T* p) {
    // The pointer comes by value, so the caller has to assign the result to the field; otherwise
    // the record would keep the old address.
    return projutil::FreeBlk(U(db), p);
}
// The size n is in bytes, not elements: a list of 16-bit numbers needs twice its entry count, one
// of 32-bit numbers four times. As with FreeBlock, the result must be stored back.
template <class T> T* ResizeBlock(ADO_DB* db, T* p, long n) {
    return projutil::ReSizeBlk(U(db), p, n);
}

void SetMessage(ADO_DB* db, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(db->message, sizeof db->message, fmt, ap);
    va_end(ap);
}

// The size counts the closing zero and must be at least 1, because size - 1 would wrap around for
// 0. With size 5 the text "abcdef" becomes "abcd".
void CopyCut(char* dst, size_t size, std::string_view src) {
    size_t n = src.size() < size - 1 ? src.size() : size - 1;
    if (n) std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

// Fields are numbered from 1 and list entries from 0. A bad number or a missing name gives an
// empty text instead of null, so the result can go straight into a message.
const char* FieldName(ADO_DB* db, int field) {
    if (field < 1 || field > db->fieldCount) return "";
    const char* n = PACKEDSTR::GetStr(db->fieldNames, field - 1);
    return n ? n : "";
}

// Takes the index from 0, unlike FieldName; callers holding currentTable, which counts from 1,
// subtract 1 first.
const char* TableName(ADO_DB* db, int index) {
    const char* n = PACKEDSTR::GetStr(db->tableNames, index);
    return n ? n : "";
}

// A relative path is placed under the data directory when there is one; an absolute or empty path
// stays as converted.
std::string NativePath(const char* path) {
    std::string p = pbase::PathFromStored(path);
    if (!p.empty() && p[0] != '/') {
        const char* data = App_GetDataDir();
        if (data && *data) p = pbase::PathJoin(data, p);
    }
    return p;
}

// The connection object is made on first use. Release closes it but keeps the object for the next
// connect, and Ado_FreeDb deletes it.
pdb::Connection* Conn(ADO_DB* db) {
    if (!db->conn) db->conn = new pdb::Connection();
    return db->conn;
}

// The failure of the layer as the message: its own refusals as they are, a
// driver's error in the form of a caught database error.
int LayerFailure(ADO_DB* db, const char* context) {
    if (db->conn && db->conn->LastFailure() == pdb::Failure::Refused) {
        CopyCut(db->message, sizeof db->message, db->conn->Error());
        return ADO_FAILED;
    }
    // Both ways out yield ADO_FAILED with the message filled, so callers can return this result
    // directly.
    return Ado_ComErrorText(db, db->conn ? db->conn->Error().c_str() : "", context);
}

// A list of names in one packed list, sized once.
PACKEDSTR* MakeList(const std::vector<std::string>& names) {
    // The first pass adds up the count and lengths that Create needs; the second one fills the
    // list.
    int count = 0;
    long total = 0;
    for (const std::string& n : names)
        if (!PackedStrAccumSizes(int(n.size()), &count, &total)) return nullptr;
    PACKEDSTR* list = nullptr;
    Create(&list, count, total);
    // The list is handed back unfilled when making it left an error pending. Callers therefore
    // look for a pending error before they set the count that goes with the list.
    if (Pending()) return list;
    for (const std::string& n : names)
        PACKEDSTR::AddStr(list, n.c_str());
    return list;
}

// The list is passed on by address and may be replaced when it grows, so the caller must store the
// result.
PACKEDSTR* Append(PACKEDSTR* list, const char* text) {
    InsertStrPS(&list, text, PACKEDSTR::Count(list) + 1);
    return list;
}

// The values of a copying batch are not here but in ADO_ROWS::pending. With insertCount back at 0
// they no longer count, and the next record writes over them.
void FreeStatement(ADO_DB* db) {
    db->insertFields = FreeBlock(db, db->insertFields);
    db->insertValues = FreeBlock(db, db->insertValues);
    db->updateFields = FreeBlock(db, db->updateFields);
    db->updateValues = FreeBlock(db, db->updateValues);
    db->insertCount = db->updateCount = 0;
}

bool CopyingBatch(const ADO_DB* db);

void FreeFields(ADO_DB* db) {
    db->fieldNames = FreeBlock(db, db->fieldNames);
    db->fieldTypes = FreeBlock(db, db->fieldTypes);
    db->fieldClasses = FreeBlock(db, db->fieldClasses);
    db->fieldSizes = FreeBlock(db, db->fieldSizes);
    db->fieldAttrs = FreeBlock(db, db->fieldAttrs);
    // This releases the array of pointers alone. The formats it points to are not freed here and
    // remain with whoever set them.
    db->fieldFmts = FreeBlock(db, db->fieldFmts);
    db->fieldCount = 0;
}

// Ends the use of the current table but leaves ADO_OPEN and the table list alone, so that another
// table can be opened on the same connection. It also works when no table is open.
void ReleaseTable(ADO_DB* db) {
    FreeFields(db);
    if (db->conn) db->conn->CloseTable();
    db->table = nullptr;
    db->currentTable = 0;
    db->orderField = 0;
    db->currentRecord = 0;
    db->recordCount = 0;
    db->flags &= ~uint32_t(ADO_TABLE_OPEN | ADO_NO_ITEM);
}

} // namespace

// ---- batched inserts

// Records inserted in a batch that have the same fields go to the database
// together, by the connection's bulk copy.
struct ADO_ROWS {
    std::string table;           // quoted
    std::string rawTable;        // as the caller names it
    std::vector<int16_t> fields; // of every row
    std::vector<int> types;
    bool copy = false;            // the connection has a bulk copy
    // CopyRecord notes the form before it sends the row, so the row number that the database
    // reports for a refusal, counted from 0, is an index into this list.
    std::vector<long> forms;      // the form of each row sent
    // These pointers lead into the strings of pending and are set anew for each record.
    std::vector<const char*> row; // the values of one row
    // The values of the record being made (in place of the statement's
    // packed list), insertCount of them.
    std::vector<std::string> pending;
    // The range that an error message names when the database does not tell which row it refused.
    long firstForm = 0, lastForm = 0;
};

namespace {

bool QuoteName(ADO_DB* db, const char* name, std::string& out, const char* context);
int FieldType(ADO_DB* db, int field);

// The context of a failure of rows: one form, or the range of their forms.
std::string RowsContext(bool one, long first, long last) {
    char context[100];
    if (one)
        std::snprintf(context, sizeof context, "adding new record exporting form %ld", first);
    else
        std::snprintf(context, sizeof context, "adding new records exporting forms %ld to %ld",
                      first, last);
    return context;
}

// Whether the record being made goes to the table and has the fields of the
// rows kept.
bool SameTable(const ADO_ROWS* b, const char* table) {
    // An empty quoted name means that no table has been taken yet. Comparing the caller's own
    // spelling avoids quoting the name again for each record.
    return !b->table.empty() && b->rawTable == table;
}
// The order counts as well as the set: fields 1, 2 and fields 2, 1 differ, because the columns of
// the COPY are given in this order. The sizes are compared first, so that the comparison stays
// within insertFields.
bool SameFields(const ADO_DB* db, const ADO_ROWS* b) {
    return b->fields.size() == size_t(db->insertCount) &&
           std::equal(b->fields.begin(), b->fields.end(), db->insertFields);
}

// The rows kept from now on have the fields of the record being made, the
// first of them from the form.
void TakeFields(ADO_DB* db, ADO_ROWS* b, long form) {
    // The field numbers are copied because Ado_InsertRecord frees insertFields after each record,
    // while the COPY goes on with the same columns.
    b->fields.assign(db->insertFields, db->insertFields + db->insertCount);
    b->types.clear();
    for (int16_t f : b->fields)
        b->types.push_back(FieldType(db, f));
    b->firstForm = b->lastForm = form;
}

// Ends the COPY under way: its rows go in all or none; a refused row is
// named by its form.
// The failure of the rows sent: the form of the row refused where the
// database names it, else the range of the rows' forms.
int RefusedRows(ADO_DB* db, int64_t refused) {
    ADO_ROWS* b = db->batch;
    // With forms 12, 15 and 19 sent, a refused row of 1 names form 15. A value of -1, or one
    // beyond the list, gives the range from 12 to 19.
    const bool named = refused >= 0 && refused < int64_t(b->forms.size());
    const int result = LayerFailure(
        db,
        RowsContext(named, named ? b->forms[size_t(refused)] : b->firstForm, b->lastForm).c_str());
    // The list is emptied only after the context text has been made from it.
    b->forms.clear();
    return result;
}

// The form list is empty afterwards on success and on failure, so row numbers of the next COPY
// start again at 0.
int EndCopy(ADO_DB* db) {
    int64_t refused = -1;
    if (!db->conn->CopyEnd(&refused)) return RefusedRows(db, refused);
    db->batch->forms.clear();
    return 0;
}

// One record into the COPY of its table and fields: the server takes the
// rows while the next ones are made. A record of another table or other
// fields ends the COPY and starts one of its own.
int CopyRecord(ADO_DB* db, const char* table, long form) {
    ADO_ROWS* b = db->batch;
    const bool sameTable = SameTable(b, table);
    // The COPY under way must end before another can begin. If its rows are refused now, the
    // present record is not sent and the earlier failure is returned.
    if (db->conn->Copying() && (!sameTable || !SameFields(db, b)))
        if (int rc = EndCopy(db)) return rc;
    if (!db->conn->Copying()) {
        if (!sameTable) {
            // The quoted name is emptied on failure, since SameTable would otherwise take whatever
            // the quoting left there for a table already prepared.
            if (!QuoteName(db, table, b->table, "adding new records"))
                return b->table.clear(), ADO_FAILED;
            b->rawTable = table;
        }
        // The fields are taken before the columns are named, as both the names and the types
        // passed to CopyBegin come from them.
        TakeFields(db, b, form);
        std::vector<std::string> columns(b->fields.size());
        for (size_t i = 0; i < b->fields.size(); ++i)
            if (!QuoteName(db, FieldName(db, b->fields[i]), columns[i], "adding new records"))
                return ADO_FAILED;
        b->forms.clear();
        if (!db->conn->CopyBegin(b->table, columns, b->types))
            return LayerFailure(db, "adding new records");
    }
    // The row is sized by the fields, not by pending, which may still hold strings of an earlier
    // record with more fields. Entry i of pending belongs to column i, because the fields were
    // either compared or taken just before.
    b->row.resize(b->fields.size());
    for (size_t i = 0; i < b->row.size(); ++i)
        b->row[i] = b->pending[i].c_str();
    b->forms.push_back(form);
    b->lastForm = form;
    // The refusal seen here may concern a row sent earlier, as the server works through the rows
    // while new ones are made; hence the lookup in forms instead of blaming the present form.
    int64_t refused = -1;
    if (!db->conn->CopyRow(b->row.data(), &refused)) return RefusedRows(db, refused);
    return 0;
}

// Sends the rows kept: ends the COPY under way.
int FlushRows(ADO_DB* db) {
    // Gives 0 when there is no batch or no COPY under way, so that Ado_UpdateRecord can call it
    // for single records too. The connection is looked at only when a batch exists.
    return db->batch && db->conn->Copying() ? EndCopy(db) : 0;
}

bool CopyingBatch(const ADO_DB* db) {
    return db->batch && db->batch->copy;
}

// Drops the batch's own records and does not end a COPY. Ado_EndBatch flushes before this call or
// rolls back after it, and Release closes the connection.
void DropRows(ADO_DB* db) {
    delete db->batch;
    db->batch = nullptr;
}

// The table is released before the connection is closed, because ReleaseTable still calls the
// connection. The context itself stays and may be connected again.
void Release(ADO_DB* db) {
    DropRows(db);
    ReleaseTable(db);
    if (db->conn) db->conn->Close();
    db->tableNames = FreeBlock(db, db->tableNames);
    db->tableKinds = FreeBlock(db, db->tableKinds);
    db->tableCount = 0;
    FreeStatement(db);
    db->flags = 0;
    db->tableObject = 0;
    db->newTable = 0;
    db->description[0] = 0;
    db->message[0] = 0;
    Ado_ClearValue(db);
}

// After opening: the table list, in catalog order.
int ListTables(ADO_DB* db) {
    std::vector<std::string> names;
    if (!db->conn->ListTables(names)) return LayerFailure(db, "scanning for tables");
    // The table count is kept in 16 bits, so names beyond 32767 are left out.
    if (names.size() > 32767) names.resize(32767);
    // A database without tables opens successfully: the result is 0, the count stays 0 and the
    // message tells why the list is empty.
    if (names.empty()) {
        SetMessage(db, "Database has no tables defined.");
        return 0;
    }
    int n = int(names.size());
    // One bit for each table, rounded up to bytes: 9 tables take (9 + 7) / 8 = 2 bytes.
    db->tableKinds = ResizeBlock(db, db->tableKinds, (n + 7) / 8);
    db->tableNames = MakeList(names);
    if (Pending()) return MVERR_NO_MEMORY;
    std::memset(db->tableKinds, 0xFF, size_t((n + 7) / 8));
    db->tableCount = int16_t(n);
    return 0;
}

int Opened(ADO_DB* db) {
    // The flag is set before the tables are listed, since the connection is open even if the
    // listing fails. Ado_ShowProblem then gives the hint for an open database, and Ado_Close is
    // needed before another connect.
    db->flags |= ADO_OPEN;
    return ListTables(db);
}

// "Mar 7, 2003" and a time, as the system writes a date without a format.
void PlainDate(int64_t day, int h, int m, int s, std::string& out) {
    char buf[64];
    out.clear();
    // Day 0 stands for a time without a date, so 0.5 is written as "12:00:00" alone. Midnight is
    // left out in the same way, and a value of 0 gives an empty text.
    if (day != 0) {
        int dd = 0, mo = 0, y = 0;
        int64_t packed = day + kVariantDayZero;
        if (packed >= 1 && packed <= kScLastDay) {
            DATETIME_ANS a;
            Scale_PutAns(&a, int32_t(packed), 0, true);
            int doy = 0, y2 = 0;
            Scale_SplitDate(&a, &dd, &mo, &doy, &y2, &y);
        } else {
            // Outside the packed calendar: the civil date of the day count.
            // Counted from 1 March of year 0, on which day 0 is day 693899.
            int64_t z = day + 693899;
            // An era is 400 years or 146097 days; subtracting 146096 first makes the division
            // round down for days before year 0. The day count 693899 gives era 4 with 109511 days
            // left, then year 299 of the era, day 304 from 1 March and month index 9, which is 30
            // December 1899.
            int64_t era = (z >= 0 ? z : z - 146096) / 146097;
            int64_t doe = z - era * 146097;
            int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
            int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
            // Months are counted from March, where five months in a row have 153 days. Index 0 is
            // March, 9 is December, and 10 and 11 are January and February.
            int64_t mp = (5 * doy + 2) / 153;
            dd = int(doy - (153 * mp + 2) / 5 + 1);
            mo = int(mp < 10 ? mp + 3 : mp - 9);
            // January and February belong to the year that began the March before, so the calendar
            // year is one higher for them.
            y = int(yoe + era * 400 + (mo <= 2 ? 1 : 0));
        }
        std::snprintf(buf, sizeof buf, "%s %d, %d", MonthAbbrev[mo], dd, y);
        out = buf;
    }
    if (h || m || s) {
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
        if (!out.empty()) out += ' ';
        out += buf;
    }
}

void DateToText(double value, const DATETIME_FMT* fmt, std::string& out) {
    // The whole part is the day and the fraction the time of day, which counts forward for
    // negative days as well: -1.25 is day -1 at 06:00, not day -2 at 18:00. Truncating and taking
    // the absolute fraction gives just that.
    double whole = std::trunc(value);
    int64_t day = int64_t(whole);
    int64_t tenths = std::llround(std::fabs(value - whole) * kScTenthsPerDay);
    // Rounding to tenths of a second can fill up the day. For 2.9999999999 it is carried over into
    // day 3 at 00:00, so that a time of 24:00:00 cannot come out.
    if (tenths >= kScTenthsPerDay) {
        tenths -= kScTenthsPerDay;
        day += value < 0 ? -1 : 1;
    }
    // An hour has 36000 tenths, a minute 600 and a second 10: 507090 tenths are 14:05:09. Tenths
    // left over are dropped here, while the formatted way below still passes them on.
    int h = int(tenths / 36000), m = int(tenths / 600 % 60), s = int(tenths / 10 % 60);
    int64_t packed = day + kVariantDayZero;
    // The answer formats work on the packed calendar, so a day outside it takes the plain form
    // even when a format is given.
    if (!fmt || packed < 1 || packed > kScLastDay) return PlainDate(day, h, m, s, out);
    DATETIME_ANS a;
    Scale_PutAns(&a, int32_t(packed), int32_t(tenths), true);
    char buf[128];
    out.clear();
    // As in PlainDate, day 0 has no date to show, whatever the format asks for.
    if (day != 0 && fmt->date[0]) {
        Scale_FmtDateAns(fmt, &a, buf);
        out = buf;
    }
    if (fmt->time[0]) {
        Scale_FmtTimeAns(fmt, &a, buf);
        if (!out.empty()) out += ' ';
        out += buf;
    }
}

// Removes blanks only, not tabs or line ends. The result is a view into the caller's text, which
// has to outlive it.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// ---- values of the writing side

// Every value operation ends here: 1 when the value is pending, 0 when it
// was refused.
int SetValue(ADO_DB* db, int field, std::string_view text, long form) {
    // Callers have to heed a result of 0, because the pending value is then not the one they asked
    // for. A bad field number is refused before anything pending is changed.
    if (field < 1 || field > db->fieldCount) {
        SetMessage(db, "Invalid answer conversion at at export form %ld and SQL field [%s]", form,
                   "");
        return 0;
    }
    db->pendingField = field;
    db->pendingNull = 0;
    db->pendingText[0] = 0;
    int i = field - 1;
    if (text.empty()) {
        // Fields made by Ado_AppendField have no attributes recorded, so there an empty value is
        // accepted as null for each of them.
        if (!db->fieldAttrs || (db->fieldAttrs[i] & ADO_ATTR_NULLABLE)) {
            db->pendingNull = 1;
            return 1;
        }
        SetMessage(db, "Empty answer cannot be set into export form %ld and SQL field [%s]", form,
                   FieldName(db, field));
        return 0;
    }
    // The length is checked for fields classed as plain text; a longer answer is refused instead
    // of being cut, and the message names form and field.
    if (db->fieldClasses && db->fieldClasses[i] == ADO_FLD_TEXT && db->fieldSizes &&
        int64_t(text.size()) > db->fieldSizes[i]) {
        SetMessage(db, "Answer too long for text field at export form %ld and SQL field [%s]", form,
                   FieldName(db, field));
        return 0;
    }
    CopyCut(db->pendingText, sizeof db->pendingText, text);
    return 1;
}

// The entry of a value operation: -1 to go on, else its result.
int ValueEntry(ADO_DB* db, uint16_t src) {
    // Value operations answer 1 for done and 0 for refused, the reverse of the other operations,
    // where 0 is success. An entry failure therefore becomes 0 and not an error number.
    return Enter(db, src) ? -1 : 0;
}

// An unknown field is treated as variable text, so that a parameter always has a type.
int FieldType(ADO_DB* db, int field) {
    return field >= 1 && field <= db->fieldCount && db->fieldTypes ? int(db->fieldTypes[field - 1])
                                                                   : int(pdb::kAdVarWChar);
}

bool QuoteName(ADO_DB* db, const char* name, std::string& out, const char* context) {
    // Names cannot be passed as parameters, so they have to be quoted into the statement, whereas
    // values go in through question marks. On failure the message is already set and the caller
    // only returns ADO_FAILED.
    if (db->conn->Quote(name, out)) return true;
    std::string reason = std::string("the name ") + name + " cannot stand in a statement";
    Ado_ComErrorText(db, reason.c_str(), context);
    return false;
}

// Runs a statement of the writing side; 0 or 22 with the context words.
int RunStatement(ADO_DB* db, const std::string& sql,
                 const std::vector<pdb::Connection::Param>& params, const char* context) {
    if (!db->conn->Exec(sql, params)) return LayerFailure(db, context);
    return 0;
}

bool AtWriteEntry(ADO_DB* db, uint16_t src, const char* table) {
    if (!Enter(db, src)) return false;
    // After false an error is pending, from Enter or from here, which is why callers return
    // TopErr.
    if (!(db->flags & ADO_OPEN) || !db->conn || !db->conn->IsOpen() || !table || !*table) {
        Fail(U(db), src, MVERR_RANGE);
        return false;
    }
    return true;
}

} // namespace

// ---- context

int Ado_NewDb(ADO_DB** holder) {
    MORVELL_UTIL* u = Util();
    if (Refuse(u, kSrcNewDb)) return projutil::TopErr(u);
    if (!holder) return Fail(u, kSrcNewDb, MVERR_NULL_HOLDER);
    void* block = nullptr;
    u->ShoAlloc(&block, int32_t(sizeof(ADO_DB)));
    if (!block || projutil::Pending(u)) {
        if (!projutil::Pending(u)) u->_ErrStat_report(kSrcNewDb, MVERR_MISSING_BLOCK);
        return MVERR_MISSING_BLOCK;
    }
    // Zero is the starting state of each member: no connection, no lists, no flags. Clearing must
    // come before mu is initialized, or it would wipe out the utility object again.
    std::memset(block, 0, sizeof(ADO_DB));
    ADO_DB* db = static_cast<ADO_DB*>(block);
    db->mu.Initialize(u);
    *holder = db;
    return 0;
}

void Ado_FreeDb(ADO_DB** holder) {
    if (!holder || !*holder) return;
    ADO_DB* db = *holder;
    // Freed even while an error is pending: nothing of it may stay behind.
    Release(db);
    // The connection was made with new and is deleted, while the record is a block of the utility
    // object and goes back there. That object is fetched from the record before the record is
    // freed.
    delete db->conn;
    db->conn = nullptr;
    void* block = db;
    U(db)->ShoFree(&block);
    *holder = nullptr;
}

int Ado_Close(ADO_DB* db) {
    if (!Enter(db, kSrcClose)) return projutil::TopErr(U(db));
    Release(db);
    return 0;
}

int Ado_Connect(ADO_DB* db, const char* connText, const char* description) {
    if (!Enter(db, kSrcConnect)) return projutil::TopErr(U(db));
    if (!connText || !*connText) return Fail(U(db), kSrcConnect, MVERR_RANGE);
    // An open context is refused here; Ado_Close has to come first.
    if (db->flags & ADO_OPEN) return Fail(U(db), kSrcConnect, MVERR_DATA);
    db->message[0] = 0;
    // The description is shown in problem boxes and logs: never a password.
    CopyCut(db->description, sizeof db->description,
            pdb::MaskPasswords(description ? description : ""));
    const char* data = App_GetDataDir();
    if (!Conn(db)->Open(connText, data ? data : ""))
        return LayerFailure(db, "opening connection and catalog");
    return Opened(db);
}

int Ado_OpenMdb(ADO_DB* db, const char* path) {
    if (!Enter(db, kSrcOpenMdb)) return projutil::TopErr(U(db));
    if (!path || !*path) return Fail(U(db), kSrcOpenMdb, MVERR_RANGE);
    if (db->flags & ADO_OPEN) return Fail(U(db), kSrcOpenMdb, MVERR_DATA);
    db->message[0] = 0;
    std::string native = NativePath(path);
    // Checked before the connection is tried, so that a missing file gets its own plain message.
    if (!pbase::FileExists(native)) {
        SetMessage(db, "Database file does not exist");
        return ADO_FAILED;
    }
    CopyCut(db->description, sizeof db->description, pbase::Utf8ToCp1252(path));
    if (!Conn(db)->OpenFile(native)) return LayerFailure(db, "opening connection and catalog");
    return Opened(db);
}

int Ado_OpenTable(ADO_DB* db, int index, int16_t* fieldCount, uint32_t* recordCount,
                  PACKEDSTR** fieldNames) {
    // Cleared first, so that a caller finds 0 fields and 0 records after a failure.
    if (fieldCount) *fieldCount = 0;
    if (recordCount) *recordCount = 0;
    if (!Enter(db, kSrcOpenTable)) return projutil::TopErr(U(db));
    MORVELL_UTIL* u = U(db);
    if (!(db->flags & ADO_OPEN) || !db->conn) return Fail(u, kSrcOpenTable, MVERR_DATA);
    if (index < 0 || index >= db->tableCount) return Fail(u, kSrcOpenTable, MVERR_RANGE);
    // The lists of the former table must be gone before those of the new one are made in the same
    // members.
    if (db->flags & ADO_TABLE_OPEN) Ado_CloseTable(db);
    db->message[0] = 0;
    // A table of exported forms gives them in the order of their numbers.
    pdb::Table* t = db->conn->OpenTable(TableName(db, index), "FNUM");
    if (!t) return LayerFailure(db, "counting records and fields");
    db->table = t;
    // Stored from 1 like other field numbers, where 0 means no field, as ReleaseTable leaves it.
    db->orderField = t->OrderColumn() + 1;
    db->tableObject = 1;
    // Set before the checks of the fields: after a failure below, the half-opened table is still
    // released by Ado_CloseTable or the next Ado_OpenTable.
    db->flags |= ADO_TABLE_OPEN;
    db->currentTable = index + 1;
    const std::vector<pdb::Column>& cols = t->Columns();
    // The field count and the field numbers in the statement lists are 16-bit.
    if (cols.size() > 32767) {
        SetMessage(db, "The table has more fields than can be read.");
        return ADO_FAILED;
    }
    int n = int(cols.size());
    std::vector<std::string> names;
    for (const pdb::Column& c : cols) {
        if (int(c.name.size()) > kMaxFieldName) {
            SetMessage(db, "The field name %s is more than %d characters allowed.", c.name.c_str(),
                       kMaxFieldName);
            return ADO_FAILED;
        }
        names.push_back(c.name);
    }
    if (n > 0) {
        db->fieldTypes = ResizeBlock(db, db->fieldTypes, long(n) * 2);
        db->fieldClasses = ResizeBlock(db, db->fieldClasses, n);
        db->fieldSizes = ResizeBlock(db, db->fieldSizes, long(n) * 4);
        db->fieldAttrs = ResizeBlock(db, db->fieldAttrs, long(n) * 4);
        db->fieldNames = MakeList(names);
        // The count is still 0 here, so a failed allocation does not leave a count for arrays that
        // are missing.
        if (projutil::Pending(u)) return projutil::Leave(u, kSrcOpenTable);
        // Must be set before the loop, because Ado_ClassifyField ignores an index that is not
        // below the count.
        db->fieldCount = int16_t(n);
        for (int j = 0; j < n; ++j) {
            db->fieldTypes[j] = int16_t(cols[size_t(j)].type);
            Ado_ClassifyField(db, j);
            db->fieldSizes[j] = cols[size_t(j)].size;
            db->fieldAttrs[j] = cols[size_t(j)].nullable ? ADO_ATTR_NULLABLE : 0;
        }
    }
    int64_t rows = t->RowCount();
    db->recordCount = rows > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(rows);
    // The table is left standing on its first record, so reading that record needs no further
    // positioning.
    if (db->recordCount > 0) {
        if (!t->Seek(1)) return LayerFailure(db, "getting record count");
        db->currentRecord = 1;
    }
    if (fieldCount) *fieldCount = db->fieldCount;
    if (recordCount) *recordCount = db->recordCount;
    if (fieldNames) {
        // The caller's former list is freed and replaced by a copy that the caller owns. It stays
        // usable after the table is closed, when the context's own list is freed.
        PACKEDSTR* copy = *fieldNames;
        u->ShoFree(&copy);
        if (db->fieldNames) u->ShoCopy(&copy, db->fieldNames);
        *fieldNames = copy;
    }
    return projutil::Leave(u, kSrcOpenTable);
}

int Ado_CloseTable(ADO_DB* db) {
    if (!Enter(db, kSrcCloseTable)) return projutil::TopErr(U(db));
    ReleaseTable(db);
    return 0;
}

int Ado_ReadFieldText(ADO_DB* db, int32_t record, int field, int size, char* buf) {
    if (!Enter(db, kSrcReadFieldText)) return projutil::TopErr(U(db));
    MORVELL_UTIL* u = U(db);
    if (!buf || record < 1 || uint32_t(record) > db->recordCount || field < 1 ||
        field > db->fieldCount || size <= 1)
        return Fail(u, kSrcReadFieldText, MVERR_RANGE);
    if (!(db->flags & ADO_TABLE_OPEN) || !db->table) return Fail(u, kSrcReadFieldText, MVERR_DATA);
    buf[0] = 0;
    // Positioning happens only when the record changes, so reading the fields of one record in
    // turn costs one move at most. The new position is noted after success; a failed move is tried
    // again on the next call.
    if (uint32_t(record) != db->currentRecord) {
        if (!db->table->Seek(record)) return LayerFailure(db, "positionning at record");
        db->currentRecord = uint32_t(record);
    }
    // One value of the reader for every call: it keeps its text's room.
    static pdb::Value value;
    if (!db->table->Get(field - 1, value)) return LayerFailure(db, "reading field value");
    return Ado_VariantToText(value, size, Ado_GetFieldDateFmt(db, field), buf, db->message);
}

int Ado_SetFieldDateFmt(ADO_DB* db, int index, const DATETIME_FMT* fmt) {
    if (!Enter(db, kSrcSetFieldDateFmt)) return projutil::TopErr(U(db));
    // The index counts from 0 here, while Ado_GetFieldDateFmt takes the field number from 1.
    if (index < 0 || index >= db->fieldCount) return Fail(U(db), kSrcSetFieldDateFmt, MVERR_RANGE);
    // The array is made at the first setting, one pointer for each field, and zero means that the
    // field has no format. Only the pointer is kept, so the format must exist as long as the table
    // is read.
    if (!db->fieldFmts) {
        const DATETIME_FMT** block = nullptr;
        block = ResizeBlock(db, block, long(db->fieldCount) * long(sizeof(void*)));
        if (!block) return projutil::Leave(U(db), kSrcSetFieldDateFmt);
        std::memset(block, 0, size_t(db->fieldCount) * sizeof(void*));
        db->fieldFmts = block;
    }
    // Heap blocks are 4-aligned: the pointers are copied in and out.
    std::memcpy(db->fieldFmts + index, &fmt, sizeof fmt);
    return 0;
}

// Null is also the normal answer for a field without a format; DateToText then writes the plain
// form.
const DATETIME_FMT* Ado_GetFieldDateFmt(ADO_DB* db, int field) {
    if (!Enter(db, kSrcGetFieldDateFmt)) return nullptr;
    if (field < 1 || field > db->fieldCount) {
        Fail(U(db), kSrcGetFieldDateFmt, MVERR_RANGE);
        return nullptr;
    }
    const DATETIME_FMT* fmt = nullptr;
    if (db->fieldFmts) std::memcpy(&fmt, db->fieldFmts + (field - 1), sizeof fmt);
    return fmt;
}

int Ado_FillTableList(ADO_DB* db, pui::Control* list) {
    if (!db || Pending()) return 0;
    // Without a list control the call just returns the number of tables.
    if (list) {
        list->ResetContent();
        for (int i = 0; i < db->tableCount; ++i)
            list->AddString(TableName(db, i));
        list->SetCurSel(0);
    }
    return db->tableCount;
}

void Ado_Describe(ADO_DB* db, char* buf, int size) {
    // The buffer is left untouched in these cases, so the caller must not count on a text being
    // there.
    if (!db || !buf || size < 12 || Pending()) return;
    std::string d = db->description;
    if (db->currentTable >= 1 && db->currentTable <= db->tableCount) {
        d += " using Table: ";
        d += TableName(db, db->currentTable - 1);
    }
    CopyCut(buf, size_t(size), d);
}

int Ado_ShowProblem(ADO_DB* db, pui::Wnd* parent, int ask, int hint) {
    if (!db || Pending()) return 0;
    char desc[ADO_DESC_LEN + 1];
    Ado_Describe(db, desc, sizeof desc);
    std::string text = std::string("Problem accessing database ") + desc + "\r\n\r\n" + db->message;
    // Whether the database was opened decides the hint: after opening, the fields or locks are the
    // likely cause, before it the connection setup.
    if (hint)
        text += (db->flags & ADO_OPEN)
                    ? "\r\n\r\nPossible causes include mismatched field-scale definitions, "
                      "incompatible answer or lock/permission problems"
                    : "\r\n\r\nPossible causes include incorrect typing or punctuation in "
                      "connection setup, in use elsewher or lock/permission problems";
    if (ask) text += "\r\n\r\nDo you want to go ahead anyway?";
    if (text.size() > size_t(kProblemLen)) text.resize(kProblemLen);
    if (ask)
        return pui::MessageBox(parent, text, "Database", pui::kMbYesNoCancel | pui::kMbIconWarning);
    pui::MessageBox(parent, text, "Database", pui::kMbOk | pui::kMbIconWarning);
    // Only a question has an answer to return; a plain notice gives 0.
    return 0;
}

void Ado_GetTableTime(ADO_DB* db, MV_FILETIME* out) {
    if (!out) return;
    out->dwLowDateTime = out->dwHighDateTime = 0;
    if (!db || !db->tableObject || !db->conn || Pending()) return;
    uint64_t t = db->conn->OpenedAt();
    // For a database kept in a file the time of its last writing replaces the time of opening,
    // when it can be read. Times count steps of 100 nanoseconds, so the rounding below turns a
    // time ending in 9.5 seconds into one ending in 8.
    uint64_t written = 0;
    if (!db->conn->FilePath().empty() && pbase::GetWriteTime(db->conn->FilePath(), written))
        t = written;
    // The system's table times have a resolution of two seconds.
    t -= t % 20000000ULL;
    out->dwLowDateTime = uint32_t(t);
    out->dwHighDateTime = uint32_t(t >> 32);
}

int Ado_ComErrorText(ADO_DB* db, const char* errorText, const char* context) {
    if (!db) return ADO_FAILED;
    std::string m = "SQL reports ";
    m += errorText ? errorText : "";
    // A reason "disk full" with the context "appending new table" reads "SQL reports disk full
    // while appending new table". The whole is cut to kComErrorLen characters, the context being
    // the part lost first.
    if (context && *context) {
        m += " while ";
        m += context;
    }
    CopyCut(db->message, kComErrorLen + 1, m);
    return ADO_FAILED;
}

int Ado_VariantToText(const pdb::Value& v, int size, const DATETIME_FMT* fmt, char* buf,
                      char* msg) {
    // The result is 0 when a text was written and -1 when the value is null or empty; ADO_FAILED
    // means a type that cannot be shown. The text is cut to the size of the buffer.
    if (!buf || size < 1) return ADO_FAILED;
    buf[0] = 0;
    char num[64];
    std::string text;
    std::string_view out;
    switch (v.vt) {
    case pdb::kVtEmpty:
    case pdb::kVtNull:
        break;
    case pdb::kVtI2:
    case pdb::kVtI4:
    case pdb::kVtUI1:
    case pdb::kVtI8: // 64-bit integers: whole numbers like the others
        std::snprintf(num, sizeof num, "%lld", static_cast<long long>(v.i));
        out = num;
        break;
    case pdb::kVtR4:
    case pdb::kVtR8:
    case pdb::kVtDecimal: // numerics: decimal numbers like the others
        // Six decimals are written regardless of the value: 2.5 becomes "2.500000".
        std::snprintf(num, sizeof num, "%f", v.d);
        out = num;
        break;
    case pdb::kVtCy:
        // Currency comes as a whole number of ten-thousandths, so 12345 is written as "1.234500".
        std::snprintf(num, sizeof num, "%f", double(v.i) * 0.0001);
        out = num;
        break;
    case pdb::kVtBool:
        out = v.i ? "1" : "0";
        break;
    case pdb::kVtBstr:
        // A text of blanks alone becomes empty here and is reported as -1, like a null.
        out = TrimBlanks(v.text);
        break;
    case pdb::kVtDate:
        DateToText(v.d, fmt, text);
        out = text;
        break;
    default:
        // These leave the buffer empty and still count as success, so that one such column does
        // not stop the reading.
        if (v.vt > pdb::kVtArray) return 0; // arrays and references: no text
        if (msg)
            std::snprintf(msg, ADO_MSG_LEN + 1,
                          "Unsupported field data type %d when processing answer.", int(v.vt));
        return ADO_FAILED;
    }
    CopyCut(buf, size_t(size), out);
    return buf[0] ? 0 : -1;
}

void Ado_ClassifyField(ADO_DB* db, int index) {
    // An index at or beyond fieldCount is ignored silently, so whoever adds a field must raise the
    // count first.
    if (!db || index < 0 || index >= db->fieldCount || !db->fieldClasses || !db->fieldTypes) return;
    db->fieldClasses[index] = uint8_t(pdb::FieldClass(db->fieldTypes[index]));
}

// ---- writing

int Ado_CreateMdb(ADO_DB* db, const char* path) {
    if (!Enter(db, kSrcCreateMdb)) return projutil::TopErr(U(db));
    if (!path || !*path) return Fail(U(db), kSrcCreateMdb, MVERR_RANGE);
    if (db->flags & ADO_OPEN) return Fail(U(db), kSrcCreateMdb, MVERR_DATA);
    db->message[0] = 0;
    std::string native = NativePath(path);
    uint32_t attr = pbase::GetAttributes(native);
    // A read-only file or a directory at this path is refused before the connection is asked to
    // make anything.
    if (attr != 0xFFFFFFFFu && (attr & (pbase::kAttrReadOnly | pbase::kAttrDirectory))) {
        SetMessage(db, "Existing database file cannot be removed in order to write the new one.  "
                       "May be read-only or open in another program.");
        return ADO_FAILED;
    }
    CopyCut(db->description, sizeof db->description, pbase::Utf8ToCp1252(path));
    if (!Conn(db)->CreateFile(native)) return LayerFailure(db, "creating new .mdb file");
    db->flags |= ADO_OPEN;
    // Opens the stage in which fields are collected. The order is this call, Ado_AppendField for
    // each field, then Ado_AppendTable, which makes the table and ends the stage; Ado_PlaceMdb
    // follows if the file was not put in place there.
    db->newTable = 1;
    db->tableObject = 1;
    return 0;
}

int Ado_AppendField(ADO_DB* db, const char* name, int shortNames, int type, int32_t size) {
    if (!Enter(db, kSrcAppendField)) return projutil::TopErr(U(db));
    MORVELL_UTIL* u = U(db);
    if (!name) return Fail(u, kSrcAppendField, MVERR_NULL_ARG);
    if (type == pdb::kAdVarWChar && (size < 1 || size > 255))
        return Fail(u, kSrcAppendField, MVERR_RANGE);
    if (!*name) {
        SetMessage(db, "Field name is empty.");
        return ADO_FAILED;
    }
    std::string n(name);
    // Cutting comes before the check for duplicates, so two long names that agree in the first 64
    // characters clash when short names are asked for.
    n.resize(std::min(n.size(), size_t(shortNames ? kShortFieldName : kMaxFieldName)));
    const char* refusal = nullptr;
    char reason[400];
    if (!db->newTable || !db->conn || !db->conn->IsNewFile()) {
        refusal = "there is no new table to append a field to";
    } else if (!pdb::CanCreateColumn(type)) {
        std::snprintf(reason, sizeof reason, "a column of type %d cannot be made", type);
        refusal = reason;
    } else {
        for (int i = 1; i <= db->fieldCount; ++i)
            if (MORVELL_UTIL::StrCmpi(FieldName(db, i), n.c_str()) == 0) {
                std::snprintf(reason, sizeof reason, "the table already has a field named %s",
                              n.c_str());
                refusal = reason;
            }
    }
    if (refusal) {
        // The new file is given up: the file it was to replace stays as it was.
        if (db->conn && db->conn->IsNewFile()) {
            db->conn->AbortFile();
            db->flags &= ~uint32_t(ADO_OPEN);
            // With the stage ended, later calls for further fields are refused as well.
            db->newTable = 0;
        }
        return Ado_ComErrorText(db, refusal, "appending new field");
    }
    int count = db->fieldCount;
    if (count >= 32767) return Ado_ComErrorText(db, "too many fields", "appending new field");
    // The class list takes one byte for each field, so its size in bytes is the number of fields
    // there is room for. With 100 fields in a room of 100 the next field enlarges it to 200, and
    // the other two lists follow at two and four times that size.
    long room = projutil::Size(u, db->fieldClasses);
    if (count >= room) {
        long grown = room + kFieldGrowth;
        db->fieldTypes = ResizeBlock(db, db->fieldTypes, grown * 2);
        db->fieldClasses = ResizeBlock(db, db->fieldClasses, grown);
        db->fieldSizes = ResizeBlock(db, db->fieldSizes, grown * 4);
        if (projutil::Pending(u)) return projutil::Leave(u, kSrcAppendField);
    }
    // The count is raised only further down, so a failure in adding the name leaves the number of
    // fields as it was.
    db->fieldNames = Append(db->fieldNames, n.c_str());
    if (projutil::Pending(u)) return projutil::Leave(u, kSrcAppendField);
    db->fieldTypes[count] = int16_t(type);
    db->fieldSizes[count] = type == pdb::kAdVarWChar       ? size
                            : type == pdb::kAdLongVarWChar ? kLongTextSize
                                                           : 0;
    db->fieldCount = int16_t(count + 1);
    Ado_ClassifyField(db, count);
    return 0;
}

int Ado_AppendTable(ADO_DB* db, const char* name, int place) {
    if (!Enter(db, kSrcAppendTable)) return projutil::TopErr(U(db));
    MORVELL_UTIL* u = U(db);
    if (!name) return Fail(u, kSrcAppendTable, MVERR_NULL_ARG);
    if (!*name) {
        SetMessage(db, "Table name is empty.");
        return ADO_FAILED;
    }
    if (!db->newTable || !db->conn || !db->conn->IsNewFile())
        return Ado_ComErrorText(db, "there is no new table", "appending new table");
    std::vector<pdb::Column> cols;
    // Columns may be null except yes/no ones.
    for (int i = 1; i <= db->fieldCount; ++i)
        cols.push_back(pdb::Column{FieldName(db, i), db->fieldTypes[i - 1], db->fieldSizes[i - 1],
                                   db->fieldTypes[i - 1] != pdb::kAdBoolean});
    // With place the file is put in its final position at once; otherwise it waits for
    // Ado_PlaceMdb. A failure in either step gives up the new file, and the message is taken
    // before that.
    if (!db->conn->CreateTable(name, cols) || (place && !db->conn->CommitFile())) {
        int r = LayerFailure(db, "appending new table");
        db->conn->AbortFile();
        db->flags &= ~uint32_t(ADO_OPEN);
        db->newTable = 0;
        return r;
    }
    // The collected field lists stay, since the value operations need them to write records into
    // the new table.
    db->newTable = 0;
    int n = db->tableCount + 1;
    db->tableKinds = ResizeBlock(db, db->tableKinds, (n + 7) / 8);
    db->tableNames = Append(db->tableNames, name);
    if (projutil::Pending(u)) return projutil::Leave(u, kSrcAppendTable);
    // Table 10 is bit 1 of byte 1: 9 / 8 = 1 and 9 % 8 = 1.
    db->tableKinds[(n - 1) / 8] |= uint8_t(1u << ((n - 1) % 8));
    db->tableCount = int16_t(n);
    db->currentTable = n;
    return 0;
}

int Ado_PlaceMdb(ADO_DB* db, int place) {
    // Without a new file waiting there is nothing to do, and the call succeeds.
    if (!db || !db->conn || !db->conn->IsNewFile()) return 0;
    if (!place) {
        db->conn->AbortFile();
        db->flags &= ~uint32_t(ADO_OPEN);
        return 0;
    }
    if (db->conn->CommitFile()) return 0;
    // The message is taken before the context is marked as closed.
    const int r = LayerFailure(db, "putting the new file in place");
    db->flags &= ~uint32_t(ADO_OPEN);
    return r;
}

int Ado_BeginRecord(ADO_DB* db) {
    if (!Enter(db, kSrcBeginRecord)) return projutil::TopErr(U(db));
    FreeStatement(db);
    Ado_ClearValue(db);
    // Stays set until Ado_AddValue takes in an item. A null value for an insert does not clear it,
    // because such a value is left out.
    db->flags |= ADO_NO_ITEM;
    return 0;
}

void Ado_ClearValue(ADO_DB* db) {
    if (!db) return;
    db->pendingField = 0;
    db->pendingNull = 0;
    db->pendingText[0] = 0;
}

int Ado_SetText(ADO_DB* db, int field, const char* text, long form) {
    if (int r = ValueEntry(db, kSrcSetText); r >= 0) return r;
    // A null text counts as empty and becomes a null value where the field allows it.
    return SetValue(db, field, text ? text : "", form);
}

int Ado_SetInt(ADO_DB* db, int field, int32_t value, long form) {
    if (int r = ValueEntry(db, kSrcSetInt); r >= 0) return r;
    // The longest value, -2147483648, has 11 characters. The conversion writes no closing zero,
    // hence the length passed along.
    char t[16];
    const auto end = std::to_chars(t, t + sizeof t, value).ptr;
    return SetValue(db, field, std::string_view(t, size_t(end - t)), form);
}

int Ado_SetNumber(ADO_DB* db, int field, float value, const uint16_t* fmt, long form) {
    if (int r = ValueEntry(db, kSrcSetNumber); r >= 0) return r;
    char t[80] = "";
    if (Scale_IsNoValue(value)) return SetValue(db, field, "", form);
    if (!fmt) {
        std::snprintf(t, sizeof t, "%f", double(value));
    } else {
        // A text field gets the number in the caller's format, while a number field needs a form
        // that the database can read.
        bool text = field >= 1 && field <= db->fieldCount && db->fieldClasses &&
                    db->fieldClasses[field - 1] == ADO_FLD_TEXT;
        // Into a number field: plain style, one decimal; what is not tiny
        // has the digits of "%.1f" after its sign, made here at once.
        const double v = value;
        // 3.14159 becomes "3.1" and 0 becomes "0.0". A float has at most 39 digits before the
        // point, so the buffer has room for the longest.
        if (!text && (v == 0 || std::fabs(v) >= 1e-5)) {
            char* p = t;
            if (v < 0) *p++ = '-';
            p = std::to_chars(p, t + sizeof t - 1, std::fabs(v), std::chars_format::fixed, 1).ptr;
            *p = 0;
        } else {
            // For a number field the low seven bits of the format are replaced by bit 3 alone and
            // the higher ones are kept; for a text field the format goes through unchanged.
            uint16_t f = text ? *fmt : uint16_t((*fmt & ~0x7Fu) | (1u << 3));
            Scale_FmtNumber(t, value, f);
        }
    }
    return SetValue(db, field, t, form);
}

int Ado_SetBool(ADO_DB* db, int field, int yes, long form) {
    if (int r = ValueEntry(db, kSrcSetBool); r >= 0) return r;
    // A text field of up to 4 characters has no room for the words and gets "1" or "0" instead; an
    // unknown size is treated as short.
    bool shortText = field >= 1 && field <= db->fieldCount && db->fieldClasses &&
                     db->fieldClasses[field - 1] == ADO_FLD_TEXT &&
                     (!db->fieldSizes || db->fieldSizes[field - 1] <= 4);
    const char* t = shortText ? (yes ? "1" : "0") : (yes ? "True " : "False ");
    return SetValue(db, field, t, form);
}

int Ado_SetDateTime(ADO_DB* db, int field, const DATETIME_ANS* value, const DATETIME_FMT* fmt,
                    long form) {
    if (int r = ValueEntry(db, kSrcSetDateTime); r >= 0) return r;
    // An answer that is not set, or a missing format, becomes an empty value, which SetValue turns
    // into null or refuses.
    if (!value || !fmt || !Scale_AnsIsSet(value)) return SetValue(db, field, "", form);
    char t[128] = "";
    // For these two time styles the caller's format is used as it is. Otherwise it only decides
    // which parts are written, and their form is the fixed one below.
    if (fmt->time[1] == 'e' || fmt->time[1] == 'h') {
        Scale_FmtDateTimeAns(fmt, value, t);
    } else {
        // "Mar 7, 2003 14:05:09": a form every database reads.
        DATETIME_FMT fixed{};
        if (fmt->date[0]) Scale_SetDateFmt(&fixed, ',', 'f', 'a', 'i');
        if (fmt->time[0]) Scale_SetTimeFmt(&fixed, ':', 'd', 'g', 'j');
        Scale_FmtDateTimeAns(&fixed, value, t);
    }
    // Trimmed so that a result of blanks alone counts as empty.
    return SetValue(db, field, TrimBlanks(t), form);
}

int Ado_SetEmpty(ADO_DB* db, int field, long form) {
    if (int r = ValueEntry(db, kSrcSetEmpty); r >= 0) return r;
    return SetValue(db, field, "", form);
}

int Ado_AddValue(ADO_DB* db, int forInsert) {
    if (!Enter(db, kSrcAddValue)) return projutil::TopErr(U(db));
    MORVELL_UTIL* u = U(db);
    if (db->pendingField < 1 || db->pendingField > db->fieldCount)
        return Fail(u, kSrcAddValue, MVERR_DATA);
    int16_t f = int16_t(db->pendingField);
    // The field lists are made for every field at once, and grow only
    // beyond that.
    auto room = [db](int16_t* list, int count) {
        // The bytes are twice the entries. With 20 fields the first call makes room for 20
        // entries, and a list grows again only when a record holds more items than that.
        return list && count < db->fieldCount
                   ? list
                   : ResizeBlock(db, list, long(std::max<int>(count + 1, db->fieldCount)) * 2);
    };
    if (!forInsert) {
        db->updateFields = room(db->updateFields, db->updateCount);
        // A null still adds an empty text, so that entry i of the values keeps belonging to entry
        // i of the fields.
        db->updateValues = Append(db->updateValues, db->pendingNull ? "" : db->pendingText);
        if (projutil::Pending(u)) return projutil::Leave(u, kSrcAddValue);
        // A negative field number marks a null: field 7 set to null is stored as -7. The count
        // rises only after the check above, so it does not cover an item that failed to be added.
        db->updateFields[db->updateCount++] = db->pendingNull ? int16_t(-f) : f;
        db->flags &= ~uint32_t(ADO_NO_ITEM);
    } else if (!db->pendingNull) {
        db->insertFields = room(db->insertFields, db->insertCount);
        if (CopyingBatch(db)) {
            auto& pending = db->batch->pending;
            // Strings of earlier records are kept and written over, which saves making them anew
            // for each record.
            if (pending.size() <= size_t(db->insertCount))
                pending.resize(size_t(db->insertCount) + 1);
            pending[size_t(db->insertCount)] = db->pendingText;
        } else {
            db->insertValues = Append(db->insertValues, db->pendingText);
        }
        if (projutil::Pending(u)) return projutil::Leave(u, kSrcAddValue);
        db->insertFields[db->insertCount++] = f;
        db->flags &= ~uint32_t(ADO_NO_ITEM);
    }
    return 0;
}

int Ado_InsertRecord(ADO_DB* db, const char* table, long form) {
    if (!AtWriteEntry(db, kSrcInsertRecord, table)) return projutil::TopErr(U(db));
    int result = 0;
    // A record without items inserts nothing and gives 0. In a copying batch the values are in
    // pending, and insertValues is not used.
    if (db->insertCount > 0 && db->batch && db->batch->copy) {
        result = CopyRecord(db, table, form);
    } else if (db->insertCount > 0) {
        char context[80];
        std::snprintf(context, sizeof context, "adding new record exporting form %ld", form);
        std::string sql, qt, qc, marks;
        std::vector<pdb::Connection::Param> params;
        if (!QuoteName(db, table, qt, context)) {
            result = ADO_FAILED;
        } else {
            sql = "INSERT INTO " + qt + " (";
            for (int i = 0; i < db->insertCount && result == 0; ++i) {
                int f = db->insertFields[i];
                if (!QuoteName(db, FieldName(db, f), qc, context)) result = ADO_FAILED;
                // Two fields A and B give a column list of both names and the marks "?, ?";
                // columns, marks and parameters are built in the same pass and so stay in step.
                sql += (i ? ", " : "") + qc;
                marks += i ? ", ?" : "?";
                params.push_back({PACKEDSTR::GetStr(db->insertValues, i), FieldType(db, f)});
            }
            sql += ") VALUES (" + marks + ")";
        }
        if (result == 0) result = RunStatement(db, sql, params, context);
    }
    // Released after success and failure alike, and not before the statement has run, since its
    // parameters were taken from this list.
    db->insertFields = FreeBlock(db, db->insertFields);
    db->insertValues = FreeBlock(db, db->insertValues);
    db->insertCount = 0;
    return result;
}

int Ado_BeginBatch(ADO_DB* db) {
    if (!db || !db->conn || !db->conn->IsOpen()) return ADO_FAILED;
    // The transaction is begun first, so a failure here leaves no new batch behind.
    if (!db->conn->Begin()) return LayerFailure(db, "starting the export's transaction");
    DropRows(db);
    db->batch = new ADO_ROWS;
    // Without a bulk copy the records go as single INSERT statements inside the same transaction.
    db->batch->copy = db->conn->CanCopyRows();
    return 0;
}

int Ado_EndBatch(ADO_DB* db, int commit) {
    if (!db || !db->conn || !db->conn->IsOpen()) return ADO_FAILED;
    // The records still kept go first; when they are refused nothing of the
    // batch stays.
    const int sent = commit ? FlushRows(db) : 0;
    DropRows(db);
    // Committing needs all kept rows to have been taken; otherwise the call goes on to the
    // rollback.
    if (commit && sent == 0)
        return db->conn->Commit() ? 0 : LayerFailure(db, "committing the exported records");
    // When rows were refused, that result is returned even if the rollback fails too, and the
    // message about the refused rows is not replaced.
    if (!db->conn->Rollback())
        return sent ? sent : LayerFailure(db, "undoing the exported records");
    return sent;
}

int Ado_UpdateRecord(ADO_DB* db, const char* table, long form) {
    if (!Enter(db, kSrcUpdateRecord)) return projutil::TopErr(U(db));
    // The value still pending is the key of the record to update. The caller therefore adds the
    // new values first and sets the key last, without passing it to Ado_AddValue for the update.
    if (db->pendingField < 1 || db->pendingField > db->fieldCount)
        return Fail(U(db), kSrcUpdateRecord, MVERR_DATA);
    if (!AtWriteEntry(db, kSrcUpdateRecord, table)) return projutil::TopErr(U(db));
    // Records kept for a batch go first, in the order they came.
    int result = FlushRows(db);
    // Without values to set no statement is run, and the result is that of the flush.
    if (result == 0 && db->updateCount > 0) {
        char context[80];
        std::snprintf(context, sizeof context, "updating record with form %ld", form);
        std::string sql, qt, qc;
        std::vector<pdb::Connection::Param> params;
        if (!QuoteName(db, table, qt, context)) {
            result = ADO_FAILED;
        } else {
            sql = "UPDATE " + qt + " SET ";
            for (int i = 0; i < db->updateCount && result == 0; ++i) {
                // Takes the null mark off again: -7 is field 7, whose parameter below is a null
                // pointer.
                int f = db->updateFields[i] < 0 ? -db->updateFields[i] : db->updateFields[i];
                if (!QuoteName(db, FieldName(db, f), qc, context)) result = ADO_FAILED;
                sql += (i ? ", " : "") + qc + " = ?";
                const char* v =
                    db->updateFields[i] < 0 ? nullptr : PACKEDSTR::GetStr(db->updateValues, i);
                params.push_back(
                    {db->updateFields[i] < 0 ? nullptr : (v ? v : ""), FieldType(db, f)});
            }
            if (result == 0 && QuoteName(db, FieldName(db, db->pendingField), qc, context)) {
                sql += " WHERE " + qc + " = ?";
                params.push_back(
                    {db->pendingNull ? nullptr : db->pendingText, FieldType(db, db->pendingField)});
                result = RunStatement(db, sql, params, context);
            } else {
                result = ADO_FAILED;
            }
        }
    }
    // The update lists are dropped whatever the result, but the pending key stays until the next
    // value or Ado_BeginRecord.
    db->updateFields = FreeBlock(db, db->updateFields);
    db->updateValues = FreeBlock(db, db->updateValues);
    db->updateCount = 0;
    return result;
}

int Ado_CountKeyMatches(ADO_DB* db, uint32_t* count) {
    if (!Enter(db, kSrcCountKeyMatches)) return projutil::TopErr(U(db));
    // Needs a key set by one of the value operations and a current table, from Ado_OpenTable or
    // Ado_AppendTable.
    if (db->pendingField < 1 || db->pendingField > db->fieldCount || !count ||
        !(db->flags & ADO_OPEN) || !db->conn || !db->conn->IsOpen() || db->currentTable < 1 ||
        db->currentTable > db->tableCount)
        return Fail(U(db), kSrcCountKeyMatches, MVERR_DATA);
    *count = 0;
    const char* context = "counting key matches";
    std::string qt, qc;
    if (!QuoteName(db, TableName(db, db->currentTable - 1), qt, context) ||
        !QuoteName(db, FieldName(db, db->pendingField), qc, context))
        return ADO_FAILED;
    // The database counts in 64 bits; the result is held within 32 bits, so a larger count is
    // given as the highest value.
    int64_t n = 0;
    if (!db->conn->QueryInt(
            "SELECT COUNT(*) FROM " + qt + " WHERE " + qc + " = ?",
            {{db->pendingNull ? nullptr : db->pendingText, FieldType(db, db->pendingField)}}, n))
        return LayerFailure(db, context);
    *count = n < 0 ? 0 : n > int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(n);
    return 0;
}
