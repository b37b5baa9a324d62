#include "console/model/text_output.h"

namespace console {

bool GP_OutputText(TTextCanvas& canvas, std::string_view text, const TLineRect& rect) {
    const int right = rect.left + rect.width;
    if (canvas.TextWidth(text) + rect.left <= right) {
        canvas.TextRect(rect, rect.left, rect.top, text);
        return true;
    }
    constexpr std::string_view kEllipsis = "...";
    const int room = canvas.TextWidth(kEllipsis);
    TLineRect shortened = rect;
    shortened.width = rect.width > room ? rect.width - room : 0;
    canvas.TextRect(shortened, rect.left, rect.top, text);
    TLineRect tail = rect;
    tail.left = rect.left + shortened.width;
    tail.width = rect.width - shortened.width;
    canvas.TextRect(tail, tail.left, rect.top, kEllipsis);
    return false;
}

} // namespace console
