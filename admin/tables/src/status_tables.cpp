#include "admin/tables/status_tables.h"

#include "table_writes.h"

namespace admin {

using platform::db::Row;
using platform::db::Value;

namespace statuses {

using table_writes::cut;
using table_writes::trimmed;
using table_writes::trimmedCut;
using table_writes::writeOf;

} // namespace statuses

// ---- Message groups ----

void ReadMessageGroups(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    using statuses::trimmedCut;
    TMessageGroupsList& groups = graph.MessageGroups;
    RunTableLoader(
        connection, "Loading Message Groups Details ", "select * from Message_Groups", {},
        [&](const Row& row) {
            auto g = std::make_unique<TMessageGroups>();
            g->GroupRef = trimmedCut(row["Message_Group_Unique"], 9);
            g->MessageDescription = trimmedCut(row["Message_Description"]);
            g->MessageCategory = trimmedCut(row["Message_Category"], 5);
            g->MessageType = trimmedCut(row["Message_Type"], 5);
            g->MessageTimeout = IntegerColumn(row["Message_Timeout"]);
            g->DisplaySeq = IntegerColumn(row["Display_Seq"]);
            g->DisplayName = trimmedCut(row["Display_Name"], 100);
            g->DisplayAutoOpen = trimmedCut(row["Display_Auto_Open"], 1);
            const std::string key = g->GroupRef;
            TMessageGroups* added = groups.Add(key, std::move(g));
            if (added->MessageType == "ACK")
                groups.AckGroup = added;
        },
        Failed);
}

void ReadMessageGroupItems(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    using statuses::trimmedCut;
    RunTableLoader(
        connection, "Loading Message Group Items Details ", "select * from Message_Group_Items", {},
        [&](const Row& row) {
            auto item = std::make_unique<TMessageGroupItems>();
            item->GroupRef = trimmedCut(row["Message_Group_Unique"], 9);
            item->ItemRef = trimmedCut(row["Message_Item_Unique"], 9);
            item->DisplaySeq = IntegerColumn(row["Display_Seq"]);
            item->MessagePriority = IntegerColumn(row["Message_Priority"]);
            item->DisplayName = trimmedCut(row["Display_Name"], 100);
            item->DefaultContent = statuses::cut(row["Default_Content"], 200);
            item->AllowFFT = statuses::cut(row["Allow_FFT"], 1);
            TMessageGroups* group = graph.MessageGroups.ByKey(item->GroupRef);
            if (group == nullptr)
                return;
            const std::string key = item->ItemRef;
            group->Items.Add(key, std::move(item));
        },
        Failed);
}

void WriteMessageGroups(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    using statuses::trimmed;
    TableWrite write =
        statuses::writeOf("WriteMessageGroups", "Writing Message Groups Details ", "Message_Groups",
                          "Message_Group_Unique,Message_Description,Message_Category,Message_Type,"
                          "Message_Timeout,Display_Seq,Display_Name,Display_Auto_Open",
                          8);
    const TMessageGroupsList& groups = graph.MessageGroups;
    for (int i = 0; i < groups.Count(); ++i) {
        const TMessageGroups& g = *groups.Items(i);
        write.rows.push_back({trimmed(g.GroupRef), trimmed(g.MessageDescription), trimmed(g.MessageCategory),
                              trimmed(g.MessageType), g.MessageTimeout, g.DisplaySeq, trimmed(g.DisplayName),
                              trimmed(g.DisplayAutoOpen)});
    }
    RunTableWriter(connection, write, Failed);
}

void WriteMessageGroupItems(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    using statuses::trimmed;
    TableWrite write = statuses::writeOf(
        "WriteMessageGroupItems", "Writing Message Group Items Details ", "Message_Group_Items",
        "Message_Group_Unique,Message_Item_Unique,Display_Seq,Message_Priority,"
        "Display_Name,Default_Content,Allow_FFT",
        7);
    const TMessageGroupsList& groups = graph.MessageGroups;
    for (int i = 0; i < groups.Count(); ++i) {
        const TMessageGroupItemList& items = groups.Items(i)->Items;
        for (int j = 0; j < items.Count(); ++j) {
            const TMessageGroupItems& it = *items.Items(j);
            write.rows.push_back({trimmed(it.GroupRef), trimmed(it.ItemRef), it.DisplaySeq,
                                  it.MessagePriority, trimmed(it.DisplayName), trimmed(it.DefaultContent),
                                  trimmed(it.AllowFFT)});
        }
    }
    RunTableWriter(connection, write, Failed);
}

// ---- Presence and contact statuses ----

void ReadPresenceStatuses(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    using statuses::cut;
    using statuses::trimmedCut;
    int32_t place = 0;
    RunTableLoader(
        connection, "Loading Presence Status List Details ",
        "Select * from Presence_Status Order By Display_Seq", {},
        [&](const Row& row) {
            auto s = std::make_unique<TPresenceStatus>();
            s->PresenceStatusRef = trimmedCut(row["Presence_Status_Ref"], 9);
            s->PresenceStatusType = trimmedCut(row["Presence_Status_Type"], 5);
            // The place in the stored order, not the stored number: the list has no gaps.
            s->DisplaySeq = ++place;
            s->PresencePriority = IntegerColumn(row["Presence_Priority"]);
            s->DisplayName = cut(row["Display_Name"], 100);
            s->DND = cut(row["DND"], 1);
            s->AllowFFT = cut(row["Allow_FFT"], 1);
            s->ExpiryDate = trimmedCut(row["Expiry_Date"], 1);
            s->ExpiryTime = trimmedCut(row["Expiry_Time"], 1);
            s->DefaultContactNo = trimmedCut(row["Default_Contact_No"], 1);
            graph.PresenceStatuses.Add(std::move(s));
        },
        Failed);
}

void WritePresenceStatuses(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    using statuses::trimmed;
    TableWrite write =
        statuses::writeOf("WritePresenceStatuses", "Writing Presence Status List Details ", "Presence_Status",
                          "Presence_Status_Ref,Presence_Status_Type,Display_Seq,Presence_Priority,"
                          "Display_Name,DND,Allow_FFT,Expiry_Date,Expiry_Time,Default_Contact_No",
                          10);
    for (const auto& s : graph.PresenceStatuses)
        write.rows.push_back({trimmed(s->PresenceStatusRef), trimmed(s->PresenceStatusType), s->DisplaySeq,
                              s->PresencePriority, trimmed(s->DisplayName), trimmed(s->DND),
                              trimmed(s->AllowFFT), trimmed(s->ExpiryDate), trimmed(s->ExpiryTime),
                              trimmed(s->DefaultContactNo)});
    RunTableWriter(connection, write, Failed);
}

void ReadContactStatuses(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    using statuses::cut;
    using statuses::trimmedCut;
    RunTableLoader(
        connection, "Loading Contact Status List Details ", "Select * from Contact_Status", {},
        [&](const Row& row) {
            auto s = std::make_unique<TContactStatus>();
            s->ContactStatusRef = trimmedCut(row["Contact_Status_Ref"], 9);
            s->ContactRef = trimmedCut(row["Contact_Unique_Ref"], 9);
            s->PresenceStatusRef = cut(row["Presence_Status_Ref"], 9);
            s->EventTime = row["Event_TDS"].asDateTime();
            s->PresenceStatusType = cut(row["Presence_Status_Type"], 5);
            s->StatusInformation = cut(row["Status_Information"], 255);
            s->DND = cut(row["DND"], 1);
            s->ExpiryDateTime = row["Expiry_TDS"].asDateTime();
            s->DefaultContactNo = trimmedCut(row["Default_Contact_No"], 40);
            graph.ContactStatuses.Add(std::move(s));
        },
        Failed);
}

// ---- Chat phrases and notes keywords ----

void ReadChatPhrases(TSQLConnection& connection, TWebStaticDetails& graph, bool& Failed) {
    using statuses::trimmedCut;
    RunTableLoader(
        connection, "Loading Phrases Details", "select * from Chat_Phrases", {},
        [&](const Row& row) {
            auto p = std::make_unique<TChatPhrases>();
            p->PhraseRef = trimmedCut(row["Phrase_Unique_Ref"], 9);
            p->PhraseName = trimmedCut(row["Phrase_Name"], 15);
            p->PhraseDescription = trimmedCut(row["Phrase_Description"]);
            graph.ChatPhrases.Add(std::move(p));
        },
        Failed);
}

void WriteChatPhrases(TSQLConnection& connection, TWebStaticDetails& graph, bool& Failed) {
    TableWrite write = statuses::writeOf("WriteChatPhrases", {}, "Chat_Phrases",
                                         "Phrase_Unique_Ref,Phrase_Name,Phrase_Description", 3);
    for (const auto& p : graph.ChatPhrases)
        write.rows.push_back({p->PhraseRef, p->PhraseName, p->PhraseDescription});
    // The progress message goes once a phrase, so not at all for none.
    for (int i = 0; i < graph.ChatPhrases.Count(); ++i)
        connection.Environment().SendMessage("Writing Chat Phrases details", kProgressTag);
    RunTableWriter(connection, write, Failed);
}

void ReadNotesKeywordDetails(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    using statuses::trimmedCut;
    RunTableLoader(
        connection, "Loading Notes Keyword Details ", "select * from Notes_Keyword", {},
        [&](const Row& row) {
            auto k = std::make_unique<TNotesKeyword>();
            k->NotesRef = trimmedCut(row["Notes_Unique_Ref"], 9);
            k->NotesKeyword = trimmedCut(row["Notes_Keyword"], 50);
            k->NotesDescription = trimmedCut(row["Notes_Description"], 255);
            const std::string key = k->NotesRef;
            graph.NotesKeywords.Add(key, std::move(k));
        },
        Failed);
}

void WriteNotesKeywordDetails(TSQLConnection& connection, TQDXStaticDetails& graph, bool& Failed) {
    using statuses::trimmed;
    TableWrite write =
        statuses::writeOf("WriteNotesKeywordDetails", "Writing Note Keywords Templates Details ",
                          "Notes_Keyword", "Notes_Unique_Ref,Notes_Keyword,Notes_Description", 3);
    const TNotesKeywordList& keywords = graph.NotesKeywords;
    for (int i = 0; i < keywords.Count(); ++i) {
        const TNotesKeyword& k = *keywords.Items(i);
        write.rows.push_back({trimmed(k.NotesRef), trimmed(k.NotesKeyword), trimmed(k.NotesDescription)});
    }
    RunTableWriter(connection, write, Failed);
}

} // namespace admin
