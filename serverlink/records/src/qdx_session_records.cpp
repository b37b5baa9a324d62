#include "serverlink/records/qdx_session_records.h"

#include "serverlink/scramble.h"

namespace serverlink {

void TQDXSessionInformation::fill(const TQDXLoginReply& r) {
    LoginFlag = true;
    Result = r.Result;
    AgentReference = r.AgentReference.substr(0, 9);
    RefusalText = r.LoggedIn() ? std::string() : r.Extension.substr(0, 40);
    FullName = r.FullName.substr(0, 50);
}

void TQDXSessionInformation::fill(const TQDXLogoutReply& r) {
    LoginFlag = false;
    Result = r.Result;
    AgentReference = r.AgentReference.substr(0, 9);
    RefusalText = r.LoggedOut() ? std::string() : r.RefusalText.substr(0, 40);
    FullName = r.FullName.substr(0, 50);
}

void TQDXClientCallData::readValues(TComponentStreamReader& in) {
    in.readString(ApplicationID);
    CallIdentifier = in.readInteger();
    in.readString(Port);
    in.readString(Trunk);
    in.readString(CLI);
    in.readString(DDI);
    Priority = in.readInteger();
    Internal = in.readBoolean();
    Origin = in.readBoolean();
    in.readString(SourceUnique);
    in.readString(SourceData);
    in.readString(DestinationUnique);
    in.readString(DestinationData);
    in.readString(LastSystemQueue);
    in.readString(DDITag);
    in.readString(CLITag);
    in.readString(CLIRefData);
    in.readString(FilterUnique);
    in.readString(RoutingTag);
    in.readString(InstigationData);
    InstanceData = in.readInteger();
}

void TQDXClientCallData::writeValues(TComponentStreamWriter& out) const {
    out.writeString(ApplicationID);
    out.writeInteger(CallIdentifier);
    out.writeString(Port);
    out.writeString(Trunk);
    out.writeString(CLI);
    out.writeString(DDI);
    out.writeInteger(Priority);
    out.writeBoolean(Internal);
    out.writeBoolean(Origin);
    out.writeString(SourceUnique);
    out.writeString(SourceData);
    out.writeString(DestinationUnique);
    out.writeString(DestinationData);
    out.writeString(LastSystemQueue);
    out.writeString(DDITag);
    out.writeString(CLITag);
    out.writeString(CLIRefData);
    out.writeString(FilterUnique);
    out.writeString(RoutingTag);
    out.writeString(InstigationData);
    out.writeInteger(InstanceData);
}

void TQDXAgentCallData::readValues(TComponentStreamReader& in) {
    TQDXClientCallData::readValues(in);
    in.readString(ResourceGroup);
}

void TQDXAgentCallData::writeValues(TComponentStreamWriter& out) const {
    TQDXClientCallData::writeValues(out);
    out.writeString(ResourceGroup);
}

void TQDXServerInformation::readValues(TComponentStreamReader& in) {
    in.readString(SiteCompanyName, 50);
    in.readString(SiteUserName, 50);
    in.readString(ProductName, 50);
    in.readString(Version, 10);
    MajorVersion = in.readInteger();
    MinorVersion = in.readInteger();
    in.readString(Text7, 50);
    Value8 = in.readInteger();
    Flag9 = in.readBoolean();
    Value10 = in.readInteger();
    in.readString(Text11);
    Value12 = in.readInt64();
    in.readString(Text13);
    in.readString(Text14);
    std::string scrambled;
    in.readString(scrambled);
    std::string plain = UnscrambleText(scrambled);
    Password.assign(plain);
    wipeString(plain);
    wipeString(scrambled);
    in.skipValues();
}

void TQDXServerInformation::writeValues(TComponentStreamWriter& out) const {
    out.writeString(SiteCompanyName);
    out.writeString(SiteUserName);
    out.writeString(ProductName);
    out.writeString(Version);
    out.writeInteger(MajorVersion);
    out.writeInteger(MinorVersion);
    out.writeString(Text7);
    out.writeInteger(Value8);
    out.writeBoolean(Flag9);
    out.writeInteger(Value10);
    out.writeString(Text11);
    out.writeInteger(Value12);
    out.writeString(Text13);
    out.writeString(Text14);
    std::string scrambled = ScrambleText(Password.str());
    out.writeString(scrambled);
    wipeString(scrambled);
}

} // namespace serverlink
