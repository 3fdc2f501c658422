// The program's dialogs: real Qt message boxes, input box, colour dialog and preview.
#pragma once

#include "toolkit/Dialogs.h"

namespace fotarium {

// Puts real dialogs behind the Dialogs interface, so that code such as showPreview needs only a
// Dialogs reference.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    bool askYesNo(const QString& text) override;
    bool askOkCancel(const QString& text) override;
    void notice(const QString& text) override;
    void error(const QString& text) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& text) override;
    std::optional<QColor> chooseColour() override;
    std::optional<QStringList> chooseFolders(const QString& caption, const QString& prompt,
                                             const QStringList& folders) override;
    void printPreview(const std::function<void(QPrinter&)>& paint) override;

private:
    // Parent of the dialogs; with the default null they open without an owner window.
    QWidget* parent_;
    // Starting colour of the next colour dialog, replaced only when one is accepted.
    QColor lastColour_ = Qt::black;
};

} // namespace fotarium
