// The help-information window: a help text under a coloured header whose
// heading twinkles, with buttons to copy or print the text, closed by its
// Close button, by Enter or by a click in the text.
#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

namespace fotarium {

class Dialogs;
class GradientPanel;
class HintStatusBar;
class ShapeButton;
class TwinklingLabel;
struct Settings;

class TMsgForm : public QDialog {
    Q_OBJECT
public:
    // helpText is read once, when the window is shown; resourceFolder ends with "/".
    TMsgForm(const QString& helpText, const Settings& settings, const QString& resourceFolder,
             Dialogs& dialogs, QWidget* parent = nullptr);

    GradientPanel* HeadPanel;
    TwinklingLabel* FlashHelp;
    ShapeButton* CopyBtn;
    ShapeButton* PrintBtn;
    QPushButton* CloseBtn;
    QTextEdit* HMsg;
    HintStatusBar* StatusBar;

public slots:
    void FormCreate();
    void FormShow();
    void CloseBtnClick();
    void CopyBtnClick();
    void PrintBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeHeader();

    QString helpText_;
    const Settings& settings_;
    QString resourceFolder_;
    Dialogs& dialogs_;
    bool shown_ = false;
};

// Shows a help text in a fresh help window, modally, and destroys it when it closes.
void showHelp(QWidget* parent, const QString& text, const Settings& settings, const QString& resourceFolder,
              Dialogs& dialogs);

} // namespace fotarium
