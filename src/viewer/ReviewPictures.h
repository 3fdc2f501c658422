// The pictures of the chosen group in the review window, side by side: each
// record's thumbnail with what its file's header tells and how it stands
// (kept, tagged, changed or deleted since the search, in a reference folder).
#pragma once

#include "duplicates/DuplicateReview.h"
#include "picture/PictureFacts.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>

#include <vector>

namespace fotarium {

class ThumbnailLoader;

struct ReviewPicture {
    ReviewRecord record;
    PictureFacts facts; // nothing read for a deleted record
};

// The record with what its file says now; a deleted record's file is not looked at.
ReviewPicture lookAt(const ReviewRecord& record);

// "Kept", "Tagged", "Changed, tagged", "Deleted" ...: how the record stands.
QString recordStatus(const ReviewRecord& record);
// The lines under a picture: its full path, length and pixel size, file
// time, date taken and camera where known, then why its file cannot be read.
QStringList pictureFacts(const ReviewPicture& picture);

class ReviewPicturesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { StatusRole = Qt::UserRole, FactsRole };
    using QAbstractListModel::QAbstractListModel;

    void setPictures(std::vector<ReviewPicture> pictures);
    const std::vector<ReviewPicture>& pictures() const { return pictures_; }
    const ReviewPicture& at(int row) const { return pictures_[std::size_t(row)]; }
    // The row of the record, or -1.
    int rowOf(qint64 ref) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The file's name; StatusRole: recordStatus; FactsRole: pictureFacts.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ReviewPicture> pictures_;
};

// A row of thumbnails, each with its facts under it.
class ReviewPicturesView : public QListView {
    Q_OBJECT
public:
    ReviewPicturesView(ReviewPicturesModel* model, ThumbnailLoader* loader, QWidget* parent = nullptr);
    ThumbnailLoader* loader() const { return loader_; }
    ReviewPicturesModel* picturesModel() const { return model_; }
    // Asks for the thumbnails of the pictures there are now.
    void wantThumbnails();

private:
    ReviewPicturesModel* model_;
    ThumbnailLoader* loader_;
};

} // namespace fotarium
