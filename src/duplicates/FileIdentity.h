// A file's identity packed small, for the searches that hold one for each of
// a million files.
#pragma once

#include "core/FileIdentity.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace fotarium {

// One 64-bit digest of a file's two times: equal for the same times, and
// different, but for a chance of one in 2^64, when either moved.
quint64 timesDigest(qint64 modifiedNs, qint64 changedNs);

// An identity packed, since a search may hold one for each of a million
// files: they lie on a few devices, so its device is a number in a list of
// devices kept beside it, below that list's length; and its times are kept
// as their digest, which tells a changed file from the same file as it was
// but cannot give the times back.
struct PackedIdentity {
    static constexpr int DeviceBits = 16;
    quint64 inode = 0;
    quint64 times = 0; // timesDigest()
    quint64 sizeAndDevice = 0;

    qint64 size() const { return qint64(sizeAndDevice >> DeviceBits); }
    quint32 device() const { return quint32(sizeAndDevice & ((1u << DeviceBits) - 1)); }
    // Whether the file as it is now is the file that was packed.
    bool isSameAs(const std::optional<FileIdentity>& now, const std::vector<quint64>& devices) const
    {
        return now && devices[device()] == now->device && inode == now->inode && size() == now->size
            && times == timesDigest(now->modifiedNs, now->changedNs);
    }
};

} // namespace fotarium
