// Scripted message boxes: each box takes the next queued answer (OK when none is queued, Cancel
// for a question) and is recorded with the thread it ran on. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/model/message_boxes.h"

namespace console::testing {

class FakeMessageBoxes : public ConsoleMessageBoxes {
public:
    struct Shown {
        std::string text;
        TMsgDlgButtons buttons = 0;
        bool pending = false; // the phone-out-of-service box
        std::thread::id thread;
        std::string caption;              // questions only
        TMsgDlgButtons defaultButton = 0; // questions only
    };

    // Queues the answer of the next box; `whileOpen` runs while that box is "open".
    void Answer(ModalResult result, std::function<void()> whileOpen = {});
    // ShowPendingBox reports that its box could not be created.
    bool failPendingBox = false;

    std::vector<Shown> shown;
    int pendingClosed = 0;

    ModalResult ShowInformation(const std::string& text, TMsgDlgButtons buttons) override;
    ModalResult ShowQuestion(const std::string& caption, const std::string& text, TMsgDlgButtons buttons,
                             TMsgDlgBtn defaultButton) override;
    bool ShowPendingBox(const std::string& text) override;
    void ClosePendingBox() override;

private:
    struct Scripted {
        ModalResult result;
        std::function<void()> whileOpen;
    };
    ModalResult next();
    std::deque<Scripted> answers_;
};

} // namespace console::testing
