// The settings dialog's pages: loading, edit rights and the handlers that edit a page.
#include <QTabBar>

#include "settings_fixture.h"

namespace console::testing {
namespace {

using platform::ui::fromQt;
using platform::ui::toQt;

bool buttonFace(const QWidget* w) {
    return w->palette().color(QPalette::Base) == QApplication::palette().color(QPalette::Button);
}

// Who may change which page: logged out only the secondary sorts and the servers; a logged-in
// supervisor every page but those; anyone else nothing.
TEST_F(SettingsDialogTest, EditRightsFollowLoginAndSupervisorAtOpening) {
    struct Case {
        const char* who;
        bool loggedIn, supervisor;
        bool supervisorPages, secondarySort, servers;
    };
    const Case cases[] = {{"logged out", false, false, false, true, true},
                          {"operator", true, false, false, false, false},
                          {"supervisor", true, true, true, false, false}};
    settings().AllowColumnNameChange = true;
    settings().ShowAlternateServer = true;
    settings().AllowBrowseForWaveFile = true;
    settings().QueuedRingOn = true;
    // A renamed header and a colour away from the default, so that the restore buttons could apply.
    column("Company")->DisplayName = "Firm";
    context.G_QueuesList->Queue(0)->Colour.DefaultColour = 0x0000FF;
    context.G_QueuesList->Queue(0)->Colour.Colour = 0x0000FF;
    context.G_SecondarySortList->SetSortColumn("First Name", "Company");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        agent.loggedIn = c.loggedIn;
        agent.supervisor = c.supervisor;
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_EQ(form->SupervisorEdit, c.supervisorPages);
        EXPECT_EQ(form->PageControl1->currentWidget(), form->GeneralTabSheet);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 form->AutoDialCheckBox, form->PopupOnQueuedCallsCheckBox, form->RingCheckBox,
                 form->WaveFileEdit, form->BrowseButton, form->ChangeFontColourCheckBox,
                 form->OneKeyPersonalParkCheckBox, form->BusyLamp.Search[0], form->BusyLamp.Lists.AddAll,
                 form->Internal.Lists.RemoveAll, form->Alternate.AddAll, form->ColHdrsStringGrid,
                 form->QueueCallColoursGrid})
            EXPECT_EQ(w->isEnabled(), c.supervisorPages) << w->objectName().toStdString();
        EXPECT_EQ(buttonFace(form->BusyLamp.Search[0]), !c.supervisorPages);
        EXPECT_EQ(buttonFace(form->VoicemailPrefixFilterAlignEdit), !c.supervisorPages);
        EXPECT_EQ(form->RestoreDefaultHdrsButton->isEnabled(), c.supervisorPages);
        EXPECT_FALSE(form->BusyLamp.Lists.Add->isEnabled()); // nothing selected yet
        EXPECT_EQ(form->SecondarySortGrid->isEnabled(), c.secondarySort);
        EXPECT_EQ(form->SecondarySortLabels.front()->isEnabled(), c.secondarySort);
        EXPECT_EQ(form->RestoreDefSortButton->isEnabled(), c.secondarySort);
        for (const TServerPage* page : {&form->PrimaryServer, &form->AlternateServer}) {
            EXPECT_EQ(page->NameRadio->isEnabled(), c.servers);
            EXPECT_EQ(page->NameEdit->isEnabled(), c.servers);
            EXPECT_EQ(page->Activate->isEnabled(), c.servers);
            EXPECT_TRUE(page->StatusPanel->isEnabled());
        }
        // The colour grid enables its restore button when it paints a changed colour.
        showPage(form->QueuedCallsTabSheet);
        form->QueueCallColoursGrid->grab();
        EXPECT_EQ(form->RestoreDefColoursButton->isEnabled(), c.supervisorPages);
        EXPECT_FALSE(form->ApplyBtn->isEnabled());
        EXPECT_TRUE(form->OkBtn->isDefault());
        form.reset();
    }
}

TEST_F(SettingsDialogTest, DialDelayShowsOnTheBarAndInSeconds) {
    struct Case {
        int32_t delay;
        int position;
        const char* label;
    };
    const Case cases[] = {{2500, 7500, "2.5 Seconds"},
                          {1000, 9000, "1 Second"},
                          {250, 9750, "0.25 Seconds"},
                          {12000, 0, "10 Seconds"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        settings().DialDelay = c.delay;
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_EQ(form->DialDelayBar->value(), c.position);
        EXPECT_EQ(fromQt(form->DialDelayLabel->text()), c.label);
        form.reset();
    }
    agent.loggedIn = agent.supervisor = true;
    settings().AutoDial = true;
    ASSERT_NO_FATAL_FAILURE(open());
    form->DialDelayBar->setFocus();
    QTest::keyClick(form->DialDelayBar, Qt::Key_Right); // one step faster
    EXPECT_EQ(form->DialDelayMs, 10000 - 250);
    EXPECT_EQ(fromQt(form->DialDelayLabel->text()), "9.75 Seconds");
    EXPECT_TRUE(form->ApplyBtn->isEnabled());
    // Campon on blind transfer makes the re-establish option moot.
    EXPECT_TRUE(form->AutoCamponReEstCheckBox->isEnabled());
    form->AutoCamponCheckBox->click();
    EXPECT_FALSE(form->ReEstablishGroupBox->isEnabled());
    EXPECT_FALSE(form->AutoCamponReEstCheckBox->isEnabled());
    form->AutoDialCheckBox->click();
    EXPECT_FALSE(form->DialDelayBar->isEnabled());
}

TEST_F(SettingsDialogTest, NumberOfSearchFieldsEnablesThatManyFields) {
    agent.loggedIn = agent.supervisor = true;
    for (const char* stored : {"8", ""}) {
        SCOPED_TRACE(stored);
        settings().NoOfBLFSearchFields = stored;
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_EQ(fromQt(form->BusyLamp.NoOfFields->currentText()), "6");
        for (QComboBox* box : form->BusyLamp.Search)
            EXPECT_TRUE(box->isEnabled());
        form.reset();
    }
    settings().NoOfBLFSearchFields = "6";
    ASSERT_NO_FATAL_FAILURE(open());
    showPage(form->BusyLampTabSheet);
    ASSERT_NO_FATAL_FAILURE(choose(form->BusyLamp.NoOfFields, "2"));
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(form->BusyLamp.Search[k]->isEnabled(), k < 2) << k;
        EXPECT_EQ(form->BusyLamp.SearchLabels[k]->isEnabled(), k < 2) << k;
        EXPECT_EQ(buttonFace(form->BusyLamp.Search[k]), k >= 2) << k;
    }
    EXPECT_EQ(fromQt(form->BusyLamp.Search[5]->currentText()), "Keyword"); // kept while disabled
    EXPECT_TRUE(form->ApplyBtn->isEnabled());
}

TEST_F(SettingsDialogTest, ListsOfferWhatEachViewMayShowAndDoesNotShowYet) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Busy lamp: shows Number, Last Name, First Name by default.
    EXPECT_EQ(texts(form->BusyLamp.Lists.Displayed),
              (std::vector<std::string>{"Number", "Last Name", "First Name"}));
    EXPECT_EQ(
        texts(form->BusyLamp.Lists.Available),
        (std::vector<std::string>{"Company", "Department", "Email", "Initials", "Job Title", "Middle Name"}));
    EXPECT_EQ(texts(form->BusyLamp.DefaultOrder),
              (std::vector<std::string>{"Company", "Department", "Email", "First Name", "Initials",
                                        "Job Title", "Last Name", "Middle Name", "Number"}));
    EXPECT_EQ(texts(form->Internal.Search[0]),
              (std::vector<std::string>{"Company", "Department", "Email", "First Name", "Initials",
                                        "Job Title", "Keyword", "Last Name", "Middle Name", "Number"}));
    // The directories may show Title and Type, never Keyword.
    EXPECT_EQ(texts(form->Internal.Lists.Available),
              (std::vector<std::string>{"Company", "Email", "Initials", "Middle Name", "Title", "Type"}));
    EXPECT_EQ(texts(form->Alternate.Displayed),
              (std::vector<std::string>{"Type", "Last Name", "First Name", "Department", "Number"}));
    // Each box selects the stored column.
    EXPECT_EQ(fromQt(form->BusyLamp.DefaultOrder->currentText()), "Last Name");
    EXPECT_EQ(fromQt(form->Internal.Search[4]->currentText()), "Keyword");
    EXPECT_EQ(form->Internal.Search[4]->currentData().value<void*>(), column("Keyword"));

    // The alternate numbers order never shows the main extension.
    settings().AlternateNumbersOrder.ClearColumns();
    for (const char* n : {"Mobile", "Main Extension", "Home"})
        settings().AlternateNumbersOrder.AddColumn(column(n));
    form.reset();
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(texts(form->AlternateOrderListBox), (std::vector<std::string>{"Mobile", "Home"}));
}

TEST_F(SettingsDialogTest, ListButtonsMoveColumnsAndTheirOrder) {
    agent.loggedIn = agent.supervisor = true;
    ASSERT_NO_FATAL_FAILURE(open());
    showPage(form->BusyLampTabSheet);
    TListPair& p = form->BusyLamp.Lists;
    selectOnly(p.Available, "Email");
    click(p.Add);
    EXPECT_EQ(texts(p.Displayed), (std::vector<std::string>{"Number", "Last Name", "First Name", "Email"}));
    EXPECT_EQ(p.Displayed->itemObject(3), column("Email"));
    EXPECT_TRUE(form->ApplyBtn->isEnabled());
    // Moving the last one up; it stays selected.
    selectOnly(p.Displayed, "Email");
    EXPECT_FALSE(p.Down->isEnabled());
    click(p.Up);
    EXPECT_EQ(texts(p.Displayed), (std::vector<std::string>{"Number", "Last Name", "Email", "First Name"}));
    EXPECT_TRUE(p.Displayed->item(2)->isSelected());
    // "<<" returns all of them to the sorted Available list.
    click(p.RemoveAll);
    EXPECT_EQ(p.Displayed->count(), 0);
    EXPECT_EQ(texts(p.Available),
              (std::vector<std::string>{"Company", "Department", "Email", "First Name", "Initials",
                                        "Job Title", "Last Name", "Middle Name", "Number"}));
    EXPECT_FALSE(p.RemoveAll->isEnabled());
    // A double click on an Available item acts as ">".
    p.Available->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    QTest::mouseDClick(p.Available->viewport(), Qt::LeftButton, {}, p.Available->itemRect(0).center());
    EXPECT_EQ(texts(p.Displayed), (std::vector<std::string>{"Company"}));
}

TEST_F(SettingsDialogTest, DragAndDropMovesWithinAndBetweenLists) {
    agent.loggedIn = agent.supervisor = true;
    ASSERT_NO_FATAL_FAILURE(open());
    showPage(form->InternalDirectoryTabSheet);
    TListPair& p = form->Internal.Lists;
    // Within the Displayed list: onto another item, then below the last.
    selectOnly(p.Displayed, "Number");
    ASSERT_TRUE(form->ListBoxDragOver(p.Displayed, p.Displayed, p.Displayed->itemRect(2).center()));
    form->ListBoxDragDrop(p.Displayed, p.Displayed, p.Displayed->itemRect(2).center());
    EXPECT_EQ(texts(p.Displayed),
              (std::vector<std::string>{"Last Name", "First Name", "Number", "Department", "Job Title"}));
    selectOnly(p.Displayed, "Last Name");
    form->ListBoxDragDrop(p.Displayed, p.Displayed, QPoint(5, p.Displayed->viewport()->height() - 2));
    EXPECT_EQ(texts(p.Displayed).back(), "Last Name");
    EXPECT_TRUE(p.Displayed->item(4)->isSelected());
    // Within the sorted Available list, or with two selected: refused.
    EXPECT_FALSE(form->ListBoxDragOver(p.Available, p.Available, {}));
    p.Displayed->item(0)->setSelected(true);
    EXPECT_FALSE(form->ListBoxDragOver(p.Displayed, p.Displayed, {}));
    // Between the lists: the selected ones move.
    selectOnly(p.Available, "Title");
    ASSERT_TRUE(form->ListBoxDragOver(p.Available, p.Displayed, {}));
    form->ListBoxDragDrop(p.Available, p.Displayed, {});
    EXPECT_EQ(texts(p.Displayed).back(), "Title");
    // The alternate numbers order takes drags only from itself.
    EXPECT_FALSE(form->ListBoxDragOver(form->AlternateOrderListBox, form->Alternate.Displayed, {}));
    EXPECT_FALSE(form->ListBoxDragOver(form->Alternate.Available, form->AlternateOrderListBox, {}));
    form->AlternateOrderListBox->setItemIndex(0);
    EXPECT_TRUE(form->ListBoxDragOver(form->AlternateOrderListBox, form->AlternateOrderListBox, {}));
}

// A drag started with the mouse reaches the target list's drop handling.
TEST_F(SettingsDialogTest, MouseDragDropsOnTheOtherList) {
    agent.loggedIn = agent.supervisor = true;
    ASSERT_NO_FATAL_FAILURE(open());
    showPage(form->ExternalDirectoryTabSheet);
    TListPair& p = form->External.Lists;
    platform::ui::setDragRunner([&](const platform::ui::DragRequest& request) {
        EXPECT_EQ(request.source, p.Available);
        QMimeData mime;
        mime.setData(QString::fromLatin1(platform::ui::kDragMimeType), {});
        // A drag enters the list before it drops there.
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(p.Displayed->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(p.Displayed->viewport(), &drop);
        return drop.isAccepted();
    });
    const QPoint at = p.Available->itemRect(0).center();
    const std::string first = p.Available->itemText(0);
    QTest::mousePress(p.Available->viewport(), Qt::LeftButton, {}, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, 20)), p.Available->viewport()->mapToGlobal(at),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(p.Available->viewport(), &move);
    platform::ui::setDragRunner(nullptr);
    EXPECT_EQ(texts(p.Displayed).back(), first);
}

TEST_F(SettingsDialogTest, WaveFileControlsOnlyWhereBrowsingIsAllowed) {
    settings().QueuedWaveFile = "/sounds/queued.wav";
    settings().QueuedRingOn = true;
    agent.loggedIn = agent.supervisor = true;
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(fromQt(form->RingCheckBox->text()), "Play a Ring Tone");
    EXPECT_EQ(fromQt(form->RevertedRingCheckBox->text()), "Play a Ring Tone");
    EXPECT_TRUE(form->WaveFileEdit->isHidden());
    EXPECT_TRUE(form->RevertedBrowseButton->isHidden());
    form.reset();
    settings().AllowBrowseForWaveFile = true;
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(fromQt(form->RingCheckBox->text()), "Play the following wave file");
    EXPECT_FALSE(form->WaveFileEdit->isHidden());
    EXPECT_EQ(fromQt(form->WaveFileEdit->text()), "/sounds/queued.wav");
    EXPECT_EQ(form->WaveFileEdit->cursorPosition(), form->WaveFileEdit->text().size());
    // The edit of an unticked ring box is not offered.
    EXPECT_TRUE(form->WaveFileEdit->isEnabled());
    EXPECT_FALSE(form->RevertedWaveFileEdit->isEnabled());
    EXPECT_TRUE(buttonFace(form->RevertedWaveFileEdit));
    form->RevertedRingCheckBox->click();
    EXPECT_TRUE(form->RevertedWaveFileEdit->isEnabled());
    EXPECT_TRUE(form->RevertedBrowseButton->isEnabled());
}

TEST_F(SettingsDialogTest, PagesOfferedOnlyWhereTheSettingsAllow) {
    settings().ShowAlternateServer = false;
    ASSERT_NO_FATAL_FAILURE(open());
    auto tabShown = [&](QWidget* page) {
        return form->PageControl1->isTabVisible(form->PageControl1->indexOf(page));
    };
    EXPECT_FALSE(tabShown(form->FieldHeadersTabSheet));
    EXPECT_FALSE(tabShown(form->AlternateServerTabSheet));
    EXPECT_FALSE(tabShown(form->CallParkTabSheet));
    EXPECT_TRUE(form->DisplayRelatingParkDevicesCheckBox->isHidden());
    form.reset();
    settings().AllowColumnNameChange = true;
    settings().ShowAlternateServer = true;
    settings().AllowCallParking = true;
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(tabShown(form->FieldHeadersTabSheet));
    EXPECT_TRUE(tabShown(form->AlternateServerTabSheet));
    EXPECT_TRUE(tabShown(form->CallParkTabSheet));
    EXPECT_FALSE(form->DisplayRelatingParkDevicesCheckBox->isHidden());
    form.reset();
    settings().OnlyShowCallRelatedParkDevices = true;
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_FALSE(tabShown(form->CallParkTabSheet));
}

// A header renamed on the Field Headers page shows on the other pages as soon as the operator
// leaves the page, before anything is applied.
TEST_F(SettingsDialogTest, RenamedHeaderReachesTheOtherPagesOnLeaving) {
    settings().AllowColumnNameChange = true;
    agent.loggedIn = agent.supervisor = true;
    ASSERT_NO_FATAL_FAILURE(open());
    QTabBar* tabs = form->PageControl1->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {},
                      tabs->tabRect(form->PageControl1->indexOf(form->FieldHeadersTabSheet)).center());
    ASSERT_EQ(form->PageControl1->currentWidget(), form->FieldHeadersTabSheet);
    EXPECT_EQ(form->PageControl1HelpContext, 87);
    const auto row = std::find(form->HeaderRows.begin(), form->HeaderRows.end(), column("Last Name"));
    ASSERT_NE(row, form->HeaderRows.end());
    const int r = static_cast<int>(row - form->HeaderRows.begin());
    EXPECT_EQ(form->ColHdrsStringGrid->cell(r, 0), "Last Name");
    EXPECT_FALSE(form->RestoreDefaultHdrsButton->isEnabled());
    form->ColHdrsStringGrid->item(r, 1)->setText(QStringLiteral("Surname"));
    EXPECT_TRUE(form->HeaderTextChanged);
    EXPECT_TRUE(form->ApplyBtn->isEnabled());
    EXPECT_TRUE(form->RestoreDefaultHdrsButton->isEnabled());
    EXPECT_EQ(column("Last Name")->DisplayName, "Last Name"); // not applied yet
    QTest::mouseClick(tabs, Qt::LeftButton, {},
                      tabs->tabRect(form->PageControl1->indexOf(form->BusyLampTabSheet)).center());
    ASSERT_EQ(form->PageControl1->currentWidget(), form->BusyLampTabSheet);
    EXPECT_FALSE(form->HeaderTextChanged);
    EXPECT_EQ(texts(form->BusyLamp.Lists.Displayed),
              (std::vector<std::string>{"Number", "Surname", "First Name"}));
    EXPECT_EQ(fromQt(form->BusyLamp.DefaultOrder->currentText()), "Surname");
    EXPECT_EQ(fromQt(form->BusyLamp.Search[0]->currentText()), "Surname");
    EXPECT_EQ(form->WorkSecondarySortList->FindByName("Last Name")->DisplayName, "Surname");
    EXPECT_EQ(column("Last Name")->DisplayName, "Last Name");
    // Restoring puts every column name back.
    showPage(form->FieldHeadersTabSheet);
    click(form->RestoreDefaultHdrsButton);
    EXPECT_EQ(form->ColHdrsStringGrid->cell(r, 1), "Last Name");
    EXPECT_FALSE(form->RestoreDefaultHdrsButton->isEnabled());
}

TEST_F(SettingsDialogTest, PickedColoursAreDroppedByCancel) {
    agent.loggedIn = agent.supervisor = true;
    ASSERT_NO_FATAL_FAILURE(open());
    showPage(form->QueuedCallsTabSheet);
    uint32_t offered = 1;
    platform::ui::setColourAnswerer([&](platform::ui::ColourRequest& request) -> std::optional<uint32_t> {
        offered = request.initial;
        return 0x00FF00u;
    });
    QTableView* grid = form->QueueCallColoursGrid;
    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 3, cell.center().y()));
    EXPECT_EQ(offered, static_cast<uint32_t>(kListColour)); // the applied colour
    TQCallColour& support = context.G_QueuesList->Queue(1)->Colour;
    EXPECT_EQ(support.DefaultColour, 0x00FF00);
    EXPECT_EQ(support.Colour, kListColour);
    EXPECT_TRUE(form->ApplyBtn->isEnabled());
    grid->grab();
    EXPECT_TRUE(form->RestoreDefColoursButton->isEnabled());
    screenshot("settings_queued_calls_picked");
    click(form->CancelBtn);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(support.DefaultColour, kListColour);
    EXPECT_EQ(support.Colour, kListColour);
}

TEST_F(SettingsDialogTest, FontColourAndWaveFileAreChosenInTheirDialogs) {
    agent.loggedIn = agent.supervisor = true;
    settings().SelectedSectionColourChange = true;
    settings().SelectedSectionFontColour = 0x0000FF;
    settings().CustomColours[0].Value = "00FF00";
    settings().AllowBrowseForWaveFile = true;
    settings().QueuedRingOn = true;
    settings().QueuedWaveFile = (root / "missing" / "ring.wav").string();
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(form->FontColour, 0x0000FFu);
    platform::ui::setColourAnswerer([&](platform::ui::ColourRequest& request) -> std::optional<uint32_t> {
        EXPECT_EQ(request.initial, 0x0000FFu);
        EXPECT_EQ(request.customColours.front(), 0x00FF00u);
        request.customColours.front() = 0x123456;
        return 0xABCDEFu;
    });
    showPage(form->DisplayTabSheet);
    click(form->ColourButton);
    EXPECT_EQ(form->FontColour, 0xABCDEFu);
    EXPECT_EQ(form->FontColourShape->palette().color(QPalette::Window), platform::ui::toQColor(0xABCDEF));
    form->ChangeFontColourCheckBox->click(); // off: the shape shows the text colour
    EXPECT_FALSE(form->ColourButton->isEnabled());
    EXPECT_EQ(form->FontColourShape->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::WindowText));

    platform::ui::OpenFileRequest asked;
    platform::ui::setOpenFileAnswerer([&](const platform::ui::OpenFileRequest& request) {
        asked = request;
        return std::optional<std::string>("/sounds/bell.wav");
    });
    showPage(form->TonesTabSheet);
    click(form->BrowseButton);
    EXPECT_EQ(asked.title, "Select a wave file");
    EXPECT_EQ(asked.filter, "Wave files (*.wav)|*.wav");
    EXPECT_EQ(asked.defaultExt, "wav");
    EXPECT_EQ(asked.fileName, "ring.wav");
    // The stored folder does not exist: the program's folder instead.
    EXPECT_EQ(asked.initialDir, platform::executablePath().parent_path().string());
    EXPECT_EQ(fromQt(form->WaveFileEdit->text()), "/sounds/bell.wav");
    EXPECT_EQ(form->focusWidget(), form->WaveFileEdit);
    EXPECT_EQ(settings().SelectedSectionFontColour, 0x0000FF); // nothing applied yet
}

TEST_F(SettingsDialogTest, SecondarySortIsPickedFromTheOtherColumns) {
    ASSERT_NO_FATAL_FAILURE(open());
    showPage(form->SecondarySortTabSheet);
    QTableView* grid = form->SecondarySortGrid;
    ASSERT_EQ(grid->model()->rowCount(), context.G_SecondarySortList->Count());
    const int row = context.G_SecondarySortList->IndexOf(column("Department"));
    const QModelIndex cell = grid->model()->index(row, 1);
    EXPECT_EQ(fromQt(cell.data().toString()), "Last Name");
    EXPECT_FALSE(form->RestoreDefSortButton->isEnabled());
    const std::vector<std::string> offered = form->SecondarySortGridComboCellLoaded(row);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "Department"), 0);
    EXPECT_EQ(offered.size(), static_cast<size_t>(context.G_SecondarySortList->Count() - 1));
    // The drop-down of the cell, as the user opens it and picks an entry.
    grid->setCurrentIndex(cell); // opens the drop-down's editor
    auto* box = grid->findChild<QComboBox*>(QStringLiteral("SecondarySortCombo"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->maxVisibleItems(), 6);
    box->setCurrentIndex(box->findText(QStringLiteral("Company")));
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents(); // the grid takes the pick after the key
    EXPECT_EQ(fromQt(grid->model()->index(row, 1).data().toString()), "Company");
    EXPECT_EQ(form->WorkSecondarySortList->Items(row)->SecondaryColumn->Name, "Company");
    EXPECT_EQ(column("Department")->SecondaryColumn->Name, "Last Name"); // not applied yet
    EXPECT_TRUE(form->RestoreDefSortButton->isEnabled());
    EXPECT_TRUE(form->ApplyBtn->isEnabled());
    click(form->RestoreDefSortButton);
    EXPECT_EQ(form->WorkSecondarySortList->Items(row)->SecondaryColumn->Name, "Last Name");
    EXPECT_FALSE(form->RestoreDefSortButton->isEnabled());
}

TEST_F(SettingsDialogTest, HelpOpensThePageShown) {
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(form->helpContextOf(form.get()), 94);
    showPage(form->TonesTabSheet);
    click(form->helpbtn);
    showPage(form->AlternateNumbersTabSheet);
    click(form->helpbtn);
    EXPECT_EQ(console.calls, (std::vector<std::string>{"ShowHelp:160", "ShowHelp:40"}));
}

// A picture of every page as a supervisor sees it, with every optional page offered.
TEST_F(SettingsDialogTest, ScreenshotOfEachPage) {
    agent.loggedIn = agent.supervisor = true;
    agent.connected = true;
    agent.server = "callserver";
    settings().ServerName = "callserver";
    settings().LastConnectedServer = "callserver";
    settings().ServerName2 = "10.1.2.3";
    settings().AllowColumnNameChange = true;
    settings().ShowAlternateServer = true;
    settings().AllowCallParking = true;
    settings().AllowBrowseForWaveFile = true;
    settings().QueuedRingOn = true;
    settings().QueuedWaveFile = "/usr/share/sounds/queued.wav";
    settings().AutoDial = true;
    settings().UseExternalAccessDigit = true;
    settings().ExternalAccessNo = "9";
    ASSERT_NO_FATAL_FAILURE(open());
    for (int i = 0; i < form->PageControl1->count(); ++i) {
        QWidget* page = form->PageControl1->widget(i);
        showPage(page);
        screenshot("settings_" + page->objectName().toStdString());
    }
}

} // namespace
} // namespace console::testing
