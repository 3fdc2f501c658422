// Fotarium: a desktop picture catalogue.
#include "app/FotariumApplication.h"
#include "app/InstanceChannel.h"
#include "app/Main.h"
#include "app/WindowPlacement.h"

#include "catalogue/CatalogueLock.h"
#include "catalogue/CatalogueProblem.h"
#include "catalogue/CatalogueSession.h"
#include "core/DataPaths.h"

#include <QFileInfo>
#include <QMessageBox>

#include <cstdio>
#include <memory>

namespace {

// Long enough for a program that is still reading a large catalogue.
constexpr int answerTimeoutMs = 5000;

int cannotStart(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    QMessageBox::critical(nullptr, QStringLiteral("Fotarium"), message);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    fotarium::FotariumApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fotarium"));
    // Lets the desktop match the window to its menu entry and icon (Wayland asks for it).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.Fotarium"));

    const QString catalogue = fotarium::databaseFileName();
    // One program per catalogue, from before anything is settled until the
    // end. Nothing is made beside a catalogue that is not there: the session
    // names that problem below.
    std::unique_ptr<fotarium::CatalogueLock> lock;
    std::unique_ptr<fotarium::InstanceServer> channel;
    if (QFileInfo::exists(catalogue)) {
        try {
            lock = std::make_unique<fotarium::CatalogueLock>(catalogue);
        } catch (const std::exception& error) {
            return cannotStart(QString::fromUtf8(error.what()));
        }
        const QString channelName = fotarium::instanceChannelName(catalogue);
        if (lock->state() == fotarium::CatalogueLock::State::HeldElsewhere) {
            if (fotarium::askToComeToFront(channelName, answerTimeoutMs))
                return 0;
            return cannotStart(QStringLiteral("Fotarium is already running on %1").arg(catalogue));
        }
        // Listening at once, so that a second start finds us while we read.
        channel = std::make_unique<fotarium::InstanceServer>(channelName);
    }

    // The list is read on the other core while the window is built; the
    // window waits for it where its first grid needs it.
    std::unique_ptr<fotarium::CatalogueSession> session;
    std::unique_ptr<TMainForm> form;
    try {
        session = std::make_unique<fotarium::CatalogueSession>(catalogue,
                                                               fotarium::CatalogueSession::ListReading::Aside);
        // Made after the session and so gone before it: the window's grids and
        // models never outlast the dataset they show.
        form = std::make_unique<TMainForm>(*session);
    } catch (const std::exception& error) {
        // Without its catalogue the program has nothing to show; it never makes one itself.
        return cannotStart(fotarium::catalogueStartError(catalogue, QString::fromUtf8(error.what()),
                                                         QCoreApplication::applicationDirPath()
                                                             + QStringLiteral("/fotarium-setup")));
    }
    if (channel)
        QObject::connect(channel.get(), &fotarium::InstanceServer::frontRequested, form.get(),
                         [&form] { fotarium::bringToFront(*form); });
    form->show();
    return app.exec();
}
