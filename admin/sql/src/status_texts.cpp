/*
 * Turns a numeric database status into a sentence a person can read, with separate wording for
 * loading and for saving. Both directions search one constant table, so a code listed there gets a
 * text on either side, and a code that is not listed still yields a general sentence carrying its
 * number. Status 0 stands for no error and gives an empty string. The variant that takes the
 * environment looks first at whether a database file was refused, and falls back to the plain load
 * text when that does not apply. Nothing here changes the table or the environment.
 */
#include "admin/sql/status_texts.h"

#include <array>
#include <string_view>

#include "admin/sql/sql_layer.h"

namespace admin {

namespace {

// One row of the lookup table: a status and its two sentences. The array size is written out by
// hand, so a new row needs the number raised with it. Too many rows for the size do not compile.
// Too few leave rows at the end filled with code 0 and empty texts, which no lookup reaches
// because both text functions return on 0 before they search.
struct StatusText {
    // The search key. Each code appears once in the table, and the values have gaps, for example
    // from -14 to -100 and from -164 to -170, so a code cannot be used to work out an array index.
    // The rows happen to run downwards, but the search does not depend on that order.
    int32_t code;
    // Wording for a failure while loading. The view owns no characters; it points at a string
    // literal, which lives as long as the program. A row built from a temporary string would leave
    // the view dangling.
    std::string_view load;
    // Wording for a failure while saving. It may equal the load text, as for -1, or differ
    // entirely: -14 reports a failed connection on loading but sends the reader back to the
    // database configuration on saving. A change to one side therefore does not carry over to the
    // other.
    std::string_view save;
};

// The codes the master and the table steps report. Where a step had no text of its own on one
// side, the text names its table in the wording of that side.
constexpr std::array<StatusText, 72> kTexts = {{
    {-1, "Missing or corrupt database.", "Missing or corrupt database."},
    {-11, "Incorrect ACD database connection details.", "Incorrect ACD database connection details."},
    {-12, "Unable to create a connection to the Log database.",
     "Unable to create a connection to the Log database."},
    {-13, "Incorrect ACD database connection details.", "Incorrect ACD database connection details."},
    {-14, "Unable to connect to Log database",
     "Current log database has not been set or is incorrect.\n\rPlease return to database configuration."},
    {-100, "Table of queue details (queue_details) is missing or corrupt",
     "A problem was encountered whilst writing table of queue details (queue_details)."},
    {-101, "Table of agent details (agent_details) is missing or corrupt",
     "A problem was encountered whilst writing table of agent details (agent_details)."},
    {-102, "Table of skill details (skill_details) is missing or corrupt",
     "A problem was encountered whilst writing table of skill details (skill_details)."},
    {-103, "Table of queue skill details (queue_skills) is missing or corrupt",
     "A problem was encountered whilst writing table of queue skill details (queue_skills)."},
    {-104, "Table of agent skill details (agent_skills) is missing or corrupt",
     "A problem was encountered whilst writing table of agent skill details (agent_skills)."},
    {-105, "Table of general details (default_details) is missing or corrupt",
     "A problem was encountered whilst writing table of general details (default_details)."},
    {-106, "Table of reason code details ANR type (reason_codes) is missing or corrupt",
     "A problem was encountered whilst writing table of reason code details ANR type (reason_codes)."},
    {-107, "Table of reason code details AET type (reason_codes) is missing or corrupt",
     "A problem was encountered whilst writing table of reason code details AET type (reason_codes)."},
    {-108, "Table of reason code details CET type (reason_codes) is missing or corrupt",
     "A problem was encountered whilst writing table of reason code details CET type (reason_codes)."},
    {-109, "Table of MDB details is missing or corrupt",
     "A problem was encountered whilst writing table of MDB details is missing or corrupt"},
    {-110, "Table of queue filter details (queue_filters) is missing or corrupt",
     "A problem was encountered whilst writing table of queue filter details (queue_filters)."},
    {-111, "Table of filter item details (filter_items) is missing or corrupt",
     "A problem was encountered whilst writing table of filter item details (filter_items)."},
    {-112, "Table of night service details (out_of_hours_details) is missing or corrupt",
     "A problem was encountered whilst writing table of night service details (out_of_hours_details)."},
    {-113, "Table of main group device details (device_group_list) is missing or corrupt",
     "A problem was encountered whilst writing table of main device group details (main_device_group_list)."},
    {-114, "Table of Agent filter details (queue_filters) is missing or corrupt",
     "Table of Agent filter details (queue_filters) is missing or corrupt"},
    {-115, "Table of Agent filter item details (filter_items) is missing or corrupt",
     "Table of Agent filter item details (filter_items) is missing or corrupt"},
    {-116, "Table of unique numbers (unique_numbers) is corrupt or missing",
     "Table of unique numbers (unique_numbers) is corrupt or missing"},
    {-117, "Could not connect to Log database for table of unique numbers",
     "Could not connect to Log database for table of unique numbers"},
    {-118, "Table of DDI number details (DDI_Numbers) is missing or corrupt",
     "Table of DDI Number details (DDI_Numbers) is missing or corrupt"},
    {-119, "Table of CLI number details (CLI_Numbers) is missing or corrupt",
     "Table of CLI Number details (CLI_Numbers) is missing or corrupt"},
    {-120, "Table of Site Details number details (Site_Details) is missing or corrupt",
     "Table of Site details (Site_Details) is missing or corrupt"},
    {-121, "Table of reason codes(Reason_Code_Details) for CLT codes is missing or corrupt",
     "Table of reason codes(Reason_Code_Details) for CLT codes is missing or corrupt"},
    {-122, "Table of Agent Options details (Agent_Options) is missing or corrupt",
     "Table of Agent Options (Agent_Options) is missing or corrupt"},
    {-123, "Table of Agent forwarding details (Agent_Forwarding) is missing or corrupt",
     "Table of Agent forwarding (Agent_Forwarding) is missing or corrupt"},
    {-124, "Table of queue messages (Queue_Messages) is missing or corrupt",
     "Table of queue messages (Queue_Messages) is missing or corrupt"},
    {-125, "Table of contact header details (Contact_Header) is missing or corrupt.",
     "Table of contact header details (Contact_Header) is missing or corrupt."},
    {-126, "Table of contact number details (Contact_Numbers) is missing or corrupt.",
     "Table of contact number details (Contact_Numbers) is missing or corrupt."},
    {-127, "Table of page group details (Page_Group) is missing or corrupt.",
     "Table of page group details (Page_Group) is missing or corrupt."},
    {-128, "Table of directory group details (Directory_Groups) is missing or corrupt.",
     "Table of directory group details (Directory_Groups) is missing or corrupt."},
    {-129, "Table of directory group numbers (Directory_Group_Numbers) is missing or corrupt.",
     "Table of directory group numbers (Directory_Group_Numbers) is missing or corrupt."},
    {-130, "Table of directory group allocations (Directory_Group_Allocations) is missing or corrupt.",
     "Table of directory group allocations (Directory_Group_Allocations) is missing or corrupt."},
    {-131, "Table of queue overflow details (Queue_Overflow_Details) is missing or corrupt.",
     "Table of queue overflow details (Queue_Overflow_Details) is missing or corrupt."},
    {-132, "Table of chat phrases (Chat_Phrases) is missing or corrupt.",
     "Table of chat phrases (Chat_Phrases) is missing or corrupt."},
    {-133, "Table of reason code details OOT type (reason_codes) is missing or corrupt",
     "A problem was encountered whilst writing table of reason code details OOT type (reason_codes)."},
    {-134, "Table of Business Hours (out_of_hours) is missing or corrupt",
     "A problem was encountered whilst writing table of Business Hours (out_of_hours)."},
    {-135, "Table of completion group details (Completion_Groups) is missing or corrupt.",
     "Table of completion group details (Completion_Groups) is missing or corrupt."},
    {-136, "Table of reason codes(Reason_Code_Details) for completion codes is missing or corrupt",
     "Table of reason codes(Reason_Code_Details) for completion codes is missing or corrupt"},
    {-137, "Table of completion code groups(Completion_Codes) is missing or corrupt",
     "Table of completion code groups(Completion_Codes) is missing or corrupt"},
    {-138, "Table of Directory Region Details (Directory_Regions) is missing or corrupt",
     "Table of Directory Region Details (Directory_Regions) is missing or corrupt"},
    {-139, "Table of Directory Branch Details (Directory_Branches) is missing or corrupt",
     "Table of Directory Branch Details (Directory_Branches) is missing or corrupt"},
    {-140, "Table of Directory Department Details (Directory_Depts) is missing or corrupt",
     "Table of Directory Department Details (Directory_Depts) is missing or corrupt"},
    {-141, "Table of Icon Set Details (Environment_Properties) is missing or corrupt",
     "Table of Icon Set Details (Environment_Properties) is missing or corrupt"},
    {-142, "Table of Job Title Details (Environment_Properties) is missing or corrupt",
     "Table of Job Title Details (Environment_Properties) is missing or corrupt"},
    {-143, "Table of Break Hours Template Details (Out_Of_Hours_Templates) is missing or corrupt",
     "Table of Break Hours Template Details (Out_Of_Hours_Templates) is missing or corrupt"},
    {-144, "Table of Break Hours Template Break Details (Out_Of_Hours_Template_Items) is missing or corrupt",
     "Table of Break Hours Template Break Details (Out_Of_Hours_Template_Items) is missing or corrupt"},
    {-145, "Table of LDAP Source Header (Ext_Source_Header) is missing or corrupt.",
     "Table of LDAP Source Header (Ext_Source_Header) is missing or corrupt."},
    {-146, "Table of LDAP Source Mapping (Ext_Source_Mapping) is missing or corrupt.",
     "Table of LDAP Source Mapping (Ext_Source_Mapping) is missing or corrupt."},
    {-147, "Table of LDAP Source Properties (Ext_Source_Properties) is missing or corrupt.",
     "Table of LDAP Source Properties (Ext_Source_Properties) is missing or corrupt."},
    {-148, "Table of LDAP Source Rule Group (Ext_Source_Rule_Group) is missing or corrupt.",
     "Table of LDAP Source Rule Group (Ext_Source_Rule_Group) is missing or corrupt."},
    {-149, "Table of LDAP Source Rule Header (Ext_Source_Rule_Header) is missing or corrupt.",
     "Table of LDAP Source Rule Header (Ext_Source_Rule_Header) is missing or corrupt."},
    {-150, "Table of LDAP Source Rule Items (Ext_Source_Rule_Items) is missing or corrupt.",
     "Table of LDAP Source Rule Items (Ext_Source_Rule_Items) is missing or corrupt."},
    {-151, "Table of Skill Template Skill Details (Skill_Templates_Items) is missing or corrupt",
     "Table of Skill Template Skill Details (Skill_Templates_Items) is missing or corrupt"},
    {-152, "Table of resource groups (Resource_Groups) is missing or corrupt",
     "Table of resource groups (Resource_Groups) is missing or corrupt"},
    {-153, "Table of Message Groups(Message_Groups) is missing or corrupt",
     "Table of Message Groups(Message_Groups) is missing or corrupt"},
    {-154, "Table of Message Group Items(Message_Group_Items) is missing or corrupt",
     "Table of Message Group Items(Message_Group_Items) is missing or corrupt"},
    {-155, "An error occured while loading Presence Status.",
     "An error occured while writing Presence Status."},
    {-156, "An error occured while loading Contact Status.",
     "An error occured while writing Contact Status."},
    {-157, "Table of Presence Status (Presence_Status) is missing or corrupt.",
     "Table of Presence Status (Presence_Status) is missing or corrupt."},
    {-158, "Table of console user contact options (Environment_Properties) is missing or corrupt",
     "A problem was encountered whilst writing table of console user contact options "
     "(Environment_Properties)."},
    {-159, "Table of reason codes(Reason_Code_Details) for QFL codes is missing or corrupt",
     "Table of reason codes(Reason_Code_Details) for QFL codes is missing or corrupt"},
    {-160, "Table of contact properties (Contact_Properties) is missing or corrupt.",
     "A problem was encountered whilst writing table of contact properties (Contact_Properties)."},
    {-161, "Table of contact items (Contact_Items) is missing or corrupt.",
     "A problem was encountered whilst writing table of contact items (Contact_Items)."},
    {-162, "Table of notes keywords (Notes_Keyword) is missing or corrupt.",
     "A problem was encountered whilst writing table of notes keywords (Notes_Keyword)."},
    {-163, "Table of message and presence server details (Environment_Properties) is missing or corrupt.",
     "A problem was encountered whilst writing table of message and presence server details "
     "(Environment_Properties)."},
    {-164, "Table of Skill Template Details (Skill_Templates) is missing or corrupt",
     "Table of Skill Template Details (Skill_Templates) is missing or corrupt"},
    {-170, "Loading was cancelled. The configuration was not loaded completely and cannot be saved.",
     "Loading was cancelled. The configuration was not loaded completely and cannot be saved."},
    {-171, "The configuration was not loaded completely, so it cannot be saved.",
     "The configuration was not loaded completely, so it cannot be saved. Nothing was written."},
}};

// Walks the table from the front and returns the first row with this code, or null when there is
// none. The pointer leads into the constant table, so callers neither free it nor need to worry
// about its lifetime. With 72 rows, a plain scan costs little for something that runs when an
// error has to be reported.
const StatusText* find(int32_t status) {
    // The loop variable has to be a reference, because its address is returned. With a copy, the
    // pointer would refer to a local that is gone once the function ends.
    for (const StatusText& t : kTexts)
        if (t.code == status)
            return &t;
    // Reached for a code between or beyond the listed ones, such as -99 or -165. Callers must test
    // for null before they read a text.
    return nullptr;
}

} // namespace

// Gives the load wording in three steps: empty for 0, the table's sentence for a listed code, and
// otherwise a general sentence with the number. For example, -100 gives the text about
// queue_details, while -165 has no row and ends in "(code -165).". A caller can thus treat an
// empty result as no error, since no listed load text is empty.
std::string ReturnReadErrorText(int32_t status) {
    // Has to come before the lookup. No row is written for 0, so success would otherwise come out
    // as a database error with code 0.
    if (status == 0)
        return {};
    // The row holds only a view, and a view does not convert to a string implicitly, so the copy
    // is spelled out. The caller gets a string of its own.
    if (const StatusText* t = find(status))
        return std::string(t->load);
    // The number keeps its sign and is the only clue to the cause here, so it must stay in the
    // text. Positive values end up here as well, because the table lists only negative codes.
    return "A database error was encountered whilst loading (code " + std::to_string(status) + ").";
}

// Load wording that can name the refused database file, which the bare status cannot. Only the two
// not-connected statuses are tied to a database; any other status gets the same answer as from
// ReturnReadErrorText.
std::string ReadErrorTextOf(TSQLEnvironment& environment, int32_t status) {
    // Picks the database the status speaks of: configuration or log. A pointer is used so that
    // null can stand for neither, in which case no database is consulted, even if one of them has
    // a refused file recorded.
    const TSQLDatabase* database = status == kStatusConfigNotConnected ? &environment.ConfigDB()
                                   : status == kStatusLogNotConnected  ? &environment.LogDB()
                                                                       : nullptr;
    // The null test must stand first, since most statuses select no database. An empty RefusedFile
    // means there is no file to name, so the general route below is taken.
    if (database && !database->RefusedFile.empty())
        return "The database cannot be opened: " + database->RefusedFile + ".";
    // Also serves the two connection statuses when no file was refused, so they still get their
    // ordinary load text.
    return ReturnReadErrorText(status);
}

// Save counterpart of ReturnReadErrorText, with the same three outcomes but the other column.
// Status -155, for instance, speaks of writing Presence Status here and of loading it there. It
// has no variant that looks at a refused file.
std::string ReturnWriteErrorText(int32_t status) {
    // As on the load side, success must leave before the search, or it would be reported as a
    // write error with code 0.
    if (status == 0)
        return {};
    if (const StatusText* t = find(status))
        return std::string(t->save);
    // Same fallback as for loading, except that it says writing, so the sentence tells which
    // direction failed even for an unlisted code.
    return "A database error was encountered whilst writing (code " + std::to_string(status) + ").";
}

} // namespace admin
