// Environment variables set for the life of the object and restored (or
// unset again) when it goes, so that one test's folders never leak into the next.
#pragma once

#include <QByteArray>

#include <vector>

namespace fotarium::test {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const char* name, const QByteArray& value);

private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

} // namespace fotarium::test
