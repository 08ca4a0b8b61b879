#include "podcast/builder/ItemsGridDelegate.h"

#include <QPainter>

namespace podcast {

namespace {

// The room kept between a cell's edge and its text.
constexpr int kTextMargin = 2;

} // namespace

void ItemsGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = option.state & QStyle::State_HasFocus;
    QColor background = Qt::white;
    QColor text = Qt::black;
    if (selected) {
        background = kItemsGridSelectedColour;
    } else if (focused) {
        background = Qt::black;
        text = Qt::white;
    }
    painter->save();
    painter->fillRect(option.rect, background);
    painter->setPen(text);
    painter->setFont(option.font);
    const QRect textRect = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    const QString shown =
        option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (focused) {
        // The style may leave focus frames to keyboard navigation; the grid always marks its cell.
        painter->setPen(QPen(text, 1, Qt::DotLine));
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

} // namespace podcast
