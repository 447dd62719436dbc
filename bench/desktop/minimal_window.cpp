// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the program's start-up: an empty Qt Widgets window, shown maximised the way
// the program shows its own.
#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenêtre"));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}
