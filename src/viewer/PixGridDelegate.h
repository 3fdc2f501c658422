// Draws the data cells of both catalogue grids: alternate rows, the current
// record's row and the focused cell, with colours read from the settings at
// every paint so that a change shows at the next repaint.
#pragma once

#include "viewer/GridCellLook.h"
#include "core/Settings.h"

#include <QSet>
#include <QStyledItemDelegate>
#include <functional>

namespace fotarium {

class Dataset;

class PixGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // report is told, once per unreadable colour text, what went wrong.
    PixGridDelegate(const Dataset& dataset, const Settings& settings,
                    std::function<void(const QString&)> report, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The alternate and highlight colours as the settings hold them now; an
    // unreadable text falls back to that setting's default.
    GridColours colours(const QColor& column) const;

private:
    QColor readColour(const QString& key, const QString& text, const QString& fallback) const;

    const Dataset& dataset_;
    const Settings& settings_;
    std::function<void(const QString&)> report_;
    mutable QSet<QString> reported_;
};

} // namespace fotarium
