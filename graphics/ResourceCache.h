// A process-wide cache of decoded resources (bitmaps, SVG images, fonts), shared by every
// graphics object: entries keyed by name and scale, a use count of the graphics objects that
// hold it, and a critical section guarding both.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/Mutex.h"
#include "framework/PointerList.h"
#include "framework/TextBuffer.h"

namespace plugfw {
namespace gfx {

// FNV-1a 64 of the key text: the name followed by the scale as "-%.1fx" ("gain.png-2.0x").
uint64_t ResourceKeyHash(const char* name, double scale);

template <class T>
class ResourceCache {
 public:
  // Holds the cache's lock for its scope; critical sections let one thread take it again.
  class Accessor {
   public:
    explicit Accessor(ResourceCache& cache) : mLock(&cache.mMutex) {}

   private:
    MutexLock mLock;
  };

  ResourceCache() = default;
  ~ResourceCache() { Clear(); }
  ResourceCache(const ResourceCache&) = delete;
  ResourceCache& operator=(const ResourceCache&) = delete;

  // The operations below expect the caller to hold the lock (an Accessor).

  // The first entry, in insertion order, with the key's hash, the scale and the name.
  T* Find(const char* name, double scale) const {
    if (name == nullptr) return nullptr;
    const uint64_t hash = ResourceKeyHash(name, scale);
    for (int i = 0; i < mEntries.GetSize(); ++i) {
      const Entry* entry = mEntries.Get(i);
      if (entry->hash == hash && entry->scale == scale && std::strcmp(entry->name.Get(), name) == 0) {
        return entry->data.get();
      }
    }
    return nullptr;
  }

  // Appends an entry owning the data, without looking for an existing one. Returns false when
  // it could not be stored (the data is then deleted).
  bool Add(T* data, const char* name, double scale) {
    std::unique_ptr<T> owned(data);
    if (data == nullptr || name == nullptr) return false;
    auto* entry = new Entry{ResourceKeyHash(name, scale), TextBuffer(name), scale, std::move(owned)};
    if (mEntries.Add(entry)) return true;
    delete entry;
    return false;
  }

  // Deletes the first entry holding exactly this data; nothing when none does.
  void Remove(const T* data) {
    for (int i = 0; i < mEntries.GetSize(); ++i) {
      Entry* entry = mEntries.Get(i);
      if (entry->data.get() != data) continue;
      mEntries.Delete(i);
      delete entry;
      return;
    }
  }

  void Clear() {
    for (int i = mEntries.GetSize() - 1; i >= 0; --i) delete mEntries.Get(i);
    mEntries.Empty(false);
  }

  // A graphics object starts using the cache.
  void Retain() { ++mUseCount; }
  // A graphics object stops using it; the last one empties it.
  void Release() {
    if (mUseCount > 0 && --mUseCount == 0) Clear();
  }

  int GetUseCount() const { return mUseCount; }
  int GetEntryCount() const { return mEntries.GetSize(); }

 private:
  struct Entry {
    uint64_t hash;
    TextBuffer name;
    double scale;
    std::unique_ptr<T> data;
  };

  Mutex mMutex;
  PointerList<Entry> mEntries;
  int mUseCount = 0;
};

}  // namespace gfx
}  // namespace plugfw
