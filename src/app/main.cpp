#include "Main.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fotarium"));
    TMainForm form;
    form.show();
    return app.exec();
}
