/*
 * Lets the user edit a list of folders. The list widget is the only store: the constructor fills
 * it, the two buttons change it at once, and folders() reads it back. OK and Cancel merely set the
 * dialog's result, so after a Cancel folders() still returns the edited rows and the caller must
 * look at the result first.
 */
#include "toolkit/FolderListDialog.h"

#include "core/GuardedConnect.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace fotarium {

FolderListDialog::FolderListDialog(const QString& caption, const QString& prompt, const QStringList& folders, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("folders"));
    // Several rows can be selected, and remove() takes them all at once.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->addItems(folders);
    auto* add = new QPushButton(QStringLiteral("Add ..."), this);
    add->setObjectName(QStringLiteral("add"));
    auto* remove = new QPushButton(QStringLiteral("Remove"), this);
    remove->setObjectName(QStringLiteral("remove"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connectGuarded(add, &QPushButton::clicked, this, &FolderListDialog::add);
    connectGuarded(remove, &QPushButton::clicked, this, &FolderListDialog::remove);
    connectGuarded(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connectGuarded(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(add);
    side->addWidget(remove);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 1);
    middle->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt, this);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addLayout(middle, 1);
    layout->addWidget(buttons);
    resize(560, 320);
}

QStringList FolderListDialog::folders() const
{
    QStringList result;
    for (int row = 0; row < list_->count(); ++row)
        result << list_->item(row)->text();
    return result;
}

void FolderListDialog::add()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Add a Reference Folder"), QDir::homePath());
    // Cancelling the chooser gives an empty text, and a folder already listed is not added twice.
    if (!folder.isEmpty() && list_->findItems(folder, Qt::MatchExactly).isEmpty())
        list_->addItem(folder);
}

void FolderListDialog::remove()
{
    // Deleting an item also takes it out of its list widget; selectedItems() returns a separate
    // list of pointers, so this does not disturb the loop.
    qDeleteAll(list_->selectedItems());
}

} // namespace fotarium
