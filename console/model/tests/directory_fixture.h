// A console context with a directory: contact properties, an empty contact list, the device
// list and the three full views shown in their list boxes.
#pragma once

#include <memory>
#include <string>

#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/monitored_devices.h"
#include "test_support.h"

namespace console::testing {

// Each test starts with newly made directory lists in the context, and the helpers fill them
// through the lists' own calls. A contact comes first and its numbers after it, since addNumber
// works on the pointer that addContact returns.
class DirectoryTest : public ConsoleModelTest {
protected:
    void SetUp() override {
        ConsoleModelTest::SetUp();
        context.G_ContactPropertiesList = std::make_unique<TContactPropertiesList>();
        // Refs follow the order of the names: FIRST_NAME gets P1, LAST_NAME P2 and MOBLE, the
        // tenth, P10. A name inserted in the middle shifts the refs after it, so look them up with
        // propertyRef.
        int ref = 0;
        for (const char* name : {"FIRST_NAME", "LAST_NAME", "DEPARTMENT", "COMPANY_NAME", "EMAIL", "KEYWORD",
                                 "ALTERNATE_LAST_NAME", "INTNL", "BUSN1", "MOBLE"}) {
            auto property = std::make_unique<TContactProperty>();
            property->PropertyRef = "P" + std::to_string(++ref);
            property->Name = name;
            // Keyword search on the internal number, written in lower case as some servers do.
            property->KeywordSearch = std::string(name) == "INTNL" ? "y" : "N";
            // Copied out before the call, because argument order is not fixed and the pointer
            // could be moved from before PropertyRef is read.
            std::string key = property->PropertyRef;
            context.G_ContactPropertiesList->Add(key, std::move(property));
        }
        context.G_ContactList = std::make_unique<TContactList>();
        context.G_InternalDeviceList = std::make_unique<TInternalDeviceList>();
        context.G_DirectoryViews = std::make_unique<TDirectoryViews>("Word Search");
    }

    TContactList& contacts() { return *context.G_ContactList; }
    TDirectoryViews& dirViews() { return *context.G_DirectoryViews; }
    // The name must be one that SetUp made, as the lookup result is dereferenced directly.
    std::string propertyRef(const char* name) {
        return context.G_ContactPropertiesList->FindProperty(name)->PropertyRef;
    }

    TContactDetails* addContact(const std::string& ref, const std::string& first, const std::string& last) {
        auto made = std::make_unique<TContactDetails>(&contacts());
        made->ContactRef = ref;
        // Taken before the move, since made must not be used once the list has received it.
        TContactDetails* contact = made.get();
        contacts().AddContact(std::move(made));
        // Item refs derive from the contact's ref: C1 gives C1-F and C1-L, distinct as long as
        // contact refs are.
        contacts().ApplyContactItem(contact, propertyRef("FIRST_NAME"), 1, first, ref + "-F");
        contacts().ApplyContactItem(contact, propertyRef("LAST_NAME"), 1, last, ref + "-L");
        return contact;
    }

    // A number with its line, entered in the view (internal numbers monitored).
    TDisplayObject* addNumber(TContactDetails* contact, const std::string& phoneRef,
                              const std::string& number, int32_t type, TContactSortList& view) {
        auto phone = std::make_unique<TPhoneDetails>();
        phone->PhoneRef = phoneRef;
        phone->Type = type;
        phone->NumberText = number;
        phone->SetNumber(number);
        TPhoneDetails* raw = phone.get();
        contacts().AddContactNumber(contact, std::move(phone), 1);
        // The line is built from the phone once the contact has it; type 1 passes true, other
        // types false.
        TDisplayObject* line = contact->AddNumberDisplay(*raw, type == 1);
        view.AddDisplayObject(line);
        return line;
    }
};

} // namespace console::testing
