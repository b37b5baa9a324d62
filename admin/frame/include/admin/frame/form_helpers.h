// Helpers the administration program's views share for their controls: enabling and colouring the
// controls of a group box, narrowing a list's last column while its scroll bar shows, finding an
// object or a caption in a list, and sorting a list of device numbers. GUI thread only.
#pragma once

#include <string>
#include <string_view>

class QColor;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QString;
class QWidget;

namespace platform::ui {
class ListBox;
class ReportView;
} // namespace platform::ui

namespace admin {

class TRegistryData;

// The colour of enabled edits and lists (the window colour) and of disabled ones (the button face).
QColor WindowColour();
QColor ButtonFaceColour();
// The background colour set for a control (its palette's base colour).
QColor ControlColour(const QWidget& control);
// Gives the control the window colour (`enabled`) or the button face.
void SetControlColour(QWidget& control, bool enabled);

// Every control of the box gets `enabled`, and the controls of a group box inside it too; edits,
// memos and combo boxes take the window colour when enabled and the button face when not.
void SetGroupBoxEnableState(QGroupBox& box, bool enabled);
// The box's own controls only: edits, combo boxes and lists take the window colour or the button
// face; then every one of them gets `enabled`.
void SetGroupBoxColour(QGroupBox& box, bool enabled);

// Narrows the last column by 17 pixels while the items overflow `visibleRows` (0: as many as fit
// the view's height, less one), keeping its full width in the view's "Tag" property, and gives it
// that width back when they fit again.
void FitListViewColumnToScrollBar(platform::ui::ReportView& view, int visibleRows);

// The row of a report view or the entry of a combo box that carries `object`; -1 for none or
// another kind of control.
int ItemAlreadyExists(const void* object, const QWidget* control);
// Whether a row other than `skipRow` has a first-column text that, trimmed, equals `text`
// ignoring letter case.
bool ListViewCaptionExists(const platform::ui::ReportView& view, int skipRow, std::string_view text);

// Sorts the entries (with their objects): by number, equal ones keeping their order, when the
// device configuration is "Device Numbers", else by text ignoring letter case. An entry that is
// not a number leaves the list unchanged.
void SortDeviceListBox(platform::ui::ListBox& box, const TRegistryData& registry);

// A control's text typed by the user, in the suite's own form (platform::ui::fromQt). A character
// with no Windows-1252 form becomes its nearest letter, or '?', and the field (named by its
// caption) is noted in the context's TypedTexts, to be said before the save.
std::string TypedText(const QString& text, const QWidget& field);
std::string TypedText(const QLineEdit& edit);
std::string TypedText(const QComboBox& combo);
std::string TypedText(const QPlainTextEdit& memo);
// Says the fields noted since the last time (TTypedTextNotes::Tell), before a save.
void TellTypedTexts();
// The caption a field is known by: the label whose buddy it is, else the label beside it in its
// grid or form (the nearest one above when that one is blank), else its object name.
std::string FieldCaption(const QWidget& field);

} // namespace admin
