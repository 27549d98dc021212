/*
 * A small tool dialog for typing a duration as days, hours and minutes. The caller sets `start` in
 * seconds and calls Setup, which moves the dialog to the cursor and fills the three fields from
 * it. OK or an unmodified Enter turns the fields back into seconds in `wynik` and accepts the
 * dialog, while the small x button clears the fields. The black background is painted by hand and
 * shows as a thin frame around a gradient that lies under all the other widgets.
 */
#include "ui/UKP_DLL_D_TIMEC1.h"

#include "platform/gui/SpinEdit.h"
#include "platform/gui/XiButton.h"
#include "ui/AbGradient.h"
#include "ui/Fonts.h"
#include "ui/Glyphs.h"
#include "ui/Guarded.h"
#include "ui/TimeSplit.h"

#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

using namespace platform;

namespace {

// `spoken` is the field's name for a screen reader: the caption under it.
TSpinEdit* makeField(QWidget* parent, const char* name, const QString& spoken, int x, std::int32_t maximum)
{
    // Every field sits on the same row at y 24, 65 wide, and starts at 0 with a range from 0 to
    // `maximum`.
    auto* s = new TSpinEdit(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setAccessibleName(spoken);
    s->setGeometry(x, 24, 65, 26);
    s->setFont(arial(13));
    s->setRange(0, maximum);
    s->setValue(0);
    return s;
}

} // namespace

TKP_DLL_D_TIMEC1::TKP_DLL_D_TIMEC1(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KP_DLL_D_TIMEC1"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("KP_DLL_D_TIMEC1"));
    setFixedSize(234, 110);
    setFont(arial(12));

    AbGradient1 = new TAbGradient(this);
    AbGradient1->setObjectName(QStringLiteral("AbGradient1"));
    AbGradient1->setColors(0x80FFFF, 0x00D2D2); // #FFFF80 to #D2D200
    AbGradient1->setStyle(TGradientStyle::gsHorizontal1);

    // Hours and minutes accept up to 9999, not just up to 23 and 59; toSeconds adds them as they
    // stand, so 30 hours gives 108000 seconds.
    SpinEdit1 = makeField(this, "SpinEdit1", QStringLiteral("Dni"), 8, 99999);
    SpinEdit2 = makeField(this, "SpinEdit2", QStringLiteral("Godzin"), 80, 9999);
    SpinEdit3 = makeField(this, "SpinEdit3", QStringLiteral("Minut"), 152, 9999);

    // The spaces set the three captions under their fields.
    Label1 = new QLabel(QStringLiteral("Dni") + QString(18, u' ') + QStringLiteral("Godzin") + QString(11, u' ')
            + QStringLiteral("Minut"),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->move(8, 52);
    Label1->adjustSize();

    XiButton1 = new TXiButton(this);
    XiButton1->setObjectName(QStringLiteral("XiButton1"));
    XiButton1->setGeometry(8, 70, 105, 30);
    XiButton1->setText(QStringLiteral("OK"));
    XiButton1->setFont(arial(15));
    XiButton1->setGlyph(glyphs::checkMark());
    XiButton1->setColorScheme(TColorScheme::csNeoDesert);
    XiButton1->setDrawFocusRect(true);
    // Click focus keeps the buttons out of the Tab order, so Tab moves only between the fields.
    XiButton1->setFocusPolicy(Qt::ClickFocus);
    onEvent(this, XiButton1, &TXiButton::clicked, &TKP_DLL_D_TIMEC1::XiButton1Click);

    XiButton2 = new TXiButton(this);
    XiButton2->setObjectName(QStringLiteral("XiButton2"));
    XiButton2->setGeometry(200, 70, 17, 17);
    XiButton2->setText(QStringLiteral("x"));
    XiButton2->setAccessibleName(QStringLiteral("Wyczyść"));
    XiButton2->setColorScheme(TColorScheme::csNeoRose);
    XiButton2->setFocusPolicy(Qt::ClickFocus);
    onEvent(this, XiButton2, &TXiButton::clicked, &TKP_DLL_D_TIMEC1::XiButton2Click);

    // The gradient lies under everything else.
    AbGradient1->lower();
    // FormCreate runs last because it sizes and styles widgets that must already exist.
    FormCreate();
}

void TKP_DLL_D_TIMEC1::FormCreate()
{
    // The gradient is inset by 2 pixels on each side, leaving the background visible as the frame.
    AbGradient1->setGeometry(2, 2, width() - 4, height() - 4);
    for (TSpinEdit* s : { SpinEdit1, SpinEdit2, SpinEdit3 })
        s->setFlat(true);
    // The black background shows as a 2-pixel frame around the gradient.
    background_ = Qt::black;
    update();
    QPalette text = Label1->palette();
    text.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(text);
}

// The background is painted here rather than through the palette, which the fields and
// buttons would inherit.
void TKP_DLL_D_TIMEC1::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), background_);
}

void TKP_DLL_D_TIMEC1::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only Return or Enter with no modifier, apart from the keypad one, confirms. Every other key,
    // including Escape, goes to QDialog's own handling.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        guarded([this] { XiButton1Click(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

// `start` has to be set before the call; seconds under a full minute are not shown.
void TKP_DLL_D_TIMEC1::Setup()
{
    move(QCursor::pos());
    const TimeSplit t = TimeSplit::fromSeconds(start);
    SpinEdit3->setValue(t.minutes);
    SpinEdit2->setValue(t.hours);
    SpinEdit1->setValue(t.days);
}

void TKP_DLL_D_TIMEC1::XiButton1Click()
{
    // The fields are read in days, hours, minutes order, matching TimeSplit's members.
    wynik = TimeSplit { SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value() }.toSeconds();
    accept();
}

void TKP_DLL_D_TIMEC1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The keyboard comes along, into the days field, even where no window manager moves it.
    activateWindow();
    SpinEdit1->setFocus(Qt::ActiveWindowFocusReason);
}

void TKP_DLL_D_TIMEC1::XiButton2Click()
{
    // Clears the fields but leaves the dialog open and `wynik` unchanged.
    for (TSpinEdit* s : { SpinEdit1, SpinEdit2, SpinEdit3 })
        s->setValue(0);
}
