// The settings dialog's checks and the applying: what is refused, what changes, and what the
// main window is asked to redraw.
#include <fstream>

#include "console/dialogs/settings_validate.h"
#include "console/model/park_devices.h"
#include "settings_fixture.h"

namespace console::testing {
namespace {

using platform::ui::fromQt;
using platform::ui::toQt;

// Edits the dialog as an operator would, presses Apply or OK, and then looks at the settings, the
// message boxes and the calls recorded for the main window. Checking comes before applying: a
// refusal shows one message, brings up the page at fault with the focus on the control to correct,
// and leaves the edits unapplied. The settings, columns and recorded calls outlive the form, so
// tests that loop over cases clear or restore what the next pass relies on and destroy the form
// each time.
class SettingsApplyTest : public SettingsDialogTest {
protected:
    // The flags are set first so that the dialog opens for a supervisor who is logged in. Callers
    // wrap this in ASSERT_NO_FATAL_FAILURE, because a fatal assertion in a helper leaves only the
    // helper and not the test.
    void openAsSupervisor() {
        agent.loggedIn = agent.supervisor = true;
        ASSERT_NO_FATAL_FAILURE(open());
    }
    // HeaderRows runs parallel to the rows of the grid, so a position in it is a grid row. The
    // result is -1 for a column that has no row.
    int headerRow(const char* name) {
        const auto at = std::find(form->HeaderRows.begin(), form->HeaderRows.end(), column(name));
        return at == form->HeaderRows.end() ? -1 : static_cast<int>(at - form->HeaderRows.begin());
    }
    // Sets the item in column 1, which holds the display text, without opening a cell editor.
    // ASSERT_GE keeps a row of -1 from reaching item(), which would return null for it.
    void typeHeader(const char* name, const char* text) {
        const int r = headerRow(name);
        ASSERT_GE(r, 0) << name;
        form->ColHdrsStringGrid->item(r, 1)->setText(toQt(text));
    }
};

TEST_F(SettingsApplyTest, AutoDialNeedsADelay) {
    // Set before the dialog opens, so that the delay bar loads 0 and ticking auto dial is enough
    // to make the refused pair.
    settings().DialDelay = 0;
    ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
    form->AutoDialCheckBox->click();
    ASSERT_TRUE(form->AutoDialCheckBox->isChecked());
    // Apply is pressed from another page, so that the jump back to the General page can be seen.
    showPage(form->TonesTabSheet);
    click(form->ApplyBtn);
    EXPECT_EQ(askedTexts(), (std::vector<std::string>{"You cannot have an auto dial delay of 0 seconds."}));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->GeneralTabSheet);
    EXPECT_EQ(form->focusWidget(), form->DialDelayBar);
    EXPECT_FALSE(settings().AutoDial);
    // The refused edit is still pending, so Apply has to stay available for a second try.
    EXPECT_TRUE(form->ApplyBtn->isEnabled());
    // Without auto dial the fast end is fine.
    form->AutoDialCheckBox->click();
    click(form->ApplyBtn);
    // Still the one box from the refusal above: the second Apply asked nothing.
    EXPECT_EQ(boxes_.asked().size(), 1u);
    EXPECT_FALSE(form->ApplyBtn->isEnabled());
    EXPECT_EQ(settings().DialDelay, 0);
}

// In the header grid Enter is "OK" and Escape "Cancel".
TEST_F(SettingsApplyTest, HeaderGridKeysCloseTheDialog) {
    settings().AllowColumnNameChange = true;
    struct Case {
        Qt::Key key;
        int result;
        bool applied;
    };
    for (const Case& c :
         {Case{Qt::Key_Return, QDialog::Accepted, true}, Case{Qt::Key_Escape, QDialog::Rejected, false}}) {
        SCOPED_TRACE(c.key);
        // Takes back the rename that the pass before may have applied: Return leaves Mail in the
        // column, and the Escape pass has to start from Email.
        column("Email")->DisplayName = "Email";
        ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
        showPage(form->FieldHeadersTabSheet);
        ASSERT_NO_FATAL_FAILURE(typeHeader("Email", "Mail"));
        // The key goes to the grid and not to a button, so the grid itself has to turn it into OK
        // or Cancel.
        QTest::keyClick(form->ColHdrsStringGrid, c.key);
        EXPECT_EQ(form->result(), c.result);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(column("Email")->DisplayName, c.applied ? "Mail" : "Email");
        form.reset();
    }
}

// The loaded state is one the checks refuse, so a close without a message proves that OK skips
// them when nothing was edited. The main window is not asked to redraw either.
TEST_F(SettingsApplyTest, OkWithoutChangesClosesWithoutChecking) {
    settings().AutoDial = true;
    settings().DialDelay = 0; // would be refused by the checks
    ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
    click(form->OkBtn);
    EXPECT_TRUE(boxes_.asked().empty());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(console.calls.empty());
}

TEST_F(SettingsApplyTest, EveryViewMustDisplayAColumn) {
    struct Case {
        // Pointers to members let one loop serve pages of two shapes: a search page keeps its
        // lists and its tab together in TSearchPage, while the alternate numbers are a plain
        // TListPair whose tab belongs to the form. Each case sets one of the two and leaves the
        // other null.
        TListPair TOperatorSettingsForm::*pair;
        TSearchPage TOperatorSettingsForm::*page;
        const char* message;
    };
    const Case cases[] = {{nullptr, &TOperatorSettingsForm::BusyLamp,
                           "You must display at least one item\rof busy lamp information."},
                          {nullptr, &TOperatorSettingsForm::External,
                           "You must display at least one item\rof external contact information."},
                          {&TOperatorSettingsForm::Alternate, nullptr,
                           "You must display at least one item\rof alternate numbers information."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
        // The member that is set decides where the lists and the tab come from; the null one must
        // not be applied to the form.
        TListPair& pair = c.pair ? form.get()->*c.pair : (form.get()->*c.page).Lists;
        QWidget* page = c.pair ? form->AlternateNumbersTabSheet : (form.get()->*c.page).Page;
        showPage(page);
        click(pair.RemoveAll);
        showPage(form->GeneralTabSheet);
        click(form->OkBtn);
        ASSERT_EQ(askedTexts(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(form->PageControl1->currentWidget(), page);
        EXPECT_EQ(form->focusWidget(), pair.Available);
        // With nothing left in the displayed list, the focus goes to the available columns with
        // the first one chosen, so that Add can be pressed at once.
        EXPECT_EQ(pair.Available->itemIndex(), 0);
        EXPECT_TRUE(form->isVisible());
        // QDialog::Rejected is 0 as well, so the visible window is what tells a refused OK from a
        // cancelled dialog.
        EXPECT_EQ(form->result(), 0);
        boxes_.clear();
        form.reset();
    }
}

TEST_F(SettingsApplyTest, ASearchColumnMayBeUsedOnceAmongTheEnabledFields) {
    // With three fields enabled the third search box takes part in the check; with fewer its
    // duplicate would be ignored.
    settings().NoOfInternalSearchFields = "3";
    ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
    showPage(form->InternalDirectoryTabSheet);
    ASSERT_NO_FATAL_FAILURE(choose(form->Internal.Search[0], "Last Name"));
    // The first and third box now name the same column. The refusal puts the focus on the later of
    // the two, Search[2].
    ASSERT_NO_FATAL_FAILURE(choose(form->Internal.Search[2], "Last Name"));
    showPage(form->GeneralTabSheet);
    click(form->ApplyBtn);
    EXPECT_EQ(askedTexts(),
              (std::vector<std::string>{"You have already used the \"Last Name\" search field."}));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->InternalDirectoryTabSheet);
    EXPECT_EQ(form->focusWidget(), form->Internal.Search[2]);
    // The sorts are one ahead of the boxes: Search[0] is stored in InternalSorts[1] and Search[2]
    // in InternalSorts[3].
    EXPECT_EQ(settings().InternalSorts[3], column("Department")); // nothing applied
    // With one field enabled the others are not examined.
    ASSERT_NO_FATAL_FAILURE(choose(form->Internal.NoOfFields, "1"));
    click(form->ApplyBtn);
    // The count stays at the one box from the first Apply, so the same duplicate was accepted this
    // time.
    EXPECT_EQ(boxes_.asked().size(), 1u);
    EXPECT_EQ(settings().InternalSorts[1], column("Last Name"));
    EXPECT_EQ(settings().InternalSorts[3], column("Last Name")); // disabled fields are stored too
    EXPECT_EQ(settings().NoOfInternalSearchFields, "1");
}

TEST_F(SettingsApplyTest, HeaderTextsMustBeGivenOwnAndUnique) {
    settings().AllowColumnNameChange = true;
    struct Case {
        std::vector<std::pair<const char*, const char*>> typed;
        const char* message; // none: applied
        // The column whose grid row the refusal selects; null where a case does not check the row.
        const char* currentRow;
    };
    // A default text belongs to its own column: Company is refused for Department but accepted for
    // Company. The comparison ignores case and outer blanks, so "  mobile " counts as the default
    // text Mobile, and Dept clashes with dept. For that clash the row selected is Department,
    // although Email was typed last.
    const Case cases[] = {
        {{{"Department", "Company"}},
         "You cannot use default field header text.\rPlease enter another field header display text.",
         "Department"},
        {{{"Department", "  mobile "}},
         "You cannot use default field header text.\rPlease enter another field header display text.",
         "Department"},
        {{{"Company", "Company"}}, nullptr, nullptr},
        {{{"Department", "Dept"}, {"Email", "dept"}},
         "Field header display text must be unique.\rPlease enter display text that is not in use.",
         "Department"},
        {{{"Email", "  "}}, "You must specify a field header display name.", nullptr},
    };
    // Company shows another text, so that giving it its own name is a change.
    column("Company")->DisplayName = "Firm";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.front().second);
        ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
        for (const auto& [name, text] : c.typed)
            ASSERT_NO_FATAL_FAILURE(typeHeader(name, text));
        click(form->ApplyBtn);
        if (!c.message) {
            EXPECT_TRUE(boxes_.asked().empty());
            EXPECT_FALSE(form->ApplyBtn->isEnabled());
        } else {
            EXPECT_EQ(askedTexts(), (std::vector<std::string>{c.message}));
            EXPECT_TRUE(form->ApplyBtn->isEnabled());
            // None of the texts typed in a refused case is applied, not even one that is
            // acceptable by itself, such as Dept for Department beside a clashing Email.
            for (const auto& [name, text] : c.typed)
                EXPECT_EQ(column(name)->DisplayName, name);
        }
        if (c.currentRow) {
            EXPECT_EQ(form->PageControl1->currentWidget(), form->FieldHeadersTabSheet);
            EXPECT_EQ(form->ColHdrsStringGrid->currentRow(), headerRow(c.currentRow));
            EXPECT_EQ(form->ColHdrsStringGrid->currentColumn(), 1);
            EXPECT_EQ(form->focusWidget(), form->ColHdrsStringGrid);
        }
        boxes_.clear();
        // The next pass loads the grid from the columns again, so refused text does not carry
        // over.
        form.reset();
    }
}

TEST_F(SettingsApplyTest, WaveFileNamesAreCheckedWithoutOpeningTheFile) {
    // The content is no wave data on purpose: the file still has to pass as Ok, because the name
    // and its existence are what count.
    std::ofstream(root / "RING.WAV") << "not even a wave";
    // A folder with the right ending shows that an existing path is not enough; it has to be a
    // file.
    std::filesystem::create_directories(root / "folder.wav");
    struct Case {
        std::string text;
        TWaveFileCheck result;
    };
    // The ending is judged before existence: ring.mp3 does not exist, yet it is NotWaveFile and
    // not Missing. Only the last part of the path counts, so ring inside folder.wav fails too.
    // Case does not matter, and the blanks around RING.WAV are trimmed off.
    const Case cases[] = {{"   ", TWaveFileCheck::Empty},
                          {(root / "ring.mp3").string(), TWaveFileCheck::NotWaveFile},
                          {(root / "folder.wav" / "ring").string(), TWaveFileCheck::NotWaveFile},
                          {" " + (root / "RING.WAV").string() + " ", TWaveFileCheck::Ok},
                          {(root / "other.wav").string(), TWaveFileCheck::Missing},
                          {(root / "folder.wav").string(), TWaveFileCheck::Missing}};
    for (const Case& c : cases)
        EXPECT_EQ(CheckWaveFile(c.text), c.result) << c.text;
}

// A refused wave file is found before anything is applied: the other edits stay unapplied.
TEST_F(SettingsApplyTest, RefusedWaveFileLeavesEverySettingAsItWas) {
    // The queued ring's file exists and passes, so the refusal has to come from the second file,
    // the one for the reverted ring.
    std::ofstream(root / "queued.wav") << "x";
    settings().AllowBrowseForWaveFile = true;
    settings().AllowColumnNameChange = true;
    settings().QueuedRingOn = true;
    settings().RevertedRingOn = true;
    settings().QueuedWaveFile = (root / "queued.wav").string();
    settings().RevertedWaveFile = (root / "missing.wav").string();
    ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
    // This and the two edits after it are valid by themselves, as the second OK shows by applying
    // them. They lie on other pages, so a check made page by page while applying would already
    // have stored some of them.
    form->AutoDialCheckBox->click();
    ASSERT_NO_FATAL_FAILURE(typeHeader("Department", "Dept"));
    // Writes through the model as a cell editor would on commit. The row is the column's place in
    // G_SecondarySortList, and cell 1 holds the name of the column to sort by next.
    form->SecondarySortGrid->model()->setData(
        form->SecondarySortGrid->model()->index(context.G_SecondarySortList->IndexOf(column("Department")),
                                                1),
        QStringLiteral("Company"), Qt::EditRole);
    click(form->OkBtn);
    EXPECT_EQ(askedTexts(), (std::vector<std::string>{"The wave file you have specified does not exist."}));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TonesTabSheet);
    EXPECT_EQ(form->focusWidget(), form->RevertedWaveFileEdit);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(settings().AutoDial);
    EXPECT_EQ(column("Department")->DisplayName, "Department");
    EXPECT_EQ(column("Department")->SecondaryColumn->Name, "Last Name");
    EXPECT_TRUE(console.calls.empty());
    // An edit whose ring box is not ticked is not examined.
    form->RevertedRingCheckBox->click();
    click(form->OkBtn);
    // Still the one box from the refusal, so the second OK passed without a question.
    EXPECT_EQ(boxes_.asked().size(), 1u);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(settings().AutoDial);
    EXPECT_FALSE(settings().RevertedRingOn);
    // The path keeps its value although no such file exists: switching the ring off skips the
    // check but does not clear the edit.
    EXPECT_EQ(settings().RevertedWaveFile, (root / "missing.wav").string());
    EXPECT_EQ(column("Department")->DisplayName, "Dept");
    EXPECT_EQ(column("Department")->SecondaryColumn->Name, "Company");
}

TEST_F(SettingsApplyTest, WaveFileMessagesNameTheFault) {
    settings().AllowBrowseForWaveFile = true;
    settings().QueuedRingOn = true;
    struct Case {
        std::string file;
        const char* message;
    };
    const Case cases[] = {{"", "You must specify a wave file."},
                          {"ring.mp3", "You have not specified a wave file."},
                          {"/nowhere/RING.WAV", "The wave file you have specified does not exist."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Stored before the dialog opens, so the bad path comes in by loading and not by typing;
        // it is checked all the same once something is applied.
        settings().QueuedWaveFile = c.file;
        ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
        // An edit that has nothing to do with the wave file gives Apply something to do. Its
        // setting staying false below shows that the refusal came first.
        form->NoTonesCheckBox->click();
        click(form->ApplyBtn);
        EXPECT_EQ(askedTexts(), (std::vector<std::string>{c.message}));
        EXPECT_EQ(form->focusWidget(), form->WaveFileEdit);
        EXPECT_FALSE(settings().NoTonesWhenUnavailable);
        boxes_.clear();
        form.reset();
    }
}

// Which directory lists the main window refills, rebuilds or repaints after an Apply.
TEST_F(SettingsApplyTest, DirectoriesAreRedrawnAsTheirChangesNeed) {
    settings().AllowColumnNameChange = true;
    struct Case {
        const char* what;
        std::function<void()> change;
        // The directory calls expected, compared in this order and with no others allowed.
        std::vector<std::string> calls;
    };
    // A new default order refills its list, a change of the busy lamp columns only repaints it,
    // and the Mobile header repaints both directories while the Email header calls for nothing.
    // Where one directory has two reasons the refill covers the repaint: in the last case the
    // internal list is only populated, and the external one, which has just the new header, is
    // repainted.
    const Case cases[] = {
        {"busy lamp default order",
         [this] { choose(form->BusyLamp.DefaultOrder, "First Name"); },
         {"PopulateBusyLampList"}},
        {"busy lamp columns",
         [this] {
             selectOnly(form->BusyLamp.Lists.Available, "Email");
             click(form->BusyLamp.Lists.Add);
         },
         {"RepaintList:BusyLampList"}},
        {"mobile header",
         [this] { typeHeader("Mobile", "Cell"); },
         {"RepaintList:InternalDirectoryListBox", "RepaintList:ExternalNumbersList"}},
        {"contact field header", [this] { typeHeader("Email", "E-mail"); }, {}},
        {"internal columns and default order",
         [this] {
             // Columns and order change together here: the column change needs the directory set
             // up again with its header, the order needs a refill, and each is asked for once.
             click(form->Internal.Lists.AddAll);
             choose(form->Internal.DefaultOrder, "Company");
         },
         {"PopulateInternalDirectoryList", "SetupInternalDirectory:header"}},
        {"mobile header and internal default order",
         [this] {
             // Portable and not Cell, because an earlier case has already applied Cell and
             // repeating it would be no change.
             typeHeader("Mobile", "Portable");
             choose(form->Internal.DefaultOrder, "First Name");
         },
         {"PopulateInternalDirectoryList", "RepaintList:ExternalNumbersList"}},
    };
    // The cases run one after another on the same columns and settings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
        // The change functions do not switch pages, so the two directory pages they work on are
        // shown beforehand.
        for (QWidget* page : {form->BusyLampTabSheet, form->InternalDirectoryTabSheet})
            showPage(page);
        c.change();
        click(form->ApplyBtn);
        EXPECT_TRUE(boxes_.asked().empty());
        EXPECT_EQ(console.directoryCalls(), c.calls);
        // Every Apply sets the sorts up and repaints both headers.
        for (const char* always : {"SetupBusyLampSort", "SetupExternalDirectorySort", "RefreshRoutingTagInfo",
                                   "SetFilterButtonStates", "RepaintHeader:InternalDirectoryListBox",
                                   "RepaintHeader:ExternalNumbersList"})
            EXPECT_EQ(std::count(console.calls.begin(), console.calls.end(), always), 1) << always;
        // The calls are recorded in the console, which outlives the form; without this the counts
        // of the next pass would be 2.
        console.calls.clear();
        form.reset();
    }
}

TEST_F(SettingsApplyTest, AppliedColumnsAndSortsReachTheSettings) {
    ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
    showPage(form->ExternalDirectoryTabSheet);
    // Up swaps the selected column with the one above it: Last Name, First Name, Number becomes
    // Last Name, Number, First Name.
    selectOnly(form->External.Lists.Displayed, "Number");
    click(form->External.Lists.Up);
    ASSERT_NO_FATAL_FAILURE(choose(form->External.DefaultOrder, "Company"));
    showPage(form->AlternateNumbersTabSheet);
    // Moving the first row down one place exchanges Business 1 and Business 2; the six entries
    // after them keep their order.
    form->AlternateOrderListBox->setItemIndex(0);
    click(form->AltOrderDownButton);
    click(form->ApplyBtn);
    EXPECT_EQ(names(settings().ExternalColumns),
              (std::vector<std::string>{"Last Name", "Number", "First Name"}));
    // Entry 0 of the sorts holds the default order, which is why the search fields are stored from
    // entry 1 on.
    EXPECT_EQ(settings().ExternalSorts[0], column("Company"));
    EXPECT_EQ(names(settings().AlternateNumbersOrder),
              (std::vector<std::string>{"Business 2", "Business 1", "Home", "Mobile", "Fax", "Pager",
                                        "Assistant", "Alternate"}));
    // Reordering neither drops nor doubles a column, so the count of visible ones is still three.
    EXPECT_EQ(settings().ExternalColumns.VisibleColumns.size(), 3u);
}

TEST_F(SettingsApplyTest, QueueColoursApplyOnlyForALoggedInOperator) {
    // Answers the colour dialog at once with one fixed colour, so that a pick does not wait for a
    // user.
    platform::ui::setColourAnswerer(
        [](platform::ui::ColourRequest&) { return std::optional<uint32_t>(0x00FF00u); });
    // Logged out (the grid is not offered; the pick is made as the grid would make it).
    ASSERT_NO_FATAL_FAILURE(open());
    form->QueueCallColoursGridButtonClick(0);
    click(form->OkBtn);
    EXPECT_EQ(context.G_QueuesList->Queue(0)->Colour.Colour, kListColour);
    EXPECT_EQ(context.G_QueuesList->Queue(0)->Colour.DefaultColour, kListColour);
    // Without a login nothing is stored, so the pick leaves no trace in the queue or in the
    // settings even though OK was pressed.
    EXPECT_EQ(settings().QueueCallColours.Count(), 0);
    form.reset();
    ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
    form->QueueCallColoursGridButtonClick(0);
    click(form->OkBtn);
    EXPECT_EQ(context.G_QueuesList->Queue(0)->Colour.Colour, 0x00FF00);
    // Two entries are stored although one colour was picked, so the entry has to be looked up by
    // its key before its colour is compared.
    ASSERT_EQ(settings().QueueCallColours.Count(), 2);
    const int sales = settings().QueueCallColours.IndexOf("Q01");
    ASSERT_GE(sales, 0);
    EXPECT_EQ(settings().QueueCallColours.Colour(sales)->Colour, 0x00FF00);
    // Restoring the defaults shows every queue in the list's colour again.
    form.reset();
    ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
    showPage(form->QueuedCallsTabSheet);
    // grab() renders the grid to a pixmap, so its drawing runs with the picked colour in place
    // before the defaults are restored.
    form->QueueCallColoursGrid->grab();
    click(form->RestoreDefColoursButton);
    EXPECT_FALSE(form->RestoreDefColoursButton->isEnabled());
    click(form->ApplyBtn);
    EXPECT_EQ(context.G_QueuesList->Queue(0)->Colour.Colour, kListColour);
}

TEST_F(SettingsApplyTest, ShowAllParkDevicesFollowsTheParkActions) {
    settings().AllowCallParking = true;
    settings().ShowAllParkDevicesAfterCallPark = true;
    ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
    showPage(form->CallParkTabSheet);
    // The setting was loaded as true, so this first click clears the box and the second one,
    // further down, ticks it again.
    form->ShowAllParkDevicesCheckBox->click();
    click(form->ApplyBtn);
    EXPECT_FALSE(settings().ShowAllParkDevicesAfterCallPark);
    // The setting and the pair of view actions change together: switching it off unchecks the
    // action for all devices and checks the one for my devices, and switching it on does the
    // reverse.
    EXPECT_FALSE(window.actions[WindowAction::CallParkViewAllAction].checked);
    EXPECT_TRUE(window.actions[WindowAction::CallParkViewMyAction].checked);
    window.actions[WindowAction::CallParkViewMyAction].checked = false;
    form->ShowAllParkDevicesCheckBox->click();
    click(form->ApplyBtn);
    EXPECT_TRUE(window.actions[WindowAction::CallParkViewAllAction].checked);
    EXPECT_FALSE(window.actions[WindowAction::CallParkViewMyAction].checked);
    // Showing the call-related park devices takes effect at once (no call selected: all of them).
    showPage(form->DisplayTabSheet);
    form->DisplayRelatingParkDevicesCheckBox->click();
    click(form->ApplyBtn);
    EXPECT_TRUE(settings().DisplayCallRelatedParkDevices);
    // Compares pointers: the list shown has to be the full device list itself and not a copy with
    // the same devices. The cast gives both sides the same type.
    EXPECT_EQ(context.G_ShownParkDevices, static_cast<TCallParkDeviceList*>(context.G_ParkDeviceList.get()));
}

// The dialog changes the settings object only; the registry is written when the console ends.
TEST_F(SettingsApplyTest, NothingReachesTheRegistryBeforeShutdown) {
    // Written once up front, so that the text compared later is that of a filled registry and a
    // single changed value would show.
    GP_WriteRegistry(*registry);
    const std::string before = registryText();
    // Makes sure the text really contains the stored values; otherwise the equality after Apply
    // could hold without proving anything.
    ASSERT_NE(before.find("Auto Minimize"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(openAsSupervisor());
    form->AutoMinimizeCheckBox->click();
    form->VoicemailPrefixFilterAlignEdit->setText(QStringLiteral("#"));
    click(form->ApplyBtn);
    click(form->CancelBtn); // after Apply: nothing is undone
    EXPECT_TRUE(settings().AutoMinimize);
    EXPECT_EQ(settings().VoicemailPrefix, "#");
    EXPECT_EQ(registryText(), before);
    GP_WriteRegistry(*registry);
    // The same write that gave the first text now gives another, so the edits were waiting in the
    // settings object all along.
    EXPECT_NE(registryText(), before);
    // The settings object is replaced before reading back, so the two values below have to come
    // from the registry and not from the object the dialog changed.
    context.G_Operator_Registry = std::make_unique<TRegistryObject>(*registry);
    GP_ReadRegistry(*registry);
    EXPECT_TRUE(settings().AutoMinimize);
    EXPECT_EQ(settings().VoicemailPrefix, "#");
}

} // namespace
} // namespace console::testing
