// The yardstick for the program's start-up: the least Qt Widgets program that shows one window.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Minimal");
    window.resize(416, 340);
    window.show();
    return app.exec();
}
