// The directory and busy-lamp panels of the main window: the busy-lamp column arithmetic and
// letter headers, the search fields' layout and characters, the mail link, and the real
// window's panels filled with a small directory.
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "common/controls/filter_align_edit.h"
#include "console/controls/mail_link.h"
#include "console/controls/web_style_label.h"
#include "console/model/call_lists.h"
#include "console/model/call_objects.h"
#include "console/model/contact_items.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_columns.h"
#include "console/model/display_objects.h"
#include "console/model/invoke_ids.h"
#include "console/model/settings.h"
#include "console/model/window_state.h"
#include "console/pictures/console_pictures.h"
#include "console/texts/message_text_globals.h"
#include "console/texts/string_constants.h"
#include "console/window/directory_panels.h"
#include "console/window/line_list_view.h"
#include "directory_panels_fixture.h"
#include "platform/ui_actions.h"
#include "platform/ui_dialogs.h"
#include "platform/ui_header.h"
#include "platform/ui_text.h"

namespace console::testing {
namespace {

// Builds the header texts of columns 0 to columns - 1 from plain strings, so the arithmetic is
// tested without a window. The callback indexes keys unchecked, so BLFColumnHeaderText may ask
// only for lines from 0 to keys.size() - 1; with no keys it must not ask at all.
std::vector<std::string> headers(int columns, int top, int rows, const std::vector<std::string>& keys) {
    std::vector<std::string> texts;
    for (int c = 0; c < columns; ++c)
        texts.push_back(BLFColumnHeaderText(c, top, rows, static_cast<int>(keys.size()),
                                            [&keys](int line) { return keys[static_cast<size_t>(line)]; }));
    return texts;
}

TEST(BusyLampHeaders, LetterRangesPerColumn) {
    using V = std::vector<std::string>;
    EXPECT_EQ(headers(3, 0, 4, kTenNames), (V{"A - C", "D - G", "H"}));
    EXPECT_EQ(headers(4, 0, 4, kTenNames), (V{"A - C", "D - G", "H", ""}))
        << "a column past the lines is empty";
    EXPECT_EQ(headers(2, 4, 4, kTenNames), (V{"D - G", "H"})) << "from the first line on screen";
    EXPECT_EQ(headers(2, 0, 3, {"adams", "allen", "avery", "bell"}), (V{"A", "B"}))
        << "upper case, one letter";
    EXPECT_EQ(headers(2, 0, 4, {}), (V{"", ""}));
    // One line per column: only the column over the last line shows its letter.
    EXPECT_EQ(headers(4, 6, 1, kTenNames), (V{"", "", "", "H"}));
    // Columns 0 and 1 are filled by Adams and Baker, yet stay blank: with one row per column,
    // first and last line coincide and just the end of the list gets a letter.
    EXPECT_EQ(headers(3, 0, 1, {"Adams", "Baker", "Cole"}), (V{"", "", "C"}));
    // A last line without a key: the first line's letter alone is not shown.
    EXPECT_EQ(headers(1, 0, 2, {"Adams", ""}), (V{""}));
    // The reverse of the case above: with no key on the first line, the last line's letter stands
    // alone.
    EXPECT_EQ(headers(1, 0, 2, {"", "Baker"}), (V{"B"}));
}

TEST(BusyLampHeaders, ColumnWidthSetting) {
    // A width of -1 means no width is stored, so a column takes a quarter of the list, rounded
    // down: 400 and 403 both give 100. A stored width is returned as it is.
    EXPECT_EQ(BLFColumnWidth(-1, 400), 100);
    EXPECT_EQ(BLFColumnWidth(-1, 403), 100);
    EXPECT_EQ(BLFColumnWidth(120, 400), 120);
    // Fewer, wider columns where a quarter would be too narrow to read.
    EXPECT_EQ(BLFColumnWidth(-1, 1600, 250), 400);
    // The third argument is the least readable width. For 600 pixels, four columns would give 150
    // and three would give 200, both under 250, so two columns of 300 remain.
    EXPECT_EQ(BLFColumnWidth(-1, 600, 250), 300);
    // The list itself is narrower than the minimum, so a single column takes its full width and
    // does not run past it.
    EXPECT_EQ(BLFColumnWidth(-1, 200, 250), 200);
    // The minimum applies to computed widths; a stored 120 stands although it is below 250.
    EXPECT_EQ(BLFColumnWidth(120, 600, 250), 120);
}

TEST(SearchFields, CountAndLayout) {
    // The count comes from a text setting. Surrounding blanks are ignored and a negative number is
    // passed on unchanged, because the layout gives it a meaning of its own.
    EXPECT_EQ(SearchFieldCount("3"), 3);
    EXPECT_EQ(SearchFieldCount(" 2 "), 2);
    EXPECT_EQ(SearchFieldCount("-1"), -1);
    // Text that is not wholly an integer falls back to six fields, the size of the places array
    // below. "2x" is not read as 2, nor "1.5" as 1.
    for (const char* notANumber : {"", "six", "2x", "1.5"})
        EXPECT_EQ(SearchFieldCount(notANumber), 6) << notANumber;

    std::array<TSearchFieldPlace, 6> places;
    // The 7s are marker values: if the call with zero fields wrote anything to this place, the
    // check on left would show it.
    places[0] = {true, 7, 7};
    EXPECT_FALSE(LayoutSearchFields(0, 600, 50, 50, places));
    EXPECT_EQ(places[0].left, 7) << "no fields: the layout stays";
    // Unlike zero, -1 is a real layout: the function returns true and hides all six places.
    ASSERT_TRUE(LayoutSearchFields(-1, 600, 50, 50, places));
    for (const TSearchFieldPlace& p : places)
        EXPECT_FALSE(p.visible);
    ASSERT_TRUE(LayoutSearchFields(2, 600, 50, 50, places));
    EXPECT_TRUE(places[0].visible && places[1].visible);
    EXPECT_FALSE(places[2].visible);
    EXPECT_EQ(places[0].left, 50);
    // Here (600 - 50 - 23) / 2 is 527 / 2, rounded down to 263. The second field then starts at 50
    // + 263 + 5 = 318 and takes the remaining 282 pixels up to 600.
    EXPECT_EQ(places[0].width, (600 - 50 - 23) / 2);
    EXPECT_EQ(places[1].left, 50 + places[0].width + 5);
    EXPECT_EQ(places[1].left + places[1].width, 600) << "the last field reaches the row's right edge";
    ASSERT_TRUE(LayoutSearchFields(6, 600, 50, 50, places));
    // With six fields 527 / 6 rounds down to 87. The last field absorbs the rounding loss, so its
    // right edge still lands on 600.
    EXPECT_EQ(places[5].left + places[5].width, 600);
    EXPECT_EQ(places[1].width, (600 - 50 - 23) / 6);
}

TEST(SearchFields, OnlyANumericNumberColumnRestrictsTheCharacters) {
    TStringConstantsForm texts;
    TDisplayColumn number(5, true, true, "", "Number", "Number");
    TDisplayColumn lastName(1, true, true, "", "Last Name", "Last Name");
    // Both conditions must hold: the column is the number column and the setting is "Numeric". In
    // the other cases, a null column included, the result is "[]", which leaves typing
    // unrestricted.
    EXPECT_EQ(SearchFieldValidChars(&number, "Numeric"), "[0..9,(,), ,-,+,.,#,*]");
    EXPECT_EQ(SearchFieldValidChars(&lastName, "Numeric"), "[]");
    EXPECT_EQ(SearchFieldValidChars(&number, "Alphanumeric"), "[]");
    EXPECT_EQ(SearchFieldValidChars(nullptr, "Numeric"), "[]");
}

TEST(MailLink, EncodedAndOnlyForOnePlainAddress) {
    EXPECT_EQ(MailtoLink("  jo.smith@example.com "), "mailto:jo.smith@example.com");
    // The @ of the address stays literal while the one in the subject becomes %40. Blanks, colons
    // and slashes of the subject are percent-encoded too, so the subject stays one value of the
    // link.
    EXPECT_EQ(MailtoLink("jo@example.com", "Call from 01234 @ 10:15 on 17/12/2026"),
              "mailto:jo@example.com?subject=Call%20from%2001234%20%40%2010%3A15%20on%2017%2F12%2F2026");
    // An apostrophe and a plus are legal in the local part of an address, so they are encoded and
    // not refused.
    EXPECT_EQ(MailtoLink("o'neil+desk@example.com"), "mailto:o%27neil%2Bdesk@example.com");
    // Input that is not exactly one plain address gives an empty link, even with a subject
    // supplied. That covers missing or doubled parts, address lists, angle brackets, inner blanks,
    // line breaks, and the ? and & that would begin further fields of a mailto link.
    for (const char* unsafe : {"", "jo", "@example.com", "jo@", "jo@a@b", "jo@example.com?cc=x@evil.test",
                               "jo@example.com&body=x", "jo smith@example.com", "jo@example.com\r\nBcc: x@y",
                               "a@b.com,c@d.com", "a@b.com;c@d.com", "<a@b.com>"})
        EXPECT_EQ(MailtoLink(unsafe, "subject"), "") << unsafe;
}

// The main window with a small directory in its three panels.
TEST_F(DirectoryPanelsTest, BusyLampColumnsAndTheirLetters) {
    TDirectoryPanel& blf = panel(0);
    // A list 400 pixels wide and four lines high.
    form->BusyLampList->setFixedSize(
        400 + form->BusyLampList->width() - form->BusyLampList->viewport()->width(),
        4 * 16 + form->BusyLampList->height() - form->BusyLampList->viewport()->height());
    // Runs the pending resize and layout events, so that the viewport sizes read next belong to
    // the new list size.
    QApplication::processEvents();
    settings().InternalExtensionsColumnWidth = -1;
    // Until the operator sets a width, the columns follow the list's width.
    for (int listWidth : {2400, 1600}) {
        // The widget is wider than its viewport by the frame and any scroll bar. Adding that
        // difference makes the viewport itself listWidth pixels wide, which is the width the
        // columns divide.
        form->BusyLampList->setFixedWidth(listWidth + form->BusyLampList->width() -
                                          form->BusyLampList->viewport()->width());
        QApplication::processEvents();
        form->SetupIntExtColumns();
        EXPECT_EQ(form->BusyLampList->gridSize().width(), listWidth / 4);
        // SetupIntExtColumns must not write the computed width back. A stored 600 from the first
        // round would count as the operator's choice and freeze the columns at 600 in the second.
        EXPECT_EQ(settings().InternalExtensionsColumnWidth, -1) << "nothing stored";
    }
    form->BusyLampList->setFixedWidth(400 + form->BusyLampList->width() -
                                      form->BusyLampList->viewport()->width());
    QApplication::processEvents();
    // From here a stored width is in force: four columns of 100 fit the 400 pixels, and with four
    // rows each the letters match those of the header tests above.
    settings().InternalExtensionsColumnWidth = 100; // as the operator sets it
    form->SetupIntExtColumns();
    fillAll();
    form->RefreshColumnHeaders();
    ASSERT_GE(blf.Header->sectionCount(), 3);
    EXPECT_EQ(blf.Header->section(0).text, "A - C");
    EXPECT_EQ(blf.Header->section(1).text, "D - G");
    EXPECT_EQ(blf.Header->section(2).text, "H");
    EXPECT_EQ(blf.Header->sectionWidth(0), 100);
    // Wider columns for the picture of the panel.
    form->BusyLampList->setFixedSize(560, 6 * 16 + 18);
    settings().InternalExtensionsColumnWidth = 180;
    form->SetupIntExtColumns();
    form->RefreshColumnHeaders();
    QApplication::processEvents();
    // The end letter depends on how many rows fit the new height, so just the start of the range
    // is compared.
    EXPECT_EQ(blf.Header->section(0).text.substr(0, 4), "A - ");
    // The picture: a window wide enough for the three columns, the panel no taller than its rows.
    form->resize(1500, form->height());
    blf.Panel->setMaximumHeight(blf.Panel->sizeHint().height());
    QApplication::processEvents();
    saveScreenshot(*blf.Panel, "busy_lamp_panel");
}

TEST_F(DirectoryPanelsTest, SwitchingPanelsAndTheSearchFields) {
    fillAll();
    EXPECT_TRUE(panel(0).Panel->isVisible());
    form->InternalExtensionsLabelClick();
    EXPECT_TRUE(panel(1).Panel->isVisible());
    EXPECT_FALSE(panel(0).Panel->isVisible());
    EXPECT_TRUE(panel(1).Label->pressed());
    EXPECT_EQ(settings().LastActiveContactWindow, strINTERNAL_DIRECTORY);
    // A marker value: a second click that stored the panel name again would overwrite it.
    settings().LastActiveContactWindow = "unchanged";
    form->InternalExtensionsLabelClick();
    EXPECT_EQ(settings().LastActiveContactWindow, "unchanged") << "the pressed label does nothing";

    TDirectoryPanel& internal = panel(1);
    EXPECT_TRUE(internal.SearchEdits[0]->isVisible());
    EXPECT_TRUE(internal.SearchEdits[2]->isVisible());
    EXPECT_FALSE(internal.SearchEdits[3]->isVisible()) << "three search fields";
    // QRect::right() is left + width - 1, hence the + 1 to get the edge. The last visible field
    // must end flush with the base panel, as in the layout test.
    EXPECT_EQ(internal.SearchEdits[2]->geometry().right() + 1, internal.SearchBasePanel->width());
    EXPECT_EQ(platform::ui::fromQt(internal.SearchLabels[0]->text()), "Last Name");
    EXPECT_EQ(internal.SearchEdits[2]->validChars(), "[0..9,(,), ,-,+,.,#,*]") << "the Number field";
    EXPECT_EQ(internal.SearchEdits[0]->validChars(), "[]");

    // A disabled widget takes no key events, so the fields are enabled before typing is simulated.
    for (TFilterAlignEdit* edit : internal.SearchEdits)
        edit->setEnabled(true);
    std::vector<WindowEdit> searched;
    // Replaces the search with a recorder, which notes the field that started it and leaves the
    // list alone.
    form->PerformSearch = [&](bool, WindowList list, WindowEdit edit) {
        EXPECT_EQ(list, WindowList::InternalDirectoryListBox);
        searched.push_back(edit);
    };
    internal.SearchEdits[1]->setText("Bo");
    // Setting the text above may itself start a search; dropping the records leaves just those
    // caused by the typing.
    searched.clear();
    QTest::keyClicks(internal.SearchEdits[2], "20+x1");
    EXPECT_EQ(platform::ui::fromQt(internal.SearchEdits[2]->text()), "201") << "no + and no letters";
    EXPECT_EQ(platform::ui::fromQt(internal.SearchEdits[1]->text()), "") << "the other fields are emptied";
    // Five keys are sent but three characters are accepted, so three searches are expected, all
    // from the third field. A refused key starts none.
    EXPECT_EQ(searched, (std::vector<WindowEdit>(3, WindowEdit::InternalSearch3)))
        << "emptying the other fields starts no search of theirs";
    internal.List->setItemIndex(2);
    saveScreenshot(*internal.Panel, "internal_directory_panel");

    form->ExternalExtensionsLabelClick();
    EXPECT_EQ(settings().LastActiveContactWindow, strEXTERNAL_DIRECTORY);
    saveScreenshot(*panel(2).Panel, "external_directory_panel");
}

TEST_F(DirectoryPanelsTest, AHeaderClickSortsByItsColumnAndMarksIt) {
    fillAll();
    form->InternalExtensionsLabelClick();
    TDirectoryPanel& internal = panel(1);
    const TDisplayColumnList& columns = settings().InternalColumns;
    // Header section 0 belongs to no display column, so the column at index i sits in section i +
    // 1. The -1 survives if no column has number 5, and the assertion then stops the test.
    int numberSection = -1;
    for (int i = 0; i < columns.Count(); ++i)
        if (columns.Items(i)->ColumnNumber == 5)
            numberSection = i + 1;
    ASSERT_GT(numberSection, 0) << "the internal directory shows the number";
    form->IntExtHeaderClick(1, numberSection);
    EXPECT_EQ(views().ShownIn(WindowList::InternalDirectoryListBox).SortColumn, 5);
    EXPECT_EQ(internal.Header->sortMarker(), numberSection);
    // The loop starts at 1 to pass over section 0. Sections without the marker must hold -1, so
    // that a marker from an earlier sort cannot remain.
    for (int s = 1; s < internal.Header->sectionCount(); ++s)
        EXPECT_EQ(internal.Header->section(s).imageIndex, s == numberSection ? kSortMarkerPicture : -1)
            << "section " << s << ": the marker picture on the sorted column only";
    ASSERT_TRUE(internal.Header->images);
    EXPECT_FALSE(internal.Header->images(kSortMarkerPicture).isNull());
    saveScreenshot(*internal.Header, "internal_directory_header_sorted");
    const TLineList& lines = context->InternalDirectoryListBox;
    ASSERT_EQ(lines.Count(), 10);
    // The first and last lines show an ascending order by number, from 2001 to 2010.
    EXPECT_EQ(DisplayObjectOfLine(lines.Line(0))->GetNumber(), "2001");
    EXPECT_EQ(DisplayObjectOfLine(lines.Line(9))->GetNumber(), "2010");
}

TEST_F(DirectoryPanelsTest, TheMailLinkTakesTheEntrysAddressAndTheCallerInItsSubject) {
    fillAll();
    std::vector<std::string> opened;
    // Takes the place of opening the link, so no mail program starts; returning true reports
    // success to the action.
    form->OpenUrl = [&opened](const std::string& link) {
        opened.push_back(link);
        return true;
    };
    form->ExternalExtensionsLabelClick();
    form->ExternalNumbersList->setItemIndex(1); // Northwind, Mia
    const TDisplayObject* entry =
        dynamic_cast<TDisplayObject*>(DisplayObjectOfLine(context->ExternalNumbersList.Line(1)));
    ASSERT_NE(entry, nullptr);
    // Sets the tag anew on each run, because the action removes it when it executes.
    const auto tagged = [&] {
        form->ActionOf(WindowAction::ContactsSendEMailAction)
            ->setTag(static_cast<TCustomDisplayObject*>(const_cast<TDisplayObject*>(entry)));
        form->ContactsSendEMailActionExecute();
    };
    tagged();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "mailto:Mia.Northwind@example.com") << "no call selected: no subject";
    EXPECT_FALSE(form->ActionOf(WindowAction::ContactsSendEMailAction)->tag().has_value())
        << "the tag is taken";

    // The call stays owned by this test while its line moves into the list. Both carry id 77, and
    // the line is linked to the call through a raw pointer, so the call must outlive the line.
    auto call = std::make_unique<TCallObject>();
    call->IPCallID = 77;
    call->CLI = "01234";
    auto line = std::make_unique<TCallDisplayObject>();
    line->IPCallID = 77;
    line->Link(call.get());
    GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));
    form->CurrentCallList->setItemIndex(0);
    tagged();
    ASSERT_EQ(opened.size(), 2u);
    // The time and date in the subject change from run to run, so the fixed start is compared and
    // the encoded " on " between them is looked for separately.
    const std::string prefix = "mailto:Mia.Northwind@example.com?subject=Call%20from%2001234%20%40%20";
    EXPECT_EQ(opened[1].substr(0, prefix.size()), prefix);
    EXPECT_NE(opened[1].find("%20on%20"), std::string::npos) << opened[1];
    // Removes the line before the call it is linked to is destroyed at the end of the test.
    context->CurrentCallList.Clear();
}

TEST_F(DirectoryPanelsTest, DeleteNumberOnlyOnTheExternalListAndOnlyAfterYes) {
    fillAll();
    form->InternalExtensionsLabelClick();
    form->InternalDirectoryListBox->setItemIndex(0);
    form->ContactsDeleteNumberActionExecute();
    EXPECT_TRUE(answers.asked().empty()) << "the internal list's selection is not used";

    form->ExternalNumbersList->setItemIndex(0);
    // Answers are queued before the action runs, since the dialog takes its answer while the
    // action executes.
    answers.push(platform::ui::ModalResult::No);
    form->ContactsDeleteNumberActionExecute();
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].caption, "Delete Number");
    EXPECT_EQ(answers.asked()[0].text, strIF_YOU_DELETE_CONTACT_NUMBER_WILL_NO_LONGER_EXIST + "\r\r" +
                                           strSURE_YOU_WANT_TO_DELETE_CONTACT_NUMBER + "\r\r");
    // Two dialogs follow: Yes confirms the deletion, Ok closes the message that it could not be
    // sent. With the earlier No, that makes three dialogs asked.
    answers.push(platform::ui::ModalResult::Yes);
    answers.push(platform::ui::ModalResult::Ok);
    form->ContactsDeleteNumberActionExecute();
    ASSERT_EQ(answers.asked().size(), 3u);
    EXPECT_EQ(answers.asked()[2].text, "Unable to send contact amendments to QDX Server.") << "not connected";
    // A request that was not sent must leave no pending id behind, as no reply would ever clear
    // it.
    EXPECT_TRUE(context->G_InvokeIDs->DeleteContactNumbers.empty());

    // Adding to the busy lamps always asks about the internal list's selection.
    answers.push(platform::ui::ModalResult::No);
    form->ContactsAddRemoveBLFActionExecute(WindowAction::ContactsAddNumberToBLFAction);
    ASSERT_EQ(answers.asked().size(), 4u);
    EXPECT_EQ(answers.asked()[3].caption, "Add Number To BLF");
    EXPECT_EQ(answers.asked()[3].text, "Are you sure you want to add this number to the BLF?");
}

TEST_F(DirectoryPanelsTest, TheDirectoryPopupFitsTheListItOpensOver) {
    fillAll();
    // Internal additions are on and external ones off, so the add action's visibility tells which
    // list the pop-up was prepared for.
    settings().AllowCallParking = true;
    settings().AllowContactAmendments = true;
    settings().AllowInternalContactAdditions = true;
    settings().AllowExternalContactAdditions = false;
    const char* callItems[] = {"Answer2", "ParkCall3", "Hold2", "TransferToVoicemail1",
                               "Campon2", "Status1",   "Page2", "PersonalCallParkPopupMenuItem",
                               "N7"};
    form->BLFPopupActionBarExPopup(WindowList::ExternalNumbersList);
    for (const char* name : callItems)
        EXPECT_FALSE(form->PopupMenuItem(name)->isVisible()) << name;
    EXPECT_FALSE(form->ActionVisible(WindowAction::ContactsAddContactAction)) << "no external additions";
    form->BLFPopupActionBarExPopup(WindowList::BusyLampList);
    for (const char* name : callItems)
        EXPECT_TRUE(form->PopupMenuItem(name)->isVisible()) << name;
    EXPECT_TRUE(form->ActionVisible(WindowAction::ContactsAddContactAction));
    EXPECT_TRUE(form->PopupMenuItem("N9")->isVisible());

    // A right click selects the line under the mouse before the menu opens.
    form->BusyLampList->setItemIndex(-1);
    // The rectangle is in viewport coordinates. The event needs its centre both in those, to find
    // the line, and in global ones, to place the menu. The selection was cleared above, so index 2
    // can come from the click alone.
    const QRect third = form->BusyLampList->itemRect(2);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, third.center(),
                           form->BusyLampList->viewport()->mapToGlobal(third.center()));
    QApplication::sendEvent(form->BusyLampList->viewport(), &menu);
    QApplication::processEvents();
    EXPECT_EQ(form->BusyLampList->itemIndex(), 2);
    EXPECT_TRUE(form->BLFPopupActionBarEx->isVisible());
    form->BLFPopupActionBarEx->close();
}

TEST_F(DirectoryPanelsTest, TypingInASearchFieldFindsTheNearestEntry) {
    // Smith is added to the view before the panels are filled, which makes eleven lines: numbers
    // 2001 to 2010 plus 2011.
    TDisplayObject* smith = person("C10", "Sam", "Smith", "2011", 1);
    views().InternalView.AddDisplayObject(smith);
    fillAll();
    form->InternalExtensionsLabelClick();
    TDirectoryPanel& internal = panel(1);
    for (TFilterAlignEdit* edit : internal.SearchEdits)
        edit->setEnabled(true);
    const TLineList& lines = context->InternalDirectoryListBox;
    // Returns null when nothing is selected (index -1) or the index lies past the lines, so a
    // search without a hit fails the check and does not read outside the list.
    const auto selected = [&]() -> const TCustomDisplayObject* {
        const int at = form->InternalDirectoryListBox->itemIndex();
        return at >= 0 && at < lines.Count() ? DisplayObjectOfLine(lines.Line(at)) : nullptr;
    };
    QTest::keyClicks(internal.SearchEdits[0], "Smi"); // Last Name
    EXPECT_EQ(selected(), smith);

    // A field of another column sorts the list by that column first.
    QTest::keyClicks(internal.SearchEdits[1], "Id"); // First Name
    // Column 0 is the first name. After sorting by it Ann comes first, and "Id" then selects Ida
    // in that new order.
    EXPECT_EQ(views().ShownIn(WindowList::InternalDirectoryListBox).SortColumn, 0);
    ASSERT_EQ(lines.Count(), 11);
    EXPECT_EQ(
        dynamic_cast<const TDisplayObject*>(DisplayObjectOfLine(lines.Line(0)))->Text(DisplayText::FirstName),
        "Ann");
    ASSERT_NE(selected(), nullptr);
    EXPECT_EQ(dynamic_cast<const TDisplayObject*>(selected())->Text(DisplayText::FirstName), "Ida");

    // With the filter search on, the search thread leaves only the lines that match.
    internal.FilterSearchAction->setCheckable(true);
    // A QAction has to be checkable for its checked state to count, so the order of these two
    // calls matters.
    internal.FilterSearchAction->setChecked(true);
    QTest::keyClicks(internal.SearchEdits[2], "201"); // Number
    // The lines change when the search thread has finished, so the test polls. "201" is found in
    // 2010 and 2011 but not in 2001 to 2009, which leaves two lines.
    ASSERT_TRUE(until([&] { return lines.Count() == 2; })) << lines.Count();
    EXPECT_EQ(DisplayObjectOfLine(lines.Line(0))->GetNumber(), "2010");
    EXPECT_EQ(DisplayObjectOfLine(lines.Line(1))->GetNumber(), "2011");
    const auto lastNames = [&] {
        std::vector<std::string> names;
        for (int i = 0; i < lines.Count(); ++i)
            names.emplace_back(dynamic_cast<const TDisplayObject*>(DisplayObjectOfLine(lines.Line(i)))
                                   ->Text(DisplayText::LastName));
        return names;
    };
    QTest::keyClicks(internal.SearchEdits[0], "H"); // Last Name
    // Waits for the names and not for the count: two lines are shown before and after this search,
    // so a wait for the count would succeed at once on the old lines.
    EXPECT_TRUE(until([&] {
        return lastNames() == std::vector<std::string>{"Hall", "Hunt"};
    })) << lines.Count();
}

// The sub-menu is built at start; a rebuild replaces it. Each time the current-call pop-up opens
// it names the caller and hands the caller's entry to its actions.
TEST_F(DirectoryPanelsTest, TheRetrievedCallOptionsNameTheCallerAndCarryTheirEntry) {
    fillAll();
    ASSERT_NE(context->G_OperatorOBJ, nullptr);
    context->G_OperatorOBJ->SetInternalDeviceDigits(4);
    form->CreateContactCallMenuItems();
    QMenu* popup = form->CurrentCallList->findChild<QMenu*>("CurrentCallListPopupMenu");
    ASSERT_NE(popup, nullptr);
    // Fetched after the rebuild, because a pointer taken earlier would refer to the sub-menu that
    // the rebuild freed.
    QMenu* options = form->RetrievedCallOptionsMenu();
    ASSERT_NE(options, nullptr);
    // Counts the pop-up's entries that open a sub-menu of this name, adding 1 for each match; a
    // rebuild that appended without removing would give 2.
    int copies = 0;
    for (QAction* item : popup->actions())
        copies += item->menu() != nullptr && item->menu()->objectName() == "RetrievedCallOptions";
    EXPECT_EQ(copies, 1) << "the rebuild freed the first sub-menu";
    EXPECT_EQ(popup->actions().back(), options->menuAction()) << "appended to the pop-up";
    const QList<QAction*> items = options->actions();
    ASSERT_EQ(items.size(), 4);
    ASSERT_NE(items[0]->menu(), nullptr);
    EXPECT_EQ(items[0]->menu()->title(), "Status");
    const QList<QAction*> status = items[0]->menu()->actions();
    ASSERT_EQ(status.size(), 3);
    EXPECT_EQ(status[0], form->ActionOf(WindowAction::StatusCallsAction));
    EXPECT_EQ(status[2], form->ActionOf(WindowAction::StatusPresenceAction));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2], form->ActionOf(WindowAction::ContactsViewAlternateNumbersAction));
    EXPECT_EQ(items[3], form->ActionOf(WindowAction::ContactsViewMeetingsAction));

    auto call = std::make_unique<TCallObject>();
    call->IPCallID = 78;
    call->CLI = "01234";
    call->CallForExt = "2002"; // Bob Baker
    call->CallStatus = kCallStatusConnected;
    auto line = std::make_unique<TCallDisplayObject>();
    line->IPCallID = 78;
    line->Link(call.get());
    GP_CLAddNewCall(WindowList::CurrentCallList, std::move(line));
    form->CurrentCallList->setItemIndex(0);
    // Emitting the signal runs the preparation done on opening without showing the pop-up, which
    // would need to be closed again.
    emit popup->aboutToShow();
    EXPECT_EQ(platform::ui::fromQt(options->title()), "Retrieved Call Options - Baker Bob (2002)");
    EXPECT_TRUE(options->menuAction()->isVisible());
    TContactDetails* baker = contacts().FindContactByNumber("2002");
    ASSERT_NE(baker, nullptr);
    // The pointer form of any_cast gives null unless the tag holds exactly a TObject*, so this
    // checks the stored type as well as the presence of a tag.
    const auto* carried = std::any_cast<TObject*>(&form->ActionOf(WindowAction::StatusCallsAction)->tag());
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(*carried, baker->FindNumberDisplay("2002"));
    // The e-mail action takes the caller's entry out of its tag.
    std::vector<std::string> opened;
    form->OpenUrl = [&opened](const std::string& link) {
        opened.push_back(link);
        return true;
    };
    // No tag is set here by the test: the entry comes from the opening of the pop-up, which tagged
    // this action too.
    form->ContactsSendEMailActionExecute();
    ASSERT_EQ(opened.size(), 1u);
    // Cuts the link at the question mark, since the subject after it holds the changing time.
    EXPECT_EQ(opened[0].substr(0, opened[0].find('?')), "mailto:Bob.Baker@example.com");
    EXPECT_FALSE(form->ActionOf(WindowAction::ContactsSendEMailAction)->tag().has_value());

    // A number no contact owns: the number alone, no entry; the only, connected call may be
    // consulted and transferred.
    call->CallForExt = "5550";
    // The line in the list is linked to this same call, so the new extension shows at the next
    // opening without adding a line.
    emit popup->aboutToShow();
    EXPECT_EQ(platform::ui::fromQt(options->title()), "Retrieved Call Options - 5550");
    // The earlier opening left Baker's entry in this tag. It has to be cleared, or the status
    // action would still act on the previous caller.
    EXPECT_FALSE(form->ActionOf(WindowAction::StatusCallsAction)->tag().has_value());
    EXPECT_TRUE(form->ActionEnabled(WindowAction::CallControlConsultAction));
    EXPECT_TRUE(form->ActionEnabled(WindowAction::BlindTransferAction));

    form->CurrentCallList->setItemIndex(-1);
    emit popup->aboutToShow();
    EXPECT_FALSE(options->menuAction()->isVisible()) << "no call selected";
    context->CurrentCallList.Clear();
}

// With "Selected Section Colour Change" on, the caption of the list or search field that has the
// focus takes "Selected Section Font Colour", and gets its own colour back when the focus leaves.
TEST_F(DirectoryPanelsTest, TheFocusedControlsCaptionTakesTheSelectedSectionColour) {
    fillAll();
    settings().SelectedSectionColourChange = true;
    settings().SelectedSectionFontColour = 0x0000FF;
    // The setting holds a colour number; converting it the same way as the window's other colours
    // allows a comparison with the palette.
    const QColor selected = platform::ui::toQColor(0x0000FF);
    form->InternalExtensionsLabelClick();
    TDirectoryPanel& internal = panel(1);
    internal.SearchEdits[0]->setEnabled(true);
    // A control outside the cases below, used to take the focus away from the one being tested.
    QWidget* elsewhere = form->findChild<QWidget*>("InternalDialingBox");
    auto text = [](const QWidget* w) { return w->palette().color(QPalette::WindowText); };
    const std::pair<QWidget*, QWidget*> cases[] = {
        {internal.List, internal.Header},
        {internal.SearchEdits[0], internal.SearchLabels[0]},
        {form->ParkedDevicesList, form->findChild<QWidget*>("LastParkedLabel")},
        {form->HoldQueueList, form->findChild<QWidget*>("HeldCallsHeaderControl")},
    };
    for (const auto& [control, caption] : cases) {
        SCOPED_TRACE(platform::ui::fromQt(control->objectName()));
        ASSERT_NE(caption, nullptr);
        const QColor own = text(caption);
        // If the caption already had the selected colour, the checks below could not tell a change
        // from none.
        ASSERT_NE(own, selected);
        // A fatal assertion inside activate() leaves just that helper. The wrapper ends the test
        // too, so no colours are compared when the focus did not move.
        ASSERT_NO_FATAL_FAILURE(activate(control));
        EXPECT_EQ(text(caption), selected);
        ASSERT_NO_FATAL_FAILURE(activate(elsewhere));
        EXPECT_EQ(text(caption), own);
    }
    settings().SelectedSectionColourChange = false;
    // The last case in the loop left the focus elsewhere, so this is a real focus change, and the
    // header must keep its colour.
    ASSERT_NO_FATAL_FAILURE(activate(internal.List));
    EXPECT_NE(text(internal.Header), selected) << "the setting off";
}

} // namespace
} // namespace console::testing
