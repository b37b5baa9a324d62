#include "fakes/fake_console_window.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace console::testing {

namespace {
template <class Map, class Key>
auto valueOr(const Map& map, const Key& key, decltype(map.begin()->second) fallback) {
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}
void checkIndex(int index, size_t count) {
    if (index < 0 || static_cast<size_t>(index) >= count)
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}
} // namespace

std::vector<PostedMessage> FakeConsoleWindow::TakePosted() {
    std::lock_guard<std::mutex> lock(postedMutex_);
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

const FakeConsoleWindow::ListState* FakeConsoleWindow::find(WindowList list) const {
    auto it = lists.find(list);
    return it == lists.end() ? nullptr : &it->second;
}

int FakeConsoleWindow::ListCount(WindowList list) const {
    const ListState* l = find(list);
    return l ? static_cast<int>(l->lines.size()) : 0;
}
int FakeConsoleWindow::ListItemIndex(WindowList list) const {
    const ListState* l = find(list);
    return l ? l->itemIndex : -1;
}
void FakeConsoleWindow::SetListItemIndex(WindowList list, int index) {
    lists[list].itemIndex = index;
}
int FakeConsoleWindow::ListTopIndex(WindowList list) const {
    const ListState* l = find(list);
    return l ? l->topIndex : 0;
}
void FakeConsoleWindow::SetListTopIndex(WindowList list, int index) {
    lists[list].topIndex = index;
}
bool FakeConsoleWindow::ListFocused(WindowList list) const {
    const ListState* l = find(list);
    return l && l->focused;
}
int FakeConsoleWindow::ListVisibleLines(WindowList list) const {
    const ListState* l = find(list);
    return l ? l->visibleLines : 0;
}
TObject* FakeConsoleWindow::ListObject(WindowList list, int index) const {
    const ListState* l = find(list);
    checkIndex(index, l ? l->lines.size() : 0);
    return l->lines[static_cast<size_t>(index)].object;
}
int FakeConsoleWindow::ListIndexOfObject(WindowList list, const TObject* object) const {
    const ListState* l = find(list);
    if (!l)
        return -1;
    for (size_t i = 0; i < l->lines.size(); ++i)
        if (l->lines[i].object == object)
            return static_cast<int>(i);
    return -1;
}
int FakeConsoleWindow::ListAdd(WindowList list, const std::string& text, TObject* object) {
    auto& lines = lists[list].lines;
    lines.push_back({text, object});
    return static_cast<int>(lines.size()) - 1;
}
void FakeConsoleWindow::ListInsert(WindowList list, int index, const std::string& text, TObject* object) {
    auto& lines = lists[list].lines;
    checkIndex(index, lines.size() + 1);
    lines.insert(lines.begin() + index, Line{text, object});
}
void FakeConsoleWindow::ListDelete(WindowList list, int index) {
    auto& lines = lists[list].lines;
    checkIndex(index, lines.size());
    lines.erase(lines.begin() + index);
}
void FakeConsoleWindow::ListMove(WindowList list, int from, int to) {
    auto& lines = lists[list].lines;
    checkIndex(from, lines.size());
    checkIndex(to, lines.size());
    Line line = lines[static_cast<size_t>(from)];
    lines.erase(lines.begin() + from);
    lines.insert(lines.begin() + to, line);
}
void FakeConsoleWindow::ListClear(WindowList list) {
    lists[list].lines.clear();
    lists[list].itemIndex = -1;
}
void FakeConsoleWindow::ListInvalidateLine(WindowList list, int index) {
    lists[list].invalidated.push_back(index);
}
int32_t FakeConsoleWindow::ListColour(WindowList list) const {
    const ListState* l = find(list);
    return l ? l->colour : 0;
}

void FakeConsoleWindow::SetListFocus(WindowList list) {
    for (auto& [which, state] : lists)
        state.focused = false;
    lists[list].focused = true;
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
void FakeConsoleWindow::FreeForm(WindowForm form) {
    FormState& f = forms[form];
    f.exists = false;
    f.visible = false;
    ++f.freed;
}

} // namespace console::testing
