/*
 * Joins a TLineList to its Qt list widget: the constructor registers the view with the list, and
 * the destructor withdraws it.
 */
#include "console/window/line_list_view.h"

namespace console {

TLineListView::TLineListView(TLineList& lines, QWidget* parent)
    : platform::ui::LineListView(parent), lines_(lines), adapter_(std::make_unique<Adapter>(lines)) {
    setObjectName(lines.Name());
    setLineModel(adapter_.get());
    lines.SetView(this);
}

TLineListView::~TLineListView() {
    // The attached test comes first so that lines_ is touched only while attached; a view
    // registered later is left in place.
    if (adapter_->attached() && &lines_.View() == this)
        lines_.SetView(nullptr);
    setLineModel(nullptr);
}

TLineRect TLineListView::ItemRect(int index) const {
    const QRect rect = itemRect(index);
    return {rect.left(), rect.top(), rect.width(), rect.height()};
}

int32_t TLineListView::Colour() const {
    const QColor colour = palette().color(QPalette::Base);
    // Packs red into the low byte: red 255, green 128, blue 0 gives 0x0080FF.
    return static_cast<int32_t>(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

} // namespace console
