// A small dialog that lists folders and lets the user add (through the
// desktop's folder chooser) and remove them.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace fotarium {

class FolderListDialog : public QDialog {
    Q_OBJECT

public:
    FolderListDialog(const QString& caption, const QString& prompt, const QStringList& folders, QWidget* parent = nullptr);

    QStringList folders() const;

private:
    void add();
    void remove();

    QListWidget* list_ = nullptr;
};

} // namespace fotarium
