// The process seam for tests: records the programs it was asked to start and
// the requests to end the application, and does neither.
#pragma once

#include "toolkit/SystemSeam.h"

#include <QStringList>

namespace fotarium {

class ScriptedSystemSeam : public SystemSeam {
public:
    QStringList started;
    int quits = 0;
    bool startDetached(const QString& program) override
    {
        started << program;
        return true;
    }
    void quitNow() override { ++quits; }
};

} // namespace fotarium
