/*
 * Gives Qt's accessibility layer interfaces for the program's own widgets and routes accessibility
 * events. install registers factory once. factory answers only for an object's most derived class
 * and picks the interface by qobject_cast in a fixed order. Spin edits and the gauge report
 * numbers through the value interface, and the button and the combo box offer actions. Labels and
 * the status bar built on LinkWidget show their text parts and links as PieceInterface children;
 * each is made on first request, registered with QAccessible and kept by id in its owner's map.
 * notify sends events to an installed listener hook when there is one, else to QAccessible.
 */
#include "platform/gui/Accessibility.h"

#include "platform/NumberFormat.h"
#include "platform/gui/AdvSpinEdit.h"
#include "platform/gui/HTMLComboBox.h"
#include "platform/gui/HtmlMarkup.h"
#include "platform/gui/LinkWidget.h"
#include "platform/gui/OfficeStatusBar.h"
#include "platform/gui/PictureControl.h"
#include "platform/gui/SmoothGauge.h"
#include "platform/gui/SpinEdit.h"
#include "platform/gui/XiButton.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <map>

namespace platform::accessibility {

namespace {

// Our widgets' own words come first: the name the window gives, else the one a widget
// shows; QAccessibleWidget adds the text of a label that is the widget's buddy.
QString givenName(const QAccessibleWidget& iface)
{
    // The qualified call skips this class's overrides, so an override of text(Name) can use it
    // without calling itself.
    return iface.QAccessibleWidget::text(QAccessible::Name);
}

// A widget with a number to read.
class ValueWidgetInterface : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    using QAccessibleWidget::QAccessibleWidget;

    // Adds only the value interface; every other kind is left to QAccessibleWidget.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
};

// The two spin edits: the name is the label beside the field, the value its number.
class SpinEditInterface : public ValueWidgetInterface {
public:
    explicit SpinEditInterface(SpinEditBase* edit)
        : ValueWidgetInterface(edit, QAccessible::SpinBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !edit()->isReadOnly();
        s.focused = edit()->hasFocus();
        return s;
    }

    QVariant currentValue() const override
    {
        // An edit that is a TSpinEdit reads as a whole number; every other SpinEditBase is read as
        // a TAdvSpinEdit.
        if (const auto* whole = qobject_cast<const TSpinEdit*>(edit()))
            return whole->value();
        return static_cast<const TAdvSpinEdit*>(edit())->value();
    }

    void setCurrentValue(const QVariant& value) override
    {
        if (auto* whole = qobject_cast<TSpinEdit*>(edit()))
            whole->setValue(value.toLongLong());
        else
            static_cast<TAdvSpinEdit*>(edit())->setValue(value.toDouble());
    }

    QVariant maximumValue() const override
    {
        if (const auto* whole = qobject_cast<const TSpinEdit*>(edit()))
            return whole->maxValue();
        return static_cast<const TAdvSpinEdit*>(edit())->maxValue();
    }

    QVariant minimumValue() const override
    {
        if (const auto* whole = qobject_cast<const TSpinEdit*>(edit()))
            return whole->minValue();
        return static_cast<const TAdvSpinEdit*>(edit())->minValue();
    }

    QVariant minimumStepSize() const override
    {
        if (const auto* whole = qobject_cast<const TSpinEdit*>(edit()))
            return whole->increment();
        return static_cast<const TAdvSpinEdit*>(edit())->increment();
    }

private:
    SpinEditBase* edit() const { return static_cast<SpinEditBase*>(widget()); }
};

// The gradient button: named by the window (a "..." says nothing), else by its caption.
// A drop-down button's one action is to show its menu.
class XiButtonInterface : public QAccessibleWidget {
public:
    explicit XiButtonInterface(TXiButton* button)
        : QAccessibleWidget(button, QAccessible::PushButton)
    {
    }

    // Asked each time: the menu may be assigned after the interface was made.
    QAccessible::Role role() const override
    {
        // Decided on each call, not fixed at construction, so a menu assigned later turns the role
        // into ButtonMenu.
        return dropsMenu(button()) ? QAccessible::ButtonMenu : QAccessible::PushButton;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = givenName(*this);
            // A window-given name wins, so a caption such as "..." is read only when nothing
            // better was given.
            return name.isEmpty() ? button()->text() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->isDown();
        s.hasPopup = dropsMenu(button());
        s.hotTracked = button()->hotTrack();
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // A disabled button offers none of its own actions. An enabled one offers exactly one:
        // show-menu when it drops a menu, else press.
        if (button()->isEnabled())
            names << (dropsMenu(button()) ? QAccessibleActionInterface::showMenuAction()
                                          : QAccessibleActionInterface::pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (!button()->isEnabled())
            return;
        // Each action runs only in its own mode. A press on a menu button, or a show-menu on a
        // plain one, falls through to QAccessibleWidget.
        if (action == QAccessibleActionInterface::pressAction() && !dropsMenu(button()))
            button()->click();
        else if (action == QAccessibleActionInterface::showMenuAction() && dropsMenu(button()))
            button()->dropMenu();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    // A button drops a menu only when popUpGo is set and a menu is assigned; either alone is not
    // enough.
    static bool dropsMenu(const TXiButton* b) { return b->popUpGo() && b->popupMenu(); }
    TXiButton* button() const { return static_cast<TXiButton*>(widget()); }
};

// The rich-text drop-down list: its value is the chosen item's words; its child is the
// list, whose items read their words too (THTMLComboBox gives each item a plain text).
class ComboInterface : public QAccessibleWidget {
public:
    explicit ComboInterface(THTMLComboBox* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return markup::plainText(combo()->currentText());
        return QAccessibleWidget::text(t);
    }

    // The combo box has one child, its list view, and none when it has no view.
    int childCount() const override { return combo()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && combo()->view() ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == combo()->view() ? 0 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Expanded exactly while the list view is on screen, and collapsed otherwise.
        const bool open = combo()->view() && combo()->view()->isVisible();
        s.expandable = true;
        s.expanded = open;
        s.collapsed = !open;
        s.hasPopup = true;
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList { QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction() }
        + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Press and show-menu both open the list.
        if (action == QAccessibleActionInterface::showMenuAction()
            || action == QAccessibleActionInterface::pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    THTMLComboBox* combo() const { return static_cast<THTMLComboBox*>(widget()); }
};

// The dial: its value is the number the needle shows.
class GaugeInterface : public ValueWidgetInterface {
public:
    explicit GaugeInterface(TAdvSmoothGauge* gauge)
        : ValueWidgetInterface(gauge, QAccessible::Dial)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = givenName(*this);
            return name.isEmpty() ? gauge()->dialText() : name;
        }
        if (t == QAccessible::Value) {
            // The value is read with two decimals and a percent sign.
            static const NumberPattern percent(QStringLiteral("0.00"));
            return FormatFloat(percent, gauge()->value()) + QStringLiteral(" %");
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return gauge()->value(); }
    void setCurrentValue(const QVariant&) override { } // shows a result; read only
    QVariant maximumValue() const override { return gauge()->maximum(); }
    QVariant minimumValue() const override { return gauge()->minimum(); }
    // Matches the two decimals the value text shows.
    QVariant minimumStepSize() const override { return 0.01; }

private:
    TAdvSmoothGauge* gauge() const { return static_cast<TAdvSmoothGauge*>(widget()); }
};

class LinkWidgetInterface;

// A piece of a mark-up widget that is no widget of its own: a status bar panel (link -1)
// or a link. It reads the widget afresh each time, so it follows the texts as they change.
class PieceInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // `part` indexes the widget's text parts. `link` indexes that part's links, or is -1 for the
    // part itself (a panel).
    PieceInterface(LinkWidget* widget, int part, int link)
        : widget_(widget)
        , part_(part)
        , link_(link)
    {
    }

    // A piece may outlive a change of its texts. It reports itself invalid once the widget is gone
    // or its indexes fall outside the current parts.
    bool isValid() const override { return widget_ && part() != nullptr && (link_ < 0 || linkArea() != nullptr); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }

    QAccessibleInterface* parent() const override;
    int childCount() const override
    {
        const auto* p = part();
        // Only a panel has children, one per link of its part.
        return link_ < 0 && p ? static_cast<int>(p->links.size()) : 0;
    }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        // A link is named by its words, and its target serves as both its description and its
        // value.
        if (const auto* area = link_ >= 0 ? linkArea() : nullptr) {
            if (t == QAccessible::Name)
                return area->text;
            if (t == QAccessible::Description || t == QAccessible::Value)
                return area->href;
            return {};
        }
        const auto* p = part();
        return p && t == QAccessible::Name ? markup::plainText(p->markup) : QString();
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        if (!widget_)
            return {};
        // Rectangles are kept in widget coordinates and mapped to the screen. A piece that no
        // longer exists gets an empty rectangle.
        const QRect local = link_ >= 0 ? (linkArea() ? linkArea()->rect : QRect()) : (part() ? part()->rect : QRect());
        return QRect(widget_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return link_ >= 0 ? QAccessible::Link : QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !widget_ || !widget_->isVisible();
        s.readOnly = true;
        s.linked = link_ >= 0;
        s.focusable = false;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only links expose an action interface; panels are static text.
        if (type == QAccessible::ActionInterface && link_ >= 0)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        return link_ >= 0 ? QStringList { QAccessibleActionInterface::pressAction() } : QStringList {};
    }
    void doAction(const QString& action) override
    {
        // Opens the link through the widget, so clicking and the accessible press go the same way.
        if (action != QAccessibleActionInterface::pressAction() || !widget_)
            return;
        if (const auto* area = linkArea())
            widget_->openLink(area->href);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Looked up afresh: the texts change with every recalculation.
    const LinkWidget::TextPart* part() const
    {
        if (!widget_)
            return nullptr;
        // The copy is stored in parts_ so the returned pointer stays usable. It holds only until
        // the next call, which replaces parts_.
        parts_ = widget_->textParts();
        return part_ >= 0 && part_ < static_cast<int>(parts_.size()) ? &parts_[static_cast<size_t>(part_)] : nullptr;
    }
    const LinkWidget::LinkArea* linkArea() const
    {
        const auto* p = part();
        return p && link_ < static_cast<int>(p->links.size()) ? &p->links[static_cast<size_t>(link_)] : nullptr;
    }

    QPointer<LinkWidget> widget_;
    int part_;
    int link_;
    mutable std::vector<LinkWidget::TextPart> parts_;
};

// A rich-text label (its text is its name, its links its children) or the status bar (its
// panels are its children, each with its links). The pieces it hands out are registered
// with QAccessible and deleted with it.
class LinkWidgetInterface : public QAccessibleWidget {
public:
    LinkWidgetInterface(LinkWidget* widget, bool panels)
        : QAccessibleWidget(widget, panels ? QAccessible::StatusBar : QAccessible::StaticText)
        , panels_(panels)
    {
    }
    ~LinkWidgetInterface() override
    {
        // QAccessible owns the registered pieces by id; they are deleted here so none outlives the
        // interface that handed it out.
        for (const auto& [key, id] : pieces_)
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && !panels_) {
            const QString name = givenName(*this);
            const auto parts = linkWidget()->textParts();
            // A label with no given name reads the plain text of its first part; a label with no
            // parts and no name stays nameless.
            return !name.isEmpty() || parts.empty() ? name : markup::plainText(parts.front().markup);
        }
        return QAccessibleWidget::text(t);
    }

    int childCount() const override
    {
        const auto parts = linkWidget()->textParts();
        if (panels_)
            return static_cast<int>(parts.size());
        // A status bar's children are its panels; a label's children are the links of its first
        // part.
        return parts.empty() ? 0 : static_cast<int>(parts.front().links.size());
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // For a status bar, child i is panel i (i, -1); for a label, it is link i of part 0 (0,
        // i).
        return panels_ ? piece(index, -1) : piece(0, index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [key, id] : pieces_) {
            // Only direct children count. On a status bar, link pieces (second key not -1) are
            // grandchildren; on a label, only part 0 is shown. For a label, the piece (0, 2) gives
            // index 2.
            if (QAccessible::accessibleInterface(id) == child && (panels_ ? key.second < 0 : key.first == 0))
                return panels_ ? key.first : key.second;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Searches direct children only, so on a status bar a point resolves to its panel and not
        // to a link inside it.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* c = child(i);
            if (c && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }

    // The piece for a panel (link -1) or a link, made once and kept.
    QAccessibleInterface* piece(int part, int link) const
    {
        // Pieces are cached by (part, link), so the same key always returns the same object, which
        // indexOfChild relies on. Keys that outlive their texts stay cached and report themselves
        // invalid.
        const auto key = std::make_pair(part, link);
        const auto found = pieces_.find(key);
        if (found != pieces_.end())
            return QAccessible::accessibleInterface(found->second);
        auto* made = new PieceInterface(linkWidget(), part, link);
        pieces_.emplace(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    bool hasPanels() const { return panels_; }

private:
    LinkWidget* linkWidget() const { return static_cast<LinkWidget*>(widget()); }

    bool panels_;
    mutable std::map<std::pair<int, int>, QAccessible::Id> pieces_;
};

LinkWidgetInterface* ownerOf(LinkWidget* widget)
{
    // The cast relies on factory having made a LinkWidgetInterface for every LinkWidget.
    return widget ? static_cast<LinkWidgetInterface*>(QAccessible::queryAccessibleInterface(widget)) : nullptr;
}

QAccessibleInterface* PieceInterface::parent() const
{
    LinkWidgetInterface* owner = ownerOf(widget_);
    if (!owner)
        return nullptr;
    // On a status bar a link's parent is its panel piece; panels and a label's links hang from the
    // widget's interface.
    return link_ >= 0 && owner->hasPanels() ? owner->piece(part_, -1) : owner;
}

QAccessibleInterface* PieceInterface::child(int index) const
{
    LinkWidgetInterface* owner = ownerOf(widget_);
    // Only a panel piece has children; their indexes are checked against its current link count.
    return owner && link_ < 0 && index >= 0 && index < childCount() ? owner->piece(part_, index) : nullptr;
}

int PieceInterface::indexOfChild(const QAccessibleInterface* child) const
{
    for (int i = 0; i < childCount(); ++i) {
        if (this->child(i) == child)
            return i;
    }
    return -1;
}

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Qt may call the factory once per class name up an object's class chain. Answering only for
    // the most derived class name keeps each object from getting an interface meant for a base
    // class.
    if (!widget || className != QLatin1StringView(object->metaObject()->className()))
        return nullptr;
    if (auto* edit = qobject_cast<SpinEditBase*>(object))
        return new SpinEditInterface(edit);
    if (auto* button = qobject_cast<TXiButton*>(object))
        return new XiButtonInterface(button);
    if (auto* combo = qobject_cast<THTMLComboBox*>(object))
        return new ComboInterface(combo);
    if (auto* gauge = qobject_cast<TAdvSmoothGauge*>(object))
        return new GaugeInterface(gauge);
    // Tested before LinkWidget because the status bar is also a LinkWidget and would otherwise be
    // treated as a plain label.
    if (auto* bar = qobject_cast<TAdvOfficeStatusBar*>(object))
        return new LinkWidgetInterface(bar, true);
    if (auto* label = qobject_cast<LinkWidget*>(object))
        return new LinkWidgetInterface(label, false);
    // Images get only the Graphic role; they have nothing to read or press.
    if (qobject_cast<TImage*>(object))
        return new QAccessibleWidget(widget, QAccessible::Graphic);
    return nullptr;
}

} // namespace

void install()
{
    // A function-local static runs its initializer once, so calling install again does not add the
    // factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)installed;
}

bool listening()
{
    // True when a listener hook is installed or an assistive tool is active; either one means
    // events have somewhere to go.
    return ListenerHook::installed() || QAccessible::isActive();
}

void notify(QAccessibleEvent& event)
{
    // An installed listener takes the event in place of QAccessible; the two never both receive
    // it.
    if (const Listener& listener = ListenerHook::installed())
        listener(event);
    else
        QAccessible::updateAccessibility(&event);
}

void announceValue(QObject* control)
{
    // Skips building the event when nothing would receive it.
    if (!listening())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    QAccessibleValueInterface* value = iface ? iface->valueInterface() : nullptr;
    // Controls without a value interface are ignored.
    if (!value)
        return;
    QAccessibleValueChangeEvent event(iface, value->currentValue());
    notify(event);
}

} // namespace platform::accessibility
