// Starting another program, opening a folder in the desktop's file manager and
// ending the application at once go through this seam, so that a test neither
// starts a process nor ends the test run.
#pragma once

#include <QString>

namespace fotarium {

class SystemSeam {
public:
    virtual ~SystemSeam() = default;
    // Starts the program detached; true when it started.
    virtual bool startDetached(const QString& program) = 0;
    // Ends the application at once, without closing the main window first.
    virtual void quitNow() = 0;
    // Shows the folder in the desktop's file manager; true when one took it.
    virtual bool openFolder(const QString& folder) = 0;
};

class QtSystemSeam : public SystemSeam {
public:
    bool startDetached(const QString& program) override;
    void quitNow() override;
    bool openFolder(const QString& folder) override;
};

} // namespace fotarium
