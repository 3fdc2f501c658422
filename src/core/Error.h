// The exception that commands throw: its text is what the user reads.
#pragma once

#include <QString>

#include <cstring>
#include <stdexcept>

namespace fotarium {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// The system's wording of an errno value, for the messages above.
inline QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace fotarium
