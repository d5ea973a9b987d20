#pragma once

#include <QMainWindow>

// The program's main window. It owns the run-time state and wires the core pieces together.
class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
};
