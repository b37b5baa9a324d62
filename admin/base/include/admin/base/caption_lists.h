// The fixed caption lists of the editors: the contact fields of the directory import, the fields
// every import maps, and the priority names. Thread safe (constants).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace admin {

inline constexpr std::array<std::string_view, 50> ContactFieldCaptions = {
    "Title",
    "Initials",
    "First Name",
    "Middle Name",
    "Last Name",
    "Alternate First Names List",
    "Alternate Last Names List",
    "Email",
    "Home Address Line 1",
    "Home Address Line 2",
    "Home Address Line 3",
    "Home Address Line 4",
    "Home Post Code",
    "User Field 1",
    "User Field 2",
    "User Field 3",
    "Pickup Extension",
    "Device",
    "Monitored",
    "Business 1",
    "Business 2",
    "Home",
    "Fax",
    "Mobile",
    "Pager",
    "Company Name",
    "Room Name",
    "Job Title",
    "Full Job Title",
    "Company Section",
    "Location",
    "Cost Centre",
    "Branch",
    "Department",
    "Alternate Branches List",
    "Alternate Department List",
    "Keywords",
    "Alternate Device 1",
    "Alternate Device 2",
    "Alternate Device 3",
    "Assistant Device",
    "Contact Icon Set",
    "Available Icon",
    "Unavailable Icon",
    "Forward Icon",
    "CC",
    "RingingIn Icon",
    "Web Directory Indicator",
    "Web Directory Ext",
    "Windows Login Name",
};

inline constexpr std::array<std::string_view, 3> RequiredContactFields = {"First Name", "Last Name",
                                                                          "Device"};

// The names of the priorities 1, 5 and 9, in that order (PriorityToText, TextToPriority).
inline constexpr std::array<std::string_view, 3> PriorityNames = {"High", "Medium", "Low"};

// The fields a new directory import starts with: every caption available but the required ones,
// which are selected, each list in the order above.
struct ImportFieldLists {
    std::vector<std::string> available;
    std::vector<std::string> selected;
};
ImportFieldLists InitialImportFields();

} // namespace admin
