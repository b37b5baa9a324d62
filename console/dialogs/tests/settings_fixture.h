// The setting of a settings dialog test: the console model test's context with the message
// texts, the program's column lists, the settings at their defaults, two queues, a scripted
// agent and main window, and the real dialog on them.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/controls/filter_align_edit.h"
#include "common/controls/numeric_only_edit.h"
#include "console/dialogs/settings_form.h"
#include "console/dialogs/settings_pages.h"
#include "console/model/queue_list.h"
#include "console/texts/string_constants.h"
#include "platform/paths.h"
#include "platform/ui_app.h"
#include "platform/ui_controls.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_message_box.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_text.h"
#include "platform/ui_views.h"
#include "test_support.h"

namespace console::testing {

class FakeSettingsAgent : public TSettingsAgent {
public:
    bool connected = false, loggedIn = false, supervisor = false;
    std::string server;
    int32_t connectResult = 0;
    std::vector<std::string> requests;

    bool Connected() const override { return connected; }
    bool LoggedIn() const override { return loggedIn; }
    bool SupervisorInd() const override { return supervisor; }
    std::string ServerName() const override { return server; }
    int32_t QDXConnect(int32_t type, const std::string& name, uint16_t port) override {
        requests.push_back("QDXConnect(" + std::to_string(type) + "," + name + "," + std::to_string(port) +
                           ")");
        return connectResult;
    }
    int32_t QDXDisconnect() override {
        requests.push_back("QDXDisconnect");
        connected = false;
        return 0;
    }
    int32_t QDXAgentLogout(int32_t& invokeID) override {
        requests.push_back("QDXAgentLogout");
        invokeID = 77;
        return 0;
    }
};

class FakeSettingsConsole : public TSettingsConsole {
public:
    std::vector<std::string> calls;
    void SetupBusyLampSort() override { calls.push_back("SetupBusyLampSort"); }
    void SetupInternalDirectorySort() override { calls.push_back("SetupInternalDirectorySort"); }
    void SetupExternalDirectorySort() override { calls.push_back("SetupExternalDirectorySort"); }
    void PopulateBusyLampList() override { calls.push_back("PopulateBusyLampList"); }
    void PopulateInternalDirectoryList() override { calls.push_back("PopulateInternalDirectoryList"); }
    void PopulateExternalDirectoryList() override { calls.push_back("PopulateExternalDirectoryList"); }
    void SetupInternalDirectory(bool header) override {
        calls.push_back(std::string("SetupInternalDirectory:") + (header ? "header" : ""));
    }
    void SetupExternalDirectory(bool header) override {
        calls.push_back(std::string("SetupExternalDirectory:") + (header ? "header" : ""));
    }
    void RepaintList(WindowList list) override {
        calls.push_back(std::string("RepaintList:") + WindowListName(list));
    }
    void RepaintHeader(WindowList list) override {
        calls.push_back(std::string("RepaintHeader:") + WindowListName(list));
    }
    void RefreshRoutingTagInfo() override { calls.push_back("RefreshRoutingTagInfo"); }
    void SetFilterButtonStates() override { calls.push_back("SetFilterButtonStates"); }
    void ShowHelp(int context) override { calls.push_back("ShowHelp:" + std::to_string(context)); }

    // The calls that change a directory list (sorts, refills, rebuilds, repaints of lists).
    std::vector<std::string> directoryCalls() const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("Populate", 0) == 0 || c.rfind("SetupInternalDirectory:", 0) == 0 ||
                c.rfind("SetupExternalDirectory:", 0) == 0 || c.rfind("RepaintList:", 0) == 0)
                out.push_back(c);
        return out;
    }
};

inline constexpr int32_t kListColour = 0xF0F0F0;

class SettingsDialogTest : public ConsoleModelTest {
protected:
    void SetUp() override {
        ConsoleModelTest::SetUp();
        makeColumnLists(context);
        views[WindowList::CallList].colour = kListColour;
        GP_ReadRegistry(*registry);
        context.G_QueuesList = std::make_unique<TQueuesList>(context);
        context.G_QueuesList->AddQueue("Q01", "Sales", 0, "Logged In");
        context.G_QueuesList->AddQueue("Q02", "Support", 0, "Logged In");
    }
    void TearDown() override {
        form.reset();
        platform::ui::setColourAnswerer(nullptr);
        platform::ui::setOpenFileAnswerer(nullptr);
        ConsoleModelTest::TearDown();
    }

    TRegistryObject& settings() { return *context.G_Operator_Registry; }
    TDisplayColumn* column(const char* name) {
        if (TDisplayColumn* c = context.G_DisplayNamesList->FindByName(name))
            return c;
        return context.G_DisplayNoNamesList->FindByName(name);
    }

    // The dialog as the main window opens it.
    void open() {
        form = std::make_unique<TOperatorSettingsForm>(console, agent);
        form->SetEnvironment();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void showPage(QWidget* page) {
        form->PageControl1->setCurrentWidget(page);
        QApplication::processEvents();
    }

    // The user picks an item of a drop-down list by its text (keyboard, as a user would).
    static void choose(QComboBox* box, const std::string& text) {
        const int target = box->findText(platform::ui::toQt(text));
        ASSERT_GE(target, 0) << text;
        box->setFocus();
        while (box->currentIndex() != target)
            QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    static std::vector<std::string> texts(const platform::ui::ListBox* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->itemText(i));
        return out;
    }
    static std::vector<std::string> texts(const QComboBox* box) {
        std::vector<std::string> out;
        for (int i = 0; i < box->count(); ++i)
            out.push_back(platform::ui::fromQt(box->itemText(i)));
        return out;
    }
    static std::vector<std::string> names(const TDisplayColumnList& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(list.Items(i)->Name);
        return out;
    }
    static void click(QAbstractButton* button) {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void selectOnly(platform::ui::ListBox* list, const std::string& text) {
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            if (list->itemText(i) == text)
                list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
    }
    std::vector<std::string> askedTexts() const {
        std::vector<std::string> out;
        for (const platform::ui::MessageRequest& r : boxes_.asked())
            out.push_back(r.text);
        return out;
    }
    // The registry file's text (the dialog must leave it alone).
    std::string registryText() const {
        std::ifstream in(root / "registry.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A picture of the dialog with the GUI tests' screenshots; it must have drawn something.
    void screenshot(const std::string& name) {
        platform::ui::saveScreenshot(*form, name);
        EXPECT_GT(std::filesystem::file_size(platform::ui::screenshotFile(name)), 3000u) << name;
    }

    TStringConstantsForm texts_;
    FakeSettingsAgent agent;
    FakeSettingsConsole console;
    platform::ui::ScriptedAnswers boxes_;
    std::unique_ptr<TOperatorSettingsForm> form;
};

} // namespace console::testing
