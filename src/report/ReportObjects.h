// The parts of a report layout: pages, their bands, and the text, picture and
// gradient objects on the bands. Positions and sizes are in report units of
// 1/96 inch; an object's position is relative to its band.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include "report/PicturePlacement.h"

#include <memory>
#include <vector>

namespace fotarium {

constexpr double reportUnitsPerMm = 96.0 / 25.4;
constexpr double reportUnitsPerPoint = 96.0 / 72.0;

// What every band and object has: the name the layout gives it and the hidden flag.
class ReportComponent {
public:
    virtual ~ReportComponent() = default;
    QString name;
    bool visible = true;
};

class ReportObject : public ReportComponent {
public:
    // Where the object sits across its band, worked out once when a page is
    // laid out: None keeps the box's own left edge, Client fills the whole band.
    enum class Align { None, Centre, Right, Client };

    QRectF box;
    Align align = Align::None;
};

class ReportText : public ReportObject {
public:
    // The text; "[Page]" prints the page number (from 1), "[Now]" the moment
    // the page is laid out as "dd/mm/yyyy  hh:mm".
    QString text;
    bool allowExpressions = true; // false for texts that the user wrote
    QFont font;
    QColor colour = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool autoWidth = false;    // the box grows across to fit the longest line
    bool stretchHeight = false; // the box's height becomes that of its text
};

class ReportPicture : public ReportObject {
public:
    QImage picture; // handed over by the caller; the layer decodes no files
    PictureFit fit;
    bool smooth = false;
    QColor transparentColour;  // pixels of exactly this colour are not drawn; invalid: none
};

class ReportGradient : public ReportObject {
public:
    QColor startColour = Qt::white; // at the top
    QColor endColour = Qt::white;   // at the bottom
    int steps = 256;
};

class ReportBand : public ReportComponent {
public:
    enum class Kind { ReportTitle, MasterData, PageFooter };

    Kind kind = Kind::MasterData;
    double height = 0;
    bool stretch = false; // grows with its content, continuing on the next pages
    std::vector<std::unique_ptr<ReportObject>> objects;
};

class ReportPage {
public:
    QString name;
    QPageSize paper = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm;
    std::vector<std::unique_ptr<ReportBand>> bands;

    QSizeF paperSize() const;     // in report units, turned as the orientation says
    QRectF printableArea() const; // in report units, from the paper's top-left corner
};

} // namespace fotarium
