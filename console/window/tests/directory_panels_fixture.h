// The real main window with a small directory: ten internal entries on the busy-lamp and
// internal lists, two external ones, shown at a fixed size.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/model/contact_items.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_columns.h"
#include "console/model/display_objects.h"
#include "console/model/settings.h"
#include "console/window/directory_panels.h"
#include "console_form_fixture.h"

namespace console::testing {

// The position in this list ties the sample data together: index 0 is Ann Adams with reference C0
// and number 2001, index 9 is Joe Hunt with C9 and 2010. The names are in alphabetical order.
inline const std::vector<std::string> kTenNames = {"Adams", "Baker", "Brown", "Cole", "Davis",
                                                   "Evans", "Ford",  "Grant", "Hall", "Hunt"};

// SetUp fills the directory views but not the lists on screen; a test that needs rows there calls
// fillAll.
class DirectoryPanelsTest : public ConsoleFormTest {
protected:
    void SetUp() override {
        // The base SetUp has to come first, because it creates the registry the settings are
        // written to. They in turn must be written before make, which builds the window that reads
        // them.
        ConsoleFormTest::SetUp();
        setting("Zarazeri\\Preferences", "Internal Extensions Column Width", "-1");
        setting("Zarazeri\\Preferences", "No Of Internal Search Fields", "3");
        setting("Zarazeri\\Preferences", "Internal Sort 1", "Last Name");
        setting("Zarazeri\\Preferences", "Internal Sort 2", "First Name");
        setting("Zarazeri\\Preferences", "Internal Sort 3", "Number");
        setting("Zarazeri\\Preferences", "Busy Lamp Default Sort", "Last Name");
        ASSERT_TRUE(make(environment()));
        int ref = 0;
        // The order of the names matters: they receive P1 to P4 in turn, and person refers to the
        // properties by those references.
        for (const char* name : {"FIRST_NAME", "LAST_NAME", "DEPARTMENT", "EMAIL"}) {
            auto property = std::make_unique<TContactProperty>();
            property->PropertyRef = "P" + std::to_string(++ref);
            property->Name = name;
            // Copied out first, because the order in which a call's arguments are evaluated is not
            // fixed and property may already be moved from when its reference is read.
            std::string key = property->PropertyRef;
            context->G_ContactPropertiesList->Add(key, std::move(property));
        }
        const char* firstNames[] = {"Ann", "Bob", "Cal", "Dee", "Eli", "Fay", "Gus", "Hal", "Ida", "Joe"};
        for (size_t i = 0; i < kTenNames.size(); ++i) {
            TDisplayObject* line =
                person("C" + std::to_string(i), firstNames[i], kTenNames[i], std::to_string(2001 + i), 1);
            // The index spreads the states over the entries. Brown, Evans and Hall (2, 5, 8) are
            // not monitored; Adams, Cole, Ford and Hunt (0, 3, 6, 9) have Origin 1 and the rest 2;
            // Baker (1) alone has CallType 1.
            line->Monitored = i % 3 != 2;
            line->Origin = i % 3 == 0 ? 1 : 2;
            line->CallType = i == 1 ? 1 : 0;
            // Both views receive the same object, so a test that changes a line changes it for the
            // busy-lamp and the internal view together.
            views().BusyLampView.AddDisplayObject(line);
            views().InternalView.AddDisplayObject(line);
        }
        views().ExternalView.AddDisplayObject(person("X1", "Mia", "Northwind", "01632960001", 2));
        views().ExternalView.AddDisplayObject(person("X2", "Leo", "Contoso", "01632960002", 2));
        form->resize(1000, 640);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // The columns fitted to the lists, as the settings dialog does.
        // Stored widths, as the settings hold them once the operator has sized the columns.
        for (TDisplayColumnList* columns : {&settings().InternalColumns, &settings().ExternalColumns})
            for (int i = 0; i < columns->Count(); ++i)
                columns->Items(i)->Widths = {100, 100, 100};
        // Set up after the column widths are stored, so that the lists are built with them.
        form->SetupInternalDirectory(false);
        form->SetupExternalDirectory(false);
    }

    // These accessors dereference objects reached through the context, so they are usable between
    // SetUp and TearDown only.
    TDirectoryViews& views() { return *context->G_DirectoryViews; }
    TRegistryObject& settings() { return *context->G_Operator_Registry; }
    TContactList& contacts() { return *context->G_ContactList; }

    // Adds one contact with four properties and one phone number, and returns the display object
    // made for that number. Type 1 gives an internal entry in "Front Office", other types a
    // "Supplier". References of the parts derive from the contact's: C0 gets C0-F, C0-L, C0-D,
    // C0-E and C0-N.
    TDisplayObject* person(const std::string& ref, const std::string& first, const std::string& last,
                           const std::string& number, int32_t type) {
        auto made = std::make_unique<TContactDetails>(&contacts());
        made->ContactRef = ref;
        // The plain pointer is taken before ownership moves to the contact list, as made is empty
        // afterwards. The phone below is handled the same way.
        TContactDetails* contact = made.get();
        contacts().AddContact(std::move(made));
        contacts().ApplyContactItem(contact, "P1", 1, first, ref + "-F");
        contacts().ApplyContactItem(contact, "P2", 1, last, ref + "-L");
        contacts().ApplyContactItem(contact, "P3", 1, type == 1 ? "Front Office" : "Supplier", ref + "-D");
        contacts().ApplyContactItem(contact, "P4", 1, first + "." + last + "@example.com", ref + "-E");
        auto phone = std::make_unique<TPhoneDetails>();
        phone->PhoneRef = ref + "-N";
        phone->Type = type;
        phone->NumberText = number;
        phone->SetNumber(number);
        TPhoneDetails* raw = phone.get();
        contacts().AddContactNumber(contact, std::move(phone), 1);
        return contact->AddNumberDisplay(*raw, type == 1);
    }

    // Fills each list from its own view through GP_ReturnSearchList, so entries added to a view
    // later need another call to appear.
    void fillAll() {
        form->PopulateBusyLampList(GP_ReturnSearchList(1, views().BusyLampView));
        form->PopulateInternalDirectoryList(GP_ReturnSearchList(1, views().InternalView));
        form->PopulateExternalDirectoryList(GP_ReturnSearchList(1, views().ExternalView));
    }
    TDirectoryPanel& panel(int d) { return form->DirectoryPanel(d); }
};

} // namespace console::testing
