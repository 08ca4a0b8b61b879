#pragma once
// How the episode grid of the podcast-type page draws its cells (ItemsGridDrawCell): a selected
// cell on light blue with black text, the focused cell (when it is not selected) black with white
// text, every other cell white with black text; the text on one line, vertically centred, left
// aligned and cut with an ellipsis; a dotted focus rectangle around the focused cell.
#include <QColor>
#include <QStyledItemDelegate>

namespace podcast {

inline const QColor kItemsGridSelectedColour{175, 190, 219};

class ItemsGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace podcast
