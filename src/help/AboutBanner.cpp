/*
 * Paints the banner from back to front: a gradient ground, three overlapping photographs, then the
 * two lines of text to their right. Each photograph is drawn around its own centre, and its
 * landscape in fractions of the area it is given. Drawing text needs a running QGuiApplication.
 */
#include "help/AboutBanner.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace fotarium {

namespace {

// The order makes the picture: the hills come last and cover the sun's lower part. In the 200 by
// 122 area used here the sun's centre lies about 71 down and the ridge below it about 75. Both
// radii come from the width, so the sun stays round. Pen and brush are left changed for the caller
// to restore.
void drawLandscape(QPainter& painter, const QRectF& area)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(20, 40, 110));
    sky.setColorAt(0.6, QColor(240, 150, 90));
    sky.setColorAt(1, QColor(250, 210, 140));
    painter.fillRect(area, sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 235, 170));
    painter.drawEllipse(QPointF(area.left() + area.width() * 0.7, area.top() + area.height() * 0.58),
                        area.width() * 0.08, area.width() * 0.08);
    QPainterPath hills;
    hills.moveTo(area.bottomLeft());
    hills.lineTo(area.left(), area.top() + area.height() * 0.7);
    hills.lineTo(area.left() + area.width() * 0.3, area.top() + area.height() * 0.45);
    hills.lineTo(area.left() + area.width() * 0.55, area.top() + area.height() * 0.72);
    hills.lineTo(area.left() + area.width() * 0.8, area.top() + area.height() * 0.55);
    hills.lineTo(area.right(), area.top() + area.height() * 0.75);
    hills.lineTo(area.bottomRight());
    hills.closeSubpath();
    painter.setBrush(QColor(30, 60, 50));
    painter.drawPath(hills);
}

void drawPhotograph(QPainter& painter, const QPointF& centre, double angle)
{
    painter.save();
    // With the origin moved to the centre first, the print turns about its own middle.
    painter.translate(centre);
    painter.rotate(angle);
    const QRectF print(-110, -80, 220, 160);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(print.translated(4, 5));
    painter.setBrush(QColor(250, 250, 245));
    painter.drawRect(print);
    // The border is 10 wide on three sides and 28 at the bottom, as on an instant print.
    drawLandscape(painter, print.adjusted(10, 10, -10, -28));
    painter.restore();
}

} // namespace

QImage aboutBanner()
{
    // A new QImage has undefined pixels; the ground fill below covers the whole picture.
    QImage banner(978, 290, QImage::Format_RGB32);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, banner.width(), banner.height());
    ground.setColorAt(0, QColor(16, 32, 96));
    ground.setColorAt(1, QColor(40, 120, 160));
    painter.fillRect(banner.rect(), ground);

    // The centres lie 120 apart and the prints are 220 wide, so each covers part of the one
    // before.
    drawPhotograph(painter, QPointF(170, 150), -9);
    drawPhotograph(painter, QPointF(290, 140), 4);
    drawPhotograph(painter, QPointF(410, 155), 11);

    QFont title(QStringLiteral("Times New Roman"));
    title.setPixelSize(100);
    title.setBold(true);
    title.setItalic(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(540, 40, 420, 130), Qt::AlignCenter, QStringLiteral("Fotarium"));
    QFont subtitle(QStringLiteral("Times New Roman"));
    subtitle.setPixelSize(36);
    painter.setFont(subtitle);
    painter.setPen(QColor(200, 230, 255));
    painter.drawText(QRectF(540, 170, 420, 60), Qt::AlignCenter, QStringLiteral("picture catalogue"));
    return banner;
}

} // namespace fotarium
