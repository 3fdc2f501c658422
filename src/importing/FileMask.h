// A file-name pattern as the search takes it: "*" stands for any run of
// characters, "?" for one character, and letter case does not count. Nothing
// else is special, so a "[" in a mask is just a "[".
#pragma once

#include <QString>
#include <string>

namespace fotarium {

class FileMask {
public:
    explicit FileMask(const QString& mask);

    // The name as the directory holds it (bytes, decoded as file names are).
    bool matches(const char* name, size_t length) const;
    bool matches(const QString& name) const;

private:
    // Some letters beyond ASCII fold to ASCII ones (the Kelvin sign to "k"), so
    // the byte-wise shortcut is taken only when mask and name are both ASCII.
    bool asciiOnly_ = false;
    std::string asciiMask_;   // case-folded
    std::u32string mask_;     // case-folded code points, for every other name
};

} // namespace fotarium
