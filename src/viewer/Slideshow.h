// The slideshow: two timers, one per direction, that step the catalogue
// dataset one record at a time and show each record's picture, and stop by
// themselves at either end of the list.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTimer;

namespace fotarium {

class Dataset;

// The step time, in whole seconds. The upper bound keeps n x 1000 ms well
// inside a timer's 32-bit interval; a day between pictures is plenty.
constexpr int MinStepSeconds = 2;
constexpr int MaxStepSeconds = 86400;

// The step time in the text of Elapsed, brought into [MinStepSeconds,
// MaxStepSeconds]. Throws Error when the text is not a whole number.
int stepSeconds(const QString& elapsedText);

// What ElapsedChange leaves in Elapsed: the text itself while it is within
// the bounds, else the nearest bound ("1" and "0" become "2"). Throws Error
// when the text is not a whole number; the text then stays as typed.
QString checkedStepText(const QString& elapsedText);

class Slideshow : public QObject {
    Q_OBJECT
public:
    enum class Direction { Forward, Backward };

    // showCurrent shows the current record's picture (PixGridDblClick);
    // lastRef gives LastRef, and a show starts only while it is above 0.
    Slideshow(Dataset& pix, std::function<void()> showCurrent, std::function<qint64()> lastRef,
              QObject* parent = nullptr);

    // The timers, named "TimerNext" and "TimerBack", children of this object.
    // Their ticks are the window's to connect: each tick is a step of its direction.
    QTimer* TimerNext() const { return timerNext_; }
    QTimer* TimerBack() const { return timerBack_; }

    // With the text of Elapsed: sets the direction's interval and starts it.
    // Throws Error, starting nothing, when the text is not a whole number.
    // Never touches the other direction's timer.
    void start(Direction direction, const QString& elapsedText);
    // Stops both directions; harmless when nothing runs.
    void stop();
    // One tick: stops the other direction, then stops the show at the edge of
    // the list, or moves one record and shows it. Nothing while held.
    void step(Direction direction);

    // Pauses the show for as long as the returned object lives (while a
    // question is open): no tick moves the record meanwhile. Whatever ran
    // then runs again afterwards, with a full interval, unless it was stopped
    // meanwhile. Holds nest.
    class Hold {
    public:
        Hold(Hold&& other) noexcept : show_(other.show_) { other.show_ = nullptr; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Hold& operator=(Hold&&) = delete;
        ~Hold();

    private:
        friend class Slideshow;
        explicit Hold(Slideshow* show) : show_(show) {}
        QPointer<Slideshow> show_;
    };
    [[nodiscard]] Hold hold();

private:
    void release();

    Dataset& pix_;
    std::function<void()> showCurrent_;
    std::function<qint64()> lastRef_;
    QTimer* timerNext_;
    QTimer* timerBack_;
    int holds_ = 0;
    bool resumeNext_ = false; // what ran when the hold began, to run again after it
    bool resumeBack_ = false;
};

} // namespace fotarium
