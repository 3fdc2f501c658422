// The main window: it owns the catalogue connection, the dataset and every
// control of the two tab pages, and wires the commands to them.
#pragma once

#include <QMainWindow>

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
};
