// The set-up's site: the two databases of the editors' fixture and a slapd on 127.0.0.1 with a
// few people and an entry whose name holds filter characters; stored sources written as rows.
#pragma once

#include <algorithm>
#include <memory>

#include "../../../serverlink/ldap/tests/suite_slapd.h"
#include "../../editors/queues/tests/acd_editor_fixture.h"
#include "admin/ldap/ldap_setup.h"
#include "serverlink/scramble.h"

namespace admin::testing {

using ldaptest::SlapdServer;

inline const std::string kPeople = std::string("ou=people,") + SlapdServer::kSuffix;
inline const std::string kOdd = std::string("ou=odd,") + SlapdServer::kSuffix;
inline const std::string kOddName = "star*(paren)";
inline const serverlink::TScheduleStart kNow{2026, 12, 17, 21, 30, 0};

// The ACD editor's site with a slapd holding a few people, started once for the suite.
class LDAPSetup : public ldaptest::SuiteSlapd<AcdEditorSite> {
protected:
    static void SetUpTestSuite() {
        startSuiteSlapd(SlapdServer::orgUnit("people") + SlapdServer::people(kPeople, "p", 3) +
                        SlapdServer::orgUnit("odd") + SlapdServer::people(kOdd, "star", 2) +
                        "dn: cn=star*(paren)," + kOdd + "\nobjectClass: inetOrgPerson\ncn: " + kOddName +
                        "\nsn: Odd\n\n");
    }

    TLDAPSync& open() {
        sync_ = std::make_unique<TLDAPSync>(context_);
        sync_->Now = [] { return kNow; };
        EXPECT_TRUE(sync_->FormInitialise()) << ::testing::PrintToString(messages_.shown);
        shown();
        return *sync_;
    }
    // A source stored in the tables as the sync service or an older set-up left it.
    void storeSource(const std::string& ref, const std::string& name, const std::string& access,
                     const std::vector<std::pair<std::string, std::string>>& properties) {
        exec("INSERT INTO Ext_Source_Header (Source_Unique_Ref, Source_Description, Source_Data_Access, "
             "Source_Active) VALUES ('" +
             ref + "', '" + name + "', '" + access + "', 'Y')");
        for (const auto& [p, v] : properties)
            exec("INSERT INTO Ext_Source_Properties (Source_Unique_Ref, Property_Name, Property_Data) VALUES "
                 "('" +
                 ref + "', '" + p + "', '" + v + "')");
    }
    // A stored source that reaches the test directory.
    void storeReachableSource(const std::string& ref, const std::string& name, const std::string& baseDN) {
        storeSource(ref, name, "R",
                    {{"HOST_NAME", "127.0.0.1"},
                     {"HOST_PORT", std::to_string(server_->port())},
                     {"PLATFORM", "IP"},
                     {"PROTOCOL_VERSION", "3"},
                     {"USER_DN", SlapdServer::kAdminDN},
                     {"PASSWORD", serverlink::ScrambleText(SlapdServer::kAdminPassword)},
                     {"BASE_DN", baseDN},
                     {"OBJECT_CLASS", "inetOrgPerson"},
                     {"SEARCH_SCOPE", "2"},
                     {"UNIQUE_PROPERTY", "[NATIVE]"}});
    }
    bool select(const std::string& name) {
        TEditorRows& rows = sync_->SourceRows();
        for (int i = 0; i < rows.Count(); ++i)
            if (rows.CellText(i, 0) == name)
                return sync_->SelectSource(i);
        return false;
    }
    std::string prop(const std::string& ref, const std::string& name) {
        const auto v =
            column(1, "SELECT Property_Data FROM Ext_Source_Properties WHERE Source_Unique_Ref = '" + ref +
                          "' AND Property_Name = '" + name + "'");
        return v.empty() ? "<none>" : v[0];
    }
    // Every row of the six tables, for comparing before and after.
    std::vector<std::string> sourceTables() {
        std::vector<std::string> out;
        for (const char* sql :
             {"SELECT Source_Unique_Ref || Source_Description || Source_Data_Access FROM Ext_Source_Header",
              "SELECT Source_Unique_Ref || Property_Name || Property_Data FROM Ext_Source_Properties",
              "SELECT Source_Mapping_Unique_Ref || Source_Property || Destination_Property FROM "
              "Ext_Source_Mapping",
              "SELECT Source_Rule_Unique_Ref || Rule_Name FROM Ext_Source_Rule_Header",
              "SELECT Source_Rule_Unique_Ref || Property_Name || Property_Value FROM Ext_Source_Rule_Items",
              "SELECT Source_Rule_Unique_Ref || Directory_Group_Unique_Ref FROM Ext_Source_Rule_Group"}) {
            auto rows = column(1, sql);
            std::sort(rows.begin(), rows.end());
            out.insert(out.end(), rows.begin(), rows.end());
            out.push_back("|");
        }
        return out;
    }
    void addFilter(const std::string& field, const std::string& value) {
        sync_->Rule.Field = field;
        sync_->Rule.Value = value;
        sync_->Edited(LDAPMark::Filter);
        ASSERT_TRUE(sync_->AddFilter()) << ::testing::PrintToString(messages_.shown);
    }

    std::unique_ptr<TLDAPSync> sync_;
};

} // namespace admin::testing
