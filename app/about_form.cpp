#include "app/about_form.h"

#include "app/face_pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

// "Arial" 8 pt as drawn at 96 dpi: 11 pixels, never scaled (Liberation Sans has
// the same metrics where Arial is missing). Full hinting without antialiasing
// gives the glyph widths and the crisp look of the original.
QFont aboutFont(bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(11);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

const QColor silver(192, 192, 192);

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

} // namespace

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
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About he author..."));
    setFixedSize(ClientWidth, ClientHeight);
    setAutoFillBackground(true);
    setColour(this, QPalette::Window, Qt::black);
    setContextMenuPolicy(Qt::PreventContextMenu);

    auto label = [this](const char* name, int left, int top, int width, const QString& text,
                        bool bold, const QColor& colour, Qt::Alignment horizontal) {
        auto* made = new QLabel(text, this);
        made->setObjectName(QLatin1String(name));
        made->setGeometry(left, top, width, 14);
        made->setTextFormat(Qt::PlainText);
        made->setAlignment(horizontal | Qt::AlignTop);
        made->setMargin(0);
        made->setIndent(0);
        made->setFont(aboutFont(bold));
        setColour(made, QPalette::WindowText, colour);
        return made;
    };
    auto caption = [&](const char* name, int top, int width, const char* text) {
        return label(name, 272, top, width, QLatin1String(text), false, silver, Qt::AlignLeft);
    };
    // Right-aligned so that every value ends at the same x.
    auto value = [&](const char* name, int left, int top, const char* text) {
        return label(name, left, top, ValueRightEdge - left, QLatin1String(text), true, Qt::white,
                     Qt::AlignRight);
    };

    La_Name1 = caption("La_Name1", 48, 67, "My real name:");
    La_Place1 = caption("La_Place1", 80, 54, "Birthplace:");
    La_Date1 = caption("La_Date1", 112, 50, "Birth date:");
    La_Occupation1 = caption("La_Occupation1", 144, 95, "Occupation:");
    La_Hobby1 = caption("La_Hobby1", 176, 50, "My hobby:");

    Im_Foto = new QLabel(this);
    Im_Foto->setObjectName(QStringLiteral("Im_Foto"));
    Im_Foto->setAccessibleName(QStringLiteral("Photograph of the author"));
    Im_Foto->setGeometry(8, 8, 252, 200);
    Im_Foto->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QPixmap photo(QStringLiteral(":/pictures/Im_Foto.jpg"));
    if (!photo.isNull())
        Im_Foto->setPixmap(photo);

    La_Foto = label("La_Foto", 40, 216, 182, QStringLiteral("Me at my computer, writing this game"),
                    false, Qt::white, Qt::AlignLeft);

    La_Name2 = value("La_Name2", 376, 48, "Davide Ferraro");
    La_Place2 = value("La_Place2", 384, 80, "Vicenza (Italy)");
    La_Date2 = value("La_Date2", 386, 112, "May 3rd, 1977");
    La_Occupation2 = value("La_Occupation2", 340, 144, "Electronics technician");
    La_Hobby2 = value("La_Hobby2", 401, 176, "Motocross");

    La_Profile = label("La_Profile", 312, 16, 105, QStringLiteral("This is my profile..."), true,
                       silver, Qt::AlignLeft);

    Bevel_Foto = new BevelFrame(this);
    Bevel_Foto->setObjectName(QStringLiteral("Bevel_Foto"));
    Bevel_Foto->setGeometry(8, 8, 252, 200);
}

void AboutForm::setVisible(bool visible)
{
    if (visible) {
        // The photograph drawn for this display's scale.
        const QPixmap photo = pictureForRatio(QStringLiteral(":/pictures/Im_Foto.jpg"), devicePixelRatioF());
        if (!photo.isNull())
            Im_Foto->setPixmap(photo);
    }
    if (visible && !m_shownBefore && !isVisible()) {
        m_shownBefore = true;
        // The outer corner of the frame at the display's corner.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->geometry().topLeft());
    }
    QWidget::setVisible(visible);
}
