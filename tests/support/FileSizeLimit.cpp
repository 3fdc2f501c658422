/*
 * Swaps the process-wide file size limit and SIGXFSZ action in the constructor and restores both
 * in the destructor.
 */
#include "support/FileSizeLimit.h"

#include <cstdlib>

namespace fotarium::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    if (sigaction(SIGXFSZ, &ignore, &savedAction_) != 0 || getrlimit(RLIMIT_FSIZE, &saved_) != 0)
        std::abort();
    rlimit lowered = saved_;
    // Only the soft limit moves; without privilege, a lowered hard limit could not be raised
    // again.
    lowered.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &lowered) != 0)
        std::abort();
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &savedAction_, nullptr);
}

} // namespace fotarium::test
