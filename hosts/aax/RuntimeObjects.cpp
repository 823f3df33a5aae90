/*
 * Builds the groups of host objects that an effect instance reaches and ties them together by
 * identifier. Each constructor makes its version objects in the HostWorld and registers, with
 * AnswerWith, which face and which object answer an identifier; the Offer decides how many
 * versions exist, and the pointers of the others stay null. Calls on the faces end in CallWith,
 * whose first argument must equal the position in the interface. Nothing here deletes the objects
 * made.
 */
#include "hosts/aax/RuntimeObjects.h"

#include "hosts/aax/DescriptionObjects.h"

namespace aaxhost {

namespace {

// Every object of a group answers every identifier the group offers, as one object would.
void AnswerTogether(const std::vector<HostObject*>& group, const std::vector<std::pair<Guid, HostObject*>>& faces,
                    const std::vector<void*>& facePointers) {
  // Faces and pointers are matched by index, so both lists must have the same length and order. A
  // group of three with three identifiers gets nine registrations.
  for (HostObject* object : group) {
    for (size_t i = 0; i < faces.size(); ++i) object->AnswerWith(faces[i].first, facePointers[i], faces[i].second);
  }
}

}  // namespace

Result HostControllerV5::Slot5(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                               Unknown* table) {
  // The table goes in as a plain const void*, so it is recorded like the other pointer arguments.
  return CallWith(5, a, b, c, d, e, f, g, static_cast<const void*>(table));
}

Result HostControllerV5::Slot6(uint32_t a, uint32_t b, uint32_t c, int32_t d, int32_t e, Unknown* table) {
  return CallWith(6, a, b, c, d, e, static_cast<const void*>(table));
}

HostAutomationDelegate::HostAutomationDelegate(HostWorld& world) : HostFace(world, "A") {
  AnswerWith(ids::IID_Unknown, Face());
  AnswerWith(ids::IID_Auto, Face());
}

Result HostAutomationDelegate::AddAutomatedParameter(const char* id) { return CallWith(3, id); }
Result HostAutomationDelegate::RemoveAutomatedParameter(const char* id) { return CallWith(4, id); }
Result HostAutomationDelegate::RequestValueChange(const char* id, double normalized) {
  // Held until return, so the queued request and its recorded call form one step even when several
  // threads ask for changes.
  const auto lock = World().LockCalls();
  // A std::string must not be built from null, so a null id is queued as an empty one; CallWith
  // still receives the original pointer.
  requests.emplace_back(id ? id : "", normalized);
  return CallWith(5, id, normalized);
}
Result HostAutomationDelegate::ReportCurrentValue(const char* id, double normalized) { return CallWith(6, id, normalized); }
Result HostAutomationDelegate::RequestTouch(const char* id) { return CallWith(7, id); }
Result HostAutomationDelegate::RequestRelease(const char* id) { return CallWith(8, id); }
Result HostAutomationDelegate::QueryTouchState(const char* id, bool* isTouched) {
  // Written whatever Result the call then returns. The parameter is not called touched here
  // because that would hide the field.
  if (isTouched) *isTouched = touched;
  return CallWith(9, id, static_cast<const void*>(isTouched));
}

HostPageTable::HostPageTable(HostWorld& world, Offer offer) : HostFace(world, "PT") {
  std::vector<HostObject*> group{this};
  // The root identifier leads to this object from every member of the group, so the version
  // objects share one identity.
  std::vector<std::pair<Guid, HostObject*>> faces{{ids::IID_Unknown, this}};
  std::vector<void*> pointers{Face()};
  if (offer != Offer::kNone) {
    v1 = &world.Make<HostPageTableV1>("PT1");
    group.push_back(v1);
    faces.push_back({ids::IID_PT1, v1});
    pointers.push_back(v1->Face());
  }
  if (offer == Offer::kEvery) {
    v2 = &world.Make<HostPageTableV2>();
    group.push_back(v2);
    faces.push_back({ids::IID_PT2, v2});
    pointers.push_back(v2->Face());
  }
  // Must come last: each member has to learn the complete list, including versions made after it.
  AnswerTogether(group, faces, pointers);
}

// Only the container itself is given the version identifiers here; unlike a page table's, its
// version objects are not told about each other.
HostViewContainer::HostViewContainer(HostWorld& world, Offer offer) : HostFace(world, "V") {
  AnswerWith(ids::IID_Unknown, Face());
  if (offer != Offer::kNone) {
    v1 = &world.Make<HostViewContainerV1>("View1");
    AnswerWith(ids::IID_View1, v1->Face(), v1);
  }
  if (offer == Offer::kEvery) {
    v2 = &world.Make<HostViewContainerV2>();
    AnswerWith(ids::IID_View2, v2->Face(), v2);
  }
}

void HostViewContainer::SetNativeView(void* view) {
  // With kFirst only v1 exists, and with kNone neither does, so this may set nothing.
  if (v1) v1->nativeView = view;
  if (v2) v2->nativeView = view;
}

void HostViewContainer::SetModifiers(int32_t modifiers) {
  if (v1) v1->modifiers = modifiers;
  if (v2) v2->modifiers = modifiers;
}

void HostViewContainer::FollowSizeRequests(const std::function<void(float width, float height)>& follow) {
  // Both versions get a copy, but a request arrives through one of them and so runs the callback
  // once. An empty function switches it off.
  if (v1) v1->sizeRequested = follow;
  if (v2) v2->sizeRequested = follow;
}

HostInstance::HostInstance(HostWorld& world, Offer offer) : HostFace(world, "H") {
  AnswerWith(ids::IID_Unknown, Face());
  // Leaves every member pointer null, so users of this object must check them.
  if (offer == Offer::kNone) return;
  controller1 = &world.Make<HostControllerV1>("Ctl1");
  AnswerWith(ids::IID_Ctl1, controller1->Face(), controller1);
  if (offer == Offer::kEvery) {
    controller2 = &world.Make<HostControllerV2>("Ctl2");
    controller3 = &world.Make<HostControllerV3>("Ctl3");
    controller4 = &world.Make<HostControllerV4>("Ctl4");
    controller5 = &world.Make<HostControllerV5>();
    AnswerWith(ids::IID_Ctl2, controller2->Face(), controller2);
    AnswerWith(ids::IID_Ctl3, controller3->Face(), controller3);
    AnswerWith(ids::IID_Ctl4, controller4->Face(), controller4);
    AnswerWith(ids::IID_Ctl5, controller5->Face(), controller5);
  }
  // Face() is taken from the concrete type, because the field keeps only a HostObject pointer.
  auto& madeFactory = world.Make<HostFactory>();
  factory = &madeFactory;
  AnswerWith(ids::IID_Factory, madeFactory.Face(), &madeFactory);
  automation = &world.Make<HostAutomationDelegate>();
  AnswerWith(ids::IID_Auto, automation->Face(), automation);
  transport1 = &world.Make<HostTransportV1>("Tr1");
  AnswerWith(ids::IID_Tr1, transport1->Face(), transport1);
  if (offer == Offer::kEvery) {
    transport2 = &world.Make<HostTransportV2>();
    AnswerWith(ids::IID_Tr2, transport2->Face(), transport2);
  }
}

void RegisterRuntimeClasses(HostWorld& world) {
  // The factory hands out the second-version face, so that object takes the reference.
  world.RegisterClass(ids::CLS_PT, [](HostWorld& w, const Guid&) -> HostObject* {
    // The offer must be kEvery, since v2 would otherwise be null. From it the module can still
    // reach the first version and the table itself, as the whole group answers together.
    return w.Make<HostPageTable>(Offer::kEvery).v2;
  });
}

}  // namespace aaxhost
