// The host objects the test host offers a module: each answers interface identifiers with
// the faces it has, counts its references, records every call in the world's transcript
// and answers by the world's script. HostFace<Interface> gives an object the three root
// operations of its interface; concrete objects implement the rest by position and call
// Call() in each.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "hosts/aax/Guid.h"
#include "hosts/aax/Interfaces.h"
#include "hosts/aax/Script.h"
#include "hosts/aax/Transcript.h"

namespace aaxhost {

class HostWorld;

class HostObject {
 public:
  HostObject(HostWorld& world, std::string kind);
  virtual ~HostObject() = default;
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;

  const std::string& Kind() const { return mKind; }
  int Instance() const { return mInstance; }
  // "K2": kind and instance.
  std::string Name() const { return mKind + std::to_string(mInstance); }
  // References the module holds (and those the host keeps until ReleaseKept).
  int References() const { return mReferences; }
  HostWorld& World() const { return mWorld; }

  // The face handed out for an identifier; owner (default this) takes the reference.
  void AnswerWith(const Guid& iid, void* face, HostObject* owner = nullptr);
  // A face of the module's handed out for an identifier: the module's object takes the
  // reference (through its own AddRef).
  void AnswerWithModuleFace(const Guid& iid, Unknown* face);
  // The face this object gives for an identifier, or null.
  void* FaceFor(const Guid& iid) const;

  // The three root operations, recorded.
  Result Query(const Guid& iid, void** out);
  uint32_t AddReference();
  uint32_t ReleaseReference();

  // The host's own references: a kept object is released by ReleaseKept.
  void Keep(HostObject* object);
  void ReleaseKept();
  // A reference taken for the module without a recorded call (creation, queries).
  void TakeReference() { ++mReferences; }

 protected:
  // Records a call of this object at a position and answers by the script (0 when no rule
  // applies); throws what a rule asks for. label names the identifier or class involved.
  Result Call(int position, const std::string& arguments, const std::string& label = "",
              Answer* answer = nullptr);
  bool CallBool(int position, const std::string& arguments);
  // Call() with the arguments written as transcript text.
  template <class... Args>
  Result CallWith(int position, const Args&... args);

 private:
  struct Answered {
    Guid iid;
    void* face;
    HostObject* owner;
    Unknown* moduleFace;
  };

  HostWorld& mWorld;
  std::string mKind;
  int mInstance;
  int mReferences = 0;
  std::vector<Answered> mAnswers;
  std::vector<HostObject*> mKept;
};

// The root operations of a host object's interface.
template <class Interface>
class HostFace : public Interface, public HostObject {
 public:
  HostFace(HostWorld& world, std::string kind) : HostObject(world, std::move(kind)) {}
  Result QueryInterface(const Guid& iid, void** out) override { return Query(iid, out); }
  uint32_t AddRef() override { return AddReference(); }
  uint32_t Release() override { return ReleaseReference(); }
  Interface* Face() { return this; }
};

// One host: its objects (created by it or by the module through the factory), the
// transcript, the script, and the messages the module sent to the host services.
class HostWorld {
 public:
  // Makes an object of a class for the asked interface (null: none).
  using ClassMaker = std::function<HostObject*(HostWorld&, const Guid& iid)>;

  struct Message {
    int32_t priority;
    std::string text;
  };

  HostWorld();
  ~HostWorld();
  HostWorld(const HostWorld&) = delete;
  HostWorld& operator=(const HostWorld&) = delete;

  // A new object owned by the world.
  template <class Object, class... Args>
  Object& Make(Args&&... args) {
    auto object = std::make_unique<Object>(*this, std::forward<Args>(args)...);
    Object& made = *object;
    Adopt(std::move(object));
    return made;
  }
  void Adopt(std::unique_ptr<HostObject> object);
  // The maker of the factory's objects of a class.
  void RegisterClass(const Guid& classId, ClassMaker make);
  // A new object of the class for the asked interface, or null for an unknown class.
  HostObject* MakeOfClass(const Guid& classId, const Guid& iid);

  int NextInstance(const std::string& kind) { return ++mInstances[kind]; }
  // Counts a call: {calls of kind.position, calls of kind.position with that label}.
  std::pair<int, int> CountCall(const std::string& kind, int position, const std::string& label);

  // The object whose face a pointer is, or null.
  HostObject* ObjectOfFace(const void* face) const;
  void RegisterFace(const void* face, HostObject* object) { mFaces[face] = object; }
  // A pointer argument as text: the kind of the host object it is, "0", or "ptr".
  std::string PointerText(const void* pointer) const;

  // The objects of a kind, in the order they were made.
  std::vector<HostObject*> ObjectsOf(const std::string& kind) const;
  const std::vector<std::unique_ptr<HostObject>>& Objects() const { return mObjects; }
  // Every object drops the references the host kept.
  void ReleaseKept();
  // "K2 holds 1": every object whose reference count is not 0, and every over-release.
  std::vector<std::string> Unbalanced() const;
  void NoteOverRelease(const std::string& name) { mOverReleases.push_back(name); }

  // Held while a call of the module's is counted, matched and recorded and while a
  // reference count moves: the module may call the host from several threads at once.
  std::unique_lock<std::recursive_mutex> LockCalls() { return std::unique_lock<std::recursive_mutex>(mCallLock); }

  Transcript transcript;
  Script script;
  std::vector<Message> traces;
  std::vector<Message> stackTraces;
  std::vector<std::string> assertions;  // "file:line: expression (options n)"

 private:
  std::vector<std::unique_ptr<HostObject>> mObjects;
  std::vector<std::pair<Guid, ClassMaker>> mClasses;
  std::map<std::string, int> mInstances;
  std::map<std::string, int> mCallCounts;
  std::map<const void*, HostObject*> mFaces;
  std::vector<std::string> mOverReleases;
  std::recursive_mutex mCallLock;
};

// Arguments as transcript text: integers in decimal, texts quoted, identifiers by label,
// pointers by the kind of host object they are.
class ArgumentText {
 public:
  explicit ArgumentText(const HostWorld& world) : mWorld(world) {}
  ArgumentText& operator<<(int32_t value) { return Add(std::to_string(value)); }
  ArgumentText& operator<<(uint32_t value) { return Add(std::to_string(value)); }
  ArgumentText& operator<<(int64_t value) { return Add(std::to_string(value)); }
  ArgumentText& operator<<(bool value) { return Add(value ? "true" : "false"); }
  ArgumentText& operator<<(double value);
  ArgumentText& operator<<(const char* text);
  ArgumentText& operator<<(const Guid& guid) { return Add(GuidLabel(guid)); }
  ArgumentText& operator<<(const void* pointer) { return Add(mWorld.PointerText(pointer)); }
  // A code pointer of the module: "proc", or "0".
  ArgumentText& Procedure(const void* pointer) { return Add(pointer ? "proc" : "0"); }
  const std::string& Text() const { return mText; }

 private:
  ArgumentText& Add(const std::string& item);

  const HostWorld& mWorld;
  std::string mText;
};

template <class... Args>
Result HostObject::CallWith(int position, const Args&... args) {
  ArgumentText text(mWorld);
  (text << ... << args);
  return Call(position, text.Text());
}

// "0x0000FFFF".
std::string HexText(uint32_t value);

}  // namespace aaxhost
