#include "app/accessibility.h"

#include "app/splash_form.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

#include <cmath>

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
    explicit ScaledLabel(QLabel* label)
        : ScaledAccessible(label, label->pixmap().isNull() ? QAccessible::StaticText : QAccessible::Graphic)
    {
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

bool inProgramWindow(const QWidget* widget)
{
    const QWidget* top = widget->window();
    return top->inherits("MainWindow") || top->inherits("SplashForm") || top->inherits("AboutForm");
}

QAccessibleInterface* accessibleFor(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("MainWindow"))
        return new ScaledAccessible(widget, QAccessible::Window);
    if (className == QLatin1String("SplashForm") || className == QLatin1String("AboutForm"))
        return new ScaledAccessible(widget, QAccessible::Dialog);
    if (className == QLatin1String("QWidget") && object->objectName() == QLatin1String("LcdReadout"))
        return new ScaledAccessible(widget, QAccessible::StaticText);
    if (className == QLatin1String("LinkLabel"))
        return new LinkAccessible(static_cast<LinkLabel*>(widget));

    // The rest of the program's windows keeps Qt's interfaces unless they need scaling.
    if (screenScale(widget) == 1.0 || !inProgramWindow(widget))
        return nullptr;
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
