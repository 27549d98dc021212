/*
 * Links the main window to the journal of runs: three context-menu entries, a session created on
 * first use, saving the last complete recalculation, and restoring a stored run. journal() creates
 * the session lazily through setJournal, which connects the session's runOpened signal to showRun.
 * showRun writes every input with signals blocked, recalculates once, and compares the new results
 * with the stored ones.
 */
#include "journal/Store.h"
#include "platform/Message.h"
#include "platform/gui/AdvSpinEdit.h"
#include "platform/gui/HTMLComboBox.h"
#include "platform/gui/SpinEdit.h"
#include "runs/Run.h"
#include "ui/Guarded.h"
#include "ui/ReportActions.h"
#include "ui/Unit1.h"
#include "ui/journal/JournalSession.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QSignalBlocker>
#include <vector>

// Three entries on the context menu; nothing of the journal exists until one is used.
void TForm1::buildJournalEntries()
{
    // The entries are appended to the report's menu, so buildReport must have run first, as the
    // constructor's order ensures.
    QMenu* menu = report_->menu();
    menu->addSeparator();
    const auto add = [this, menu](const QString& text, const QKeySequence& keys, void (TForm1::*handler)()) {
        QAction* action = menu->addAction(text);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        onEvent(this, action, &QAction::triggered, handler);
        // The action is also added to the window itself, so its shortcut works while the menu is
        // closed, anywhere in this window.
        addAction(action);
        return action;
    };
    Zapiszwdzienniku1 = add(
        QStringLiteral("Zapisz w dzienniku…"), QKeySequence(Qt::CTRL | Qt::Key_D), &TForm1::Zapiszwdzienniku1Click);
    Dziennikprzebiegow1 = add(
        QStringLiteral("Dziennik przebiegów…"), QKeySequence(Qt::CTRL | Qt::Key_J), &TForm1::Dziennikprzebiegow1Click);
    // An empty key sequence gives the settings entry no shortcut.
    Ustawieniadziennika1
        = add(QStringLiteral("Ustawienia dziennika…"), QKeySequence(), &TForm1::Ustawieniadziennika1Click);
}

journalui::JournalSession& TForm1::journal()
{
    // The default session is created only on first use; a session passed to setJournal beforehand
    // takes its place.
    if (!journal_)
        setJournal(std::make_unique<journalui::JournalSession>(this, journalui::defaultBackend()));
    return *journal_;
}

void TForm1::setJournal(std::unique_ptr<journalui::JournalSession> session)
{
    // Replacing a session destroys the previous one, and each new session gets its own runOpened
    // connection.
    journal_ = std::move(session);
    connect(journal_.get(), &journalui::JournalSession::runOpened, this,
        [this](const journal::StoredRun& run) { guarded([this, &run] { showRun(run); }); });
}

void TForm1::Zapiszwdzienniku1Click()
{
    // Only a complete recalculation is kept, as only one is reported.
    if (!lastRun_) {
        platform::ShowMessage(ReportActions::incompleteMessage());
        return;
    }
    // The inputs saved are those of the last run that completed, not whatever the fields hold now.
    journal().saveRun(*lastRun_);
}

void TForm1::Dziennikprzebiegow1Click()
{
    journal().showJournal();
}

void TForm1::Ustawieniadziennika1Click()
{
    journal().showSettings();
}

void TForm1::showRun(const journal::StoredRun& stored)
{
    // Pairs each spin edit with the stored input it receives, in the field order declared in
    // Unit1.h.
    const recalculation::Inputs& in = stored.run.inputs;
    const std::pair<platform::TSpinEdit*, std::int32_t> fields[]
        = { { SpinEdit1, in.orderedMinutes }, { SpinEdit2, in.plannedMinutes }, { SpinEdit3, in.changeoverMinutes },
              { SpinEdit4, in.quantity }, { SpinEdit5, in.unplannedMinutes }, { SpinEdit6, in.breakdownMinutes },
              { SpinEdit7, in.workingMinutes }, { SpinEdit8, in.rejects }, { SpinEdit9, in.normativeMinutes },
              { SpinEdit10, in.piecesPerCycle }, { SpinEdit11, in.breakdownCount } };
    {
        // Every field is written first, quietly, so the window recalculates once, below.
        std::vector<QSignalBlocker> quiet;
        // The blockers live in this block and are released at its end, so signals are restored
        // before the single Przelicz below.
        for (const auto& [field, value] : fields)
            quiet.emplace_back(field);
        quiet.emplace_back(HTMLComboBox1);
        quiet.emplace_back(CheckBox1);
        quiet.emplace_back(AdvSpinEdit1);
        for (const auto& [field, value] : fields)
            field->setText(QString::number(value));
        HTMLComboBox1->setItemIndex(in.changeoverMode);
        CheckBox1->setChecked(in.omitTimeBase);
        // The cycle time as it was shown; its value where this locale reads the text otherwise.
        AdvSpinEdit1->setText(in.cycleText);
        // The numeric value is set only when the parsed text disagrees with the stored seconds.
        if (AdvSpinEdit1->value() != in.cycleSeconds)
            AdvSpinEdit1->setValue(in.cycleSeconds);
    }
    Przelicz();
    // The message is also shown when the recalculation left no complete run; otherwise the results
    // are recomputed from the new inputs and compared with those stored.
    if (!lastRun_ || runs::compute(*lastRun_) != stored.run.results)
        platform::ShowMessage(QStringLiteral(
            "Wyniki przeliczone teraz różnią się od zapisanych w dzienniku dla tego przebiegu (zapisanego przez inną "
            "wersję programu albo przy innych ustawieniach regionalnych)."));
    // Raises and activates the window only when another window has focus, so the restored run is
    // seen.
    if (!isActiveWindow()) {
        raise();
        activateWindow();
    }
}
