#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace fotarium;

TEST(WindowPlacement, CentredInTheAvailableAreaOrAtItsTopLeft)
{
    struct Case {
        QSize frame;
        QRect available;
        QPoint expected;
    };
    const Case cases[] = {
        {{1200, 800}, {0, 0, 1920, 1080}, {360, 140}},
        {{1201, 801}, {0, 0, 1920, 1080}, {359, 139}},  // odd leftovers: the extra pixel goes right and down
        {{1200, 800}, {0, 30, 1920, 1050}, {360, 155}}, // a panel at the top
        {{1200, 800}, {1920, 0, 1280, 1024}, {1960, 112}}, // the second screen
        {{1920, 1080}, {0, 0, 1920, 1080}, {0, 0}},     // exactly as large
        {{1400, 900}, {0, 24, 1024, 744}, {0, 24}},     // larger than the area
        {{800, 900}, {0, 24, 1024, 744}, {112, 24}},    // only taller: centred across, at the top
        {{1400, 500}, {0, 24, 1024, 744}, {0, 146}},    // only wider: at the left, centred down
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredFramePosition(c.frame, c.available), c.expected)
            << c.frame.width() << "x" << c.frame.height();
}
