// The picture control: shows one picture, at its own size until the first
// fitting, then stretched over the whole control.
#pragma once

#include <QImage>
#include <QWidget>

namespace fotarium {

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    const QImage& picture() const { return picture_; }
    bool hasPicture() const { return !picture_.isNull(); }
    void setPicture(const QImage& picture);
    bool stretched() const { return stretched_; }
    void setStretched(bool stretched);

signals:
    void clicked();
    void doubleClicked();
    void pictureChanged(); // a new picture was set (one per decode)

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    bool stretched_ = false;
};

} // namespace fotarium
