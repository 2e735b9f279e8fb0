#include "qt/about_form.h"

#include "qt/face_pictures.h"
#include "qt/main_window.h"
#include "qt/window_data.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace qt {

BevelFrame::BevelFrame(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void BevelFrame::paintEvent(QPaintEvent*)
{
    // Drawn as two open polylines, each without its end point: the light one up
    // the left edge and along the top, the dark one down the right edge and back
    // along the bottom. The top-right pixel is dark, the bottom-left light.
    const int right = width() - 1;
    const int bottom = height() - 1;
    if (right < 0 || bottom < 0)
        return;
    const QPalette& system = QGuiApplication::palette();
    QPainter painter(this);
    painter.fillRect(0, 0, 1, bottom + 1, system.color(QPalette::Light));
    painter.fillRect(0, 0, right, 1, system.color(QPalette::Light));
    painter.fillRect(right, 0, 1, bottom + 1, system.color(QPalette::Dark));
    painter.fillRect(1, bottom, right, 1, system.color(QPalette::Dark));
}

// A dialog-type window: with the main window as its parent it is transient for it
// and has no taskbar entry of its own.
AboutForm::AboutForm()
    : QWidget(nullptr, titleBarFlags(face::aboutWindow().titleButtons))
{
    setObjectName(QStringLiteral("AboutForm"));
    const face::WindowLayout& layout = face::aboutWindow();
    setWindowTitle(qt::text(layout.caption));
    setFixedSize(layout.clientWidth, layout.clientHeight);
    setAutoFillBackground(true);
    setColour(this, QPalette::Window, qt::colour(layout.background));
    setContextMenuPolicy(Qt::PreventContextMenu);

    // Every element as the window data describes it, in creation order (the bevel last,
    // over the photograph's edges).
    for (const face::WindowElement& e : layout.elements) {
        QWidget* made = nullptr;
        if (e.kind == face::Widget::Bevel) {
            made = new BevelFrame(this);
        } else {
            auto* label = new QLabel(this);
            label->setAlignment(qt::alignment(e.align) | Qt::AlignTop);
            if (e.kind == face::Widget::Picture) {
                const QPixmap photo = QPixmap::fromImage(readPicture(QStringLiteral(":/pictures/") + qt::text(e.picture)));
                if (!photo.isNull())
                    label->setPixmap(photo);
                label->setAccessibleName(qt::text(e.text));
            } else {
                label->setText(qt::text(e.text));
                label->setTextFormat(Qt::PlainText);
                label->setMargin(0);
                label->setIndent(0);
                label->setFont(qt::font(e.font));
                setColour(label, QPalette::WindowText, qt::colour(e.colour));
            }
            made = label;
        }
        made->setObjectName(qt::text(e.name));
        made->setGeometry(qt::rect(e.rect));
    }
    auto label = [this](const char* name) { return findChild<QLabel*>(QLatin1String(name)); };
    Im_Foto = label("Im_Foto");
    Bevel_Foto = findChild<BevelFrame*>(QStringLiteral("Bevel_Foto"));
}

void AboutForm::setVisible(bool visible)
{
    // The photograph drawn for this display's scale; the plain one is there from the start.
    if (visible && (devicePixelRatioF() >= 2 || Im_Foto->pixmap().devicePixelRatio() != 1)) {
        const QPixmap photo = pictureForRatio(QStringLiteral(":/pictures/Im_Foto.jpg"), devicePixelRatioF());
        if (!photo.isNull())
            Im_Foto->setPixmap(photo);
    }
    if (visible && !shownBefore_ && !isVisible()) {
        shownBefore_ = true;
        // Where the window data places the frame's outer corner.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect display = screen->geometry();
            const face::WindowLayout& layout = face::aboutWindow();
            const face::Point at = face::placedAt(layout, display.width(), display.height(),
                                                  frameGeometry().width(), frameGeometry().height());
            move(display.topLeft() + QPoint(at.x, at.y));
        }
    }
    QWidget::setVisible(visible);
}

void AboutForm::keyPressEvent(QKeyEvent* event)
{
    switch (qt::dialogKey(face::aboutWindow(), *event)) {
    case face::DialogKey::PressDefault: {
        event->accept();
        const QString name = qt::text(face::aboutWindow().defaultButton);
        if (auto* button = findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly); button && !event->isAutoRepeat())
            button->click();
        return;
    }
    case face::DialogKey::Close:
        event->accept();
        close();
        return;
    case face::DialogKey::None:
        break;
    }
    QWidget::keyPressEvent(event);
}

} // namespace qt
