// A site for the console and application queue editors: the ACD editor's site with a default
// resource group holding a gateway device, the call-filter reason codes, two operators, a
// directory group, a page group and a group of another type with allocations the editors must
// leave alone, and "Queue PreQ Locations" on.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "acd_editor_fixture.h"

namespace admin::testing {

class ConsoleEditorSite : public AcdEditorSite {
protected:
    void SetUp() override {
        AcdEditorSite::SetUp();
        if (HasFatalFailure())
            return;
        exec("INSERT INTO Resource_Groups (Resource_Group_Unique, Resource_Group_Description, "
             "Access_Group_Unique) VALUES ('RGP90001', 'Main Group', '')");
        exec(
            "INSERT INTO Main_Device_Group_List (Device_Unique_Ref, Device_Name, Device_Type, "
            "Resource_Group_Unique, Access_Group_Unique) VALUES ('DEV90001', '3000', 'GWY', 'RGP90001', '')");
        int n = 0;
        for (const auto& [code, description] :
             std::vector<std::pair<const char*, const char*>>{{"QUEM", "Queue Location Match"},
                                                              {"DDIM", "DDI Match Filter"},
                                                              {"CLIM", "CLI Match Filter"},
                                                              {"DIVRT", "DIVRT"},
                                                              {"EXT", "New External Call Filter"}})
            exec("INSERT INTO Reason_Codes (Reason_Unique_Ref, Reason_Type, Reason_Code, Reason_Description, "
                 "Reason_Permanent) VALUES ('RSN90000" +
                 std::to_string(++n) + "', 'QFL', '" + code + "', '" + description + "', 'Y')");
        for (const auto& [ref, name] : std::vector<std::pair<const char*, const char*>>{
                 {"AGT90001", "Olive Operator"}, {"AGT90002", "Omar Operator"}})
            exec(std::string("INSERT INTO Agent_Details (Agent_Unique_Ref, Login_Type, Login_Name, Password, "
                             "Full_Name, Information_Level, Security_Level, FWD_NA_Delay) VALUES ('") +
                 ref + "', 'CNSLA', '" + ref + "', '', '" + name + "', 0, 0, 0)");
        for (const auto& [ref, name, type] :
             std::vector<std::array<const char*, 3>>{{"DGP90001", "Sales Dir", ""},
                                                     {"DGP90002", "Page One", "PAGE"},
                                                     {"DGP90003", "Other", "WEB"}})
            exec(
                std::string("INSERT INTO Directory_Groups (Directory_Group_Unique_Ref, Directory_Group_Name, "
                            "Directory_Group_Description, Directory_Group_Type, Directory_Group_Location) "
                            "VALUES ('") +
                ref + "', '" + name + "', '', '" + type + "', '')");
        // Omar's directory group, Olive's page group and Olive's group of another type.
        for (const auto& [ref, group, target] :
             std::vector<std::array<const char*, 3>>{{"ALC90001", "DGP90001", "AGT90002"},
                                                     {"ALC90002", "DGP90002", "AGT90001"},
                                                     {"ALC90003", "DGP90003", "AGT90001"}})
            exec(std::string("INSERT INTO Directory_Group_Allocations (Allocation_Unique_Ref, "
                             "Directory_Group_Unique_Ref, Group_Allocation_Type, Allocation_Ref) VALUES ('") +
                 ref + "', '" + group + "', 'CNSLA', '" + target + "')");
        writeKey("Configuration\\Defaults", "Queue PreQ Locations", "YES");
        // New skills pass the site's two, and no new queue is the service queue "QUE000001".
        connect(0).execute("UPDATE Unique_Numbers SET Skill_Unique = 10, Queue_Unique = 10");
    }
    // Unique references can no longer be had.
    void breakAllocator() { connect(0).execute("ALTER TABLE Unique_Numbers RENAME TO Unique_Numbers_gone"); }
};

} // namespace admin::testing
