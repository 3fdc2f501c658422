/*
 * Answers the program's questions with modal Qt dialogs. Each call blocks in the dialog's own
 * event loop until the user closes it, so the caller gets the answer as a return value. Where a
 * value is asked for, an empty optional means that the user cancelled. The colour last accepted is
 * the one thing kept between calls.
 */
#include "toolkit/QtDialogs.h"

#include "core/GuardedConnect.h"
#include "toolkit/FolderListDialog.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>

namespace fotarium {

namespace {
QString title() { return QApplication::applicationName(); }
}

bool QtDialogs::askYesNo(const QString& text)
{
    // No is the default button, so pressing Enter without looking does not count as consent.
    return QMessageBox::question(parent_, title(), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

bool QtDialogs::askOkCancel(const QString& text)
{
    return QMessageBox::question(parent_, title(), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Cancel)
        == QMessageBox::Ok;
}

void QtDialogs::notice(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, parent_);
    box.exec();
}

void QtDialogs::error(const QString& text)
{
    QMessageBox::critical(parent_, title(), text);
}

std::optional<QString> QtDialogs::inputText(const QString& caption, const QString& prompt,
                                            const QString& text)
{
    bool ok = false;
    const QString result = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, text, &ok);
    // An accepted but empty text is returned as an empty string; only a cancel gives nullopt.
    if (!ok)
        return std::nullopt;
    return result;
}

std::optional<QColor> QtDialogs::chooseColour()
{
    QColorDialog dialog(lastColour_, parent_);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Stored only on acceptance, so a cancel leaves the next call's starting colour as it was.
    lastColour_ = dialog.selectedColor();
    return lastColour_;
}

std::optional<QStringList> QtDialogs::chooseFolders(const QString& caption, const QString& prompt,
                                                    const QStringList& folders)
{
    FolderListDialog dialog(caption, prompt, folders, parent_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.folders();
}

void QtDialogs::printPreview(const std::function<void(QPrinter&)>& paint)
{
    // Declared before the dialog, which keeps a pointer to it, so that it is destroyed after the
    // dialog.
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, parent_);
    // The lambda may hold paint by reference because exec() below returns before this function's
    // argument goes away.
    connectGuarded(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&paint](QPrinter* target) { paint(*target); });
    // At 100 %: the dialog opens fitting the page, so its fit buttons are
    // released as its own zoom controls would release them.
    for (const char* name : {"fitWidthAction", "fitPageAction"})
        if (auto* fit = dialog.findChild<QAction*>(QLatin1String(name))) {
            // An exclusive group does not let its checked action be unchecked, so exclusivity has
            // to go first.
            if (QActionGroup* group = fit->actionGroup())
                group->setExclusive(false);
            fit->setChecked(false);
        }
    if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) {
        view->setZoomMode(QPrintPreviewWidget::CustomZoom);
        view->setZoomFactor(1.0);
    }
    // The whole screen also where no window manager maximises windows.
    if (const QScreen* screen = dialog.screen())
        dialog.setGeometry(screen->availableGeometry());
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

} // namespace fotarium
