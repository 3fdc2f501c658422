// Fotarium: a desktop picture catalogue.
#include "app/FotariumApplication.h"
#include "app/Main.h"

#include "catalogue/CatalogueSession.h"
#include "core/DataPaths.h"

#include <QMessageBox>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    fotarium::FotariumApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fotarium"));

    std::unique_ptr<fotarium::CatalogueSession> session;
    try {
        session = std::make_unique<fotarium::CatalogueSession>(fotarium::databaseFileName());
    } catch (const std::exception& error) {
        // Without its catalogue the program has nothing to show; it never makes one itself.
        const QString message =
            QStringLiteral("Fotarium cannot open its catalogue %1:\n%2\n\n"
                           "Make the empty catalogue with:\n%3/fotarium-setup")
                .arg(fotarium::databaseFileName(), QString::fromUtf8(error.what()),
                     QCoreApplication::applicationDirPath());
        std::fprintf(stderr, "%s\n", qPrintable(message));
        QMessageBox::critical(nullptr, QStringLiteral("Fotarium"), message);
        return 1;
    }
    // Made after the session and so gone before it: the window's grids and
    // models never outlast the dataset they show.
    TMainForm form(*session);
    form.show();
    return app.exec();
}
