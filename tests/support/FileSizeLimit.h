// Makes every write that would grow a file past a size fail, as a full disk
// or a quota would, for the life of the object: the soft RLIMIT_FSIZE is
// lowered with SIGXFSZ ignored (so the write fails with EFBIG instead of
// ending the process), and both are restored straight after, so that the
// test's own output is never cut.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace fotarium::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    struct sigaction savedAction_ {};
};

} // namespace fotarium::test
