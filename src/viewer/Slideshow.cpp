/*
 * Steps through the dataset on timer ticks, forward or backward, at an interval read from text.
 * start() arms one timer, and each tick must be connected to step(), which moves a record and
 * shows it or stops at the edge. Holds, counted in holds_, stop both timers and keep in the resume
 * flags what is to run again once the last one is gone.
 */
#include "viewer/Slideshow.h"

#include "catalogue/Dataset.h"
#include "core/Error.h"

#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace fotarium {

namespace {

// A whole number: optional sign and decimal digits, blanks around allowed.
// Digits beyond what 64 bits hold are still a whole number, above the bound.
qint64 wholeNumber(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([+-]?)([0-9]+)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        throw Error(QStringLiteral("\"%1\" is not a whole number of seconds.").arg(text));
    bool ok = false;
    const qint64 value = match.captured(2).toLongLong(&ok);
    // The pattern admits digits only, so a failed conversion can only mean overflow. Using the
    // largest value lets the callers' clamp bring it to a bound; negated, it still fits.
    const qint64 magnitude = ok ? value : std::numeric_limits<qint64>::max();
    return match.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
}

QTimer* makeTimer(const char* name, QObject* parent)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    return timer;
}

} // namespace

int stepSeconds(const QString& elapsedText)
{
    // "-5" gives 2 and a number of thirty nines gives 86400, which times 1000 still fits an int.
    return int(std::clamp<qint64>(wholeNumber(elapsedText), MinStepSeconds, MaxStepSeconds));
}

QString checkedStepText(const QString& elapsedText)
{
    const qint64 seconds = wholeNumber(elapsedText);
    if (seconds < MinStepSeconds || seconds > MaxStepSeconds)
        return QString::number(std::clamp<qint64>(seconds, MinStepSeconds, MaxStepSeconds));
    return elapsedText;
}

Slideshow::Slideshow(Dataset& pix, std::function<void()> showCurrent, std::function<qint64()> lastRef,
                     QObject* parent)
    : QObject(parent), pix_(pix), showCurrent_(std::move(showCurrent)), lastRef_(std::move(lastRef)),
      timerNext_(makeTimer("TimerNext", this)), timerBack_(makeTimer("TimerBack", this))
{
}

void Slideshow::start(Direction direction, const QString& elapsedText)
{
    const bool forward = direction == Direction::Forward;
    QTimer* timer = forward ? timerNext_ : timerBack_;
    // Bad text throws here, before a timer is touched.
    const int interval = stepSeconds(elapsedText) * 1000;
    // QTimer restarts its countdown on any setInterval or start while it
    // runs; the same interval, or a start of a running show, changes nothing.
    if (timer->interval() != interval)
        timer->setInterval(interval);
    if (lastRef_() <= 0)
        return;
    // During a hold a start is only noted, and release() carries it out.
    if (holds_ > 0)
        (forward ? resumeNext_ : resumeBack_) = true;
    else if (!timer->isActive())
        timer->start();
}

void Slideshow::stop()
{
    timerNext_->stop();
    timerBack_->stop();
    // Clearing the flags makes a stop during a hold final: release() then finds nothing to resume.
    resumeNext_ = resumeBack_ = false;
}

void Slideshow::step(Direction direction)
{
    if (holds_ > 0)
        return;
    const bool forward = direction == Direction::Forward;
    (forward ? timerBack_ : timerNext_)->stop();
    // The edge is tested before moving, so at the edge the show ends without showing the record
    // again.
    if (forward ? pix_.Eof() : pix_.Bof()) {
        stop();
        return;
    }
    if (forward)
        pix_.Next();
    else
        pix_.Prior();
    showCurrent_();
}

Slideshow::Hold Slideshow::hold()
{
    // Only the outermost hold records what ran. A nested one would find both timers stopped and
    // overwrite the flags with false.
    if (holds_++ == 0) {
        resumeNext_ = timerNext_->isActive();
        resumeBack_ = timerBack_->isActive();
        timerNext_->stop();
        timerBack_->stop();
    }
    return Hold(this);
}

void Slideshow::release()
{
    if (--holds_ > 0)
        return;
    if (resumeNext_)
        timerNext_->start();
    if (resumeBack_)
        timerBack_->start();
    resumeNext_ = resumeBack_ = false;
}

Slideshow::Hold::~Hold()
{
    // The pointer is null after a move, so a hold is released once, and also when the Slideshow
    // was destroyed first.
    if (show_)
        show_->release();
}

} // namespace fotarium
