/*
 * Answers a module's calls on host objects and keeps the books on them. A query or a numbered call
 * takes the world's lock, is counted, matched against the script and recorded, and only then
 * returns or throws. Reference changes are recorded but not scripted. Objects hold their own
 * answers and counts, while the world owns the objects and shares the counters, face map and
 * transcript among them. Reaching zero references destroys nothing.
 */
#include "hosts/aax/HostObject.h"

#include <cstdio>
#include <stdexcept>

namespace aaxhost {

HostObject::HostObject(HostWorld& world, std::string kind)
    : mWorld(world), mKind(std::move(kind)), mInstance(world.NextInstance(mKind)) {}

void HostObject::AnswerWith(const Guid& iid, void* face, HostObject* owner) {
  mAnswers.push_back({iid, face, owner ? owner : this, nullptr});
  mWorld.RegisterFace(face, owner ? owner : this);
}

void HostObject::AnswerWithModuleFace(const Guid& iid, Unknown* face) {
  // The face is not entered in the face map, so this call alone does not let PointerText name it,
  // and it would print as "ptr".
  mAnswers.push_back({iid, face, nullptr, face});
}

void* HostObject::FaceFor(const Guid& iid) const {
  for (const Answered& answer : mAnswers) {
    if (answer.iid == iid) return answer.face;
  }
  return nullptr;
}

Result HostObject::Query(const Guid& iid, void** out) {
  const auto lock = mWorld.LockCalls();
  const std::string label = GuidLabel(iid);
  const std::pair<int, int> counts = mWorld.CountCall(mKind, 0, label);
  const ScriptRule* rule = mWorld.script.Match(mKind, 0, label, counts.first, counts.second);
  void* face = nullptr;
  Result result = kNoInterface;
  // A null answer reports success with no face. A non-zero result is returned as it is, while no
  // rule, or a result of 0, leads to the normal lookup. Any other answer leaves kNoInterface and a
  // null face.
  if (rule && rule->answer == Answer::kNull) {
    result = 0;
  } else if (rule && rule->answer == Answer::kResult && rule->value != 0) {
    result = rule->value;
  } else if (!rule || rule->answer == Answer::kResult) {
    for (const Answered& answer : mAnswers) {
      if (answer.iid != iid) continue;
      if (answer.moduleFace) {
        answer.moduleFace->AddRef();
      } else {
        // The reference is taken for the caller without a transcript entry of its own, so only the
        // query appears there.
        answer.owner->TakeReference();
      }
      face = answer.face;
      result = 0;
      break;
    }
  }
  // Written on failure too, and before a scripted throw, so the caller does not keep a stale
  // pointer.
  if (out) *out = face;
  mWorld.transcript.Record({mKind, mInstance, 0, label, result});
  if (rule && rule->answer == Answer::kThrow) {
    throw std::runtime_error("host object " + Name() + " refused the query");
  }
  if (rule && rule->answer == Answer::kThrowInt) throw static_cast<int32_t>(rule->value);
  return result;
}

uint32_t HostObject::AddReference() {
  const auto lock = mWorld.LockCalls();
  ++mReferences;
  mWorld.transcript.Record({mKind, mInstance, 1, "", mReferences});
  return static_cast<uint32_t>(mReferences);
}

uint32_t HostObject::ReleaseReference() {
  const auto lock = mWorld.LockCalls();
  --mReferences;
  // The count stays negative, so each further release is noted again until references bring it
  // back up.
  if (mReferences < 0) mWorld.NoteOverRelease(Name());
  mWorld.transcript.Record({mKind, mInstance, 2, "", mReferences});
  // Clamped because -1 as an unsigned value would read as 4294967295 references.
  return static_cast<uint32_t>(mReferences < 0 ? 0 : mReferences);
}

void HostObject::Keep(HostObject* object) {
  if (!object) return;
  object->TakeReference();
  mKept.push_back(object);
}

void HostObject::ReleaseKept() {
  // Lowers the count directly, so the host's own clean-up adds nothing to the transcript. Clearing
  // the list afterwards keeps a second call from subtracting twice.
  for (HostObject* object : mKept) --object->mReferences;
  mKept.clear();
}

Result HostObject::Call(int position, const std::string& arguments, const std::string& label,
                        Answer* answer) {
  const auto lock = mWorld.LockCalls();
  const std::pair<int, int> counts = mWorld.CountCall(mKind, position, label);
  const ScriptRule* rule = mWorld.script.Match(mKind, position, label, counts.first, counts.second);
  Result result = 0;
  if (rule && rule->answer == Answer::kResult) result = rule->value;
  if (rule && rule->answer == Answer::kAbsent) result = kNoInterface;
  // Set before a possible throw. Since a kNull answer leaves the result at 0, a caller that must
  // tell it from plain success has to pass answer.
  if (answer) *answer = rule ? rule->answer : Answer::kResult;
  mWorld.transcript.Record({mKind, mInstance, position, arguments, result});
  if (rule && rule->answer == Answer::kThrow) {
    throw std::runtime_error("host object " + Name() + " failed at position " +
                             std::to_string(position));
  }
  if (rule && rule->answer == Answer::kThrowInt) throw static_cast<int32_t>(rule->value);
  return result;
}

bool HostObject::CallBool(int position, const std::string& arguments) {
  // With no rule the result is 0 and the answer false; a scripted non-zero value makes it true.
  return Call(position, arguments) != 0;
}

HostWorld::HostWorld() = default;
HostWorld::~HostWorld() = default;

void HostWorld::Adopt(std::unique_ptr<HostObject> object) { mObjects.push_back(std::move(object)); }

void HostWorld::RegisterClass(const Guid& classId, ClassMaker make) {
  mClasses.emplace_back(classId, std::move(make));
}

HostObject* HostWorld::MakeOfClass(const Guid& classId, const Guid& iid) {
  for (const auto& entry : mClasses) {
    // The first registration of a class wins, and the maker may itself return null.
    if (entry.first == classId) return entry.second(*this, iid);
  }
  return nullptr;
}

std::pair<int, int> HostWorld::CountCall(const std::string& kind, int position,
                                         const std::string& label) {
  const std::string key = kind + "." + std::to_string(position);
  // If the third call at position 0 of kind K is the first to ask for IID_GUI, "K.0" reaches 3 and
  // "K.0(IID_GUI)" reaches 1, giving {3, 1}. Without a label both numbers are the total.
  const int all = ++mCallCounts[key];
  const int labelled = label.empty() ? all : ++mCallCounts[key + "(" + label + ")"];
  return {all, labelled};
}

HostObject* HostWorld::ObjectOfFace(const void* face) const {
  // Looks up the exact address given to RegisterFace. The HostObject part of an object may lie at
  // another address than its interface.
  const auto found = mFaces.find(face);
  return found == mFaces.end() ? nullptr : found->second;
}

std::string HostWorld::PointerText(const void* pointer) const {
  if (!pointer) return "0";
  const HostObject* object = ObjectOfFace(pointer);
  return object ? object->Kind() : "ptr";
}

std::vector<HostObject*> HostWorld::ObjectsOf(const std::string& kind) const {
  std::vector<HostObject*> found;
  for (const auto& object : mObjects) {
    if (object->Kind() == kind) found.push_back(object.get());
  }
  return found;
}

void HostWorld::ReleaseKept() {
  for (const auto& object : mObjects) object->ReleaseKept();
}

std::vector<std::string> HostWorld::Unbalanced() const {
  std::vector<std::string> found;
  for (const auto& object : mObjects) {
    if (object->References() != 0) {
      found.push_back(object->Name() + " holds " + std::to_string(object->References()));
    }
  }
  // Kept apart from the counts, because an object released too often can be back at 0 by now.
  for (const std::string& name : mOverReleases) found.push_back(name + " released too often");
  return found;
}

std::string HexText(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", value);
  return text;
}

ArgumentText& ArgumentText::operator<<(double value) {
  char text[32];
  // Seventeen significant digits let a double be read back exactly, so 0.1 appears as
  // 0.10000000000000001.
  std::snprintf(text, sizeof(text), "%.17g", value);
  return Add(text);
}

ArgumentText& ArgumentText::operator<<(const char* text) {
  // The quotes tell empty text, "", from a null pointer, 0.
  return Add(text ? "\"" + std::string(text) + "\"" : "0");
}

ArgumentText& ArgumentText::Add(const std::string& item) {
  // Separates items without a leading comma: 3, true and a null pointer give "3,true,0".
  if (!mText.empty()) mText += ",";
  mText += item;
  return *this;
}

}  // namespace aaxhost
