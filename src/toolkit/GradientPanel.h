// A panel filled with a stepped diagonal gradient that runs from the top-right
// corner (start colour) to the bottom-left corner (end colour), with a white caption.
#pragma once

#include <QColor>
#include <QWidget>

namespace fotarium {

class GradientPanel : public QWidget {
    Q_OBJECT
public:
    explicit GradientPanel(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    QColor startColour() const { return start_; }
    QColor endColour() const { return end_; }
    void setStartColour(const QColor& colour);
    void setEndColour(const QColor& colour);
    int steps() const { return steps_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    QColor start_ = Qt::blue;
    QColor end_ = Qt::green;
    int steps_ = 50;
};

} // namespace fotarium
