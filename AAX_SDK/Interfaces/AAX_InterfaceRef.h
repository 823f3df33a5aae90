// Holders of what the AAX proxies keep: AAX_InterfaceRef holds one counted reference to a
// host interface; AAX_OwningRef owns one plug-in-side proxy object outright.
#pragma once

#include <utility>

#include "AAX_SDK/Interfaces/AAX_HostBoundary.h"
#include "AAX_SDK/Interfaces/AAX_IACFComponentFactory.h"
#include "AAX_SDK/Interfaces/ACFUnknown.h"

template <class Interface>
class AAX_InterfaceRef {
 public:
  AAX_InterfaceRef() = default;
  // Stores the pointer and adds a reference to it.
  explicit AAX_InterfaceRef(Interface* pointer) : mPointer(pointer) {
    if (mPointer) mPointer->AddRef();
  }
  AAX_InterfaceRef(const AAX_InterfaceRef& other) : AAX_InterfaceRef(other.mPointer) {}
  AAX_InterfaceRef& operator=(const AAX_InterfaceRef& other) {
    if (other.mPointer == mPointer) return *this;
    if (other.mPointer) other.mPointer->AddRef();
    ReleaseHeld(std::exchange(mPointer, other.mPointer));
    return *this;
  }
  // Moves take the reference over without counting.
  AAX_InterfaceRef(AAX_InterfaceRef&& other) noexcept
      : mPointer(std::exchange(other.mPointer, nullptr)) {}
  AAX_InterfaceRef& operator=(AAX_InterfaceRef&& other) noexcept {
    if (this == &other) return *this;
    ReleaseHeld(std::exchange(mPointer, std::exchange(other.mPointer, nullptr)));
    return *this;
  }
  ~AAX_InterfaceRef() { Reset(); }

  // Releases the held reference and empties the holder.
  void Reset() { ReleaseHeld(std::exchange(mPointer, nullptr)); }
  Interface* Get() const { return mPointer; }
  bool IsEmpty() const { return mPointer == nullptr; }
  // Hands the reference out and empties the holder; an empty holder raises 0x80000005.
  Interface* Take() {
    if (!mPointer) throw kACFRaisedEmptyHolder;
    return std::exchange(mPointer, nullptr);
  }
  // Guarded access: an empty holder raises 0x80000005.
  Interface* Checked() const {
    if (!mPointer) throw kACFRaisedEmptyHolder;
    return mPointer;
  }
  Interface* operator->() const { return Checked(); }

  // Replaces the held reference with the one a query of object for iid hands out (the
  // query's own reference, none added). Returns the query's result; the holder stays
  // empty for a null object or a failed query.
  AAX_Result QueryFrom(IACFUnknown* object, const ACFGuid& iid) {
    Reset();
    if (!object) return AAX_ERROR_NULL_OBJECT;
    void* answer = nullptr;
    const AAX_Result result = object->QueryInterface(iid, &answer);
    if (result == AAX_SUCCESS) mPointer = static_cast<Interface*>(answer);
    return result;
  }

  // Replaces the held reference with a new host object of the class made by the
  // factory with no aggregating interface; the creation's result is not checked.
  void CreateFrom(AAX_IACFComponentFactory& factory, const ACFGuid& classId, const ACFGuid& iid) {
    Reset();
    void* answer = nullptr;
    factory.CreateInstance(classId, nullptr, iid, &answer);
    mPointer = static_cast<Interface*>(answer);
  }

 private:
  // A host object whose release throws has still been let go: holders are emptied in
  // destructors, where nothing may be raised.
  static void ReleaseHeld(Interface* pointer) {
    if (pointer) AAX_ContainHostCall(0u, [pointer] { return pointer->Release(); });
  }

  Interface* mPointer = nullptr;
};

// The component factory of a host object: raises the host's failure result when the
// query fails and 0x80000003 when the host object is null.
AAX_InterfaceRef<AAX_IACFComponentFactory> AAX_QueryComponentFactory(IACFUnknown* hostObject);

// The component factory of a host root interface as the proxies build it: empty when the
// query fails; a query that succeeds with a null pointer raises 0x80000005.
AAX_InterfaceRef<AAX_IACFComponentFactory> AAX_ComponentFactoryOrNone(IACFUnknown* root);

// One plug-in-side proxy object, owned outright.
template <class Object>
class AAX_OwningRef {
 public:
  AAX_OwningRef() = default;
  explicit AAX_OwningRef(Object* object) : mObject(object) {}
  AAX_OwningRef(const AAX_OwningRef&) = delete;
  AAX_OwningRef& operator=(const AAX_OwningRef&) = delete;
  ~AAX_OwningRef() { delete mObject; }

  // Deletes the old object and keeps the new one.
  void Reset(Object* object = nullptr) { delete std::exchange(mObject, object); }
  // Hands the object out without deleting it.
  Object* Release() { return std::exchange(mObject, nullptr); }
  // Keeps the new object and hands the old one out.
  Object* Exchange(Object* object) { return std::exchange(mObject, object); }
  Object* Get() const { return mObject; }
  Object* operator->() const { return mObject; }
  bool IsEmpty() const { return mObject == nullptr; }

 private:
  Object* mObject = nullptr;
};
