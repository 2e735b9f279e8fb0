#pragma once

#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

namespace qt {
class ShellOpener;

// A label that reports a left click (press and release inside it), as a link.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// The splash window: greets the user once and brings the main window into view with PLAY.
class SplashForm : public QWidget {
    Q_OBJECT
public:
    // placeMainWindowForPlay brings the main window into view; PLAY calls it once.
    SplashForm(ShellOpener& shell, std::function<void()> placeMainWindowForPlay);

    // Elements, in creation order.
    QLabel* Im_Piccina = nullptr;
    QLabel* La_Title = nullptr;
    QLabel* La_Version = nullptr;
    QLabel* La_Released = nullptr;
    QLabel* La_Date = nullptr;
    LinkLabel* La_Email = nullptr;
    LinkLabel* La_Http = nullptr;
    QPushButton* Puls_Play = nullptr;

public slots:
    void Puls_PlayClick();
    void La_EmailClick();
    void La_HttpClick();

    // Centres the window on the primary display the first time it is shown.
    void setVisible(bool visible) override;

protected:
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Return, Enter and Space press PLAY, the window's default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createElements();
    void recentre(bool final);
    void checkCentring(bool final);

    ShellOpener& shell_;
    std::function<void()> placeMainWindowForPlay_;
    bool shownBefore_ = false;
    bool centring_ = false;   // first showing: follow the frame size the window manager settles on
    QSize outerUsed_;         // outer size the current position was computed from
};

} // namespace qt
