#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <span>
#include <vector>

namespace platform::firebird {

// A transaction of its own on the attachment of a Qt SQL connection, whose statements
// write each value straight into the client library's parameter buffers and read each
// row straight from its buffers: for a bulk load or a long read, Qt SQL's binding and
// fetching cost more than the engine's own work for each row. The
// transaction is a read-write snapshot that waits for a conflicting writer, as the
// driver's own transactions are, but keeps no undo log of its own (a bulk load's rows
// would fill it); a rollback leaves its rows unseen by anyone, for the engine to collect.
//
// Values are converted to the types the engine describes for a statement's parameters:
// texts as UTF-8, whole numbers without loss (a value out of the parameter's range is an
// error, never wrapped), dates and times by their fields, text blobs from texts. A null
// value, an invalid date or time, or a null text is stored as NULL. Every failure raises
// EDatabaseError with the engine's message.
class DirectTransaction {
public:
    class Statement {
    public:
        Statement(DirectTransaction& transaction, const QString& sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        void execute(std::span<const QVariant> values);
        // The rows of a select with `values`, one at a time into `row`: texts as QString,
        // blobs as their bytes, whole numbers as int or qlonglong, FLOAT and DOUBLE as
        // double, dates and times as QDate, QTime and QDateTime, NULL as a null QVariant
        // of no type.
        void open(std::span<const QVariant> values);
        bool fetch(std::vector<QVariant>& row);

    private:
        friend class DirectTransaction;
        struct State;
        std::unique_ptr<State> state_;
    };

    enum class Access { ReadWrite, ReadOnly };
    explicit DirectTransaction(const QSqlDatabase& db, Access access = Access::ReadWrite);
    ~DirectTransaction(); // rolls back unless committed
    DirectTransaction(const DirectTransaction&) = delete;
    DirectTransaction& operator=(const DirectTransaction&) = delete;

    // A statement prepared in this transaction, kept until the transaction ends.
    Statement& prepare(const QString& sql);
    void commit();

private:
    struct State;
    std::unique_ptr<State> state_;
    std::vector<std::unique_ptr<Statement>> statements_;
};

} // namespace platform::firebird
