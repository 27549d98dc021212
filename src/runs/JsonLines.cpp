/*
 * Reads and writes flat one-line JSON objects. A Parser walks a view with a single index and fills
 * JsonMember entries in the order they are written. It stops at the first error and returns it as
 * text, most often with a 1-based character position. readJsonObject makes a fresh Parser for each
 * line, so nothing carries from one line to the next.
 */
#include "runs/JsonLines.h"

namespace runs {

namespace {

class Parser {
public:
    explicit Parser(QStringView text)
        : s_(text)
    {
    }

    // Empty text, or text whose first non-blank character is not "{", gives "not a JSON object". A
    // repeated key is kept as a further entry, because names are never compared. On an error,
    // `members` keeps the entries read before it.
    QString object(std::vector<JsonMember>& members)
    {
        members.clear();
        blanks();
        if (!take(u'{'))
            return QStringLiteral("not a JSON object");
        blanks();
        if (take(u'}'))
            return end();
        for (;;) {
            JsonMember m;
            blanks();
            // Keys must be strings, so `{a:1}` stops here at character 2.
            if (!peek(u'"'))
                return QStringLiteral("a name in quotes expected at character %1").arg(i_ + 1);
            if (QString e = string(m.key); !e.isEmpty())
                return e;
            blanks();
            if (!take(u':'))
                return QStringLiteral("\":\" expected at character %1").arg(i_ + 1);
            blanks();
            if (QString e = value(m); !e.isEmpty())
                return e;
            members.push_back(std::move(m));
            blanks();
            if (take(u','))
                continue;
            if (take(u'}'))
                return end();
            return QStringLiteral("\",\" or \"}\" expected at character %1").arg(i_ + 1);
        }
    }

private:
    // Only blanks may follow the closing brace: `{} x` reports character 4.
    QString end()
    {
        blanks();
        return i_ == s_.size() ? QString() : QStringLiteral("text after the object at character %1").arg(i_ + 1);
    }

    void blanks()
    {
        while (i_ < s_.size() && (s_[i_] == u' ' || s_[i_] == u'\t' || s_[i_] == u'\r' || s_[i_] == u'\n'))
            ++i_;
    }
    bool peek(QChar c) const { return i_ < s_.size() && s_[i_] == c; }
    bool take(QChar c)
    {
        if (!peek(c))
            return false;
        ++i_;
        return true;
    }
    // Matches a prefix only. In `truex` the word true is taken, and the `x` is then reported as
    // the missing "," or "}".
    bool takeWord(QStringView word)
    {
        if (!s_.mid(i_).startsWith(word))
            return false;
        i_ += word.size();
        return true;
    }

    QString value(JsonMember& m)
    {
        if (peek(u'"')) {
            m.type = JsonMember::Type::String;
            return string(m.text);
        }
        if (takeWord(u"true")) {
            m.type = JsonMember::Type::True;
            return {};
        }
        if (takeWord(u"false")) {
            m.type = JsonMember::Type::False;
            return {};
        }
        if (takeWord(u"null")) {
            m.type = JsonMember::Type::Null;
            return {};
        }
        // Anything that is not a string or one of the three words is read as a number, so a stray
        // letter is reported as "not a JSON value".
        m.type = JsonMember::Type::Number;
        return number(m.text);
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    QString number(QString& out)
    {
        const qsizetype from = i_;
        auto digits = [this] {
            const qsizetype start = i_;
            while (i_ < s_.size() && s_[i_] >= u'0' && s_[i_] <= u'9')
                ++i_;
            return i_ - start;
        };
        const QString bad = QStringLiteral("not a JSON value at character %1").arg(from + 1);
        take(u'-');
        // A leading 0 takes no further digits: for `01` only "0" is taken, and object then reports
        // the `1` as the missing "," or "}".
        if (take(u'0')) {
        } else if (digits() == 0) {
            return bad;
        }
        // A "." or an exponent needs at least one digit after it, so `1.` and `2e` fail.
        // `-12.5e+3` is taken whole and kept as that text, with no conversion.
        if (take(u'.') && digits() == 0)
            return bad;
        if (take(u'e') || take(u'E')) {
            if (!take(u'+'))
                take(u'-');
            if (digits() == 0)
                return bad;
        }
        out = s_.mid(from, i_ - from).toString();
        return {};
    }

    QString string(QString& out)
    {
        const qsizetype from = i_;
        ++i_; // the opening quote
        out.clear();
        while (i_ < s_.size()) {
            const QChar c = s_[i_++];
            if (c == u'"')
                return {};
            // i_ already points past the character here, so i_ is the character's 1-based
            // position.
            if (c.unicode() < 0x20)
                return QStringLiteral("a control character in a string at character %1").arg(i_);
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (i_ >= s_.size())
                break;
            const QChar e = s_[i_++];
            switch (e.unicode()) {
            case u'"':
            case u'\\':
            case u'/':
                out.append(e);
                break;
            case u'b':
                out.append(u'\b');
                break;
            case u'f':
                out.append(u'\f');
                break;
            case u'n':
                out.append(u'\n');
                break;
            case u'r':
                out.append(u'\r');
                break;
            case u't':
                out.append(u'\t');
                break;
            case u'u': {
                bool ok = false;
                const ushort code = s_.mid(i_, 4).toUShort(&ok, 16);
                // Exactly four hex digits are needed; the size check catches an escape cut short
                // by the end of the text. Each escape adds one UTF-16 unit, so a pair written as
                // two escapes ends as those two units in order.
                if (!ok || s_.mid(i_, 4).size() != 4)
                    return QStringLiteral("a bad \\u escape at character %1").arg(i_ - 1);
                i_ += 4;
                out.append(QChar(code));
                break;
            }
            default:
                // i_ - 1 is one past the backslash's index, which is the backslash's 1-based
                // position.
                return QStringLiteral("a bad escape at character %1").arg(i_ - 1);
            }
        }
        return QStringLiteral("a string from character %1 is not closed").arg(from + 1);
    }

    QStringView s_;
    qsizetype i_ = 0;
};

} // namespace

QString readJsonObject(QStringView line, std::vector<JsonMember>& members)
{
    return Parser(line).object(members);
}

void appendJsonString(QString& out, QStringView text)
{
    out.append(u'"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out.append(u"\\\"");
            break;
        case u'\\':
            out.append(u"\\\\");
            break;
        case u'\n':
            out.append(u"\\n");
            break;
        case u'\r':
            out.append(u"\\r");
            break;
        case u'\t':
            out.append(u"\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                out.append(c);
        }
    }
    out.append(u'"');
}

void appendJsonValue(QString& out, const JsonMember& member)
{
    switch (member.type) {
    case JsonMember::Type::String:
        appendJsonString(out, member.text);
        break;
    // A number's token is written back verbatim. A string is escaped again from its decoded text,
    // so `\/` read in comes back as `/`.
    case JsonMember::Type::Number:
        out.append(member.text);
        break;
    case JsonMember::Type::True:
        out.append(u"true");
        break;
    case JsonMember::Type::False:
        out.append(u"false");
        break;
    case JsonMember::Type::Null:
        out.append(u"null");
        break;
    }
}

} // namespace runs
