/*
 * Renders a TextCheckBox on a dark blue panel into an image and looks for two exact colours in the
 * caption's area: the panel's, which proves the box paints no background there, and the caption's
 * white.
 */
#include "toolkit/TextCheckBox.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <gtest/gtest.h>

using namespace fotarium;

namespace {

// The colours drawn inside area.
QSet<QRgb> coloursIn(const QImage& image, const QRect& area)
{
    QSet<QRgb> colours;
    // The bottom and right of a QRect are its last pixels, hence <=. The mask drops alpha, so
    // colours compare as plain 0xRRGGBB.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    return colours;
}

} // namespace

TEST(TextCheckBox, WhiteBoldCaptionOnThePanel)
{
    QWidget panel;
    panel.setAutoFillBackground(true);
    QPalette dark = panel.palette();
    dark.setColor(QPalette::Window, QColor(0, 0, 128));
    panel.setPalette(dark);
    TextCheckBox box(QStringLiteral("Include"), &panel);
    box.setChecked(true);
    box.adjustSize();
    panel.resize(box.size());
    EXPECT_TRUE(box.font().bold());

    const QImage image = panel.grab().toImage();
    QStyleOptionButton option;
    option.initFrom(&box);
    // The rectangle is in the box's coordinates; it fits the panel's image because the box sits at
    // the panel's origin.
    const QRect label = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);

    const QSet<QRgb> labelColours = coloursIn(image, label);
    EXPECT_TRUE(labelColours.contains(0x000080)) << "the panel shows through";
    EXPECT_TRUE(labelColours.contains(0xFFFFFF)) << "the caption is white";
}
