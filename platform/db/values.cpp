// Column types as ADO codes, values read as variants, and parameter texts as
// the values they denote.
#include "platform/base/cp1252.h"
#include "platform/db/db_p.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace pdb {

// Pairs with FromQ: texts are Windows-1252 on this library's side and UTF-16 on Qt's. QString
// copies the characters, so the local buffer may go when the function returns.
QString ToQ(std::string_view cp1252) {
    std::u16string u = pbase::Cp1252ToUtf16(cp1252);
    return QString(reinterpret_cast<const QChar*>(u.data()), qsizetype(u.size()));
}

// Passes the length along with the pointer, so a zero character inside the string doesn't cut it
// short.
std::string FromQ(const QString& s) {
    return pbase::Utf16ToCp1252(
        std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())));
}

namespace {

constexpr int32_t kLongSize = 1073741823; // long text and binary: no practical limit

// Byte sizes of the fixed types, as ADO reports them.
int32_t FixedSize(int type) {
    switch (type) {
    case kAdTinyInt:
    case kAdUnsignedTinyInt:
        return 1;
    case kAdSmallInt:
    case kAdUnsignedSmallInt:
    case kAdBoolean:
        return 2;
    case kAdInteger:
    case kAdUnsignedInt:
    case kAdSingle:
        return 4;
    case kAdBigInt:
    case kAdUnsignedBigInt:
    case kAdDouble:
    case kAdCurrency:
    case kAdDate:
        return 8;
    case kAdDBDate:
    case kAdDBTime:
        return 6;
    case kAdDBTimeStamp:
    case kAdGUID:
    case kAdVariant:
        return 16;
    case kAdDecimal:
    case kAdNumeric:
        return 19;
    default:
        // Types without a fixed width, such as long text and binary, end up here. Sized text never
        // takes its size from this function, because Set handles kAdVarWChar itself.
        return kLongSize;
    }
}

// Sets type and size together so the two agree. The size argument counts for kAdVarWChar only;
// with any other type it is ignored and FixedSize decides.
void Set(Column& c, int type, int32_t size = 0) {
    c.type = type;
    c.size = type == kAdVarWChar ? size : FixedSize(type);
}

// Text columns: a size makes a text of that width, none a long text.
void SetText(Column& c, int size) {
    // Zero, negative or larger than 65535 means no usable width. Callers rely on this: they pass 0
    // when a declaration names no length and get a long text column.
    if (size > 0 && size <= 65535)
        Set(c, kAdVarWChar, size);
    else
        Set(c, kAdLongVarWChar);
}

bool IsDateType(int type) {
    return type == kAdDate || type == kAdDBDate || type == kAdDBTime || type == kAdDBTimeStamp;
}

} // namespace

// Groups the ADO types for the conversions below: 1 text, 2 whole number, 3 number with a
// fraction, 4 date or time, 5 yes/no, 0 the rest. ToValue, ReadParam and AppendCopyValue compare
// against these bare numbers, so a renumbering has to reach them too.
int FieldClass(int type) {
    switch (type) {
    case kAdBSTR:
    case kAdChar:
    case kAdWChar:
    case kAdVarChar:
    case kAdLongVarChar:
    case kAdVarWChar:
    case kAdLongVarWChar:
        return 1;
    case kAdSmallInt:
    case kAdInteger:
    case kAdTinyInt:
    case kAdUnsignedTinyInt:
    case kAdUnsignedSmallInt:
    case kAdUnsignedInt:
    case kAdBigInt:
    case kAdUnsignedBigInt:
        return 2;
    case kAdSingle:
    case kAdDouble:
    case kAdCurrency:
    case kAdDecimal:
    case kAdNumeric:
        return 3;
    case kAdBoolean:
        return 5;
    default:
        return IsDateType(type) ? 4 : 0;
    }
}

namespace {

// Days from 30 December 1899 of a date and time. Before that day the
// whole part counts back and the fraction still counts the time forward
// (-1.25 is 29 December 1899, 6:00), as variant dates have it.
double DaysOf(const QDate& d, const QTime& t) {
    static const QDate kBase(1899, 12, 30);
    // An invalid date stands for a value that is a time alone and counts as day 0, so 18:00
    // without a date gives 0.75.
    double days = d.isValid() ? double(kBase.daysTo(d)) : 0.0;
    double frac = t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    // The fraction moves away from zero on both sides: 1 January 1900, 12:00 is 2 + 0.5 = 2.5,
    // while on a negative day the fraction is subtracted.
    return days < 0 ? days - frac : days + frac;
}

// Only a is lowered before the comparison, so b must be written in lower case or it can never
// match a letter.
bool IEquals(std::string_view a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// Strips spaces and tabs only; line breaks stay and make the parsers below refuse the text. The
// result is a view into the caller's characters.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// 1 true, 0 false, -1 neither.
int BoolText(std::string_view s) {
    s = Trimmed(s);
    // Both 1 and -1 count as true, since a variant's True is stored as -1.
    if (IEquals(s, "true") || IEquals(s, "yes") || IEquals(s, "on") || s == "1" || s == "-1" ||
        IEquals(s, "t") || IEquals(s, "y"))
        return 1;
    if (IEquals(s, "false") || IEquals(s, "no") || IEquals(s, "off") || s == "0" ||
        IEquals(s, "f") || IEquals(s, "n"))
        return 0;
    return -1;
}

// The whole text as a number (C notation).
bool NumberText(std::string_view s, double& out) {
    s = Trimmed(s);
    // The limit of 60 keeps the copy and its closing zero inside the 64-byte buffer. The copy is
    // needed because strtod wants a terminated string and a view need not have one.
    if (s.empty() || s.size() > 60) return false;
    char buf[64];
    std::memcpy(buf, s.data(), s.size());
    buf[s.size()] = 0;
    char* end = nullptr;
    out = std::strtod(buf, &end);
    // Stopping short of the end means trailing characters, as in "12abc", so the text is no
    // number. The finite test refuses "inf", "nan" and overflows such as "1e999".
    return end == buf + s.size() && std::isfinite(out);
}

// Reads at most maxDigits digits and moves i past them, so the caller goes on from there. Returns
// -1 and leaves i alone when there is no digit, which sets a missing number apart from a real 0.
// Callers ask for four digits at most, so v can't overflow.
int Digits(std::string_view s, size_t& i, int maxDigits) {
    int v = 0, n = 0;
    while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    return n ? v : -1;
}

// "hh:mm[:ss[.fff]]" from i to the end.
bool TimePart(std::string_view s, size_t i, DateText& out) {
    int h = Digits(s, i, 2);
    if (h < 0 || i >= s.size() || s[i] != ':') return false;
    ++i;
    int m = Digits(s, i, 2), sec = 0;
    if (m < 0) return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        sec = Digits(s, i, 2);
        if (sec < 0) return false;
        if (i < s.size() && s[i] == '.') {
            ++i;
            // Fractions of a second are accepted but dropped: "18:05:09.75" gives second 9.
            while (i < s.size() && s[i] >= '0' && s[i] <= '9')
                ++i;
        }
    }
    // Anything left over refuses the whole text, and so does 24:00 or a second of 60. The fields
    // of out are written only after this test, so a failed call leaves them as they were.
    if (i != s.size() || h > 23 || m > 59 || sec > 59) return false;
    out.hasTime = true;
    out.hour = h;
    out.minute = m;
    out.second = sec;
    return true;
}

} // namespace

// Accepts a date, a time or both, and tells which through hasDate and hasTime; a true result means
// at least one is set. On false, out may already hold a date whose time part failed, as with
// "2003-03-07 25:00", so callers must go by the result and not by the flags.
bool ParseDateText(std::string_view text, DateText& out) {
    out = DateText{};
    std::string_view s = Trimmed(text);
    if (s.empty()) return false;
    size_t i = 0;
    if (s[0] >= '0' && s[0] <= '9') {
        // ISO: yyyy-mm-dd[( |T)time], or a time alone.
        size_t j = 0;
        int y = Digits(s, j, 4);
        // Four digits and a dash mark an ISO date. "12:30" stops after two digits and is tried as
        // a time from the start instead; a bare "2003" fails there too, as no colon follows the
        // hour.
        if (j == 4 && j < s.size() && s[j] == '-') {
            ++j;
            int mo = Digits(s, j, 2);
            if (mo < 1 || j >= s.size() || s[j] != '-') return false;
            ++j;
            int d = Digits(s, j, 2);
            // QDate checks the upper bounds of month and day, including the length of the month,
            // so 2003-02-29 and month 13 are refused here.
            if (d < 1 || !QDate(y, mo, d).isValid()) return false;
            out.hasDate = true;
            out.year = y;
            out.month = mo;
            out.day = d;
            if (j == s.size()) return true;
            if (s[j] != ' ' && s[j] != 'T') return false;
            // Exactly one separator is skipped. A second space makes TimePart find no digit and
            // fail, unlike the month-name form below, which skips any number of spaces.
            return TimePart(s, j + 1, out);
        }
        return TimePart(s, 0, out);
    }
    // "Mar 7, 2003[ hh:mm:ss]".
    static const char* const kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    if (s.size() < 3) return false;
    int mo = 0;
    // Only the first three letters are compared. The loop after it skips the rest of the word, so
    // "Mar" and "March" both give 3.
    for (int k = 0; k < 12; ++k)
        if (IEquals(s.substr(0, 3), kMonths[k])) mo = k + 1;
    if (!mo) return false;
    i = 3;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])))
        ++i;
    while (i < s.size() && s[i] == ' ')
        ++i;
    int d = Digits(s, i, 2);
    if (d < 1) return false;
    // The comma is optional: "Mar 7, 2003" and "Mar 7 2003" read the same.
    if (i < s.size() && s[i] == ',') ++i;
    while (i < s.size() && s[i] == ' ')
        ++i;
    int y = Digits(s, i, 4);
    if (y < 0 || !QDate(y, mo, d).isValid()) return false;
    out.hasDate = true;
    out.year = y;
    out.month = mo;
    out.day = d;
    if (i == s.size()) return true;
    if (s[i] != ' ') return false;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return TimePart(s, i, out);
}

// Derives the column type from the declared type, since SQLite takes any words there. Exact names
// are tried before the looser "contains" tests, and the order matters: SMALLINT and BIGINT must be
// caught before the test for INT, which would make them plain integers. A name that matches
// nothing becomes a variant.
void ColumnFromSqliteDecl(const QString& decl, Column& c) {
    QString t = decl.trimmed().toUpper();
    int size = 0;
    qsizetype paren = t.indexOf(u'(');
    if (paren >= 0) {
        QString inner = t.mid(paren + 1);
        inner.truncate(inner.indexOf(u')') >= 0 ? inner.indexOf(u')') : inner.size());
        // Takes the first number in the parentheses: VARCHAR(50) gives 50 and DECIMAL(10,2) gives
        // 10. Text that isn't a number, as in VARCHAR(MAX), gives 0, which SetText turns into long
        // text. Only SetText uses the size.
        size = inner.section(u',', 0, 0).trimmed().toInt();
        t = t.left(paren).trimmed();
    }
    // The comparison is case-sensitive; it works because t was put in upper case first.
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (t == QLatin1String(n)) return true;
        return false;
    };
    if (t.isEmpty())
        Set(c, kAdLongVarWChar); // a column without a type: its values as texts
    else if (is({"BOOLEAN", "BOOL", "BIT", "YESNO", "LOGICAL"}))
        Set(c, kAdBoolean);
    else if (is({"TINYINT"}))
        Set(c, kAdTinyInt);
    else if (is({"SMALLINT", "INT2"}))
        Set(c, kAdSmallInt);
    else if (is({"BIGINT", "INT8", "UNSIGNED BIG INT"}))
        Set(c, kAdBigInt);
    else if (t.contains(u"INT"))
        Set(c, kAdInteger);
    else if (is({"TEXT", "CLOB", "MEMO", "NTEXT", "LONGTEXT", "LONGCHAR"}))
        Set(c, kAdLongVarWChar);
    else if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT"))
        SetText(c, size);
    else if (is({"REAL", "FLOAT4", "SINGLE"}))
        Set(c, kAdSingle);
    else if (is({"DOUBLE", "DOUBLE PRECISION", "FLOAT", "FLOAT8"}) || t.contains(u"REAL") ||
             t.contains(u"FLOA") || t.contains(u"DOUB"))
        Set(c, kAdDouble);
    else if (is({"CURRENCY", "MONEY"}))
        Set(c, kAdCurrency);
    else if (is({"NUMERIC", "DECIMAL"}))
        Set(c, kAdNumeric);
    else if (is({"DATETIME"}))
        Set(c, kAdDate);
    else if (is({"DATE"}))
        Set(c, kAdDBDate);
    else if (is({"TIME"}))
        Set(c, kAdDBTime);
    else if (is({"TIMESTAMP"}))
        Set(c, kAdDBTimeStamp);
    else if (is({"BLOB", "BINARY", "VARBINARY", "LONGBINARY", "IMAGE"}))
        Set(c, kAdLongVarBinary);
    else if (is({"GUID", "UUID"}))
        Set(c, kAdGUID);
    else
        Set(c, kAdVariant);
}

// Maps PostgreSQL's type numbers to ADO codes; numbers not listed become variants. The modifier
// matters only for the two character types that carry a length.
void ColumnFromPgType(uint32_t oid, int typmod, Column& c) {
    switch (oid) {
    case 16:
        return Set(c, kAdBoolean);
    case 20:
        return Set(c, kAdBigInt);
    case 21:
        return Set(c, kAdSmallInt);
    case 23:
        return Set(c, kAdInteger);
    case 26: // oid
        return Set(c, kAdUnsignedInt);
    case 700:
        return Set(c, kAdSingle);
    case 701:
        return Set(c, kAdDouble);
    case 790:
        return Set(c, kAdCurrency);
    case 1700:
        return Set(c, kAdNumeric);
    case 1082:
        return Set(c, kAdDBDate);
    case 1083:
    case 1266:
        return Set(c, kAdDBTime);
    case 1114:
    case 1184:
        return Set(c, kAdDBTimeStamp);
    case 1042: // character(n)
    case 1043: // character varying(n)
        // PostgreSQL stores the declared length plus 4, so varchar(50) arrives as 54 and gives 50.
        // Without a length the modifier is -1, which becomes 0 and so long text.
        return SetText(c, typmod >= 4 ? typmod - 4 : 0);
    case 18: // "char"
        return SetText(c, 1);
    case 19: // name
        // A PostgreSQL name holds up to 63 bytes.
        return SetText(c, 63);
    case 25:
        return Set(c, kAdLongVarWChar);
    case 17:
        return Set(c, kAdLongVarBinary);
    case 2950:
        return Set(c, kAdGUID);
    default:
        return Set(c, kAdVariant);
    }
}

// Maps ODBC type codes to ADO codes. The length is used for the short character types only, and
// one that SetText can't use makes the column long text; unlisted codes become variants.
void ColumnFromOdbcType(int sqlType, int length, Column& c) {
    switch (sqlType) {
    case 1:  // SQL_CHAR
    case 12: // SQL_VARCHAR
    case -8: // SQL_WCHAR
    case -9: // SQL_WVARCHAR
        return SetText(c, length);
    case -1:  // SQL_LONGVARCHAR
    case -10: // SQL_WLONGVARCHAR
        return Set(c, kAdLongVarWChar);
    case -7: // SQL_BIT
        return Set(c, kAdBoolean);
    case -6: // SQL_TINYINT
        return Set(c, kAdTinyInt);
    case 5:
        return Set(c, kAdSmallInt);
    case 4:
        return Set(c, kAdInteger);
    case -5:
        return Set(c, kAdBigInt);
    case 7:
        return Set(c, kAdSingle);
    case 6: // SQL_FLOAT
    case 8: // SQL_DOUBLE
        return Set(c, kAdDouble);
    case 2: // SQL_NUMERIC
    case 3: // SQL_DECIMAL
        return Set(c, kAdNumeric);
    case 9:
    case 91:
        return Set(c, kAdDBDate);
    case 10:
    case 92:
        return Set(c, kAdDBTime);
    case 11:
    case 93:
        return Set(c, kAdDBTimeStamp);
    case -2:
    case -3:
    case -4:
        return Set(c, kAdLongVarBinary);
    case -11:
        return Set(c, kAdGUID);
    default:
        return Set(c, kAdVariant);
    }
}

// The reverse of ColumnFromSqliteDecl: the names chosen here are ones it recognises, so a created
// column reads back as the same kind, though not always as the same code (an unsigned tiny integer
// comes back signed). A change to a name here needs a look there. Returns false, with decl
// untouched, for types that have no declaration.
bool SqliteDeclOf(const Column& c, QString& decl) {
    switch (c.type) {
    case kAdBSTR:
    case kAdChar:
    case kAdWChar:
    case kAdVarChar:
    case kAdVarWChar:
        // A text column without a positive size gets a width of 255.
        decl = QStringLiteral("VARCHAR(%1)").arg(c.size > 0 ? c.size : 255);
        return true;
    case kAdLongVarChar:
    case kAdLongVarWChar:
        decl = "TEXT";
        return true;
    case kAdTinyInt:
    case kAdUnsignedTinyInt:
        decl = "TINYINT";
        return true;
    case kAdSmallInt:
        decl = "SMALLINT";
        return true;
    case kAdInteger:
    // Widened to INTEGER because unsigned 16-bit values up to 65535 don't fit the signed SMALLINT.
    case kAdUnsignedSmallInt:
    case kAdUnsignedInt:
        decl = "INTEGER";
        return true;
    case kAdBigInt:
    case kAdUnsignedBigInt:
        decl = "BIGINT";
        return true;
    case kAdSingle:
        decl = "REAL";
        return true;
    case kAdDouble:
        decl = "DOUBLE";
        return true;
    case kAdCurrency:
        decl = "CURRENCY";
        return true;
    case kAdDecimal:
    case kAdNumeric:
        decl = "NUMERIC";
        return true;
    case kAdDate:
        decl = "DATETIME";
        return true;
    case kAdDBDate:
        decl = "DATE";
        return true;
    case kAdDBTime:
        decl = "TIME";
        return true;
    case kAdDBTimeStamp:
        decl = "TIMESTAMP";
        return true;
    case kAdBoolean:
        // A yes/no column is never empty: false unless set.
        decl = "BOOLEAN NOT NULL DEFAULT 0";
        return true;
    case kAdGUID:
        decl = "GUID";
        return true;
    case kAdBinary:
    case kAdVarBinary:
    case kAdLongVarBinary:
        decl = "BLOB";
        return true;
    default:
        return false;
    }
}

// Asks SqliteDeclOf itself, so the answer can't drift from what can really be declared. Only the
// type decides the result; the size of 1 merely shapes a text that is thrown away.
bool CanCreateColumn(int adoType) {
    QString decl;
    return SqliteDeclOf(Column{"", adoType, 1, true}, decl);
}

// Works in two steps: the switch picks a variant type from what the driver delivered, then the
// tests after it adjust that to the column's declared type. A value that can't be adjusted, such
// as "maybe" in a yes/no column, keeps its first form.
void ToValue(const QVariant& v, const Column& c, Value& out) {
    // Cleared first because callers may pass the same Value again, and the branches fill only the
    // member they need.
    out.i = 0;
    out.d = 0;
    out.text.clear();
    if (!v.isValid() || v.isNull()) {
        out.vt = kVtNull;
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        out.vt = kVtBool;
        out.i = v.toBool() ? 1 : 0;
        break;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        out.i = v.toLongLong();
        // The size of the number decides, not the column type: 5 from a BIGINT column is a kVtI4,
        // 3000000000 a kVtI8.
        out.vt = out.i >= INT32_MIN && out.i <= INT32_MAX ? kVtI4 : kVtI8;
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        out.d = v.toDouble();
        // The number stays a double in out.d either way; only the type code tells single from
        // double.
        out.vt = c.type == kAdSingle ? kVtR4 : kVtR8;
        break;
    case QMetaType::QString:
        out.vt = kVtBstr;
        out.text = FromQ(v.toString());
        break;
    case QMetaType::QDate:
        out.vt = kVtDate;
        out.d = DaysOf(v.toDate(), QTime());
        break;
    case QMetaType::QTime:
        out.vt = kVtDate;
        out.d = DaysOf(QDate(), v.toTime());
        break;
    case QMetaType::QDateTime: {
        QDateTime t = v.toDateTime();
        out.vt = kVtDate;
        out.d = DaysOf(t.date(), t.time());
        break;
    }
    case QMetaType::QByteArray:
        // Only the type is reported for binary data; the bytes aren't put in out. Returning here
        // skips the column adjustments below.
        out.vt = kVtArray | kVtUI1;
        return;
    default:
        out.vt = kVtVariant;
        return;
    }
    // A driver that keeps values by their storage (SQLite keeps yes/no as
    // numbers and dates as texts) gives them as the column's kind.
    if (c.type == kAdBoolean) {
        if (out.vt == kVtI4 || out.vt == kVtI8) {
            out.vt = kVtBool;
            // Any number other than zero is true and is stored as 1, so -1 becomes 1 as well.
            out.i = out.i != 0;
        } else if (out.vt == kVtR8 || out.vt == kVtR4) {
            out.vt = kVtBool;
            out.i = out.d != 0;
        } else if (out.vt == kVtBstr) {
            int b = BoolText(out.text);
            if (b >= 0) {
                out.vt = kVtBool;
                out.i = b;
                out.text.clear();
            }
        }
    } else if (IsDateType(c.type) && out.vt == kVtBstr) {
        DateText dt;
        if (ParseDateText(out.text, dt)) {
            out.vt = kVtDate;
            out.text.clear();
            // The missing half is passed as an invalid QDate or QTime, which DaysOf counts as 0:
            // "18:00" gives 0.75 and "1900-01-01" gives 2.
            out.d = DaysOf(dt.hasDate ? QDate(dt.year, dt.month, dt.day) : QDate(),
                           dt.hasTime ? QTime(dt.hour, dt.minute, dt.second) : QTime());
        }
    } else if (c.type == kAdCurrency) {
        double x = 0;
        // NumberText runs only for texts and then leaves the number in x; for the numeric types x
        // is filled just below. Text that is no number stays text.
        bool num = out.vt == kVtR8 || out.vt == kVtR4 || out.vt == kVtI4 || out.vt == kVtI8 ||
                   (out.vt == kVtBstr && NumberText(out.text, x));
        if (num) {
            if (out.vt == kVtR8 || out.vt == kVtR4) x = out.d;
            if (out.vt == kVtI4 || out.vt == kVtI8) x = double(out.i);
            out.vt = kVtCy;
            // Currency is a whole number of ten-thousandths: 12.34 becomes 123400. Rounding is
            // needed because the product may fall just beside the whole number.
            out.i = std::llround(x * 10000.0);
            out.d = 0;
            out.text.clear();
        }
    } else if (FieldClass(c.type) == 1 && out.vt != kVtBstr) {
        // A number kept in a text column (SQLite keeps what it is given):
        // the text the database shows for it.
        out.text = FromQ(v.toString());
        // Only vt changes here, since the switch may have set a number type: 42 in a text column
        // becomes the text "42".
        out.vt = kVtBstr;
    }
}

// Turns a parameter's text into the kind its column type calls for. The kind starts as text and
// changes only when the parse succeeds, so text that doesn't fit is passed on as written. A null
// pointer leaves a default ParamValue, while an empty string is a text.
void ReadParam(const char* text, int type, ParamValue& out) {
    out = ParamValue{};
    if (!text) return;
    const std::string_view s(text);
    out.text = s;
    out.kind = ParamValue::kText;
    switch (FieldClass(type)) {
    case 2: {
        double x;
        // Accepts any notation of a whole number: "2.0" gives 2 and "1e3" gives 1000, while "2.5"
        // stays text. The bound lies below 2^63 (about 9.22e18), so the conversion to int64_t
        // can't overflow.
        if (NumberText(s, x) && x == std::floor(x) && std::fabs(x) < 9.2e18) {
            out.kind = ParamValue::kWhole;
            out.whole = int64_t(x);
        }
        break;
    }
    case 5: {
        const int b = BoolText(s);
        if (b < 0) break;
        out.kind = ParamValue::kYesNo;
        out.whole = b;
        break;
    }
    case 4:
        if (ParseDateText(s, out.date)) out.kind = ParamValue::kDate;
        break;
    // Numbers with a fraction also take this way and stay texts, so their decimals aren't rounded
    // through a double here.
    default:
        break;
    }
}

std::string SqliteDateText(const DateText& dt) {
    // Starts as an empty string, which is the result when neither flag is set. The longest usual
    // form, "2003-03-07 18:05:09", takes 19 characters and the closing zero.
    char buf[24] = "";
    if (dt.hasDate && dt.hasTime)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", dt.year, dt.month, dt.day,
                      dt.hour, dt.minute, dt.second);
    else if (dt.hasDate)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", dt.year, dt.month, dt.day);
    else if (dt.hasTime)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", dt.hour, dt.minute, dt.second);
    return buf;
}

// Builds the value to bind from what ReadParam found, in the form each kind of database takes.
QVariant FromParam(const char* text, int type, Kind kind) {
    ParamValue p;
    ReadParam(text, type, p);
    switch (p.kind) {
    case ParamValue::kNull:
        // A null that still carries the string type, rather than an invalid variant.
        return QVariant(QMetaType::fromType<QString>());
    case ParamValue::kWhole:
        return QVariant(qlonglong(p.whole));
    case ParamValue::kYesNo:
        // Only PostgreSQL gets a real boolean; the others get 0 or 1 as a number.
        if (kind == Kind::Postgres) return QVariant(p.whole == 1);
        return QVariant(qlonglong(p.whole));
    case ParamValue::kDate: {
        const DateText& dt = p.date;
        QDate d(dt.year, dt.month, dt.day);
        QTime t(dt.hour, dt.minute, dt.second);
        // SQLite has no date type, so the date goes in as text, in a form ParseDateText reads
        // back. The other kinds get Qt date and time values.
        if (kind == Kind::Sqlite) return QVariant(QString::fromLatin1(SqliteDateText(dt)));
        if (dt.hasDate && dt.hasTime) return QVariant(QDateTime(d, t));
        if (dt.hasDate) return QVariant(d);
        // Reached only with a time alone, since ParseDateText succeeds only with a date, a time or
        // both.
        return QVariant(t);
    }
    case ParamValue::kText:
        break;
    }
    return QVariant(ToQ(p.text));
}

// Expects a byte of 0x80 or above; AppendUtf8 and AppendCopyText write lower bytes themselves. Two
// or three bytes are enough, as no Windows-1252 character lies beyond U+FFFF: 0xE9 (U+00E9)
// becomes C3 A9, and 0x80 (U+20AC) becomes E2 82 AC.
void AppendUtf8High(uint8_t b, std::string& out) {
    const char32_t cp = pbase::Cp1252ToCodePoint(b);
    if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
    }
    out += char(0x80 | (cp & 0x3F));
}

void AppendUtf8(std::string_view s, std::string& out) {
    for (char ch : s)
        if (static_cast<uint8_t>(ch) < 0x80)
            out += ch;
        else
            AppendUtf8High(static_cast<uint8_t>(ch), out);
}

namespace {

// Windows-1252 text as UTF-8 in COPY's text format.
void AppendCopyText(std::string_view s, std::string& out) {
    for (char ch : s) {
        const auto b = static_cast<uint8_t>(ch);
        if (b < 0x80) {
            // In COPY's text format a tab ends a field, a line break ends a row and a backslash
            // starts an escape, so these must be escaped. Doubling the backslash also keeps a text
            // that reads "\N" from being taken for null.
            switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += ch;
            }
            continue;
        }
        AppendUtf8High(b, out);
    }
}

} // namespace

// Appends one field and no separator; tabs and line ends between fields are left to the caller. As
// in ReadParam, text that doesn't parse for its type falls through to AppendCopyText and goes out
// as written.
void AppendCopyValue(const char* text, int type, std::string& out) {
    if (!text) {
        // COPY's mark for null. An empty string writes nothing instead, so the two stay distinct.
        out += "\\N";
        return;
    }
    std::string_view s(text);
    switch (FieldClass(type)) {
    case 2: {
        // Plain digits (what the export writes) go as they are.
        const size_t sign = !s.empty() && s[0] == '-' ? 1 : 0;
        // Up to 18 digits always fit a 64-bit integer, so they need no range check and skip the
        // detour through a double. A lone "-" fails the first test.
        if (s.size() > sign && s.size() <= sign + 18 &&
            std::all_of(s.begin() + sign, s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            out += s;
            return;
        }
        double x;
        if (NumberText(s, x) && x == std::floor(x) && std::fabs(x) < 9.2e18) {
            char buf[24];
            // Writes plain digits, so "1e3" goes out as 1000. At most 19 digits and a sign are
            // needed, which fits the 24 bytes.
            const int n = std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(x));
            out.append(buf, size_t(n));
            return;
        }
        break;
    }
    case 5: {
        const int b = BoolText(s);
        if (b < 0) break;
        out += b == 1 ? 't' : 'f';
        return;
    }
    case 4: {
        DateText dt;
        if (!ParseDateText(s, dt)) break;
        const QDate d(dt.year, dt.month, dt.day);
        const QTime t(dt.hour, dt.minute, dt.second);
        QString v;
        if (dt.hasDate && dt.hasTime) {
            // The local time with its offset: a column with a time zone
            // takes the moment, one without the time as written.
            const QDateTime at(d, t);
            // A local QDateTime prints no offset in ISO form, so it is first changed to one with a
            // fixed offset: 18:05:09 in a zone one hour ahead of UTC gives
            // "2003-03-07T18:05:09+01:00".
            v = at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate);
        } else if (dt.hasDate) {
            v = d.toString(Qt::ISODate);
        } else {
            v = t.toString(u"HH:mm:ss");
        }
        // These forms hold only digits, signs, colons and letters, so they need no COPY escaping.
        out += v.toStdString();
        return;
    }
    default:
        break;
    }
    AppendCopyText(s, out);
}

} // namespace pdb
