// Small pieces the contact dialogs share. Main thread only.
#pragma once

#include "console/dialogs/contact_keywords.h"

class QListWidget;
class QWidget;

namespace console::dialogs {

// An editable control on the window colour, a read-only one on the button face.
void SetEditableLook(QWidget* control, bool editable);
// Shows the lines' texts in the list box, the line `selected` (-1: none) current.
void ShowLines(QListWidget* box, const KeywordLines& lines, int selected);

} // namespace console::dialogs
