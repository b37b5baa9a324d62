/*
 * Trims text, looks up skills, queues and users in their owning lists, and copies a user. The
 * lookups by one field go through findTrimmed, which scans in list order, compares trimmed text
 * with case and returns a pointer the list still owns, or nullptr. Such a pointer is good only
 * while its entry stays in the list. The other lookups weigh several fields of an entry or run
 * over the whole queue list.
 */
#include "admin/tables/config_graphs.h"

namespace admin {

// The result is a view into the caller's characters, so it must not outlive them. " 12\t" gives
// "12"; blank text gives an empty view.
std::string_view TrimText(std::string_view text) {
    // Without the cast, bytes from 0x80 up, such as accented letters, would count as negative
    // where char is signed and be trimmed away. Control characters go together with spaces.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

namespace {

// The first item whose trimmed field equals the trimmed argument exactly.
template <class T, class F> T* findTrimmed(const TOwningList<T>& list, std::string_view wanted, F field) {
    // A blank argument trims to empty and matches the first item whose field is blank, so a caller
    // for whom blank means "none" has to test it first.
    const std::string_view w = TrimText(wanted);
    for (const auto& item : list)
        if (TrimText(field(*item)) == w)
            return item.get();
    return nullptr;
}

} // namespace

std::unique_ptr<TQDXAgentSkill> CopyAgentSkill(const TQDXAgentSkill& link) {
    return std::make_unique<TQDXAgentSkill>(link);
}

TQDXSkillDetails* TQDXSkillList::FindByRef(std::string_view ref) const {
    return findTrimmed(*this, ref,
                       [](const TQDXSkillDetails& s) -> const std::string& { return s.SkillRef; });
}

TQDXSkillDetails* TQDXSkillList::FindByName(std::string_view name) const {
    return findTrimmed(*this, name,
                       [](const TQDXSkillDetails& s) -> const std::string& { return s.SkillName; });
}

TQDXQueueDetails* TQDXQueueList::FindByRef(std::string_view ref) const {
    return findTrimmed(*this, ref,
                       [](const TQDXQueueDetails& q) -> const std::string& { return q.QueueRef; });
}

TQDXQueueDetails* TQDXQueueList::FindByName(std::string_view name) const {
    return findTrimmed(*this, name,
                       [](const TQDXQueueDetails& q) -> const std::string& { return q.QueueName; });
}

TQDXQueueDetails* TQDXQueueList::FindByLocation(std::string_view location) const {
    return findTrimmed(*this, location,
                       [](const TQDXQueueDetails& q) -> const std::string& { return q.QueueLocation; });
}

TQDXQueueDetails* TQDXQueueList::FindByLinkRef(std::string_view ref) const {
    return findTrimmed(*this, ref,
                       [](const TQDXQueueDetails& q) -> const std::string& { return q.QueueLink; });
}

// Only a queue's first skill link counts; a queue without links, or whose first link has no skill,
// is passed over. The type is compared untrimmed, the skill reference trimmed on both sides.
TQDXQueueDetails* TQDXQueueList::FindByTypeAndSkill(std::string_view skillRef,
                                                    std::string_view queueType) const {
    const std::string_view wanted = TrimText(skillRef);
    for (const auto& queue : *this)
        if (queue->QueueType == queueType && queue->Skills.Count() > 0 &&
            queue->Skills.Items(0)->Skill != nullptr &&
            TrimText(queue->Skills.Items(0)->Skill->SkillRef) == wanted)
            return queue.get();
    return nullptr;
}

// Starts from 0, so an empty list gives 1; priorities 3, 7 and 5 give 8. Gaps are not reused.
int32_t TQDXQueueList::NextPriority() const {
    int32_t highest = 0;
    for (const auto& queue : *this)
        highest = std::max(highest, queue->QueuePriority);
    return highest + 1;
}

// A blank reference counts as in use as soon as one of some queue's three groups is blank.
bool TQDXQueueList::CompletionGroupInUse(std::string_view groupRef) const {
    const std::string_view wanted = TrimText(groupRef);
    for (const auto& q : *this)
        for (const std::string* group : {&q->CompletionGroup1, &q->CompletionGroup2, &q->CompletionGroup3})
            if (TrimText(*group) == wanted)
                return true;
    return false;
}

TQDXAgentDetails* TQDXAgentList::FindByRef(std::string_view ref) const {
    return findTrimmed(*this, ref,
                       [](const TQDXAgentDetails& a) -> const std::string& { return a.AgentRef; });
}

// Case matters: agentColumns in config_tables.cpp loads login names in upper case, so a name typed
// in lower case has to be upper-cased before the call.
TQDXAgentDetails* TQDXAgentList::FindByLoginName(std::string_view loginName) const {
    return findTrimmed(*this, loginName,
                       [](const TQDXAgentDetails& a) -> const std::string& { return a.LoginName; });
}

TQDXAgentDetails* TQDXAgentList::FindByFullName(std::string_view name) const {
    return findTrimmed(*this, name,
                       [](const TQDXAgentDetails& a) -> const std::string& { return a.FullName; });
}

TQDXAgentDetails* TQDXAgentList::FindByLocation(std::string_view location) const {
    return findTrimmed(*this, location,
                       [](const TQDXAgentDetails& a) -> const std::string& { return a.AgentLocation; });
}

TQDXAgentDetails* TQDXAgentList::FindScheduler() const {
    for (const auto& a : *this)
        if (TrimText(a->FullName) == "SCHEDULER" && TrimText(a->LoginType) == "GMOD")
            return a.get();
    return nullptr;
}

// Assigns member by member, so a member without a line here keeps its constructed value in the
// copy.
std::unique_ptr<TQDXAgentDetails> CopyAgentDetails(const TQDXAgentDetails& user) {
    auto copy = std::make_unique<TQDXAgentDetails>();
    copy->AgentRef = user.AgentRef;
    copy->LoginType = user.LoginType;
    copy->LoginName = user.LoginName;
    copy->Password = user.Password;
    copy->FullName = user.FullName;
    copy->DDI = user.DDI;
    copy->LoadedLoginType = user.LoadedLoginType;
    copy->InformationLevel = user.InformationLevel;
    copy->SecurityLevel = user.SecurityLevel;
    copy->AgentLocation = user.AgentLocation;
    copy->FwdBusyType = user.FwdBusyType;
    copy->FwdBusyDest = user.FwdBusyDest;
    copy->FwdImmediateType = user.FwdImmediateType;
    copy->FwdImmediateDest = user.FwdImmediateDest;
    copy->FwdNoAnswerType = user.FwdNoAnswerType;
    copy->FwdNoAnswerDest = user.FwdNoAnswerDest;
    copy->FwdNoAnswerDelay = user.FwdNoAnswerDelay;
    copy->FwdNotLoggedInType = user.FwdNotLoggedInType;
    copy->FwdNotLoggedInDest = user.FwdNotLoggedInDest;
    copy->ExternalPrefix = user.ExternalPrefix;
    copy->RemoteNumber = user.RemoteNumber;
    copy->MailboxNumber = user.MailboxNumber;
    copy->MailboxPIN = user.MailboxPIN;
    copy->WebDirWindowsLogin = user.WebDirWindowsLogin;
    copy->WebDirExtension = user.WebDirExtension;
    // The copy's list owns its links, so it gets objects of its own and the user's links stay
    // where they are.
    for (const auto& link : user.Skills)
        copy->Skills.Add(CopyAgentSkill(*link));
    return copy;
}

} // namespace admin
