/*
 * Finds figures in the kernel's status text for this process, and resets the peak before reading
 * it back.
 */
#include "support/ProcessStatus.h"

#include <QFile>

namespace fotarium::test {

long statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // For "VmRSS:   1234 kB" the cut and trim leave "1234 kB", whose first part gives 1234.
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

long resetPeakKilobytes()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    clearRefs.close();
    return statusKilobytes("VmHWM:");
}

} // namespace fotarium::test
