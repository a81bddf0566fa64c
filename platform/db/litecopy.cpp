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

// A parameter text as the value a statement's parameter of its type
// carries, bound from the column's own buffer.
bool Bind(sqlite3_stmt* s, int at, const char* text, int type, std::string& buf) {
    ParamValue p;
    ReadParam(text, type, p);
    switch (p.kind) {
    case ParamValue::kNull:
        return sqlite3_bind_null(s, at) == SQLITE_OK;
    case ParamValue::kWhole:
    case ParamValue::kYesNo:
        return sqlite3_bind_int64(s, at, p.whole) == SQLITE_OK;
    case ParamValue::kDate:
        buf = SqliteDateText(p.date);
        break;
    case ParamValue::kText:
        buf.clear();
        AppendUtf8(p.text, buf);
        break;
    }
    // The buffer stays as it is until the column is bound again.
    return sqlite3_bind_text(s, at, buf.data(), int(buf.size()), SQLITE_STATIC) == SQLITE_OK;
}

} // namespace

bool ConnImpl::LiteBegin(const QString& sql, const std::vector<int>& types) {
    sqlite3* h = LiteHandle(db);
    if (!h) return Refuse("The database takes no bulk rows.");
    auto c = std::make_unique<LiteCopy>();
    c->types = types;
    c->texts.resize(types.size());
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &c->stmt, nullptr) != SQLITE_OK)
        return DriverFail(sqlite3_errmsg(h));
    lite = std::move(c);
    Ok();
    return true;
}

bool ConnImpl::LiteRow(const char* const* values, int64_t* refusedRow) {
    LiteCopy& c = *lite;
    const int64_t row = c.taken++;
    // A refusal is this row's.
    auto refuse = [&] {
        const std::string why = sqlite3_errmsg(sqlite3_db_handle(c.stmt));
        if (refusedRow) *refusedRow = row;
        LiteEnd();
        return DriverFail(why);
    };
    for (size_t i = 0; i < c.types.size(); ++i)
        if (!Bind(c.stmt, int(i) + 1, values[i], c.types[i], c.texts[i])) return refuse();
    const int rc = sqlite3_step(c.stmt);
    sqlite3_reset(c.stmt);
    if (rc != SQLITE_DONE) return refuse();
    return true;
}

void ConnImpl::LiteEnd() {
    lite.reset();
}

} // namespace pdb
