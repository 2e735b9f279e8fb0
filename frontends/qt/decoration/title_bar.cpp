// The title bar Qt's Wayland platform draws around this program's windows when the
// compositor leaves decoration to its clients (Weston, GNOME). Qt's own decorations draw
// minimise, maximise and close on every window and centre a caption that a narrow window
// cuts short. This one shows what the window's flags ask for:
//   the window icon       Qt::WindowSystemMenuHint on a Qt::Window (dialogs have none)
//   close                 Qt::WindowCloseButtonHint
//   maximise, minimise    Qt::WindowMaximizeButtonHint, Qt::WindowMinimizeButtonHint
// and the caption whole, after the icon. A left press on the bar (off the buttons) moves
// the window; a button acts when the left button is released over the button it was
// pressed on.
#include "title_bar_layout.h"

#include <QtWaylandClient/private/qwaylandabstractdecoration_p.h>
#include <QtWaylandClient/private/qwaylanddecorationplugin_p.h>

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

using namespace QtWaylandClient;

namespace dunaclivo_titlebar {
namespace {

const QColor kBar(0xd8, 0xd8, 0xd8);
const QColor kFrame(0x60, 0x60, 0x60);
const QColor kText(0x20, 0x20, 0x20);
const QColor kGlyph(0x30, 0x30, 0x30);

class TitleBar : public QWaylandAbstractDecoration {
public:
    QMargins margins(MarginsType type) const override
    {
        if (type == ShadowsOnly)
            return {};
        return {kBorder, kTitleHeight, kBorder, kBorder};
    }

    bool handleMouse(QWaylandInputDevice* input, const QPointF& local, const QPointF&, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers) override
    {
        const Layout layout = currentLayout();
        if (layout.content.contains(local.toPoint()) && pressed_ == Button::None) {
            setMouseButtons(buttons);
            return false;
        }
        const Button over = layout.buttonAt(local.toPoint());
        if (isLeftClicked(buttons)) {
            pressed_ = over;
            if (over == Button::None && layout.bar.contains(local.toPoint()))
                startMove(input, buttons);   // the compositor moves the window from here on
        } else if (isLeftReleased(buttons)) {
            const Button was = pressed_;
            pressed_ = Button::None;
            setMouseButtons(buttons);
            if (was != Button::None && was == over)
                act(over);   // may close the window: nothing of this object is used after
            return true;
        }
        setMouseButtons(buttons);
        return true;
    }

    bool handleTouch(QWaylandInputDevice* input, const QPointF& local, const QPointF&, QEventPoint::State state,
                     Qt::KeyboardModifiers) override
    {
        const Layout layout = currentLayout();
        if (layout.content.contains(local.toPoint()))
            return false;
        const Button over = layout.buttonAt(local.toPoint());
        if (state == QEventPoint::Pressed && over == Button::None && layout.bar.contains(local.toPoint())) {
            setMouseButtons(Qt::NoButton);
            startMove(input, Qt::LeftButton);
        } else if (state == QEventPoint::Released && over != Button::None) {
            act(over);
        }
        return true;
    }

protected:
    void paint(QPaintDevice* device) override
    {
        const Layout layout = currentLayout();
        QPainter p(device);
        p.setRenderHint(QPainter::Antialiasing, false);
        const QRect all(QPoint(0, 0), layout.surface);
        // The frame: a line around the whole window, the bar within it at the top.
        p.fillRect(all.adjusted(0, 0, 0, -(all.height() - kTitleHeight)), kBar);
        p.setPen(kFrame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(all.adjusted(0, 0, -1, -1));
        p.drawLine(kBorder, kTitleHeight - 1, all.width() - 1 - kBorder, kTitleHeight - 1);

        if (!layout.icon.isNull()) {
            const QIcon icon = window()->icon();
            icon.paint(&p, layout.icon);
        }
        p.setPen(kText);
        p.setFont(captionFont());
        p.drawText(layout.caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(captionFont()).elidedText(window()->title(), Qt::ElideRight, layout.caption.width()));

        QPen glyph(kGlyph);
        glyph.setWidth(2);
        p.setPen(glyph);
        for (const auto& [button, rect] : layout.buttons) {
            const QRect g = rect.adjusted(5, 5, -6, -6);   // the glyph's box inside the button
            switch (button) {
            case Button::Close:
                p.drawLine(g.topLeft(), g.bottomRight());
                p.drawLine(g.bottomLeft(), g.topRight());
                break;
            case Button::Maximise:
                p.drawRect(g);
                break;
            case Button::Minimise:
                p.drawLine(g.left(), g.bottom(), g.right(), g.bottom());
                break;
            case Button::None:
                break;
            }
        }
    }

private:
    static QFont captionFont()
    {
        QFont f = QGuiApplication::font();
        f.setPixelSize(12);
        return f;
    }

    Layout currentLayout() const
    {
        QWindow* w = window();
        const QSize surface = w->size().grownBy(margins(Full));
        const QIcon icon = w->icon();
        return layoutFor(surface, w->flags(), !icon.isNull());
    }

    void act(Button button)
    {
        QWindow* w = window();
        switch (button) {
        case Button::Close:
            // As the compositor's close would: the window decides (a close event).
            QWindowSystemInterface::handleCloseEvent(w);
            break;
        case Button::Maximise:
            if (w->windowStates() & Qt::WindowMaximized)
                w->showNormal();
            else
                w->showMaximized();
            break;
        case Button::Minimise:
            w->showMinimized();
            break;
        case Button::None:
            break;
        }
    }

    Button pressed_ = Button::None;
};

} // namespace

class TitleBarPlugin : public QWaylandDecorationPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QWaylandDecorationFactoryInterface_iid FILE "dunaclivo.json")
public:
    QWaylandAbstractDecoration* create(const QString&, const QStringList&) override { return new TitleBar; }
};

} // namespace dunaclivo_titlebar

#include "title_bar.moc"
