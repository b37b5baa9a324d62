#include "dirsync/components.h"

#include <stdexcept>

#include "serverlink/tcp_server.h"

namespace dirsync {

const char* SenderTag(TLogSender s) {
    switch (s) {
    case TLogSender::Manager:
        return "MN";
    case TLogSender::Database:
        return "DB";
    case TLogSender::ExternalServer:
        return "ES";
    case TLogSender::MSIServer:
        return "MS";
    case TLogSender::ManagementServer:
        return "SR";
    }
    return "";
}

TQDXDatabases::TQDXDatabases(const TDatabaseDetails& details, ResultHandler onResult)
    : details_(details), onResult_(std::move(onResult)) {}

void TQDXDatabases::ConnectDynamicDatabase(int32_t& code) {
    dynamicConnected_ = false;
    code = kNotConnected;
}

void TQDXDatabases::ConnectStaticDatabase(int32_t& code) {
    staticConnected_ = false;
    code = kNotConnected;
}

void TQDXDatabases::FetchConfiguration(int32_t& code) {
    code = staticConnected_ ? 0 : kNotConnected;
}

void TQDXDatabases::PSynchDBReq(const TSynchRecordRequest& request) {
    if (onResult_)
        onResult_(request, staticConnected_ && dynamicConnected_ ? -1 : kNotConnected);
}

void TQDXDatabases::ShutDownDatabases() {
    staticConnected_ = false;
    dynamicConnected_ = false;
}

void TVelMSIServer::InitMSIServer() {
    initialised_ = true;
}

void TVelMSIServer::ShutDownMSIServer() {
    initialised_ = false;
    registered_ = false;
}

TVelLDAPServer::TVelLDAPServer(platform::EventLoop& loop) : loop_(loop) {}

TVelLDAPServer::~TVelLDAPServer() {
    StopServer();
}

bool TVelLDAPServer::StartServer(uint16_t port) {
    loop_.assertLoopThread();
    server_ = std::make_unique<serverlink::TGenericIPServer>(&loop_);
    server_->SetReadMessageFormatType(serverlink::TMessageFormatType::mftDWORD);
    server_->SetWriteMessageFormatType(serverlink::TMessageFormatType::mftDWORD);
    if (!server_->Connect(port))
        throw std::runtime_error("the management port " + std::to_string(port) + " cannot be listened on");
    return true;
}

void TVelLDAPServer::StopServer() {
    if (!server_)
        return;
    loop_.assertLoopThread();
    server_->Disconnect();
    server_.reset();
}

bool TVelLDAPServer::Listening() const {
    return server_ && server_->Listening();
}

uint16_t TVelLDAPServer::Port() const {
    return server_ ? server_->ServerPort() : 0;
}

} // namespace dirsync
