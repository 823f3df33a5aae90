/*
 * Implements the host-side objects that a module talks to while it describes itself, and records
 * what it says. Methods pass their slot number and arguments to Call or CallWith; the result that
 * comes back decides what the module receives, and zero means accepted. Lists such as fields,
 * effects and names grow only after a zero result, whereas trace, diagnostic and assertion
 * messages are stored in the world regardless. Constructors list the interface ids an object
 * answers to. RegisterDescriptionClasses supplies the makers that HostFactory reaches by class id.
 */
#include "hosts/aax/DescriptionObjects.h"

#include <cstdio>

namespace aaxhost {

namespace {

// Registers a maker for a class that has a single implementation. The maker ignores the interface
// id, so an unsupported one is caught later by FaceFor in CreateInstance.
template <class Object>
void MakeClass(HostWorld& world, const Guid& classId) {
  world.RegisterClass(classId,
                      [](HostWorld& w, const Guid&) -> HostObject* { return &w.Make<Object>(); });
}

// Gives pointers of differing types, such as Unknown* and uint32_t*, the one type const void*
// before they are passed on as arguments. What they point to is not read.
const void* Ptr(const void* pointer) { return pointer; }

}  // namespace

// ---- Root and factory ----

HostRoot::HostRoot(HostWorld& world) : HostFace(world, "R") {
  AnswerWith(ids::IID_Unknown, Face());
}

HostFactory::HostFactory(HostWorld& world) : HostFace(world, "F") {
  AnswerWith(ids::IID_Unknown, Face());
  AnswerWith(ids::IID_Factory, Face());
}

// The call is made known first, and its answer decides what follows. kNull returns success with a
// null pointer; a non-zero result is returned as it is; otherwise an object is made and its face
// for iid handed out. No object is made in the first two cases.
Result HostFactory::CreateInstance(const Guid& classId, Unknown* outer, const Guid& iid,
                                   void** out) {
  const std::string classLabel = GuidLabel(classId);
  ArgumentText arguments(World());
  arguments << classId << Ptr(outer) << iid;
  if (out) *out = nullptr;
  Answer answer = Answer::kResult;
  const Result scripted = Call(3, arguments.Text(), classLabel, &answer);
  if (answer == Answer::kNull) return 0;
  if (scripted != 0) return scripted;
  HostObject* made = World().MakeOfClass(classId, iid);
  void* face = made ? made->FaceFor(iid) : nullptr;
  // Covers both a class for which no object came back and an object that does not answer to iid.
  if (!face) return kNoInterface;
  // This reference goes with the returned face, since COM-style callers release what they receive.
  made->TakeReference();
  if (out) *out = face;
  return 0;
}

// ---- Host services ----

HostTrace::HostTrace(HostWorld& world) : HostFace(world, "t") {
  AnswerWith(ids::IID_Unknown, Face());
  AnswerWith(ids::IID_Trace, Face());
}

Result HostTrace::Slot3() { return Call(3, ""); }

Result HostTrace::Trace(int32_t priority, const char* message) {
  ArgumentText arguments(World());
  arguments << priority << message;
  // Stored before Call, so the message is kept even when the answer is a failure; a null message
  // is kept as empty text.
  World().traces.push_back({priority, message ? message : ""});
  return Call(4, arguments.Text());
}

HostDiagnostics::HostDiagnostics(HostWorld& world) : HostFace(world, "d") {
  AnswerWith(ids::IID_Unknown, Face());
  AnswerWith(ids::IID_Diag, Face());
}

Result HostDiagnostics::Slot3() { return Call(3, ""); }
Result HostDiagnostics::Slot4() { return Call(4, ""); }

// Only priority and message go into the world's list; stackPriority appears in the argument text
// alone.
Result HostDiagnostics::StackTrace(int32_t priority, int32_t stackPriority, const char* message) {
  ArgumentText arguments(World());
  arguments << priority << stackPriority << message;
  World().stackTraces.push_back({priority, message ? message : ""});
  return Call(5, arguments.Text());
}

HostAssert::HostAssert(HostWorld& world) : HostFace(world, "a") {
  AnswerWith(ids::IID_Unknown, Face());
  AnswerWith(ids::IID_Assert, Face());
}

Result HostAssert::Slot3() { return Call(3, ""); }
Result HostAssert::Slot4() { return Call(4, ""); }
Result HostAssert::Slot5() { return Call(5, ""); }

Result HostAssert::ReportAssert(const char* file, int32_t line, const char* expression,
                                int32_t options) {
  ArgumentText arguments(World());
  arguments << file << line << expression << options;
  World().assertions.push_back(std::string(file ? file : "") + ":" + std::to_string(line) + ": " +
                               (expression ? expression : "") + " (options " +
                               std::to_string(options) + ")");
  return Call(6, arguments.Text());
}

// ---- Description host and host definition ----

HostDescriptionHost::HostDescriptionHost(HostWorld& world) : HostFace(world, "DH") {
  AnswerWith(ids::IID_Unknown, Face());
  AnswerWith(ids::IID_DescHost, Face());
}

// Hands out no feature object: a non-null out receives null whatever result Call gives.
Result HostDescriptionHost::AcquireFeature(const Guid& featureId, Unknown** out) {
  ArgumentText arguments(World());
  arguments << featureId;
  if (out) *out = nullptr;
  return Call(3, arguments.Text());
}

HostDefinitionObject::HostDefinitionObject(HostWorld& world) : HostFace(world, "HD") {
  AnswerWith(ids::IID_Unknown, Face());
  AnswerWith(ids::IID_HostDef, Face());
}

// ---- Property map ----

HostPropertyMap::HostPropertyMap(HostWorld& world) : HostFace(world, "M") {
  // All the ids lead to one face, so a caller that asks for an earlier version of the interface
  // reaches the same object and the same properties.
  AnswerWith(ids::IID_Unknown, Face());
  AnswerWith(ids::IID_PMap, Face());
  AnswerWith(ids::IID_PMap2, Face());
  AnswerWith(ids::IID_PMap3, Face());
}

// Finds the value by a linear search; the result of Call is not used. The first entry with the id
// wins: after adding (5, 1) and then (5, 2), asking for 5 gives 1. For an id that was not added,
// *out keeps its old value.
bool HostPropertyMap::GetProperty(int32_t id, int32_t* out) {
  ArgumentText arguments(World());
  arguments << id;
  Call(3, arguments.Text());
  for (const auto& property : properties) {
    if (property.first != id) continue;
    if (out) *out = property.second;
    return true;
  }
  return false;
}

Result HostPropertyMap::AddProperty(int32_t id, int32_t value) {
  const Result result = CallWith(4, id, value);
  if (result == 0) properties.emplace_back(id, value);
  return result;
}

Result HostPropertyMap::RemoveProperty(int32_t id) { return CallWith(5, id); }

Result HostPropertyMap::Slot6(const void* argument) { return CallWith(6, argument); }

// A non-zero result of the call reads as true, the opposite sense to Result, where zero is
// success.
bool HostPropertyMap::Slot7(const void* argument) { return CallWith(7, argument) != 0; }

bool HostPropertyMap::GetPointerProperty(int32_t id, const void** out) {
  ArgumentText arguments(World());
  arguments << id;
  if (out) *out = nullptr;
  return CallBool(8, arguments.Text());
}

Result HostPropertyMap::AddPointerProperty(int32_t id, const void* value) {
  return CallWith(9, id, value);
}

// ---- Component descriptor ----

HostComponentDescriptor::HostComponentDescriptor(HostWorld& world) : HostFace(world, "K") {
  AnswerWith(ids::IID_Unknown, Face());
  AnswerWith(ids::IID_CDesc, Face());
  AnswerWith(ids::IID_CDesc2, Face());
  AnswerWith(ids::IID_CDesc3, Face());
}

// The result is already the answer to the declaring call, since callers evaluate CallWith as an
// argument. It is passed on unchanged, so a refused field leaves the list as it was while the
// module still learns of the refusal.
Result HostComponentDescriptor::Declare(Result result, uint32_t field, std::string declaration) {
  if (result == 0) fields.push_back({field, std::move(declaration)});
  return result;
}

Result HostComponentDescriptor::Slot3(const void* argument) { return CallWith(3, argument); }

Result HostComponentDescriptor::Slot4(const void* argument) { return CallWith(4, argument); }

Result HostComponentDescriptor::DeclareAudioInputField(uint32_t field) {
  return Declare(CallWith(5, field), field, "audio input");
}

Result HostComponentDescriptor::DeclareAudioOutputField(uint32_t field) {
  return Declare(CallWith(6, field), field, "audio output");
}

Result HostComponentDescriptor::DeclareBufferLengthField(uint32_t field) {
  return Declare(CallWith(7, field), field, "buffer length");
}

Result HostComponentDescriptor::Slot8(const void* argument) { return CallWith(8, argument); }

Result HostComponentDescriptor::DeclareSampleRateField(uint32_t field) {
  return Declare(CallWith(9, field), field, "sample rate");
}

Result HostComponentDescriptor::DeclareSideChainInputField(uint32_t field) {
  return Declare(CallWith(10, field), field, "side-chain input");
}

Result HostComponentDescriptor::DeclareDataInPortField(uint32_t field, uint32_t size,
                                                       int32_t option) {
  return Declare(
      CallWith(11, field, size, option), field,
      "data-in port " + std::to_string(size) + " bytes option " + std::to_string(option));
}

Result HostComponentDescriptor::DeclareAuxOutputStem(uint32_t field, uint32_t format,
                                                     const char* name) {
  return CallWith(12, field, format, name);
}

Result HostComponentDescriptor::DeclarePrivateDataField(uint32_t field, uint32_t size,
                                                        uint32_t options) {
  return Declare(
      CallWith(13, field, size, options), field,
      "private data " + std::to_string(size) + " bytes options " + std::to_string(options));
}

Result HostComponentDescriptor::Slot14(const void* argument) { return CallWith(14, argument); }

Result HostComponentDescriptor::DeclareMidiNodeField(uint32_t field, int32_t kind, const char* name,
                                                     uint32_t mask) {
  static const char* const kKinds[] = {"MIDI input node", "MIDI output node", "global MIDI node",
                                       "transport node"};
  // The range check guards the table index: kind 1 gives "MIDI output node", while 4 or -1 falls
  // back to "node kind 4" or "node kind -1".
  const std::string what =
      kind >= 0 && kind < 4 ? kKinds[kind] : "node kind " + std::to_string(kind);
  return Declare(CallWith(15, field, kind, name, mask), field,
                 what + " \"" + (name ? name : "") + "\" mask " + HexText(mask));
}

Result HostComponentDescriptor::RegisterNativeProcessProc(void* procedure, Unknown* propertyMap,
                                                          void* first, void* second,
                                                          uint32_t* outId) {
  ArgumentText arguments(World());
  arguments.Procedure(procedure);
  arguments << Ptr(propertyMap) << Ptr(first) << Ptr(second) << Ptr(outId);
  const Result result = Call(16, arguments.Text());
  if (result != 0) return result;
  // Maps the interface pointer back to the host object behind it. The cast below gives null for
  // another kind of object, so a stored properties pointer can be null.
  HostObject* map = World().ObjectOfFace(propertyMap);
  Keep(map);
  procedures.push_back({procedure, dynamic_cast<HostPropertyMap*>(map)});
  // Ids start at 1, being the list size after the push: the first accepted procedure gets 1, the
  // second 2.
  if (outId) *outId = static_cast<uint32_t>(procedures.size());
  return result;
}

Result HostComponentDescriptor::RegisterTIProcessProc(void* first, void* second,
                                                      Unknown* propertyMap, void* third,
                                                      void* fourth, uint32_t* outId) {
  return CallWith(17, Ptr(first), Ptr(second), Ptr(propertyMap), Ptr(third), Ptr(fourth),
                  Ptr(outId));
}

// Uses the count but does not read the array: three meters are kept as "meters 3", without their
// ids.
Result HostComponentDescriptor::DeclareMetersField(uint32_t field, const uint32_t* meterIds,
                                                   uint32_t count) {
  return Declare(CallWith(18, field, Ptr(meterIds), count), field,
                 "meters " + std::to_string(count));
}

Result HostComponentDescriptor::Slot19(const void* argument) { return CallWith(19, argument); }

Result HostComponentDescriptor::RegisterProcessProcsFromProperties(Unknown* propertyMap,
                                                                   uint32_t* outIds,
                                                                   uint32_t capacity) {
  return CallWith(20, Ptr(propertyMap), Ptr(outIds), capacity);
}

// ---- Effect descriptor ----

HostEffectDescriptor::HostEffectDescriptor(HostWorld& world) : HostFace(world, "E") {
  AnswerWith(ids::IID_Unknown, Face());
  AnswerWith(ids::IID_EDesc, Face());
  AnswerWith(ids::IID_EDesc2, Face());
}

Result HostEffectDescriptor::AddComponent(Unknown* componentDescriptor) {
  const Result result = CallWith(3, Ptr(componentDescriptor));
  if (result != 0) return result;
  HostObject* component = World().ObjectOfFace(componentDescriptor);
  Keep(component);
  // An object of another kind is passed to Keep but not listed, so this method adds no null
  // entries to components.
  if (auto* known = dynamic_cast<HostComponentDescriptor*>(component)) components.push_back(known);
  return result;
}

// The call gets the pointer as given; only the stored copy turns null into empty text.
Result HostEffectDescriptor::AddName(const char* name) {
  const Result result = CallWith(4, name);
  if (result == 0) names.push_back(name ? name : "");
  return result;
}

Result HostEffectDescriptor::AddCategory(uint32_t category) {
  const Result result = CallWith(5, category);
  if (result == 0) categories.push_back(category);
  return result;
}

Result HostEffectDescriptor::Slot6(const void* argument) { return CallWith(6, argument); }

Result HostEffectDescriptor::AddProcedure(void* procedure, int32_t kind) {
  ArgumentText arguments(World());
  arguments.Procedure(procedure) << kind;
  const Result result = Call(7, arguments.Text());
  if (result == 0) procedures.push_back({procedure, kind});
  return result;
}

Result HostEffectDescriptor::SetProperties(Unknown* propertyMap) {
  return CallWith(8, Ptr(propertyMap));
}

Result HostEffectDescriptor::Slot9(const void* argument) { return CallWith(9, argument); }

Result HostEffectDescriptor::Slot10(uint32_t selector, const void* value, Unknown* propertyMap) {
  return CallWith(10, selector, value, Ptr(propertyMap));
}

Result HostEffectDescriptor::Slot11(const void* argument) { return CallWith(11, argument); }

// ---- Collection ----

HostCollection::HostCollection(HostWorld& world) : HostFace(world, "C") {
  AnswerWith(ids::IID_Unknown, Face());
  AnswerWith(ids::IID_Coll, Face());
  AnswerWith(ids::IID_PlugDef, Face());
}

Result HostCollection::Slot3() { return Call(3, ""); }
Result HostCollection::Slot4() { return Call(4, ""); }
Result HostCollection::Slot5() { return Call(5, ""); }
Result HostCollection::Slot6() { return Call(6, ""); }

Result HostCollection::AddEffect(const char* effectId, Unknown* effectDescriptor) {
  const Result result = CallWith(7, effectId, Ptr(effectDescriptor));
  if (result != 0) return result;
  HostObject* descriptor = World().ObjectOfFace(effectDescriptor);
  Keep(descriptor);
  // Unlike in AddComponent, an entry is added even when the object is not a HostEffectDescriptor;
  // its descriptor is then null.
  effects.push_back({effectId ? effectId : "", dynamic_cast<HostEffectDescriptor*>(descriptor)});
  return result;
}

Result HostCollection::SetManufacturerName(const char* name) {
  const Result result = CallWith(8, name);
  // A later accepted name replaces this one, while AddPackageName collects the accepted names in a
  // list.
  if (result == 0) manufacturer = name ? name : "";
  return result;
}

Result HostCollection::AddPackageName(const char* name) {
  const Result result = CallWith(9, name);
  if (result == 0) packageNames.push_back(name ? name : "");
  return result;
}

Result HostCollection::SetPackageVersion(uint32_t version) {
  const Result result = CallWith(10, version);
  // The last accepted version stands; a refused one leaves the earlier value, or 0 if there was
  // none.
  if (result == 0) packageVersion = version;
  return result;
}

Result HostCollection::SetProperties(Unknown* propertyMap) {
  return CallWith(11, Ptr(propertyMap));
}

void RegisterDescriptionClasses(HostWorld& world) {
  // One class id serves three services, so the interface id chooses the object. Another interface
  // gives null, and CreateInstance answers a missing object with kNoInterface.
  world.RegisterClass(ids::CLS_HostSvc, [](HostWorld& w, const Guid& iid) -> HostObject* {
    if (iid == ids::IID_Trace) return &w.Make<HostTrace>();
    if (iid == ids::IID_Diag) return &w.Make<HostDiagnostics>();
    if (iid == ids::IID_Assert) return &w.Make<HostAssert>();
    return nullptr;
  });
  MakeClass<HostCollection>(world, ids::CLS_Coll);
  MakeClass<HostEffectDescriptor>(world, ids::CLS_EDesc);
  MakeClass<HostComponentDescriptor>(world, ids::CLS_CDesc);
  MakeClass<HostPropertyMap>(world, ids::CLS_PMap);
}

}  // namespace aaxhost
