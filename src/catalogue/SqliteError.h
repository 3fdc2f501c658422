// The exception of the catalogue layer: SQLite's result code and its error text.
#pragma once

#include "core/Error.h"

namespace fotarium {

class SqliteError : public Error {
public:
    SqliteError(int code, const QString& message) : Error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

} // namespace fotarium
