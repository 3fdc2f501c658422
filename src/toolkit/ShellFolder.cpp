/*
 * Shows the file system in a tree and announces changes of the current item, except those that
 * setPath makes. Both kinds arrive through the view's selection model, and moving_, set only
 * around setPath's own move, tells them apart. The file model belongs to this object, while the
 * tree belongs to the parent widget.
 */
#include "toolkit/ShellFolder.h"

#include "core/GuardedConnect.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

namespace fotarium {

ShellFolder::ShellFolder(QWidget* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ShellFolder"));
    model_ = new QFileSystemModel(this);
    // AllDirs exempts folders from the name filter; without it, folders not named like "*.jpg"
    // would vanish and their pictures could not be reached.
    model_->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setNameFilters({QStringLiteral("*.jpg")});
    model_->setNameFilterDisables(false);
    model_->setRootPath(QStringLiteral("/"));

    tree_ = new QTreeView(parent);
    tree_->setObjectName(QStringLiteral("SHT"));
    tree_->setModel(model_);
    tree_->setRootIndex(model_->index(QStringLiteral("/")));
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->header()->hide();
    tree_->setSortingEnabled(true);
    tree_->sortByColumn(0, Qt::DescendingOrder);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Has to follow setModel, which creates the selection model used here.
    connectGuarded(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!moving_)
            emit selectionChanged();
    });
}

QString ShellFolder::selectedPath() const
{
    const QModelIndex current = tree_->currentIndex();
    return current.isValid() ? model_->filePath(current) : QString();
}

bool ShellFolder::setPath(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    const QModelIndex index = model_->index(QFileInfo(path).absoluteFilePath());
    if (!index.isValid())
        return false;
    // Following the search folder is not a choice of the user's.
    moving_ = true;
    tree_->setCurrentIndex(index);
    moving_ = false;
    tree_->scrollTo(index);
    return true;
}

} // namespace fotarium
