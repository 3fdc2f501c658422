// Lists that a search lets go of part way through must give their memory
// back: assigning {} to a std::vector picks its initializer-list assignment,
// which empties it but keeps every byte it had.
#pragma once

namespace fotarium {

template <typename Container>
void releaseMemory(Container& container)
{
    Container().swap(container);
}

} // namespace fotarium
