// The About window: the program's version, the operating system, the total
// physical memory, and the publisher's name, motto, banner and contact lines.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;

namespace fotarium {

class GradientPanel;
class HintStatusBar;
class ShapeButton;
struct Settings;

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(const Settings& settings, QWidget* parent = nullptr);

    GradientPanel* BodyPanel;
    QFrame* ForeGroundPanel;
    QLabel* Heading;
    QLabel* Motto;
    QLabel* Reference;
    QLabel* ProgramIcon;
    QLabel* VersionLabel;
    QLabel* VerLab;
    QLabel* Label2;
    QPlainTextEdit* Memo1;
    QLabel* OS;
    QLabel* Label1;
    QLabel* PhysMem;
    ShapeButton* CloseBtn;
    HintStatusBar* StatusBar;

public slots:
    void FormCreate();
    void FormShow();
    void StopBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Settings& settings_;
};

// The publisher's seven contact lines, as Memo1 shows them.
QStringList contactLines();

// Shows a fresh About window modally and destroys it when it closes.
void showAbout(QWidget* parent, const Settings& settings);

} // namespace fotarium
