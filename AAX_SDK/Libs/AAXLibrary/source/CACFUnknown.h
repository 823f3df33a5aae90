// The reference-counting base of every object handed to an AAX host. An object consists
// of one or more interface faces plus this part; each face forwards its three root
// operations to the controlling interface, which is the aggregating object's root
// interface when one was given, and otherwise the object's own private interface.
// Every live object counts once in ACFCanUnloadNow.
#pragma once

#include <atomic>
#include <cstdint>

#include "AAX_SDK/Interfaces/ACFUnknown.h"

class CACFUnknown {
 public:
  CACFUnknown();
  explicit CACFUnknown(IACFUnknown* aggregatingRoot);
  CACFUnknown(const CACFUnknown&) = delete;
  CACFUnknown& operator=(const CACFUnknown&) = delete;
  virtual ~CACFUnknown();

  // Virtual operations in slot order after the destructor.
  virtual AAX_Result OnObjectCreated();
  // Called when the reference count reaches 0, before the object is destroyed.
  virtual void OnLastReference();
  virtual void DestroyObject();
  // The root identifier gives the private interface; anything else gives no pointer and
  // 0x80000004.
  virtual AAX_Result QueryOwnInterface(const ACFGuid& iid, void** out);
  virtual uint32_t AddOwnReference();
  // Deletes the object when the count reaches 0; the object is not touched after that.
  virtual uint32_t ReleaseOwnReference();

  IACFUnknown* ControllingUnknown() const { return mControllingUnknown; }
  IACFUnknown* PrivateUnknown() { return &mPrivateUnknown; }

  // The number of objects alive in this module.
  static int32_t LiveObjectCount();

 private:
  // Forwards the three root operations to the owner's own-reference operations.
  class PrivateUnknownFace : public IACFUnknown {
   public:
    explicit PrivateUnknownFace(CACFUnknown& owner) : mOwner(owner) {}
    AAX_Result QueryInterface(const ACFGuid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

   private:
    CACFUnknown& mOwner;
  };

  std::atomic<int32_t> mReferenceCount{0};
  IACFUnknown* mControllingUnknown;
  PrivateUnknownFace mPrivateUnknown;
};
