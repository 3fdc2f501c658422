// A label whose text twinkles: drawn in its colour for one interval, then in
// its twinkle colour for the next, for as long as it is shown.
#pragma once

#include <QColor>
#include <QLabel>
#include <QTimer>

namespace fotarium {

class TwinklingLabel : public QLabel {
    Q_OBJECT
public:
    explicit TwinklingLabel(QWidget* parent = nullptr);

    void setColours(const QColor& colour, const QColor& twinkleColour);
    QColor colour() const { return colour_; }
    QColor twinkleColour() const { return twinkleColour_; }
    // The time spent in each state, in milliseconds.
    void setInterval(int milliseconds) { timer_.setInterval(milliseconds); }
    int interval() const { return timer_.interval(); }
    bool twinkling() const { return twinkling_; } // the twinkle colour is showing
    QColor currentColour() const { return twinkling_ ? twinkleColour_ : colour_; }

signals:
    void twinkled(bool twinkling);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void toggle();
    void applyColour();

    QTimer timer_;
    QColor colour_ = Qt::black;
    QColor twinkleColour_ = Qt::white;
    bool twinkling_ = false;
};

} // namespace fotarium
