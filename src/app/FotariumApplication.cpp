#include "app/FotariumApplication.h"

#include "app/ExceptionLog.h"

#include <cstdio>

namespace fotarium {

namespace {

void writeToStandardError(const std::exception_ptr& error)
{
    std::fprintf(stderr, "fotarium: %s\n", qUtf8Printable(errorMessage(error)));
}

} // namespace

FotariumApplication::FotariumApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void FotariumApplication::setErrorHandler(ErrorHandler handler)
{
    errorHandler_ = std::move(handler);
}

bool FotariumApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handle(std::current_exception());
        return false;
    }
}

void FotariumApplication::handle(const std::exception_ptr& error)
{
    if (!errorHandler_) {
        writeToStandardError(error);
        return;
    }
    try {
        errorHandler_(error);
    } catch (...) {
        // The handler itself failed: keep both errors, and the program, alive.
        writeToStandardError(error);
        writeToStandardError(std::current_exception());
    }
}

} // namespace fotarium
