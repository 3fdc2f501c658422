#include "core/GuardedConnect.h"

#include "core/Error.h"

#include <cstdio>

namespace fotarium {

namespace {

ErrorHandler& installedHandler()
{
    static ErrorHandler handler;
    return handler;
}

void writeToStandardError(const std::exception_ptr& error)
{
    std::fprintf(stderr, "fotarium: %s\n", qUtf8Printable(errorMessage(error)));
}

} // namespace

void setErrorHandler(ErrorHandler handler) { installedHandler() = std::move(handler); }

void handleError(const std::exception_ptr& error) noexcept
{
    try {
        const ErrorHandler& handler = installedHandler();
        if (!handler) {
            writeToStandardError(error);
            return;
        }
        try {
            handler(error);
        } catch (...) {
            // The handler itself failed: keep both errors, and the program, alive.
            writeToStandardError(error);
            writeToStandardError(std::current_exception());
        }
    } catch (...) {
        // Nothing is left to tell; the program goes on.
    }
}

} // namespace fotarium
