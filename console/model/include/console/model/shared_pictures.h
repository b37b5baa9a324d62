// The console's shared pictures: each names one entry of one of the main window's image lists.
// The window makes the bitmap of each at start and paints a line's indicator from the picture
// the line returns; the model hands out only these shared objects, never copies, so a picture
// is compared by its address. Thread safe.
#pragma once

namespace console {

enum class ImageList {
    HeldImageList,
    IntCallStateImageList,
    DirectoryImageList, // the pictures of directory, busy-lamp, presence and park lines
};

class TSharedPicture {
public:
    constexpr TSharedPicture(ImageList list, int index) : List(list), Index(index) {}
    const ImageList List;
    const int Index;
};

// The one picture of that entry (made on first use, kept until the program ends).
const TSharedPicture* SharedPicture(ImageList list, int index);

} // namespace console
