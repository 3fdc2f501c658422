// The large view of the review window: one picture, or two side by side at
// the same scale, so that a smaller copy shows smaller. Pictures are decoded
// off the window's thread, through the program's decoder and its budgets,
// once the user stays on them a moment: going through the groups with a key
// held down decodes nothing on the way, and what was asked for the pictures
// left behind is dropped.
#pragma once

#include "picture/PictureDecoder.h"

#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

namespace fotarium {

class SideBySideView : public QWidget {
    Q_OBJECT
public:
    explicit SideBySideView(QWidget* parent = nullptr);
    ~SideBySideView() override;

    // Shows these files (one or two), each with its caption above it.
    void setPictures(const QStringList& files, const QStringList& captions);
    QStringList files() const;
    // True while a picture shown is still being decoded.
    bool decoding() const;

    // How a picture is decoded to cover a height (replaceable in tests).
    using Decode = std::function<DecodedPicture(const QString& fileName, int height)>;
    void setDecode(Decode decode) { decode_ = std::move(decode); }

signals:
    void pictureReady(); // a picture shown was decoded, or failed

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Shown {
        QString file;
        QString caption;
        DecodedPicture decoded; // null until decoded
        QString error;
        int requestedHeight = 0; // 0: nothing asked for yet
    };
    void request(std::size_t slot);
    QRect pictureArea() const;

    std::vector<Shown> shown_;
    int generation_ = 0;
    QTimer settle_; // the pictures shown are decoded when it fires
    QThreadPool pool_;
    Decode decode_;
};

} // namespace fotarium
