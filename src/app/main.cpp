// Fotarium: a desktop picture catalogue.
#include "app/FotariumApplication.h"
#include "app/Main.h"

#include "catalogue/CatalogueProblem.h"
#include "core/DataPaths.h"

#include <QMessageBox>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    fotarium::FotariumApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fotarium"));

    std::unique_ptr<TMainForm> form;
    try {
        form = std::make_unique<TMainForm>();
    } catch (const std::exception& error) {
        // Without its catalogue the program has nothing to show; it never makes one itself.
        const QString message = fotarium::catalogueStartError(
            fotarium::databaseFileName(), QString::fromUtf8(error.what()),
            QCoreApplication::applicationDirPath() + QStringLiteral("/fotarium-setup"));
        std::fprintf(stderr, "%s\n", qPrintable(message));
        QMessageBox::critical(nullptr, QStringLiteral("Fotarium"), message);
        return 1;
    }
    form->show();
    return app.exec();
}
