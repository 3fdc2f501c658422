// A seam for the deleting tests: the system calls behind renameNoReplace
// refused as FUSE and network file systems refuse them.
#pragma once

#include "deleting/DeleteSteps.h"

#include <cerrno>

namespace fotarium::test {

// The calls a FUSE or network file system refuses, refused with the errno
// such a file system gives, for the life of the object.
class RefusedRenames {
public:
    RefusedRenames(int renameError, int linkError) : saved_(renameCalls())
    {
        renameError_ = renameError;
        linkError_ = linkError;
        if (renameError)
            renameCalls().renameNoReplace = [](const char*, const char*) { return errno = renameError_, -1; };
        if (linkError)
            renameCalls().link = [](const char*, const char*) { return errno = linkError_, -1; };
    }
    ~RefusedRenames() { renameCalls() = saved_; }
    RefusedRenames(const RefusedRenames&) = delete;
    RefusedRenames& operator=(const RefusedRenames&) = delete;

private:
    RenameCalls saved_;
    static inline int renameError_ = 0;
    static inline int linkError_ = 0;
};

} // namespace fotarium::test
