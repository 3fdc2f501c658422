// One program per catalogue: an exclusive lock on a file beside the catalogue
// ("<catalogue>-lock"), held for the whole run. Everything that settles or
// deletes files trusts that no other copy of the program works on the same
// catalogue at the same time; the lock makes that true, across machines too
// where the file system carries locks.
#pragma once

#include <QString>

namespace fotarium {

class CatalogueLock {
public:
    enum class State {
        Held,          // ours until the object goes
        HeldElsewhere, // another program holds it
        Unsupported,   // the file system keeps no locks: the run goes on without one
    };

    // Opens (or makes) the lock file and tries to lock it, without waiting.
    // The file is opened without following a link and without blocking, and
    // must be a regular file. Throws Error, naming the lock file and the
    // cause, when it cannot be opened or is no regular file.
    explicit CatalogueLock(const QString& catalogue);
    ~CatalogueLock();
    CatalogueLock(const CatalogueLock&) = delete;
    CatalogueLock& operator=(const CatalogueLock&) = delete;

    State state() const { return state_; }

    // "<catalogue>-lock". It is never removed: removing it would let two
    // programs lock two different files under the same name.
    static QString fileName(const QString& catalogue);

private:
    int fd_ = -1;
    State state_ = State::Unsupported;
};

} // namespace fotarium
