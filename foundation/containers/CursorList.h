#pragma once
// CCursorList: a doubly linked list of fixed-size elements with a cursor. Every
// node holds a copy of its element.
#include <cstddef>
#include <cstdint>

namespace qz {

class CCursorList {
 public:
  explicit CCursorList(int32_t elementSize) : elementSize_(elementSize) {}
  CCursorList(const CCursorList&) = delete;
  CCursorList& operator=(const CCursorList&) = delete;
  ~CCursorList() { RemoveAll(); }

  // Adds a copy of the element before (flag set) or after the current node and
  // makes it current; answers the stored element.
  void* Insert(const void* element, bool before);
  // The current element, or null.
  void* GetCurrent() const;
  // Moves the cursor on and answers the element; null (cursor unchanged) at the end.
  void* MoveNext();
  // The first node becomes current; its element, or null when empty.
  void* MoveFirst();
  // Frees the current node; the cursor goes to the previous node or, when there
  // is none, to the new first node (index unchanged).
  void RemoveCurrent();
  void RemoveAll();

  int32_t Count() const { return count_; }
  // Cursor index, -1 when empty.
  int32_t Index() const { return index_; }
  int32_t ElementSize() const { return elementSize_; }

 private:
  struct Node {
    Node* next;
    Node* prev;
    alignas(16) unsigned char data[1];  // elementSize_ bytes
  };
  static constexpr size_t kHeaderSize = offsetof(Node, data);

  Node* first_ = nullptr;
  Node* last_ = nullptr;
  Node* current_ = nullptr;
  int32_t elementSize_;
  int32_t count_ = 0;
  int32_t index_ = -1;
};

}  // namespace qz
