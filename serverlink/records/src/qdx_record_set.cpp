#include "serverlink/records/qdx_record_set.h"

namespace serverlink {

namespace {

// Runs `f` when the scope ends, however it ends.
template <class F> struct TAtExit {
    F f;
    ~TAtExit() { f(); }
};
template <class F> TAtExit(F) -> TAtExit<F>;

void traceDecoder(const TTraceSink& trace, const char* decoder, const std::string& message) {
    if (trace)
        trace("\"" + std::string(decoder) + ":\"" + message);
}

} // namespace

bool TQDXRecordSet::decode(const TRecordView& r, const TDecodedSink& sink, const TTraceSink& trace) {
    namespace qc = qdxcode;
    const uint16_t code = r.Header.Code;
    const TRecordKindInfo info = incomingRecordKind(code);
    if (info.Form == TRecordForm::Unknown)
        return false;
    if (info.ExpectedSubCode >= 0 && r.Header.SubCode != static_cast<uint16_t>(info.ExpectedSubCode))
        return false;
    const TRecordReader& b = r.Bytes;
    const int32_t kind = configurationKind(code);

    auto announce = [&](TDecodedPart part = TDecodedPart::Record) {
        if (sink)
            sink(TDecodedRecord{r, part, kind});
    };
    auto fixed = [&](auto& obj) {
        readFixed(b, obj);
        announce();
        return true;
    };
    auto body = [&](auto& obj) {
        TRecordCursor c(b, kBodyLengthHeadSize);
        readSeq(c, obj);
        announce();
        return true;
    };
    // Entries after a 16-byte head, the count at `countAt`; each refills `obj` and is announced.
    auto entries = [&](auto& obj, size_t countAt) {
        if (b.size() < 16 || (info.Form == TRecordForm::LengthAndCount && b.u32(8) == 0))
            return false; // a record without entries
        const uint32_t count = b.u32(countAt);
        TRecordCursor c(b, 16);
        if (count > c.left())
            throw TRecordError("entry count " + std::to_string(count) + " with " + std::to_string(c.left()) +
                               " bytes of entries");
        for (uint32_t i = 0; i < count; ++i) {
            readSeq(c, obj);
            announce();
        }
        return count > 0;
    };

    switch (code) {
    case qc::Confirmation:
    case qc::ConfigurationStart:
    case qc::ConfigurationEnd:
    case qc::CallStateNotification79:
    case qc::CallStateNotification80:
    case qc::CallStateNotification81:
    case qc::BroadcastNotification127:
    case qc::BroadcastNotification128:
    case qc::BroadcastNotification129:
        announce();
        return true;
    case qc::KeepAlive:
        if (r.Header.SubCode != kSubCodeRequest && r.Header.SubCode != kSubCodeAnswer)
            return false;
        announce();
        return true;
    case qc::Failure:
        return fixed(Failure);
    case qc::OnlineConfirmation:
        return fixed(OnlineConfirmation);
    case qc::ItemLocation:
        return fixed(ItemLocation);
    case qc::RequestDataReply: {
        auto& d = RequestDataReply;
        d.Result = b.u16(8);
        d.FailureReason = b.u16(10);
        const size_t n = b.u16(12);
        d.HasText = n > 0 && b.size() >= 16 + n;
        if (d.HasText)
            d.Text.assign(reinterpret_cast<const char*>(b.data()) + 16, n);
        else
            d.Text.clear();
        if (d.Result != 1 && d.Result != 2)
            return false;
        announce();
        return true;
    }
    case qc::ModuleVersion: {
        TRecordCursor c(b, 12);
        c.counted(2, ModuleVersion.ModuleName);
        c.counted(2, ModuleVersion.Version);
        announce();
        return true;
    }
    case qc::Login:
        readFixed(b, LoginReply);
        SessionInformation.fill(LoginReply);
        announce();
        return true;
    case qc::Logout:
        readFixed(b, LogoutReply);
        SessionInformation.fill(LogoutReply);
        announce();
        return true;
    case qc::QueueEvent:
        return fixed(QueueEvent);
    case qc::QueueCompletionSetup:
        return fixed(QueueCompletionSetup);
    case qc::ClientEvent:
        return fixed(ClientEvent);
    case qc::AgentCallInformation:
        return fixed(AgentCallInformation);
    case qc::AgentCallQueueInformation:
        return fixed(AgentCallQueueInformation);
    case qc::AgentState:
        return fixed(AgentState);
    case qc::NotReadyReasonChange:
        return fixed(NotReadyReasonChange);
    case qc::AgentForwardingInformation: {
        TFixedIn in(b);
        AgentForwarding.layoutInformation(in);
        announce();
        return true;
    }
    case qc::AgentWallboardInformation:
        return fixed(AgentWallboardQueue);
    case qc::WallboardInformation:
        return fixed(WallboardQueue);
    case qc::BroadcastQueueAgentHandling:
        return fixed(QueueAgentHandling);
    case qc::DeviceStatus:
        return fixed(DeviceStatus);
    case qc::QueueStatus:
        return fixed(QueueStatus);
    case qc::CallDetails:
        return fixed(CallDetails);
    case qc::CallHandlingDetails:
        return fixed(CallHandlingDetails);
    case qc::CallDeliveryDetails:
        return fixed(CallDeliveryDetails);
    case qc::QueueAgentsDetails:
        return fixed(QueueAgentsDetails);
    case qc::CallMonitorDetails:
        return fixed(CallMonitorDetails);
    case qc::ModuleDetails:
        return fixed(ModuleDetails);
    case qc::ClientCallInformation:
    case qc::ClientCallInformation96: {
        readFixed(b, ClientCallInformation);
        const TRecordReader stream = b.sub(kCallInformationHeadSize, b.size() - kCallInformationHeadSize);
        size_t used = 0;
        try {
            if (format_ == TCallDataFormat::Agent22)
                used = readComponent(stream, AgentCallData);
            else
                used = readComponent(stream, ClientCallData);
        } catch (const TStreamError& e) {
            traceDecoder(trace, "IQDXProcessClientCallInfo", e.what());
            return false;
        }
        TAtExit clearPackets{[this] { ClientCallInformation.Packets = TRecordReader(); }};
        ClientCallInformation.Packets = stream.sub(used, stream.size() - used);
        announce();
        return true;
    }
    case qc::ServerInformation: {
        TAtExit wipe{[this] { ServerInformation.Password.wipe(); }};
        try {
            readComponent(b.sub(kHeaderSize, b.size() - kHeaderSize), ServerInformation);
        } catch (const TStreamError& e) {
            traceDecoder(trace, "IQDXProcessServerInformationEvent", e.what());
            return false;
        }
        announce();
        return true;
    }
    case qc::UserTextMessage: {
        readFixed(b, UserMessage);
        TQDXUsrTxtMsg msg;
        try {
            readComponent(b.sub(kUserTextMessageHeadSize, b.size() - kUserTextMessageHeadSize), msg);
        } catch (const TStreamError& e) {
            traceDecoder(trace, "IQDXProcessUserTextMsgInfo", e.what());
            return false;
        }
        UserMessage.Text = std::move(msg.Text);
        announce();
        return true;
    }
    case qc::DeviceSnapshot:
        return fixed(DeviceSnapshot);
    case qc::DeviceCallSnapshot: {
        const uint32_t calls = b.u32(12);
        const uint32_t messages = b.u16(16);
        TRecordCursor c(b, kDeviceCallSnapshotHeadSize);
        std::string device;
        c.counted(1, device);
        if (device.empty())
            return false;
        if (calls > c.left() || messages > c.left())
            throw TRecordError("entry counts " + std::to_string(calls) + " and " + std::to_string(messages) +
                               " with " + std::to_string(c.left()) + " bytes left");
        bool any = false;
        DeviceCallSnapshot.DeviceName = device;
        for (uint32_t i = 0; i < calls; ++i) {
            readSeq(c, DeviceCallSnapshot);
            announce(TDecodedPart::CallEntry);
            any = true;
        }
        DeviceMessageSnapshot.DeviceName = device;
        for (uint32_t i = 0; i < messages; ++i) {
            readSeq(c, DeviceMessageSnapshot);
            announce(TDecodedPart::MessageEntry);
            any = true;
        }
        return any;
    }
    case qc::CTLinkEvent: {
        TRecordCursor c(b, kCTLinkHeadSize);
        switch (r.Header.SubCode) {
        case 1:
            readSeq(c, CTLinkEnvironmentEvent);
            break;
        case 2:
            readSeq(c, CTLinkConnectionEvent);
            break;
        case 4:
            readSeq(c, CTLinkMediaEvent);
            break;
        default:
            return false;
        }
        announce();
        return true;
    }
    case qc::ServiceStatus:
        return body(ServiceStatus);
    case qc::PingReply:
        return fixed(PingReply);
    case qc::AgentDetails: {
        TAtExit wipe{[this] { AgentDetails.Password.wipe(); }};
        return fixed(AgentDetails);
    }
    case qc::AgentSkills:
        return fixed(AgentSkillDetails);
    case qc::QueueDetails:
        return fixed(QueueDetails);
    case qc::QueueSkills:
        return fixed(QueueSkillDetails);
    case qc::SkillDetails:
        return fixed(SkillDetails);
    case qc::FilterItems:
        return fixed(FilterItemDetails);
    case qc::ReasonCodes:
        return fixed(AgentNotReadyReason);
    case qc::CompletionCodes: {
        TFixedIn in(b);
        CompletionCode.layoutCompletionCode(in);
        announce();
        return true;
    }
    case qc::AgentOptions:
        return fixed(AgentOptions);
    case qc::AgentForwarding:
        return fixed(AgentForwarding);
    case qc::CLINumbers:
        return fixed(CLINumbers);
    case qc::DDINumbers:
        return fixed(DDINumbers);
    case qc::HuntDevices:
        return fixed(HuntDeviceDetails);
    case qc::DefaultDetails:
        return fixed(DefaultDetails);
    case qc::PageGroup:
        return fixed(PageGroup);
    case qc::QueueOverflowDetails:
        return fixed(QueueOverflowDetails);
    case qc::BHBreakHeader:
        return fixed(BHBreak);
    case qc::BHBreakItem:
        return fixed(BHBreakItem);
    case qc::ResourceGroup:
        return fixed(ResourceGroup);
    case qc::ResourceGroupAllocation:
        return fixed(ResourceGroupAllocation);
    case qc::ResourceAccessGroup:
        return fixed(ResourceAccessGroup);
    case qc::ResourceAccessInternal:
        return fixed(ResourceAccessInternal);
    case qc::CompletionGroup:
        return fixed(CompletionGroup);
    case qc::CompletionGroupCodes:
        return fixed(CompletionGroupCode);
    case qc::QueueMessageDetails:
        return fixed(QueueMessageDetails);
    case qc::EnvironmentProperty:
        return body(EnvironmentProperty);
    case qc::SkillTemplate:
        return body(SkillTemplate);
    case qc::SkillTemplateItem:
        return body(SkillTemplateItem);
    case qc::MessageGroup:
        return body(MessageGroup);
    case qc::MessageGroupItem:
        return body(MessageGroupItem);
    case qc::ExternalSourceDetails:
        return entries(ExtSourceDetails, 12);
    case qc::ExternalSourceMappings:
        return entries(ExtSourceMapping, 12);
    case qc::ContactChange:
        return fixed(ContactChange);
    case qc::DirectoryGroupChange:
        return fixed(DirectoryGroupChange);
    case qc::ContactChangeSecondary:
        return fixed(ContactChangeSecondary);
    case qc::DirectoryGroupDetails:
        return fixed(DirectoryGroupDetails);
    case qc::DirectoryGroupNumber:
        return fixed(DirectoryGroupNumber);
    case qc::DirectoryGroupAllocation:
        return fixed(DirectoryGroupAllocation);
    case qc::DirectoryRegion:
        return fixed(DirectoryRegion);
    case qc::DirectoryBranch:
        return fixed(DirectoryBranch);
    case qc::DirectoryDepartment:
        return fixed(DirectoryDepartment);
    case qc::DirectoryBranchQueues:
        return fixed(DirectoryBranchQueues);
    case qc::NotesKeyword:
        return fixed(NotesKeyword);
    case qc::SpeedDials:
        return fixed(SpeedDials);
    case qc::ContactDetails:
        return entries(ContactDetails, 12);
    case qc::ContactNumbers:
        return entries(ContactNumber, 12);
    case qc::ContactInformation:
        return entries(ContactInformation, 12);
    case qc::ContactItem:
        return entries(ContactItem, 8);
    case qc::ContactProperty:
        return entries(ContactProperty, 8);
    case qc::PresenceStatus:
        return body(PresenceStatus);
    case qc::ContactStatus:
        return body(ContactStatus);
    case qc::CalendarProfile:
    case qc::CalendarProfile202:
        return entries(EXCHProfileDetails, 8);
    case qc::CalendarMeeting:
        return entries(EXCHMeetingDetails, 8);
    case qc::CalendarProfileMeetings:
        return entries(EXCHProfileMeetingDetails, 8);
    default:
        return false;
    }
}

const void* TQDXRecordSet::ConfigurationObject(uint16_t code) const {
    namespace qc = qdxcode;
    switch (code) {
    case qc::AgentDetails:
        return &AgentDetails;
    case qc::AgentSkills:
        return &AgentSkillDetails;
    case qc::QueueDetails:
        return &QueueDetails;
    case qc::QueueSkills:
        return &QueueSkillDetails;
    case qc::SkillDetails:
        return &SkillDetails;
    case qc::FilterItems:
        return &FilterItemDetails;
    case qc::ReasonCodes:
        return &AgentNotReadyReason;
    case qc::AgentOptions:
        return &AgentOptions;
    case qc::AgentForwarding:
        return &AgentForwarding;
    case qc::CLINumbers:
        return &CLINumbers;
    case qc::DDINumbers:
        return &DDINumbers;
    case qc::HuntDevices:
        return &HuntDeviceDetails;
    case qc::DefaultDetails:
        return &DefaultDetails;
    case qc::ContactDetails:
        return &ContactDetails;
    case qc::ContactNumbers:
        return &ContactNumber;
    case qc::ContactInformation:
        return &ContactInformation;
    case qc::PageGroup:
        return &PageGroup;
    case qc::DirectoryGroupDetails:
        return &DirectoryGroupDetails;
    case qc::DirectoryGroupNumber:
        return &DirectoryGroupNumber;
    case qc::DirectoryGroupAllocation:
        return &DirectoryGroupAllocation;
    case qc::QueueOverflowDetails:
        return &QueueOverflowDetails;
    case qc::BHBreakHeader:
        return &BHBreak;
    case qc::BHBreakItem:
        return &BHBreakItem;
    case qc::CompletionCodes:
        return &CompletionCode;
    case qc::CompletionGroup:
        return &CompletionGroup;
    case qc::CompletionGroupCodes:
        return &CompletionGroupCode;
    case qc::EnvironmentProperty:
        return &EnvironmentProperty;
    case qc::ResourceGroup:
        return &ResourceGroup;
    case qc::ResourceAccessGroup:
        return &ResourceAccessGroup;
    case qc::ResourceGroupAllocation:
        return &ResourceGroupAllocation;
    case qc::ResourceAccessInternal:
        return &ResourceAccessInternal;
    case qc::ContactProperty:
        return &ContactProperty;
    case qc::ContactItem:
        return &ContactItem;
    case qc::DirectoryRegion:
        return &DirectoryRegion;
    case qc::DirectoryBranch:
        return &DirectoryBranch;
    case qc::DirectoryDepartment:
        return &DirectoryDepartment;
    case qc::DirectoryBranchQueues:
        return &DirectoryBranchQueues;
    case qc::ExternalSourceDetails:
        return &ExtSourceDetails;
    case qc::ExternalSourceMappings:
        return &ExtSourceMapping;
    case qc::SkillTemplate:
        return &SkillTemplate;
    case qc::SkillTemplateItem:
        return &SkillTemplateItem;
    case qc::NotesKeyword:
        return &NotesKeyword;
    case qc::SpeedDials:
        return &SpeedDials;
    case qc::QueueMessageDetails:
        return &QueueMessageDetails;
    case qc::MessageGroup:
        return &MessageGroup;
    case qc::MessageGroupItem:
        return &MessageGroupItem;
    case qc::CalendarProfile:
    case qc::CalendarProfile202:
        return &EXCHProfileDetails;
    case qc::CalendarMeeting:
        return &EXCHMeetingDetails;
    case qc::CalendarProfileMeetings:
        return &EXCHProfileMeetingDetails;
    case qc::PresenceStatus:
        return &PresenceStatus;
    case qc::ContactStatus:
        return &ContactStatus;
    default:
        return nullptr;
    }
}

} // namespace serverlink
