/*
 * Constructs the main window and names it "MainForm" for lookup by objectName.
 */
#include "Main.h"

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
}
