/*
 * A combo box whose items are mark-up strings. A delegate lays out and paints each list row with
 * the markup module, and paintEvent paints the current item the same way inside its own frame and
 * arrow button. A proxy style opens the list below the box. setItems and setItemIndex raise
 * silent_ while they work, so only the user's picks emit changed(), and that signal runs under
 * guarded(). showPopup then trims the list window to the size given by setDropDownSize.
 */
#include "platform/gui/HTMLComboBox.h"

#include "platform/gui/Accessibility.h"
#include "platform/gui/ErrorHandler.h"
#include "platform/gui/HtmlMarkup.h"

#include <QAbstractItemView>
#include <QLinearGradient>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>

namespace platform {

namespace {

// Horizontal padding before the text, used both in list rows and in the closed box.
constexpr int textMargin = 4;
// Width of the drop-down button at the right edge; sizeHint and paintEvent both reserve it.
constexpr int arrowWidth = 17;

markup::Options optionsFor(const QWidget* widget, const QFont& font)
{
    // Text takes the widget's Text colour, links are plain blue and the line spacing is 0.
    return { font, widget->palette().color(QPalette::Text), QColor(0, 0, 255), 0 };
}

// Draws each item's mark-up; the selected row gets a light highlight so the item's own
// colours stay legible.
class MarkupDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        // Hover counts as selection, so the row under the mouse gets the highlight too.
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        painter->fillRect(option.rect, selected ? QColor(0xCC, 0xE4, 0xFA) : option.palette.color(QPalette::Base));
        const markup::Layout layout
            = markup::layOut(index.data(Qt::DisplayRole).toString(), optionsFor(option.widget, option.font));
        // Centres the text vertically in the row; e.g. a 22-pixel row and a 16-pixel text start 3
        // pixels down.
        const QPoint origin(
            option.rect.left() + textMargin, option.rect.top() + (option.rect.height() - layout.size.height()) / 2);
        // Clipped to the row so that a text wider than the list cannot paint outside it.
        painter->setClipRect(option.rect);
        markup::paint(*painter, layout, origin);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const markup::Layout layout
            = markup::layOut(index.data(Qt::DisplayRole).toString(), optionsFor(option.widget, option.font));
        // Six pixels of height, three above and three below the centred text.
        return { layout.size.width() + 2 * textMargin, layout.size.height() + 6 };
    }
};

// The list drops below the box instead of opening over it around the current item.
class PopupBelowStyle : public QProxyStyle {
public:
    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        // Answering 0 to this hint stops the style from placing the list over the box around the
        // current item.
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

THTMLComboBox::THTMLComboBox(QWidget* parent)
    : QComboBox(parent)
{
    accessibility::install();
    // The style is parented to the box so it is deleted with it, because setStyle does not take
    // ownership.
    auto* style = new PopupBelowStyle;
    style->setParent(this);
    setStyle(style);
    setItemDelegate(new MarkupDelegate(this));
    // currentIndexChanged fires for user picks and for programmatic changes alike; silent_ lets
    // the setters hold back changed(), and guarded() keeps a throwing slot from unwinding through
    // Qt's frames.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!silent_)
            guarded([this] { Q_EMIT changed(); });
    });
}

void THTMLComboBox::setItems(const QStringList& markups)
{
    // clear() and addItems() move the current index and so emit currentIndexChanged; silent_ keeps
    // those from reaching changed().
    silent_ = true;
    clear();
    addItems(markups);
    // The list read aloud says each item's words, not its mark-up.
    for (int i = 0; i < count(); ++i)
        setItemData(i, markup::plainText(itemText(i)), Qt::AccessibleTextRole);
    silent_ = false;
}

QStringList THTMLComboBox::items() const
{
    // Returns the raw mark-up of each item, not its plain text.
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

void THTMLComboBox::setItemIndex(int index)
{
    silent_ = true;
    setCurrentIndex(index);
    silent_ = false;
}

void THTMLComboBox::setDropDownSize(int width, int height)
{
    // Negative sizes become 0, which showPopup reads as keeping the list's own size in that
    // direction.
    dropWidth_ = std::max(0, width);
    dropHeight_ = std::max(0, height);
}

void THTMLComboBox::showPopup()
{
    QComboBox::showPopup();
    // The list sits in its own top-level popup window; when the view's window is this box or its
    // window, there is no separate popup to resize.
    QWidget* popup = view()->window();
    if (popup == this || popup == window())
        return;
    QSize size = popup->size();
    // Width is replaced outright, while height can only shrink: with dropHeight_ 200 a 120-pixel
    // list stays at 120.
    if (dropWidth_ > 0)
        size.setWidth(dropWidth_);
    if (dropHeight_ > 0)
        size.setHeight(std::min(size.height(), dropHeight_));
    popup->resize(size);
}

QSize THTMLComboBox::sizeHint() const
{
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, markup::layOut(itemText(i), optionsFor(this, font())).size.width());
    // Widest item's mark-up width plus both margins, the arrow and 3 pixels for the frame and
    // separator line; the height follows the font, not the mark-up.
    return { widest + 2 * textMargin + arrowWidth + 3, fontMetrics().height() + 6 };
}

QSize THTMLComboBox::minimumSizeHint() const
{
    // Same as sizeHint, so a layout never squeezes the box below its widest item.
    return sizeHint();
}

QRect THTMLComboBox::arrowRect() const
{
    // Inside the 1-pixel frame at the right edge, spanning the full height less the top and bottom
    // frame lines.
    return QRect(width() - arrowWidth - 1, 1, arrowWidth, height() - 2);
}

// Drawn like an edit field so that the Base colour of the palette is the box's colour.
void THTMLComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A disabled box takes its colours from the Disabled group.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.fillRect(rect(), palette().color(group, QPalette::Base));

    const QRect button = arrowRect();
    QLinearGradient face(button.topLeft(), button.bottomLeft());
    face.setColorAt(0, QColor(0xFA, 0xFC, 0xFF));
    face.setColorAt(1, QColor(0xDA, 0xE3, 0xEE));
    painter.fillRect(button, face);
    painter.setPen(QColor(0xA9, 0xB7, 0xC6));
    // Separator line one pixel left of the button.
    painter.drawLine(button.topLeft() - QPoint(1, 0), button.bottomLeft() - QPoint(1, 0));
    QStyleOption arrow;
    arrow.initFrom(this);
    // The arrow is drawn 3 pixels in from each side of the button.
    arrow.rect = button.adjusted(3, 0, -3, 0);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);

    painter.setPen(palette().color(group, QPalette::Shadow));
    // Shrunk by one because an aliased drawRect with a 1-pixel pen covers one pixel more than the
    // rectangle's width and height.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    // The text field: inside the frame and ending one pixel before the separator line.
    const QRect field = rect().adjusted(1, 1, -arrowWidth - 2, -1);
    // Focus fills the field, inset one more pixel, with the same light blue as a selected list
    // row.
    if (hasFocus())
        painter.fillRect(field.adjusted(1, 1, -1, -1), QColor(0xCC, 0xE4, 0xFA));
    const markup::Layout layout = markup::layOut(currentText(), optionsFor(this, font()));
    // Clipped so that a long item never paints over the arrow button.
    painter.setClipRect(field);
    // field.left() is 1, so the text lands at x = 4, the same offset the list rows use.
    markup::paint(painter, layout,
        QPoint(field.left() + textMargin - 1, field.top() + (field.height() - layout.size.height()) / 2));
}

} // namespace platform
