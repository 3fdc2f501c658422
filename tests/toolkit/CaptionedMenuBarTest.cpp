/*
 * Measures the item widths of a shown CaptionedMenuBar: with an icon against icon plus caption,
 * without one against an ordinary QMenuBar.
 */
#include "toolkit/CaptionedMenuBar.h"

#include <QStyle>
#include <gtest/gtest.h>

using namespace fotarium;

TEST(CaptionedMenuBar, AnItemWithAPictureHasRoomForItsCaptionBesideIt)
{
    CaptionedMenuBar bar;
    QAction* plain = bar.addAction(QStringLiteral("About"));
    QAction* pictured = bar.addAction(QStringLiteral("Stop"));
    pictured->setIcon(bar.style()->standardIcon(QStyle::SP_MediaStop));
    bar.resize(400, bar.sizeHint().height());
    bar.show();
    const int extent = bar.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &bar);
    const int caption = bar.fontMetrics().horizontalAdvance(QStringLiteral("Stop"));
    // A lower bound only, since the style may add padding around and between the two.
    EXPECT_GE(bar.actionGeometry(pictured).width(), extent + caption);
    // An item without a picture keeps its plain size.
    QMenuBar ordinary;
    QAction* same = ordinary.addAction(QStringLiteral("About"));
    // The same caption and bar width as above, so that only the class differs.
    ordinary.resize(400, ordinary.sizeHint().height());
    ordinary.show();
    EXPECT_EQ(bar.actionGeometry(plain).width(), ordinary.actionGeometry(same).width());
}
