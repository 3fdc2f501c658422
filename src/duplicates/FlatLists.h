// Many short lists of numbers side by side in one array, since a search may
// hold hundreds of thousands of them (groups of files, runs of equal hashes)
// and a list of its own each would cost more than its numbers.
#pragma once

#include <span>
#include <vector>

namespace fotarium {

struct FlatLists {
    // List i is members[starts[i]] up to members[starts[i + 1]].
    std::vector<int> members;
    std::vector<std::size_t> starts{0};

    std::size_t count() const { return starts.size() - 1; }
    std::span<const int> list(std::size_t index) const
    {
        return std::span<const int>(members).subspan(starts[index], starts[index + 1] - starts[index]);
    }
    void add(std::span<const int> list)
    {
        members.insert(members.end(), list.begin(), list.end());
        starts.push_back(members.size());
    }
};

} // namespace fotarium
