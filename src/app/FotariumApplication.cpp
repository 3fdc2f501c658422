#include "app/FotariumApplication.h"

#include "core/GuardedConnect.h"

namespace fotarium {

FotariumApplication::FotariumApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool FotariumApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleError(std::current_exception());
        return false;
    }
}

} // namespace fotarium
