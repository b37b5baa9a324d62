/*
 * Draws a small internal directory in real widgets and checks the result by pixel, then works the
 * same list through column tracking, repainting, dragging and hints. The header and the drawing
 * callback both read the settings' internal column list, so widths, titles and line texts come
 * from one place. Section 0 of the header holds the pictures, so section n belongs to column n -
 * 1. Tests add their people, show the panel and only then set up the columns, because the widths
 * are worked out from the list's width after layout.
 */
#include "console/window/directory_drawing.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "console/model/contact_items.h"
#include "console/pictures/console_pictures.h"
#include "console/window/line_list_view.h"
#include "console/window/list_header.h"
#include "directory_fixture.h"
#include "platform/ui_screenshot.h"

namespace console::testing {
namespace {

using platform::ui::HeaderControl;
using platform::ui::TrackState;

// One row of test data. The texts are borrowed pointers, so the strings behind them must live
// until addPeople() has returned. A state of 2 also gives the contact an information note.
struct Person {
    const char *first, *last, *number, *department;
    int32_t state;
};

// The internal directory as the console window shows it: the header above the list box, the
// columns of the settings' internal-directory list, lines drawn by the directory routines.
class DirectoryDrawingTest : public DirectoryTest {
protected:
    void SetUp() override {
        DirectoryTest::SetUp();
        // The same 520 by 300 that the real panel is resized to below, so the fake window and the
        // widget agree.
        window.panels[WindowPanel::ContactBasePanel] = {520, 300};
        const struct {
            // Identifies the column and is not its position: Last Name has number 1 but stands
            // first.
            int number;
            const char* name;
            int width; // stored; 0 takes the list's default
        } columns[] = {
            {1, "Last Name", 130}, {0, "First Name", 100}, {5, "Number", 70}, {4, "Department", 0}};
        for (const auto& c : columns) {
            // `owned` keeps the columns alive, while the settings list is given plain pointers to
            // them; TearDown empties that list before the columns are destroyed.
            owned.push_back(std::make_unique<TDisplayColumn>(c.number, true, true, "", c.name, c.name));
            owned.back()->Widths[hkInternal] = c.width;
            settings().InternalColumns.Add(owned.back().get());
        }
        panel = std::make_unique<QWidget>();
        panel->setObjectName("InternalExtensionsPanel");
        auto* layout = new QVBoxLayout(panel.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The header and the list are children of the panel, which deletes them; the two members
        // are only pointers for the tests to use.
        header = new HeaderControl("InternalDirectoryHeader", panel.get());
        list = new TLineListView(lines(WindowList::InternalDirectoryListBox), panel.get());
        list->setItemHeight(18);
        header->setFixedHeight(header->fontMetrics().height() + 8);
        layout->addWidget(header);
        layout->addWidget(list);
        panel->resize(520, 300);
        header->tag = &settings().InternalColumns;
        // The width is passed as a function because the list gets its final width only when the
        // panel is laid out.
        ConnectListHeader(*header, list, hkInternal, [this] { return listWidth(); });
        list->onDrawLine = [this](QPainter& painter, const void* shown, int, const QRect& rect,
                                  platform::ui::ListItemState state) {
            // The list hands over an untyped pointer that stands for a TObject, so it is cast to
            // that first and then down to the line. Going straight to TDirectoryLine could give a
            // wrong address if the base sits at an offset.
            const auto* line = static_cast<const TDirectoryLine*>(static_cast<const TObject*>(shown));
            // keepHighlight is read at each drawing, so a test can change it and simply grab the
            // panel again.
            GP_DrawIntExtListItems(painter, *header, settings().InternalColumns, *line->Object, rect, state,
                                   keepHighlight, lpAlternates | lpMeeting | lpSecondary, pictures);
        };
    }
    void TearDown() override {
        // The panel goes first, because its header and drawing callback refer to the column list
        // that is emptied next.
        panel.reset();
        settings().InternalColumns.Clear();
        DirectoryTest::TearDown();
    }

    TRegistryObject& settings() { return *context.G_Operator_Registry; }
    int listWidth() const { return list->viewport()->width(); }
    void setupColumns() {
        // The three bits of 7 switch on the three optional pictures and so widen the picture
        // section.
        GP_SetupIntExtColumns(listWidth(), *header, list, true, 7, hkInternal, settings().InternalColumns);
    }

    // Gives each person a contact "C1", "C2" and so on, with one number, "C1-N" and so on, and
    // fills the list box once at the end, when all lines exist.
    void addPeople(const std::vector<Person>& people) {
        int n = 0;
        for (const Person& p : people) {
            const std::string ref = "C" + std::to_string(++n);
            TContactDetails* contact = addContact(ref, p.first, p.last);
            TDisplayObject* line = addNumber(contact, ref + "-N", p.number, 1, dirViews().InternalView);
            line->SetDepartment(p.department);
            line->State = p.state;
            if (p.state == 2) {
                auto info = std::make_unique<TInfoDetails>();
                info->FirstText = "Works mornings only";
                contacts().AddContactInfo(contact, std::move(info));
            }
            // A line may have no device, so the details are tested before use.
            if (TInternalDevice* device = line->GetDetails()) {
                device->DeviceMonitored = device->DeviceInService = true;
                // Every third person gets message support: with kPeople these are Cooper-Smythe,
                // Fischer and Ingram.
                device->MessageSupport = n % 3 == 0;
            }
        }
        dirViews().Populate(WindowList::InternalDirectoryListBox);
    }
    // Returns the object behind the line, not the line itself: the first one with that last name,
    // or nullptr if there is none.
    TDisplayObject* lineNamed(const std::string& last) {
        TLineList& box = lines(WindowList::InternalDirectoryListBox);
        for (int i = 0; i < box.Count(); ++i)
            if (auto* line = static_cast<TDirectoryLine*>(box.Line(i));
                line->Object->Text(DisplayText::LastName) == last)
                return line->Object;
        return nullptr;
    }
    void show() {
        panel->show();
        // Lets the layout and the first painting happen; before that the viewport's width is not
        // the one the columns need.
        QApplication::processEvents();
    }

    std::vector<std::unique_ptr<TDisplayColumn>> owned;
    std::unique_ptr<QWidget> panel;
    HeaderControl* header = nullptr;
    TLineListView* list = nullptr;
    TConsolePictures pictures;
    bool keepHighlight = false;
};

// Already in order of last name, so the row numbers used by the tests can be read off here: row 0
// is Adams, row 1 Brown, row 2 Cooper-Smythe. The third entry is long enough to be cut off in a
// narrow column.
const std::vector<Person> kPeople = {
    {"Ann", "Adams", "201", "Sales", -1},
    {"Bob", "Brown", "202", "Support", 5},
    {"Carla", "Cooper-Smythe", "203", "Finance and Administration", 3},
    {"Dan", "Dawson", "204", "Sales", 2},
    {"Eve", "Evans", "205", "Logistics", 10},
    {"Frank", "Fischer", "206", "Support", 11},
    {"Gina", "Garcia", "207", "Marketing", -1},
    {"Hal", "Hughes", "208", "Sales", 4},
    {"Ivy", "Ingram", "209", "Legal", -1},
};

TEST_F(DirectoryDrawingTest,
       TheInternalDirectoryDrawsItsLinesUnderItsColumnsAndASelectionWithoutFocusNeutral) {
    addPeople(kPeople);
    show();
    setupColumns();
    // The picture column: 40 pixels and 20 for each of the three optional pictures.
    ASSERT_EQ(header->sectionCount(), 5);
    EXPECT_EQ(header->sectionWidth(0), 100);
    EXPECT_EQ(header->section(0).text, "!");
    EXPECT_FALSE(header->section(0).allowClick);
    EXPECT_EQ(header->section(2).text, "First Name");
    // The last column fills the list to 4 pixels short of its edge.
    EXPECT_EQ(header->sectionPosition(4) + header->sectionWidth(4), listWidth() - 4);

    // The line is selected but the focus taken away, which is the state that should be drawn in
    // the neutral button colour.
    list->SetItemIndex(2);
    list->clearFocus();
    QApplication::processEvents();
    const QPixmap shot = platform::ui::saveScreenshot(*panel, "internal_directory");
    EXPECT_GT(std::filesystem::file_size(platform::ui::screenshotFile("internal_directory")), 4000u);

    // Right of the pictures, inside the first data column, below the text's middle.
    const QImage image = shot.toImage();
    const int x = header->sectionPosition(1) - 2;
    // itemRect() counts from the list's viewport while the picture covers the whole panel, so the
    // header above has to be added before pixels are compared.
    const QRect selected = list->itemRect(2).translated(list->viewport()->mapTo(panel.get(), QPoint(0, 0)));
    const QRect plain = list->itemRect(1).translated(list->viewport()->mapTo(panel.get(), QPoint(0, 0)));
    // Samples just one pixel below the row's top, to meet the background and not the letters.
    EXPECT_EQ(image.pixelColor(x, selected.top() + 1), list->palette().color(QPalette::Button));
    EXPECT_EQ(image.pixelColor(x, plain.top() + 1), list->palette().color(QPalette::Base));

    // While a search box has the focus the selection keeps its highlight.
    keepHighlight = true;
    // grab() draws the panel afresh, so the changed flag takes effect without a repaint request.
    const QImage kept = panel->grab().toImage();
    EXPECT_EQ(kept.pixelColor(x, selected.top() + 1), list->palette().color(QPalette::Highlight));
}

TEST_F(DirectoryDrawingTest, ALongTextEndsInAnEllipsisWithinItsColumn) {
    addPeople(kPeople);
    show();
    setupColumns();
    // 60 pixels are too few for "Cooper-Smythe" but enough for "Adams", so one list shows both a
    // cut and an uncut name.
    header->setSectionWidth(1, 60);
    header->setSectionWidth(4, 40);
    QApplication::processEvents();
    const QPixmap shot = platform::ui::saveScreenshot(*panel, "internal_directory_narrow");
    // The cut name ends in the ellipsis at its column's right edge; a short one leaves it blank.
    const QImage image = shot.toImage();
    const QColor base = list->palette().color(QPalette::Base);
    // Where section 2 starts is also where the last-name column ends.
    const int edge = header->sectionPosition(2);
    // Looks at the last 6 pixels before the column's edge over the full height of the row and
    // reports whether one of them differs from the base colour.
    auto inkNearEdge = [&](const char* last) {
        const int row = IndexOfDirectoryLine(lines(WindowList::InternalDirectoryListBox), lineNamed(last));
        const QRect rect = list->itemRect(row).translated(list->viewport()->mapTo(panel.get(), QPoint(0, 0)));
        bool inked = false;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = edge - 6; x < edge; ++x)
                inked |= image.pixelColor(x, y) != base;
        return inked;
    };
    EXPECT_TRUE(inkNearEdge("Cooper-Smythe"));
    EXPECT_FALSE(inkNearEdge("Adams"));
}

TEST_F(DirectoryDrawingTest, ASectionsPictureStandsAtItsRightEndBeforeTheSortMarker) {
    addPeople(kPeople);
    show();
    setupColumns();
    QPixmap red(10, 10);
    red.fill(QColor(255, 0, 0));
    // Image 3 is the red square; any other number gives an empty pixmap, as a missing entry would.
    header->images = [&red](int image) { return image == 3 ? red : QPixmap(); };
    // Section 2 gets both the sort marker and a picture, to show which one wins the place; section
    // 1 gets the picture alone.
    header->setSortMarker(2);
    header->setSectionImage(1, 3);
    header->setSectionImage(2, 3);
    header->setSectionImage(3, 7); // not in the image list: drawn as without a picture
    QApplication::processEvents();
    const QImage image = platform::ui::saveScreenshot(*header, "header_pictures").toImage();
    auto redIn = [&](int section) {
        int n = 0;
        // The last pixel inside the section. From right - 9 to right are 10 columns, times 10 rows
        // from the top: the count is 100 only if the whole square stands in that corner with
        // nothing drawn over it.
        const int right = header->sectionPosition(section) + header->sectionWidth(section) - 1;
        for (int y = 0; y < 10; ++y)
            for (int x = right - 9; x <= right; ++x)
                n += image.pixelColor(x, y) == QColor(255, 0, 0);
        return n;
    };
    EXPECT_EQ(redIn(1), 100) << "the picture, from the section's top at its right end";
    EXPECT_EQ(redIn(2), 100) << "the picture takes the sort marker's place";
    EXPECT_EQ(redIn(3), 0);
    EXPECT_EQ(header->section(1).imageIndex, 3);
}

TEST_F(DirectoryDrawingTest, TrackingASectionSpreadsTheRestAndStoresTheWidths) {
    addPeople(kPeople);
    show();
    struct Case {
        int section, newWidth;
    } cases[] = {{1, 150}, {2, 60}, {4, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // Starts again from the stored widths, which the case before has changed, so the cases
        // don't share one starting layout.
        setupColumns();
        const int width = listWidth();
        GP_HeaderControlSectionTrack(width, list, header, hkInternal, TrackState::Begin, c.newWidth,
                                     c.section);
        GP_HeaderControlSectionTrack(width, list, header, hkInternal, TrackState::End, c.newWidth, c.section);
        // The last section is left out: it is stretched to the header's edge, so the requested
        // width doesn't survive there.
        if (c.section < 4) {
            EXPECT_EQ(header->sectionWidth(c.section), c.newWidth);
        }
        // The last section reaches the header's edge, the others share what is left.
        EXPECT_EQ(header->sectionPosition(4) + header->sectionWidth(4), header->width());
        // When section 1 is tracked, sections 2 and 3 divide the rest; whole pixels can leave them
        // one apart, hence the tolerance.
        if (c.section < 3) {
            EXPECT_LE(std::abs(header->sectionWidth(c.section + 1) - header->sectionWidth(3)), 1);
        }
        // The widths on screen must also be the stored ones, or the next set-up would undo the
        // operator's change.
        for (int section = 1; section <= 4; ++section)
            EXPECT_EQ(settings().InternalColumns.Items(section - 1)->Widths[hkInternal],
                      header->sectionWidth(section));
    }
}

TEST_F(DirectoryDrawingTest, TrackingTheOnlyDataSectionChangesOnlyIt) {
    // A list of its own, with just the first column, takes the place of the settings' list in the
    // header's tag.
    TDisplayColumnList one;
    one.Add(owned[0].get());
    header->tag = &one;
    show();
    GP_SetupIntExtColumns(listWidth(), *header, list, true, 3, hkExternal, one);
    ASSERT_EQ(header->sectionCount(), 2);
    // With 3 instead of 7 two optional pictures are on: 40 + 2 x 20 = 80.
    EXPECT_EQ(header->sectionWidth(0), 80);
    // The only data section is also the last one, so the 100 asked for gives way to filling the
    // header, and the picture section must not pay for it.
    GP_HeaderControlSectionTrack(listWidth(), list, header, hkExternal, TrackState::End, 100, 1);
    EXPECT_EQ(header->sectionWidth(0), 80);
    EXPECT_EQ(header->sectionPosition(1) + header->sectionWidth(1), header->width());
    // Empties the local list before it is destroyed; the column still belongs to `owned`.
    one.Clear();
}

TEST_F(DirectoryDrawingTest, DraggingASectionBoundaryOnTheHeaderTracksIt) {
    addPeople(kPeople);
    show();
    setupColumns();
    const int before = header->sectionWidth(1);
    // The section's last pixel, where the mouse takes hold of the boundary.
    const int edge = header->sectionPosition(1) + before - 1;
    const int y = header->height() / 2;
    QWidget* area = header->viewport();
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
    for (int dx = 5; dx <= 30; dx += 5) {
        // A drag is reported by Qt as a move without a button of its own but with the left button
        // among those held down, so the event is built that way. Six steps of 5 pixels make the 30
        // expected below.
        QMouseEvent move(QEvent::MouseMove, QPointF(edge + dx, y), area->mapToGlobal(QPointF(edge + dx, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
    }
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(edge + 30, y));
    EXPECT_EQ(header->sectionWidth(1), before + 30);
    EXPECT_EQ(settings().InternalColumns.Items(0)->Widths[hkInternal], before + 30);
    EXPECT_EQ(header->sectionPosition(4) + header->sectionWidth(4), header->width());
}

TEST_F(DirectoryDrawingTest, OnlyAVisibleLineOfTheObjectIsRepainted) {
    std::vector<Person> many;
    // Person keeps only pointers to the text, so the names are stored separately; being static,
    // the vector is emptied first in case the test runs again in the same process.
    static std::vector<std::string> names;
    names.clear();
    // Gives "PersonAa" for 0, "PersonAz" for 25, "PersonBa" for 26 and "PersonBn" for 39, so
    // alphabetical order is also the order of creation and names[39] is the last row.
    for (int i = 0; i < 40; ++i)
        names.push_back("Person" + std::string(1, static_cast<char>('A' + i / 26)) +
                        std::string(1, static_cast<char>('a' + i % 26)));
    // A second loop on purpose: c_str() is taken only when the vector has stopped growing, since a
    // reallocation would move the strings and leave the pointers invalid.
    for (int i = 0; i < 40; ++i)
        many.push_back({"X", names[static_cast<size_t>(i)].c_str(), "2", "", -1});
    addPeople(many);
    show();
    list->SetTopIndex(0);
    QApplication::processEvents();
    TDisplayObject* first = lineNamed(names[0]);
    TDisplayObject* farDown = lineNamed(names[39]);
    // The result is the row that was repainted, or -1 if the line isn't in view. At 18 pixels a
    // row the panel's 300 show far fewer than 40 lines, so row 39 is out of sight here.
    EXPECT_EQ(GP_RefreshListBoxItem(*list, first), 0);
    EXPECT_EQ(GP_RefreshListBoxItem(*list, farDown), -1);
    // Scrolling down turns the two results round: row 0 is now hidden and row 39 visible.
    list->SetTopIndex(30);
    QApplication::processEvents();
    EXPECT_EQ(GP_RefreshListBoxItem(*list, first), -1);
    EXPECT_EQ(GP_RefreshListBoxItem(*list, farDown), 39);
}

TEST_F(DirectoryDrawingTest, ADragStartsOnlyForTheSelectedLineOnceTheMouseLeavesTheStartRectangle) {
    addPeople(kPeople);
    show();
    list->SetItemIndex(1);
    int begun = 0;
    struct Case {
        Qt::MouseButtons buttons;
        // The rectangle the mouse has to leave: one at 10, 10 of size 8 covers 10 to 17, so 12, 12
        // is inside and 40, 40 outside.
        QRect start;
        int index;
        QPoint mouse;
        bool started;
    } cases[] = {
        {Qt::LeftButton, QRect(10, 10, 8, 8), 1, QPoint(40, 40), true},
        {Qt::LeftButton, QRect(10, 10, 8, 8), 1, QPoint(12, 12), false}, // still inside
        {Qt::LeftButton, QRect(10, 10, 8, 8), 2, QPoint(40, 40), false}, // not the selected line
        {Qt::LeftButton, QRect(10, 10, 8, 8), -1, QPoint(40, 40), false},
        {Qt::RightButton, QRect(10, 10, 8, 8), 1, QPoint(40, 40), false},
        {Qt::LeftButton, QRect(), 1, QPoint(40, 40), false}, // no start rectangle
    };
    for (const Case& c : cases) {
        // A new drag for each case, because one already in progress makes GP_StartDrag return true
        // whatever the other arguments are.
        TListDrag drag;
        drag.startRect = c.start;
        drag.begin = [&](platform::ui::LineListView& dragged, int index) {
            EXPECT_EQ(&dragged, list);
            EXPECT_EQ(index, c.index);
            ++begun;
        };
        const int was = begun;
        EXPECT_EQ(GP_StartDrag(c.buttons, *list, c.index, c.mouse, drag), c.started);
        EXPECT_EQ(begun - was, c.started ? 1 : 0);
        EXPECT_EQ(drag.inProgress, c.started);
    }
    // A running drag is reported as started even without a button, a line or a start rectangle.
    TListDrag running;
    running.inProgress = true;
    EXPECT_TRUE(GP_StartDrag(Qt::NoButton, *list, -1, QPoint(), running));
}

TEST_F(DirectoryDrawingTest, TheHintFollowsTheLineUnderTheMouse) {
    addPeople(kPeople);
    // The hint shows "Voicemail" for this device instead of its number 7000, because it is marked
    // as a voicemail device.
    TInternalDevice voicemail;
    voicemail.DeviceNumber = "7000";
    voicemail.VoiceMailDevice = true;
    TDisplayObject* diverted = lineNamed("Brown");
    diverted->GetDetails()->ForwardAll = &voicemail;
    show();
    const int row = IndexOfDirectoryLine(lines(WindowList::InternalDirectoryListBox), diverted);
    const QPoint over = list->itemRect(row).center();
    TListDrag drag;
    GP_ShowListItemHint(*list, over.x(), over.y(), drag);
    EXPECT_TRUE(ListHintsOn(*list));
    EXPECT_TRUE(list->toolTip().startsWith("[ DIVERT ]\r\nImmediate: Voicemail\r\nNo Answer: None\r\n"))
        << list->toolTip().toStdString();

    // A line without a hint, and no line at all, switch hints off.
    const QPoint plain = list->itemRect(0).center();
    GP_ShowListItemHint(*list, plain.x(), plain.y(), drag);
    EXPECT_FALSE(ListHintsOn(*list));
    EXPECT_TRUE(list->toolTip().isEmpty());
    // The hint is switched on again first, so that the next call can be seen to switch it off.
    GP_ShowListItemHint(*list, over.x(), over.y(), drag);
    // Nine lines of 18 pixels take up 162, so a point 2 pixels above the viewport's bottom lies
    // below the last line.
    GP_ShowListItemHint(*list, 5, list->viewport()->height() - 2, drag);
    EXPECT_FALSE(ListHintsOn(*list));

    // While a drag runs the hint stays as it is.
    GP_ShowListItemHint(*list, over.x(), over.y(), drag);
    drag.inProgress = true;
    GP_ShowListItemHint(*list, plain.x(), plain.y(), drag);
    EXPECT_TRUE(ListHintsOn(*list));
    // The device outlives this test body but `voicemail` doesn't, so the link is removed before it
    // goes.
    diverted->GetDetails()->ForwardAll = nullptr;
}

TEST_F(DirectoryDrawingTest, ScreenOutputStopsAndResumesForAControlOnly) {
    show();
    EXPECT_FALSE(GP_StopScreenOutput(nullptr));
    EXPECT_FALSE(GP_StartScreenOutput(nullptr));
    // Stopping the panel also stops the list, since Qt passes the updates state on to child
    // widgets, and starting it brings both back.
    EXPECT_TRUE(GP_StopScreenOutput(panel.get()));
    EXPECT_FALSE(panel->updatesEnabled());
    EXPECT_FALSE(list->updatesEnabled());
    EXPECT_TRUE(GP_StartScreenOutput(panel.get()));
    EXPECT_TRUE(panel->updatesEnabled());
    EXPECT_TRUE(list->updatesEnabled());
}

} // namespace
} // namespace console::testing
