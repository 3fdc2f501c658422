// The process seam for tests: records the programs it was asked to start, the
// folders to show and the requests to end the application, and does none.
#pragma once

#include "toolkit/SystemSeam.h"

#include <QStringList>

namespace fotarium {

class ScriptedSystemSeam : public SystemSeam {
public:
    QStringList started;
    QStringList openedFolders;
    int quits = 0;
    bool startDetached(const QString& program) override
    {
        started << program;
        return true;
    }
    void quitNow() override { ++quits; }
    bool openFolder(const QString& folder) override
    {
        openedFolders << folder;
        return true;
    }
};

} // namespace fotarium
