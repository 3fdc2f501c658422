/*
 * Turns a report layout into pages of placed items. For each band the caller's event runs first,
 * then the visible objects are measured and aligned into prepared copies, cut into pieces, and the
 * pieces that fit are put on the current page. A vertical position moves down the page as bands
 * are placed; when the room above the footers runs out, the page gets its footers and a new one
 * starts. A page must exist before anything is prepared or placed.
 */
#include "report/ReportPaginator.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <map>

namespace fotarium {

namespace {

constexpr double epsilon = 1e-6;

QString expandExpressions(QString text, int pageNumber, const QDateTime& now)
{
    text.replace(QLatin1String("[Page]"), QString::number(pageNumber));
    // "MM" is the month and "mm" the minute; the C locale keeps the output independent of the
    // user's language.
    text.replace(QLatin1String("[Now]"), QLocale::c().toString(now, QStringLiteral("dd/MM/yyyy  hh:mm")));
    return text;
}

// The text's lines, each paragraph wrapped at the width; no wrapping when width is 0.
QStringList wrapLines(const QString& text, const QFont& font, double width)
{
    // "\r\n" comes first, or a Windows line end would count as two breaks and add a blank line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines;
    for (const QString& paragraph : text.split(lineBreak)) {
        // An empty paragraph stays as a blank line. A width of 0 or less, as from a box narrower
        // than its padding, also switches wrapping off.
        if (paragraph.isEmpty() || width <= 0) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

QImage withTransparentColour(const QImage& image, const QColor& colour)
{
    if (!colour.isValid() || image.isNull())
        return image;
    // Gives 32-bit pixels to compare and overwrite; writing detaches the copy, so the caller's
    // picture stays as it was.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = colour.rgb() & RGB_MASK;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if ((line[x] & RGB_MASK) == key)
                line[x] = 0;
    }
    return result;
}

// One object of a band as it prints this time: its box across the band, and
// for a text, its lines.
struct Prepared {
    const ReportObject* object;
    QRectF box;
    QStringList lines;
    double lineHeight = 0;
};

// A piece of a band that is never split across pages: one line of a text
// whose height follows its lines, or a whole object.
struct Piece {
    int object;
    int line; // -1 for a whole object
    double top, bottom;
};

// Handles one layout page, appending as many printed pages as it needs to a list shared with the
// other layout pages, so page numbers run on through the report.
class Paginator {
public:
    Paginator(const ReportPage& page, const std::function<void(ReportComponent&)>& beforePrint,
              std::vector<LaidOutPage>& pages)
        : page_(page), beforePrint_(beforePrint), pages_(pages), printable_(page.printableArea())
    {
        // Room is reserved for hidden footers too, since their events only run when the page is
        // finished.
        double footers = 0;
        for (const auto& band : page_.bands)
            if (band->kind == ReportBand::Kind::PageFooter)
                footers += band->height;
        bottom_ = printable_.bottom() - footers;
    }

    void run()
    {
        startPage();
        // Titles come before data whatever their order in the layout. Pages filled on the way are
        // finished by newPage(), so only the last one is finished here.
        for (auto kind : {ReportBand::Kind::ReportTitle, ReportBand::Kind::MasterData})
            for (const auto& band : page_.bands)
                if (band->kind == kind)
                    layOutBand(*band);
        finishPage();
    }

private:
    void raise(ReportComponent& component)
    {
        if (beforePrint_)
            beforePrint_(component);
    }

    void startPage()
    {
        // The page is added first because its number is the list's size and place() writes to the
        // last entry.
        pages_.push_back(LaidOutPage{page_.paper, page_.orientation, {}});
        now_ = QDateTime::currentDateTime();
        y_ = printable_.top();
    }

    void finishPage()
    {
        double top = bottom_;
        for (const auto& band : page_.bands) {
            if (band->kind != ReportBand::Kind::PageFooter)
                continue;
            raise(*band);
            if (band->visible) {
                const auto prepared = prepareObjects(*band);
                place(prepared, wholePieces(prepared), 0, top);
            }
            top += band->height;
        }
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    bool pageEmpty() const { return y_ <= printable_.top() + epsilon; }

    void layOutBand(ReportBand& band)
    {
        raise(band);
        if (!band.visible)
            return;
        const auto prepared = prepareObjects(band);
        double height = band.height;
        if (band.stretch)
            for (const auto& object : prepared)
                height = std::max(height, object.box.bottom());

        // Placed whole if it fits or may not stretch. With bottom_ at 1000 and y_ at 900, a fixed
        // band of 150 moves to a new page; on an empty page it is placed even if too tall, as
        // another page would give no more room.
        if (y_ + height <= bottom_ + epsilon || !band.stretch) {
            if (y_ + height > bottom_ + epsilon && !pageEmpty())
                newPage();
            place(prepared, wholePieces(prepared), 0, y_);
            y_ += height;
            return;
        }

        const auto pieces = splitPieces(prepared);
        // The band position that lands on y_ of the current page; it stays 0 until the band is
        // carried over.
        double offset = 0;
        std::size_t next = 0;
        while (next < pieces.size()) {
            const std::size_t first = next;
            // Takes pieces in order of their tops and stops at the first that doesn't fit, which
            // also holds back those after it.
            while (next < pieces.size() && pieces[next].bottom - offset <= bottom_ - y_ + epsilon)
                ++next;
            if (next == first) {
                // A new page may have room for the piece. On an empty page one piece is taken
                // regardless, or the loop would never end.
                if (!pageEmpty()) {
                    newPage();
                    continue;
                }
                ++next; // taller than a page: printed all the same, cut at the paper's edge
            }
            place(prepared, {pieces.begin() + long(first), pieces.begin() + long(next)}, offset, y_);
            if (next == pieces.size())
                break;
            const Piece& carried = pieces[next];
            offset = carried.top - (carried.line >= 0 ? textPaddingY : 0);
            newPage();
        }
        // Only the part on the last page counts: a band 400 high with offset 150 moves y_ down by
        // 250.
        y_ += height - offset;
    }

    std::vector<Prepared> prepareObjects(ReportBand& band)
    {
        const double bandWidth = printable_.width();
        std::vector<Prepared> prepared;
        for (const auto& object : band.objects) {
            raise(*object);
            if (!object->visible)
                continue;
            Prepared item{object.get(), object->box, {}, 0};
            if (const auto* text = dynamic_cast<const ReportText*>(object.get())) {
                const QString expanded = text->allowExpressions
                    ? expandExpressions(text->text, int(pages_.size()), now_)
                    : text->text;
                const QFontMetricsF metrics(text->font);
                item.lineHeight = metrics.lineSpacing();
                if (text->autoWidth) {
                    item.lines = wrapLines(expanded, text->font, 0);
                    double widest = 0;
                    for (const QString& line : item.lines)
                        widest = std::max(widest, metrics.horizontalAdvance(line));
                    // The box never gets narrower than in the layout: a widest line of 120 turns a
                    // box of 80 into 124 and leaves one of 200 alone.
                    item.box.setWidth(std::max(item.box.width(), widest + 2 * textPaddingX));
                } else {
                    item.lines = wrapLines(expanded, text->font, item.box.width() - 2 * textPaddingX);
                }
                if (text->stretchHeight)
                    item.box.setHeight(item.lines.size() * item.lineHeight + 2 * textPaddingY);
            }
            // Alignment needs the final width, so it follows the measuring. In a band 700 wide, a
            // box of 100 moves to 300 when centred and to 600 at the right.
            switch (object->align) {
            case ReportObject::Align::None:
                break;
            case ReportObject::Align::Centre:
                item.box.moveLeft((bandWidth - item.box.width()) / 2);
                break;
            case ReportObject::Align::Right:
                item.box.moveLeft(bandWidth - item.box.width());
                break;
            case ReportObject::Align::Client:
                item.box = QRectF(0, 0, bandWidth, band.height);
                break;
            }
            prepared.push_back(std::move(item));
        }
        return prepared;
    }

    static std::vector<Piece> wholePieces(const std::vector<Prepared>& prepared)
    {
        std::vector<Piece> pieces;
        for (int i = 0; i < int(prepared.size()); ++i)
            pieces.push_back({i, -1, prepared[i].box.top(), prepared[i].box.bottom()});
        return pieces;
    }

    static std::vector<Piece> splitPieces(const std::vector<Prepared>& prepared)
    {
        std::vector<Piece> pieces;
        for (int i = 0; i < int(prepared.size()); ++i) {
            const Prepared& item = prepared[i];
            const auto* text = dynamic_cast<const ReportText*>(item.object);
            if (!text || !text->stretchHeight) {
                pieces.push_back({i, -1, item.box.top(), item.box.bottom()});
                continue;
            }
            for (int line = 0; line < int(item.lines.size()); ++line) {
                const double top = item.box.top() + textPaddingY + line * item.lineHeight;
                pieces.push_back({i, line, top, top + item.lineHeight});
            }
        }
        // Stable, so pieces with equal tops keep the layout's order. Lines of one text stay in
        // sequence, which place() needs to find the last one.
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const Piece& a, const Piece& b) { return a.top < b.top; });
        return pieces;
    }

    // Puts the pieces on the current page, band-relative position offset at
    // page position top, each object once and in the layout's order.
    void place(const std::vector<Prepared>& prepared, const std::vector<Piece>& pieces, double offset,
               double top)
    {
        // Keyed by index, so items return to layout order after the sort by top; later items are
        // painted over earlier ones.
        std::map<int, std::pair<int, int>> lineRanges; // object -> first and last line here
        for (const Piece& piece : pieces) {
            auto [range, added] = lineRanges.try_emplace(piece.object, piece.line, piece.line);
            if (!added)
                range->second.second = piece.line;
        }
        const QPointF shift(printable_.left(), top - offset);
        for (const auto& [index, range] : lineRanges) {
            const Prepared& item = prepared[index];
            QRectF box = item.box.translated(shift);
            if (range.first >= 0) {
                const int lastLine = int(item.lines.size()) - 1;
                if (range.first > 0)
                    box.setTop(shift.y() + item.box.top() + range.first * item.lineHeight);
                if (range.second < lastLine)
                    box.setBottom(shift.y() + item.box.top() + (range.second + 1) * item.lineHeight
                                  + 2 * textPaddingY);
            }
            pages_.back().items.push_back(laidOut(item, box, range));
        }
    }

    LaidOutItem laidOut(const Prepared& item, const QRectF& box, std::pair<int, int> lineRange) const
    {
        LaidOutItem result;
        result.name = item.object->name;
        result.rect = box;
        if (const auto* text = dynamic_cast<const ReportText*>(item.object)) {
            result.kind = LaidOutItem::Kind::Text;
            result.lines = lineRange.first < 0
                ? item.lines
                : item.lines.mid(lineRange.first, lineRange.second - lineRange.first + 1);
            result.font = text->font;
            result.colour = text->colour;
            result.alignment = text->alignment;
            result.lineHeight = item.lineHeight;
        } else if (const auto* picture = dynamic_cast<const ReportPicture*>(item.object)) {
            result.kind = LaidOutItem::Kind::Picture;
            result.picture = withTransparentColour(picture->picture, picture->transparentColour);
            result.pictureRect = placePicture(box, picture->picture.size(), picture->fit, printable_);
            // The item's rectangle also clips the painting, so an auto-sized picture larger than
            // its layout box would otherwise be cut off.
            if (picture->fit.autoSize)
                result.rect = result.pictureRect;
            result.smooth = picture->smooth;
        } else if (const auto* gradient = dynamic_cast<const ReportGradient*>(item.object)) {
            result.kind = LaidOutItem::Kind::Gradient;
            result.startColour = gradient->startColour;
            result.endColour = gradient->endColour;
            result.steps = gradient->steps;
        }
        return result;
    }

    const ReportPage& page_;
    const std::function<void(ReportComponent&)>& beforePrint_;
    std::vector<LaidOutPage>& pages_;
    QRectF printable_;
    // Lower limit for all bands but the footers, which start here.
    double bottom_ = 0;
    double y_ = 0;
    QDateTime now_;
};

} // namespace

std::vector<LaidOutPage> paginateReport(const std::vector<std::unique_ptr<ReportPage>>& layout,
                                        const std::function<void(ReportComponent&)>& beforePrint)
{
    std::vector<LaidOutPage> pages;
    for (const auto& page : layout)
        Paginator(*page, beforePrint, pages).run();
    return pages;
}

} // namespace fotarium
