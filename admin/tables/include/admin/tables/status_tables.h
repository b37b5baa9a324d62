// The loaders and writers of the message groups and their items (Message_Groups,
// Message_Group_Items), the presence statuses (Presence_Status), the contacts' current statuses
// (Contact_Status, read only), the chat phrases (Chat_Phrases) and the notes keywords
// (Notes_Keyword), on the conventions of the SQL layer (admin/sql_layer.h): each takes a
// connection, a graph and an out Failed flag. Main thread only.
#pragma once

#include "admin/sql/sql_layer.h"
#include "admin/tables/config_graphs.h"

namespace admin {

// ---- Message groups ----

// AckGroup becomes the last group of type "ACK" loaded.
void ReadMessageGroups(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// The items of the loaded groups.
void ReadMessageGroupItems(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteMessageGroups(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WriteMessageGroupItems(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);

// ---- Presence and contact statuses ----

// In Display_Seq order, each numbered by its place from 1.
void ReadPresenceStatuses(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void WritePresenceStatuses(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
void ReadContactStatuses(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);

// ---- Chat phrases and notes keywords ----

void ReadChatPhrases(TSQLConnection& connection, TWebStaticDetails& graph, bool& Failed);
void WriteChatPhrases(TSQLConnection& connection, TWebStaticDetails& graph, bool& Failed);
void ReadNotesKeywordDetails(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);
// In reference order.
void WriteNotesKeywordDetails(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed);

} // namespace admin
