// The setting of the contact dialog tests: a console context with a directory, the message
// texts, a scripted host, and helpers that make contacts and save screenshots.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/controls/filter_align_edit.h"
#include "console/dialogs/contact_dialog_host.h"
#include "console/dialogs/update_contact_form.h"
#include "console/model/contact_items.h"
#include "console/model/display_columns.h"
#include "console/model/download_lists.h"
#include "console/model/invoke_ids.h"
#include "console/model/paging.h"
#include "console/model/settings.h"
#include "console/texts/string_constants.h"
#include "directory_fixture.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_text.h"

namespace console::dialogs::testing {

class FakeContactHost : public ContactDialogHost {
public:
    std::optional<std::string> cli;
    std::vector<std::string> opened;
    std::optional<std::string> SelectedCallCLI() const override { return cli; }
    bool OpenUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
};

class ContactFormTest : public console::testing::DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        context.G_InvokeIDs = std::make_unique<TInvokeIDs>();
        // The server's permissions (its environment properties).
        TRegistryObject& settings = *context.G_Operator_Registry;
        settings.AllowContactAmendments = settings.AllowContactDeletions = true;
        settings.AllowInternalContactAdditions = true;
        context.G_DownloadLists = std::make_unique<TDownloadLists>();
        for (const char* name : {"TITLE", "INITIALS", "MIDDLE_NAME", "HOME_ADDRESS_LINE_1", "USER_FIELD_1",
                                 "FULL_JOB_TITLE", "REGION_REF", "ALTERNATE_FIRST_NAME",
                                 "ALTERNATE_DEPARTMENT", "ASSISTANT_CONTACT_REF", "ALTERNATE_CONTACT_REF"}) {
            auto property = std::make_unique<TContactProperty>();
            property->PropertyRef = std::string("Q") + name;
            property->Name = name;
            std::string key = property->PropertyRef;
            context.G_ContactPropertiesList->Add(key, std::move(property));
        }
        for (auto [ref, name] : {std::pair{"R1", "North"}, std::pair{"R2", "East"}}) {
            auto region = std::make_unique<TPageLocation>();
            region->RegionRef = ref;
            region->RegionName = name;
            context.G_RegionList->Add(ref, std::move(region));
        }
    }

    std::unique_ptr<TUpdateContactForm> makeForm(TContactDetails* contact, int type,
                                                 const std::string& number = "", bool blf = false) {
        auto form = std::make_unique<TUpdateContactForm>(host);
        form->SetEnvironment(contact, type, number, blf);
        return form;
    }

    static void type(QLineEdit* edit, const std::string& text) { edit->setText(platform::ui::toQt(text)); }
    static std::string text(const QLineEdit* edit) { return platform::ui::fromQt(edit->text()); }

    // Saves the widget's picture with the GUI tests' screenshots; checks that it drew all of it.
    static void screenshot(QWidget* widget, const std::string& name) {
        EXPECT_EQ(platform::ui::saveScreenshot(*widget, name).size(), widget->size()) << name;
    }

    TStringConstantsForm texts;
    FakeContactHost host;
};

} // namespace console::dialogs::testing
