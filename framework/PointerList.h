// Growable list of item pointers. The list never deletes its items on its own: only
// Empty with the delete flag does.
#pragma once

#include <climits>
#include <cstring>

#include "framework/HeapBuffer.h"

namespace plugfw {

template <typename T>
class PointerList {
 public:
  using Destroy = void (*)(T*);

  int GetSize() const { return mBuffer.GetSize() / static_cast<int>(sizeof(T*)); }

  // The item, or null when the index is outside 0..count-1.
  T* Get(int index) const {
    if (index < 0 || index >= GetSize()) return nullptr;
    return Items()[index];
  }

  // Appends; false (list unchanged) when the array cannot grow.
  bool Add(T* item) {
    const int count = GetSize();
    if (!Grow(count + 1)) return false;
    Items()[count] = item;
    return true;
  }

  // Inserts at the index (raised to 0, lowered to the count); returns the item, which is
  // not stored when the array cannot grow.
  T* Insert(int index, T* item) {
    const int count = GetSize();
    if (!Grow(count + 1)) return item;
    if (index < 0) index = 0;
    if (index > count) index = count;
    T** items = Items();
    std::memmove(items + index + 1, items + index, static_cast<size_t>(count - index) * sizeof(T*));
    items[index] = item;
    return item;
  }

  // Index of the first entry equal to the pointer, -1 when absent.
  int Find(const T* item) const {
    const int count = GetSize();
    for (int i = 0; i < count; ++i) {
      if (Items()[i] == item) return i;
    }
    return -1;
  }

  // Removes the entry without deleting the item.
  void Delete(int index) {
    const int count = GetSize();
    if (index < 0 || index >= count) return;
    T** items = Items();
    std::memmove(items + index, items + index + 1,
                 static_cast<size_t>(count - index - 1) * sizeof(T*));
    mBuffer.Resize((count - 1) * static_cast<int>(sizeof(T*)), false);
  }

  // Removes every entry, from the last to the first; with deleteItems each non-null item
  // is destroyed (with destroy when given, else deleted). The array's block stays.
  void Empty(bool deleteItems, Destroy destroy = nullptr) {
    if (deleteItems) {
      for (int i = GetSize() - 1; i >= 0; --i) {
        T* item = Items()[i];
        if (item) {
          if (destroy) {
            destroy(item);
          } else {
            delete item;
          }
        }
        mBuffer.Resize(i * static_cast<int>(sizeof(T*)), false);
      }
    }
    mBuffer.Resize(0, false);
  }

 private:
  bool Grow(int count) {
    if (static_cast<long long>(count) * static_cast<long long>(sizeof(T*)) > INT_MAX) return false;
    const int bytes = count * static_cast<int>(sizeof(T*));
    mBuffer.Resize(bytes, false);
    return mBuffer.GetSize() == bytes;
  }

  T** Items() const { return static_cast<T**>(mBuffer.Get()); }

  HeapBuffer mBuffer{HeapBuffer::kDefaultGranularity};
};

}  // namespace plugfw
