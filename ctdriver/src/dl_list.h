// The intrusive doubly linked list every list of the driver is built on. Driver thread only.
#pragma once

namespace ctdriver {

struct TDLNode {
    TDLNode* next = nullptr;
    TDLNode* prev = nullptr;
    virtual ~TDLNode() = default;
};

class TDLList {
public:
    enum AddMode { AddHead = 1, AddTail = 2, AddAfter = 3 };

    TDLList() = default;
    virtual ~TDLList() = default;
    TDLList(const TDLList&) = delete;
    TDLList& operator=(const TDLList&) = delete;

    virtual bool IsEmpty() const { return head_ == nullptr; }
    virtual int Count() const { return count_; }
    // The element at a zero-based index, or null.
    virtual TDLNode* ItemAt(int index) const;
    // The zero-based index of `node`, or -1.
    virtual int IndexOf(const TDLNode* node) const;
    // Unlinks `node` (frees nothing); returns the new count.
    virtual int Remove(TDLNode* node);
    // Links `node` after `after`, or at the head when `after` is null; returns the new count.
    virtual int InsertAfter(TDLNode* after, TDLNode* node);
    // Mode 1 head, 2 tail, 3 after `after`; any other mode does nothing.
    virtual void Add(TDLNode* node, int mode, TDLNode* after = nullptr);
    virtual int Move(TDLNode* node, TDLNode* after);
    // Unlinks every element; derived lists that own their elements also free them.
    virtual void Clear();

    TDLNode* head() const { return head_; }
    TDLNode* tail() const { return tail_; }

protected:
    int count_ = 0;
    TDLNode* head_ = nullptr;
    TDLNode* tail_ = nullptr;
};

// A list that owns its elements: Clear (and the destructor) free them.
template <typename T> class TOwningList : public TDLList {
public:
    ~TOwningList() override { TOwningList::Clear(); }
    void Clear() override {
        while (head_) {
            TDLNode* node = head_;
            Remove(node);
            delete node;
        }
        count_ = 0;
        head_ = tail_ = nullptr;
    }
    T* first() const { return static_cast<T*>(head_); }
    static T* nextOf(const T* node) { return static_cast<T*>(node->next); }
    void append(T* node) { Add(node, AddTail); }
    // Unlinks `node` and frees it.
    void Erase(T* node) {
        Remove(node);
        delete node;
    }
};

} // namespace ctdriver
