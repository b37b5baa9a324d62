// The bitmaps of the console's shared pictures (console/model/shared_pictures.h): one small
// picture per entry of each image list, made on first use and kept while the window lives.
// The console window owns one and the drawing routines paint from it. GUI thread only.
#pragma once

#include <QPixmap>

#include <map>
#include <utility>

#include "console/model/shared_pictures.h"

namespace console {

// The sorted column's marker in the header pictures (the call-state list) of the lists.
inline constexpr int kSortMarkerPicture = 9;

class TConsolePictures {
public:
    static constexpr int kSize = 16;

    // The picture's bitmap; a null pixmap for none.
    const QPixmap& Picture(const TSharedPicture* picture) const;
    // The directory line's picture when the line has none of its own.
    const QPixmap& DefaultLinePicture() const;

private:
    mutable std::map<std::pair<ImageList, int>, QPixmap> made_;
    QPixmap none_;
};

} // namespace console
