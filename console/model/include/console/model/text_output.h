// Drawing a text into a line's rectangle, cut with "..." when it does not fit. The window's
// painter supplies the canvas. Main thread only.
#pragma once

#include <string_view>

#include "console/model/line_list.h"

namespace console {

class TTextCanvas {
public:
    virtual ~TTextCanvas() = default;
    virtual int TextWidth(std::string_view text) const = 0;
    // Draws text at (x, y), clipped to clip.
    virtual void TextRect(const TLineRect& clip, int x, int y, std::string_view text) = 0;
};

// Draws text whole and returns true when it fits; otherwise draws it clipped short of the
// room "..." needs, then "..." at the right, and returns false.
bool GP_OutputText(TTextCanvas& canvas, std::string_view text, const TLineRect& rect);

} // namespace console
