// The pages a report lays out: every object placed on the paper with what it
// prints there, ready to be painted or inspected. Report units from the paper's
// top-left corner.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QStringList>

#include <vector>

namespace fotarium {

struct LaidOutItem {
    enum class Kind { Text, Picture, Gradient };

    Kind kind = Kind::Text;
    QString name;
    QRectF rect; // the object's box on this page

    // Text: the lines printed on this page, one line height apart, inside the box
    // less the text's padding.
    QStringList lines;
    QFont font;
    QColor colour;
    Qt::Alignment alignment;
    double lineHeight = 0;

    // Picture: drawn into pictureRect, cut off at the box.
    QImage picture;
    QRectF pictureRect;
    bool smooth = false;

    // Gradient: top to bottom in steps.
    QColor startColour, endColour;
    int steps = 0;

    QString text() const { return lines.join(QLatin1Char('\n')); }
};

struct LaidOutPage {
    QPageSize paper = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<LaidOutItem> items;

    // The item of that name; nullptr when the page has none.
    const LaidOutItem* find(const QString& name) const
    {
        for (const auto& item : items)
            if (item.name == name)
                return &item;
        return nullptr;
    }
};

// Room between a text's box and its lines, in report units.
constexpr double textPaddingX = 2;
constexpr double textPaddingY = 1;

} // namespace fotarium
