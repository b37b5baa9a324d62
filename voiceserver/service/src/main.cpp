#include "voiceserver/service/voice_service.h"

int main(int argc, char** argv) {
    return voiceserver::VoiceHubMain(argc, argv);
}
