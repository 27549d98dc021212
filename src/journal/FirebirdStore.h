#pragma once

#include "journal/Store.h"
#include "platform/db/FIBDatabase.h"
#include "platform/db/FIBTransaction.h"

#include <functional>
#include <memory>

namespace journal {

class Session;

// The store on a Firebird database through platform/db. It keeps one attachment for its
// transactions. An embedded journal that does not exist yet is created by the first write;
// until then the store reads as empty and attaches as soon as another process creates it.
class FirebirdStore final : public Store {
public:
    FirebirdStore(const Connection& where, bool create);
    ~FirebirdStore() override;

    std::int64_t save(const runs::Run& run) override;
    std::vector<std::int64_t> saveAll(const std::vector<runs::Run>& runs) override;
    std::int64_t saveEach(const std::function<bool(runs::Run&)>& next) override;
    std::optional<StoredRun> load(std::int64_t id) override;
    std::vector<StoredRun> page(
        const Filter& filter, const Sort& sort, const std::optional<PagePosition>& after, int limit) override;
    PagePosition positionOf(const StoredRun& row, const Sort& sort) const override;
    RollUp total(const Filter& filter) override;
    std::vector<RollUp> groups(const Filter& filter, Grouping grouping) override;
    std::vector<TrendPoint> trend(const Filter& filter, Grouping grouping, int maxRuns) override;
    std::vector<Loss> losses(const Filter& filter) override;
    void updateDescription(std::int64_t id, const runs::Description& description) override;
    std::vector<StoredRun> remove(const std::vector<std::int64_t>& ids) override;
    void restore(const std::vector<StoredRun>& removed) override;
    QStringList lines() override;
    QString lastLine() override;

    // Attaches (creating the embedded file and the schema when `create`); false when the
    // embedded file does not exist and is not to be created.
    bool attach(bool create);

private:
    // Runs `work` in one transaction: `what` names the operation in the message of a failure.
    // Writes are tried again after a conflict with another process's transaction.
    void write(const QString& what, const std::function<void(Session&)>& work);
    // false (and nothing run) while an embedded journal does not exist yet.
    bool read(const QString& what, const std::function<void(Session&)>& work);
    // Creates the embedded file; false when another process created it first.
    bool createFile();
    std::vector<TrendPoint> periodTrend(const Filter& filter, Grouping grouping);
    std::vector<TrendPoint> runTrend(const Filter& filter, int maxRuns);
    [[noreturn]] void fail(const QString& what, const QString& engineMessage) const;

    Connection where_;
    bool create_;
    std::unique_ptr<platform::TpFIBDatabase> database_;
    std::unique_ptr<platform::TpFIBTransaction> transaction_;
};

} // namespace journal
