#include "PixGridDelegate.h"

#include "catalogue/Dataset.h"
#include "toolkit/ColourText.h"
#include "toolkit/Error.h"

#include <QPainter>

namespace fotarium {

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
        if (!reported_.contains(id)) {
            reported_.insert(id);
            if (report_)
                report_(QStringLiteral("%1: %2").arg(key, error.message()));
        }
        return colourFromText(fallback);
    }
}

GridColours PixGridDelegate::colours(const QColor& column) const
{
    static const Settings defaults;
    return {column, readColour(QStringLiteral("Grad4Str"), settings_.Grad4Str, defaults.Grad4Str),
            readColour(QStringLiteral("StartColStr"), settings_.StartColStr, defaults.StartColStr)};
}

void PixGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const CellState state{index.row() + 1, index.row() == dataset_.currentRow(),
                          bool(option.state & (QStyle::State_HasFocus | QStyle::State_Selected))};
    const CellLook look = cellLook(state, colours(index.data(Qt::BackgroundRole).value<QColor>()));
    cell.backgroundBrush = look.background;
    cell.font.setBold(cell.font.bold() || look.bold);
    // The look decides the background; the style's own selection colour would hide it.
    cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    cell.palette.setColor(QPalette::Text, index.data(Qt::ForegroundRole).value<QColor>());
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    else
        QStyledItemDelegate::paint(painter, cell, index);
}

} // namespace fotarium
