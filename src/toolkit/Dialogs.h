// Every modal question, notice, input and preview goes through this seam, so
// that tests can answer for the user and see what was asked.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace fotarium {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A confirmation with a question icon and the buttons Yes and No; true on Yes.
    virtual bool askYesNo(const QString& text) = 0;
    // A confirmation with the buttons OK and Cancel; true on OK.
    virtual bool askOkCancel(const QString& text) = 0;
    // A plain message with one OK button and no icon.
    virtual void notice(const QString& text) = 0;
    // A message with an error icon and one OK button.
    virtual void error(const QString& text) = 0;
    // A text input box; nothing on Cancel.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& text) = 0;
    // The colour dialog with its custom colours shown. It opens on the colour
    // last chosen in it during this run (black the first time); nothing on Cancel.
    virtual std::optional<QColor> chooseColour() = 0;
    // A list of folders the user adds to and removes from; nothing on Cancel.
    virtual std::optional<QStringList> chooseFolders(const QString& caption, const QString& prompt,
                                                     const QStringList& folders) = 0;
    // A modal print preview; paint is called whenever pages must be laid out.
    virtual void printPreview(const std::function<void(QPrinter&)>& paint) = 0;
};

} // namespace fotarium
