// Marks a file immutable for the life of the object (the only way to make a
// file undeletable for root), and clears the mark again afterwards.
#pragma once

#include <QString>

namespace fotarium::test {

class ImmutableFile {
public:
    explicit ImmutableFile(const QString& path);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    // False where the file system refuses the mark; the test then skips.
    bool active() const { return active_; }

private:
    bool setFlag(bool on) const;
    QString path_;
    bool active_ = false;
};

} // namespace fotarium::test
