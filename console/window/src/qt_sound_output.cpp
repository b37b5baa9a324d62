// The console's sounds through Qt Multimedia: one sound effect whose source changes per sound.
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "console/window/console_sounds.h"

namespace console {

namespace {

class QtSoundOutput : public TSoundOutput {
public:
    QtSoundOutput() : available_(!QMediaDevices::audioOutputs().isEmpty()) {}
    bool Available() const override { return available_; }
    void Start(const std::string& file) override {
        effect_.setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
        effect_.play();
    }
    void Stop() override { effect_.stop(); }
    bool Playing() const override { return effect_.isPlaying(); }

private:
    bool available_;
    QSoundEffect effect_;
};

} // namespace

std::unique_ptr<TSoundOutput> MakeSoundOutput() {
    return std::make_unique<QtSoundOutput>();
}

} // namespace console
