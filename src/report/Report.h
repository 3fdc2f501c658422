// The report layer: a layout read from its file at every print, laid out into
// pages while the caller's events fill in texts, pictures and visibility, and
// shown in the print preview.
#pragma once

#include "report/LaidOutPage.h"
#include "report/ReportObjects.h"
#include "report/ReportReader.h"

#include <functional>

class QPainter;
class QPrinter;

namespace fotarium {

class Report {
public:
    explicit Report(ColourReader readColour) : readColour_(std::move(readColour)) {}

    // Raised once per preview, before any page is laid out.
    std::function<void()> onPreview;
    // Raised for each band, then for each of its objects, just before it is laid
    // out, on every page that lays it out. A band hidden by then is left out
    // with its objects, and so is a hidden object.
    std::function<void(ReportComponent&)> onBeforePrint;

    // Discards the layout and the pages held so far, then reads the file.
    // Throws Error naming the file; the report is then empty.
    void loadFromFile(const QString& fileName);
    QString fileName() const { return fileName_; }

    // The object or band of that name; throws Error naming the file when the
    // layout has none of the kind asked for.
    ReportComponent& component(const QString& name) const;
    ReportBand& band(const QString& name) const;
    ReportText& text(const QString& name) const;
    ReportPicture& picture(const QString& name) const;

    // Raises the preview event and lays out every page, so that an error while
    // laying out comes before the caller opens the preview.
    void layOut();
    // The pages of the last preview, for inspection.
    const std::vector<LaidOutPage>& pages() const { return pages_; }

    // Paints the laid-out pages onto the printer, one sheet each.
    void print(QPrinter& printer) const;
    // Paints one page with the painter's units as report units.
    static void paintPage(QPainter& painter, const LaidOutPage& page);

private:
    template <typename T> T& find(const QString& name, const char* kind) const;

    ColourReader readColour_;
    QString fileName_;
    std::vector<std::unique_ptr<ReportPage>> layout_;
    std::vector<LaidOutPage> pages_;
};

} // namespace fotarium
