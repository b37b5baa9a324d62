// An agent's entry in the web directory: the internal contact the user editor keeps for a
// web-directory agent, its extension as the contact's internal number, and that number in the
// default directory group.
#include <exception>

#include "admin/base/gen_proc.h"
#include "admin/editors/editor_boxes.h"
#include "admin/tables/directory_structure.h"
#include "admin/users/user_cfg.h"

namespace admin {

using editor_detail::trimmed;

namespace {

bool internalNumber(const TPhoneDetails& phone) {
    return IsInternalNumberKind(trimmed(phone.DeviceType));
}

} // namespace

void TUserConfigEditor::BuildInternalNumberIndex() {
    numberIndex_.ClearAll();
    const TContactList& contacts = Graph()->InternalContacts;
    for (int i = 0; i < contacts.Count(); ++i)
        for (const auto& phone : contacts.Items(i)->Phones)
            if (internalNumber(*phone))
                numberIndex_.AddKeyed(phone->NumberRef, phone.get());
}

bool TUserConfigEditor::UpdateWebDirectoryEntry(TQDXAgentDetails& agent) {
    TQDXStaticDetails& g = *Graph();
    try {
        TContactDetails* contact = nullptr;
        const int index = g.InternalContacts.FindIndexOfContactByAgent(agent.AgentRef);
        const bool created = index < 0;
        if (created) {
            const std::string ref = NewReference(kContactRefKind);
            if (ref.empty())
                return false;
            auto made = std::make_unique<TContactDetails>();
            made->ContactRef = ref;
            made->ContactType = "INTNL";
            made->Category = "WDIR";
            made->UserRef = agent.AgentRef;
            contact = g.InternalContacts.AddContact(std::move(made));
        } else {
            contact = g.InternalContacts.Items(index);
        }
        int phoneIndex = contact->Phones.ReturnPhoneIndexFromType("INTNL");
        if (phoneIndex < 0) {
            const std::string ref = NewReference(kNumberRefKind);
            if (ref.empty())
                return false;
            auto phone = std::make_unique<TPhoneDetails>();
            phone->NumberRef = ref;
            phone->DeviceType = "INTNL";
            phone->ContactRef = contact->ContactRef;
            contact->Phones.Add(std::move(phone));
            phoneIndex = contact->Phones.Count() - 1;
        }
        const std::string extension = trimmed(agent.WebDirExtension);
        contact->Phones.Items(phoneIndex)->DeviceNumber = extension.empty() ? "0" : extension;
        if (created) {
            // Both halves trimmed: the directory shows and searches the names as words.
            const std::string full = trimmed(agent.FullName);
            const size_t space = full.find(' ');
            const std::string first = space == std::string::npos ? full : trimmed(full.substr(0, space));
            const std::string last = space == std::string::npos ? std::string() : trimmed(full.substr(space));
            const std::pair<const char*, std::string> items[] = {
                {"FIRST_NAME", first}, {"LAST_NAME", last}, {"FULL_NAME", full}};
            for (const auto& [name, value] : items) {
                const TQDXContactProperties* property = g.ContactProperties.FindByName(name);
                if (property == nullptr)
                    continue;
                const std::string ref = NewReference(kItemRefKind);
                if (ref.empty())
                    continue;
                auto item = std::make_unique<TQDXContactItems>();
                item->ItemRef = ref;
                item->PropertyRef = property->PropertyRef;
                item->ContactRef = contact->ContactRef;
                item->PropertyData = value;
                contact->Items.Add(std::move(item));
            }
        }
        SyncDirectoryGroupNumbers(*contact);
        return true;
    } catch (const std::exception& e) {
        LogException("TUserConfigurationForm.UpdateWebDirectoryEntry", e.what());
        return false;
    }
}

void TUserConfigEditor::SyncDirectoryGroupNumbers(TContactDetails& contact) {
    TDirectoryGroupList& groups = Graph()->DirectoryGroups;
    if (groups.DefaultGroup == nullptr) {
        const std::string ref = NewReference(kGroupRefKind);
        if (ref.empty())
            return;
        auto group = std::make_unique<TDirectoryGroup>();
        group->GroupRef = ref;
        group->GroupName = "Default";
        group->GroupDescription = "Default Directory Group";
        groups.DefaultGroup = groups.Add(std::move(group));
    }
    for (const auto& phone : contact.Phones) {
        if (!internalNumber(*phone))
            continue;
        if (numberIndex_.Find(phone->NumberRef) >= 0)
            continue;
        const std::string ref = NewReference(kGroupNumberRefKind);
        if (ref.empty())
            continue;
        auto entry = std::make_unique<TDirectoryGroupNumber>();
        entry->EntryRef = ref;
        entry->Blf = "Y";
        entry->Contact = &contact;
        entry->DeviceNumber = phone->DeviceNumber;
        entry->NumberRef = phone->NumberRef;
        entry->TrimmedNumberRef = trimmed(phone->NumberRef);
        groups.DefaultGroup->Numbers.Add(std::move(entry));
        contact.GroupNumberRef = phone->NumberRef;
        numberIndex_.AddKeyed(phone->NumberRef, phone.get());
    }
    for (const auto& group : groups) {
        TDirGroupNoList& numbers = group->Numbers;
        for (int i = numbers.Count() - 1; i >= 0; --i) {
            TDirectoryGroupNumber& entry = *numbers.Items(i);
            if (entry.Contact != &contact)
                continue;
            const int at = contact.Phones.ReturnPhoneIndexFromRef(entry.NumberRef);
            if (at < 0)
                numbers.Delete(i);
            else if (internalNumber(*contact.Phones.Items(at)))
                entry.DeviceNumber = contact.Phones.Items(at)->DeviceNumber;
        }
    }
}

void TUserConfigEditor::RemoveContactDetailsForAgent(const std::string& agentRef) {
    TQDXStaticDetails& g = *Graph();
    try {
        const int index = g.InternalContacts.FindIndexOfContactByAgent(trimmed(agentRef));
        if (index < 0)
            return;
        TContactDetails* contact = g.InternalContacts.Items(index);
        // Its group entries go with it: they point at the contact, which is freed here.
        for (const auto& group : g.DirectoryGroups)
            for (int i = group->Numbers.Count() - 1; i >= 0; --i)
                if (group->Numbers.Items(i)->Contact == contact)
                    group->Numbers.Delete(i);
        for (const auto& phone : contact->Phones) {
            const int at = numberIndex_.Find(phone->NumberRef);
            if (at >= 0)
                numberIndex_.DeleteItem(at);
        }
        g.InternalContacts.Free(index);
    } catch (const std::exception& e) {
        LogException("TUserConfigurationForm.RemoveContactDetailsForAgent", e.what());
    }
}

} // namespace admin
