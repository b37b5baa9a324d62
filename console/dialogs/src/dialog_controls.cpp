/*
 * Gives controls the colours of their editable or read-only state and refills list boxes from
 * keyword lines.
 */
#include "dialog_controls.h"

#include <QApplication>
#include <QListWidget>

#include "platform/ui_text.h"

namespace console::dialogs {

void SetEditableLook(QWidget* control, bool editable) {
    QPalette p = control->palette();
    const QPalette standard = QApplication::palette();
    p.setColor(QPalette::Base, editable ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    control->setPalette(p);
}

void ShowLines(QListWidget* box, const KeywordLines& lines, int selected) {
    box->clear();
    for (const KeywordLine& line : lines)
        box->addItem(platform::ui::toQt(line.Text));
    // With -1, or an index past the last line, no row is made current here.
    if (selected >= 0 && selected < box->count())
        box->setCurrentRow(selected);
}

} // namespace console::dialogs
