// A doubly linked list that links nodes it does not own. Not thread safe: the owner guards it.
#pragma once

#include <cstdint>

namespace serverlink {

class TDLLNode {
public:
    TDLLNode() = default;
    virtual ~TDLLNode() = default;
    TDLLNode(const TDLLNode&) = delete;
    TDLLNode& operator=(const TDLLNode&) = delete;

    TDLLNode* Next() const { return next_; }
    TDLLNode* Prev() const { return prev_; }

private:
    friend class TDLList;
    TDLLNode* next_ = nullptr;
    TDLLNode* prev_ = nullptr;
};

class TDLList {
public:
    // Where Insert puts the new node.
    enum Position : int32_t { AtHead = 0, AtTail = 1, AfterNode = 2 };

    TDLList() = default;
    virtual ~TDLList() { Clear(); }
    TDLList(const TDLList&) = delete;
    TDLList& operator=(const TDLList&) = delete;

    // Links `newNode` after `node`, or at the head when `node` is null.
    void InsertAfter(TDLLNode* node, TDLLNode* newNode);
    // Position 0: at the head; 1: after the tail; 2: after `node`; any other value does nothing.
    void Insert(TDLLNode* node, TDLLNode* newNode, int32_t position);
    // Unlinks `node` (which must be in this list); the node is not freed.
    void Remove(TDLLNode* node);
    bool IsEmpty() const { return head_ == nullptr; }
    // Unlinks every node; frees none.
    virtual void Clear();

    TDLLNode* Head() const { return head_; }
    TDLLNode* Tail() const { return tail_; }
    int32_t Count() const { return count_; }

protected:
    TDLLNode* head_ = nullptr;
    TDLLNode* tail_ = nullptr;
    int32_t count_ = 0;
};

} // namespace serverlink
