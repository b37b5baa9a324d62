// The setting of a dialog test: the model's directory fixture with the message texts, the
// "Alternate Numbers Display" columns and order of the settings, a fake main window host, and
// screenshots under the build tree.
#pragma once

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/agent/qdx_agent.h"
#include "console/dialogs/directory_dialog_host.h"
#include "console/model/display_columns.h"
#include "console/model/settings.h"
#include "console/texts/string_constants.h"
#include "directory_fixture.h"
#include "platform/loop.h"
#include "platform/ui_text.h"

namespace console::testing {

class FakeDialogHost : public TDirectoryDialogHost {
public:
    void ShowHelp(int context) override { help.push_back(context); }
    std::vector<QAction*> CallControlActions() override { return actions; }
    void SetCallControlTarget(TCustomDisplayObject* t) override { target = t, ++targetCalls; }

    std::vector<int> help;
    std::vector<QAction*> actions;
    TCustomDisplayObject* target = nullptr;
    int targetCalls = 0;
};

class DialogTest : public DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        // An agent without a connection: four-digit numbers are internal.
        agent.SetInternalDeviceDigits(4);
        context.G_OperatorOBJ = &agent;
        int ref = 100;
        for (const char* name : {"ASSISTANT_CONTACT_REF", "ALTERNATE_CONTACT_REF", "HOME", "BUSN2"}) {
            auto property = std::make_unique<TContactProperty>();
            property->PropertyRef = "P" + std::to_string(++ref);
            property->Name = name;
            std::string key = property->PropertyRef;
            context.G_ContactPropertiesList->Add(key, std::move(property));
        }
        int number = 0;
        for (const char* name : {"Type", "Last Name", "First Name", "Number"})
            columns.push_back(std::make_unique<TDisplayColumn>(number++, true, true, "", name, name));
        const int widths[] = {80, 110, 100, 90};
        for (size_t i = 0; i < columns.size(); ++i) {
            columns[i]->Widths[cwAlternateNumbers] = widths[i];
            settings().AlternateNumbersColumns.AddColumn(columns[i].get());
        }
        // The columns of the presence warning's list share the contact panel's width.
        window.panels[WindowPanel::ContactBasePanel] = {420, 300};
        SetOrder({"Business 1", "Business 2", "Home", "Mobile", "Fax", "Pager", "Assistant", "Alternate"});
    }

    void TearDown() override {
        context.G_OperatorOBJ = nullptr;
        DirectoryTest::TearDown();
    }

    TRegistryObject& settings() { return *context.G_Operator_Registry; }

    // An internal contact with an internal number.
    TContactDetails* colleague(const std::string& ref, const std::string& first, const std::string& last,
                               const std::string& extension) {
        TContactDetails* c = addContact(ref, first, last);
        c->Type = 1;
        addNumber(c, ref + "-INT", extension, 1, dirViews().InternalView);
        return c;
    }
    void link(TContactDetails* from, const char* property, const std::string& itemRef, int32_t sequence,
              const std::string& to) {
        contacts().ApplyContactItem(from, propertyRef(property), sequence, to, itemRef);
    }

    // The order list "Alternate Numbers Display\Alternate Numbers Order" by fixed names.
    void SetOrder(const std::vector<std::string>& names) {
        settings().AlternateNumbersOrder.ClearColumns();
        for (const std::string& name : names) {
            auto& c = order.emplace_back(std::make_unique<TDisplayColumn>(0, true, true, "", name, name));
            settings().AlternateNumbersOrder.AddColumn(c.get());
        }
    }

    // Saves the widget's picture as <build>/console/dialogs/<name>.png.
    static void SaveScreenshot(QWidget& widget, const std::string& name) {
        const char* build = std::getenv("SUITE_BUILD_DIR");
        const std::filesystem::path dir =
            (build && *build ? std::filesystem::path(build) : std::filesystem::temp_directory_path()) /
            "console" / "dialogs";
        std::filesystem::create_directories(dir);
        QApplication::processEvents();
        const QPixmap shot = widget.grab();
        ASSERT_FALSE(shot.isNull());
        ASSERT_TRUE(shot.save(QString::fromStdString((dir / (name + ".png")).string())));
    }

    platform::PollLoop loop;
    agent::TQDXAgent agent{&loop};
    TStringConstantsForm texts;
    FakeDialogHost host;
    std::vector<std::unique_ptr<TDisplayColumn>> columns, order;
};

} // namespace console::testing
