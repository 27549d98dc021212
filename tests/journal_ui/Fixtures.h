/*
 * Supplies tests with sample runs and with a backend whose callbacks all work on one FakeStore
 * that the test keeps. sampleRun() fills fixed inputs, computes the results from them and adds the
 * description. FakeBackend records each connection it is asked to open and each settings save, and
 * can be made to refuse opening or testing. Each successful open returns a new Forward wrapper, so
 * the session can destroy the store it was given while the test still inspects the same FakeStore.
 */
#pragma once

#include "FakeStore.h"
#include "runs/Run.h"
#include "ui/journal/JournalSession.h"

#include <QDate>
#include <memory>

// A complete run of the window's initial inputs with `quantity` and `rejects` changed,
// and its description.
inline runs::Run sampleRun(const QString& line, const QString& shift, QDate date, const QString& order = {},
    const QString& note = {}, std::int32_t rejects = 200)
{
    runs::Run r;
    recalculation::Inputs& in = r.inputs;
    // Of the 480 ordered minutes, 35 + 30 + 10 + 45 = 120 are stoppages and 300 are working
    // minutes.
    in.orderedMinutes = 480;
    in.plannedMinutes = 35;
    in.changeoverMinutes = 30;
    in.unplannedMinutes = 10;
    in.breakdownMinutes = 45;
    in.workingMinutes = 300;
    in.normativeMinutes = 15;
    in.rejects = rejects;
    in.quantity = 9000;
    in.breakdownCount = 2;
    in.changeoverMode = 2;
    in.cycleSeconds = 2.0;
    in.cycleText = QStringLiteral("2,00");
    in.piecesPerCycle = 1;
    // The results are computed from these inputs rather than set by hand, so they agree with them.
    r.results = runs::compute(in);
    r.description.line = line;
    r.description.shift = shift;
    r.description.date = date;
    // Every sample run starts at 06:00, so runs on the same date tie on start and
    // FakeStore::trend() falls back to id.
    r.description.start = QTime(6, 0);
    r.description.order = order;
    r.description.note = note;
    return r;
}

// A backend over one fake store that the test keeps; `openFails` refuses the journal as a
// damaged file would be refused.
struct FakeBackend {
    // Shared with every Forward that open returns, so the test's pointer stays valid after the
    // session drops its store.
    std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
    journal::Settings settings;
    std::vector<journal::Settings> saved;
    // Every open attempt in call order, including attempts that then throw.
    std::vector<journal::Connection> opened;
    // When non-empty, open throws this text after recording the attempt; when empty, opening
    // succeeds.
    QString openFails;
    QString testFails;

    // Each callback captures this, so the FakeBackend must outlive every use of the backend it
    // returns.
    journalui::JournalBackend backend()
    {
        journalui::JournalBackend b;
        b.open = [this](const journal::Connection& where) -> std::unique_ptr<journal::Store> {
            opened.push_back(where);
            if (!openFails.isEmpty())
                throw journal::Error(openFails);
            return std::make_unique<Forward>(store);
        };
        b.test = [this](const journal::Connection&) {
            if (!testFails.isEmpty())
                throw journal::Error(testFails);
        };
        // Returns the settings as last saved through the save callback, or as the test set them.
        b.load = [this] { return settings; };
        b.save = [this](const journal::Settings& s) {
            saved.push_back(s);
            settings = s;
        };
        return b;
    }

private:
    // The session owns the store it opens; this one passes every call to the shared fake.
    struct Forward : journal::Store {
        explicit Forward(std::shared_ptr<FakeStore> s)
            : to(std::move(s))
        {
        }
        std::shared_ptr<FakeStore> to;
        std::int64_t save(const runs::Run& run) override { return to->save(run); }
        std::vector<std::int64_t> saveAll(const std::vector<runs::Run>& r) override { return to->saveAll(r); }
        std::optional<journal::StoredRun> load(std::int64_t id) override { return to->load(id); }
        std::vector<journal::StoredRun> page(const journal::Filter& f, const journal::Sort& s,
            const std::optional<journal::PagePosition>& a, int l) override
        {
            return to->page(f, s, a, l);
        }
        journal::PagePosition positionOf(const journal::StoredRun& r, const journal::Sort& s) const override
        {
            return to->positionOf(r, s);
        }
        journal::RollUp total(const journal::Filter& f) override { return to->total(f); }
        std::vector<journal::TrendPoint> trend(const journal::Filter& f, journal::Grouping g, int maxRuns) override
        {
            return to->trend(f, g, maxRuns);
        }
        std::vector<journal::Loss> losses(const journal::Filter& f) override { return to->losses(f); }
        std::vector<journal::RollUp> groups(const journal::Filter& f, journal::Grouping g) override
        {
            return to->groups(f, g);
        }
        void updateDescription(std::int64_t id, const runs::Description& d) override { to->updateDescription(id, d); }
        std::vector<journal::StoredRun> remove(const std::vector<std::int64_t>& ids) override
        {
            return to->remove(ids);
        }
        void restore(const std::vector<journal::StoredRun>& r) override { to->restore(r); }
        QStringList lines() override { return to->lines(); }
        QString lastLine() override { return to->lastLine(); }
    };
};
