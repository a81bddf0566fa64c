// PostgreSQL's bulk path: COPY ... FROM STDIN through libpq, on the very
// connection the Qt driver opened (its handle), so the rows belong to the
// transaction under way and a failure leaves what the transaction leaves.
#include "platform/db/db_p.h"

#include "platform/base/cp1252.h"

#include <QSqlDriver>

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>

namespace pdb {

namespace {

// The driver's libpq connection; null when it has none.
PGconn* PgHandle(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    // Qt names the type by libpq's struct behind the typedef.
    const char* type = h.isValid() ? h.typeName() : nullptr;
    if (!type || (std::strcmp(type, "PGconn*") != 0 && std::strcmp(type, "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

std::string ServerText(const char* utf8) {
    return FromQ(QString::fromUtf8(utf8 ? utf8 : "").trimmed());
}

// The 0-based row of a refused COPY from its context ("COPY t, line 3,
// column c: ..."); -1 when it does not say.
int64_t RefusedRow(const PGresult* r) {
    const char* ctx = PQresultErrorField(r, PG_DIAG_CONTEXT);
    if (!ctx) return -1;
    const char* at = std::strstr(ctx, ", line ");
    if (!at) return -1;
    const long long line = std::strtoll(at + 7, nullptr, 10);
    return line > 0 ? line - 1 : -1;
}

// The server's words on a failed result: its message, as the driver gives
// it for a statement.
std::string ResultText(const PGresult* r, PGconn* c) {
    const char* m = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return ServerText(m ? m : PQerrorMessage(c));
}

} // namespace

// A copy under way: its connection, the column types and the data not sent
// yet.
struct PgCopy {
    PGconn* conn = nullptr;
    std::vector<int> types;
    std::string buf;
    bool sent = true; // every piece went out
};

ConnImpl::ConnImpl() = default;
ConnImpl::~ConnImpl() = default;

namespace {

// Pieces of about 64 KB: the server works on one while the next is made.
constexpr size_t kPiece = 64 * 1024;

bool Send(PgCopy& c) {
    if (c.sent && !c.buf.empty())
        c.sent = PQputCopyData(c.conn, c.buf.data(), int(c.buf.size())) == 1;
    c.buf.clear();
    return c.sent;
}

} // namespace

bool ConnImpl::EndCopy(bool abandon, int64_t* refusedRow) {
    if (refusedRow) *refusedRow = -1;
    // SQLite took each row as it came (a refusal failed that row); ODBC
    // sends the rows it holds.
    LiteEnd();
    if (odbcCopy) return OdbcEnd(abandon, refusedRow);
    if (!copy) return true;
    const std::unique_ptr<PgCopy> c = std::move(copy);
    if (!abandon) Send(*c);
    const bool put = PQputCopyEnd(c->conn, abandon   ? "the rows were abandoned"
                                           : c->sent ? nullptr
                                                     : "the rows could not be sent") == 1;
    bool ok = put && c->sent && !abandon;
    std::string why = ok || abandon ? std::string() : ServerText(PQerrorMessage(c->conn));
    bool named = false;
    while (PGresult* r = PQgetResult(c->conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && !abandon && !named) {
            // The server's own words name the row it refused.
            why = ResultText(r, c->conn);
            if (refusedRow) *refusedRow = RefusedRow(r);
            named = true;
            ok = false;
        }
        PQclear(r);
    }
    if (abandon) return true;
    if (!ok) return DriverFail(why);
    Ok();
    return true;
}

bool Connection::CanCopyRows() const {
    return (d_->kind == Kind::Postgres && PgHandle(d_->db) != nullptr) ||
           ((d_->kind == Kind::Sqlite || d_->kind == Kind::Odbc) && d_->db.isOpen());
}

bool Connection::Copying() const {
    return d_->copy != nullptr || d_->lite != nullptr || d_->odbcCopy != nullptr;
}

bool Connection::CopyBegin(std::string_view table, const std::vector<std::string>& columns,
                           const std::vector<int>& types) {
    if (!d_->EndCopy(false)) return false;
    if (columns.empty() || types.size() != columns.size())
        return d_->Refuse("The rows do not fit the columns.");
    if (d_->kind == Kind::Sqlite || d_->kind == Kind::Odbc) {
        std::string head = "INSERT INTO " + std::string(table) + " (", row = "(";
        for (size_t i = 0; i < columns.size(); ++i) {
            head += (i ? ", " : "") + columns[i];
            row += i ? ", ?" : "?";
        }
        head += ") VALUES ";
        row += ")";
        if (d_->kind == Kind::Odbc) return d_->OdbcBegin(head, row, types);
        return d_->LiteBegin(ToQ(head + row), types);
    }
    PGconn* c = d_->kind == Kind::Postgres ? PgHandle(d_->db) : nullptr;
    if (!c) return d_->Refuse("The database takes no bulk rows.");
    // The driver sets its connection to UTF-8 (by its older name UNICODE); the
    // data is written in it.
    const char* enc = PQparameterStatus(c, "client_encoding");
    if (!enc || (std::strcmp(enc, "UTF8") != 0 && std::strcmp(enc, "UNICODE") != 0))
        return d_->Refuse("The database connection does not speak UTF-8.");
    // No reading query of ours may stand between: the connection is free.
    d_->table.reset();
    if (d_->stmt) d_->stmt->finish();
    if (d_->plain) d_->plain->finish();
    if (PQisBusy(c)) return d_->Refuse("The database connection is busy.");

    std::string sql = "COPY " + std::string(table) + " (";
    for (size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", " : "") + columns[i];
    sql += ") FROM STDIN";
    PGresult* r = PQexec(c, pbase::Cp1252ToUtf8(sql).c_str());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        const std::string why = ResultText(r, c);
        PQclear(r);
        // A copy refused at once leaves no result behind.
        while ((r = PQgetResult(c)) != nullptr)
            PQclear(r);
        return d_->DriverFail(why);
    }
    PQclear(r);
    d_->copy = std::make_unique<PgCopy>();
    d_->copy->conn = c;
    d_->copy->types = types;
    d_->copy->buf.reserve(kPiece + 4096);
    d_->Ok();
    return true;
}

bool Connection::CopyRow(const char* const* values, int64_t* refusedRow) {
    if (refusedRow) *refusedRow = -1;
    if (d_->lite) return d_->LiteRow(values, refusedRow);
    if (d_->odbcCopy) return d_->OdbcRow(values, refusedRow);
    PgCopy* c = d_->copy.get();
    if (!c) return d_->Refuse("No bulk copy is under way.");
    const size_t n = c->types.size();
    for (size_t i = 0; i < n; ++i) {
        AppendCopyValue(values[i], c->types[i], c->buf);
        c->buf += i + 1 == n ? '\n' : '\t';
    }
    if (c->buf.size() >= kPiece && !Send(*c)) return d_->EndCopy(false);
    return true;
}

bool Connection::CopyEnd(int64_t* refusedRow) {
    if (!Copying()) return d_->Refuse("No bulk copy is under way.");
    return d_->EndCopy(false, refusedRow);
}

} // namespace pdb
