/*
 * Holds one report from layout file to paper. Reading fills the layout tree, the look-ups hand out
 * references into it for the caller to change, laying out turns it into finished pages, and
 * painting uses those pages alone. The order is therefore load, adjust, lay out, print; a change
 * to an object after laying out shows only once the pages are laid out again.
 */
#include "report/Report.h"

#include "core/Error.h"
#include "report/GradientStep.h"
#include "report/ReportPaginator.h"

#include <QPainter>
#include <QPrinter>

namespace fotarium {

void Report::loadFromFile(const QString& fileName)
{
    // Cleared first, so a read that throws leaves neither the old layout nor its pages behind.
    // References handed out by the look-ups end here as well.
    layout_.clear();
    pages_.clear();
    fileName_ = fileName;
    layout_ = readReportLayout(fileName, readColour_);
}

template <typename T> T& Report::find(const QString& name, const char* kind) const
{
    for (const auto& page : layout_)
        for (const auto& band : page->bands) {
            // A match in name but not in type doesn't end the search. A band is tried before its
            // own objects, and the first fit in layout order wins.
            if (band->name == name)
                if (auto* found = dynamic_cast<T*>(band.get()))
                    return *found;
            for (const auto& object : band->objects)
                if (object->name == name)
                    if (auto* found = dynamic_cast<T*>(object.get()))
                        return *found;
        }
    throw Error(QStringLiteral("The report layout \"%1\" has no %2 \"%3\".")
                    .arg(fileName_, QLatin1String(kind), name));
}

ReportComponent& Report::component(const QString& name) const { return find<ReportComponent>(name, "object"); }
ReportBand& Report::band(const QString& name) const { return find<ReportBand>(name, "band"); }
ReportText& Report::text(const QString& name) const { return find<ReportText>(name, "text object"); }
ReportPicture& Report::picture(const QString& name) const { return find<ReportPicture>(name, "picture object"); }

void Report::layOut()
{
    // Cleared before the event, so if a handler or the paginator throws, no pages of an earlier
    // run remain.
    pages_.clear();
    if (onPreview)
        onPreview();
    pages_ = paginateReport(layout_, onBeforePrint);
}

void Report::print(QPrinter& printer) const
{
    if (pages_.empty())
        return;
    // The pages are painted on the whole sheet, margins included; a layout
    // with margins would make the preview squeeze each page into them.
    const auto layoutOf = [](const LaidOutPage& page) {
        return QPageLayout(page.paper, page.orientation, QMarginsF(), QPageLayout::Millimeter);
    };
    printer.setPageLayout(layoutOf(pages_.front()));
    printer.setFullPage(true);
    QPainter painter(&printer);
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (i > 0) {
            // The new sheet takes its size and orientation from the layout set before newPage().
            printer.setPageLayout(layoutOf(pages_[i]));
            printer.newPage();
        }
        painter.save();
        // Report units are 1/96 inch: at 1200 dots per inch one unit becomes 12.5 dots.
        const double scale = printer.resolution() / 96.0;
        painter.scale(scale, scale);
        paintPage(painter, pages_[i]);
        painter.restore();
    }
}

void Report::paintPage(QPainter& painter, const LaidOutPage& page)
{
    for (const auto& item : page.items) {
        painter.save();
        // Intersecting keeps a clip the caller has already set on the painter.
        painter.setClipRect(item.rect, Qt::IntersectClip);
        switch (item.kind) {
        case LaidOutItem::Kind::Text: {
            painter.setFont(item.font);
            painter.setPen(item.colour);
            const QRectF inner = item.rect.adjusted(textPaddingX, textPaddingY, -textPaddingX, -textPaddingY);
            for (int i = 0; i < int(item.lines.size()); ++i) {
                const QRectF line(inner.left(), inner.top() + i * item.lineHeight, inner.width(), item.lineHeight);
                painter.drawText(line, int(item.alignment | Qt::AlignTop | Qt::TextDontClip), item.lines[i]);
            }
            break;
        }
        case LaidOutItem::Kind::Picture:
            painter.setRenderHint(QPainter::SmoothPixmapTransform, item.smooth);
            painter.drawImage(item.pictureRect, item.picture);
            break;
        case LaidOutItem::Kind::Gradient: {
            // Each step is filled down to the bottom, so no seam shows between steps.
            const double step = item.rect.height() / item.steps;
            // With a height of 256 and 4 steps, the fills start at 0, 64, 128 and 192.
            for (int i = 0; i < item.steps; ++i)
                painter.fillRect(item.rect.adjusted(0, i * step, 0, 0),
                                 gradientStep(item.startColour, item.endColour, i, item.steps));
            break;
        }
        }
        painter.restore();
    }
}

} // namespace fotarium
