// The exported interface of both driver builds, read from the libraries' dynamic symbol tables:
// exactly the functions of the interface table, the 1.4 build without those of feature and
// client matter codes and of message waiting.
#include <gtest/gtest.h>

#include <elf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// The interface table: 67 functions, the last seven of the 2.x build only.
const std::vector<std::string> kCommon = {"TMedialinePlayFile",
                                          "TTAPIAlternateCall",
                                          "TTAPIAnswerCall",
                                          "TTAPIAnswerCallFromQueue",
                                          "TTAPIBlindTransfer",
                                          "TTAPICallCompletion",
                                          "TTAPIClearCall",
                                          "TTAPIConferenceCall",
                                          "TTAPIConferenceTransfer",
                                          "TTAPIConnStatus",
                                          "TTAPIConsultationTransfer",
                                          "TTAPIDeflectCall",
                                          "TTAPIDeflectCallFromQueue",
                                          "TTAPIDeviceConfiguration",
                                          "TTAPIDeviceMonitored",
                                          "TTAPIDeviceRegisterred",
                                          "TTAPIDialCall",
                                          "TTAPIDirectTransfer",
                                          "TTAPIGetCallInformation",
                                          "TTAPIGetCallServices",
                                          "TTAPIGetCallWaveIdentifier",
                                          "TTAPIGetCurrentDeviceInList",
                                          "TTAPIGetDeviceInformation",
                                          "TTAPIGetDeviceServices",
                                          "TTAPIGetDoNotDisturb",
                                          "TTAPIGetEnvironmentProperty",
                                          "TTAPIGetEnvironmentServices",
                                          "TTAPIGetForward",
                                          "TTAPIHoldCall",
                                          "TTAPIHostRequestCall",
                                          "TTAPIHostRequestDevice",
                                          "TTAPIIsLoggedIn",
                                          "TTAPILineGenerateDigit",
                                          "TTAPILineGenerateTone",
                                          "TTAPILineMonitorDigits",
                                          "TTAPILineMonitorTone",
                                          "TTAPILoginServer",
                                          "TTAPILogoutServer",
                                          "TTAPIMakeCall",
                                          "TTAPIParkCall",
                                          "TTAPIPickupCall",
                                          "TTAPIQueryDoNotDisturb",
                                          "TTAPIQueryForward",
                                          "TTAPIReconnectCall",
                                          "TTAPIRetrieveCall",
                                          "TTAPISetConfirmationEventCBProc",
                                          "TTAPISetDebugCBProc",
                                          "TTAPISetDoNotDisturb",
                                          "TTAPISetEnvironmentEventCBProc",
                                          "TTAPISetEnvironmentProperty",
                                          "TTAPISetFirstDeviceInList",
                                          "TTAPISetForward",
                                          "TTAPISetLineEventCBProc",
                                          "TTAPISetMediaEventCBProc",
                                          "TTAPISetNextDeviceInList",
                                          "TTAPISnapshotDeviceState",
                                          "TTAPIStartMonitor",
                                          "TTAPIStopMonitor",
                                          "TTAPIStopMonitorAll",
                                          "TTAPIUnParkCall"};
const std::vector<std::string> kOnly2x = {"TTAPIBlindTransferFACCMC",
                                          "TTAPIDeflectCallFACCMC",
                                          "TTAPIDialCMC",
                                          "TTAPIDialFAC",
                                          "TTAPIGetMWI",
                                          "TTAPIQueryMWI",
                                          "TTAPISetMWI"};

// The functions a 64-bit shared library defines in its dynamic symbol table.
std::set<std::string> exportedFunctions(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> out;
    auto fits = [&](uint64_t offset, uint64_t size) {
        return offset <= file.size() && size <= file.size() - offset;
    };
    Elf64_Ehdr header;
    if (!fits(0, sizeof header))
        return out;
    std::memcpy(&header, file.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) ||
        !fits(header.e_shoff, uint64_t{header.e_shnum} * sizeof(Elf64_Shdr)))
        return out;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), file.data() + header.e_shoff, sections.size() * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_type != SHT_DYNSYM || s.sh_link >= sections.size() || !fits(s.sh_offset, s.sh_size))
            continue;
        const Elf64_Shdr& strings = sections[s.sh_link];
        if (!fits(strings.sh_offset, strings.sh_size))
            continue;
        for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= s.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + s.sh_offset + at, sizeof sym);
            const int binding = ELF64_ST_BIND(sym.st_info);
            if (sym.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(sym.st_info) != STT_FUNC ||
                (binding != STB_GLOBAL && binding != STB_WEAK) || sym.st_name >= strings.sh_size)
                continue;
            const char* name = file.data() + strings.sh_offset + sym.st_name;
            out.insert(std::string(name, strnlen(name, strings.sh_size - sym.st_name)));
        }
    }
    return out;
}

std::string library(const char* file) {
    const char* dir = std::getenv("CALLPLEXA_LIBDIR");
    return std::string(dir ? dir : CTDRIVER_TEST_LIBDIR) + "/" + file;
}

TEST(Exports, EachBuildExportsExactlyItsFunctions) {
    std::set<std::string> all(kCommon.begin(), kCommon.end());
    ASSERT_EQ(all.size(), 60u);
    EXPECT_EQ(exportedFunctions(library("libvstapi14.so")), all);
    all.insert(kOnly2x.begin(), kOnly2x.end());
    ASSERT_EQ(all.size(), 67u);
    EXPECT_EQ(exportedFunctions(library("libvstapi2x.so")), all);
}

} // namespace
