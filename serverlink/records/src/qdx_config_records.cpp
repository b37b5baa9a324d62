#include "serverlink/records/qdx_config_records.h"

#include "serverlink/records/qdx_header.h"

namespace serverlink {

int32_t configurationKind(uint16_t code) {
    using namespace qdxkind;
    switch (code) {
    case 61:
        return QDXCTE_CONFIGURATION_START;
    case 62:
        return QDXCTE_CONFIGURATION_END;
    case 63:
        return QDXCTE_AGENT;
    case 64:
        return QDXCTE_AGENTSKILLS;
    case 65:
        return QDXCTE_QUEUE;
    case 66:
        return QDXCTE_QUEUESKILLS;
    case 67:
        return SkillDetails;
    case 68:
        return QDXCTE_FILTERITEM;
    case 69:
        return ReasonCodes;
    case 70:
        return QDXCTE_AGENTOPTIONS;
    case 71:
        return AgentForwarding;
    case 72:
        return CLINumbers;
    case 73:
        return DDINumbers;
    case 74:
        return QDXCTE_HUNTDEVICE;
    case 75:
        return QDXCTE_DEFAULTDETAILS;
    case 76:
        return QDXCTE_CONTACTDETAILS;
    case 77:
        return QDXCTE_CONTACTNUMBERS;
    case 78:
        return QDXCTE_CONTACTINFO;
    case 101:
        return QDXCTE_PAGEGROUP;
    case 116:
        return QDXCTE_DIRECTORYGROUP_DETAILS;
    case 117:
        return QDXCTE_DIRECTORYGROUP_NUMBER;
    case 108:
        return QDXCTE_DIRECTORYGROUP_ALLOCATION;
    case 130:
        return QDXCTE_QUEUEOVERFLOW;
    case 142:
        return BHBreakHeader;
    case 143:
        return BHBreakItem;
    case 230:
        return QDXCTE_COMPLETIONCODE;
    case 231:
        return QDXCTE_COMPLETIONGROUP;
    case 232:
        return QDXCTE_COMPLETIONGROUPCODE;
    case 154:
        return QDXCTE_ENVIRONMENTPROPERTY;
    case 150:
        return QDXCTE_RESOURCEGROUP;
    case 152:
        return QDXCTE_RESOURCEACCESSGROUP;
    case 151:
        return QDXCTE_RESOURCEGROUPALLOCATION;
    case 153:
        return QDXCTE_RESOURCEACCESSINTERNAL;
    case 171:
        return QDXCTE_CONTACTPROPERTY;
    case 170:
        return QDXCTE_CONTACTITEM;
    case 175:
        return QDXCTE_DIRECTORYREGION;
    case 176:
        return DirectoryBranch;
    case 177:
        return DirectoryDepartment;
    case 184:
        return DirectoryBranchQueues;
    case 606:
        return ExtSourceDetails;
    case 607:
        return ExtSourceMappings;
    case 193:
        return SkillTemplate;
    case 196:
        return SkillTemplateItem;
    case 189:
        return QDXCTE_NOTES_KEYWORD;
    case 192:
        return QDXCTE_SPEED_DIALS;
    case 610:
        return QueueMessageDetails;
    case 310:
        return QDXCTE_MESSAGEGROUP;
    case 311:
        return QDXCTE_MESSAGEGROUPITEM;
    case 199:
    case 202:
        return QDXCTE_EXCHPROFILES;
    case 200:
        return QDXCTE_EXCHMEETINGS;
    case 201:
        return QDXCTE_EXCHPROFILE_MEETINGS;
    case 316:
        return QDXCTE_PRESENCESTATUS;
    case 320:
        return QDXCTE_CONTACTSTATUS;
    default:
        return 0;
    }
}

} // namespace serverlink
