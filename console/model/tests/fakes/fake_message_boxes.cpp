/*
 * Records each box shown and answers it from a queue of scripted replies, without ever waiting.
 */
#include "fakes/fake_message_boxes.h"

namespace console::testing {

void FakeMessageBoxes::Answer(ModalResult result, std::function<void()> whileOpen) {
    answers_.push_back({result, std::move(whileOpen)});
}

ModalResult FakeMessageBoxes::next() {
    if (answers_.empty())
        return ModalResult::mrOk;
    // Taken off the queue before whileOpen runs, so a box opened inside it gets the following
    // answer, not this one again.
    Scripted s = std::move(answers_.front());
    answers_.pop_front();
    if (s.whileOpen)
        s.whileOpen();
    return s.result;
}

ModalResult FakeMessageBoxes::ShowInformation(const std::string& text, TMsgDlgButtons buttons) {
    shown.push_back({text, buttons, false, std::this_thread::get_id(), {}, 0});
    return next();
}

ModalResult FakeMessageBoxes::ShowQuestion(const std::string& caption, const std::string& text,
                                           TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
    shown.push_back({text, buttons, false, std::this_thread::get_id(), caption, defaultButton});
    // Tested here because next() would give mrOk for an empty queue.
    return answers_.empty() ? ModalResult::mrCancel : next();
}

bool FakeMessageBoxes::ShowPendingBox(const std::string& text) {
    // A failed box is not recorded and uses up no answer.
    if (failPendingBox)
        return false;
    shown.push_back({text, mbOK, true, std::this_thread::get_id(), {}, 0});
    next();
    return true;
}

void FakeMessageBoxes::ClosePendingBox() {
    ++pendingClosed;
}

} // namespace console::testing
