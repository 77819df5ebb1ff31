#pragma once
// A list of rows backed by a data model; tapping a row selects it.

#include "runtime/element.hpp"
#include "runtime/value.hpp"

namespace rt {

/// Fired on the list after the selection changed by a tap.
inline const std::string LIST_CHANGE = "listChange";

class ListControl : public Element {
public:
    ListControl(std::string name, double w, double h, double row_h = 32)
        : Element(std::move(name)), width(w), height(h), rowHeight(row_h) {}

    double width, height, rowHeight;
    TextStyle style;
    Color rowColor{40, 40, 60, 255};
    Color selectedColor{90, 120, 200, 255};

    /// The data model: one record a row; `label` is what the row shows.
    void setItems(std::vector<Record> items);
    void addItem(Record item);
    void removeAll();
    const std::vector<Record>& items() const { return items_; }
    const Record* selectedItem() const;
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int i);
    /// First row shown (scrolling).
    int scrollRow = 0;

    /// Handles a tap at a local point (the input router calls it): selects the row under it
    /// and fires LIST_CHANGE.
    void tapAt(Point local);

    Rect contentBounds() const override { return {0, 0, width, height}; }

protected:
    void paint(Painter& p, const Matrix& m, double alpha, const Tint& tint) const override;

private:
    std::vector<Record> items_;
    int selected_ = -1;
};

}  // namespace rt
