#include "qt/accessibility.h"

#include "qt/splash_form.h"

#include "face/readout.h"
#include "qt/window_data.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QWidget>

#include <cmath>

namespace qt {
namespace {

// AT-SPI clients place and hit-test in screen pixels, but Qt's X11 bridge passes on
// rect() as it is, in device-independent pixels: at a display scale of 2 every
// position and size came out half the real one. The program's interfaces therefore
// report in screen pixels there. On the other platforms the bridges convert themselves.
qreal screenScale(const QWidget* widget)
{
    static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    return x11 ? widget->devicePixelRatioF() : 1.0;
}

QRect toScreenPixels(const QRect& r, qreal scale)
{
    if (scale == 1.0)
        return r;
    const auto px = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    return {px(r.x()), px(r.y()), px(r.width()), px(r.height())};
}

// A widget's interface with its rectangle in screen pixels; hit-testing (childAt)
// takes screen pixels too, against the children's rectangles as they report them.
class ScaledAccessible : public QAccessibleWidget {
public:
    ScaledAccessible(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    QRect rect() const override { return toScreenPixels(QAccessibleWidget::rect(), screenScale(widget())); }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!widget()->isVisible() || !rect().contains(x, y))
            return nullptr;
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* c = child(i);
            if (c && c->isValid() && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }
};

// A link label: named by its text, pressed as a click.
class LinkAccessible : public ScaledAccessible {
public:
    explicit LinkAccessible(LinkLabel* link) : ScaledAccessible(link, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<LinkLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            emit static_cast<LinkLabel*>(widget())->clicked();
    }
};

// Stand-ins for Qt's own label and button interfaces, used only where the rectangles
// need scaling (Qt's are not public to derive from): a label reads as its text or is
// a named picture; a button is named by its text and pressed as a click.
class ScaledLabel : public ScaledAccessible {
public:
    explicit ScaledLabel(QLabel* label) : ScaledAccessible(label, QAccessible::StaticText) {}

    // Asked each time: the interface may be made before the label gets its picture
    // (naming a label already announces it).
    QAccessible::Role role() const override
    {
        return static_cast<const QLabel*>(widget())->pixmap().isNull() ? QAccessible::StaticText
                                                                       : QAccessible::Graphic;
    }
    QString text(QAccessible::Text t) const override
    {
        const auto* label = static_cast<const QLabel*>(widget());
        if (t == QAccessible::Name && label->accessibleName().isEmpty()) {
            return Qt::mightBeRichText(label->text()) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                                      : label->text();
        }
        return QAccessibleWidget::text(t);
    }
};

class ScaledButton : public ScaledAccessible {
public:
    explicit ScaledButton(QAbstractButton* button) : ScaledAccessible(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        const auto* button = static_cast<const QAbstractButton*>(widget());
        if (t == QAccessible::Name && button->accessibleName().isEmpty())
            return QString(button->text()).remove(QLatin1Char('&'));
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const auto* button = static_cast<const QAbstractButton*>(widget());
        s.pressed = button->isDown();
        s.checkable = button->isCheckable();
        s.checked = button->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            static_cast<QAbstractButton*>(widget())->click();
    }
};

// The popup menu and its items, in place of Qt's interfaces for them (their rectangles
// need scaling like the rest): the menu lists its actions as children, and each item
// reports its place in the open menu, reads as its text and is pressed as a choice.
class ScaledMenu : public ScaledAccessible {
public:
    explicit ScaledMenu(QMenu* menu) : ScaledAccessible(menu, QAccessible::PopupMenu) {}

    QMenu* menu() const { return static_cast<QMenu*>(widget()); }
    int childCount() const override { return static_cast<int>(menu()->actions().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const auto actions = menu()->actions();
        return index >= 0 && index < actions.size() ? QAccessible::queryAccessibleInterface(actions.at(index))
                                                    : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? static_cast<int>(menu()->actions().indexOf(qobject_cast<QAction*>(child->object()))) : -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        QAction* active = menu()->activeAction();
        return active ? QAccessible::queryAccessibleInterface(active) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? QString(menu()->title()).remove(QLatin1Char('&')) : QAccessibleWidget::text(t);
    }
};

class ScaledMenuItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ScaledMenuItem(QMenu* menu, QAction* action) : menu_(menu), action_(action) {}

    bool isValid() const override { return menu_ && action_; }
    QObject* object() const override { return action_; }
    QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(menu_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::Role role() const override
    {
        return action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return QString(action_->text()).remove(QLatin1Char('&'));
        case QAccessible::Accelerator: return action_->shortcut().toString(QKeySequence::NativeText);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!menu_ || !menu_->isVisible())
            return {};
        const QRect r = menu_->actionGeometry(action_).translated(menu_->mapToGlobal(QPoint(0, 0)));
        return toScreenPixels(r, screenScale(menu_));
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.invisible = !menu_->isVisible();
        s.disabled = !action_->isEnabled();
        s.focusable = !action_->isSeparator();
        s.focused = menu_->activeAction() == action_;
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        return action_->isSeparator() ? QStringList() : QStringList{pressAction()};
    }
    void doAction(const QString& name) override
    {
        // As choosing it in the menu: the menu closes, then the item acts.
        if (!isValid() || name != pressAction() || !action_->isEnabled() || action_->isSeparator())
            return;
        menu_->hide();
        action_->trigger();
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (!isValid() || name != pressAction() || action_->shortcut().isEmpty())
            return {};
        return {action_->shortcut().toString(QKeySequence::NativeText)};
    }

private:
    QPointer<QMenu> menu_;
    QPointer<QAction> action_;
};

// The error box: an alert named by its title, its message as its value (and in its
// label, where screen readers read it).
class ScaledMessageBox : public ScaledAccessible {
public:
    explicit ScaledMessageBox(QMessageBox* box) : ScaledAccessible(box, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override
    {
        const auto* box = static_cast<const QMessageBox*>(widget());
        switch (t) {
        case QAccessible::Name: return box->windowTitle();
        case QAccessible::Value: return box->text();
        default: return QAccessibleWidget::text(t);
        }
    }
};

// The menu an action is an item of, if any.
QMenu* menuOf(QAction* action)
{
    for (QObject* o : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o))
            return menu;
    return nullptr;
}

bool inProgramWindow(const QWidget* widget)
{
    const QWidget* top = widget->window();
    // A popup menu belongs to the window that owns it.
    if (qobject_cast<const QMenu*>(top) && top->parentWidget())
        top = top->parentWidget()->window();
    return top->inherits("qt::MainWindow") || top->inherits("qt::SplashForm") || top->inherits("qt::AboutForm")
        || top->inherits("QMessageBox");   // the error box
}

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    if (!object)
        return nullptr;
    if (className == QLatin1String("QAction")) {
        auto* action = static_cast<QAction*>(object);
        QMenu* menu = menuOf(action);
        return menu && screenScale(menu) != 1.0 && inProgramWindow(menu) ? new ScaledMenuItem(menu, action) : nullptr;
    }
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("qt::MainWindow"))
        return new ScaledAccessible(widget, QAccessible::Window);
    if (className == QLatin1String("qt::SplashForm") || className == QLatin1String("qt::AboutForm"))
        return new ScaledAccessible(widget, QAccessible::Dialog);
    if (className == QLatin1String("QWidget") && object->objectName() == QLatin1String("LcdReadout"))
        return new ScaledAccessible(widget, QAccessible::StaticText);
    if (className == QLatin1String("qt::LinkLabel"))
        return new LinkAccessible(static_cast<LinkLabel*>(widget));

    // The rest of the program's windows keeps Qt's interfaces unless they need scaling.
    if (screenScale(widget) == 1.0 || !inProgramWindow(widget))
        return nullptr;
    if (className == QLatin1String("QMenu"))
        return new ScaledMenu(static_cast<QMenu*>(widget));
    if (className == QLatin1String("QMessageBox"))
        return new ScaledMessageBox(static_cast<QMessageBox*>(widget));
    if (className == QLatin1String("QLabel"))
        return new ScaledLabel(static_cast<QLabel*>(widget));
    if (className == QLatin1String("QPushButton") || className == QLatin1String("QAbstractButton"))
        return new ScaledButton(static_cast<QAbstractButton*>(widget));
    if (className == QLatin1String("QWidget"))
        return new ScaledAccessible(widget, QAccessible::Client);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(accessibleFor);
}

namespace {

// An invisible stand-in over a case button or pad arm, so that screen readers find it
// by name and can press it. It draws nothing and lets the mouse through to the face.
class AccessibleSpot : public QAbstractButton {
public:
    AccessibleSpot(QWidget* parent, face::ElementId id, const QString& name) : QAbstractButton(parent)
    {
        setGeometry(rectOf(id));
        setAccessibleName(name);
        const auto hint = face::element(id).hint;
        setAccessibleDescription(QString::fromLatin1(hint.data(), static_cast<qsizetype>(hint.size())));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// An invisible stand-in over a part of the LCD whose accessible name is what it shows.
class LcdText : public QWidget {
public:
    LcdText(QWidget* parent, const face::ReadoutPart& part) : QWidget(parent)
    {
        QRect area;
        for (face::ElementId id : part.elements)
            area |= rectOf(id);
        setGeometry(area);
        setObjectName(QStringLiteral("LcdReadout"));   // its role: static text (accessibleFor)
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleDescription(QStringLiteral("LCD ") + QString::fromLatin1(part.name.data(),
                                                                              static_cast<qsizetype>(part.name.size())));
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

AccessibleFace::AccessibleFace(QWidget* window, std::function<void(face::ElementId)> press)
{
    for (const face::KeySpot& s : face::keySpots()) {
        auto* spot = new AccessibleSpot(window, s.id, qt::text(s.name));
        QObject::connect(spot, &QAbstractButton::clicked, window, [press, id = s.id] { press(id); });
    }
    for (size_t i = 0; i < parts_.size(); ++i)
        parts_[i] = new LcdText(window, face::readoutParts()[i]);
}

void AccessibleFace::changed(const face::Face& face)
{
    const auto texts = face::lcdReadout(face);
    for (size_t i = 0; i < parts_.size(); ++i) {
        const QString text = QString::fromStdString(texts[i]);
        // Setting a new name announces it (a name-changed event).
        if (text != parts_[i]->accessibleName())
            parts_[i]->setAccessibleName(text);
    }
}

} // namespace qt
