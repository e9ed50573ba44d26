// The smallest Qt window program of the program's size that draws text (one label, so the font
// setup every real window pays is counted too): the yardstick of the start-up benchmark. Prints
// "first-paint" once its first frame is painted, then quits.
#include "SorvelMac/Program/FirstPaintProbe.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    sorvel::FirstPaintProbe probe;
    application.installEventFilter(&probe);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setMinimumSize(1080, 720);
    window.resize(1360, 860);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Welcome back")), 0, Qt::AlignCenter);
    window.show();
    return application.exec();
}
