#pragma once

#include <QLabel>
#include <QWidget>

namespace qt {
// A raised box frame, one pixel wide: light on the top and left edges, dark on
// the bottom and right, drawn over whatever lies beneath it.
class BevelFrame : public QWidget {
    Q_OBJECT
public:
    explicit BevelFrame(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The about window: a short profile of the author with a photograph. Modeless;
// its close button hides it, and it changes nothing else.
class AboutForm : public QWidget {
    Q_OBJECT
public:
    AboutForm();

    // The elements the window itself changes (the others are found by name).
    QLabel* Im_Foto = nullptr;
    BevelFrame* Bevel_Foto = nullptr;

    // Puts the window at the top-left corner of the display the first time it is
    // shown; afterwards it keeps wherever the user moved it.
    void setVisible(bool visible) override;

protected:
    // Escape closes (hides) the window, as its close button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool shownBefore_ = false;
};

} // namespace qt
