// The colour a queue's calls are shown in, keyed by queue reference. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "common/lists/search_list.h"

namespace console {

class TQCallColour : public TObject {
public:
    TQCallColour(std::string name, int32_t colour)
        : Name(std::move(name)), Colour(colour), DefaultColour(colour) {}
    std::string Name;   // the queue reference
    int32_t Colour = 0; // the indicator colour
    int32_t DefaultColour = 0;
};

// Owns its colours.
class TQCallColoursList : public TCustomSearchList {
public:
    ~TQCallColoursList() override;
    TQCallColour& AddColour(const std::string& name, int32_t colour);
    TQCallColour* Colour(int index) const { return static_cast<TQCallColour*>(GetObject(index)); }
    // Frees every colour, from the last, and empties the list.
    void ClearAll();
};

} // namespace console
