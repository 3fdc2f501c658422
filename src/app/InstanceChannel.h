// The way a second start on the same catalogue reaches the program already
// running on it: a local socket named from the catalogue's path, in the
// user's runtime folder. The second start asks the first to come to the front
// and ends; the first answers once its window can be shown.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace fotarium {

// "<runtime folder>/fotarium-<hash of the catalogue's canonical path>": the
// same catalogue reached through a link gives the same name. The runtime
// folder is $XDG_RUNTIME_DIR, or Qt's own private folder when it is unset.
QString instanceChannelName(const QString& catalogue);

class InstanceServer : public QObject {
    Q_OBJECT
public:
    // Listens at name. The caller holds the catalogue's lock, so a socket left
    // there belongs to a program that stopped (killed, say) and is replaced.
    explicit InstanceServer(const QString& name, QObject* parent = nullptr);
    bool listening() const;

signals:
    // Another start asked this program to come to the front.
    void frontRequested();

private:
    void answer();
    QLocalServer* server_;
};

// Asks the program listening at name to come to the front. True when it
// answered within timeoutMs; a program that is not listening yet (still
// starting) is asked again until then.
bool askToComeToFront(const QString& name, int timeoutMs);

} // namespace fotarium
