#include "console/model/display_objects.h"

#include <bit>
#include <cstring>

#include "console/model/call_objects.h"
#include "console/model/console_context.h"
#include "console/model/directory_contacts.h"
#include "console/model/directory_views.h"
#include "console/model/display_columns.h"
#include "console/model/monitored_devices.h"
#include "console/model/presence_calendar.h"
#include "console/model/settings.h"

namespace console {

const TSharedPicture* DirectoryImage(DirectoryPicture picture) {
    // Looked up once: every line takes its pictures when it is made.
    static const auto pictures = [] {
        std::array<const TSharedPicture*, static_cast<size_t>(DirectoryPicture::RedirectLink) + 1> all{};
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = SharedPicture(ImageList::DirectoryImageList, static_cast<int>(i));
        return all;
    }();
    return pictures.at(static_cast<size_t>(picture));
}

namespace {

constexpr int kNoColumn = -1;

int columnOf(DisplayText which) {
    return which == DisplayText::Title ? kNoColumn : static_cast<int>(which);
}

bool hasColumnText(int column) {
    return column >= 0 && column < kColumnCount && column != 6 && column != 7;
}

TDirectoryViews* directoryViews() {
    TConsoleContext* context = currentConsoleContext();
    return context ? context->G_DirectoryViews.get() : nullptr;
}

} // namespace

TDisplayObject::TDisplayObject(bool monitored) {
    SetMonitored(monitored);
}

int TDisplayObject::KeywordCount(KeywordKind kind) const {
    int count = 0;
    KeywordCopies.forEach([&](const TLineKeywords::Copy& copy) { count += copy.Kind == kind; });
    return count;
}

// Keyword copies: each its kind (one byte), then its item reference and its text, each its length
// (four bytes) and then its bytes.

const char* TLineKeywords::field(const char* at, std::string_view& value) {
    uint32_t length;
    std::memcpy(&length, at, sizeof length);
    value = {at + sizeof length, length};
    return at + sizeof length + length;
}

TLineKeywords::Copy TLineKeywords::operator[](size_t index) const {
    Copy found{{}, {}, KeywordKind::Keyword};
    size_t i = 0;
    forEach([&](const Copy& copy) {
        if (i++ == index)
            found = copy;
    });
    return found;
}

size_t TLineKeywords::find(KeywordKind kind, std::string_view itemRef) const {
    size_t i = 0, found = count_;
    forEach([&](const Copy& copy) {
        if (found == count_ && copy.Kind == kind && copy.ItemRef == itemRef)
            found = i;
        ++i;
    });
    return found;
}

void TLineKeywords::push_back(std::string_view itemRef, KeywordKind kind, std::string_view text) {
    const Copy added{itemRef, text, kind};
    rebuild(count_, {}, false, &added);
}

void TLineKeywords::setText(size_t index, std::string_view text) {
    rebuild(index, text, false, nullptr);
}

void TLineKeywords::erase(size_t index) {
    rebuild(index, {}, true, nullptr);
}

void TLineKeywords::rebuild(size_t index, std::string_view text, bool drop, const Copy* added) {
    auto size = [](const Copy& c) { return 1 + 2 * sizeof(uint32_t) + c.ItemRef.size() + c.Text.size(); };
    size_t bytes = 0;
    size_t i = 0;
    forEach([&](const Copy& copy) {
        if (i != index)
            bytes += size(copy);
        else if (!drop)
            bytes += size({copy.ItemRef, text, copy.Kind});
        ++i;
    });
    if (added)
        bytes += size(*added);
    // The new block is laid out before the old one goes: the texts given may lie in it.
    std::unique_ptr<char[]> block = bytes > 0 ? std::make_unique_for_overwrite<char[]>(bytes) : nullptr;
    char* to = block.get();
    auto write = [&to](const Copy& c) {
        *to++ = static_cast<char>(c.Kind);
        for (std::string_view value : {c.ItemRef, c.Text}) {
            const auto length = static_cast<uint32_t>(value.size());
            std::memcpy(to, &length, sizeof length);
            if (!value.empty())
                std::memcpy(to + sizeof length, value.data(), value.size());
            to += sizeof length + value.size();
        }
    };
    i = 0;
    uint32_t count = 0;
    forEach([&](const Copy& copy) {
        if (i != index || !drop) {
            write(i == index ? Copy{copy.ItemRef, text, copy.Kind} : copy);
            ++count;
        }
        ++i;
    });
    if (added) {
        write(*added);
        ++count;
    }
    block_ = std::move(block);
    count_ = count;
}

void TLineViews::push_back(TContactSortList* view) {
    if (!more_) {
        for (TContactSortList*& slot : inPlace_)
            if (!slot) {
                slot = view;
                return;
            }
        more_ = std::make_unique<std::vector<TContactSortList*>>(inPlace_.begin(), inPlace_.end());
        inPlace_ = {};
    }
    more_->push_back(view);
}

void TLineViews::erase(const TContactSortList* view) {
    if (more_) {
        std::erase(*more_, view);
        return;
    }
    if (inPlace_[1] == view)
        inPlace_[1] = nullptr;
    if (inPlace_[0] == view) {
        inPlace_[0] = inPlace_[1];
        inPlace_[1] = nullptr;
    }
}

TDisplayObject::~TDisplayObject() {
    // A search result taken before may still name the line.
    for (TContactSortList* view : Views)
        ++view->Generation;
    if (Details)
        Details->DisplayObjects.erase(this);
}

void TDisplayObject::SetMessage(const TLineMessage& message) {
    if (message == kNoLineMessage)
        message_.reset();
    else if (message_)
        *message_ = message;
    else
        message_ = std::make_unique<TLineMessage>(message);
}

void TDisplayObject::SetMonitored(bool flag) {
    Monitored = flag;
}

const TSharedPicture* TDisplayObject::devicePicture(DirectoryPicture picture) const {
    return Monitored ? DirectoryImage(picture) : nullptr;
}

int TDisplayObject::textSlot(DisplayText which) const {
    const uint32_t bit = 1u << static_cast<unsigned>(which);
    return (textsSet_ & bit) != 0 ? std::popcount(textsSet_ & (bit - 1)) : -1;
}

namespace {

// A text in the line's block: its length, then its bytes.
uint32_t textLength(const char* at) {
    uint32_t length;
    std::memcpy(&length, at, sizeof length);
    return length;
}

} // namespace

std::string_view TDisplayObject::Text(DisplayText which) const {
    const int slot = textSlot(which);
    if (slot < 0)
        return {};
    const char* at = texts_.get();
    for (int i = 0; i < slot; ++i)
        at += sizeof(uint32_t) + textLength(at);
    return {at + sizeof(uint32_t), textLength(at)};
}

void TDisplayObject::storeText(DisplayText which, const std::string& text) {
    const uint32_t bit = 1u << static_cast<unsigned>(which);
    const uint32_t set = text.empty() ? textsSet_ & ~bit : textsSet_ | bit;
    // The texts are laid out again in one block, in the order of their numbers.
    size_t bytes = 0;
    for (int n = 0; n < kDisplayTextCount; ++n)
        if ((set & (1u << n)) != 0)
            bytes += sizeof(uint32_t) + (static_cast<DisplayText>(n) == which
                                             ? text.size()
                                             : Text(static_cast<DisplayText>(n)).size());
    std::unique_ptr<char[]> block = bytes > 0 ? std::make_unique_for_overwrite<char[]>(bytes) : nullptr;
    char* to = block.get();
    for (int n = 0; n < kDisplayTextCount; ++n) {
        if ((set & (1u << n)) == 0)
            continue;
        const auto t = static_cast<DisplayText>(n);
        const std::string_view value = t == which ? std::string_view(text) : Text(t);
        const auto length = static_cast<uint32_t>(value.size());
        std::memcpy(to, &length, sizeof length);
        std::memcpy(to + sizeof length, value.data(), value.size());
        to += sizeof length + value.size();
    }
    texts_ = std::move(block);
    textsSet_ = set;
}

TDisplayObject::ColumnKeyForm::ColumnKeyForm(int column)
    : Column(column), Secondary(SecondarySortColumn(column)) {
    const TConsoleContext* context = currentConsoleContext();
    const TRegistryObject* settings = context ? context->G_Operator_Registry.get() : nullptr;
    PadPrimary = settings && settings->PadPrimarySort;
    PadSecondary = settings && settings->PadSecondarySort;
}

std::string TDisplayObject::GetColumnText(int column) const {
    std::string key;
    if (hasColumnText(column))
        AppendColumnText(ColumnKeyForm(column), key);
    return key;
}

void TDisplayObject::AppendColumnText(const ColumnKeyForm& form, std::string& key) const {
    key += Text(static_cast<DisplayText>(form.Column));
    if (form.PadPrimary)
        key.append(50, ' ');
    if (hasColumnText(form.Secondary)) {
        key += Text(static_cast<DisplayText>(form.Secondary));
        if (form.PadSecondary)
            key.append(50, ' ');
    }
    if (form.Secondary != static_cast<int>(DisplayText::LastName))
        key += Text(DisplayText::LastName);
}

void TDisplayObject::SetText(DisplayText which, const std::string& text) {
    if (Text(which) == text)
        return;
    // A line in no view is its maker's alone (lines are made side by side at the download).
    if (Views.empty()) {
        storeText(which, text);
        return;
    }
    // The text is a key the search thread reads.
    TDirectoryLock directory;
    int column = columnOf(which);
    if (!Updating || column == kNoColumn) {
        storeText(which, text);
        return;
    }
    // Every key holding this text is re-keyed: its own column's, those of the columns it is the
    // secondary sort of, and, for the last name, which ends every key, all of them.
    struct Rekey {
        int column;
        std::string oldKey, newKey;
    };
    std::vector<Rekey> rekeys;
    for (int c = 0; c < kColumnCount; ++c)
        if (hasColumnText(c) &&
            (c == column || which == DisplayText::LastName || SecondarySortColumn(c) == column))
            rekeys.push_back({c, GetColumnText(c), {}});
    std::string oldNumber(which == DisplayText::Number ? Text(which) : std::string_view());
    storeText(which, text);
    std::erase_if(rekeys, [this, column](Rekey& r) {
        r.newKey = GetColumnText(r.column);
        return r.column != column && r.newKey == r.oldKey;
    });
    TDirectoryViews* shown = directoryViews();
    for (TContactSortList* view : Views)
        view->ColumnTextChanging(column);
    for (TContactSortList* view : Views) {
        std::array<int, kColumnCount> position{};
        std::array<bool, kColumnCount> rekeyed{};
        for (const Rekey& r : rekeys) {
            TCustomSearchList* list = view->ColumnList(r.column);
            if (!list)
                continue;
            if (const int owner = view->ListColumn(r.column); owner != r.column) {
                // Re-keyed with the list it shares, that of a column before it.
                position[static_cast<size_t>(r.column)] = position[static_cast<size_t>(owner)];
                rekeyed[static_cast<size_t>(r.column)] = rekeyed[static_cast<size_t>(owner)];
                continue;
            }
            RemoveEntryOf(*list, r.oldKey, this);
            position[static_cast<size_t>(r.column)] = view->AddToColumn(r.column, r.newKey, this);
            rekeyed[static_cast<size_t>(r.column)] = true;
        }
        if (which == DisplayText::Number) {
            RemoveEntryOf(view->NumberIndex, oldNumber, this);
            view->NumberIndex.Add(text, this);
        }
        if (!shown)
            continue;
        for (WindowList listBox : kDirectoryListBoxes) {
            TLineList& lines = consoleContext().List(listBox);
            int index = IndexOfDirectoryLine(lines, this);
            if (index < 0)
                continue;
            const TDirectoryViews::Shown& state = shown->ShownIn(listBox);
            // A list box showing this view in the order of a re-keyed column moves the line
            // (a filtered search shows other lines, in its own order).
            const bool sortedByIt = state.View == view && !view->FilterActive && state.SortColumn >= 0 &&
                                    state.SortColumn < kColumnCount &&
                                    rekeyed[static_cast<size_t>(state.SortColumn)];
            const int pos = sortedByIt ? position[static_cast<size_t>(state.SortColumn)] : 0;
            const int to = pos < 0 ? lines.Count() - 1 : pos;
            if (sortedByIt && to != index) {
                int selected = lines.View().ItemIndex();
                lines.Move(index, to);
                lines.View().SetItemIndex(selected);
            } else {
                lines.Changed(index);
            }
        }
    }
}

std::string TDisplayObject::GetName() const {
    return Contact ? Contact->GetListName() : std::string();
}

std::string TDisplayObject::GetContactRef() const {
    return Contact ? Contact->ContactRef : std::string();
}

std::string TDisplayObject::GetRegionRef() const {
    return Contact ? Contact->Value(ContactField::REGION_REF) : std::string();
}

bool TDisplayObject::IsInternalContact() const {
    return Contact && Contact->Type == 1;
}

bool TDisplayObject::HasAlternateNumbers() const {
    return Contact && (Contact->Assistant.LinkedContact() || Contact->Alternates.Count() > 0);
}

const TSharedPicture* TDisplayObject::GetAlternatesImage() const {
    return HasAlternateNumbers() ? DirectoryImage(DirectoryPicture::Alternates) : nullptr;
}

TContactInfoList* TDisplayObject::GetInfoList() const {
    return Contact ? Contact->Info.get() : nullptr;
}

const TSharedPicture* TDisplayObject::GetNotesImage() const {
    const TContactInfoList* info = GetInfoList();
    if (!info || info->Count() == 0)
        return nullptr;
    const TInfoDetails& first = *info->At(0);
    if (GP_Trim(first.FirstText).empty() && GP_Trim(first.SecondText).empty())
        return nullptr;
    return DirectoryImage(first.HasNotesKeyword() ? DirectoryPicture::NotesKeyword : DirectoryPicture::Notes);
}

TMeeting* TDisplayObject::GetCurrentMeeting() const {
    return Contact && Contact->Profile ? Contact->Profile->Meetings.GetCurrentMeeting() : nullptr;
}

TDSKContactStatus* TDisplayObject::GetContactStatus() const {
    return Contact ? Contact->ContactStatus : nullptr;
}

std::string TDisplayObject::GetNumberTypeText() const {
    static const char* const labels[] = {"",         "Internal ", "Home", "Mobile",
                                         "Business", "Business",  "Fax",  "Pager"};
    static const char* const keys[] = {"",           "Main Extension", "Home", "Mobile",
                                       "Business 1", "Business 2",     "Fax",  "Pager"};
    if (NumberType < 1 || NumberType > 7)
        return {};
    std::string label = labels[NumberType];
    const TConsoleContext* context = currentConsoleContext();
    if (context && context->G_DisplayNoNamesList) {
        if (TDisplayColumn* column = context->G_DisplayNoNamesList->FindByName(keys[NumberType]))
            label = column->DisplayName;
    }
    return label;
}

std::string TDisplayObject::GetFieldValue(const std::string& fieldName) const {
    if (fieldName == "Type")
        return GetNumberTypeText();
    if (fieldName == "Title")
        return std::string(Text(DisplayText::Title));
    for (int column = 0; column < kColumnCount; ++column)
        if (hasColumnText(column) && fieldName == ColumnName(column))
            return std::string(Text(static_cast<DisplayText>(column)));
    return {};
}

int32_t TDisplayObject::GetStateColour() const {
    if (!Monitored)
        return -1;
    if (Origin == 1)
        return 0xFF0000;
    if (Origin == 2)
        return CallType == 1 ? 0x0000FF : 0x008000;
    return -1;
}

bool TDisplayObject::HasActiveCall() const {
    return Monitored && Details && Details->DeviceMonitored && Details->DeviceInService && State != -1 &&
           State != 1;
}

const TSharedPicture* TDisplayObject::GetImage() const {
    // A contact's presence state is shown instead of the device.
    if (const TDSKContactStatus* status = GetContactStatus())
        return status->GetStatusImage();
    return GetDeviceImage();
}

const TSharedPicture* TDisplayObject::GetDeviceImage() const {
    auto picture = [this](DirectoryPicture p) { return devicePicture(p); };
    const TSharedPicture* base = nullptr;
    if (Monitored) {
        base = picture(DirectoryPicture::Idle);
    } else {
        switch (NumberType) {
        case 2:
            base = DirectoryImage(DirectoryPicture::Home);
            break;
        case 3:
            base = DirectoryImage(DirectoryPicture::Mobile);
            break;
        case 4:
        case 5:
            base = DirectoryImage(DirectoryPicture::Business);
            break;
        case 6:
            base = DirectoryImage(DirectoryPicture::Fax);
            break;
        case 7:
            base = DirectoryImage(DirectoryPicture::Pager);
            break;
        default:
            break;
        }
    }
    if (const TInternalDevice* device = Details) {
        if (!device->DeviceMonitored)
            return picture(DirectoryPicture::DeviceFailed);
        if (device->CampedOnCount > 0)
            return picture(DirectoryPicture::MessageWaiting);
        if (device->DoNotDisturb)
            return picture(DirectoryPicture::DoNotDisturb);
        if (device->ForwardAll || device->ForwardNoAnswer || device->ForwardBusy)
            return picture(device->IsForwardActive() ? DirectoryPicture::ForwardedActive
                                                     : DirectoryPicture::Forwarded);
    }
    switch (State) {
    case 2:
        return picture(DirectoryPicture::OffHook);
    case 3:
        return picture(DirectoryPicture::RingingIn);
    case 4:
        return picture(DirectoryPicture::RingingOut);
    case 5:
        return picture(DirectoryPicture::Connected);
    case 10:
        return picture(DirectoryPicture::OnHold);
    case 11:
        return picture(Cause == 3 || Cause == 33 ? DirectoryPicture::Busy : DirectoryPicture::Failed);
    default:
        return base;
    }
}

const TSharedPicture* TDisplayObject::GetSecondaryImage() const {
    if (!Details || !Details->MessageSupport)
        return nullptr;
    auto picture = [this](DirectoryPicture p) { return devicePicture(p); };
    if (Details->MessageReady)
        return picture(Message().Ref.empty() ? DirectoryPicture::MessageWaiting2
                                             : DirectoryPicture::MessageActive);
    return picture(DirectoryPicture::MessageNone);
}

const TSharedPicture* TDisplayObject::GetMeetingImage() const {
    const TConsoleContext* context = currentConsoleContext();
    const TProfile* profile = Contact ? Contact->Profile : nullptr;
    if (!profile || !context || !context->G_LocalEnvironment ||
        !context->G_LocalEnvironment->ExchangeAvailable() || profile->Meetings.Count() == 0)
        return nullptr;
    return DirectoryImage(profile->Free ? DirectoryPicture::MeetingFree : DirectoryPicture::MeetingBusy);
}

std::string TDisplayObject::GetStateText() const {
    if (!Monitored)
        return "On hook";
    if (Details && Details->DoNotDisturb)
        return "Do Not Disturb";
    if (Details && !(Details->GetForwardAllText().empty() && Details->GetForwardNoAnswerText().empty() &&
                     Details->GetForwardBusyText().empty()))
        return "Diverted";
    switch (State) {
    case 2:
        return "Off Hook";
    case 3:
    case 4:
        return "Ringing";
    case 5:
        return "Talking";
    case 12:
        return "Campon";
    default:
        return "On hook";
    }
}

int IndexOfDirectoryLine(const TLineList& list, const TDisplayObject* object) {
    for (int i = 0; i < list.Count(); ++i)
        if (static_cast<TDirectoryLine*>(list.Line(i))->Object == object)
            return i;
    return -1;
}

int SecondarySortColumn(int column) {
    const TConsoleContext* context = currentConsoleContext();
    return context && context->G_SecondarySortList
               ? context->G_SecondarySortList->GetSecondaryColumnNumber(column)
               : static_cast<int>(DisplayText::LastName);
}

const char* ColumnName(int column) {
    static const char* const names[kColumnCount] = {"First Name",
                                                    "Last Name",
                                                    "Initials",
                                                    "Company",
                                                    "Department",
                                                    "Number",
                                                    "",
                                                    "",
                                                    "Middle Name",
                                                    "Email",
                                                    "Job Title",
                                                    "Section",
                                                    "Room Name",
                                                    "Location",
                                                    "Cost Center",
                                                    "Address Line 1",
                                                    "Address Line 2",
                                                    "Address Line 3",
                                                    "Address Line 4",
                                                    "Post/Zip Code",
                                                    "Region",
                                                    "User Field 1",
                                                    "User Field 2",
                                                    "User Field 3"};
    return column >= 0 && column < kColumnCount ? names[column] : "";
}

} // namespace console
