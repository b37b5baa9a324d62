/*
 * Translates between the destination an editor shows (type and name) and the pair the tables store
 * (code and value), and fills the two combo boxes from a configuration graph. For storing,
 * DestinationTypeToCode and ResolveDestinationRef turn the shown pair into the stored one; for
 * display, DestinationCodeToType and ResolveDestinationName go the other way. SetDestinationCombos
 * selects the type, then fills the names, then picks one, because the names offered depend on the
 * type. Filled items carry raw pointers to the graph's records, so those records must outlive the
 * items.
 */
#include "admin/editing/forward_destinations.h"

#include <QComboBox>
#include <QVariant>

#include <exception>
#include <string>

#include "admin/base/admin_context.h"
#include "admin/frame/form_helpers.h"
#include "platform/text.h"
#include "platform/ui_text.h"

namespace admin {

namespace {

constexpr std::string_view kCodeDevice = "RDEV", kCodeQueue = "RQUE", kCodeAgent = "RAGT",
                           kCodeNone = "RNONE";
// Voice mail is stored as the text "None": the server and the other programs read it so.
constexpr std::string_view kCodeVoiceMail = "None";

bool isNone(std::string_view text) {
    return platform::equalsIgnoreCase(text, "None");
}

// The queue types a queue kind offers.
bool queueOfKind(std::string_view kind, std::string_view queueType) {
    // These pairs must stay the reverse of those in DestinationCodeToType, or a queue picked under
    // one kind would be shown under another after it is stored. Two queue types, "CNSLQ" and
    // "CONDQ", share the console kind.
    if (kind == kDestQueue)
        return queueType == "ACDQ";
    if (kind == kDestVoiceSession)
        return queueType == "AUTO";
    if (kind == kDestWebQueue)
        return queueType == "INTRQ";
    if (kind == kDestApplicationQueue)
        return queueType == "APPQ";
    if (kind == kDestConsoleQueue)
        return queueType == "CNSLQ" || queueType == "CONDQ";
    return false;
}

// Options may be null; such an agent does not count as hot-desking.
bool isHotdeskingAgent(const TQDXAgentDetails& agent) {
    return agent.LoginType == "AGT" && agent.Options && agent.Options->HotdeskingInd;
}

// Simple style is an edit-like box, drop-down list a choice only.
void setStyle(QComboBox& combo, bool simple) {
    combo.setEditable(simple);
}

void selectItem(QComboBox& combo, std::string_view text) {
    // findText gives -1 for a text the combo lacks, which clears the selection.
    // FillDestinationNameCombo then empties and disables the destination combo.
    combo.setCurrentIndex(combo.findText(platform::ui::toQt(std::string(text)), Qt::MatchExactly));
}

} // namespace

bool IsQueueDestinationType(std::string_view type) {
    return type == kDestQueue || type == kDestVoiceSession || type == kDestApplicationQueue ||
           type == kDestConsoleQueue || type == kDestWebQueue;
}

std::string DestinationTypeToCode(std::string_view type) {
    type = platform::trim(type);
    if (type == kDestDevice)
        return std::string(kCodeDevice);
    if (type.empty() || isNone(type))
        return std::string(kCodeNone);
    if (type == kDestHotdeskingAgent)
        return std::string(kCodeAgent);
    if (IsQueueDestinationType(type))
        return std::string(kCodeQueue);
    // "Voice mail" has no branch of its own and ends here, as does any type not recognised above.
    // A new shown type therefore needs a branch before this line, or it would be stored as voice
    // mail.
    return std::string(kCodeVoiceMail);
}

std::string ResolveDestinationRef(const TDestinationGraph& graph, std::string_view type,
                                  std::string_view name) {
    type = platform::trim(type);
    if (isNone(type))
        return "None";
    // The device branch comes before the test for an empty name and returns the typed number as it
    // is, neither trimmed nor looked up.
    if (type == kDestDevice)
        return std::string(name);
    if (name.empty() || isNone(name))
        return "None";
    if (type == kDestHotdeskingAgent) {
        const TQDXAgentDetails* agent = graph.agents ? graph.agents->FindByLoginName(name) : nullptr;
        // An empty result means that the name was not found; it is distinct from the text "None",
        // which stands for no reference at all.
        return agent ? agent->AgentRef : std::string();
    }
    if (IsQueueDestinationType(type)) {
        const TQDXQueueDetails* queue = graph.queues ? graph.queues->FindByName(name) : nullptr;
        return queue ? queue->QueueRef : std::string();
    }
    return "None";
}

std::string DestinationCodeToType(const TDestinationGraph& graph, std::string_view code,
                                  std::string_view value) {
    if (code == kCodeDevice)
        return std::string(kDestDevice);
    // "RNONE" means no destination, while the plain text "None" tested below means voice mail.
    // Mixing up the two would turn an unset destination into voice mail.
    if (code == kCodeNone)
        return std::string(kDestNone);
    if (code == kCodeAgent)
        return std::string(kDestHotdeskingAgent);
    if (code == kCodeVoiceMail)
        return std::string(kDestVoiceMail);
    if (code != kCodeQueue)
        return std::string(kDestNone);
    // "RQUE" is stored for all queue kinds alike, so the kind has to come from the queue's record.
    // For example, a reference to a queue of type "AUTO" is shown as "Voice session".
    const TQDXQueueDetails* queue = graph.queues ? graph.queues->FindByRef(value) : nullptr;
    if (!queue)
        return std::string(kDestNone);
    const std::string& t = queue->QueueType;
    if (t == "INTRQ")
        return std::string(kDestWebQueue);
    if (t == "ACDQ")
        return std::string(kDestQueue);
    if (t == "AUTO")
        return std::string(kDestVoiceSession);
    if (t == "APPQ")
        return std::string(kDestApplicationQueue);
    if (t == "CNSLQ" || t == "CONDQ")
        return std::string(kDestConsoleQueue);
    if (t.empty())
        return std::string(kDestNone);
    // SetDestinationCombos treats this empty type as unknown and selects "None".
    return {};
}

// Counterpart of ResolveDestinationRef for display. A reference whose record is gone is shown as
// "None" and not as the raw reference.
std::string ResolveDestinationName(const TDestinationGraph& graph, std::string_view code,
                                   std::string_view value) {
    code = platform::trim(code);
    if (code == kCodeDevice)
        return std::string(value);
    if (code == kCodeAgent) {
        const TQDXAgentDetails* agent = graph.agents ? graph.agents->FindByRef(value) : nullptr;
        return agent ? agent->LoginName : "None";
    }
    if (code == kCodeQueue) {
        const TQDXQueueDetails* queue = graph.queues ? graph.queues->FindByRef(value) : nullptr;
        return queue ? queue->QueueName : "None";
    }
    return "None";
}

// Two empty texts are equal too, so callers should rule out an empty number first, as
// ValidateQueueOverflows does.
bool IsHuntGroupHeadNumber(std::string_view deviceNumber, const TDestinationGraph& graph) {
    return graph.defaults != nullptr &&
           platform::trim(graph.defaults->Main_Device_Group) == platform::trim(deviceNumber);
}

void* GetSelectedComboObject(const QComboBox* combo) {
    assertMainThread();
    if (!combo || combo->currentIndex() < 0)
        return nullptr;
    // An item added without data, such as "None", holds an invalid QVariant, and value<void*>()
    // turns that into nullptr.
    return combo->itemData(combo->currentIndex()).value<void*>();
}

void FillDestinationNameCombo(QComboBox& typeCombo, QComboBox& destinationCombo,
                              const TDestinationGraph& graph, const TRegistryFields*,
                              std::string_view ownQueueRef) {
    assertMainThread();
    try {
        typeCombo.setProperty("Tag", typeCombo.currentIndex());
        if (typeCombo.currentIndex() < 0) {
            destinationCombo.clear();
            destinationCombo.setEnabled(false);
            return;
        }
        const std::string type = platform::ui::fromQt(typeCombo.currentText());
        // Common start of each branch: the old items go first, because their pointers may belong
        // to another type of record than the ones added next.
        const auto start = [&](bool enabled, bool simple) {
            destinationCombo.clear();
            destinationCombo.setEnabled(enabled);
            SetControlColour(destinationCombo, enabled);
            setStyle(destinationCombo, simple);
        };
        if (type == kDestVoiceMail) {
            start(false, true);
        } else if (type == kDestDevice) {
            start(true, true);
        } else if (type == kDestNone) {
            start(false, false);
            destinationCombo.addItem("None");
        } else if (type == kDestHotdeskingAgent) {
            start(true, false);
            destinationCombo.addItem("None");
            if (graph.agents)
                for (const auto& agent : *graph.agents)
                    if (isHotdeskingAgent(*agent))
                        destinationCombo.addItem(platform::ui::toQt(agent->LoginName),
                                                 QVariant::fromValue<void*>(agent.get()));
        } else if (IsQueueDestinationType(type)) {
            start(true, false);
            // Added without a record, so GetSelectedComboObject returns nullptr for it and
            // SelectDestinationByName passes over it.
            destinationCombo.addItem("None");
            if (graph.queues)
                for (const auto& queue : *graph.queues)
                    if (queueOfKind(type, queue->QueueType) && queue->QueueRef != ownQueueRef)
                        destinationCombo.addItem(platform::ui::toQt(queue->QueueName),
                                                 QVariant::fromValue<void*>(queue.get()));
        }
        // Voice mail and a device leave the combo without items, so there is nothing to select.
        if (destinationCombo.count() > 0)
            destinationCombo.setCurrentIndex(0);
    } catch (const std::exception&) {
        // The combos stay as far as they got.
    }
}

void SelectDestinationByName(const QComboBox& typeCombo, QComboBox& destinationCombo, std::string_view name) {
    assertMainThread();
    // The item data is an untyped pointer, and only the type combo tells what it points to. The
    // destination combo must therefore have been filled for the type selected now, or the casts
    // below would read the wrong kind of record.
    const bool agents = platform::ui::fromQt(typeCombo.currentText()) == kDestHotdeskingAgent;
    const std::string_view wanted = platform::trim(name);
    for (int i = 0; i < destinationCombo.count(); ++i) {
        void* object = destinationCombo.itemData(i).value<void*>();
        if (!object)
            continue;
        const std::string& itemName = agents ? static_cast<const TQDXAgentDetails*>(object)->LoginName
                                             : static_cast<const TQDXQueueDetails*>(object)->QueueName;
        if (platform::trim(itemName) == wanted) {
            destinationCombo.setCurrentIndex(i);
            return;
        }
    }
}

void SetDestinationCombos(QComboBox& typeCombo, QComboBox& destinationCombo, std::string_view type,
                          const TRegistryFields* registry, const TDestinationGraph& graph,
                          std::string_view ownQueueRef, std::string_view name) {
    assertMainThread();
    try {
        if (type == kDestDevice) {
            selectItem(typeCombo, kDestDevice);
            // Must come before setEditText: this call makes the combo editable for a device, and
            // QComboBox ignores setEditText while it is not editable.
            FillDestinationNameCombo(typeCombo, destinationCombo, graph, registry, ownQueueRef);
            destinationCombo.setEditText(platform::ui::toQt(std::string(name)));
            return;
        }
        const bool known =
            IsQueueDestinationType(type) || type == kDestHotdeskingAgent || type == kDestVoiceMail;
        selectItem(typeCombo, known ? type : kDestNone);
        // Leaves the first item, "None", selected where the type offers a list. If the name is not
        // found next, that "None" is what the user sees.
        FillDestinationNameCombo(typeCombo, destinationCombo, graph, registry, ownQueueRef);
        SelectDestinationByName(typeCombo, destinationCombo, name);
    } catch (const std::exception&) {
        // The combos stay as far as they got.
    }
}

} // namespace admin
