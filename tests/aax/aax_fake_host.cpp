/*
 * Acts as an in-memory AAX host whose answers and records tests can inspect. A query on the root
 * can lead to the factory, whose CreateInstance hands out the trace, diagnostics or assert object.
 * Calls on those three append to lists in the shared FakeHost and report success.
 */
#include "aax_fake_host.h"

namespace aax_test {

namespace {

// Takes the reference before handing out the pointer, so each successful answer leaves the caller
// one Release to make.
template <class Object>
AAX_Result Answer(Object* object, void** out) {
  object->AddRef();
  *out = object;
  return AAX_SUCCESS;
}

// Clears the output too, so a failed query leaves no stale pointer behind.
AAX_Result NoAnswer(void** out) {
  *out = nullptr;
  return kACFNoInterface;
}

}  // namespace

AAX_Result FakeRoot::QueryInterface(const ACFGuid& iid, void** out) {
  if (iid == IID_IACFUnknown) return Answer(this, out);
  if (iid != IID_AAX_ComponentFactory) return NoAnswer(out);
  // Only factory queries depend on this setting; IACFUnknown has already been answered above.
  switch (mHost.factoryAnswer) {
    case FakeHost::FactoryAnswer::kOffered:
      return Answer(&mHost.factory, out);
    // Success with a null pointer and no reference taken: callers must check the pointer as well
    // as the result.
    case FakeHost::FactoryAnswer::kNull:
      *out = nullptr;
      return AAX_SUCCESS;
    case FakeHost::FactoryAnswer::kRefused:
      break;
  }
  return NoAnswer(out);
}

AAX_Result FakeFactory::QueryInterface(const ACFGuid& iid, void** out) {
  if (iid == IID_IACFUnknown || iid == IID_AAX_ComponentFactory) return Answer(this, out);
  return NoAnswer(out);
}

AAX_Result FakeFactory::CreateInstance(const ACFGuid& classId, IACFUnknown*, const ACFGuid& iid,
                                       void** out) {
  // The class is checked first, so a known interface ID under another class ID is still refused.
  if (classId != CLSID_AAX_HostServices) return NoAnswer(out);
  if (iid == IID_AAX_HostTrace) return Answer(&mHost.trace, out);
  if (iid == IID_AAX_HostDiagnostics) return Answer(&mHost.diagnostics, out);
  if (iid == IID_AAX_HostAssert) return Answer(&mHost.assertion, out);
  return NoAnswer(out);
}

AAX_Result FakeTrace::QueryInterface(const ACFGuid& iid, void** out) {
  if (iid == IID_IACFUnknown || iid == IID_AAX_HostTrace) return Answer(this, out);
  return NoAnswer(out);
}

AAX_Result FakeTrace::Trace(int32_t priority, const char* message) {
  mHost.traces.push_back({priority, message});
  return AAX_SUCCESS;
}

AAX_Result FakeDiagnostics::QueryInterface(const ACFGuid& iid, void** out) {
  if (iid == IID_IACFUnknown || iid == IID_AAX_HostDiagnostics) return Answer(this, out);
  return NoAnswer(out);
}

// The second argument is not recorded, so tests cannot check it.
AAX_Result FakeDiagnostics::StackTrace(int32_t priority, int32_t, const char* message) {
  mHost.stackTraces.push_back({priority, message});
  return AAX_SUCCESS;
}

AAX_Result FakeAssert::QueryInterface(const ACFGuid& iid, void** out) {
  if (iid == IID_IACFUnknown || iid == IID_AAX_HostAssert) return Answer(this, out);
  return NoAnswer(out);
}

AAX_Result FakeAssert::ReportAssert(const char* file, int32_t line, const char* note,
                                    int32_t options) {
  // Joins the fields with bars: "a.cpp", 12, "bad", 1 becomes "a.cpp|12|bad|1". Both strings must
  // be non-null.
  mHost.assertions.push_back(std::string(file) + "|" + std::to_string(line) + "|" + note + "|" +
                             std::to_string(options));
  return AAX_SUCCESS;
}

// Being a sum, it shows that references are outstanding but not which object holds them.
int FakeHost::References() const {
  return root.references + factory.references + trace.references + diagnostics.references +
         assertion.references;
}

}  // namespace aax_test
