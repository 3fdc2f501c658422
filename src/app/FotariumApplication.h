// The application object: it catches whatever an event handler throws, so
// that an error ends only the command that raised it, and hands it to the
// installed error handler (see GuardedConnect.h; the main window's LogException).
// It is the last resort: handlers connected to signals are guarded themselves.
#pragma once

#include <QApplication>

namespace fotarium {

class FotariumApplication : public QApplication {
    Q_OBJECT
public:
    FotariumApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace fotarium
