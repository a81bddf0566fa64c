// Connections, tables and statements over Qt SQL.
#include "platform/base/cp1252.h"
#include "platform/base/timeutil.h"
#include "platform/db/db_p.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>

#include <cerrno>
#include <cstring>

namespace pdb {

namespace {

// Grows with each OpenTarget and is never reset, so the names run zqdb1, zqdb2 and so on. A
// repeated name would make Qt replace the connection already registered under it.
int gConnections = 0; // Qt connection names handed out

// A table of 2500 rows read to its end takes three fetches: 1000, 1000 and 500 rows.
constexpr int kBatchRows = 1000; // rows a PostgreSQL cursor hands over at a time

// Strips blanks and line ends, but not tabs, from both ends. A text of blanks alone becomes empty,
// which DriverFail relies on to put its own words in place of a missing reason.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r'))
        ++i;
    return s.substr(i);
}

} // namespace

// ---- ConnImpl

bool ConnImpl::Refuse(std::string message) {
    // Always returning false lets a caller record the failure and leave in one statement: return
    // Refuse(...).
    failure = Failure::Refused;
    error = std::move(message);
    return false;
}

bool ConnImpl::DriverFail(std::string text) {
    failure = Failure::Driver;
    error = Trim(std::move(text));
    if (error.empty()) error = "the driver gave no reason";
    return false;
}

// The database's own words come first and the driver's follow, unless they are already contained
// in them. "no such table: t" with "Unable to execute statement" gives "no such table: t Unable to
// execute statement".
bool ConnImpl::DriverFail(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    QString d = e.driverText().trimmed();
    if (t.isEmpty())
        t = d;
    else if (!d.isEmpty() && !t.contains(d))
        t += u' ' + d;
    return DriverFail(FromQ(t));
}

// Shared by Commit and Rollback; op is the QSqlDatabase member to call, and comparing it with
// rollback decides how an open copy ends.
bool ConnImpl::End(bool (QSqlDatabase::*op)()) {
    if (!db.isOpen()) return Refuse("The database is not open.");
    // A copy still open goes in with the commit, or goes with the rollback.
    const bool rollback = op == &QSqlDatabase::rollback;
    // A copy that fails to finish stops the commit and leaves the transaction open for the caller
    // to roll back. For a rollback the copy's result does not matter, since its rows are to go
    // anyway.
    if (!EndCopy(rollback) && !rollback) return false;
    // Tested after the copy has ended, so that a driver without transactions still gets the rows
    // held back.
    if (!db.driver()->hasFeature(QSqlDriver::Transactions)) return Ok(), true;
    // The statement kept for reuse holds no rows the end waits on.
    if (stmt) stmt->finish();
    if (!(db.*op)()) return DriverFail(db.lastError());
    Ok();
    return true;
}

// The order matters: the copy, the table and the statements all use the connection, and the
// table's destructor may still send CLOSE for its cursor, so they go while the database is open. A
// new file under way is left alone, because CommitFile and AbortFile call this and deal with the
// file afterwards.
void ConnImpl::CloseDb() {
    EndCopy(true);
    table.reset();
    plain.reset();
    stmt.reset();
    stmtSql.clear();
    if (db.isValid()) {
        db.close();
        // Qt wants no handle or query left on a connection when its name is removed, so the member
        // is emptied first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    kind = Kind::None;
    filePath.clear();
    openedAt = 0;
}

// Any earlier connection is closed first, so a failure leaves nothing open and kind at None.
bool ConnImpl::OpenTarget(const Target& t) {
    CloseDb();
    name = QStringLiteral("zqdb%1").arg(++gConnections);
    db = QSqlDatabase::addDatabase(t.driver, name);
    // The handle is invalid when Qt has no such driver. The name is removed here because CloseDb
    // passes over invalid handles.
    if (!db.isValid()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return Refuse(ProviderMessage(FromQ(t.driver)));
    }
    db.setDatabaseName(t.database);
    if (!t.host.isEmpty()) db.setHostName(t.host);
    // The default of -1 leaves the choice of port to the driver.
    if (t.port > 0) db.setPort(t.port);
    if (!t.user.isEmpty()) db.setUserName(t.user);
    if (!t.password.isEmpty()) db.setPassword(t.password);
    if (!t.options.isEmpty()) db.setConnectOptions(t.options);
    if (!db.open()) {
        // The error is copied before CloseDb, which replaces the handle that holds it.
        QSqlError e = db.lastError();
        CloseDb();
        return DriverFail(e);
    }
    kind = t.kind;
    filePath = t.filePath;
    openedAt = pbase::NowFileTime();
    // ODBC drivers differ in their quote character and it is asked of an open connection, so this
    // cannot move above the opening. A null character makes QuoteQ accept plain names only.
    quote = kind == Kind::Odbc ? odbc::QuoteChar(db) : QChar(u'"');
    Ok();
    return true;
}

// Turns a name into an identifier: my"t becomes "my""t" where the quote is a double quote. Empty
// names and names with a NUL are turned down; no failure is recorded, so the caller words the
// message.
bool ConnImpl::QuoteQ(const QString& n, QString& out) {
    if (n.isEmpty() || n.contains(QChar(0))) return false;
    if (quote.isNull()) {
        // A driver without a quote character takes plain names only.
        for (qsizetype i = 0; i < n.size(); ++i) {
            QChar c = n[i];
            // ASCII letters, digits and underscore, with no digit in front: _a1 passes, 1a and "my
            // table" do not.
            bool ok = c == u'_' || (c.unicode() < 128 && c.isLetter()) ||
                      (i > 0 && c.unicode() < 128 && c.isDigit());
            if (!ok) return false;
        }
        out = n;
        return true;
    }
    out = n;
    // Doubling comes before the outer quotes are added, or those would be doubled too.
    out.replace(quote, QString(quote) + quote);
    out.prepend(quote);
    out.append(quote);
    return true;
}

// Callers must call exec on q only when params is not empty; otherwise the statement has already
// run and would run twice. The query stays owned by the connection, and q may dangle after the
// next call here.
bool ConnImpl::Prepared(const QString& sql, const std::vector<Connection::Param>& params,
                        QSqlQuery*& q) {
    q = nullptr;
    if (!db.isOpen()) return Refuse("The database is not open.");
    if (!EndCopy(false)) return false;
    if (params.empty()) {
        // Nothing to bind: run as it is (PostgreSQL prepares no definitions).
        plain = std::make_unique<QSqlQuery>(db);
        q = plain.get();
        // Qt needs this set before exec to spare it from caching the rows.
        q->setForwardOnly(true);
        if (!q->exec(sql)) return DriverFail(q->lastError());
        return true;
    }
    // The same text as last time is not prepared again, so a row-by-row INSERT is prepared once
    // and only bound anew for each row.
    if (!stmt || stmtSql != sql) {
        stmt = std::make_unique<QSqlQuery>(db);
        stmtSql = sql;
        if (!stmt->prepare(sql)) {
            // Copied first, since the reset destroys the query holding the error.
            QSqlError e = stmt->lastError();
            stmt.reset();
            stmtSql.clear();
            return DriverFail(e);
        }
    }
    // Values are bound by position, the first "?" being 0. The kind goes along because databases
    // take some values in different forms; SQLite keeps dates as ISO texts, for instance.
    for (size_t i = 0; i < params.size(); ++i)
        stmt->bindValue(int(i), FromParam(params[i].text, params[i].type, kind));
    q = stmt.get();
    return true;
}

// ---- TableImpl

void TableImpl::Stop() {
    // The batch is let go before its cursor is closed.
    query.reset();
    // A cursor declared WITH HOLD lives until the session ends, so it is closed explicitly. The
    // outcome is ignored, and the name is forgotten either way.
    if (!cursor.isEmpty() && conn->db.isOpen()) {
        QSqlQuery c(conn->db);
        c.exec(QStringLiteral("CLOSE ") + cursor);
    }
    cursor.clear();
}

// Starts the reading over and stands before the first row. The columns and the count stay as they
// were, and runs goes up even when the query fails.
bool TableImpl::Run() {
    Stop();
    ++runs;
    row = 0;
    if (conn->kind == Kind::Postgres) {
        // A cursor held past its statement: the rows come in batches, and
        // other statements may run between them.
        cursor = QStringLiteral("zq_read_%1").arg(++conn->cursors);
        QSqlQuery d(conn->db);
        // Both texts go into one arg call, which fills the places in a single pass; chained calls
        // could replace a %1 that is part of a table or column name. NO SCROLL allows forward
        // reading only, so a step back needs a new cursor.
        if (!d.exec(QStringLiteral("DECLARE %1 NO SCROLL CURSOR WITH HOLD FOR %2")
                        .arg(cursor, select))) {
            // Cleared so that Stop does not try to close a cursor that was never made.
            cursor.clear();
            return conn->DriverFail(d.lastError());
        }
        // No rows are held yet; the first call of Next fetches the first batch.
        return true;
    }
    query = std::make_unique<QSqlQuery>(conn->db);
    query->setForwardOnly(true);
    if (!query->exec(select)) {
        QSqlError e = query->lastError();
        query.reset();
        return conn->DriverFail(e);
    }
    return true;
}

// Steps one row forward, and on failure leaves row unchanged, so Seek can tell how far it got.
bool TableImpl::Next() {
    if (query && query->next()) {
        ++row;
        ++steps;
        return true;
    }
    // Reached with no batch yet, right after Run, or with the current one used up: after row 1000
    // this fetches rows 1001 to 2000.
    if (conn->kind == Kind::Postgres && !cursor.isEmpty()) {
        query = std::make_unique<QSqlQuery>(conn->db);
        if (!query->exec(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(kBatchRows).arg(cursor))) {
            QSqlError e = query->lastError();
            query.reset();
            return conn->DriverFail(e);
        }
        // An empty batch means the cursor is at its end, and control falls through to the message
        // below.
        if (query->next()) {
            ++row;
            ++steps;
            return true;
        }
    }
    // A false from next means either the end or an error; only lastError tells them apart.
    if (query && query->lastError().isValid()) return conn->DriverFail(query->lastError());
    char buf[80];
    // Names the row that was wanted: after three rows read, "the table has no row 4".
    std::snprintf(buf, sizeof buf, "the table has no row %lld", static_cast<long long>(row + 1));
    return conn->DriverFail(buf);
}

// ---- Connection

Connection::Connection() : d_(std::make_unique<ConnImpl>()) {}

Connection::~Connection() {
    // Closing here also drops a new file that was never committed.
    Close();
}

// The old connection goes before the text is read, so a refused text still leaves this object
// closed.
bool Connection::Open(std::string_view text, const std::string& baseFolder) {
    Close();
    Target t;
    std::string error;
    if (!TargetFromText(text, baseFolder, t, error)) return d_->Refuse(error);
    return d_->OpenTarget(t);
}

bool Connection::OpenFile(const std::string& path) {
    Close();
    Target t;
    std::string error;
    if (!TargetFromFile(path, t, error)) return d_->Refuse(error);
    return d_->OpenTarget(t);
}

bool Connection::CreateFile(const std::string& target) {
    Close();
    // Checked before the temporary file is begun, so a missing driver leaves nothing on disk.
    if (!QSqlDatabase::isDriverAvailable("QSQLITE")) return d_->Refuse(ProviderMessage("QSQLITE"));
    auto f = std::make_unique<pbase::AtomicFile>();
    if (!f->Begin(target)) {
        // Read at once, before later calls can change it. A zero is worded as EIO, since
        // strerror(0) would describe success.
        int e = pbase::LastError();
        return d_->DriverFail("a new file cannot be made beside " +
                              pbase::Utf8ToCp1252(pbase::PathName(target)) + ": " +
                              std::strerror(e ? e : EIO));
    }
    if (!d_->OpenTarget(SqliteFileTarget(f->TempPath(), false)))
        return false; // f discards the temporary file
    // Set only once the temporary database is open, so IsNewFile is not true after a failed start.
    d_->newFile = std::move(f);
    d_->newTarget = target;
    return true;
}

bool Connection::CommitFile() {
    if (!d_->newFile) return d_->Refuse("There is no new database file to complete.");
    // The database must be closed before its file is moved, so that SQLite has finished with it.
    d_->CloseDb();
    // Taken out of the object first: from here on IsNewFile is false, and if Commit fails, f goes
    // out of scope with the temporary file.
    std::unique_ptr<pbase::AtomicFile> f = std::move(d_->newFile);
    std::string target = d_->newTarget;
    d_->newTarget.clear();
    if (!f->Commit()) {
        int e = pbase::LastError();
        return d_->DriverFail("the new file cannot take the place of " +
                              pbase::Utf8ToCp1252(pbase::PathName(target)) + ": " +
                              std::strerror(e ? e : EIO));
    }
    // The connection now stands on the finished file, still writable, under a new Qt name. This
    // can fail even though the file is already in place.
    return d_->OpenTarget(SqliteFileTarget(target, false));
}

void Connection::AbortFile() {
    if (!d_->newFile) return;
    // The database lets go of the temporary file before Abort removes it.
    d_->CloseDb();
    d_->newFile->Abort();
    d_->newFile.reset();
    d_->newTarget.clear();
}

void Connection::Close() {
    // Goes first because CloseDb does not touch a new file; the second closing finds nothing left
    // to do.
    AbortFile();
    d_->CloseDb();
}

bool Connection::IsOpen() const {
    return d_->db.isValid() && d_->db.isOpen();
}

bool Connection::IsNewFile() const {
    return d_->newFile != nullptr;
}

Kind Connection::GetKind() const {
    return d_->kind;
}

const std::string& Connection::FilePath() const {
    return d_->filePath;
}

uint64_t Connection::OpenedAt() const {
    return d_->openedAt;
}

bool Connection::ListTables(std::vector<std::string>& names) {
    // Emptied before any check, so a failed call does not leave old names behind.
    names.clear();
    if (!IsOpen()) return d_->Refuse("The database is not open.");
    if (!d_->EndCopy(false)) return false;
    QStringList list;
    if (d_->kind == Kind::Odbc) {
        list = d_->db.tables(QSql::Tables);
        // tables() returns a bare list, so an error shows only here.
        if (d_->db.lastError().isValid()) return d_->DriverFail(d_->db.lastError());
    } else {
        QSqlQuery q(d_->db);
        q.setForwardOnly(true);
        // In LIKE an underscore matches any character, hence the escape: sqlite_sequence is left
        // out but sqlite3data is kept. For PostgreSQL, ordinary and partitioned tables are listed
        // when visible on the search path, so their names work without a schema.
        QString sql =
            d_->kind == Kind::Sqlite
                ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                 "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")
                : QStringLiteral(
                      "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace "
                      "n ON n.oid = c.relnamespace WHERE c.relkind IN ('r', 'p') AND "
                      "pg_catalog.pg_table_is_visible(c.oid) AND n.nspname NOT IN "
                      "('pg_catalog', 'information_schema') ORDER BY c.relname");
        if (!q.exec(sql)) return d_->DriverFail(q.lastError());
        while (q.next())
            list.push_back(q.value(0).toString());
    }
    for (const QString& n : list)
        names.push_back(FromQ(n));
    d_->Ok();
    return true;
}

namespace {

// The columns of a table from the database's catalog, with the query that
// reads them.
bool DescribeSqlite(ConnImpl* c, const QString& name, TableImpl& t) {
    QSqlQuery q(c->db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?)")))
        return c->DriverFail(q.lastError());
    q.addBindValue(name);
    if (!q.exec()) return c->DriverFail(q.lastError());
    while (q.next()) {
        Column col;
        col.name = FromQ(q.value(0).toString());
        ColumnFromSqliteDecl(q.value(1).toString(), col);
        col.nullable = q.value(2).toInt() == 0;
        t.columns.push_back(col);
    }
    if (t.columns.empty()) return c->DriverFail("no such table: " + FromQ(name));
    QString qn;
    c->QuoteQ(name, qn);
    t.select = QStringLiteral("SELECT * FROM ") + qn;
    return true;
}

// The select list is built in step with the columns, so column c of the description is value c of
// a row, as Table::Get needs.
bool DescribePostgres(ConnImpl* c, const QString& name, TableImpl& t) {
    QSqlQuery q(c->db);
    q.setForwardOnly(true);
    // Numbers of 0 and below belong to system columns, and dropped columns stay in the catalog
    // with a mark; both are left out.
    if (!q.prepare(QStringLiteral(
            "SELECT a.attname, a.atttypid, a.atttypmod, a.attnotnull FROM pg_catalog.pg_attribute "
            "a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid WHERE c.relname = ? AND "
            "pg_catalog.pg_table_is_visible(c.oid) AND a.attnum > 0 AND NOT a.attisdropped "
            "ORDER BY a.attnum")))
        return c->DriverFail(q.lastError());
    q.addBindValue(name);
    if (!q.exec()) return c->DriverFail(q.lastError());
    QString list;
    while (q.next()) {
        Column col;
        QString cn = q.value(0).toString();
        col.name = FromQ(cn);
        ColumnFromPgType(q.value(1).toUInt(), q.value(2).toInt(), col);
        col.nullable = !q.value(3).toBool();
        t.columns.push_back(col);
        QString qc;
        c->QuoteQ(cn, qc);
        if (!list.isEmpty()) list += u", ";
        // Money reads in the server's currency form; as a number it does not.
        list += col.type == kAdCurrency ? QStringLiteral("CAST(%1 AS numeric) AS %1").arg(qc) : qc;
    }
    q.finish();
    if (t.columns.empty()) return c->DriverFail("relation " + FromQ(name) + " does not exist");
    QString qn;
    c->QuoteQ(name, qn);
    t.select = QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") + qn;
    return true;
}

// ODBC: the result's description gives types and sizes; the catalog tells
// which columns may be null.
bool DescribeOdbc(ConnImpl* c, const QString& name, TableImpl& t) {
    // The description comes from the result of a query that has run. When no order is asked for,
    // OpenTable goes on reading from this same run.
    if (!t.Run()) return false;
    QSqlRecord r = t.query->record();
    std::vector<std::pair<QString, bool>> nulls;
    bool haveNulls = odbc::Nullability(c->db, name, nulls);
    for (int i = 0; i < r.count(); ++i) {
        QSqlField f = r.field(i);
        Column col;
        col.name = FromQ(f.name());
        ColumnFromOdbcType(f.typeID(), f.length(), col);
        // A status the driver does not know counts as nullable; the catalog's answer, where there
        // is one, overrides it below.
        col.nullable = f.requiredStatus() != QSqlField::Required;
        if (haveNulls)
            for (const auto& n : nulls)
                if (n.first == f.name()) col.nullable = n.second;
        t.columns.push_back(col);
    }
    if (t.columns.empty()) return c->DriverFail("the table " + FromQ(name) + " has no columns");
    return true;
}

} // namespace

namespace {

// Compares byte by byte in Windows-1252, so É (0xC9) equals é (0xE9). The cast keeps bytes from
// 0x80 up from turning negative where char is signed.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (pbase::Cp1252Lower(uint8_t(a[i])) != pbase::Cp1252Lower(uint8_t(b[i]))) return false;
    return true;
}

} // namespace

// Counts, describes, then runs the reading query. The earlier table is closed first, so its
// pointer is dead even when this call fails.
Table* Connection::OpenTable(const std::string& name, const std::string& orderBy) {
    CloseTable();
    if (!IsOpen()) {
        d_->Refuse("The database is not open.");
        return nullptr;
    }
    if (!d_->EndCopy(false)) return nullptr;
    QString qname = ToQ(name), quoted;
    if (!d_->QuoteQ(qname, quoted)) {
        d_->Refuse("The table name " + name + " cannot stand in a statement of this database.");
        return nullptr;
    }
    // The count first: on ODBC describing runs the reading query, which some
    // drivers drop when another statement follows.
    int64_t count = 0;
    if (!QueryInt("SELECT COUNT(*) FROM " + FromQ(quoted), {}, count)) return nullptr;
    auto t = std::make_unique<TableImpl>();
    t->conn = d_.get();
    t->count = count;
    bool ok;
    if (d_->kind == Kind::Sqlite)
        ok = DescribeSqlite(d_.get(), qname, *t);
    else if (d_->kind == Kind::Postgres)
        ok = DescribePostgres(d_.get(), qname, *t);
    else {
        t->select = QStringLiteral("SELECT * FROM ") + quoted;
        ok = DescribeOdbc(d_.get(), qname, *t);
    }
    if (!ok) return nullptr;
    // Kept for the second try, in case the ordered query fails.
    const QString plain = t->select;
    for (size_t i = 0; !orderBy.empty() && i < t->columns.size(); ++i) {
        QString qc;
        // The caller's orderBy is only compared; what enters the statement is the column's own
        // name, quoted. Without a match the select stays unordered and orderColumn stays -1.
        if (!SameName(t->columns[i].name, orderBy) || !d_->QuoteQ(ToQ(t->columns[i].name), qc))
            continue;
        t->select += QStringLiteral(" ORDER BY ") + qc;
        t->orderColumn = int(i);
        break;
    }
    // Describing ran the ODBC query unordered. A driver that cannot order
    // (the Access driver reads plain selects only) gives the rows as they
    // come.
    if ((d_->kind != Kind::Odbc || t->orderColumn >= 0) && !t->Run()) {
        // Without an order there is nothing simpler to try; with one, the rows are read unordered
        // and orderColumn says so.
        if (t->orderColumn < 0) return nullptr;
        t->select = plain;
        t->orderColumn = -1;
        if (!t->Run()) return nullptr;
    }
    // Written with new because the constructor is private, out of reach of make_unique.
    d_->table.reset(new Table(std::move(t)));
    // Also clears the failure an ordered try may have left.
    d_->Ok();
    return d_->table.get();
}

void Connection::CloseTable() {
    // Destroys the Table, so pointers from OpenTable must not be used after this.
    d_->table.reset();
}

// The whole statement is put together before it runs, so a refused name or type creates nothing.
bool Connection::CreateTable(const std::string& name, const std::vector<Column>& columns) {
    if (!IsOpen()) return d_->Refuse("The database is not open.");
    if (d_->kind != Kind::Sqlite) return d_->Refuse("Tables are made in new database files only.");
    QString sql, qn;
    if (!d_->QuoteQ(ToQ(name), qn))
        return d_->Refuse("The table name " + name + " cannot stand in a statement.");
    sql = QStringLiteral("CREATE TABLE ") + qn + QStringLiteral(" (");
    for (size_t i = 0; i < columns.size(); ++i) {
        QString qc, decl;
        if (!d_->QuoteQ(ToQ(columns[i].name), qc))
            return d_->Refuse("The column name " + columns[i].name +
                              " cannot stand in a statement.");
        if (!SqliteDeclOf(columns[i], decl)) {
            char buf[80];
            std::snprintf(buf, sizeof buf, "A column of type %d cannot be made.", columns[i].type);
            return d_->Refuse(buf);
        }
        if (i) sql += u", ";
        sql += qc + u' ' + decl;
    }
    sql += u')';
    QSqlQuery q(d_->db);
    if (!q.exec(sql)) return d_->DriverFail(q.lastError());
    d_->Ok();
    return true;
}

bool Connection::Quote(std::string_view name, std::string& out) {
    QString q;
    // A false here leaves LastFailure and Error as they were.
    if (!d_->QuoteQ(ToQ(name), q)) return false;
    out = FromQ(q);
    return true;
}

bool Connection::Exec(std::string_view sql, const std::vector<Param>& params, int64_t* rows) {
    QSqlQuery* q = nullptr;
    if (!d_->Prepared(ToQ(sql), params, q)) return false;
    // Without parameters, Prepared has already run the statement.
    if (!params.empty() && !q->exec()) return d_->DriverFail(q->lastError());
    // Read before finish ends the result. Qt gives -1 when the number cannot be told.
    if (rows) *rows = q->numRowsAffected();
    q->finish();
    d_->Ok();
    return true;
}

bool Connection::Begin() {
    if (!d_->db.isOpen()) return d_->Refuse("The database is not open.");
    // Rows of an earlier copy are finished first, so they do not fall into the new transaction.
    if (!d_->EndCopy(false)) return false;
    if (!d_->db.driver()->hasFeature(QSqlDriver::Transactions)) return d_->Ok(), true;
    if (!d_->db.transaction()) return d_->DriverFail(d_->db.lastError());
    d_->Ok();
    return true;
}

bool Connection::Commit() {
    return d_->End(&QSqlDatabase::commit);
}

bool Connection::Rollback() {
    return d_->End(&QSqlDatabase::rollback);
}

// A result without rows is a failure, not 0: ok turns true only when a first row holds a value
// that converts.
bool Connection::QueryInt(std::string_view sql, const std::vector<Param>& params, int64_t& out) {
    out = 0;
    QSqlQuery* q = nullptr;
    if (!d_->Prepared(ToQ(sql), params, q)) return false;
    if (!params.empty() && !q->exec()) return d_->DriverFail(q->lastError());
    bool ok = false;
    if (q->next()) out = q->value(0).toLongLong(&ok);
    q->finish();
    if (!ok) return d_->DriverFail("the query gave no whole number");
    d_->Ok();
    return true;
}

Failure Connection::LastFailure() const {
    return d_->failure;
}

const std::string& Connection::Error() const {
    return d_->error;
}

// ---- Table

Table::Table(std::unique_ptr<TableImpl> d) : d_(std::move(d)) {}

Table::~Table() {
    // Closes the cursor over the connection, so a Table must go before its ConnImpl closes the
    // database; CloseDb keeps to that.
    d_->Stop();
}

const std::vector<Column>& Table::Columns() const {
    return d_->columns;
}

int64_t Table::RowCount() const {
    // Counted once when the table was opened; rows added or removed later do not change it, and
    // Seek takes it as its limit.
    return d_->count;
}

int64_t Table::Row() const {
    return d_->row;
}

// From row 5, Seek(8) takes three steps, while Seek(3) runs the query again and takes three steps
// from the start.
bool Table::Seek(int64_t n) {
    if (n < 1 || n > d_->count) return d_->conn->Refuse("The row is outside the table.");
    if (n == d_->row) return true;
    if (n < d_->row && !d_->Run()) return false;
    // Allows one repeat per call. Run puts row back to 0, so the loop then steps through all rows
    // up to n again; a second failure ends the call.
    bool again = true;
    while (d_->row < n) {
        if (d_->Next()) continue;
        // A driver may drop a reading query when another statement runs on
        // the connection: the query runs once more from the start.
        if (!again || !d_->Run()) return false;
        again = false;
    }
    d_->conn->Ok();
    return true;
}

bool Table::Get(int c, Value& out) {
    // Before the first successful Seek row is 0, so there is no value to give.
    if (c < 0 || size_t(c) >= d_->columns.size() || d_->row < 1 || !d_->query)
        return d_->conn->Refuse("There is no such value.");
    ToValue(d_->query->value(c), d_->columns[size_t(c)], out);
    return true;
}

int Table::OrderColumn() const {
    // Also -1 when an order was asked for but the database could not deliver it.
    return d_->orderColumn;
}

int64_t Table::Runs() const {
    // Failed runs count too, and so does the ODBC run made to describe the table.
    return d_->runs;
}

int64_t Table::Steps() const {
    // Not reset by a new run: after Seek(5) and then Seek(2) on a freshly opened table it is 7,
    // while Row is 2.
    return d_->steps;
}

} // namespace pdb
