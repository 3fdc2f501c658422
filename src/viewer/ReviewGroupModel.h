// The list of groups of the review window: a table over the review's vector
// of groups, through a vector of row numbers that the sorting and the filter
// by folder rearrange, so that ten thousand groups cost no object each.
#pragma once

#include "duplicates/DuplicateReview.h"

#include <QAbstractTableModel>
#include <QCollator>

#include <vector>

namespace fotarium {

class ReviewGroupModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { KeptName, Pictures, Search, Freed, ColumnCount };

    // groups must outlive the model and stay unchanged while it lives.
    explicit ReviewGroupModel(const std::vector<ReviewGroup>& groups, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Shows only the groups whose kept picture's folder holds this text,
    // letter case aside; an empty text shows every group.
    void setFolderFilter(const QString& text);
    QString folderFilter() const { return filter_; }

    const ReviewGroup& groupAt(int row) const { return groups_[std::size_t(rows_[std::size_t(row)])]; }
    // The row that shows the group, or -1 when it is filtered out.
    int rowOf(qint64 groupId) const;

private:
    void arrange();
    bool less(const ReviewGroup& a, const ReviewGroup& b) const;

    const std::vector<ReviewGroup>& groups_;
    std::vector<int> rows_;
    QString filter_;
    int sortColumn_ = -1; // -1: in the order the searches found them
    Qt::SortOrder order_ = Qt::AscendingOrder;
    QCollator collator_; // the user's locale, as the grids sort

};

// "Same Content" or "Similar".
QString searchName(SearchKind search);
// A length in bytes as people read it: "0 bytes", "980 bytes", "2.4 MB".
QString readableSize(qint64 bytes);

} // namespace fotarium
