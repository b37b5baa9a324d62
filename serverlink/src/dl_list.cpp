/*
 * Links caller-owned nodes into a doubly linked list through pointers kept in the nodes
 * themselves, so nothing is allocated or freed here. Insert picks a place and leaves the linking
 * to InsertAfter, while Remove and Clear reset the pointers of the nodes they let go.
 */
#include "serverlink/dl_list.h"

namespace serverlink {

void TDLList::InsertAfter(TDLLNode* node, TDLLNode* newNode) {
    if (newNode == nullptr)
        return;
    if (node == nullptr) {
        newNode->prev_ = nullptr;
        newNode->next_ = head_;
        if (head_ != nullptr)
            head_->prev_ = newNode;
        head_ = newNode;
        if (tail_ == nullptr)
            tail_ = newNode;
    } else {
        newNode->prev_ = node;
        newNode->next_ = node->next_;
        if (node->next_ != nullptr)
            node->next_->prev_ = newNode;
        node->next_ = newNode;
        if (tail_ == node)
            tail_ = newNode;
    }
    ++count_;
}

void TDLList::Insert(TDLLNode* node, TDLLNode* newNode, int32_t position) {
    switch (position) {
    case AtHead:
        InsertAfter(nullptr, newNode);
        break;
    case AtTail:
        // On an empty list tail_ is null, which InsertAfter takes as insertion at the head, and
        // that sets both ends.
        InsertAfter(tail_, newNode);
        break;
    case AfterNode:
        InsertAfter(node, newNode);
        break;
    default:
        break;
    }
}

void TDLList::Remove(TDLLNode* node) {
    if (node == nullptr)
        return;
    if (node->prev_ != nullptr)
        node->prev_->next_ = node->next_;
    else if (head_ == node)
        head_ = node->next_;
    else
        return; // not linked here
    if (node->next_ != nullptr)
        node->next_->prev_ = node->prev_;
    else
        tail_ = node->prev_;
    node->next_ = node->prev_ = nullptr;
    --count_;
}

void TDLList::Clear() {
    TDLLNode* n = head_;
    while (n != nullptr) {
        // The successor is read first because the next line clears the link.
        TDLLNode* next = n->next_;
        n->next_ = n->prev_ = nullptr;
        n = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
}

} // namespace serverlink
