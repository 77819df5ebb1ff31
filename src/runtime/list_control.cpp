#include "runtime/list_control.hpp"

#include <cmath>

#include "runtime/shape.hpp"

namespace rt {

void ListControl::setItems(std::vector<Record> items) {
    items_ = std::move(items);
    selected_ = -1;
    scrollRow = 0;
}

void ListControl::addItem(Record item) {
    auto items = items_;
    items.push_back(std::move(item));
    int keep = selected_;
    setItems(std::move(items));
    selected_ = keep;
}

void ListControl::removeAll() {
    setItems({});
}

const Record* ListControl::selectedItem() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(items_.size())) return nullptr;
    return &items_[static_cast<std::size_t>(selected_)];
}

void ListControl::setSelectedIndex(int i) {
    selected_ = (i >= 0 && i < static_cast<int>(items_.size())) ? i : -1;
}

void ListControl::tapAt(Point local) {
    if (local.x < 0 || local.x >= width || local.y < 0 || local.y >= height) return;
    int row = scrollRow + static_cast<int>(std::floor(local.y / rowHeight));
    if (row < 0 || row >= static_cast<int>(items_.size())) return;
    selected_ = row;
    Event e(LIST_CHANGE);
    dispatchBubbling(e);
}

void ListControl::paint(Painter& p, const Matrix& m, double alpha, const Tint& tint) const {
    int rows = static_cast<int>(height / rowHeight);
    for (int i = 0; i < rows; ++i) {
        int idx = scrollRow + i;
        if (idx >= static_cast<int>(items_.size())) break;
        ShapePart part;
        part.box = {0, i * rowHeight + 1, width, rowHeight - 2};
        part.radius = 3;
        Color c = idx == selected_ ? selectedColor : rowColor;
        c.a = static_cast<std::uint8_t>(c.a * alpha);
        std::vector<Point> g;
        for (auto& q : outline(part)) g.push_back(m.apply(q));
        p.fillPolygon(g, c);
        p.drawText(to_text(items_[static_cast<std::size_t>(idx)].get("label")), style,
                   {8, i * rowHeight, width - 16, rowHeight}, m, alpha, tint);
    }
}

}  // namespace rt
