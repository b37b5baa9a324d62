// The part of an owner-drawn row that every list view paints the same way. GUI thread only.
#pragma once

#include "platform/ui_list_box.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace platform::ui {

// Fills the row's background for its state and sets the pen for its text; returns the state.
// The painter is saved first: the caller restores it after drawing.
ListItemState beginOwnerDrawnRow(QPainter& painter, const QStyleOptionViewItem& option);

} // namespace platform::ui
