// A rounded button filled with a vertical gradient, with a white bold caption.
#pragma once

#include <QAbstractButton>
#include <QColor>

namespace fotarium {

class ShapeButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShapeButton(const QString& caption = {}, QWidget* parent = nullptr);

    void setGradient(const QColor& start, const QColor& end);
    QColor startColour() const { return start_; }
    QColor endColour() const { return end_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor start_ = QColor(0x40, 0x40, 0xC0);
    QColor end_ = QColor(0x80, 0xC0, 0xFF);
};

} // namespace fotarium
