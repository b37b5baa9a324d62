/*
 * Moves a queue's overflows between its records, the rows of a list view and the controls that
 * edit one row, and checks the rows before a save. FillOverflowListView writes the records into
 * rows, UpdateSelectedOverflow shows the selected row in the controls, and
 * ReadQueueOverflowsFromListView writes the rows back into existing records. The row's caption is
 * the key throughout: captionOf and typeOfCaption translate between it and the stored overflow
 * type. ValidateQueueOverflows works on the texts in the list, not on the controls, so an edit
 * must have reached its row before the check runs.
 */
#include "admin/editing/overflow_editing.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

#include <charconv>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "admin/base/admin_context.h"
#include "admin/base/gen_proc.h"
#include "admin/base/registry_data.h"
#include "admin/editing/queue_editor_routines.h"
#include "admin/frame/form_helpers.h"
#include "editing_messages.h"
#include "platform/text.h"
#include "platform/ui_text.h"
#include "platform/ui_views.h"

namespace admin {

namespace {

using editing::FocusIfPossible;
using editing::Inform;

// These texts are keys as well as captions: rows are found and mapped back to overflow types by
// comparing them exactly. Changing one changes the lookup too.
constexpr std::string_view kWaitRow = "Max Call Waiting Time", kMaxCallsRow = "Max Calls",
                           kNoAgentsRow = "No Agents", kNoVoiceRow = "No Voice",
                           kNoOperatorsRow = "No Operators", kEmergencyRow = "Emergency",
                           kServiceQueueRow = "Service Queue", kNightServiceRow = "Night Service";

// The overflow types that make a queue's default records, and the captions of its default rows.
struct ClassDefaults {
    std::string_view queueClass;
    std::vector<std::string_view> types, rows;
};

const std::vector<ClassDefaults>& classDefaults() {
    static const std::vector<ClassDefaults> table = {
        {"ACD", {"OFMWL", "OFMQL", "OFNQA", "OFEMG"}, {kWaitRow, kMaxCallsRow, kNoAgentsRow, kEmergencyRow}},
        {"SQR", {"OFMWL", "OFMQL", "OFNQA"}, {kWaitRow, kMaxCallsRow, kNoVoiceRow}},
        {"WEB", {"OFMWL", "OFMQL", "OFNQA", "OFEMG"}, {kWaitRow, kMaxCallsRow, kNoAgentsRow, kEmergencyRow}},
        {"DEV", {"OFMWL", "OFMQL"}, {kWaitRow, kMaxCallsRow}},
        {"CNSL",
         {"OFMWL", "OFMQL", "OFNQA", "OFEMG", "OFNSA"},
         {kWaitRow, kMaxCallsRow, kNoAgentsRow, kEmergencyRow, kServiceQueueRow}},
        {"SRVQ", {"OFNSA"}, {}},
    };
    return table;
}

const ClassDefaults* defaultsOf(std::string_view queueClass) {
    for (const ClassDefaults& c : classDefaults())
        if (c.queueClass == queueClass)
            return &c;
    return nullptr;
}

// "OFNQA" is the one type whose caption depends on the graph: "No Voice" for SQR, "No Operators"
// for Cnsl, "No Agents" otherwise. An unknown type gives an empty caption.
std::string_view captionOf(std::string_view type, TDestinationGraph::Kind graph) {
    if (type == "OFMWL")
        return kWaitRow;
    if (type == "OFMQL")
        return kMaxCallsRow;
    if (type == "OFNQA")
        return graph == TDestinationGraph::Kind::SQR    ? kNoVoiceRow
               : graph == TDestinationGraph::Kind::Cnsl ? kNoOperatorsRow
                                                        : kNoAgentsRow;
    if (type == "OFEMG")
        return kEmergencyRow;
    if (type == "OFNSA")
        return kServiceQueueRow;
    if (type == "OFNSV")
        return kNightServiceRow;
    return {};
}

std::string_view typeOfCaption(std::string_view caption) {
    if (caption == kWaitRow)
        return "OFMWL";
    if (caption == kMaxCallsRow)
        return "OFMQL";
    if (caption == kNightServiceRow)
        return "OFNSV";
    if (caption == kEmergencyRow)
        return "OFEMG";
    // All three captions of "OFNQA" are accepted, so reading a row back does not need to know
    // which graph named it.
    if (caption == kNoAgentsRow || caption == kNoOperatorsRow || caption == kNoVoiceRow)
        return "OFNQA";
    if (caption == kServiceQueueRow)
        return "OFNSA";
    return {};
}

// The whole text must be a number: "25" and "+25" give 25, while "", "25a", " 25" and a value too
// large for 64 bits give nothing. The plus sign is removed by hand because from_chars does not
// accept one.
std::optional<int64_t> integerOf(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool noneInAnyCase(std::string_view text) {
    return platform::equalsIgnoreCase(text, "None");
}

std::string cut(std::string text, size_t length) {
    if (text.size() > length)
        text.resize(length);
    return text;
}

// Refreshes the view before a change; the editors' views repaint once the change is done.
struct UpdateBlock {
    explicit UpdateBlock(QWidget& w) : widget(w) { widget.setUpdatesEnabled(false); }
    // Runs on every way out of the scope, early returns included, so the view cannot be left with
    // its repainting switched off.
    ~UpdateBlock() { widget.setUpdatesEnabled(true); }
    QWidget& widget;
};

void setEnabled(QWidget* control, bool enabled) {
    if (control)
        control->setEnabled(enabled);
}
void setColour(QWidget* control, bool enabled) {
    if (control)
        SetControlColour(*control, enabled);
}
void setVisible(QWidget* control, bool visible) {
    if (control)
        control->setVisible(visible);
}

// Empty when no row is selected.
std::string selectedCaption(const platform::ui::ReportView& list) {
    const int row = list.selectedRow();
    return row < 0 ? std::string() : list.cell(row, 0);
}

} // namespace

// With duplicate captions only the first row would ever be found, which is why the list must hold
// each caption once.
int FindOverflowRow(const platform::ui::ReportView& list, std::string_view caption) {
    assertMainThread();
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.cell(row, 0) == caption)
            return row;
    return -1;
}

// A missing row is reported by a text and not by an empty string, because an empty cell is a
// normal value.
std::string GetOverflowColumn(const platform::ui::ReportView& list, std::string_view caption, int column) {
    const int row = FindOverflowRow(list, caption);
    if (row < 0)
        return kNoOverflowFound;
    if (column < 0 || column > 3)
        return {};
    return list.cell(row, column);
}

void AddOverflowIfMissing(TQDXQueueDetails& queue, std::string_view type) {
    if (FindOverflowByType(*queue.Overflows, type))
        return;
    auto overflow = std::make_unique<TQDXQueueOverflowDetails>();
    overflow->QueueRef = queue.QueueRef;
    overflow->OverflowType = std::string(type);
    // Queue reference and type joined: a queue "Q1" with type "OFMWL" gets "Q1OFMWL".
    overflow->QueueCodeIdx = queue.QueueRef + std::string(type);
    // No destination, stored as the overflow page stores its "None" rows, whichever road made it.
    overflow->DestinationType = DestinationTypeToCode(kDestNone);
    // An empty graph is enough, since the type "None" is answered before the graph is looked at.
    // The record ends up with "RNONE" and "None".
    overflow->Destination = ResolveDestinationRef(TDestinationGraph{}, kDestNone, {});
    queue.Overflows->Add(std::move(overflow));
}

void CreateDefaultQueueOverflows(TQDXQueueDetails& queue, std::string_view queueClass) {
    // Clears before the class is looked up, so a class without defaults leaves the queue with no
    // overflows. Destinations set earlier are lost in either case.
    queue.Overflows->Clear();
    if (const ClassDefaults* defaults = defaultsOf(queueClass))
        for (std::string_view type : defaults->types)
            AddOverflowIfMissing(queue, type);
}

void FillDefaultOverflowListView(platform::ui::ReportView& list, std::string_view queueClass) {
    assertMainThread();
    list.update();
    UpdateBlock block(list);
    list.clearRows();
    if (const ClassDefaults* defaults = defaultsOf(queueClass))
        for (std::string_view row : defaults->rows)
            list.addRow({std::string(row), "None", "None", row == kWaitRow ? "00:00:00" : "0"});
}

void FillOverflowListView(platform::ui::ReportView& list, const TQDXQueueOverflowList& overflows,
                          const TDestinationGraph& graph) {
    assertMainThread();
    list.update();
    UpdateBlock block(list);
    list.clearRows();
    for (const auto& overflow : overflows) {
        // Stays empty for types other than the two below; ReadQueueOverflowsFromListView turns an
        // empty value back into 0.
        std::string value;
        if (overflow->OverflowType == "OFMQL")
            value = std::to_string(overflow->OverflowData);
        else if (overflow->OverflowType == "OFMWL")
            value = SecondsToHHMMSS(overflow->OverflowData);
        list.addRow({std::string(captionOf(overflow->OverflowType, graph.kind)),
                     DestinationCodeToType(graph, overflow->DestinationType, overflow->Destination),
                     ResolveDestinationName(graph, overflow->DestinationType, overflow->Destination), value});
    }
}

void ReadQueueOverflowsFromListView(const TDestinationGraph& graph, const platform::ui::ReportView& list,
                                    TQDXQueueDetails& queue) {
    assertMainThread();
    for (int row = 0; row < list.rowCount(); ++row) {
        // The cell's text is a temporary that ends with this statement. The result stays valid
        // because typeOfCaption returns views of literals, never of its argument.
        const std::string_view type = typeOfCaption(list.cell(row, 0));
        TQDXQueueOverflowDetails* overflow =
            type.empty() ? nullptr : FindOverflowByType(*queue.Overflows, type);
        // Rows only update records that exist. A row of an unknown caption, or of a type the queue
        // lacks, is passed over and no record is made for it.
        if (!overflow)
            continue;
        const std::string destinationType = list.cell(row, 1);
        // Five characters hold the longest code, "RNONE".
        overflow->DestinationType = cut(DestinationTypeToCode(destinationType), 5);
        // The type and name are turned into a reference through the graph, so this must be the
        // graph whose queues and agents the rows name.
        overflow->Destination = cut(ResolveDestinationRef(graph, destinationType, list.cell(row, 2)), 40);
        const std::string value = list.cell(row, 3);
        int64_t data = 0;
        if (type == "OFMWL") {
            try {
                data = HHMMSSToSeconds(value);
            } catch (const std::exception&) {
                data = 0; // not a time: no wait, as a value that is not a number
            }
        } else {
            // A text that is not a whole number counts as 0, so a "No Agents" row with an empty
            // value stores 0.
            data = integerOf(value).value_or(0);
        }
        overflow->OverflowData = static_cast<int32_t>(data);
    }
}

void ShowOverflowEditor(bool queueRow, bool editFlag, const TOverflowControls& c) {
    assertMainThread();
    // The time controls and the value box are alternatives, so if both are showing the value box
    // gives way even when no row is selected. isHidden tells whether a control itself was hidden,
    // so the test also works while the page is not on screen.
    if (c.hoursLabel && c.value && !c.hoursLabel->isHidden() && !c.value->isHidden())
        c.value->hide();
    const std::vector<QWidget*> timeControls = {c.hoursLabel, c.minutesLabel, c.secondsLabel,
                                                c.hours,      c.minutes,      c.seconds,
                                                c.hoursEdit,  c.minutesEdit,  c.secondsEdit};
    const std::vector<QWidget*> edits = {c.hoursEdit, c.minutesEdit, c.secondsEdit};
    const std::vector<QWidget*> upDowns = {c.hours, c.minutes, c.seconds};
    const std::vector<QWidget*> combos = {c.typeCombo, c.destinationCombo};
    // The list may be absent; that counts as no selection.
    const bool selected = c.list && c.list->selectedRow() >= 0;
    if ((queueRow || editFlag) && selected) {
        setEnabled(c.list, true);
        for (QWidget* w : combos) {
            setEnabled(w, true);
            setColour(w, true);
        }
        for (QWidget* w : edits) {
            setEnabled(w, true);
            setColour(w, true);
        }
        for (QWidget* w : upDowns)
            setEnabled(w, true);
        const std::string caption = selectedCaption(*c.list);
        // The caption decides which group is seen: the wait row shows the hours, minutes and
        // seconds, any other row the single value box.
        const bool wait = caption == kWaitRow;
        for (QWidget* w : timeControls)
            setVisible(w, wait);
        setVisible(c.value, !wait);
        // These rows have no number to type, so the box stays visible but disabled;
        // UpdateSelectedOverflow leaves it blank for them.
        const bool noValue = caption == kNightServiceRow || caption == kNoVoiceRow ||
                             caption == kEmergencyRow || caption == kNoAgentsRow;
        setEnabled(c.value, !noValue);
        setColour(c.value, !noValue);
        return;
    }
    // Reached without edit rights or without a selected row. In the second case the list itself
    // stays enabled, as the user must be able to pick a row, and only the editing controls are
    // switched off.
    setEnabled(c.list, queueRow || editFlag);
    for (QWidget* w : std::vector<QWidget*>{c.typeCombo, c.destinationCombo, c.value, c.hoursEdit,
                                            c.minutesEdit, c.secondsEdit}) {
        setEnabled(w, false);
        setColour(w, false);
    }
    for (QWidget* w : upDowns)
        setEnabled(w, false);
}

void UpdateSelectedOverflow(int mode, bool queueRow, bool editFlag, const TRegistryFields* registry,
                            std::string_view ownQueueRef, const TDestinationGraph& graph,
                            const TOverflowControls& c) {
    assertMainThread();
    // The list is the one control this routine cannot do without; the others are tested where they
    // are used.
    if (!c.list)
        return;
    c.list->update();
    UpdateBlock block(*c.list);
    if (mode == 1) {
        if (c.list->selectedRow() < 0)
            return;
        const std::string caption = selectedCaption(*c.list);
        // trim returns a view of the temporary text, so the std::string copy is needed; a
        // string_view kept here would dangle. All the cells are read before a control changes,
        // because changing a combo sends Qt signals whose handlers could alter the row.
        const std::string type(platform::trim(GetOverflowColumn(*c.list, caption, 1)));
        const std::string name(platform::trim(GetOverflowColumn(*c.list, caption, 2)));
        const std::string value(platform::trim(GetOverflowColumn(*c.list, caption, 3)));
        // Has to run before SetDestinationCombos. For an editable row it enables both combos, and
        // filling then disables the destination again for "None" and voice mail; in the other
        // order those would end up enabled.
        ShowOverflowEditor(queueRow, editFlag, c);
        if (c.typeCombo && c.destinationCombo)
            SetDestinationCombos(*c.typeCombo, *c.destinationCombo, type, registry, graph, ownQueueRef, name);
        if (caption == kWaitRow) {
            // An empty value is skipped because SetUpDownsFromHHMMSS raises an exception for text
            // that is not a time.
            if (!value.empty() && c.hours && c.minutes && c.seconds)
                SetUpDownsFromHHMMSS(c.hours, c.minutes, c.seconds, value);
        } else if (c.value) {
            // Only "Max Calls" has a number to show. The box is blanked for other rows so that it
            // does not keep the number of the row selected before.
            c.value->setText(caption == kMaxCallsRow ? platform::ui::toQt(value) : QString());
        }
    } else if (mode == 0) {
        c.list->clearRows();
        for (QComboBox* combo : {c.typeCombo, c.destinationCombo}) {
            if (!combo)
                continue;
            // The text is cleared first, since setEditText has no effect once the combo is no
            // longer editable.
            combo->setEditText(QString());
            combo->setEditable(false);
            // The items stay in the combo; only the selection goes back to the first one, or to
            // none in an empty combo.
            combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
        }
        if (c.value)
            c.value->setText("0");
        for (QSpinBox* upDown : {c.hours, c.minutes, c.seconds})
            if (upDown)
                upDown->setValue(0);
        for (QLineEdit* edit : {c.hoursEdit, c.minutesEdit, c.secondsEdit})
            if (edit)
                edit->setText("0");
    }
}

void UpdateOverflowTimeColumn(const TOverflowControls& c) {
    assertMainThread();
    // Writes into whichever row is selected without looking at its caption, so the caller must
    // make sure that it is the wait row.
    if (!c.list || c.list->selectedRow() < 0)
        return;
    // At least two digits, never cut: 100 hours stay 100.
    const auto part = [](const QSpinBox* upDown) {
        const std::string digits = std::to_string(upDown ? upDown->value() : 0);
        return digits.size() < 2 ? "0" + digits : digits;
    };
    // For example, 1 hour, 5 minutes and 30 seconds become "01:05:30". An absent up-down counts as
    // 0.
    c.list->setCell(c.list->selectedRow(), 3, part(c.hours) + ":" + part(c.minutes) + ":" + part(c.seconds));
}

bool ValidateQueueOverflows(std::string_view queueName, bool nightService, QTabWidget* pageControl,
                            const TRegistryFields& registry, const TDestinationGraph& graph,
                            const TOverflowControls& c, QWidget* overflowPage) {
    assertMainThread();
    try {
        // An editor without an overflow list has nothing to check, so the save may go on.
        if (!c.list)
            return true;
        platform::ui::ReportView& list = *c.list;
        const auto showPage = [&] {
            if (pageControl && overflowPage)
                pageControl->setCurrentWidget(overflowPage);
        };
        // Returns false so that a check can end with "return refuse(...)". The page is made
        // current before the focus is set, because FocusIfPossible skips a control that is not
        // visible.
        const auto refuse = [&](const std::string& text, int row, QWidget* focus) {
            Inform(text);
            showPage();
            list.setSelectedRow(row);
            FocusIfPossible(focus);
            return false;
        };
        // Looks the row up again by caption, so in the loops below it matches the current row only
        // while captions are unique. The result is a trimmed copy.
        const auto column = [&](std::string_view caption, int n) {
            return std::string(platform::trim(GetOverflowColumn(list, caption, n)));
        };

        // 1. The destination of every row.
        for (int row = 0; row < list.rowCount(); ++row) {
            const std::string caption = list.cell(row, 0);
            const std::string type = column(caption, 1), destination = column(caption, 2);
            if (type == kNoOverflowFound || destination == kNoOverflowFound)
                continue;
            const bool night = caption == kNightServiceRow;
            const std::string m1 =
                night ? "An night service queue must be set." : "An overflow must be set for the queue.";
            const std::string m2 =
                night ? "Night service destination device number must not contain non numeric characters.\n\r"
                        "Please enter a valid number"
                      : "Overflow destination device number must not contain non numeric characters.\n\r"
                        "Please enter a valid number";
            // A queue name is compared with the queue being edited and then skips the device
            // checks. With "None" as its destination a queue type does not enter here and is
            // refused by the test for a forward destination below.
            if (IsQueueDestinationType(type) && !noneInAnyCase(destination)) {
                if (destination == platform::trim(queueName))
                    return refuse("A queue cannot overflow to itself.", row, c.destinationCombo);
                if (destination.empty())
                    return refuse(m1, row, c.destinationCombo);
                continue;
            }
            // Voice mail has no destination to name: its combo stays empty.
            if (!type.empty() && type != "None" && type != kDestVoiceMail &&
                (destination.empty() || destination == "None")) {
                Inform("You must specify a forward destination.");
                return false;
            }
            if (type == kDestDevice && !destination.empty() && !noneInAnyCase(destination) &&
                registry.DeviceConfiguration == "Device Numbers" && ContainsInvalidPhoneChars(destination))
                return refuse(m2, row, c.destinationCombo);
        }

        // 2. The maximum number of calls.
        if (const int row = FindOverflowRow(list, kMaxCallsRow);
            row >= 0 && column(kMaxCallsRow, 1) != "None") {
            const std::string v = column(kMaxCallsRow, 3);
            // Empty when the text is not a whole number; zero is told apart from that and has its
            // own message.
            const std::optional<int64_t> number = integerOf(v);
            if (number && *number == 0) {
                Inform(
                    "Maximum queue calls must not be blank.\n\rPlease set a value for maximum queue calls.");
                showPage();
                list.setSelectedRow(row);
                if (c.value)
                    c.value->setText("0");
                FocusIfPossible(c.value);
                return false;
            }
            if (!v.empty()) {
                // An empty number also covers digits too many for 64 bits. After this return the
                // number is known to exist, so the next test may read it.
                if (ContainsInvalidPhoneChars(v) || !number)
                    return refuse("Maximum queue calls must not contain non numeric characters.\n\r"
                                  "Please enter a valid number",
                                  row, c.value);
                if (*number < 1)
                    return refuse(
                        "Maximum queue calls must be between 1 and 99999.\n\rPlease enter a valid number",
                        row, c.value);
            }
        }

        // 3. Night service.
        if (const int row = FindOverflowRow(list, kNightServiceRow); nightService && row >= 0) {
            // Looked at only while night service is on. It is refused when neither the type nor
            // the destination is set; "Voice mail" passes without a destination, because its type
            // alone is an answer.
            const std::string type = column(kNightServiceRow, 1), destination = column(kNightServiceRow, 2);
            if ((destination.empty() || noneInAnyCase(destination)) && (type.empty() || noneInAnyCase(type)))
                return refuse("Night service has been enabled but no destination has been set.\n\r"
                              "Please enter a valid destination.",
                              row,
                              noneInAnyCase(type) ? static_cast<QWidget*>(c.typeCombo) : c.destinationCombo);
        }

        // 4. A device destination may not be the hunt group's head.
        const bool tarsel = registry.Version == "Tarsel";
        for (int row = 0; row < list.rowCount(); ++row) {
            const std::string caption = list.cell(row, 0);
            const std::string type = column(caption, 1), destination = column(caption, 2);
            // An empty destination is ruled out before the hunt-group test, since an empty number
            // would equal an empty Main_Device_Group.
            if (type != kDestDevice || destination.empty() || noneInAnyCase(destination) ||
                !IsHuntGroupHeadNumber(destination, graph))
                continue;
            const bool night = caption == kNightServiceRow;
            const std::string who = night ? "Queue night service destination" : "Queue overflow destination";
            // The registry's version only picks the wording; the number is refused either way.
            const std::string what = tarsel ? " cannot be hunt group header."
                                            : " cannot be a member of the hunt group device list.";
            return refuse(who + what + "\n\rPlease enter a different device number.", row,
                          c.destinationCombo);
        }

        // 5. A wait time of at least one second.
        if (const int row = FindOverflowRow(list, kWaitRow);
            row >= 0 && column(kWaitRow, 3) == "00:00:00" && column(kWaitRow, 1) != "None")
            return refuse("Please enter a maximum overflow wait time of one second or more.", row, c.seconds);
        // Reached when no row broke a check, so an empty list passes as well. The wait check just
        // above compares texts: "00:00:01" is enough, and a zero wait is accepted while the row's
        // type is "None".
        return true;
    } catch (const std::exception&) {
        // An exception during the checks stops the save too, but without a message from here.
        return false;
    }
}

} // namespace admin
