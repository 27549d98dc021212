#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// One run per line as a flat JSON object whose values are strings, numbers, true, false
// or null. A number keeps the text it was written with, so a run is read from the same
// digits a CSV cell would hold and echoed unchanged.
namespace runs {

struct JsonMember {
    enum class Type { String, Number, True, False, Null };
    QString key;
    Type type = Type::Null;
    QString text; // a string's value or a number's token
};

// Reads one line's object into `members`, in the order written. Returns the reason when
// the line is not such an object.
QString readJsonObject(QStringView line, std::vector<JsonMember>& members);

// Appends `text` as a JSON string, in quotes.
void appendJsonString(QString& out, QStringView text);
// Appends the member's value as it was written.
void appendJsonValue(QString& out, const JsonMember& member);

} // namespace runs
