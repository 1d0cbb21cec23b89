/*
 * Keeps fixed-size elements in linked heap nodes and works at a cursor, which Insert and the Move
 * methods set and RemoveCurrent acts on. While the list has nodes, the cursor is on one of them
 * and index_ is its position; an empty list has a null cursor and index -1.
 */
#include "foundation/containers/CursorList.h"

#include <cstdlib>
#include <cstring>

#include "foundation/core/ContainerMemory.h"

namespace qz {

void* CCursorList::Insert(const void* element, bool before) {
  size_t bytes = kHeaderSize + static_cast<size_t>(elementSize_);
  auto* node = static_cast<Node*>(detail::AllocBytes(bytes < sizeof(Node) ? sizeof(Node) : bytes));
  std::memcpy(node->data, element, static_cast<size_t>(elementSize_));
  if (current_ == nullptr) {
    node->next = node->prev = nullptr;
    first_ = last_ = node;
    index_ = 0;
  } else if (before) {
    // index_ stays as it is, since the new node takes over the position of the one it precedes.
    node->next = current_;
    node->prev = current_->prev;
    if (current_->prev != nullptr) {
      current_->prev->next = node;
    } else {
      first_ = node;
    }
    current_->prev = node;
  } else {
    node->prev = current_;
    node->next = current_->next;
    if (current_->next != nullptr) {
      current_->next->prev = node;
    } else {
      last_ = node;
    }
    current_->next = node;
    ++index_;
  }
  current_ = node;
  ++count_;
  return node->data;
}

void* CCursorList::GetCurrent() const { return current_ != nullptr ? current_->data : nullptr; }

void* CCursorList::MoveNext() {
  if (current_ == nullptr || current_->next == nullptr) return nullptr;
  current_ = current_->next;
  ++index_;
  return current_->data;
}

void* CCursorList::MoveFirst() {
  current_ = first_;
  if (current_ == nullptr) return nullptr;
  index_ = 0;
  return current_->data;
}

void CCursorList::RemoveCurrent() {
  Node* node = current_;
  if (node == nullptr) return;
  if (node->prev != nullptr) {
    node->prev->next = node->next;
  } else {
    first_ = node->next;
  }
  if (node->next != nullptr) {
    node->next->prev = node->prev;
  } else {
    last_ = node->prev;
  }
  // Removing C from A, B, C puts the cursor on B at index 1. Removing A puts it on B at index 0,
  // so a MoveNext right after that would pass over B.
  if (node->prev != nullptr) {
    current_ = node->prev;
    --index_;
  } else {
    current_ = first_;
  }
  std::free(node);
  if (--count_ == 0) {
    current_ = nullptr;
    index_ = -1;
  }
}

void CCursorList::RemoveAll() {
  for (Node* n = first_; n != nullptr;) {
    Node* next = n->next;
    std::free(n);
    n = next;
  }
  first_ = last_ = current_ = nullptr;
  count_ = 0;
  index_ = -1;
}

}  // namespace qz
