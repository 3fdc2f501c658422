#include "support/ScopedEnvironment.h"

#include <QtGlobal>

namespace fotarium::test {

ScopedEnvironment::~ScopedEnvironment()
{
    // Latest first, so that a variable set twice ends as it was before the first.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->wasSet)
            qputenv(it->name, it->value);
        else
            qunsetenv(it->name);
    }
}

void ScopedEnvironment::set(const char* name, const QByteArray& value)
{
    saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, value);
}

} // namespace fotarium::test
