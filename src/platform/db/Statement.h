#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

// What the query and the data set share: running one statement through Qt SQL.
namespace platform::statement {

// Runs `text` on `db`. Without parameters the text runs exactly as written; with them it is
// prepared and the values are bound by position, each as its own type (see
// withTypedParameters). Raises EDatabaseError with the engine's message, or when the text is
// blank.
std::unique_ptr<QSqlQuery> run(
    const QSqlDatabase& db, const QString& text, const QVariantList& params, bool forwardOnly);

// `text` with its parameter markers (":name" or "?", outside quotes and comments) replaced,
// by position, by "CAST(? AS <the value's own type>)". The engine then converts each value to
// the type its place needs by its own rules, and refuses what that type cannot hold exactly
// ("numeric overflow", "conversion error from string"), where Qt's driver would convert on
// the client without a check. Text travels as UTF-8, the only encoding the driver writes,
// whatever the connection's character set; TAnsiText travels as WIN1250 text. Values of no
// own type (no value, bytes) keep "?".
QString withTypedParameters(const QString& text, const QVariantList& params);

// `moved`, the result of moving `query` to another row (next, first, last, seek); when it is
// false because reading the row failed rather than because there is no such row, raises
// EDatabaseError with the engine's message. A failed read must never look like "no row".
bool checkedMove(const QSqlQuery& query, bool moved);

// The engine's message of the last error of `query`.
QString errorMessage(const QSqlQuery& query);

} // namespace platform::statement
