#include "app/splash_form.h"

#include "app/about_form.h"
#include "app/face_pictures.h"
#include "app/shell_open.h"
#include "app/version.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

const QString SplashForm::EmailAddress = QStringLiteral("quarzolo@example.org");
const QString SplashForm::WebAddress = QStringLiteral("http://quarzolo.example.org/");

namespace {

// "MS Sans Serif" 8 pt as drawn at 96 dpi: 11 pixels, never scaled. Where it is
// missing the nearest sans with the same metrics stands in. Full hinting without
// antialiasing gives the glyph widths and the crisp look of the original.
QFont splashFont(bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPixelSize(11);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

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
        m_pressed = true;
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = event->button() == Qt::LeftButton && m_pressed
                       && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

// A dialog-type window: with the main window as its parent it is transient for it
// and has no taskbar entry of its own.
SplashForm::SplashForm(ShellOpener& shell, std::function<void()> placeMainWindowForPlay)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::MSWindowsFixedSizeDialogHint),
      m_shell(shell), m_placeMainWindowForPlay(std::move(placeMainWindowForPlay))
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("About Dunax..."));
    setFixedSize(ClientWidth, ClientHeight);
    setAutoFillBackground(true);
    setTextColour(this, QPalette::Window, Qt::black);
    // No menu of its own: a right click here opens nothing.
    setContextMenuPolicy(Qt::PreventContextMenu);

    createElements();
    createMenu();
}

void SplashForm::createElements()
{
    Im_Piccina = new QLabel(this);
    Im_Piccina->setObjectName(QStringLiteral("Im_Piccina"));
    Im_Piccina->setGeometry(37, 56, 86, 136);
    Im_Piccina->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QPixmap miniature(QStringLiteral(":/pictures/Im_Piccina.jpg"));
    if (!miniature.isNull())
        Im_Piccina->setPixmap(miniature);
    Im_Piccina->setAccessibleName(QStringLiteral("The hand-held, in miniature"));

    auto label = [this](auto* made, const char* name, int top, const QString& text, bool bold,
                        const QColor& colour) {
        made->setObjectName(QLatin1String(name));
        made->setGeometry(0, top, ClientWidth, 13);
        made->setText(text);
        made->setTextFormat(Qt::PlainText);
        made->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        made->setMargin(0);
        made->setIndent(0);
        made->setFont(splashFont(bold));
        setTextColour(made, QPalette::WindowText, colour);
        return made;
    };
    La_Title = label(new QLabel(this), "La_Title", 16, QStringLiteral("Dunaclivo"), true, Qt::white);
    La_Version = label(new QLabel(this), "La_Version", 32, QStringLiteral("Version " DUNACLIVO_VERSION_TEXT), true, Qt::white);
    La_Released = label(new QLabel(this), "La_Released", 200, QStringLiteral("Released by _Quarzolo_"),
                        false, Qt::white);
    La_Date = label(new QLabel(this), "La_Date", 216, QStringLiteral("on February 18th, 2000"), false,
                    Qt::white);
    La_Email = label(new LinkLabel(this), "La_Email", 232, EmailAddress, false, Qt::blue);
    La_Http = label(new LinkLabel(this), "La_Http", 252, WebAddress, false, Qt::blue);
    for (LinkLabel* link : {La_Email, La_Http}) {
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        link->setCursor(Qt::PointingHandCursor);
    }
    connect(La_Email, &LinkLabel::clicked, this, &SplashForm::La_EmailClick);
    connect(La_Http, &LinkLabel::clicked, this, &SplashForm::La_HttpClick);

    Puls_Play = new QPushButton(QStringLiteral("- PLAY -"), this);
    Puls_Play->setObjectName(QStringLiteral("Puls_Play"));
    Puls_Play->setGeometry(48, 280, 65, 25);
    Puls_Play->setFont(splashFont(true));
    // The system's three-dimensional light colour (cl3DLight; Qt's Midlight role).
    setTextColour(Puls_Play, QPalette::ButtonText, QGuiApplication::palette().color(QPalette::Midlight));
    Puls_Play->setCursor(Qt::PointingHandCursor);
    Puls_Play->setFocusPolicy(Qt::NoFocus);   // not a Tab stop
    Puls_Play->setAutoDefault(false);
    connect(Puls_Play, &QPushButton::clicked, this, &SplashForm::Puls_PlayClick);
}

void SplashForm::createMenu()
{
    PM_Menu = new QMenu(this);
    PM_Menu->setObjectName(QStringLiteral("PM_Menu"));

    auto item = [this](const char* name, const QString& caption, const QKeySequence& key) {
        QAction* action = PM_Menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            // Active only while the window holding the action (the main window) is the
            // active one: the splash and about windows have no menu, so the keys do nothing there.
            action->setShortcutContext(Qt::WindowShortcut);
            action->setShortcutVisibleInContextMenu(true);
        }
        return action;
    };
    auto separator = [this](const char* name) {
        QAction* action = PM_Menu->addSeparator();
        action->setObjectName(QLatin1String(name));
        return action;
    };

    PM_1About = item("PM_1About", QStringLiteral("About..."), QKeySequence(Qt::Key_F1));
    PM_2N1 = separator("PM_2N1");
    PM_3Readme = item("PM_3Readme", QStringLiteral("View 'Readme.txt'"), QKeySequence(Qt::Key_F2));
    PM_4Whatsnew = item("PM_4Whatsnew", QStringLiteral("View 'Whatsnew.txt'"), QKeySequence(Qt::Key_F3));
    PM_5N2 = separator("PM_5N2");
    PM_6Exit = item("PM_6Exit", QStringLiteral("E&xit"), QKeySequence());

    // About is the default item, drawn bold.
    QFont bold = PM_Menu->font();
    bold.setBold(true);
    PM_1About->setFont(bold);
    PM_Menu->setDefaultAction(PM_1About);

    connect(PM_1About, &QAction::triggered, this, &SplashForm::PM_1AboutClick);
    connect(PM_3Readme, &QAction::triggered, this, &SplashForm::PM_3ReadmeClick);
    connect(PM_4Whatsnew, &QAction::triggered, this, &SplashForm::PM_4WhatsnewClick);
    connect(PM_6Exit, &QAction::triggered, this, &SplashForm::PM_6ExitClick);
}

void SplashForm::setAboutForm(AboutForm* about)
{
    m_about = about;
}

QList<QAction*> SplashForm::shortcutActions() const
{
    return {PM_1About, PM_3Readme, PM_4Whatsnew};
}

QPoint SplashForm::centredPosition(QSize display, QSize outer)
{
    // Integer division truncates toward zero, as the rule wants.
    const int left = (display.width() - outer.width()) / 2;
    const int top = (display.height() - outer.height()) / 2;
    return {std::max(left, 0), std::max(top, 0)};
}

void SplashForm::setVisible(bool visible)
{
    if (visible) {
        // The miniature drawn for this display's scale.
        const QPixmap miniature = pictureForRatio(QStringLiteral(":/pictures/Im_Piccina.jpg"), devicePixelRatioF());
        if (!miniature.isNull())
            Im_Piccina->setPixmap(miniature);
    }
    if (visible && !m_shownBefore && !isVisible()) {
        m_shownBefore = true;
        m_centring = true;
        // Place the frame before the window is mapped, with the frame of a window
        // already on screen as the estimate; the checks below correct it once the
        // window manager has framed this one.
        const QMargins estimate = frameEstimate(windowHandle());
        m_outerUsed = QSize(ClientWidth + estimate.left() + estimate.right(),
                            ClientHeight + estimate.top() + estimate.bottom());
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect display = screen ? screen->geometry() : QRect(0, 0, 0, 0);
        move(display.topLeft() + centredPosition(display.size(), m_outerUsed));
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
    if (m_centring && windowHandle() && windowHandle()->frameGeometry().size() != m_outerUsed)
        recentre(false);
}

void SplashForm::recentre(bool final)
{
    if (!m_centring)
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
    const QPoint target = display.topLeft() + centredPosition(display.size(), frame.size());
    m_outerUsed = frame.size();
    if (frame.topLeft() != target)
        window->setFramePosition(target);
}

void SplashForm::checkCentring(bool final)
{
    recentre(final);
    if (final)
        m_centring = false;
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
    if (isVisible() && m_placeMainWindowForPlay)
        m_placeMainWindowForPlay();
    m_centring = false;
    event->accept();
}

void SplashForm::La_EmailClick()
{
    m_shell.open(QStringLiteral("mailto:") + EmailAddress);
}

void SplashForm::La_HttpClick()
{
    m_shell.open(WebAddress);
}

void SplashForm::PM_1AboutClick()
{
    if (!m_about)
        return;
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

namespace {
QString documentPath(const char* name)
{
#ifdef Q_OS_WIN
    return QStringLiteral(".\\") + QLatin1String(name);
#else
    return QStringLiteral("./") + QLatin1String(name);
#endif
}
} // namespace

void SplashForm::PM_3ReadmeClick()
{
    m_shell.open(documentPath("readme.txt"));
}

void SplashForm::PM_4WhatsnewClick()
{
    m_shell.open(documentPath("whatsnew.txt"));
}

void SplashForm::PM_6ExitClick()
{
    // Ends every running event loop, the menu's and a message box's included,
    // without asking the windows whether they agree to close.
    QCoreApplication::exit(0);
}
