// The common root of the objects that the console's lists, list-box lines and posted window
// messages carry. A holder that needs the concrete class asks with dynamic_cast, so an object
// of the wrong kind is recognised instead of misread.
#pragma once

namespace console {

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
};

} // namespace console
