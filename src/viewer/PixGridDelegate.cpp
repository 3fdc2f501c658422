/*
 * Paints one grid cell at a time. paint() takes the column's look from the model by role and the
 * row's state from the dataset, and lets cellLook() choose the background and weight. The two
 * settings colours are parsed again for each cell through readColour(), which puts the default in
 * place of an unreadable text. What was already reported is remembered in reported_, mutable
 * because painting is const.
 */
#include "viewer/PixGridDelegate.h"

#include "catalogue/Dataset.h"
#include "toolkit/ColourText.h"
#include "core/Error.h"

#include <QPainter>

namespace fotarium {

namespace {
constexpr int CellMargin = 3;
}

PixGridDelegate::PixGridDelegate(const Dataset& dataset, const Settings& settings,
                                 std::function<void(const QString&)> report, QObject* parent)
    : QStyledItemDelegate(parent), dataset_(dataset), settings_(settings), report_(std::move(report))
{
}

QColor PixGridDelegate::readColour(const QString& key, const QString& text, const QString& fallback) const
{
    try {
        return colourFromText(text);
    } catch (const Error& error) {
        // Painting asks for the colour once per cell: say it once, then keep quiet.
        const QString id = key + QLatin1Char('=') + text;
        // The key and the text together form the id, so a different unreadable text for the same
        // setting is reported again, while a return to an earlier one stays silent.
        if (!reported_.contains(id)) {
            reported_.insert(id);
            if (report_)
                report_(QStringLiteral("%1: %2").arg(key, error.message()));
        }
        // This parse lies outside the try block, so the fallback must itself be readable; an Error
        // from it would escape into the painting.
        return colourFromText(fallback);
    }
}

GridColours PixGridDelegate::colours(const QColor& column) const
{
    // Built on the first call and kept, as this function runs for each painted cell.
    static const Settings defaults;
    return {column, readColour(QStringLiteral("Grad4Str"), settings_.Grad4Str, defaults.Grad4Str),
            readColour(QStringLiteral("StartColStr"), settings_.StartColStr, defaults.StartColStr)};
}

void PixGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    // Rows count from 0 and record numbers from 1: the top row is record 1, which is odd and takes
    // the alternate colour.
    const CellState state{index.row() + 1, index.row() == dataset_.currentRow(),
                          bool(option.state & (QStyle::State_HasFocus | QStyle::State_Selected))};
    const CellLook look = cellLook(state, colours(index.data(Qt::BackgroundRole).value<QColor>()));
    QFont font = index.data(Qt::FontRole).value<QFont>();
    font.setBold(font.bold() || look.bold);

    // One line, clipped at the cell's edge as a grid cell is: drawing the text
    // straight saves the style's layout and elision, which cost most of a
    // screenful's painting.
    painter->save();
    painter->fillRect(option.rect, look.background);
    painter->setClipRect(option.rect);
    painter->setFont(font);
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    // The fill covers the whole cell but the text keeps the margin: a cell 100 wide leaves 94 for
    // it.
    painter->drawText(option.rect.adjusted(CellMargin, 0, -CellMargin, 0), int(alignment) | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

} // namespace fotarium
