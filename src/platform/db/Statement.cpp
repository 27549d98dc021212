/*
 * Turns a statement and its values into a Qt SQL query and turns the engine's failures into
 * EDatabaseError. When there are values, run passes the text through withTypedParameters. That
 * function walks the text, skips quoted texts and comments, and replaces the k-th marker with a
 * cast built by typedMarker from the k-th value. run then binds the values by the same positions,
 * TAnsiText as its raw bytes. checkedMove and errorMessage let callers tell a failed row read from
 * the end of the rows.
 */
#include "platform/db/Statement.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/FIBField.h"

#include <QSqlError>
#include <algorithm>

namespace platform::statement {

namespace {

// Firebird's longest VARCHAR in bytes, and so in UTF-8 characters of up to four bytes.
constexpr qsizetype maxVarcharChars = 32765 / 4;

// Counts code points: each surrogate pair is counted once by skipping its low half, so "a"
// followed by an emoji is 3 QChars but 2 characters, the unit VARCHAR lengths are given in.
qsizetype codePoints(const QString& text)
{
    qsizetype n = 0;
    for (const QChar c : text)
        if (!c.isLowSurrogate())
            ++n;
    return n;
}

// The SQL type a value is cast to. It is empty for a null value or an unlisted type, and the
// marker then stays a bare "?". UInt goes to BIGINT because its range passes INTEGER's.
QString ownType(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QStringLiteral("BOOLEAN");
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        return QStringLiteral("INTEGER");
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return QStringLiteral("BIGINT");
    case QMetaType::Float:
        return QStringLiteral("FLOAT");
    case QMetaType::Double:
        return QStringLiteral("DOUBLE PRECISION");
    case QMetaType::QDate:
        return QStringLiteral("DATE");
    case QMetaType::QTime:
        return QStringLiteral("TIME");
    case QMetaType::QDateTime:
        return QStringLiteral("TIMESTAMP");
    case QMetaType::QString: {
        // 32765 / 4 gives 8191. "abc" becomes VARCHAR(3), an empty string VARCHAR(1) (a zero
        // length is not allowed), and a text of 9000 code points becomes a text blob.
        const qsizetype n = codePoints(value.toString());
        if (n > maxVarcharChars)
            return QStringLiteral("BLOB SUB_TYPE TEXT CHARACTER SET UTF8");
        return QStringLiteral("VARCHAR(%1) CHARACTER SET UTF8").arg(std::max<qsizetype>(n, 1));
    }
    default:
        return {};
    }
}

// What stands for a parameter marker in the text sent to the engine. The engine reads a text
// blob parameter in the connection's character set whatever its cast says; bytes that come
// as binary and are then declared WIN1250 text are read as WIN1250.
QString typedMarker(const QVariant& value)
{
    // Checked before ownType, because run binds a TAnsiText as bytes, and this cast then declares
    // those bytes to be WIN1250 text.
    if (value.metaType() == QMetaType::fromType<TAnsiText>())
        return QStringLiteral("CAST(CAST(? AS BLOB SUB_TYPE BINARY) AS BLOB SUB_TYPE TEXT CHARACTER SET WIN1250)");
    const QString type = ownType(value);
    return type.isEmpty() ? QStringLiteral("?") : QStringLiteral("CAST(? AS %1)").arg(type);
}

bool isNameStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isNamePart(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'$';
}

// The index just past the end of the quoted text, comment or parameter name that starts
// at `i`, or `i` when none starts there.
qsizetype skipQuotedOrComment(const QString& text, qsizetype i)
{
    const qsizetype n = text.size();
    const QChar c = text.at(i);
    // An unclosed quote runs to the end of the text, so nothing after it is read as a marker.
    if (c == u'\'' || c == u'"') {
        const qsizetype close = text.indexOf(c, i + 1);
        return close < 0 ? n : close + 1; // a doubled quote is read as two quoted texts
    }
    if (c == u'-' && i + 1 < n && text.at(i + 1) == u'-') {
        const qsizetype end = text.indexOf(u'\n', i);
        return end < 0 ? n : end + 1;
    }
    if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
        const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? n : end + 2;
    }
    return i;
}

} // namespace

QString withTypedParameters(const QString& text, const QVariantList& params)
{
    QString out;
    out.reserve(text.size() + params.size() * 40);
    qsizetype marker = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Quoted texts and comments are copied untouched, so a "?" or ":name" inside them is never
        // replaced.
        const qsizetype skipped = skipQuotedOrComment(text, i);
        if (skipped != i) {
            out += QStringView(text).sliced(i, skipped - i);
            i = skipped;
            continue;
        }
        const QChar c = text.at(i);
        qsizetype end = i;
        // "?" is one character. ":" counts only when a letter or "_" follows, so "::" and ": "
        // stay as written, and ":id2," ends the name just before the comma.
        if (c == u'?')
            end = i + 1;
        else if (c == u':' && i + 1 < n && isNameStart(text.at(i + 1)))
            for (end = i + 1; end < n && isNamePart(text.at(end));)
                ++end;
        if (end == i) {
            out += c;
            ++i;
            continue;
        }
        // Markers are counted by place and not by name, so ":a ... :a" takes two values. Markers
        // beyond the last value stay a bare "?".
        out += marker < params.size() ? typedMarker(params.at(marker)) : QStringLiteral("?");
        ++marker;
        i = end;
    }
    return out;
}

QString errorMessage(const QSqlQuery& query)
{
    const QSqlError error = query.lastError();
    // The engine's own text when there is one, else Qt's text for the error.
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

bool checkedMove(const QSqlQuery& query, bool moved)
{
    if (moved)
        return true;
    // A move that fails with no error set means there is no such row and returns false; an error
    // set means the read itself failed.
    if (query.lastError().isValid())
        throw EDatabaseError(errorMessage(query));
    return false;
}

std::unique_ptr<QSqlQuery> run(
    const QSqlDatabase& db, const QString& text, const QVariantList& params, bool forwardOnly)
{
    if (text.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Brak tekstu polecenia SQL"));
    auto query = std::make_unique<QSqlQuery>(db);
    query->setForwardOnly(forwardOnly);
    bool ok = false;
    // Without values the text is sent unprepared, so a "?" in it is not taken as a marker.
    if (params.isEmpty()) {
        ok = query->exec(text);
    } else {
        ok = query->prepare(withTypedParameters(text, params));
        if (ok) {
            for (qsizetype i = 0; i < params.size(); ++i) {
                const QVariant& value = params.at(i);
                const bool ansiText = value.metaType() == QMetaType::fromType<TAnsiText>();
                // Binding index i lines up with the i-th marker because withTypedParameters
                // replaced the markers in the same order.
                query->bindValue(static_cast<int>(i), ansiText ? QVariant(value.value<TAnsiText>().bytes) : value);
            }
            ok = query->exec();
        }
    }
    // On a throw the unique_ptr destroys the query, so a failed statement hands nothing back.
    if (!ok)
        throw EDatabaseError(errorMessage(*query));
    return query;
}

} // namespace platform::statement
