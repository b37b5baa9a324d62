#include "console/model/shared_pictures.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace console {

const TSharedPicture* SharedPicture(ImageList list, int index) {
    static std::mutex mutex;
    static std::map<std::pair<ImageList, int>, std::unique_ptr<TSharedPicture>> pictures;
    std::lock_guard<std::mutex> lock(mutex);
    auto& picture = pictures[{list, index}];
    if (!picture)
        picture = std::make_unique<TSharedPicture>(list, index);
    return picture.get();
}

} // namespace console
