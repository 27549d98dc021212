/*
 * Converts between the QVariant values that Qt SQL binds and returns and the typed reads and
 * writes of statement parameters and result columns. Parameter setters normalize what they store
 * so that a set value never binds as NULL. Field readers accept several variant types and raise
 * EConvertError through notConvertible for a value they cannot represent. Byte values are decoded
 * as UTF-8 or in the 8-bit code page, following the TTextBytes that textBytesOf picks from the
 * connection's character set.
 */
#include "platform/db/FIBField.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"

#include <QDateTime>
#include <cmath>

namespace platform {

namespace {

EConvertError notConvertible(const QVariant& value, const char* what)
{
    return EConvertError(
        QStringLiteral("Wartości '%1' nie można odczytać jako %2").arg(value.toString(), QString::fromLatin1(what)));
}

// Bool counts as a whole number, so true reads as 1.
bool isIntegral(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

std::int32_t checked32(long double value, const QVariant& original)
{
    // The bounds let through every value whose whole part fits in 32 bits. So 2147483647.9 gives
    // 2147483647 and -2147483648.5 gives -2147483648, while 2147483648.0, infinity and NaN raise.
    if (!std::isfinite(value) || value >= 2147483648.0L || value <= -2147483649.0L)
        throw notConvertible(original, "liczbę całkowitą");
    return static_cast<std::int32_t>(Trunc(value));
}

QDateTime validMoment(TDateTime value)
{
    const QDateTime moment = toWallClock(value);
    if (!moment.isValid())
        throw EConvertError(QStringLiteral("Nieprawidłowa wartość daty i czasu: %1").arg(value, 0, 'g', 17));
    return moment;
}

// A stream that was never written holds null bytes, which would bind as no value.
QByteArray nonNull(const QByteArray& bytes)
{
    return bytes.isNull() ? QByteArray("") : bytes;
}

} // namespace

void TFIBParam::SetAsString(const QString& value)
{
    // A null QString is stored as empty text, so it binds as '' rather than NULL.
    value_ = value.isNull() ? QStringLiteral("") : value;
}

void TFIBParam::LoadFromStream(const TMemoryStream& stream)
{
    value_ = nonNull(stream.Bytes());
}

void TFIBParam::LoadAnsiTextFromStream(const TMemoryStream& stream)
{
    value_ = QVariant::fromValue(TAnsiText { nonNull(stream.Bytes()) });
}

void TFIBParam::SetAsDateTime(TDateTime value)
{
    value_ = validMoment(value);
}

void TFIBParam::SetAsDate(TDateTime value)
{
    value_ = validMoment(value).date();
}

std::int32_t TFIBField::AsInteger() const
{
    if (value_.isNull())
        return 0;
    // Unsigned 64-bit values are checked before any signed conversion, since a value above the
    // signed range could wrap to a negative number that passes the range check below.
    if (value_.typeId() == QMetaType::ULongLong) {
        const qulonglong v = value_.toULongLong();
        if (v > static_cast<qulonglong>(INT32_MAX))
            throw notConvertible(value_, "liczbę całkowitą");
        return static_cast<std::int32_t>(v);
    }
    if (isIntegral(value_)) {
        const qlonglong v = value_.toLongLong();
        if (v > INT32_MAX || v < INT32_MIN)
            throw notConvertible(value_, "liczbę całkowitą");
        return static_cast<std::int32_t>(v);
    }
    if (isFloating(value_))
        return checked32(value_.toDouble(), value_);
    if (value_.typeId() == QMetaType::QString) {
        bool ok = false;
        // Surrounding spaces are ignored and only whole numbers parse, so " 42 " gives 42 while
        // "4.5" raises.
        const qlonglong v = value_.toString().trimmed().toLongLong(&ok);
        if (!ok || v > INT32_MAX || v < INT32_MIN)
            throw notConvertible(value_, "liczbę całkowitą");
        return static_cast<std::int32_t>(v);
    }
    throw notConvertible(value_, "liczbę całkowitą");
}

QString TFIBField::AsString() const
{
    if (value_.isNull())
        return QString();
    // Blobs and other byte values are decoded with the connection's text encoding; every other
    // type uses QVariant's own text form.
    if (value_.typeId() == QMetaType::QByteArray)
        return textBytes_ == TTextBytes::Utf8 ? QString::fromUtf8(value_.toByteArray())
                                              : fromAnsi(value_.toByteArray());
    return value_.toString();
}

double TFIBField::AsFloat() const
{
    if (value_.isNull())
        return 0;
    if (isIntegral(value_) || isFloating(value_))
        return value_.toDouble();
    if (value_.typeId() == QMetaType::QString) {
        bool ok = false;
        const double v = value_.toString().trimmed().toDouble(&ok);
        if (ok)
            return v;
    }
    throw notConvertible(value_, "liczbę");
}

TDateTime TFIBField::AsDateTime() const
{
    // A null value reads as TDateTime 0.
    if (value_.isNull())
        return 0;
    switch (value_.typeId()) {
    case QMetaType::QDateTime: {
        // The driver gives the stored reading as a local time, which is invalid in the
        // spring-forward hour; its date and time still read as stored.
        const QDateTime moment = value_.toDateTime();
        return fromWallClock(moment.date(), moment.time());
    }
    case QMetaType::QDate:
        // A date on its own reads as midnight of that day.
        return fromWallClock(value_.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time on its own becomes only the time-of-day part, with no date.
        return EncodeTime(
            value_.toTime().hour(), value_.toTime().minute(), value_.toTime().second(), value_.toTime().msec());
    default:
        throw notConvertible(value_, "datę i czas");
    }
}

void TFIBField::SaveToStream(TMemoryStream& stream) const
{
    if (value_.isNull())
        return;
    // Byte values are written unchanged. Anything else is written as its text in the connection's
    // encoding, so the number 12 becomes the two bytes of "12".
    if (value_.typeId() == QMetaType::QByteArray)
        stream.Write(value_.toByteArray());
    else
        stream.Write(textBytes_ == TTextBytes::Utf8 ? AsString().toUtf8() : toAnsi(AsString()));
}

TTextBytes textBytesOf(const QString& charSet)
{
    // Only UTF8 and UNICODE_FSS, in any letter case, count as UTF-8. Any other name, such as
    // WIN1250, is read as the 8-bit code page.
    const bool utf8 = charSet.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0
        || charSet.compare(QLatin1String("UNICODE_FSS"), Qt::CaseInsensitive) == 0;
    return utf8 ? TTextBytes::Utf8 : TTextBytes::Ansi;
}

} // namespace platform
