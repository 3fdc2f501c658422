// The shell tree: a tree of the file system's folders and picture files from
// "/" down, and the small controller that moves it to a folder path.
#pragma once

#include <QObject>
#include <QString>

class QFileSystemModel;
class QTreeView;
class QWidget;

namespace fotarium {

class ShellFolder : public QObject {
    Q_OBJECT
public:
    // Makes the tree view SHT (folders and files matching "*.jpg" without
    // regard to case, sorted by name descending, top at "/").
    explicit ShellFolder(QWidget* parent);

    QTreeView* tree() const { return tree_; }
    // The selected item's path; empty when nothing is selected.
    QString selectedPath() const;
    // Moves the tree to a folder, without a selection change of the user's; a
    // path that is no folder leaves it where it is.
    bool setPath(const QString& path);

signals:
    void selectionChanged(); // the user picked another item

private:
    QFileSystemModel* model_;
    QTreeView* tree_;
    bool moving_ = false;
};

} // namespace fotarium
