#include "core/Error.h"

namespace fotarium {

namespace {

QString unknownMessage() { return QStringLiteral("Unknown exception"); }

// The message of error, and of the innermost error nested in it that has one.
QString innermost(const std::exception& error)
{
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& inner) {
        if (QString message = innermost(inner); !message.isEmpty())
            return message;
    } catch (...) {
        // An inner error without a message of its own: the outer one speaks for it.
    }
    return QString::fromUtf8(error.what());
}

} // namespace

void throwWithReason(const QString& message, const QString& reason)
{
    try {
        throw Error(message);
    } catch (const Error&) {
        std::throw_with_nested(Error(QStringLiteral("%1: %2").arg(message, reason)));
    }
}

QString errorMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return QString::fromUtf8(caught.what());
    } catch (...) {
        return unknownMessage();
    }
}

QString innermostMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return innermost(caught);
    } catch (...) {
        return unknownMessage();
    }
}

} // namespace fotarium
