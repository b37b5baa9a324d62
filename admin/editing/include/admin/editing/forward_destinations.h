// Forward destinations: the stored pair of a destination code ("RDEV", "RQUE", "RAGT", "RNONE",
// and the text "None" for voice mail) and a value, the shown pair of a destination type and a
// displayed name, the conversions between them, the filling of an editor's type and destination
// combo boxes, and the hunt-group head test. See docs/admin.md. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "admin/tables/config_graphs.h"

class QComboBox;

namespace admin {

struct TRegistryFields;

// What these routines take of a configuration graph: its queues, its agents and its default
// details, and which graph it is (the overflow page names some rows by it). An empty one stands
// for an object of no graph class: nothing is found in it. The table layer's GraphTables is the
// writers' (mutable, every list); this is the editors' read-only view. Made implicitly, so that an
// editor passes its graph as it is.
class TDestinationGraph {
public:
    enum class Kind { None, QDX, Web, SQR, AQ, Cnsl };
    TDestinationGraph() = default;
    TDestinationGraph(const TQDXStaticDetails& g)
        : kind(Kind::QDX), queues(&g.Queues), agents(&g.Agents), defaults(&g.DefaultDetails) {}
    TDestinationGraph(const TWebStaticDetails& g)
        : kind(Kind::Web), queues(&g.Queues), agents(&g.Agents), defaults(&g.DefaultDetails) {}
    TDestinationGraph(const TSQRStaticDetails& g)
        : kind(Kind::SQR), queues(&g.Queues), agents(&g.Agents), defaults(&g.DefaultDetails) {}
    TDestinationGraph(const TAQStaticDetails& g)
        : kind(Kind::AQ), queues(&g.Queues), agents(&g.Agents), defaults(&g.DefaultDetails) {}
    TDestinationGraph(const TCnslStaticDetails& g)
        : kind(Kind::Cnsl), queues(&g.Queues), agents(&g.Agents), defaults(&g.DefaultDetails) {}

    Kind kind = Kind::None;
    const TQDXQueueList* queues = nullptr;
    const TQDXAgentList* agents = nullptr;
    const TQDXDefaultDetails* defaults = nullptr;
};

// The destination types as shown.
inline constexpr std::string_view kDestDevice = "Device", kDestQueue = "Queue",
                                  kDestVoiceSession = "Voice session", kDestWebQueue = "Web Queue",
                                  kDestApplicationQueue = "Application queue",
                                  kDestConsoleQueue = "Console Queue",
                                  kDestHotdeskingAgent = "Hotdesking agent", kDestVoiceMail = "Voice mail",
                                  kDestNone = "None";

// One of the five queue kinds, compared exactly.
bool IsQueueDestinationType(std::string_view type);

// The code of a shown type (trimmed): "Device" "RDEV", "None" in any letter case or empty "RNONE",
// "Hotdesking agent" "RAGT", the queue kinds "RQUE", anything else ("Voice mail" too) "None".
std::string DestinationTypeToCode(std::string_view type);
// The stored value of a shown pair: "None" for the type "None" (any letter case) and for an empty
// or "None" name; the name itself for a device; the agent's AgentRef by login name or the
// queue's QueueRef by name (empty when not found); "None" for any other type.
std::string ResolveDestinationRef(const TDestinationGraph& graph, std::string_view type,
                                  std::string_view name);
// The shown type of a stored pair (the code compared exactly): "RDEV" "Device", "RNONE" "None",
// "RAGT" "Hotdesking agent", "RQUE" the kind of the queue found by reference ("None" when it is
// gone or has no type, empty for a type of no kind), the voice-mail code "None" "Voice mail", any
// other code "None".
std::string DestinationCodeToType(const TDestinationGraph& graph, std::string_view code,
                                  std::string_view value);
// The displayed name of a stored pair (the code trimmed): the device number, the agent's login
// name or the queue's name ("None" when not found), "None" for any other code.
std::string ResolveDestinationName(const TDestinationGraph& graph, std::string_view code,
                                   std::string_view value);
// The trimmed Main_Device_Group of the graph's default details equals the trimmed number exactly.
bool IsHuntGroupHeadNumber(std::string_view deviceNumber, const TDestinationGraph& graph);

// The object of the combo's selected item; nullptr when none is selected or it has none.
void* GetSelectedComboObject(const QComboBox* combo);
// Fills the destination combo for the type selected in the type combo (whose "Tag" property
// becomes the selected index): nothing for voice mail and "None" (disabled), the typed number for
// a device, or "None" followed by the hot-desking agents (login type "AGT" with HotdeskingInd) or
// the queues of the kind other than `ownQueueRef`, each carrying its record; the first selected.
void FillDestinationNameCombo(QComboBox& typeCombo, QComboBox& destinationCombo,
                              const TDestinationGraph& graph, const TRegistryFields* registry,
                              std::string_view ownQueueRef);
// Selects the first item whose agent's login name (type "Hotdesking agent") or queue's name,
// trimmed, equals the trimmed name; without a match the selection stays.
void SelectDestinationByName(const QComboBox& typeCombo, QComboBox& destinationCombo, std::string_view name);
// Shows a stored destination: selects the type (unknown types as "None"), fills the destination
// combo and selects the name, or types it for a device.
void SetDestinationCombos(QComboBox& typeCombo, QComboBox& destinationCombo, std::string_view type,
                          const TRegistryFields* registry, const TDestinationGraph& graph,
                          std::string_view ownQueueRef, std::string_view name);

} // namespace admin
