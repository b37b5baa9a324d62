// The header controls above the directory lists and the speed-dial and held-call lists:
// setting up their sections from a column list, fitting the column widths to the list's width,
// tracking a section the operator drags (and storing the widths in the settings), the cursor
// over the header and the owner draw of a section. Section 0 is the picture column, sections 1
// to N the data columns. The header's tag holds the column list it shows
// (TDisplayColumnList*). GUI thread only.
#pragma once

#include <QPainter>
#include <QRect>
#include <QWidget>

#include <cstdint>

#include "platform/ui_header.h"

namespace console {

class TDisplayColumnList;

// Kinds of stored widths: a column's width for the internal directory, the external directory
// and the alternate numbers; for tracking also the speed dials and the held calls.
enum THeaderKind : int {
    hkInternal = 0,
    hkExternal = 1,
    hkAlternateNumbers = 2,
    hkSpeedDials = 5,
    hkHeldCalls = 6,
};

// The bits of a directory line's optional pictures.
enum TLinePictures : uint8_t { lpAlternates = 1, lpMeeting = 2, lpSecondary = 4 };

// The sections for `columns`: the picture column (40 pixels plus 20 per optional picture) and
// one per column with its stored width for `kind` (the list's default width when 0). With
// `fit`, the widths are fitted to `width`. The list box is repainted.
void GP_SetupIntExtColumns(int width, platform::ui::HeaderControl& header, QWidget* listBox, bool fit,
                           uint8_t images, int kind, TDisplayColumnList& columns);
// Each data section's maximum leaves 20 pixels for each section to its right within `width`;
// with `fit` and a list box, the last section then fills the rest.
void GP_SetupMaximumColumnSizes(int width, platform::ui::HeaderControl& header, QWidget* listBox, bool fit);
// The last section fills the rest of `width` (within its limits); the list box is repainted
// when its width changed.
void GP_SizeLastColumn(int width, platform::ui::HeaderControl& header, QWidget* listBox);
// A section's track: at its begin the last section may grow to the header's edge; at its end
// (newWidth differing from the section's width) the section takes newWidth, the sections to its
// right share the rest (or, for the last, the others take up what it gave or took), the widths
// are stored by `kind` and the list box is repainted.
void GP_HeaderControlSectionTrack(int width, QWidget* listBox, platform::ui::HeaderControl* header,
                                  uint8_t kind, platform::ui::TrackState state, int newWidth, int section);
// The header's cursor: the default beyond the right edge of section 1 less 7 pixels, else the
// arrow.
void GP_HeaderControlMouseMove(platform::ui::HeaderControl& header, int x, int y);
// The owner draw of one section: its face, then its text (the column's display name for a data
// section of a header showing a column list) with an ellipsis when it does not fit.
void GP_DrawHeaderSection(platform::ui::HeaderControl& header, QPainter& painter, int section,
                          const QRect& rect, bool pressed);

// Wires a header to the routines above: owner draw, tracking (with the width the section had
// when the track began, as the routine expects) and the cursor. `width` gives the width the
// columns fit into (the list box's client width).
void ConnectListHeader(platform::ui::HeaderControl& header, QWidget* listBox, uint8_t kind,
                       std::function<int()> width);

} // namespace console
