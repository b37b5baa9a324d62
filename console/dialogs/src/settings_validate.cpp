// The settings dialog's checks and the applying of its pages to the settings object and the
// main window.
#include "console/dialogs/settings_validate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <filesystem>

#include "common/controls/filter_align_edit.h"
#include "common/controls/numeric_only_edit.h"
#include "console/dialogs/settings_form.h"
#include "console/dialogs/settings_pages.h"
#include "console/model/app_timer.h"
#include "console/model/call_events.h"
#include "console/model/call_objects.h"
#include "console/model/park_devices.h"
#include "console/model/queue_list.h"
#include "console/texts/message_text_globals.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui_controls.h"
#include "platform/ui_message_box.h"
#include "platform/ui_views.h"
#include "settings_internal.h"

namespace console {

using namespace settings_detail;
using platform::ui::fromQt;

// Guards and carries out the dialog's OK and Apply. ApplyChanges runs every check first and calls
// applyValues only when none refuses, so a refusal leaves the settings untouched. A refusal shows
// a message, in most cases after bringing up the page and control concerned. applyValues writes
// the controls into the settings object and notes what really changed, then refreshes the main
// window accordingly, with a refill in preference to a repaint. The enabled state of the Apply
// button doubles as the sign that there is something to apply.
TWaveFileCheck CheckWaveFile(const std::string& text) {
    const std::string name(platform::trim(text));
    if (name.empty())
        return TWaveFileCheck::Empty;
    const size_t folder = name.find_last_of("\\/:");
    const size_t dot = name.rfind('.');
    // A dot counts only after the last separator: in "C:\sounds.v2\ring" the dot is at 9 and the
    // last backslash at 12, so the name has no extension and is refused as not a wave file.
    const bool hasExtension = dot != std::string::npos && (folder == std::string::npos || dot > folder);
    if (!hasExtension || platform::upperCase(name.substr(dot)) != ".WAV")
        return TWaveFileCheck::NotWaveFile;
    // With an error code the test does not throw: a path that cannot be examined counts as
    // missing, and so does a folder whose name ends in ".wav".
    std::error_code ec;
    if (!std::filesystem::is_regular_file(platform::normalisePath(name), ec))
        return TWaveFileCheck::Missing;
    return TWaveFileCheck::Ok;
}

namespace {

void inform(const std::string& text, QWidget* parent) {
    platform::ui::showInformation(text, {}, parent);
}

// Surrounding blanks and case do not make texts different: " Fax " equals "fax".
bool sameText(std::string_view a, std::string_view b) {
    return platform::foldNameCase(std::string(platform::trim(a))) ==
           platform::foldNameCase(std::string(platform::trim(b)));
}

} // namespace

// The page is brought up before the focus is set, since a control on a hidden page cannot be seen
// to take it. The result is always false, so a check can refuse with "return fail(...)".
bool TOperatorSettingsForm::fail(QWidget* page, QWidget* focus, const std::string& text) {
    if (page && PageControl1->currentWidget() != page)
        PageControl1->setCurrentWidget(page);
    if (focus)
        focus->setFocus();
    inform(text, this);
    return false;
}

bool TOperatorSettingsForm::ValidateWaveFile(QLineEdit* edit) {
    return guardedBool("ValidateWaveFile", false, [&] {
        switch (CheckWaveFile(fromQt(edit->text()))) {
        case TWaveFileCheck::Ok:
            return true;
        case TWaveFileCheck::Empty:
            return fail(TonesTabSheet, edit, strMUST_SPECIFY_WAVE_FILE);
        case TWaveFileCheck::NotWaveFile:
            return fail(TonesTabSheet, edit, strNOT_SPECIFIED_A_WAVE_FILE);
        case TWaveFileCheck::Missing:
            return fail(TonesTabSheet, edit, strWAVE_FILE_DOES_NOT_EXIST);
        }
        // Not reached for the four named results; it refuses any other value.
        return false;
    });
}

// True means refused here, the opposite of the Validate methods, which is why the guard is given
// true. On a clash the focus goes to the other box, not to the one passed in.
bool TOperatorSettingsForm::SearchFieldAlreadyUsed(QComboBox* box, QGroupBox* group, QWidget* page) {
    return guardedBool("SearchFieldAlreadyUsed", true, [&] {
        // A box without a column holds nothing another box could repeat.
        const TDisplayColumn* column = selectedColumn(box);
        if (!column)
            return false;
        for (QComboBox* other : group->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly)) {
            // Disabled boxes do not take part. Boxes whose names start with "NoOf" are left out
            // too, as they choose how many search fields there are, not a column.
            if (other == box || !other->isEnabled() ||
                other->objectName().startsWith(QStringLiteral("NoOf")) || selectedColumn(other) != column)
                continue;
            const TDisplayColumn* used = selectedColumn(other);
            fail(page, other, strALREADY_USED + " \"" + used->DisplayName + "\" " + strSEARCH_FIELD + ".");
            return true;
        }
        return false;
    });
}

// Compares each enabled box with its siblings and stops at the first clash, so the user sees one
// message at a time.
bool TOperatorSettingsForm::ValidateSearchFields(QGroupBox* group, QWidget* page) {
    return guardedBool("ValidateSearchFields", false, [&] {
        for (QComboBox* box : group->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly))
            if (box->isEnabled() && !box->objectName().startsWith(QStringLiteral("NoOf")) &&
                SearchFieldAlreadyUsed(box, group, page))
                return false;
        return true;
    });
}

// A header text must pass two tests: it may not be the built-in name of another column, nor the
// text of another row. A column may keep its own name, so "Fax" is fine for the column named Fax
// but refused for Mobile, even if the Fax row now shows something else.
bool TOperatorSettingsForm::ValidateColHdrDispName(int row, const std::string& text) {
    return guardedBool("ValidateColHdrDispName", false, [&] {
        auto showRow = [&](int r) {
            if (PageControl1->currentWidget() != FieldHeadersTabSheet)
                PageControl1->setCurrentWidget(FieldHeadersTabSheet);
            ColHdrsStringGrid->setCurrentCell(r, 1);
            ColHdrsStringGrid->setFocus();
        };
        // at() throws for a row out of range instead of reading past the end.
        const TDisplayColumn* own = HeaderRows.at(static_cast<size_t>(row));
        for (const TDisplayColumnList* list :
             {consoleContext().G_DisplayNamesList.get(), consoleContext().G_DisplayNoNamesList.get()})
            for (int i = 0; list && i < list->Count(); ++i)
                if (list->Items(i) != own && sameText(list->Items(i)->Name, text)) {
                    // Here the edited row is at fault and is shown; in the uniqueness test below
                    // it is the other row, the one already holding the text.
                    showRow(row);
                    inform(strYOU_CANT_USE_DEF_FIELD_HEADER_TEXT + "\r" +
                               strENTER_ANOTHER_FIELD_HEADER_DISPLAY_TEXT,
                           this);
                    return false;
                }
        for (int r = 0; r < static_cast<int>(HeaderRows.size()); ++r)
            if (r != row && sameText(ColHdrsStringGrid->cell(r, 1), text)) {
                showRow(r);
                inform(strFIELD_HEADER_DISPLAY_MUST_BE_UNIQUE + "\r" + strENTER_DISPLAY_TEXT_NOT_IN_USE,
                       this);
                return false;
            }
        return true;
    });
}

// Returns true only when the values have been applied. Keep new checks above the call to
// applyValues, as nothing there is rolled back.
bool TOperatorSettingsForm::ApplyChanges() {
    return guardedBool("ApplyChanges", false, [&] {
        const TRegistryObject& s = reg();
        // The slider runs backwards: the delay is the maximum minus the position. With a maximum
        // of 10, position 7 means 3 and position 10 means 0, which is refused together with
        // automatic dialling.
        if (AutoDialCheckBox->isChecked() && DialDelayBar->maximum() - DialDelayBar->value() == 0)
            return fail(GeneralTabSheet, DialDelayBar, strCANNOT_HAVE_AUTO_DIAL_DELAY_FOR_ZERO_SECONDS);
        if (ExternalAccessCheckBox->isChecked() && ExtAccessNumericOnlyEdit->text().isEmpty())
            return fail(GeneralTabSheet, ExtAccessNumericOnlyEdit, strMUST_SPECIFY_EXTERNAL_ACCESS_NO);
        // The alternate numbers have no search fields, so their entry carries a null search page
        // and skips that check.
        struct ViewCheck {
            TListPair& pair;
            QWidget* page;
            TSearchPage* search;
            const std::string& what;
        };
        const ViewCheck views[] = {
            {BusyLamp.Lists, BusyLampTabSheet, &BusyLamp, strOF_BUSY_LAMP_INO},
            {Internal.Lists, InternalDirectoryTabSheet, &Internal, strOF_INTERNAL_CONTACT_INFO},
            {External.Lists, ExternalDirectoryTabSheet, &External, strOF_EXTERNAL_CONTACT_INFO},
            {Alternate, AlternateNumbersTabSheet, nullptr, strOF_ALTERNATE_CONTACT_INFO}};
        for (const ViewCheck& v : views) {
            if (v.pair.Displayed->count() == 0) {
                // Selects the first available column, ready to be moved across, or nothing (-1) if
                // that list is empty too.
                v.pair.Available->setItemIndex(v.pair.Available->count() > 0 ? 0 : -1);
                return fail(v.page, v.pair.Available, strMUST_DISPLAY_ATLEAST_ONE_ITEM + "\r" + v.what);
            }
            if (v.search && !ValidateSearchFields(v.search->SearchGroup, v.page))
                return false;
        }
        if (s.AllowColumnNameChange)
            for (int r = 0; r < static_cast<int>(HeaderRows.size()); ++r) {
                const std::string text = ColHdrsStringGrid->cell(r, 1);
                // Blank texts are caught here, before the uniqueness test, where two blank rows
                // would be reported as duplicates.
                if (platform::trim(text).empty()) {
                    inform(strSPECIFY_FIELD_HDR_DISPLAY_NAME, this);
                    return false;
                }
                if (!ValidateColHdrDispName(r, text))
                    return false;
            }
        // The wave files are checked with the rest, so that a refused file leaves every setting
        // as it was.
        if (s.AllowBrowseForWaveFile) {
            // A path matters only while its ring is switched on, so a bad path behind an unchecked
            // box does not block OK. applyValues stores the paths under the same conditions.
            if (RingCheckBox->isChecked() && !ValidateWaveFile(WaveFileEdit))
                return false;
            if (RevertedRingCheckBox->isChecked() && !ValidateWaveFile(RevertedWaveFileEdit))
                return false;
        }
        applyValues();
        return true;
    });
}

namespace {

// Refills a display column list from a list box; true when the columns or their order changed.
bool refillColumns(TDisplayColumnList& columns, const platform::ui::ListBox* box) {
    // Compared before the list is cleared, as the old order is gone afterwards. Columns match by
    // pointer: A, B, C against A, C, B differs at index 1, and a different count settles it
    // without a loop.
    bool changed = box->count() != columns.Count();
    for (int i = 0; !changed && i < box->count(); ++i)
        changed = columns.Items(i) != box->itemObject(i);
    columns.ClearColumns();
    for (int i = 0; i < box->count(); ++i)
        columns.AddColumn(box->itemObjectAs<TDisplayColumn>(i));
    return changed;
}

// The call of the selected line of the first call list that has the focus and a selection.
TCallObject* focusedCall() {
    // The order of the lists decides if more than one qualifies. A line that is not a call line
    // does not end the search; the next list is tried.
    TConsoleContext& context = consoleContext();
    for (TCallLineList* list : {&context.CurrentCallList, &context.HoldQueueList, &context.CallList}) {
        const TListViewState& view = list->View();
        const int at = view.ItemIndex();
        if (view.Focused() && at >= 0 && at < list->Count())
            if (const auto* line = dynamic_cast<const TBaseCallDisplayObject*>(list->Line(at)))
                return line->Call;
    }
    return nullptr;
}

// Compares a column's built-in name, not its display text, so a renamed number column is still
// recognised.
bool isNumberTypeName(const std::string& name) {
    for (const std::string* type : {&strEXT_NO_TEXT, &strBUSINESS1_TEXT, &strBUSINESS2_TEXT, &strHOME_TEXT,
                                    &strMOBILE_TEXT, &strPAGER_TEXT, &strFAX_TEXT})
        if (name == *type)
            return true;
    return false;
}

} // namespace

// Expects input that ApplyChanges has accepted and checks nothing again. The order matters:
// settings are stored before the console methods that work from them are called, and the change
// flags are taken before the old values are overwritten.
void TOperatorSettingsForm::applyValues() {
    TConsoleContext& context = consoleContext();
    TRegistryObject& s = reg();
    bool busyLampColumns = false, internalColumns = false, externalColumns = false;
    bool busyLampDefault = false, internalDefault = false, externalDefault = false, numberTypes = false;

    // Header texts, as typed.
    if (s.AllowColumnNameChange)
        for (size_t r = 0; r < HeaderRows.size(); ++r) {
            TDisplayColumn* column = HeaderRows[r];
            const std::string text = ColHdrsStringGrid->cell(static_cast<int>(r), 1);
            // Must precede the assignment below, which would make the two texts equal.
            if (isNumberTypeName(column->Name) && column->DisplayName != text)
                numberTypes = true;
            column->DisplayName = text;
        }
    // The dialog edits a working list; only its chosen pairs are carried over, by name. An entry
    // without a secondary column leaves the real list's setting as it was.
    for (int i = 0; i < WorkSecondarySortList->Count(); ++i) {
        const TDisplayColumn* entry = WorkSecondarySortList->Items(i);
        if (entry->SecondaryColumn)
            context.G_SecondarySortList->SetSortColumn(entry->Name, entry->SecondaryColumn->Name);
    }
    s.AutoDial = AutoDialCheckBox->isChecked();
    s.DialDelay = DialDelayMs;
    s.NoTonesWhenUnavailable = NoTonesCheckBox->isChecked();
    s.QueuedRingOn = RingCheckBox->isChecked();
    if (s.AllowBrowseForWaveFile && RingCheckBox->isChecked())
        s.QueuedWaveFile = std::string(platform::trim(fromQt(WaveFileEdit->text())));
    s.RevertedRingOn = RevertedRingCheckBox->isChecked();
    if (s.AllowBrowseForWaveFile && RevertedRingCheckBox->isChecked())
        s.RevertedWaveFile = std::string(platform::trim(fromQt(RevertedWaveFileEdit->text())));
    // The dial timer is touched only if automatic dialling is on with a delay other than zero;
    // otherwise its interval stays.
    if (s.AutoDial && s.DialDelay != 0 && context.G_AppTimer)
        context.G_AppTimer->SetInterval(TAppTimerKind::Dial, static_cast<uint64_t>(s.DialDelay));

    s.SelectedSectionColourChange = ChangeFontColourCheckBox->isChecked();
    s.SelectedSectionFontColour = static_cast<int32_t>(FontColour);
    // Stops at the shorter of the two lists, and rewrites a stored text only if its colour value
    // differs, so an untouched entry keeps its exact text.
    for (size_t i = 0; i < s.CustomColours.size() && i < CustomColours.size(); ++i)
        if (customColourValue(s.CustomColours[i].Value) != CustomColours[i])
            s.CustomColours[i].Value = customColourText(CustomColours[i]);
    s.DisplayCallRoutingTag = ShowRoutingTagCheckBox->isChecked();
    s.DisplayCallRevertedReason = ShowRevertedReasonsCheckBox->isChecked();
    s.PresenceStatusPrompt = PresenceStatusPromptCheckBox->isChecked();
    s.DisplayDragImage = DisplayDragImageCheckBox->isChecked();
    s.UseExternalAccessDigit = ExternalAccessCheckBox->isChecked();
    s.ExternalAccessNo = ExtAccessNumericOnlyEdit->textValue();
    s.VoicemailPrefix = VoicemailPrefixFilterAlignEdit->textValue();
    s.AutoCampon = AutoCamponCheckBox->isChecked();
    s.AutoCamponReEstablish = AutoCamponReEstCheckBox->isChecked();
    s.NoOfInternalSearchFields = fromQt(Internal.NoOfFields->currentText());
    s.NoOfExternalSearchFields = fromQt(External.NoOfFields->currentText());
    s.NoOfBLFSearchFields = fromQt(BusyLamp.NoOfFields->currentText());

    // The flags tell the refresh steps below which lists need a new layout. The two alternate
    // number lists are stored without one, as nothing below depends on them.
    busyLampColumns = refillColumns(s.BusyLampColumns, BusyLamp.Lists.Displayed);
    internalColumns = refillColumns(s.InternalColumns, Internal.Lists.Displayed);
    externalColumns = refillColumns(s.ExternalColumns, External.Lists.Displayed);
    refillColumns(s.AlternateNumbersColumns, Alternate.Displayed);
    refillColumns(s.AlternateNumbersOrder, AlternateOrderListBox);

    // A box without a column leaves its sort as it was.
    auto applySorts = [](const TSearchPage& page, std::array<TDisplayColumn*, 7>& sorts) {
        // Slot 0 holds the default order and slots 1 to 6 the six search fields. Only a new
        // default order is reported as a change, since that is what calls for a refill.
        TDisplayColumn* chosen = selectedColumn(page.DefaultOrder);
        const bool changed = chosen && chosen != sorts[0];
        if (chosen)
            sorts[0] = chosen;
        for (size_t k = 0; k < 6; ++k)
            if (TDisplayColumn* column = selectedColumn(page.Search[k]))
                sorts[k + 1] = column;
        return changed;
    };
    busyLampDefault = applySorts(BusyLamp, s.BusyLampSorts);
    internalDefault = applySorts(Internal, s.InternalSorts);
    externalDefault = applySorts(External, s.ExternalSorts);
    // The sorts are set up before the lists are refilled below, so that a refill finds the new
    // order in place.
    console_.SetupBusyLampSort();
    console_.SetupInternalDirectorySort();
    console_.SetupExternalDirectorySort();

    s.PopupOnQueuedCalls = PopupOnQueuedCallsCheckBox->isChecked();
    s.PopupOnMyCalls = PopupOnMyCallsCheckBox->isChecked();
    s.AutoMinimize = AutoMinimizeCheckBox->isChecked();
    console_.RefreshRoutingTagInfo();

    // A new default order changes the sequence of the entries, so a repaint would not be enough.
    if (busyLampDefault)
        console_.PopulateBusyLampList();
    if (internalDefault)
        console_.PopulateInternalDirectoryList();
    if (externalDefault)
        console_.PopulateExternalDirectoryList();
    // Skipped when the list has just been refilled.
    if (busyLampColumns && !busyLampDefault)
        console_.RepaintList(WindowList::BusyLampList);
    // Changed columns need a new layout, even after a refill. Renamed number columns alone need
    // only a repaint, and not even that if the refill has run.
    if (internalColumns)
        console_.SetupInternalDirectory(true);
    else if (numberTypes && !internalDefault)
        console_.RepaintList(WindowList::InternalDirectoryListBox);
    if (externalColumns)
        console_.SetupExternalDirectory(true);
    else if (numberTypes && !externalDefault)
        console_.RepaintList(WindowList::ExternalNumbersList);

    s.DisplayCallFilterBusyLamp = CallFilterBusyLampCheckBox->isChecked();
    console_.SetFilterButtonStates();

    if (s.AllowCallParking && !s.OnlyShowCallRelatedParkDevices &&
        DisplayRelatingParkDevicesCheckBox->isChecked() != s.DisplayCallRelatedParkDevices) {
        // May be null when no call list has both focus and selection; the null is passed on.
        TCallObject* call = focusedCall();
        s.DisplayCallRelatedParkDevices = DisplayRelatingParkDevicesCheckBox->isChecked();
        GP_ProcessCallParkDisplay(call);
    }

    // Picked colours count only for a logged-in operator.
    if (agent_.LoggedIn() && context.G_QueuesList) {
        // The stored colours are rebuilt from the present queues, so an entry without a queue
        // disappears. Each queue's colour is set to its DefaultColour first, and c is a reference,
        // so the queue itself changes too.
        s.QueueCallColours.ClearAll();
        for (int i = 0; i < context.G_QueuesList->Count(); ++i) {
            TQCallColour& c = context.G_QueuesList->Queue(i)->Colour;
            c.Colour = c.DefaultColour;
            s.QueueCallColours.AddColour(c.Name, c.Colour).DefaultColour = c.DefaultColour;
        }
    }

    console_.RepaintHeader(WindowList::InternalDirectoryListBox);
    console_.RepaintHeader(WindowList::ExternalNumbersList);

    // The setting is stored before GP_SetupCallParkType runs, and the setup is left out when the
    // choice is unchanged.
    if (OneKeyPersonalParkCheckBox->isChecked() != s.OneKeyPersonalCallPark) {
        s.OneKeyPersonalCallPark = OneKeyPersonalParkCheckBox->isChecked();
        GP_SetupCallParkType();
    }
    s.AutocallAfterPersonalCallPark = AutoCallPersonalParkCheckBox->isChecked();
    s.ShowAllParkDevicesAfterCallPark = ShowAllParkDevicesCheckBox->isChecked();
    if (ConsoleWindow* window = consoleServices().window) {
        window->SetActionChecked(WindowAction::CallParkViewAllAction, s.ShowAllParkDevicesAfterCallPark);
        // Reads the action back, so if "view all" is not checked, "view my" is checked in its
        // place.
        if (!window->ActionChecked(WindowAction::CallParkViewAllAction))
            window->SetActionChecked(WindowAction::CallParkViewMyAction, true);
    }
    if (context.G_ShownParkDevices)
        PopulateParkDeviceList(*context.G_ShownParkDevices);

    // From here OkBtnClick sees nothing left to apply, until something enables the button again.
    ApplyBtn->setEnabled(false);
}

void TOperatorSettingsForm::OkBtnClick() {
    guarded("OkBtnClick", [&] {
        // With Apply disabled the dialog closes without any checks. If a check refuses, it stays
        // open with the message's control at hand.
        if (ApplyBtn->isEnabled() && !ApplyChanges())
            return;
        accept();
    });
}

void TOperatorSettingsForm::ApplyBtnClick() {
    // The result is not needed: the dialog stays open either way, and a refusal has already shown
    // its message.
    guarded("ApplyBtnClick", [&] { ApplyChanges(); });
}

void TOperatorSettingsForm::CancelBtnClick() {
    // Drops only what has not been applied yet; values stored by an earlier Apply remain.
    guarded("CancelBtnClick", [&] { reject(); });
}

} // namespace console
