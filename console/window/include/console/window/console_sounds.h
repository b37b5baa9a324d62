// The console's sounds: a call waits ("Ring.Wav"), calls wait while the operator is on a call
// ("Beep.Wav"), a call came back to the service queue ("Reverted.wav"), or the operator's own
// wave files. Each plays asynchronously from its file and cuts off the one playing. The output
// is a service (Qt Multimedia in the program, a fake in tests); without an audio output nothing
// plays and that is logged once. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace console {

enum class ConsoleSound { Ring, Beep, Reverted };

// The file of a sound: the operator's own ("Queued Wave File" for ring and beep, "Reverted Wave
// File") when "Allow Browse For Wave File" is set and it exists, else the standard file in
// "Wave Location".
std::string ConsoleSoundFile(ConsoleSound sound);

// Where the sounds are heard.
class TSoundOutput {
public:
    virtual ~TSoundOutput() = default;
    // An audio output exists.
    virtual bool Available() const = 0;
    // Starts the file and returns at once.
    virtual void Start(const std::string& file) = 0;
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
};

class TConsoleSounds {
public:
    explicit TConsoleSounds(TSoundOutput& output) : output_(output) {}
    // Plays the file, cutting off the sound that plays.
    void Play(const std::string& file);
    void Stop();

private:
    TSoundOutput& output_;
    bool noOutputLogged_ = false;
};

} // namespace console

namespace console {
// The program's output: Qt Multimedia on the default audio device (in the window's library).
std::unique_ptr<TSoundOutput> MakeSoundOutput();
} // namespace console
