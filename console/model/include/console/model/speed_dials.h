// The operator's speed dials: owned by the speed-dial list by reference, and kept in three
// further orders (name, company, number) for the speed-dial list box's sort columns. A list-box
// line is a TSpeedDialLine that points at its speed dial. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "common/lists/search_list.h"
#include "console/model/owning_search_list.h"

namespace console {

class TSpeedDial : public TObject {
public:
    std::string SpeedDialRef, Owner, Name, Company, Number;
};

class TSpeedDialLine : public TObject {
public:
    explicit TSpeedDialLine(TSpeedDial* speedDial) : SpeedDial(speedDial) {}
    TSpeedDial* const SpeedDial; // owned by the speed-dial list
};

class TSpeedDialSortList : public TOwningSearchList<TSpeedDial> {
public:
    ~TSpeedDialSortList() override { ClearAll(); }
    TCustomSearchList ByName, ByCompany, ByNumber; // not owned
    // The list box's sort column: 3 company, 5 number, 24 name (the display-column numbers).
    int SortColumn = 24;
    // Frees every speed dial, from the last, and empties the three orders.
    void ClearAll();
    // Takes the speed dial out of the orders and the speed-dial list box, and frees it.
    void DeleteSpeedDial(std::string_view speedDialRef);
};

} // namespace console
