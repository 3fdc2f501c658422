/*
 * Converts a page's paper and margins from millimetres to report units.
 */
#include "report/ReportObjects.h"

namespace fotarium {

QSizeF ReportPage::paperSize() const
{
    const QSizeF size = paper.size(QPageSize::Millimeter) * reportUnitsPerMm;
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QRectF ReportPage::printableArea() const
{
    const QMarginsF margins = marginsMm * reportUnitsPerMm;
    // Margins come off the already turned sheet, so left stays left in landscape.
    return QRectF(QPointF(0, 0), paperSize()).marginsRemoved(margins);
}

} // namespace fotarium
