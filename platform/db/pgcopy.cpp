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

bool Connection::CanCopyRows() const {
    return d_->kind == Kind::Postgres && PgHandle(d_->db) != nullptr;
}

bool Connection::CopyRows(std::string_view table, const std::vector<std::string>& columns,
                          const std::vector<int>& types, const std::vector<const char*>& values,
                          int64_t* refusedRow) {
    if (refusedRow) *refusedRow = -1;
    PGconn* c = d_->kind == Kind::Postgres ? PgHandle(d_->db) : nullptr;
    if (!c) return d_->Refuse("The database takes no bulk rows.");
    if (columns.empty() || types.size() != columns.size() || values.size() % columns.size())
        return d_->Refuse("The rows do not fit the columns.");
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
    const std::string q = pbase::Cp1252ToUtf8(sql);
    PGresult* r = PQexec(c, q.c_str());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        const std::string why = ResultText(r, c);
        PQclear(r);
        return d_->DriverFail(why);
    }
    PQclear(r);

    // The rows go out in pieces of about 256 KB.
    constexpr size_t kPiece = 256 * 1024;
    std::string buf;
    buf.reserve(kPiece + 4096);
    bool sent = true;
    const size_t n = columns.size();
    for (size_t k = 0; k < values.size() && sent; ++k) {
        AppendCopyValue(values[k], types[k % n], buf);
        buf += (k % n == n - 1) ? '\n' : '\t';
        if (buf.size() >= kPiece || k + 1 == values.size()) {
            sent = PQputCopyData(c, buf.data(), int(buf.size())) == 1;
            buf.clear();
        }
    }
    if (PQputCopyEnd(c, sent ? nullptr : "the rows could not be sent") != 1) sent = false;
    std::string why = sent ? std::string() : ServerText(PQerrorMessage(c));
    bool ok = sent;
    while ((r = PQgetResult(c)) != nullptr) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            if (ok || why.empty()) why = ResultText(r, c);
            if (refusedRow && ok) *refusedRow = RefusedRow(r);
            ok = false;
        }
        PQclear(r);
    }
    if (!ok) return d_->DriverFail(why);
    d_->Ok();
    return true;
}

} // namespace pdb
