// The reference for the start-up benchmark: a bare Qt widget window of the game's main
// window size, nothing else.

#include "face/catalogue.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(face::kClientWidth, face::kClientHeight);
    window.show();
    return application.exec();
}
