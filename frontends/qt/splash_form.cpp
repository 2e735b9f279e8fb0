#include "qt/splash_form.h"

#include "qt/face_pictures.h"
#include "qt/main_window.h"
#include "qt/shell_open.h"
#include "qt/window_data.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace qt {


namespace {

// Frame margins of another window already on screen: the best guess of ours
// before the window manager has framed us.
QMargins frameEstimate(const QWindow* self)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window == self || !window->isVisible() || !window->handle())
            continue;
        if (window->flags() & (Qt::FramelessWindowHint | Qt::Popup | Qt::ToolTip))
            continue;
        const QMargins margins = window->frameMargins();
        if (!margins.isNull())
            return margins;
    }
    return {};
}

// The settling time of a window manager: after this the frame we have is the frame.
constexpr int centringChecksMs[] = {0, 50, 100, 200, 400, 800, 1500};

} // namespace

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = event->button() == Qt::LeftButton && pressed_
                       && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

// A dialog-type window: with the main window as its parent it is transient for it
// and has no taskbar entry of its own.
SplashForm::SplashForm(ShellOpener& shell, std::function<void()> placeMainWindowForPlay)
    : QWidget(nullptr, titleBarFlags(face::splashWindow().titleButtons)),
      shell_(shell), placeMainWindowForPlay_(std::move(placeMainWindowForPlay))
{
    setObjectName(QStringLiteral("SplashForm"));
    const face::WindowLayout& layout = face::splashWindow();
    setWindowTitle(qt::text(layout.caption));
    setFixedSize(layout.clientWidth, layout.clientHeight);
    setAutoFillBackground(true);
    setColour(this, QPalette::Window, qt::colour(layout.background));
    // No menu of its own: a right click here opens nothing.
    setContextMenuPolicy(Qt::PreventContextMenu);

    createElements();
}

void SplashForm::createElements()
{
    // Every element as the window data describes it, in creation order.
    for (const face::WindowElement& e : face::splashWindow().elements) {
        QWidget* made = nullptr;
        switch (e.kind) {
        case face::Widget::Picture: {
            auto* picture = new QLabel(this);
            picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            const QPixmap pixmap = QPixmap::fromImage(readPicture(QStringLiteral(":/pictures/") + qt::text(e.picture)));
            if (!pixmap.isNull())
                picture->setPixmap(pixmap);
            picture->setAccessibleName(qt::text(e.text));
            made = picture;
            break;
        }
        case face::Widget::Label:
        case face::Widget::Link: {
            QLabel* label = e.kind == face::Widget::Link ? new LinkLabel(this) : new QLabel(this);
            label->setText(qt::text(e.text));
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(qt::alignment(e.align) | Qt::AlignTop);
            label->setMargin(0);
            label->setIndent(0);
            setColour(label, QPalette::WindowText, qt::colour(e.colour));
            made = label;
            break;
        }
        case face::Widget::Button: {
            auto* button = new QPushButton(qt::text(e.text), this);
            if (e.systemLightText)   // cl3DLight: Qt's Midlight role
                setColour(button, QPalette::ButtonText, QGuiApplication::palette().color(QPalette::Midlight));
            button->setAutoDefault(false);
            // The window's default button: drawn as one, and pressed by Return, Enter
            // and Space (keyPressEvent), though Tab never gives it the focus.
            button->setDefault(e.name == face::splashWindow().defaultButton);
            made = button;
            break;
        }
        case face::Widget::Bevel:
            continue;
        }
        made->setObjectName(qt::text(e.name));
        made->setGeometry(qt::rect(e.rect));
        if (e.kind != face::Widget::Picture)
            made->setFont(qt::font(e.font));
        if (e.cursor == face::Cursor::Hand)
            made->setCursor(Qt::PointingHandCursor);
        if (!e.tabStop)
            made->setFocusPolicy(Qt::NoFocus);
    }
    Im_Piccina = findChild<QLabel*>(QStringLiteral("Im_Piccina"));
    La_Title = findChild<QLabel*>(QStringLiteral("La_Title"));
    La_Version = findChild<QLabel*>(QStringLiteral("La_Version"));
    La_Released = findChild<QLabel*>(QStringLiteral("La_Released"));
    La_Date = findChild<QLabel*>(QStringLiteral("La_Date"));
    La_Email = findChild<LinkLabel*>(QStringLiteral("La_Email"));
    La_Http = findChild<LinkLabel*>(QStringLiteral("La_Http"));
    Puls_Play = findChild<QPushButton*>(QStringLiteral("Puls_Play"));
    connect(La_Email, &LinkLabel::clicked, this, &SplashForm::La_EmailClick);
    connect(La_Http, &LinkLabel::clicked, this, &SplashForm::La_HttpClick);
    connect(Puls_Play, &QPushButton::clicked, this, &SplashForm::Puls_PlayClick);
}

void SplashForm::setVisible(bool visible)
{
    // The miniature drawn for this display's scale; the plain one is there from the start.
    if (visible && (devicePixelRatioF() >= 2 || Im_Piccina->pixmap().devicePixelRatio() != 1)) {
        const QPixmap miniature = pictureForRatio(QStringLiteral(":/pictures/Im_Piccina.jpg"), devicePixelRatioF());
        if (!miniature.isNull())
            Im_Piccina->setPixmap(miniature);
    }
    // On Wayland the compositor places windows and a client cannot: nothing to centre.
    const bool placedByUs = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (visible && !shownBefore_ && !isVisible() && placedByUs) {
        shownBefore_ = true;
        centring_ = true;
        // Place the frame before the window is mapped, with the frame of a window
        // already on screen as the estimate; the checks below correct it once the
        // window manager has framed this one.
        const QMargins estimate = frameEstimate(windowHandle());
        const face::WindowLayout& layout = face::splashWindow();
        outerUsed_ = QSize(layout.clientWidth + estimate.left() + estimate.right(),
                            layout.clientHeight + estimate.top() + estimate.bottom());
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect display = screen ? screen->geometry() : QRect(0, 0, 0, 0);
        const face::Point centre = face::placedAt(layout, display.width(), display.height(), outerUsed_.width(),
                                                  outerUsed_.height());
        move(display.topLeft() + QPoint(centre.x, centre.y));
        QWidget::setVisible(true);
        const int last = std::size(centringChecksMs) - 1;
        for (int i = 0; i <= last; ++i) {
            QTimer::singleShot(centringChecksMs[i], this, [this, final = i == last] {
                checkCentring(final);
            });
        }
        return;
    }
    QWidget::setVisible(visible);
}

void SplashForm::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The window manager framing the window shows up here first: a new frame
    // size. Other moves are left to the timed checks, so as not to argue with a
    // window manager that places windows its own way.
    if (centring_ && windowHandle() && windowHandle()->frameGeometry().size() != outerUsed_)
        recentre(false);
}

void SplashForm::recentre(bool final)
{
    if (!centring_)
        return;
    QWindow* window = windowHandle();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen || !isVisible())
        return;
    // No frame yet: the window manager may still be at work, so keep the estimate
    // until the last check.
    if (window->frameMargins().isNull() && !final)
        return;
    const QRect frame = window->frameGeometry();
    const QRect display = screen->geometry();
    const face::Point centre =
        face::placedAt(face::splashWindow(), display.width(), display.height(), frame.width(), frame.height());
    const QPoint target = display.topLeft() + QPoint(centre.x, centre.y);
    outerUsed_ = frame.size();
    if (frame.topLeft() != target)
        window->setFramePosition(target);
}

void SplashForm::checkCentring(bool final)
{
    recentre(final);
    if (final)
        centring_ = false;
}

void SplashForm::Puls_PlayClick()
{
    close();   // the close event does what PLAY does
}

void SplashForm::closeEvent(QCloseEvent* event)
{
    // However the splash goes (PLAY, or the desktop's close: Alt+F4, a close button a
    // window manager adds anyway), the main window comes into view; otherwise it would
    // stay off screen for the rest of the run. The splash is hidden, not destroyed.
    if (isVisible() && placeMainWindowForPlay_)
        placeMainWindowForPlay_();
    centring_ = false;
    event->accept();
}

void SplashForm::keyPressEvent(QKeyEvent* event)
{
    switch (qt::dialogKey(face::splashWindow(), *event)) {
    case face::DialogKey::PressDefault:
        event->accept();
        // One press per key stroke: a held key's repeats find the splash gone anyway.
        if (!event->isAutoRepeat() && isVisible()) {
            const QString name = qt::text(face::splashWindow().defaultButton);
            if (auto* button = findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly))
                button->click();
        }
        return;
    case face::DialogKey::Close:
        event->accept();
        close();
        return;
    case face::DialogKey::None:
        break;
    }
    QWidget::keyPressEvent(event);
}

void SplashForm::La_EmailClick()
{
    shell_.open(qt::text(face::findElement(face::splashWindow(), "La_Email")->target));
}

void SplashForm::La_HttpClick()
{
    shell_.open(qt::text(face::findElement(face::splashWindow(), "La_Http")->target));
}

} // namespace qt
