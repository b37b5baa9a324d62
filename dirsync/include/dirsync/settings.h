// The settings of the directory sync service and its five decoded log levels.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace dirsync {

// One log value: the low 16 bits are the level number, bits 16 and up named switches. Decoded on
// the comms loop when the program changes the value, read by the handlers on the components'
// threads: thread safe.
struct TLogLevel {
    std::atomic<uint32_t> Level{0};
    std::atomic<uint32_t> Switches{0}; // bit 0 is the value's bit 16
    void Decode(uint32_t value) {
        Level = value & 0xFFFFu;
        Switches = (value >> 16) & 0x7Fu;
    }
    bool Switch(int bit) const { return (Switches.load() >> (bit - 16)) & 1u; }
    // A line of the category with this threshold and (bit 0: none) switch is written.
    bool Writes(uint32_t above, int bit = 0) const {
        return Level.load() > above && (bit == 0 || Switch(bit));
    }
};

// Switch bits of the "Management Level" value.
enum TManagementSwitch { RequestInd = 16, ProcessInd = 17, MSIResponseInd = 18, DBResponseInd = 19 };
// Switch bits of the "Network Level" value.
enum TNetworkSwitch { CommsDebugInd = 16, CommsErrorInd = 17, TCPIPRequestInd = 18, TCPIPEventInd = 19 };
// Switch bits of the "Vel Source Level" value.
enum TVelSourceSwitch {
    DBErrorsInd = 16,
    DBDebugInd = 17,
    DBTriggersInd = 18,
    DBConnRetriesInd = 19,
    DBActivityInd = 20,
    DBDriverInd = 21
};

struct TCTConnectionInfo {
    std::string ServerName;
    uint16_t ServerPort = 0;
    int32_t FirstConnectDelay = 0;
    int32_t ConnectionInterval = 0;
    int32_t ConnectionRetries = 0;
    int32_t KeepAliveInterval = 0;
    int32_t KeepAliveRetries = 0;
};

struct TDatabaseInstance {
    bool Open = false;
    std::string Server, Database, Driver, Login, Password, DataSourceName;
};

struct TDatabaseDetails {
    TDatabaseInstance Configuration; // the static database
    TDatabaseInstance Logging;       // the dynamic database
};

// Created zeroed and empty; ReadRegistry fills it with the registry's values or their defaults.
struct TConfigurationDetails {
    std::string DefaultServerName;
    uint16_t ManagementPort = 0;
    // Read by the external server's thread as the comms loop changes them.
    std::atomic<bool> DeleteObsoleteContactProperties{false};
    // Defaults "Server Allowed Addresses": who may reach the management port (see mgmt_server.h).
    std::string AllowedAddresses;
    uint32_t ManagementLogValue = 0, MSIServerLogValue = 0, NetworkLogValue = 0, VelSourceLogValue = 0,
             ExtSourceLogValue = 0;
    std::string TraceFileName;
    uint16_t TraceFiles = 0;
    int32_t LinesPerFile = 0;
    std::atomic<int32_t> ResponseTimeout{0}; // read by the external server's thread too
    TCTConnectionInfo CTConnection;
    TDatabaseDetails Databases;
    TLogLevel Management, MSIServer, Network, VelSource, ExtSource;

    void DecodeLogLevels() {
        Management.Decode(ManagementLogValue);
        MSIServer.Decode(MSIServerLogValue);
        Network.Decode(NetworkLogValue);
        VelSource.Decode(VelSourceLogValue);
        ExtSource.Decode(ExtSourceLogValue);
    }
};

} // namespace dirsync
