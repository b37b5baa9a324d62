/*
 * Answers the model's queries from the maps of the fake window and applies the form calls to them.
 * Queries go through a lookup with a fallback, so a control the test never set has a defined state
 * and asking about it adds no entry. The form calls do create entries, which tests can read
 * afterwards. Posted messages take a separate path, through a queue under its own lock.
 */
#include "fakes/fake_console_window.h"

#include <utility>

namespace console::testing {

namespace {
// Returns a copy, so a fallback built in the call is never left as a dangling reference. The
// fallback's type comes from the map, not from the argument.
template <class Map, class Key>
auto valueOr(const Map& map, const Key& key, decltype(map.begin()->second) fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}
} // namespace

std::vector<PostedMessage> FakeConsoleWindow::TakePosted() {
    std::lock_guard<std::mutex> lock(postedMutex_);
    // Swapping in an empty queue under the lock means each message is handed out once, even while
    // other threads post.
    return std::exchange(posted_, {});
}

void FakeConsoleWindow::PostMessage(PostedMessage message) {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(message));
}

std::string FakeConsoleWindow::ConsoleText(std::string_view english) const {
    auto it = texts.find(english);
    return it == texts.end() ? std::string(english) : it->second;
}

bool FakeConsoleWindow::ActionEnabled(WindowAction action) const {
    return valueOr(actions, action, ActionState{}).enabled;
}
bool FakeConsoleWindow::ActionVisible(WindowAction action) const {
    return valueOr(actions, action, ActionState{}).visible;
}
bool FakeConsoleWindow::ActionChecked(WindowAction action) const {
    return valueOr(actions, action, ActionState{}).checked;
}

std::string FakeConsoleWindow::EditText(WindowEdit edit) const {
    return valueOr(edits, edit, std::string());
}

bool FakeConsoleWindow::ImageVisible(WindowImage image) const {
    return valueOr(images, image, false);
}

int FakeConsoleWindow::PanelWidth(WindowPanel panel) const {
    return valueOr(panels, panel, std::pair{0, 0}).first;
}
int FakeConsoleWindow::PanelHeight(WindowPanel panel) const {
    return valueOr(panels, panel, std::pair{0, 0}).second;
}
// Unlike images, which default to hidden, a panel without an entry counts as visible.
bool FakeConsoleWindow::PanelVisible(WindowPanel panel) const {
    return valueOr(panelVisible, panel, true);
}

std::string FakeConsoleWindow::ControlCaption(WindowControl control) const {
    return valueOr(captions, control, std::string());
}

std::string FakeConsoleWindow::StatusPanelText(int panel) const {
    return valueOr(statusPanels, panel, std::string());
}

bool FakeConsoleWindow::FormExists(WindowForm form) const {
    return valueOr(forms, form, FormState{}).exists;
}
bool FakeConsoleWindow::FormVisible(WindowForm form) const {
    return valueOr(forms, form, FormState{}).visible;
}
// Returns the prepared answer at once and leaves visible unchanged.
ModalResult FakeConsoleWindow::ShowFormModal(WindowForm form) {
    FormState& f = forms[form];
    f.exists = true;
    ++f.shown;
    return f.modalAnswer;
}
void FakeConsoleWindow::CloseForm(WindowForm form, ModalResult result) {
    forms[form].visible = false;
    forms[form].closedWith = result;
}
// The entry stays in the map, so shown, freed and closedWith outlive the form.
void FakeConsoleWindow::FreeForm(WindowForm form) {
    FormState& f = forms[form];
    f.exists = false;
    f.visible = false;
    ++f.freed;
}

} // namespace console::testing
