#include "qt/main_window.h"

#include "qt/accessibility.h"
#include "qt/cursors.h"
#include "qt/popup_menu.h"
#include "qt/window_data.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qt {
using face::ElementId;
using E = face::ElementId;
using face::PictureKind;
using game::MouseButton;

namespace {

const QColor kCaseRed = qt::colour(face::mainWindow().background);

std::optional<MouseButton> gameButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return std::nullopt;
    }
}

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

} // namespace

uint16_t virtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Control: return game::vk::Control;
    case Qt::Key_Left: return game::vk::Left;
    case Qt::Key_Up: return game::vk::Up;
    case Qt::Key_Right: return game::vk::Right;
    case Qt::Key_Down: return game::vk::Down;
    default: return 0;
    }
}

game::ShiftState shiftState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, bool dbl)
{
    game::ShiftState s;
    s.shift = mods.testFlag(Qt::ShiftModifier);
    s.ctrl = mods.testFlag(Qt::ControlModifier);
    s.alt = mods.testFlag(Qt::AltModifier);
    s.left = buttons.testFlag(Qt::LeftButton);
    s.right = buttons.testFlag(Qt::RightButton);
    s.middle = buttons.testFlag(Qt::MiddleButton);
    s.dbl = dbl;
    return s;
}

Qt::WindowFlags titleBarFlags(face::TitleButtons buttons)
{
    // CustomizeWindowHint: only the hints given here, so no minimise or maximise button.
    const Qt::WindowFlags fixed = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    switch (buttons) {
    case face::TitleButtons::IconAndClose:
        return Qt::Window | fixed | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    case face::TitleButtons::Close:
        return Qt::Dialog | fixed | Qt::WindowCloseButtonHint;
    case face::TitleButtons::CaptionOnly:
        break;
    }
    return Qt::Dialog | fixed;
}

MainWindow::MainWindow()
    : QWidget(nullptr, titleBarFlags(face::mainWindow().titleButtons)),
      keys_([this](bool press, int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
          deliverKey(press, qtKey, modifiers, autoRepeat);
      })
{
    setWindowTitle(qt::text(face::mainWindow().caption));
    setFixedSize(face::kClientWidth, face::kClientHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kCaseRed);
    setPalette(pal);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);   // the case picture covers the whole client area
    setMouseTracking(true);                  // cursors and hints follow the pointer
    setFocusPolicy(Qt::StrongFocus);
    requested_ = pos();

    accessible_ = std::make_unique<AccessibleFace>(this, [this](ElementId id) { pressSpot(id); });
}

MainWindow::~MainWindow() = default;

void MainWindow::pressSpot(ElementId id)
{
    if (!form_)
        return;
    for (const face::KeySpot& spot : face::keySpots()) {
        if (spot.id != id)
            continue;
        if (spot.key) {
            keyboard_->keyDown(spot.key, {});
            keyboard_->keyUp(spot.key, {});
        } else {
            const QPoint c = rectOf(id).center();
            mouse_->press(MouseButton::Left, c.x(), c.y(), shiftState({}, Qt::LeftButton));
            mouse_->release(MouseButton::Left, c.x(), c.y(), shiftState({}, Qt::NoButton));
        }
        return;
    }
}

void MainWindow::attach(game::TForm1& form, platform::TimerQueue& timers)
{
    form_ = &form;
    mouse_ = std::make_unique<controls::FaceMouse>(form);
    keyboard_ = std::make_unique<controls::KeyboardInput>(form, timers);
    form.Elements.setChangeListener([this](ElementId id) {
        repaintElement(id);
        accessible_->changed(form_->Elements);
    });
    accessible_->changed(form.Elements);
    update();
}

void MainWindow::makePopupMenu(ShellOpener& shell, std::function<AboutForm*()> about)
{
    menu_ = new PopupMenu(this, shell, std::move(about));
    // The open menu takes the mouse: a left release during it never comes here.
    connect(menu_, &QMenu::aboutToShow, this, &MainWindow::endLostHold);
}

void MainWindow::endLostHold()
{
    if (!mouse_ || !mouse_->holder())
        return;
    const QPoint at = mapFromGlobal(QCursor::pos());
    mouse_->endLostHold(at.x(), at.y());
    requested_ = pos();
    updateCursor(at);
}

void MainWindow::repaintElement(ElementId id) { update(rectOf(id)); }

void MainWindow::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    // One rectangle of the dirty region at a time, clipped to it. Under a clip of one
    // rectangle the raster engine copies or blends the pictures' rows directly; under a
    // clip of several (a tick that toggles segments on both sides of the road) every row
    // goes through its span blenders instead, which Qt splits across its thread pool for
    // larger areas: two extra threads woken on every repaint.
    for (const QRect& dirty : e->region()) {
        p.setClipRect(dirty);
        paintPart(p, dirty);
    }
}

void MainWindow::paintPart(QPainter& p, const QRect& dirty)
{
    p.fillRect(dirty, kCaseRed);
    if (!form_)
        return;
    const bool twice = devicePixelRatioF() >= 2;
    for (const face::Element& el : face::catalogue()) {
        if (!form_->Visible(el.id))
            continue;
        const QRect r = rectOf(el.id);
        if (!r.intersects(dirty))
            continue;
        const auto picture = form_->Elements.pictureOf(el.id);
        if (!picture)
            continue;
        const QRect part = r.intersected(dirty);
        const QRect source = part.translated(-r.topLeft());
        const QPixmap& fine = twice ? pictures_.fine(*picture) : QPixmap();
        if (!fine.isNull()) {
            // Drawn as it is, device pixel for device pixel.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawPixmap(QRectF(part), fine,
                         QRectF(source.x() * 2, source.y() * 2, source.width() * 2, source.height() * 2));
            continue;
        }
        const QPixmap& pm = pictures_.of(*picture);
        if (pm.isNull())
            continue;
        // When the display scales, only the photographed case and buttons are smoothed;
        // the scenery's pixel art and the segments are scaled by whole pixels, keeping
        // their colours and edges.
        const bool photo = face::element(*picture).picture == PictureKind::Jpeg;
        p.setRenderHint(QPainter::SmoothPixmapTransform, photo);
        p.drawPixmap(part, pm, source);
    }
}

bool MainWindow::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(e);
        const auto hit = form_ ? form_->Elements.hitTest(help->pos().x(), help->pos().y()) : std::nullopt;
        if (hit && !face::element(*hit).hint.empty()) {
            const auto hint = face::element(*hit).hint;
            QToolTip::showText(help->globalPos(), QString::fromLatin1(hint.data(), static_cast<qsizetype>(hint.size())),
                               this, rectOf(*hit));
        } else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
    case QEvent::WindowDeactivate:
        keyboardLost();
        break;
    case QEvent::WindowActivate:
        if (form_)
            form_->entry([this] { form_->FormActivate(); });
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

QPoint MainWindow::facePoint(const QPointF& globalPos) const
{
    // On Wayland the compositor moves the window and clients know no screen positions:
    // the pointer's place in the window is all there is.
    if (onWayland())
        return mapFromGlobal(globalPos).toPoint();
    // Client coordinates from the pointer's screen position and the position this
    // window last asked for, so a drag stays exact while the window manager is still
    // catching up with earlier moves.
    const QPoint clientOffset = geometry().topLeft() - frameGeometry().topLeft();
    return globalPos.toPoint() - requested_ - clientOffset;
}

void MainWindow::updateCursor(const QPoint& facePos)
{
    const auto hit = form_ ? form_->Elements.hitTest(facePos.x(), facePos.y()) : std::nullopt;
    const int kind = hit ? static_cast<int>(face::element(*hit).cursor) : 0;
    if (kind == lastCursorKind_)
        return;
    lastCursorKind_ = kind;
    switch (static_cast<face::Cursor>(kind)) {
    case face::Cursor::Hand: setCursor(Qt::PointingHandCursor); break;
    case face::Cursor::Help: setCursor(helpCursor()); break;
    case face::Cursor::Default: unsetCursor(); break;
    }
}

void MainWindow::mousePressEvent(QMouseEvent* e)
{
    if (!form_)
        return;
    const auto button = gameButton(e->button());
    if (!button)
        return;
    // A left press starts a new hold (one whose release was lost is ended first), so
    // the window's place is taken afresh.
    if (!mouse_->holder() || *button == MouseButton::Left)
        requested_ = pos();
    const QPoint at = e->position().toPoint();
    mouse_->press(*button, at.x(), at.y(), shiftState(e->modifiers(), e->buttons()));
    if (*button == MouseButton::Left && onWayland()) {
        // The compositor moves windows itself: hand it the drag.
        const auto held = mouse_->holder();
        if (held && face::element(*held).events == face::MouseEvents::DragPair && windowHandle())
            windowHandle()->startSystemMove();
    }
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!form_)
        return;
    const auto button = gameButton(e->button());
    if (!button)
        return;
    const QPoint at = e->position().toPoint();
    mouse_->press(*button, at.x(), at.y(), shiftState(e->modifiers(), e->buttons(), true),
                  *button == MouseButton::Left);
}

void MainWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (!form_)
        return;
    const bool held = mouse_->holder().has_value();
    const QPoint at = held ? facePoint(e->globalPosition()) : e->position().toPoint();
    moving_ = held;
    // A hold whose release was lost ends here (the left button is up).
    mouse_->move(at.x(), at.y(), shiftState(e->modifiers(), e->buttons()));
    moving_ = false;
    if (held && !mouse_->holder())
        requested_ = pos();
    if (!mouse_->holder())
        updateCursor(at);
}

void MainWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (!form_)
        return;
    const auto button = gameButton(e->button());
    if (!button)
        return;
    const bool dragging = mouse_->holder().has_value();
    const QPoint at = dragging ? facePoint(e->globalPosition()) : e->position().toPoint();
    mouse_->release(*button, at.x(), at.y(), shiftState(e->modifiers(), e->buttons()));
    if (!mouse_->holder())
        requested_ = pos();
    if (*button == MouseButton::Right && menu_) {
        menu_->popup(e->globalPosition().toPoint());
    }
}

void MainWindow::keyPressEvent(QKeyEvent* e)
{
    if (!form_)
        return;
    // The desktop's keys for the context menu open the popup menu, as a right click does.
    if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier))
        openMenuFromKeyboard();
    keys_.press({e->key(), e->nativeScanCode(), e->timestamp(), e->modifiers(), e->isAutoRepeat()});
}

void MainWindow::keyReleaseEvent(QKeyEvent* e)
{
    if (!form_)
        return;
    keys_.release({e->key(), e->nativeScanCode(), e->timestamp(), e->modifiers(), e->isAutoRepeat()});
}

void MainWindow::deliverKey(bool press, int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    if (!keyboard_)
        return;
    const uint16_t key = virtualKey(qtKey);
    const auto shift = shiftState(modifiers, QGuiApplication::mouseButtons());
    if (press)
        keyboard_->keyDown(key, shift, autoRepeat);
    else
        keyboard_->keyUp(key, shift);
}

void MainWindow::keyboardLost()
{
    // Keys released elsewhere never come back to this window.
    keys_.keyboardLost();
    if (keyboard_)
        keyboard_->keyboardLost();
}

void MainWindow::focusOutEvent(QFocusEvent* e)
{
    keyboardLost();
    QWidget::focusOutEvent(e);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* e)
{
    // Right clicks open the menu at their release; only the keyboard's request is taken here.
    if (e->reason() == QContextMenuEvent::Keyboard)
        openMenuFromKeyboard();
}

void MainWindow::openMenuFromKeyboard()
{
    if (!menu_ || menu_->isVisible())
        return;
    menu_->popup(mapToGlobal(rect().center()));
}

void MainWindow::moveEvent(QMoveEvent* e)
{
    QWidget::moveEvent(e);
    keepOffScreen();
    if (!moving_ && !(mouse_ && mouse_->holder()))
        requested_ = pos();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // Closing the main window ends the program at once, whatever else is on screen
    // (quit() would first ask the other windows, and the splash cannot be closed).
    e->accept();
    QCoreApplication::exit(0);
}

void MainWindow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && onWayland())
        answerStateChange();
}

void MainWindow::answerStateChange()
{
    // A Wayland compositor may maximise (or make full screen) any window, Qt's own title
    // bar asks it to on its maximise button, and the compositor then ends a client whose
    // next frame is not the size it configured. So the window lets itself grow to that
    // size for the frame (the case at its top-left corner on red; Qt applies the
    // configured size right after this), asks at once to be restored, and is its fixed
    // size again when the compositor has restored it.
    QWindow* window = windowHandle();
    const Qt::WindowStates grown = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (grown && !grown_ && window && window->screen()) {
        grown_ = true;
        const bool full = grown.testFlag(Qt::WindowFullScreen);
        const QRect area = full ? window->screen()->geometry() : window->screen()->availableGeometry();
        const QMargins frame = full ? QMargins() : window->frameMargins();
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(std::max(area.width() - frame.left() - frame.right(), face::kClientWidth),
               std::max(area.height() - frame.top() - frame.bottom(), face::kClientHeight));
        // Asked once the configuration being applied is done with (Qt compares the
        // request with the state it has applied).
        QTimer::singleShot(0, this, [this] {
            if (grown_ && windowHandle())
                windowHandle()->setWindowStates(Qt::WindowNoState);
        });
    } else if (!grown && grown_) {
        grown_ = false;
        setFixedSize(face::kClientWidth, face::kClientHeight);
    }
}

void MainWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Back at its own size after growing: the compositor has restored it (its state may
    // reach the widget late, or not at all when Qt already holds it).
    if (grown_ && e->size() == QSize(face::kClientWidth, face::kClientHeight)) {
        grown_ = false;
        setFixedSize(face::kClientWidth, face::kClientHeight);
    }
}

void MainWindow::setLeft(int left)
{
    requested_.setX(left);
    move(requested_);
}

void MainWindow::setTop(int top)
{
    requested_.setY(top);
    move(requested_);
}

void MainWindow::showSplash()
{
    if (!splash_)
        return;
    splash_->show();
    // Hand it the keyboard also where no window manager does.
    splash_->activateWindow();
}

void MainWindow::start()
{
    if (onWayland()) {
        // Clients cannot place windows there, so none can wait off screen.
        waitUnshown();
        return;
    }
    beforePlay_ = true;
    move(face::mainWindow().left, face::mainWindow().top);
    show();
    activateWindow();
}

void MainWindow::keepOffScreen()
{
    if (!beforePlay_ || !isVisible())
        return;
    // Where the window manager really put the window, frame included. Some move windows
    // asked off screen back onto it (openbox puts one asked at -480, 0 at -419, 20): then
    // the window is taken off the desktop before its first paint, and waits unshown.
    const QRect outer = frameGeometry().united(geometry());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(outer)) {
            waitUnshown();
            return;
        }
    }
}

void MainWindow::waitUnshown()
{
    beforePlay_ = false;
    waitsUnshown_ = true;
    if (windowHandle())
        hiddenFrame_ = windowHandle()->frameMargins();
    hide();
    // PLAY keeps the designed top edge, wherever the window manager had put the window.
    requested_ = QPoint(face::mainWindow().left, face::mainWindow().top);
    // The first activation's work (showing the splash) runs now, as no activation will
    // come before PLAY; after an activation it does nothing.
    if (form_)
        form_->entry([this] { form_->FormActivate(); });
}

void MainWindow::placeForPlay()
{
    beforePlay_ = false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int displayWidth = screen ? screen->geometry().width() : 0;
    // A window taken off the desktop has no frame for Qt until it is framed again: the
    // frame it had counts, and the client area goes where that frame puts it.
    const bool unframed = !isVisible() && windowHandle() && windowHandle()->frameMargins().isNull();
    const QMargins frame = unframed ? hiddenFrame_ : QMargins();
    setLeft(face::playLeft(displayWidth, frameGeometry().width() + frame.left() + frame.right()));
    if (!isVisible()) {
        if (unframed)
            move(requested_ + QPoint(frame.left(), frame.top()));
        show();   // it waited unshown
    }
    // Once the splash has gone, this window takes the keyboard, also where no window
    // manager hands it over.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
    });
}

} // namespace qt
