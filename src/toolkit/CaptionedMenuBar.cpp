/*
 * Gives menu bar items that have both a picture and a caption room for both, and draws them side
 * by side; other controls go to the base style unchanged. The captioned helper decides for both
 * overrides, so an item is widened exactly when it is also drawn this way. The widths must stay in
 * step: the size adds the gap and caption that drawControl later places.
 */
#include "toolkit/CaptionedMenuBar.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace fotarium {

namespace {

// Draws and sizes the bar's items with a picture as picture, gap, caption.
class CaptionedItemStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        // The bar has measured such an item by its picture alone, so the gap and the caption come
        // on top.
        if (const auto* item = captioned(type == CT_MenuBarItem, option))
            result.rwidth() += gap + captionWidth(*item);
        return result;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* item = captioned(element == CE_MenuBarItem, option);
        if (!item) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The item's background as the style has it (hovered, pressed), then the content.
        QStyleOptionMenuItem background = *item;
        // Without text and picture the base style paints only the background, and nothing shows
        // beneath the content drawn below.
        background.text.clear();
        background.icon = QIcon();
        QProxyStyle::drawControl(element, &background, painter, widget);

        const bool enabled = item->state & State_Enabled;
        const bool pressed = (item->state & State_Selected) && (item->state & State_Sunken);
        const int extent = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
        const int width = extent + gap + captionWidth(*item);
        const QRect& rect = item->rect;
        // Centres picture and caption as one block: an item 100 wide with 60 of content leaves 20
        // on either side.
        const int left = rect.left() + (rect.width() - width) / 2;
        const QPixmap picture = item->icon.pixmap(QSize(extent, extent), painter->device()->devicePixelRatio(),
                                                  enabled ? QIcon::Normal : QIcon::Disabled);
        proxy()->drawItemPixmap(painter, QRect(left, rect.top(), extent, rect.height()), Qt::AlignCenter, picture);
        proxy()->drawItemText(painter, QRect(left + extent + gap, rect.top(), captionWidth(*item), rect.height()),
                              Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, item->palette, enabled,
                              item->text, pressed ? QPalette::HighlightedText : QPalette::ButtonText);
    }

private:
    static constexpr int gap = 4;

    static const QStyleOptionMenuItem* captioned(bool barItem, const QStyleOption* option)
    {
        const auto* item = barItem ? qstyleoption_cast<const QStyleOptionMenuItem*>(option) : nullptr;
        // Null sends the caller to the base style, also for an item with only a picture or only a
        // caption.
        return item && !item->icon.isNull() && !item->text.isEmpty() ? item : nullptr;
    }
    static int captionWidth(const QStyleOptionMenuItem& item)
    {
        return item.fontMetrics.size(Qt::TextShowMnemonic, item.text).width();
    }
};

} // namespace

CaptionedMenuBar::CaptionedMenuBar(QWidget* parent) : QMenuBar(parent), style_(std::make_unique<CaptionedItemStyle>())
{
    setStyle(style_.get());
}

// Members go before the QMenuBar part, whose destructor would otherwise still hold a deleted
// style.
CaptionedMenuBar::~CaptionedMenuBar() { setStyle(nullptr); }

} // namespace fotarium
