// Monitored internal devices: the server's snapshots of each device's calls and messages, and
// which of them the device's directory lines show (the call of the highest state priority).
// The device keeps its own copies of the snapshots it is given; the caller keeps (and frees)
// the one it passed. Main thread only: a worker that receives snapshots posts them with
// GP_PostCallSnapShot / GP_PostMessageSnapShot.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/lists/object.h"
#include "console/model/owning_search_list.h"
#include "console/model/sparse_text.h"

namespace console {

class TDisplayObject;
class TParkDevice;

// State values are the CT event types: 1 on hook (ends the call), 2 off hook, 3 ringing in,
// 4 ringing out, 5 connected, 10 on hold, 11 failed, 12 dialling.
class TCallDeviceSnapShot : public TObject {
public:
    std::string Device;
    int32_t CallID = 0, State = 0, CallType = 0, Origin = 0, Cause = 0;
    std::string Caller, Callee;
};

class TMessageDeviceSnapShot : public TObject {
public:
    std::string Device;
    int32_t CallID = -1;
    bool ServiceQueueCall = false;
    int32_t MessageState = 0; // 1 ends the message
    std::string MessageRef;
    int32_t MessagePriority = 0;
    bool MessageFlag = false;
    std::string MessageText1, MessageText2;

    bool CanReclaim() const;
    // The sort number in upper-case hex, at least two digits, then "00" with the marker, "01"
    // without.
    std::string GetSortKey() const;
    // Orders two such keys by their sort numbers: a key of fewer digits is the smaller number
    // ("12C00", 300, after "FF00", 255); <0, 0 or >0.
    static int CompareSortKeys(std::string_view left, std::string_view right);
};

// The snapshots gathered during one snapshot transfer (owned; freed, from the last, with the
// transaction). The devices keep copies of what they are given, never these.
class TSnapShotTransaction : public TObject {
public:
    TOwningSearchList<TObject> Snapshots;
};

// A device's snapshots by key, as a std::map that exists only while it holds one: most devices
// have none, and an empty map would cost each of them its whole header.
template <class Key, class Snapshot> class TSnapshotMap {
public:
    using Map = std::map<Key, std::unique_ptr<Snapshot>>;
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;

    bool empty() const { return !map_; }
    size_t size() const { return map_ ? map_->size() : 0; }
    size_t count(const Key& key) const { return map_ ? map_->count(key) : 0; }
    iterator begin() { return map_ ? map_->begin() : none().begin(); }
    iterator end() { return map_ ? map_->end() : none().end(); }
    const_iterator begin() const { return map_ ? map_->cbegin() : none().cbegin(); }
    const_iterator end() const { return map_ ? map_->cend() : none().cend(); }
    iterator find(const Key& key) { return map_ ? map_->find(key) : none().end(); }
    const std::unique_ptr<Snapshot>& at(const Key& key) const {
        if (!map_)
            throw std::out_of_range("no such snapshot");
        return map_->at(key);
    }
    std::unique_ptr<Snapshot>& operator[](const Key& key) { return made()[key]; }
    template <class... Args> std::pair<iterator, bool> emplace(Args&&... args) {
        return made().emplace(std::forward<Args>(args)...);
    }
    size_t erase(const Key& key) {
        const size_t erased = map_ ? map_->erase(key) : 0;
        if (map_ && map_->empty())
            map_.reset();
        return erased;
    }
    void clear() { map_.reset(); }

private:
    Map& made() {
        if (!map_)
            map_ = std::make_unique<Map>();
        return *map_;
    }
    static Map& none() {
        static Map empty; // never written: the ends of a device without snapshots
        return empty;
    }
    std::unique_ptr<Map> map_;
};

// Pointers in the order added, kept in place while there is at most one (a device is shown by
// one line and linked to none, mostly), else in a block of their own. Not owned.
template <class T> class TFewPointers {
public:
    TFewPointers() = default;
    ~TFewPointers() {
        if (capacity_ > 1)
            delete[] many_;
    }
    TFewPointers(const TFewPointers&) = delete;
    TFewPointers& operator=(const TFewPointers&) = delete;

    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    T* const* begin() const { return capacity_ > 1 ? many_ : &one_; }
    T* const* end() const { return begin() + size_; }
    T* front() const { return *begin(); }
    T* operator[](size_t index) const { return begin()[index]; }
    bool contains(const T* p) const { return std::find(begin(), end(), p) != end(); }
    void push_back(T* p) {
        if (size_ == 0 && capacity_ <= 1) {
            one_ = p;
            capacity_ = 1;
        } else {
            if (size_ == capacity_) {
                T** grown = new T*[size_t{2} * capacity_];
                std::copy(begin(), end(), grown);
                if (capacity_ > 1)
                    delete[] many_;
                many_ = grown;
                capacity_ *= 2;
            }
            many_[size_] = p;
        }
        ++size_;
    }
    // Takes out every entry that is p.
    void erase(const T* p) {
        T** first = capacity_ > 1 ? many_ : &one_;
        size_ = static_cast<uint32_t>(std::remove(first, first + size_, p) - first);
    }
    std::vector<T*> vector() const { return {begin(), end()}; }

private:
    union {
        T* one_ = nullptr;
        T** many_;
    };
    uint32_t size_ = 0, capacity_ = 0; // capacity 1: one_ is the slot
};

class TInternalDevice : public TObject {
public:
    ~TInternalDevice() override;

    // (The flags and counts lie together at the end: a device is made for every monitored number.)
    TInternalDevice *ForwardAll = nullptr, *ForwardNoAnswer = nullptr, *ForwardBusy = nullptr;
    std::string DeviceNumber;
    TFewPointers<TDisplayObject> DisplayObjects; // the first decides what is shown
    TFewPointers<TObject> LinkedObjects;
    // The resource group of a park or voice-mail device; most devices have none and keep no text.
    const std::string& ResourceGroupRef() const { return resourceGroupRef_.get(); }
    void SetResourceGroupRef(const std::string& ref) { resourceGroupRef_.set(ref); }
    TSnapshotMap<int32_t, TCallDeviceSnapShot> CallSnapshots;           // by call ID
    TSnapshotMap<std::string, TMessageDeviceSnapShot> MessageSnapshots; // by reference
    TParkDevice* ParkDevice = nullptr; // the park device of this device (owned by the park list)
    int32_t FailedCallID = 0;
    int32_t CampedOnCount = 0;
    bool DoNotDisturb = false, DeviceInService = false, DeviceMonitored = false;
    bool VoiceMailDevice = false;
    bool MessageReady = false, MessageSupport = false;

    std::string GetForwardAllText() const;
    std::string GetForwardNoAnswerText() const;
    std::string GetForwardBusyText() const;
    bool IsForwardActive() const;
    static int GetCallStatusPriority(int32_t state);
    // The highest priority snapshot; the lowest call ID among equals; none when there is none.
    TCallDeviceSnapShot* GetNextCallSnapShotEvent() const;
    // Stores a copy of snapshot and updates what the lines show.
    void ProcessCallSnapShot(bool forceRefresh, const TCallDeviceSnapShot* snapshot);
    void ProcessMessageSnapShot(bool forceRefresh, const TMessageDeviceSnapShot* snapshot);
    void RefreshScreenObjects(TDisplayObject* line);
    void RefreshDeviceStatus(bool forceRefresh);
    // No lines, no messages, no link either way, no park device: the device may be freed.
    bool Unused() const;
    // The first line's name (empty without one): read from the line, no copy kept.
    std::string Name() const;

private:
    TSparseText resourceGroupRef_;
};

using TInternalDeviceList = TOwningSearchList<TInternalDevice>; // by DeviceNumber

// Hands a snapshot received on a worker to the main thread, where the device (by its number in
// the context's internal device list) processes it. Unknown devices drop it.
void GP_PostCallSnapShot(TCallDeviceSnapShot snapshot);
void GP_PostMessageSnapShot(TMessageDeviceSnapShot snapshot);

// The operator still has calls, and is told so: held calls (unless the server clears them at
// logout) or current calls. `loggingOut`: the operator logs out; else the console is closing.
bool GP_ActiveOrHeldCalls(bool loggingOut);

// Without server-based call control: the CT driver confirms its requests asynchronously (the
// environment property's confirmation mask becomes 256).
void GP_SetCTEnvProperty();

// The console's server-side services. The setters follow the server's service statuses: a
// service that goes down repaints the directory lines and drops its objects.
class TLocalEnvironment {
public:
    bool ExchangeServiceActive = false, PresenceServiceActive = false, RecordServiceActive = false;
    bool AnswerConfirmed = false;

    void SetExchangeServiceActive(bool flag);
    void SetPresenceServiceActive(bool flag);
    void SetRecordServiceActive(bool flag);

    // The service is up and the operator connected and logged in.
    bool ExchangeAvailable() const;
    bool PresenceAvailable() const;
    bool RecordingAvailable() const;
};

} // namespace console
