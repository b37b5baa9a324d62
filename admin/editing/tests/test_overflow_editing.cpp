// The overflow page: its rows from the records and back, the editor controls of the selected row,
// and the checks before a save.
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>

#include <string>
#include <vector>

#include "admin/base/registry_data.h"
#include "admin/editing/overflow_editing.h"
#include "editing_fixture.h"
#include "platform/ui_screenshot.h"
#include "platform/ui_views.h"

namespace admin {
namespace {

// An overflow page as the queue editors lay it out, on the second page of a page control.
class AdminOverflowPage : public testing::EditingTest {
protected:
    // Builds the page with every control the overflow routines use. Controls added to the grid
    // become children of page_, which the tab widget owns, so none of them is deleted by hand; c_
    // merely holds pointers to them. The graph has two queues of one kind, so Sales, the queue
    // being edited, has Support as a possible destination, and 2000 is the hunt group head that
    // the checks must refuse.
    AdminOverflowPage() {
        pages_.addTab(new QWidget, "General");
        // The page sits at index 1, so a test can start on page 0 and see whether a failed check
        // switches here.
        pages_.addTab(page_, "Overflows");
        auto* grid = new QGridLayout(page_);
        c_.list = new platform::ui::ReportView("OverflowListView");
        c_.list->setColumns(
            {{"Overflow Type", 150}, {"Destination Type", 120}, {"Destination", 120}, {"Data", 80}});
        grid->addWidget(c_.list, 0, 0, 1, 6);
        c_.typeCombo = new QComboBox;
        c_.destinationCombo = new QComboBox;
        for (const char* type :
             {"None", "Device", "Queue", "Voice session", "Voice mail", "Hotdesking agent"})
            c_.typeCombo->addItem(type);
        grid->addWidget(c_.typeCombo, 1, 0, 1, 3);
        grid->addWidget(c_.destinationCombo, 1, 3, 1, 3);
        c_.hoursLabel = new QLabel("Hours");
        c_.minutesLabel = new QLabel("Minutes");
        c_.secondsLabel = new QLabel("Seconds");
        c_.hours = new QSpinBox;
        c_.minutes = new QSpinBox;
        c_.seconds = new QSpinBox;
        c_.hoursEdit = new QLineEdit;
        c_.minutesEdit = new QLineEdit;
        c_.secondsEdit = new QLineEdit;
        int column = 0;
        // Each unit takes two columns, with label and edit on the left and the spin box on the
        // right, so the units begin at columns 0, 2 and 4 and fill the six columns that the list
        // spans.
        for (auto [label, edit, upDown] : {std::tuple{c_.hoursLabel, c_.hoursEdit, c_.hours},
                                           std::tuple{c_.minutesLabel, c_.minutesEdit, c_.minutes},
                                           std::tuple{c_.secondsLabel, c_.secondsEdit, c_.seconds}}) {
            grid->addWidget(label, 2, column);
            grid->addWidget(edit, 3, column);
            grid->addWidget(upDown, 3, column + 1);
            column += 2;
        }
        c_.value = new QLineEdit;
        grid->addWidget(c_.value, 4, 0, 1, 2);
        pages_.resize(560, 360);
        // Qt reports a widget as visible only while its parents are shown, so the visibility
        // checks depend on this call.
        pages_.show();
        registry_.DeviceConfiguration = "Device Numbers";
        queue_ = addQueue(graph_, "Q00000001", "Sales", "ACDQ");
        addQueue(graph_, "Q00000002", "Support", "ACDQ");
        graph_.DefaultDetails.Main_Device_Group = "2000";
    }

    // The page with one row changed, or a new row of the caption.
    void set(const std::string& caption, const std::string& type, const std::string& destination,
             const std::string& value) {
        int row = FindOverflowRow(*c_.list, caption);
        // A negative result means that no row has the caption; either way row is valid for the
        // cells set below.
        if (row < 0)
            row = c_.list->addRow({caption, "", "", ""});
        c_.list->setCell(row, 1, type);
        c_.list->setCell(row, 2, destination);
        c_.list->setCell(row, 3, value);
    }
    bool validate(bool nightService = false) {
        // The name is padded, so the check that a queue does not overflow to itself has to trim it
        // before comparing it with "Sales".
        return ValidateQueueOverflows(" Sales ", nightService, &pages_, registry_, graph_, c_, page_);
    }

    QTabWidget pages_;
    QWidget* page_ = new QWidget;
    TOverflowControls c_;
    TRegistryFields registry_;
    TQDXStaticDetails graph_;
    // Owned by graph_, so it is valid as long as the queue stays in that graph.
    TQDXQueueDetails* queue_ = nullptr;
};

TEST_F(AdminOverflowPage, AVoiceMailOverflowSurvivesAReloadAndASave) {
    CreateDefaultQueueOverflows(*queue_, "ACD");
    TQDXQueueOverflowDetails* emergency = FindOverflowByType(*queue_->Overflows, "OFEMG");
    ASSERT_NE(emergency, nullptr);
    // Sets the pair as a load would deliver it; the fill below has to turn it into "Voice mail" in
    // the type column.
    emergency->DestinationType = "None"; // voice mail, as stored
    emergency->Destination = "None";
    FillOverflowListView(*c_.list, *queue_->Overflows, graph_);
    EXPECT_EQ(GetOverflowColumn(*c_.list, "Emergency", 1), "Voice mail");
    EXPECT_EQ(GetOverflowColumn(*c_.list, "Emergency", 2), "None");
    set("Max Call Waiting Time", "None", "None", "00:00:00");
    set("Max Calls", "None", "None", "0");
    // "None" as a destination is refused for a queue but has to pass for voice mail. The streamed
    // texts are fetched only when the check fails, as gtest evaluates that part only then.
    EXPECT_TRUE(validate()) << ::testing::PrintToString(shown());
    ReadQueueOverflowsFromListView(graph_, *c_.list, *queue_);
    // The read has to change the existing records in place: emergency was fetched before it and is
    // used again here.
    EXPECT_EQ(emergency->DestinationType, "None");
    EXPECT_EQ(emergency->Destination, "None");
    FillOverflowListView(*c_.list, *queue_->Overflows, graph_);
    EXPECT_EQ(GetOverflowColumn(*c_.list, "Emergency", 1), "Voice mail");
}

TEST_F(AdminOverflowPage, RowsComeFromTheRecordsAndGoBackIntoThem) {
    CreateDefaultQueueOverflows(*queue_, "CNSL");
    ASSERT_EQ(queue_->Overflows->Count(), 5);
    // The index joins the queue reference and the overflow code: Q00000001 and OFNSA.
    EXPECT_EQ(queue_->Overflows->Items(4)->QueueCodeIdx, "Q00000001OFNSA");
    // One hour, two minutes and five seconds: 3600 + 120 + 5 = 3725, shown below as 01:02:05.
    queue_->Overflows->Items(0)->OverflowData = 3725;
    queue_->Overflows->Items(0)->DestinationType = "RQUE";
    queue_->Overflows->Items(0)->Destination = "Q00000002";
    queue_->Overflows->Items(1)->OverflowData = 12;
    TCnslStaticDetails console(nullptr);
    // Takes Support, the second queue, out of graph_ and into the console graph, so its name can
    // be found only through the graph passed to the fill. Sales stays behind, and queue_ with it.
    auto moved = graph_.Queues.Extract(1);
    console.Queues.Add(std::move(moved));
    FillOverflowListView(*c_.list, *queue_->Overflows, console);
    const std::vector<std::vector<std::string>> rows = {
        {"Max Call Waiting Time", "Queue", "Support", "01:02:05"},
        {"Max Calls", "None", "None", "12"},
        {"No Operators", "None", "None", ""},
        {"Emergency", "None", "None", ""},
        {"Service Queue", "None", "None", ""},
    };
    // An ASSERT, so that the loops below do not read cells of rows that are not there.
    ASSERT_EQ(c_.list->rowCount(), 5);
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(c_.list->cell(row, column), rows[row][column]) << row << "," << column;
    FillDefaultOverflowListView(*c_.list, "CNSL");
    // The default fill names the third row "No Agents", while the fill from the records above gave
    // "No Operators"; a lookup by caption has to fit the fill that was used.
    EXPECT_EQ(c_.list->cell(2, 0), "No Agents");
    EXPECT_EQ(c_.list->cell(0, 3), "00:00:00");

    // Back: "No Operators" is the OFNQA record; a Night Service row without a record is skipped.
    FillOverflowListView(*c_.list, *queue_->Overflows, console);
    set("No Operators", "Device", "2001", "");
    set("Night Service", "Device", "3001", "");
    set("Max Calls", "None", "None", "x");
    ReadQueueOverflowsFromListView(console, *c_.list, *queue_);
    const TQDXQueueOverflowDetails* none = FindOverflowByType(*queue_->Overflows, "OFNQA");
    EXPECT_EQ(none->DestinationType, "RDEV");
    EXPECT_EQ(none->Destination, "2001");
    // The read changes records that exist and adds none, so the Night Service row leaves no trace.
    EXPECT_EQ(FindOverflowByType(*queue_->Overflows, "OFNSV"), nullptr);
    // This row was not edited, so it shows the round trip: 01:02:05 becomes 3725 again and
    // "Support" becomes Q00000002.
    EXPECT_EQ(queue_->Overflows->Items(0)->OverflowData, 3725);
    EXPECT_EQ(queue_->Overflows->Items(0)->Destination, "Q00000002");
    // The text "x" is not a number and is stored as 0, replacing the 12 from before.
    EXPECT_EQ(queue_->Overflows->Items(1)->OverflowData, 0);
}

TEST_F(AdminOverflowPage, EveryRowIsCheckedBeforeASave) {
    // An empty message means that the page must pass; nightService is left out where the queue has
    // no night service enabled.
    struct Case {
        std::string caption, type, destination, value, configuration, message;
        bool nightService = false;
    };
    const std::string m2 = "Overflow destination device number must not contain non numeric "
                           "characters.\n\rPlease enter a valid number";
    // Each case changes one row of the default page, so the message can be traced to it. Letters
    // in a device number are refused under "Device Numbers" and accepted under "Device Names",
    // while signs such as # * ( ) + and the dot pass. A count or time matters only with a
    // destination: 0 and 00:00:00 pass with "None" and are refused with Support, where 00:00:01 is
    // enough.
    const std::vector<Case> cases = {
        {"Emergency", "Queue", "None", "", "", "You must specify a forward destination."},
        {"Emergency", "Queue", "Sales", "", "", "A queue cannot overflow to itself."},
        {"Emergency", "Queue", "", "", "", "An overflow must be set for the queue."},
        {"Night Service", "Queue", "", "", "", "An night service queue must be set."},
        {"Emergency", "Device", "12A4", "", "Device Numbers", m2},
        {"Emergency", "Device", "12A4", "", "Device Names", ""},
        {"Emergency", "Device", "#*(1)+2. 3", "", "Device Numbers", ""},
        {"Emergency", "Device", "2000", "", "",
         "Queue overflow destination cannot be a member of the hunt group "
         "device list.\n\rPlease enter a different device number."},
        {"Night Service", "None", "None", "", "",
         "Night service has been enabled but no destination has been "
         "set.\n\rPlease enter a valid destination.",
         true},
        {"Night Service", "None", "None", "", "", ""},
        {"Max Calls", "Queue", "Support", "0", "",
         "Maximum queue calls must not be blank.\n\r"
         "Please set a value for maximum queue calls."},
        {"Max Calls", "Queue", "Support", "", "", ""},
        {"Max Calls", "Queue", "Support", "1a", "",
         "Maximum queue calls must not contain non numeric characters.\n\r"
         "Please enter a valid number"},
        {"Max Calls", "None", "None", "0", "", ""},
        {"Max Call Waiting Time", "Queue", "Support", "00:00:00", "",
         "Please enter a maximum overflow wait time of one second or more."},
        {"Max Call Waiting Time", "Queue", "Support", "00:00:01", "", ""},
        {"Max Call Waiting Time", "None", "None", "00:00:00", "", ""},
    };
    for (const Case& c : cases) {
        c_.list->clearRows();
        FillDefaultOverflowListView(*c_.list, "ACD");
        set(c.caption, c.type, c.destination, c.value);
        registry_.DeviceConfiguration = c.configuration;
        // Starts on the other page with no row selected, so that the jump to the refused row can
        // be seen.
        pages_.setCurrentIndex(0);
        c_.list->setSelectedRow(-1);
        const bool valid = validate(c.nightService);
        // Fetched once and kept, because shown() empties the record and the texts are needed after
        // the result is checked.
        const std::vector<std::string> boxes = shown();
        const std::string what = c.caption + " " + c.type + " " + c.destination + " " + c.value;
        EXPECT_EQ(valid, c.message.empty()) << what;
        EXPECT_EQ(boxes, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << what;
        // A refusal has to bring the overflow page to the front and select the row at fault; the
        // case of the missing forward destination is not held to this.
        if (!valid && c.message != "You must specify a forward destination.") {
            EXPECT_EQ(pages_.currentWidget(), page_) << what;
            EXPECT_EQ(c_.list->selectedRow(), FindOverflowRow(*c_.list, c.caption)) << what;
        }
    }
    // The host names a hunt group's head otherwise, and night service has texts of its own.
    registry_.Version = "Tarsel";
    // The default rows are not put back, so the Night Service row added next is alone in the list
    // and no other row can be refused first. Its number is padded and must still match the head
    // 2000.
    c_.list->clearRows();
    set("Night Service", "Device", " 2000 ", "");
    EXPECT_FALSE(validate());
    EXPECT_EQ(shown(),
              std::vector<std::string>{"Queue night service destination cannot be hunt group header.\n\r"
                                       "Please enter a different device number."});
}

TEST_F(AdminOverflowPage, TheSelectedRowIsShownInTheEditorAndItsTimeWrittenBack) {
    // Controls on a tab that is not current count as hidden, so the isVisible() checks need this
    // page in front.
    pages_.setCurrentWidget(page_);
    FillDefaultOverflowListView(*c_.list, "ACD");
    set("Max Call Waiting Time", "Queue", "Support", "01:02:03");
    c_.list->setSelectedRow(0);
    // Copies the selected row into the editor: the type and destination go to the combos, and
    // 01:02:03 is split over the three spin boxes.
    UpdateSelectedOverflow(1, true, false, &registry_, "Q00000001", graph_, c_);
    EXPECT_EQ(c_.typeCombo->currentText(), "Queue");
    EXPECT_EQ(c_.destinationCombo->currentText(), "Support");
    EXPECT_EQ(c_.destinationCombo->count(), 2); // "None" and the other queue
    EXPECT_EQ(c_.hours->value(), 1);
    EXPECT_EQ(c_.minutes->value(), 2);
    EXPECT_EQ(c_.seconds->value(), 3);
    EXPECT_TRUE(c_.hours->isVisible());
    // The time controls and the value field take turns: a waiting time hides the field, and a
    // number of calls, as in the second row, hides the time controls.
    EXPECT_FALSE(c_.value->isVisible());
    platform::ui::saveScreenshot(pages_, "overflow_page_wait_time");

    c_.hours->setValue(1);
    c_.minutes->setValue(5);
    c_.seconds->setValue(9);
    // Writes into the selected row, so the selection made above has to stand. Each part gets at
    // least two digits: 1, 5 and 9 become 01:05:09.
    UpdateOverflowTimeColumn(c_);
    EXPECT_EQ(c_.list->cell(0, 3), "01:05:09");
    // An hour of three digits is written whole.
    c_.hours->setMaximum(999);
    // A spin box stops at 99 by default and would cut 100 down to that, hence the raised maximum.
    c_.hours->setValue(100);
    UpdateOverflowTimeColumn(c_);
    EXPECT_EQ(c_.list->cell(0, 3), "100:05:09");
    c_.hours->setValue(1);
    UpdateOverflowTimeColumn(c_);

    set("Max Calls", "Device", "2001", "25");
    // A change of selection alone is not relied on to refresh the editor; the update is called
    // after each one.
    c_.list->setSelectedRow(1);
    UpdateSelectedOverflow(1, true, false, &registry_, "Q00000001", graph_, c_);
    EXPECT_EQ(c_.typeCombo->currentText(), "Device");
    EXPECT_EQ(c_.destinationCombo->currentText(), "2001");
    EXPECT_EQ(c_.value->text(), "25");
    EXPECT_TRUE(c_.value->isVisible() && c_.value->isEnabled());
    EXPECT_FALSE(c_.hours->isVisible());
    platform::ui::saveScreenshot(pages_, "overflow_page_max_calls");

    c_.list->setSelectedRow(3); // Emergency: no value
    UpdateSelectedOverflow(1, true, false, &registry_, "Q00000001", graph_, c_);
    // Emergency has neither a count nor a time, so the field is switched off and emptied; the 25
    // of the row before must not remain in it.
    EXPECT_FALSE(c_.value->isEnabled());
    EXPECT_EQ(c_.value->text(), "");

    // Without a queue row or the edit flag everything but the view is off; mode 0 empties the page.
    ShowOverflowEditor(false, false, c_);
    EXPECT_FALSE(c_.list->isEnabled());
    EXPECT_FALSE(c_.typeCombo->isEnabled());
    EXPECT_FALSE(c_.hours->isEnabled());
    // In contrast to the empty field of a row without a value, clearing the page sets the field,
    // the time edits and the spin boxes to 0, so nothing of the last queue is left.
    UpdateSelectedOverflow(0, false, false, &registry_, "", graph_, c_);
    EXPECT_EQ(c_.list->rowCount(), 0);
    EXPECT_EQ(c_.value->text(), "0");
    EXPECT_EQ(c_.hoursEdit->text(), "0");
    EXPECT_EQ(c_.seconds->value(), 0);
}

} // namespace
} // namespace admin
