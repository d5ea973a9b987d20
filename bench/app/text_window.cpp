// A second yardstick for the start-up figures: one window with the kinds of controls the main
// window has (menu bar, label, check box, button, text box, status bar) and no program behind it.
// It shows what drawing any text costs (fonts, text layout) over the blank minimal window.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(new QPushButton("&Reset Timer"));
    layout->addWidget(new QCheckBox("Engage Somnicue"));
    layout->addWidget(new QLabel("Event history log:"));
    layout->addWidget(new QPlainTextEdit);
    window.setCentralWidget(body);
    window.menuBar()->addMenu("&File")->addAction("E&xit");
    window.statusBar()->addWidget(new QLabel("Dis-engaged timer."));
    window.setWindowTitle("Text window");
    window.resize(416, 340);
    window.show();
    return app.exec();
}
