// The anchor of the start-up benchmark: the least a Qt Widgets program does to show a window, a
// 480x640 main window and nothing in it. Built with the same compiler and flags as the program.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(480, 640);
    window.show();
    return app.exec();
}
