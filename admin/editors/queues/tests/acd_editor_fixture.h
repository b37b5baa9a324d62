// A site for the ACD editor: the two databases built by the schema scripts on SQLite files or on
// PostgreSQL, with their site versions and two telephone skills, and the registry keys that
// select them, so that the editor opens them as the program does. Boxes are recorded and
// answered from a list (Yes when it is empty).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "../../../master/tests/master_fixture.h"
#include "admin/base/admin_messages.h"
#include "admin/base/registry_data.h"
#include "serverlink/scramble.h"

namespace admin::testing {

class AnsweredMessages final : public AdminMessages {
public:
    void Information(const std::string& text) override { shown.push_back(text); }
    ModalAnswer ConfirmYesNo(const std::string& text) override {
        shown.push_back(text);
        if (answers.empty())
            return ModalAnswer::Yes;
        const ModalAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void SetHourglass(bool) override {}
    std::vector<std::string> shown;
    std::deque<ModalAnswer> answers;
};

class AcdEditorSite : public AdminMasterTest {
protected:
    void SetUp() override {
        AdminDbTest::SetUp(); // the databases are made here, where their names are known
        context_.Messages = &messages_;
        for (int kind : {1, 0}) {
            const Made made = builtDatabase(kind);
            ASSERT_FALSE(made.database.empty());
            (kind == 1 ? config_ : log_) = made;
            forgetFixtureConnection(kind);
            ASSERT_TRUE(configureDsn(made, kind));
            fixtureConnection(kind).execute(
                "INSERT INTO Site_Details (Company_Name, Product_Name, User_Name, Version, "
                "Major, Minor) VALUES ('Acme', 'Router', 'Ops', '3.12', 3, 12)");
        }
        exec("INSERT INTO Skill_Details (Skill_Unique_Ref, Skill_Name, Skill_Description, Skill_Priority, "
             "System_Skill, Skill_Process_Type) VALUES ('SKL000001', 'Billing', '', 1, 'N', 'TEL')");
        exec("INSERT INTO Skill_Details (Skill_Unique_Ref, Skill_Name, Skill_Description, Skill_Priority, "
             "System_Skill, Skill_Process_Type) VALUES ('SKL000002', 'Support', '', 1, 'N', 'TEL')");
        // One rewrite of the registry file for all of them, not one (with its syncs) per value.
        platform::Registry::Update update(*registry_);
        selectDatabases("Open");
        setVersion("3.12", 3, 12);
    }

    // The gateway's defaults, with a break-hours overflow stored (the gateway's OK requires one).
    void insertGatewayDefaults() {
        exec("INSERT INTO Default_Details (Security_Level, Answer_Delay, Wrapup_Time, Data_Answer_Delay, "
             "Min_Int_Device_Digit_Size, Max_Int_Device_Digit_Size, Default_BHDevice_Type, "
             "Default_BHDevice_Number) VALUES (1, 5000, 5000, 5000, 3, 4, 'RDEV', '7000')");
    }

    void writeKey(const std::string& key, const std::string& name, const std::string& value) {
        registry_->openKey(std::string(kRegistryBase) + "\\" + key, true);
        registry_->writeString(name, value);
        registry_->closeKey();
    }
    void writeNumber(const std::string& key, const std::string& name, uint32_t value) {
        registry_->openKey(std::string(kRegistryBase) + "\\" + key, true);
        registry_->writeDword(name, value);
        registry_->closeKey();
    }
    void selectDatabases(const std::string& status) {
        for (int kind : {1, 0}) {
            const std::string key = kind == 1 ? "Configuration Database" : "Logging Database";
            const Made& made = kind == 1 ? config_ : log_;
            writeKey(key, "Status", status);
            writeKey(key, "Server", made.location);
            writeKey(key, "Driver", driver());
            writeKey(key, "Database", made.database);
            writeKey(key, "Login", login());
            writeKey(key, "Password", serverlink::ScrambleText("", serverlink::kScrambleBitIndex));
            writeKey(key, "ODBC Data Source Name", kind == 1 ? kConfigDsn : kLogDsn);
        }
        writeKey("Configuration\\Defaults", "Validate Queue Location", "YES");
        // The keys the snapshot asks for, so that it shows no box of missing keys.
        writeKey("Defaults", "CT Driver Name", "");
        writeKey("Server\\Host PBX Configuration", "Device Configuration", "Device Numbers");
        writeNumber("Server\\Defaults", "Data Call Reallocation Attempts", 3);
    }
    // The program's version, and the versions it supports.
    void setVersion(const std::string& version, uint32_t major, uint32_t minor) {
        writeKey("Configuration\\Version", "Version", version);
        writeNumber("Configuration\\Version", "Major", major);
        writeNumber("Configuration\\Version", "Minor", minor);
        for (const char* prefix : {"Config", "Log"}) {
            writeKey("Configuration\\Supported Databases", std::string(prefix) + " Version No.", "3.12");
            writeNumber("Configuration\\Supported Databases", std::string(prefix) + " Major No.", 3);
            writeNumber("Configuration\\Supported Databases", std::string(prefix) + " Minor No.", 12);
        }
    }

    // The texts of one column of the rows a query answers, in order.
    std::vector<std::string> column(int kind, const std::string& sql) {
        platform::db::Connection c = connect(kind);
        platform::db::Statement s(c, sql);
        s.execute();
        std::vector<std::string> out;
        while (s.next())
            out.push_back(std::string(platform::trim(s.row().at(0).asText())));
        return out;
    }
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        out.swap(messages_.shown);
        return out;
    }

    Made config_, log_;
    AnsweredMessages messages_;
};

} // namespace admin::testing
