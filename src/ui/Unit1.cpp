/*
 * Builds the calculator window from the unit1layout tables and wires each control to the handler
 * that recalculates or edits it. The constructor creates frames, inputs, the classification list,
 * the quantity group, the results and the status bar in that order, because widgets created later
 * are stacked above earlier ones. Tab order and accessible names are then derived from the same
 * tables, so they need every control to exist already. Every change to a minute or count field,
 * the check box or the list calls Przelicz. Each "..." button finds its paired field by name and
 * hands it to TimeToSpin. The first results are computed once, guarded by `first`, when the window
 * is first shown or activated.
 */
#include "ui/Unit1.h"

#include "platform/gui/AdvSpinEdit.h"
#include "platform/gui/ErrorHandler.h"
#include "platform/gui/HTMLComboBox.h"
#include "platform/gui/HTMLabel.h"
#include "platform/gui/OfficeStatusBar.h"
#include "platform/gui/PictureControl.h"
#include "platform/gui/Shape.h"
#include "platform/gui/SmoothGauge.h"
#include "platform/gui/SpinEdit.h"
#include "platform/gui/XiButton.h"
#include "ui/AppInfo.h"
#include "ui/FirstFrame.h"
#include "ui/Fonts.h"
#include "ui/Glyphs.h"
#include "ui/Guarded.h"
#include "ui/LabelFit.h"
#include "ui/ReportActions.h"
#include "ui/Unit1Layout.h"
#include "ui/journal/JournalSession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <type_traits>
#include <vector>

using namespace platform;

namespace {

// Sets only the Base and Button roles, so the edit area and the buttons take the colour while the
// Window role stays the window's white.
void setBackground(QWidget* w, QRgb rgb)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, QColor(rgb));
    p.setColor(QPalette::Button, QColor(rgb));
    w->setPalette(p);
}

// Gives every XiButton the same look; it connects nothing, so each caller wires its own click
// handler.
TXiButton* makeButton(QWidget* parent, const char* name, const QRect& rect, const QString& caption)
{
    auto* b = new TXiButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(rect);
    b->setText(caption);
    b->setColorScheme(TColorScheme::csNeoSky);
    b->setHotTrack(true);
    b->setDrawFocusRect(false);
    b->setSpacing(4);
    return b;
}

// Places the label by its top-left corner only, using the given Arial pixel size and line spacing.
THTMLabel* makeHtmlLabel(QWidget* parent, const char* name, QPoint pos, int pixelSize, int lineSpacing)
{
    auto* l = new THTMLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(arial(pixelSize));
    l->setLineSpacing(lineSpacing);
    l->move(pos);
    l->setHtmlText(QString::fromLatin1(name)); // placeholder until the first recalculation
    return l;
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    // Styled background is off and auto-fill is on, so the white Window colour set below paints
    // the whole client area.
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setFont(arial(12));
    // The size must be set before buildControls, because placeStatusBar reads height() and width()
    // while the bar is being built.
    resize(unit1layout::clientSize);
    // Must run before buildResults, which checks firstFrame_ to prepare the dial's first paint.
    startFirstFramePictures();

    buildControls();
    buildReport();
    buildJournalEntries();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::buildControls()
{
    // Frames first, so that the controls inside them are stacked above.
    Shape2 = new TShape(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(348, 144, 365, 95);
    Shape1 = new TShape(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(778, 67, 179, 184);

    Image1 = new TImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(unit1layout::chartRect);

    buildInputs();
    buildClassification();
    buildQuantityGroup();
    buildResults();
    buildStatusBar();
    // Both steps look controls up by name with findChild, so they can only run after every control
    // has been created.
    applyTabOrder();
    applyAccessibleNames();
}

void TForm1::buildInputs()
{
    // For right-aligned rows, fitToText supplies the height and the row supplies the width. For
    // example, Label3 at x 28 with width 150 ends at x 178, just left of SpinEdit2 at x 196.
    for (const auto& row : unit1layout::labelRows) {
        auto* l = new QLabel(QString::fromUtf16(row.text), this);
        l->setObjectName(QString::fromLatin1(row.name));
        l->setFont(arial(row.pixelSize, false, row.underline));
        fitToText(*l);
        if (row.width > 0) {
            l->setAlignment(Qt::AlignRight | Qt::AlignTop);
            l->setGeometry(row.pos.x(), row.pos.y(), row.width, l->height());
        } else {
            l->move(row.pos);
        }
    }

    // Pointer i receives the widget built from spinRows[i]. The static_assert checks only the
    // count, so this array's order must follow the table's order.
    TSpinEdit** fields[] = { &SpinEdit1, &SpinEdit2, &SpinEdit3, &SpinEdit4, &SpinEdit5, &SpinEdit6, &SpinEdit7,
        &SpinEdit8, &SpinEdit9, &SpinEdit10, &SpinEdit11 };
    static_assert(std::extent_v<decltype(fields)> == std::size(unit1layout::spinRows));
    for (size_t i = 0; i < std::size(unit1layout::spinRows); ++i) {
        const auto& row = unit1layout::spinRows[i];
        auto* s = new TSpinEdit(this);
        s->setObjectName(QString::fromLatin1(row.name));
        s->setGeometry(row.rect);
        s->setFlat(true);
        // The minimum comes from the row (1 for SpinEdit11, 0 for the rest); the maximum of
        // 9999999 is shared by all.
        s->setRange(row.minimum, unit1layout::spinMaximum);
        s->setIncrement(1);
        s->setValue(row.value);
        setBackground(s, row.rgb);
        // All eleven fields, counts included, share one change handler, which recalculates.
        onEvent(this, s, &TSpinEdit::changed, &TForm1::SpinEdit1Change);
        *fields[i] = s;
    }

    // Both arrays run parallel to timeButtonRows and are indexed by the same i. As above, only the
    // count is checked by the static_assert.
    void (TForm1::*timeHandlers[])() = { &TForm1::XiButton1Click, &TForm1::XiButton3Click, &TForm1::XiButton4Click,
        &TForm1::XiButton6Click, &TForm1::XiButton7Click, &TForm1::XiButton8Click, &TForm1::XiButton10Click };
    TXiButton** timeButtons[] = { &XiButton1, &XiButton3, &XiButton4, &XiButton6, &XiButton7, &XiButton8, &XiButton10 };
    static_assert(std::extent_v<decltype(timeHandlers)> == std::size(unit1layout::timeButtonRows));
    static_assert(std::extent_v<decltype(timeButtons)> == std::size(unit1layout::timeButtonRows));
    for (size_t i = 0; i < std::size(unit1layout::timeButtonRows); ++i) {
        const auto& row = unit1layout::timeButtonRows[i];
        TXiButton* b = makeButton(this, row.name, row.rect, QStringLiteral("..."));
        onEvent(this, b, &TXiButton::clicked, timeHandlers[i]);
        *timeButtons[i] = b;
    }

    // The dashes are shown in bold red until Przelicz writes the consistency line.
    Label12 = new QLabel(QStringLiteral("--------"), this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setFont(arial(12, true));
    QPalette red = Label12->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label12->setPalette(red);
    Label12->move(16, 268);
    fitToText(*Label12);

    CheckBox1 = new QCheckBox(QString::fromUtf16(unit1layout::omitTimeBaseCaption), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(14, 310, 249, 17);
    // Toggling the check box reuses the fields' change handler, so it also recalculates.
    onEvent(this, CheckBox1, &QCheckBox::toggled, &TForm1::SpinEdit1Change);
}

void TForm1::buildClassification()
{
    // The item index is the model's changeover mode; the initial value 2 selects the third item,
    // the loss above the normative time.
    HTMLComboBox1 = new THTMLComboBox(this);
    HTMLComboBox1->setObjectName(QStringLiteral("HTMLComboBox1"));
    HTMLComboBox1->setGeometry(348, 89, 289, 22);
    HTMLComboBox1->setFont(arial(13));
    QStringList items;
    for (const char16_t* item : unit1layout::changeoverItems)
        items << QString::fromUtf16(item);
    HTMLComboBox1->setItems(items);
    HTMLComboBox1->setItemIndex(unit1layout::changeoverModeInitial);
    HTMLComboBox1->setDropDownSize(289, 80);
    setBackground(HTMLComboBox1, 0xF0F8FF);
    onEvent(this, HTMLComboBox1, &THTMLComboBox::changed, &TForm1::HTMLComboBox1Change);
}

void TForm1::buildQuantityGroup()
{
    // The cycle time is fractional: it keeps 2 decimals, steps by 0.1 between 0.1 and 999999, and
    // starts at 2.0.
    AdvSpinEdit1 = new TAdvSpinEdit(this);
    AdvSpinEdit1->setObjectName(QStringLiteral("AdvSpinEdit1"));
    AdvSpinEdit1->setGeometry(619, 209, 77, 24);
    AdvSpinEdit1->setFlat(true);
    AdvSpinEdit1->setPrecision(unit1layout::cycleDecimals);
    AdvSpinEdit1->setRange(0.1, 999999.0);
    AdvSpinEdit1->setIncrement(0.1);
    AdvSpinEdit1->setValue(unit1layout::cycleSecondsInitial);
    setBackground(AdvSpinEdit1, 0xFFCEB7);

    // This button calls its solver directly; XiButton11 below has no click handler here and is
    // given PopupMenu1 to offer its two solvers instead.
    XiButton2 = makeButton(this, "XiButton2", { 322, 174, 74, 24 }, QStringLiteral("Przelicz"));
    XiButton2->setGlyph(glyphs::doubleChevron(true));
    XiButton2->setGlyphLayout(TButtonLayout::blGlyphLeft);
    onEvent(this, XiButton2, &TXiButton::clicked, &TForm1::XiButton2Click);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Czaspracynailoprzyaktualnejkrotnociiczasiecyklu1
        = PopupMenu1->addAction(QStringLiteral("Czas pracy na ilość przy aktualnej krotności i czasie cyklu"));
    Czaspracynaczascykluprzyaktualnejilociikrotnoci1
        = PopupMenu1->addAction(QStringLiteral("Czas pracy na czas cyklu przy aktualnej ilości i krotności"));
    onEvent(this, Czaspracynailoprzyaktualnejkrotnociiczasiecyklu1, &QAction::triggered,
        &TForm1::Czaspracynailoprzyaktualnejkrotnociiczasiecyklu1Click);
    onEvent(this, Czaspracynaczascykluprzyaktualnejilociikrotnoci1, &QAction::triggered,
        &TForm1::Czaspracynaczascykluprzyaktualnejilociikrotnoci1Click);

    XiButton11 = makeButton(this, "XiButton11", { 322, 204, 74, 24 }, QStringLiteral("Przelicz"));
    XiButton11->setGlyph(glyphs::doubleChevron(false));
    XiButton11->setGlyphLayout(TButtonLayout::blGlyphRight);
    XiButton11->setPopupMenu(PopupMenu1);
    XiButton11->setPopUpGo(true);
}

void TForm1::buildResults()
{
    // Its text is static, so the placeholder is replaced at once. HTMLabel2, made next, keeps its
    // placeholder until a recalculation.
    HTMLabel3 = makeHtmlLabel(this, "HTMLabel3", { 681, 8 }, 15, 0);
    HTMLabel3->setHtmlText(QStringLiteral("Artykuł  <A href=\"") + appinfo::articleAddress
        + QStringLiteral("\">Wskaźnik OEE - Teoria i praktyka </A>"));
    HTMLabel2 = makeHtmlLabel(this, "HTMLabel2", { 788, 123 }, 12, 0);

    // The labels and the dial over the chart are created after it and so drawn above it.
    AdvSmoothGauge1 = new TAdvSmoothGauge(this);
    AdvSmoothGauge1->setObjectName(QStringLiteral("AdvSmoothGauge1"));
    AdvSmoothGauge1->setGeometry(unit1layout::dialRect);
    AdvSmoothGauge1->setFace(firstframe::oeeDial());
    // Without first-frame pictures the dial is painted normally, with no prepared first frame.
    if (firstFrame_)
        AdvSmoothGauge1->prepareFirstPaint(firstFrame_->dial());
    // TabFocus makes the dial reachable by keyboard, and so by a screen reader, without taking
    // focus on a click.
    AdvSmoothGauge1->setFocusPolicy(Qt::TabFocus);

    HTMLabel4 = makeHtmlLabel(this, "HTMLabel4", { 28, 484 }, 15, 2);
    HTMLabel1 = makeHtmlLabel(this, "HTMLabel1", { 28, 580 }, 12, 2);
}

void TForm1::buildStatusBar()
{
    AdvOfficeStatusBar1 = new TAdvOfficeStatusBar(this);
    AdvOfficeStatusBar1->setObjectName(QStringLiteral("AdvOfficeStatusBar1"));
    AdvOfficeStatusBar1->setBarStyle(TAdvOfficeStatusBar::Style::Obsidian);
    // Panel widths are 648, 55 and 50, with the rest going to the last panel: 971 − 648 − 55 − 50
    // = 218 pixels. The third panel has no text.
    AdvOfficeStatusBar1->addPanel(648,
        QStringLiteral("Zobacz także <b>") + appinfo::otherProductName
            + QStringLiteral("</b> – planowanie obsady zmian produkcyjnych: <A href=\"") + appinfo::otherProductAddress
            + QStringLiteral("\">strona programu</A>"));
    AdvOfficeStatusBar1->addPanel(55, appinfo::version);
    AdvOfficeStatusBar1->addPanel(50);
    AdvOfficeStatusBar1->addPanel(unit1layout::clientSize.width() - 648 - 55 - 50,
        QStringLiteral("<A href=\"") + appinfo::webSite + QStringLiteral("\">") + appinfo::webSiteShown
            + QStringLiteral("</A>"));
    placeStatusBar();
}

// The controls keep their positions; the status bar stays on the bottom edge across the
// whole width.
void TForm1::placeStatusBar()
{
    // At the initial height of 677 the bar lies at y = 677 − 19 = 658 and spans the full width.
    AdvOfficeStatusBar1->setGeometry(0, height() - unit1layout::statusBarHeight, width(), unit1layout::statusBarHeight);
}

void TForm1::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The bar is null until buildStatusBar runs, and the constructor resizes the window before
    // that.
    if (AdvOfficeStatusBar1)
        placeStatusBar();
}

void TForm1::applyTabOrder()
{
    // Each control is paired with its tab number from the tables or from the literal list below.
    // Only the order of the numbers matters: values must be distinct, and gaps such as 23 and 24
    // are harmless.
    std::vector<std::pair<int, QWidget*>> order;
    for (size_t i = 0; i < std::size(unit1layout::spinRows); ++i)
        order.emplace_back(
            unit1layout::spinRows[i].tab, findChild<TSpinEdit*>(QString::fromLatin1(unit1layout::spinRows[i].name)));
    for (const auto& row : unit1layout::timeButtonRows)
        order.emplace_back(row.tab, findChild<TXiButton*>(QString::fromLatin1(row.name)));
    order.insert(order.end(),
        { { 2, XiButton2 }, { 4, HTMLComboBox1 }, { 17, XiButton11 }, { 19, CheckBox1 }, { 20, AdvSpinEdit1 },
            { 22, AdvSmoothGauge1 } });
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Chains each control to the next in ascending tab order, from SpinEdit1 (0) to SpinEdit11
    // (25).
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1].second, order[i].second);
}

// The minute field a "..." button edits, as the layout table pairs them.
platform::TSpinEdit* TForm1::timeFieldOf(const QObject* button) const
{
    for (const auto& row : unit1layout::timeButtonRows) {
        // Matches on the object name that makeButton set from the same row. A button missing from
        // the table yields null.
        if (button->objectName() == QLatin1String(row.name))
            return findChild<TSpinEdit*>(QString::fromLatin1(row.field));
    }
    return nullptr;
}

// The name a screen reader says for a field: the label beside it, or the one given.
QString TForm1::fieldName(const char* field) const
{
    for (const auto& row : unit1layout::fieldLabelRows) {
        // A field with a label row takes the label's text. Any other field falls back to the
        // accessible name set by applyAccessibleNames.
        if (qstrcmp(row.field, field) == 0)
            return label(row.label)->text();
    }
    return findChild<QWidget*>(QString::fromLatin1(field))->accessibleName();
}

void TForm1::applyAccessibleNames()
{
    // Each label becomes its field's buddy, which gives the field its screen-reader name.
    for (const auto& row : unit1layout::fieldLabelRows)
        label(row.label)->setBuddy(findChild<QWidget*>(QString::fromLatin1(row.field)));
    for (const auto& row : unit1layout::accessibleNameRows) {
        QWidget* control = findChild<QWidget*>(QString::fromLatin1(row.control));
        // A null entry leaves that property untouched; Label12, for example, gets only a
        // description.
        if (row.name)
            control->setAccessibleName(QString::fromUtf16(row.name));
        if (row.description)
            control->setAccessibleDescription(QString::fromUtf16(row.description));
    }
    // Must follow the loop above: XiButton10's field, SpinEdit9, has no label and is named only
    // there. Its button name is therefore that name followed by the suffix.
    for (const auto& row : unit1layout::timeButtonRows)
        findChild<QWidget*>(QString::fromLatin1(row.name))
            ->setAccessibleName(fieldName(row.field) + QString::fromUtf16(unit1layout::timeButtonNameSuffix));
}

QLabel* TForm1::label(const char* name) const
{
    // Direct children are enough because every plain label is created with the window itself as
    // parent.
    return findChild<QLabel*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

bool TForm1::event(QEvent* e)
{
    // The first results are worked out as the window is first shown, before its first paint,
    // so that its first frame shows them rather than the placeholders; a window manager that
    // does not activate new windows makes no difference. Activation then finds them done.
    if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate)
        guarded([this] { FormActivate(); });
    // Passing the event on keeps Qt's normal handling of Show and activation.
    return QWidget::event(e);
}

// Sets both the application title and the window caption from appinfo.
void TForm1::FormCreate()
{
    TApplication::setTitle(appinfo::applicationTitle());
    setWindowTitle(appinfo::windowCaption());
}

void TForm1::FormActivate()
{
    // After the first Show or WindowActivate, later activations return here at once; the flag is
    // set before Przelicz runs.
    if (first)
        return;
    first = true;
    Przelicz();
}

// Shared by all eleven spin edits and the check box; every change recomputes all results.
void TForm1::SpinEdit1Change()
{
    Przelicz();
}
void TForm1::HTMLComboBox1Change()
{
    Przelicz();
}
// Each "..." handler passes its own button, and the table picks the field. For example, XiButton6
// edits SpinEdit5, not SpinEdit6.
void TForm1::XiButton1Click()
{
    TimeToSpin(timeFieldOf(XiButton1));
}
void TForm1::XiButton3Click()
{
    TimeToSpin(timeFieldOf(XiButton3));
}
void TForm1::XiButton4Click()
{
    TimeToSpin(timeFieldOf(XiButton4));
}
void TForm1::XiButton6Click()
{
    TimeToSpin(timeFieldOf(XiButton6));
}
void TForm1::XiButton7Click()
{
    TimeToSpin(timeFieldOf(XiButton7));
}
void TForm1::XiButton8Click()
{
    TimeToSpin(timeFieldOf(XiButton8));
}
void TForm1::XiButton10Click()
{
    TimeToSpin(timeFieldOf(XiButton10));
}
