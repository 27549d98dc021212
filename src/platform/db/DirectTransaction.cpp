/*
 * Runs SQL against a Firebird database through the client library directly, on the connection Qt
 * SQL already opened: the transaction borrows the database handle from Qt's driver and starts its
 * own transaction on it. Statements are prepared within the transaction, which owns them. Each
 * statement describes its parameters and columns into Descriptor buffers, binds QVariant values
 * into them on execute or open, and converts fetched columns back into QVariants, blobs included.
 * Each statement's state holds the transaction's state by reference, so statements are freed
 * before the transaction commits or rolls back. Engine errors surface as EDatabaseError with the
 * engine's message.
 */
#include "platform/db/DirectTransaction.h"

#include "platform/db/ClientApi.h"
#include "platform/db/DatabaseError.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QTime>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace platform::firebird {

namespace {

// The engine's dates count days from 17 November 1858; its times, tenths of milliseconds.
constexpr qint64 julianDayOfEngineEpoch = 2400001;

// Only the fields' values count: Qt's driver also stores a QDateTime's own date and time.
ISC_DATE engineDate(const QDate& d)
{
    // Example: 17 November 1858 has Julian day 2400001 and becomes 0; the next day becomes 1.
    return static_cast<ISC_DATE>(d.toJulianDay() - julianDayOfEngineEpoch);
}

ISC_TIME engineTime(const QTime& t)
{
    // Example: 00:00:01.500 is 1500 ms, stored as 15000 tenths of milliseconds.
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}

// Null as Qt's driver takes it: no value, or a null text, date, time or date and time.
bool isNullValue(const QVariant& v)
{
    // An empty but non-null text counts as a value: QString("") binds as an empty string,
    // QString() as NULL.
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QTime:
        return !v.toTime().isValid();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    default:
        return false;
    }
}

QByteArray bytesOf(const QVariant& v)
{
    // Anything not already bytes is sent as its text in UTF-8.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

// Whole numbers only (the program has no scaled NUMERIC columns), never wrapped.
template <class Int> Int integerIn(const QVariant& v, int parameter)
{
    bool ok = false;
    // toLongLong fails on text that is not a whole number. The range check then refuses values the
    // column cannot hold instead of truncating them, e.g. 40000 for a SMALLINT. The message counts
    // parameters from 1.
    const qlonglong whole = v.toLongLong(&ok);
    if (ok && whole >= std::numeric_limits<Int>::min() && whole <= std::numeric_limits<Int>::max())
        return static_cast<Int>(whole);
    throw EDatabaseError(QStringLiteral("Wartość parametru %1 (%2) nie mieści się w typie kolumny")
                             .arg(parameter + 1)
                             .arg(v.toString()));
}

EDatabaseError ended()
{
    return EDatabaseError(QStringLiteral("Transakcja jest już zakończona"));
}

} // namespace

struct DirectTransaction::State {
    // Raises EDatabaseError before anything else when the client library or its statement
    // functions did not load.
    const ClientApi& api = loadedClientApi(true);
    // Borrowed from Qt's connection; nothing here detaches it.
    isc_db_handle database = 0;
    // Zero once committed; prepare and bindAll refuse to work then, and the destructor rolls back
    // only while it is nonzero.
    isc_tr_handle transaction = 0;

    void check(const ISC_STATUS* status) const
    {
        if (failed(status))
            throw EDatabaseError(statusMessage(api, status));
    }
};

// The parameters or the columns of a statement, with the buffers the client reads or fills.
struct Descriptor {
    // Sized with XSQLDA_LENGTH for sqln entries; the client writes sqld, the count actually
    // needed, into it.
    std::vector<char> area; // the XSQLDA
    std::vector<std::vector<char>> buffers;
    std::vector<short> indicators;

    XSQLDA* sqlda() { return reinterpret_cast<XSQLDA*>(area.data()); }
    int count() { return sqlda()->sqld; }

    void reset(int count)
    {
        // At least one entry, even for a statement without parameters or columns.
        area.assign(XSQLDA_LENGTH(std::max(count, 1)), 0);
        sqlda()->version = SQLDA_VERSION1;
        sqlda()->sqln = static_cast<ISC_SHORT>(std::max(count, 1));
    }

    void allocate()
    {
        const int n = count();
        buffers.resize(static_cast<std::size_t>(n));
        indicators.assign(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            XSQLVAR& var = sqlda()->sqlvar[i];
            const int type = var.sqltype & ~1;
            // A VARCHAR's buffer holds a two-byte length before the text, so it needs sqllen plus
            // that prefix; a CHAR(10) gets exactly 10 bytes.
            const std::size_t size = type == SQL_VARYING ? static_cast<std::size_t>(var.sqllen) + sizeof(short)
                                                         : static_cast<std::size_t>(var.sqllen);
            std::vector<char>& buffer = buffers[static_cast<std::size_t>(i)];
            // Never smaller than an ISC_QUAD, so a blob id copied whole into the buffer always
            // fits.
            buffer.assign(std::max<std::size_t>(size, sizeof(ISC_QUAD)), 0);
            var.sqldata = buffer.data();
            // Setting the null flag makes the client read and write the indicator below: -1 for
            // NULL, 0 for a value.
            var.sqltype = static_cast<ISC_SHORT>(type | 1); // every value may be NULL
            var.sqlind = &indicators[static_cast<std::size_t>(i)];
        }
    }
};

struct DirectTransaction::Statement::State {
    // The transaction's state, held by reference; the transaction clears statements_ before it
    // commits or is destroyed, so this never outlives it.
    DirectTransaction::State& owner;
    const ClientApi& api = owner.api;
    isc_stmt_handle statement = 0;
    Descriptor in;
    Descriptor out;
    bool cursorOpen = false;

    explicit State(DirectTransaction::State& transaction)
        : owner(transaction)
    {
    }
    ~State()
    {
        // Dropping frees the statement handle; the status is not checked, so failures are not
        // reported from here.
        ISC_STATUS_ARRAY status {};
        if (statement)
            api.freeStatement(status, &statement, DSQL_drop);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    XSQLDA* sqlda() { return in.sqlda(); }

    void check(const ISC_STATUS* status) const { owner.check(status); }

    void describe(Descriptor& d, bool columns)
    {
        // Asks with room for one entry first. When the client reports more (sqld above sqln), the
        // area is rebuilt at the right size and the question is asked again. For 5 columns, the
        // first call sets sqld to 5 and the second fills all 5.
        d.reset(1);
        ISC_STATUS_ARRAY status {};
        const auto ask = [&] {
            if (columns)
                api.describe(status, &statement, SQL_DIALECT_V6, d.sqlda());
            else
                api.describeBind(status, &statement, SQL_DIALECT_V6, d.sqlda());
            check(status);
        };
        ask();
        if (d.sqlda()->sqld > d.sqlda()->sqln) {
            d.reset(d.sqlda()->sqld);
            ask();
        }
        d.allocate();
    }

    // The blob's length, or -1 when the engine does not say.
    qint64 lengthOf(isc_blob_handle& blob)
    {
        ISC_STATUS_ARRAY status {};
        const char items[] = { isc_info_blob_total_length };
        unsigned char answer[16] {};
        api.blobInfo(status, &blob, sizeof items, items, sizeof answer, reinterpret_cast<char*>(answer));
        // The answer is the item code, a two-byte little-endian length, then the value in that
        // many little-endian bytes; e.g. length 4 with bytes 0x10 0x27 0 0 gives 10000.
        const int size = answer[1] | (answer[2] << 8);
        if (failed(status) || answer[0] != isc_info_blob_total_length || size < 1 || size > 8)
            return -1;
        qint64 total = 0;
        for (int i = size - 1; i >= 0; --i)
            total = (total << 8) | answer[3 + i];
        return total;
    }

    QByteArray readBlob(ISC_QUAD id)
    {
        ISC_STATUS_ARRAY status {};
        isc_blob_handle blob = 0;
        api.openBlob(status, &owner.database, &owner.transaction, &blob, &id, 0, nullptr);
        check(status);
        // Reads no further than the blob's length where it is known: reaching its end costs
        // the client an exception for each blob.
        const qint64 length = lengthOf(blob);
        QByteArray bytes;
        bool error = false;
        constexpr qsizetype segment = 32768;
        qsizetype at = 0;
        // With a known length the buffer is sized once, and the loop ends when that many bytes
        // have arrived; otherwise the buffer grows by 32768 bytes a round until the engine reports
        // the end.
        while (length < 0 || at < length) {
            if (bytes.size() < at + segment)
                bytes.resize(length < 0 ? at + segment : static_cast<qsizetype>(length));
            unsigned short got = 0;
            // At most 32768 bytes per call, which fits the client's unsigned short length.
            const auto want = static_cast<unsigned short>(std::min(bytes.size() - at, segment));
            const ISC_STATUS result = api.getSegment(status, &blob, &got, want, bytes.data() + at);
            at += got;
            // isc_segment only means the buffer filled before the segment ended; the rest comes on
            // the next call.
            if (result == isc_segstr_eof)
                break;
            if (result != 0 && result != isc_segment) {
                error = true;
                break;
            }
        }
        // Drops the unused room of the last round when the length was not known.
        bytes.truncate(at);
        ISC_STATUS_ARRAY closing {};
        // Closed with its own status before any error is raised, so the blob is closed even after
        // a failed read, and a read failure is reported ahead of a closing one.
        api.closeBlob(closing, &blob);
        if (error)
            check(status);
        check(closing);
        return bytes;
    }

    QVariant read(int i)
    {
        XSQLVAR& var = out.sqlda()->sqlvar[i];
        // A negative indicator is NULL, returned as an invalid QVariant.
        if (out.indicators[static_cast<std::size_t>(i)] < 0)
            return {};
        const char* data = var.sqldata;
        const auto as = [data](auto value) {
            std::memcpy(&value, data, sizeof value);
            return value;
        };
        switch (var.sqltype & ~1) {
        case SQL_VARYING:
            // VARCHAR: the two-byte length, then that many bytes of UTF-8.
            return QString::fromUtf8(data + sizeof(short), as(short {}));
        case SQL_TEXT:
            // CHAR comes back with the engine's trailing padding, all sqllen bytes of it.
            return QString::fromUtf8(data, var.sqllen);
        case SQL_SHORT:
            return QVariant(int { as(ISC_SHORT {}) });
        case SQL_LONG:
            return QVariant(int { as(ISC_LONG {}) });
        case SQL_INT64:
            return QVariant(qlonglong { as(ISC_INT64 {}) });
        case SQL_FLOAT:
            return QVariant(double { as(float {}) });
        case SQL_DOUBLE:
            return QVariant(as(double {}));
        case SQL_BOOLEAN:
            return QVariant(as(FB_BOOLEAN {}) != FB_FALSE);
        case SQL_TYPE_DATE:
            return QDate::fromJulianDay(as(ISC_DATE {}) + julianDayOfEngineEpoch);
        case SQL_TYPE_TIME:
            // Tenths of milliseconds back to milliseconds, dropping the last digit: 15005 becomes
            // 1500 ms.
            return QTime::fromMSecsSinceStartOfDay(static_cast<int>(as(ISC_TIME {}) / 10));
        case SQL_TIMESTAMP: {
            const auto t = as(ISC_TIMESTAMP {});
            return QDateTime(QDate::fromJulianDay(t.timestamp_date + julianDayOfEngineEpoch),
                QTime::fromMSecsSinceStartOfDay(static_cast<int>(t.timestamp_time / 10)));
        }
        case SQL_BLOB:
            // The column holds only the blob id; the contents are read in full here.
            return readBlob(as(ISC_QUAD {}));
        default:
            throw EDatabaseError(
                QStringLiteral("Kolumna %1 ma typ, którego program nie czyta (%2)").arg(i + 1).arg(var.sqltype));
        }
    }

    void writeBlob(const QByteArray& bytes, ISC_QUAD& id)
    {
        ISC_STATUS_ARRAY status {};
        isc_blob_handle blob = 0;
        api.createBlob(status, &owner.database, &owner.transaction, &blob, &id, 0, nullptr);
        check(status);
        constexpr qsizetype segment = 32768;
        for (qsizetype at = 0; at < bytes.size(); at += segment) {
            // Segments of up to 32768 bytes: 70000 bytes go as 32768, 32768 and 4464.
            const auto length = static_cast<unsigned short>(std::min(segment, bytes.size() - at));
            api.putSegment(status, &blob, length, bytes.constData() + at);
            // Stops at the first failed segment; the blob is still closed, and that failure is
            // raised before a closing one.
            if (failed(status))
                break;
        }
        ISC_STATUS_ARRAY closing {};
        api.closeBlob(closing, &blob);
        check(status);
        check(closing);
    }

    void bind(int i, const QVariant& v)
    {
        XSQLVAR& var = sqlda()->sqlvar[i];
        short& indicator = in.indicators[static_cast<std::size_t>(i)];
        // A null value sets only the indicator; the data buffer keeps whatever it held.
        if (isNullValue(v)) {
            indicator = -1;
            return;
        }
        indicator = 0;
        char* data = var.sqldata;
        const auto put = [data](auto value) { std::memcpy(data, &value, sizeof value); };
        const int type = var.sqltype & ~1;
        // A nonzero scale marks a fixed-point column, and integerIn writes only unscaled whole
        // numbers, so such a parameter is refused.
        if (var.sqlscale != 0 && (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64))
            throw EDatabaseError(QStringLiteral("Parametr %1 ma typ, którego program nie zapisuje (liczba "
                                                "stałoprzecinkowa)")
                                     .arg(i + 1));
        switch (type) {
        case SQL_VARYING:
        case SQL_TEXT: {
            const QByteArray bytes = bytesOf(v);
            // Measured in UTF-8 bytes against the column's byte length: "ąb" takes 3 bytes.
            if (bytes.size() > var.sqllen)
                throw EDatabaseError(QStringLiteral("Tekst parametru %1 jest dłuższy niż kolumna (%2 bajtów, "
                                                    "najwyżej %3)")
                                         .arg(i + 1)
                                         .arg(bytes.size())
                                         .arg(var.sqllen));
            if (type == SQL_TEXT) {
                // CHAR is padded with spaces to its full length: "ab" into CHAR(5) becomes "ab
                // ".
                std::memset(data, ' ', static_cast<std::size_t>(var.sqllen));
                std::memcpy(data, bytes.constData(), static_cast<std::size_t>(bytes.size()));
            } else {
                put(static_cast<short>(bytes.size()));
                std::memcpy(data + sizeof(short), bytes.constData(), static_cast<std::size_t>(bytes.size()));
            }
            break;
        }
        case SQL_SHORT:
            put(integerIn<ISC_SHORT>(v, i));
            break;
        case SQL_LONG:
            put(integerIn<ISC_LONG>(v, i));
            break;
        case SQL_INT64:
            put(integerIn<ISC_INT64>(v, i));
            break;
        case SQL_FLOAT:
            put(static_cast<float>(v.toDouble()));
            break;
        case SQL_DOUBLE:
            put(v.toDouble());
            break;
        case SQL_BOOLEAN:
            put(static_cast<FB_BOOLEAN>(v.toBool() ? FB_TRUE : FB_FALSE));
            break;
        case SQL_TYPE_DATE:
            put(engineDate(v.toDate()));
            break;
        case SQL_TYPE_TIME:
            put(engineTime(v.toTime()));
            break;
        case SQL_TIMESTAMP: {
            const QDateTime t = v.toDateTime();
            put(ISC_TIMESTAMP { engineDate(t.date()), engineTime(t.time()) });
            break;
        }
        case SQL_BLOB: {
            ISC_QUAD id {};
            // The blob is created and written first; the parameter then carries only its id.
            writeBlob(bytesOf(v), id);
            put(id);
            break;
        }
        default:
            throw EDatabaseError(
                QStringLiteral("Parametr %1 ma typ, którego program nie zapisuje (%2)").arg(i + 1).arg(var.sqltype));
        }
    }

    void bindAll(std::span<const QVariant> values)
    {
        // Refused once committed, because the transaction handle is then zero.
        if (!owner.transaction)
            throw ended();
        // Values must match the statement's parameters one for one: two placeholders with three
        // values raise an error.
        if (values.size() != static_cast<std::size_t>(in.count()))
            throw EDatabaseError(
                QStringLiteral("Instrukcja ma %1 parametrów, podano %2").arg(in.count()).arg(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i)
            bind(static_cast<int>(i), values[i]);
    }

    void closeCursor()
    {
        if (!cursorOpen)
            return;
        cursorOpen = false;
        ISC_STATUS_ARRAY status {};
        // Closing keeps the prepared statement, so it can be opened again with new values.
        api.freeStatement(status, &statement, DSQL_close);
    }
};

DirectTransaction::Statement::Statement(DirectTransaction& transaction, const QString& sql)
    : state_(std::make_unique<State>(*transaction.state_))
{
    // Allocation, preparation and both descriptions must succeed or the constructor throws; the
    // State destructor then frees any statement handle already allocated.
    State& s = *state_;
    ISC_STATUS_ARRAY status {};
    s.api.allocateStatement(status, &s.owner.database, &s.statement);
    s.check(status);
    const QByteArray text = sql.toUtf8();
    s.api.prepare(status, &s.owner.transaction, &s.statement, 0, text.constData(), SQL_DIALECT_V6, nullptr);
    s.check(status);
    s.describe(s.in, false);
    s.describe(s.out, true);
}

// Defined here, where State is complete, because unique_ptr needs the complete type to destroy it.
DirectTransaction::Statement::~Statement() = default;

void DirectTransaction::Statement::execute(std::span<const QVariant> values)
{
    State& s = *state_;
    s.bindAll(values);
    ISC_STATUS_ARRAY status {};
    // Does not mark a cursor open, so fetch after execute returns false.
    s.api.execute(status, &s.owner.transaction, &s.statement, SQL_DIALECT_V6, s.sqlda());
    s.check(status);
}

void DirectTransaction::Statement::open(std::span<const QVariant> values)
{
    State& s = *state_;
    // Closing first lets the same statement be opened again before all its rows were fetched.
    s.closeCursor();
    s.bindAll(values);
    ISC_STATUS_ARRAY status {};
    s.api.execute(status, &s.owner.transaction, &s.statement, SQL_DIALECT_V6, s.sqlda());
    s.check(status);
    s.cursorOpen = true;
}

bool DirectTransaction::Statement::fetch(std::vector<QVariant>& row)
{
    State& s = *state_;
    if (!s.cursorOpen)
        return false;
    ISC_STATUS_ARRAY status {};
    const ISC_STATUS result = s.api.fetch(status, &s.statement, SQL_DIALECT_V6, s.out.sqlda());
    // 100 is the client's end-of-cursor result. The cursor is closed, and later fetches return
    // false until open runs again.
    if (result == 100) {
        s.closeCursor();
        return false;
    }
    s.check(status);
    const int n = s.out.count();
    // row is resized to the column count and every value is replaced.
    row.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        row[static_cast<std::size_t>(i)] = s.read(i);
    return true;
}

DirectTransaction::DirectTransaction(const QSqlDatabase& db, Access access)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    // A closed database, a missing driver or a handle of another size than isc_db_handle is
    // refused.
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType().sizeOf() != sizeof(isc_db_handle))
        throw EDatabaseError(QStringLiteral("Brak połączenia z bazą danych"));
    s.database = *static_cast<const isc_db_handle*>(handle.constData());
    // Writing uses snapshot (concurrency) isolation, waits on lock conflicts and has no automatic
    // undo log; reading differs only in being read-only.
    static const char writing[]
        = { isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait, isc_tpb_no_auto_undo };
    static const char reading[] = { isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait };
    const bool reads = access == Access::ReadOnly;
    ISC_STATUS_ARRAY status {};
    s.api.startTransaction(status, &s.transaction, 1, &s.database,
        static_cast<int>(reads ? sizeof reading : sizeof writing), reads ? reading : writing);
    s.check(status);
}

DirectTransaction::~DirectTransaction()
{
    // Statements go first, so their handles are freed while the transaction and the state they
    // share still exist.
    statements_.clear();
    State& s = *state_;
    ISC_STATUS_ARRAY status {};
    // An uncommitted transaction is rolled back; its status is not checked.
    if (s.transaction)
        s.api.rollbackTransaction(status, &s.transaction);
}

DirectTransaction::Statement& DirectTransaction::prepare(const QString& sql)
{
    if (!state_->transaction)
        throw ended();
    // Each statement lives in its own heap object, so the returned reference stays valid as more
    // are prepared, until commit or destruction.
    statements_.push_back(std::make_unique<Statement>(*this, sql));
    return *statements_.back();
}

void DirectTransaction::commit()
{
    // References returned by prepare end here.
    statements_.clear();
    State& s = *state_;
    ISC_STATUS_ARRAY status {};
    s.api.commitTransaction(status, &s.transaction);
    s.check(status);
    // Cleared only after a successful commit; when the commit fails, the handle stays set and the
    // destructor rolls the transaction back.
    s.transaction = 0;
}

} // namespace platform::firebird
