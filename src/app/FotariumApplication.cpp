#include "app/FotariumApplication.h"

#include "core/GuardedConnect.h"

#include <malloc.h>

namespace fotarium {

FotariumApplication::FotariumApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Large blocks straight from the system, and back to it when freed. The
    // C library otherwise raises that size each time such a block is freed,
    // and then keeps for good what a list of a million records lets go of
    // (the tables of its reading and sorting), tens of megabytes.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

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
