// Diagnostics: the connection analysis on the host's request, and the evidence kept when a call
// gets stuck in the PBX (the provider's trace files and a description of the call).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "environment.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "trace.h"

namespace ctdriver {

namespace {

void connectionLines(const TConnection* c) {
    trace::hex("         Handle: ", c->callHandle);
    trace::hex("         CallID: ", static_cast<uint32_t>(c->callId));
    trace::str("         Device: ", c->device);
    trace::hex("         DeviceID: ", c->deviceId);
    trace::hex("         AddressID: ", static_cast<uint32_t>(c->addressId));
    trace::hex("         CallObj: ", c->call ? 1 : 0);
    trace::hex("         AddrObj: ", c->address ? 1 : 0);
}

} // namespace

void TVelTAPIEnvironment::LineConnStatusReport() {
    trace::Kept kept;
    guarded("LineConnStatusReport", [&] {
        trace::text("Line Connection Analysis :-");
        for (TLineObjNode* l = lines.first(); l; l = TLineList::nextOf(l)) {
            for (TAddrObjNode* a = l->addresses.first(); a; a = TAddrList::nextOf(a)) {
                if (a->connections.Count() == 0)
                    continue;
                trace::str("Line = ", l->name);
                trace::hex("Line Count: ", static_cast<uint32_t>(lines.Count()));
                trace::hex("   Address Count: ", static_cast<uint32_t>(l->addresses.Count()));
                trace::str("   Address = ", a->name);
                trace::hex("      Connection Count: ", static_cast<uint32_t>(a->connections.Count()));
                for (TConnNode* n = a->connections.first(); n; n = TConnNodeList::nextOf(n))
                    if (n->connection)
                        connectionLines(n->connection);
            }
        }
        trace::hex("InvokeIDs Count: ", static_cast<uint32_t>(pending.Count()));
        for (int i = 0; i < pending.Count(); ++i) {
            const OnLineEventNode* e = pending.EntryAt(i);
            trace::hex("InvokeID = ", e->InvokeID);
            trace::hex("  Offline: ", static_cast<uint32_t>(e->Offline));
            trace::hex("  InlineInvokeID: ", e->InlineInvokeID);
            trace::hex("  DataPointer1: ", e->DataPointer1);
            trace::hex("  DataPointer2: ", e->DataPointer2);
        }
    });
}

int32_t TVelTAPIEnvironment::CTAPIConnStatus() {
    // The 1.4 build reports the lines only.
    if (trace::kFullTrace) {
        guarded("LineConnStatusReport", [&] {
            trace::text("Call Connection Analysis :-");
            trace::hex("Call Count: ", static_cast<uint32_t>(calls.Count()));
            for (TCallObj* call = calls.first(); call; call = TCallList::nextOf(call)) {
                trace::hex("   CallID = ", static_cast<uint32_t>(call->CallID));
                trace::hex("      Connection Count: ", static_cast<uint32_t>(call->connections.Count()));
                for (TConnNode* n = call->connections.first(); n; n = TConnNodeList::nextOf(n))
                    if (n->connection)
                        connectionLines(n->connection);
            }
        });
    }
    LineConnStatusReport();
    return 0;
}

#ifndef CTDRIVER_TAPI14

namespace {

namespace fs = std::filesystem;

const char* const kProviderKey = "\\SOFTWARE\\Cisco Systems, Inc.\\Cisco TSP\\Cisco TSP001";
const char* const kTraceFolderValue = "TRACEFILEPATH";
constexpr size_t kTraceFolderValueMax = 128;

void failure(const char* what) {
    trace::text((std::string("Exception - LogTAPIError - ") + what).c_str());
}

// The provider's trace folder as the registry names it, or nullopt (traced) when it cannot be
// read.
std::optional<std::string> providerTraceFolder() {
    std::unique_ptr<platform::Registry> registry;
    try {
        registry = std::make_unique<platform::Registry>();
    } catch (...) {
        failure("RegConnectRegistry()");
        return std::nullopt;
    }
    try {
        if (!registry->openKey(kProviderKey, false)) {
            failure("RegOpenKeyEx(CISCO_REGISTRY_TSPI)");
            return std::nullopt;
        }
        std::optional<std::string> value = registry->readString(kTraceFolderValue);
        if (value && value->size() < kTraceFolderValueMax)
            return value;
    } catch (const platform::RegistryError&) {
    }
    failure("RegQueryValueEx(CISCO_REGISTRY_TSPI)");
    return std::nullopt;
}

// Copies the regular files of `from` (not what links point at, nor folders) into `to`; false
// (traced) when the folder cannot be walked.
bool copyTraceFiles(const std::string& from, const fs::path& to) {
    std::error_code ec;
    fs::path source = fs::canonical(from, ec);
    fs::directory_iterator it;
    if (!ec)
        it = fs::directory_iterator(source, ec);
    if (ec) {
        failure("INVALID_HANDLE_VALUE");
        return false;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || it->is_symlink(entryError))
            continue;
        const fs::path name = it->path().filename();
        if (platform::copyFileForWriting(it->path(), to / name, true))
            trace::str("Exception - LogTAPIError - TSPLog", name.c_str());
    }
    return true;
}

// A party number line of a call block: the tabbed form, or the bare label when empty.
void partyLine(std::FILE* f, const char* label, const char* tabs, const TPartySlot& slot) {
    if (slot.number[0])
        std::fprintf(f, "\t%s=%s%s\n", label, tabs, slot.number);
    else
        std::fprintf(f, "\t%s=\n", label);
}

void callBlock(std::FILE* f, uint32_t handle, const TCallObj* call) {
    std::fprintf(f, "TAPI Call Handle=\t%X\n", handle);
    std::fprintf(f, "\tCall ID=\t%d\n", call->CallID);
    std::fprintf(f, "\tState=\t\t%d\n", call->state);
    std::fprintf(f, "\tPrimary Call ID=\t%d\n", call->PCID);
    std::fprintf(f, "\tSecondary Call ID=\t%d, [0x%X]\n", call->SCID, static_cast<uint32_t>(call->SCID));
    partyLine(f, "CLI", "\t\t", call->parties[pCLI]);
    partyLine(f, "DDI", "\t\t", call->parties[pDDI]);
    partyLine(f, "Caller", "\t\t", call->parties[pCaller]);
    partyLine(f, "Callee", "\t\t", call->parties[pCallee]);
    partyLine(f, "OriginalCLI", "\t", call->parties[pOriginalCLI]);
    partyLine(f, "OriginalDDI", "\t", call->parties[pOriginalDDI]);
    trace::dec("Exception - LogTAPIError - ACallID", call->CallID);
    trace::hex("Exception - LogTAPIError - Handle", handle);
    trace::dec("Exception - LogTAPIError - CCallID", call->SCID);
}

} // namespace

void TVelTAPIEnvironment::LogTAPIError(OnLineEventNode* e) {
    guarded("LogTAPIError", [&] {
        std::optional<std::string> traceValue = providerTraceFolder();
        if (!traceValue)
            return;
        // The evidence goes to the data root, which the host can write, and is named by absolute
        // paths: the host's current folder is never touched.
        fs::path root;
        try {
            root = platform::dataRoot();
        } catch (...) {
            failure("GetModuleFileName(NULL)");
            return;
        }
        const std::string traceFolder = platform::normalisePath(*traceValue + "\\CiscoTSP001Log\\").string();

        const platform::DateTimeParts t = platform::localParts(platform::wallNow());
        char name[64];
        std::snprintf(name, sizeof name, "PL%d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
        const fs::path folder = root / name;
        trace::str("Exception - LogTAPIError - Log Directory", folder.c_str());

        std::error_code ec;
        if (fs::create_directory(folder, ec) && !copyTraceFiles(traceFolder, folder))
            return;
        if (!e) {
            failure("Invalid Object");
            return;
        }
        // Never through another account's link in the log folder.
        const int fd = platform::openFileForWriting(folder / "info.txt", O_WRONLY | O_APPEND | O_CREAT, 0600);
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fd >= 0 ? ::fdopen(fd, "a") : nullptr,
                                                             &std::fclose);
        if (!file && fd >= 0)
            ::close(fd);
        if (!file)
            return;
        std::FILE* f = file.get();
        std::fprintf(f, "%02d/%02d/%d %02d:%02d:%02d.%d\n", t.day, t.month, t.year, t.hour, t.minute,
                     t.second, t.millisecond);
        if (e->DataPointer1)
            std::fprintf(f, "DataPointer1=    %X\n", e->DataPointer1);
        if (e->DataPointer2)
            std::fprintf(f, "DataPointer2=    %X\n", e->DataPointer2);
        if (e->address)
            std::fprintf(f, "Device=          %s\n", e->address->name);
        if (e->Process == oepGeneralStuckCall)
            std::fputs("Process=\t oepGeneralStuckCall\n", f);
        else if (e->Process == oepCTfr1)
            std::fputs("Process=\t oepConsultationTransfer1\n", f);
        else if (e->Process == oepBTfr1)
            std::fputs("Process=\t oepBlindTransfer1\n", f);
        std::fprintf(f, "InlineInvokeID=  %d\n", static_cast<int32_t>(e->InlineInvokeID));
        std::fprintf(f, "InvokeID=        %X\n", e->InvokeID);
        const uint32_t handles[2] = {e->DataPointer1, e->DataPointer2};
        const char* const routines[2] = {"LogTAPIError-Object.1", "LogTAPIError-Object.2"};
        for (int i = 0; i < 2; ++i) {
            try {
                TConnNode* n = e->address ? e->address->connections.findByCallHandle(handles[i]) : nullptr;
                if (handles[i] && n && n->connection && n->connection->call)
                    callBlock(f, handles[i], n->connection->call);
            } catch (...) {
                noteException();
                CreateExceptionEvent(0, routines[i], nullptr);
                break;
            }
        }
        std::fputs("\n", f);
        std::fflush(f);
    });
}

#endif

} // namespace ctdriver
