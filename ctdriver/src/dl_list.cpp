#include "dl_list.h"

namespace ctdriver {

TDLNode* TDLList::ItemAt(int index) const {
    if (index < 0 || index >= count_)
        return nullptr;
    TDLNode* n = head_;
    for (int i = 0; n && i < index; ++i)
        n = n->next;
    return n;
}

int TDLList::IndexOf(const TDLNode* node) const {
    int i = 0;
    for (TDLNode* n = head_; n; n = n->next, ++i)
        if (n == node)
            return i;
    return -1;
}

int TDLList::Remove(TDLNode* node) {
    if (!node || IndexOf(node) < 0)
        return count_;
    if (node->prev)
        node->prev->next = node->next;
    else
        head_ = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tail_ = node->prev;
    node->next = node->prev = nullptr;
    return --count_;
}

int TDLList::InsertAfter(TDLNode* after, TDLNode* node) {
    if (!node)
        return count_;
    if (!after) {
        node->prev = nullptr;
        node->next = head_;
        if (head_)
            head_->prev = node;
        else
            tail_ = node;
        head_ = node;
    } else {
        node->prev = after;
        node->next = after->next;
        if (after->next)
            after->next->prev = node;
        else
            tail_ = node;
        after->next = node;
    }
    return ++count_;
}

void TDLList::Add(TDLNode* node, int mode, TDLNode* after) {
    switch (mode) {
    case AddHead:
        InsertAfter(nullptr, node);
        break;
    case AddTail:
        InsertAfter(tail_, node);
        break;
    case AddAfter:
        InsertAfter(after, node);
        break;
    default:
        break;
    }
}

int TDLList::Move(TDLNode* node, TDLNode* after) {
    Remove(node);
    return InsertAfter(after, node);
}

void TDLList::Clear() {
    while (head_)
        Remove(head_);
    count_ = 0;
    head_ = tail_ = nullptr;
}

} // namespace ctdriver
