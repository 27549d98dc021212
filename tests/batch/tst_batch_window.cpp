// A few hundred runs typed into the window's fields and the same texts given to the
// program's batch mode: the window reads the same inputs and shows the same texts.
#include "platform/Message.h"
#include "platform/NumberFormat.h"
#include "platform/gui/AdvSpinEdit.h"
#include "platform/gui/HTMLComboBox.h"
#include "platform/gui/HTMLabel.h"
#include "platform/gui/PictureControl.h"
#include "platform/gui/SmoothGauge.h"
#include "platform/gui/SpinEdit.h"
#include "runs/Columns.h"
#include "runs/Csv.h"
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <memory>

using namespace runs;

namespace {

void retype(QWidget* field, const QString& text)
{
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// What the window shows after one typed run.
struct Shown {
    std::optional<recalculation::Inputs> read;
    QString consistency;
    QString breakdowns;
    QString reserve;
    double oee = 0;
    QString chart;
};

QStringList cellsOf(const QString& line)
{
    CsvCells cells;
    if (!cells.split(line, u';').isEmpty())
        return {};
    QStringList list;
    for (qsizetype i = 0; i < cells.size(); ++i)
        list << cells.at(i).toString();
    return list;
}

float readFloat(const QString& cell)
{
    return QLocale::c().toFloat(QString(cell).replace(u',', u'.'));
}

} // namespace

class TestBatchWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland)); }
    void initialRunIsTheWindows();
    void typedRuns();

private:
    Shown type(TForm1& form, const QStringList& texts, int mode, bool omit);
};

void TestBatchWindow::initialRunIsTheWindows()
{
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.lastRun());
    QCOMPARE(*form.lastRun(), initialInputs());
}

// Cycle time first (its field waits for another change), then every whole-number field,
// the classification and the check box, as a user types them.
Shown TestBatchWindow::type(TForm1& form, const QStringList& texts, int mode, bool omit)
{
    retype(form.AdvSpinEdit1, texts.at(11));
    platform::TSpinEdit* fields[] = { form.SpinEdit1, form.SpinEdit2, form.SpinEdit3, form.SpinEdit5, form.SpinEdit6,
        form.SpinEdit7, form.SpinEdit9, form.SpinEdit8, form.SpinEdit4, form.SpinEdit10, form.SpinEdit11 };
    for (std::size_t i = 0; i < std::size(fields); ++i)
        retype(fields[i], texts.at(static_cast<qsizetype>(i)));
    form.HTMLComboBox1->setFocus(Qt::TabFocusReason);
    while (form.HTMLComboBox1->itemIndex() != mode)
        QTest::keyClick(form.HTMLComboBox1, form.HTMLComboBox1->itemIndex() < mode ? Qt::Key_Down : Qt::Key_Up);
    if (form.CheckBox1->isChecked() != omit) {
        form.CheckBox1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.CheckBox1, Qt::Key_Space);
    }
    // The last change may have been the classification's or none: one more keystroke in a
    // field that feeds no result recalculates with everything typed.
    retype(form.SpinEdit10, texts.at(9));
    return { form.lastRun(), form.Label12->text(), form.HTMLabel2->htmlText(), form.HTMLabel4->htmlText(),
        form.AdvSmoothGauge1->value(), form.Image1->accessibleDescription() };
}

void TestBatchWindow::typedRuns()
{
    constexpr int count = 300;
    QStringList messages;
    const platform::ScopedMessageHandler recorder([&](const QString& text) { messages << text; });
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    QRandomGenerator random(4242);
    auto minutes = [&](std::uint32_t bound) { return QString::number(random.bounded(bound)); };
    QString input;
    for (const Column& c : columnsOf(Part::Input))
        input += QString(c.name) + u';';
    input.chop(1);
    input += u'\n';
    std::vector<QStringList> typed;
    std::vector<Shown> shown;
    for (int i = 0; i < count; ++i) {
        const bool large = random.bounded(5) == 0;
        const std::uint32_t bound = large ? 10000000 : 600;
        QStringList texts { QString::number(100 + random.bounded(large ? 9999899u : 900u)), minutes(bound / 4),
            minutes(bound / 4), minutes(bound / 4), minutes(bound / 4), minutes(bound), minutes(bound / 8),
            minutes(large ? 10000000 : 500), minutes(large ? 10000000 : 20000), QString::number(1 + random.bounded(9)),
            QString::number(1 + random.bounded(large ? 9999999u : 20u)) };
        const std::uint32_t thousandths = 100 + random.bounded(large ? 999999000u : 20000u);
        QString cycle
            = QString::number(thousandths / 1000) + u',' + QString::number(thousandths % 1000).rightJustified(3, u'0');
        if (random.bounded(2))
            cycle.chop(1);
        texts << cycle;
        const int mode = static_cast<int>(random.bounded(3));
        const bool omit = random.bounded(2) == 1;
        shown.push_back(type(form, texts, mode, omit));
        QVERIFY2(shown.back().read, qPrintable(texts.join(u' ')));
        texts << QString::number(mode) << QString::number(omit ? 1 : 0);
        typed.push_back(texts);
        input += texts.join(u';') + u'\n';

        // The batch reads the typed texts as the window's fields read them.
        Run run = initialRun();
        int k = 0;
        for (const Column& c : columnsOf(Part::Input))
            QCOMPARE(c.read(texts.at(k++), run), QString());
        run.inputs.cycleText = shown.back().read->cycleText;
        QCOMPARE(*shown.back().read, run.inputs);
    }
    QCOMPARE(messages, QStringList());

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pl_PL.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(OEE_PROGRAM), { QStringLiteral("--batch") });
    p.write(input.toUtf8());
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    QCOMPARE(lines.size(), count + 2);
    const QStringList names = cellsOf(lines.at(0));
    auto cell
        = [&](const QStringList& cells, const char* name) { return cells.at(names.indexOf(QLatin1String(name))); };
    const platform::FormatSettings settings = platform::FormatSettings::current();
    for (int i = 0; i < count; ++i) {
        const QStringList cells = cellsOf(lines.at(i + 1));
        const Shown& s = shown[static_cast<std::size_t>(i)];
        QCOMPARE(cells.mid(0, 14), typed[static_cast<std::size_t>(i)]);
        QCOMPARE(
            cell(cells, "consistency"), QString(s.consistency).replace(QStringLiteral("\r\n"), QStringLiteral("; ")));
        QVERIFY(s.breakdowns.contains(QStringLiteral("<b>MTTR:</b> ") + cell(cells, "mttr") + QStringLiteral("<br>")));
        QVERIFY(s.breakdowns.endsWith(QStringLiteral("<b>MTBF:</b> ") + cell(cells, "mtbf")));
        QVERIFY(s.reserve.contains(QStringLiteral("Rezerwa:") + cell(cells, "reserve") + QStringLiteral("</font>")));
        QVERIFY(s.reserve.contains(
            QStringLiteral("Strata:") + cell(cells, "availability_loss") + QStringLiteral("</font>")));
        QVERIFY(s.reserve.contains(
            QStringLiteral("Strata:") + cell(cells, "utilisation_loss") + QStringLiteral("</font>")));
        QVERIFY(s.reserve.endsWith(QStringLiteral("\">") + cell(cells, "reject_recovery")));
        QCOMPARE(s.oee, double { readFloat(cell(cells, "oee_pct")) });
        QCOMPARE(cell(cells, "error"), QString());
        for (const auto& [tag, column] : { std::pair { "DOSTĘPNOŚĆ: ", "availability_pct" },
                 std::pair { "WYKORZYSTANIE: ", "utilisation_pct" }, std::pair { "JAKOŚĆ: ", "quality_pct" } }) {
            // The chart's bars show 0 to 100 %.
            const float value = readFloat(cell(cells, column));
            if (value < 0 || value > 100)
                continue;
            const QString text
                = QString::fromUtf8(tag) + platform::FormatFloat(QStringLiteral("#0.00%"), value, settings);
            QVERIFY2(s.chart.contains(text), qPrintable(text + QStringLiteral(" in ") + s.chart));
        }
    }
}

QTEST_MAIN(TestBatchWindow)
#include "tst_batch_window.moc"
