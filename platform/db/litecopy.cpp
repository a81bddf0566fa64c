// SQLite's bulk path: one INSERT prepared on the driver's own handle and
// bound row by row, so the rows belong to the transaction under way. Each
// value is the one a statement's parameter of its type would carry.
#include "platform/db/db_p.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <cstring>

namespace pdb {

LiteCopy::~LiteCopy() {
    if (stmt) sqlite3_finalize(stmt);
}

namespace {

// The driver's SQLite handle; null when it has none.
sqlite3* LiteHandle(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    const char* type = h.isValid() ? h.typeName() : nullptr;
    if (!type || std::strcmp(type, "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

bool Bind(sqlite3_stmt* s, int at, const QVariant& v) {
    if (v.isNull()) return sqlite3_bind_null(s, at) == SQLITE_OK;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return sqlite3_bind_int64(s, at, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Bool:
        return sqlite3_bind_int(s, at, v.toBool() ? 1 : 0) == SQLITE_OK;
    default: {
        const QString t = v.toString();
        return sqlite3_bind_text16(s, at, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    }
}

} // namespace

bool ConnImpl::LiteBegin(const QString& sql, const std::vector<int>& types) {
    sqlite3* h = LiteHandle(db);
    if (!h) return Refuse("The database takes no bulk rows.");
    auto c = std::make_unique<LiteCopy>();
    c->types = types;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &c->stmt, nullptr) != SQLITE_OK)
        return DriverFail(sqlite3_errmsg(h));
    lite = std::move(c);
    Ok();
    return true;
}

bool ConnImpl::LiteRow(const char* const* values) {
    LiteCopy& c = *lite;
    for (size_t i = 0; i < c.types.size(); ++i)
        if (!Bind(c.stmt, int(i) + 1, FromParam(values[i], c.types[i], Kind::Sqlite))) {
            const std::string why = sqlite3_errmsg(sqlite3_db_handle(c.stmt));
            LiteEnd();
            return DriverFail(why);
        }
    const int rc = sqlite3_step(c.stmt);
    sqlite3_reset(c.stmt);
    if (rc != SQLITE_DONE) {
        const std::string why = sqlite3_errmsg(sqlite3_db_handle(c.stmt));
        LiteEnd();
        return DriverFail(why);
    }
    return true;
}

void ConnImpl::LiteEnd() {
    lite.reset();
}

} // namespace pdb
