// A small in-process host for the support library's own tests: a root interface with a
// component factory that makes the trace, diagnostics and assertion services; every
// object counts its references, and the services record what reaches them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AAX_SDK/Interfaces/AAX_IACFComponentFactory.h"
#include "AAX_SDK/Interfaces/AAX_IACFHostServices.h"

namespace aax_test {

class FakeHost;

// Reference counting shared by the fake's objects.
template <class Interface>
class Counted : public Interface {
 public:
  uint32_t AddRef() override { return static_cast<uint32_t>(++references); }
  uint32_t Release() override { return static_cast<uint32_t>(--references); }
  int references = 0;
};

class FakeRoot : public Counted<IACFUnknown> {
 public:
  explicit FakeRoot(FakeHost& host) : mHost(host) {}
  AAX_Result QueryInterface(const ACFGuid& iid, void** out) override;

 private:
  FakeHost& mHost;
};

class FakeFactory : public Counted<AAX_IACFComponentFactory> {
 public:
  explicit FakeFactory(FakeHost& host) : mHost(host) {}
  AAX_Result QueryInterface(const ACFGuid& iid, void** out) override;
  AAX_Result CreateInstance(const ACFGuid& classId, IACFUnknown* outer, const ACFGuid& iid,
                            void** out) override;

 private:
  FakeHost& mHost;
};

class FakeTrace : public Counted<AAX_IACFHostTrace> {
 public:
  explicit FakeTrace(FakeHost& host) : mHost(host) {}
  AAX_Result QueryInterface(const ACFGuid& iid, void** out) override;
  AAX_Result ReservedTraceSlot3() override { return AAX_SUCCESS; }
  AAX_Result Trace(int32_t priority, const char* message) override;

 private:
  FakeHost& mHost;
};

class FakeDiagnostics : public Counted<AAX_IACFHostDiagnostics> {
 public:
  explicit FakeDiagnostics(FakeHost& host) : mHost(host) {}
  AAX_Result QueryInterface(const ACFGuid& iid, void** out) override;
  AAX_Result ReservedDiagnosticsSlot3() override { return AAX_SUCCESS; }
  AAX_Result ReservedDiagnosticsSlot4() override { return AAX_SUCCESS; }
  AAX_Result StackTrace(int32_t priority, int32_t stackTracePriority,
                        const char* message) override;

 private:
  FakeHost& mHost;
};

class FakeAssert : public Counted<AAX_IACFHostAssert> {
 public:
  explicit FakeAssert(FakeHost& host) : mHost(host) {}
  AAX_Result QueryInterface(const ACFGuid& iid, void** out) override;
  AAX_Result ReservedAssertSlot3() override { return AAX_SUCCESS; }
  AAX_Result ReservedAssertSlot4() override { return AAX_SUCCESS; }
  AAX_Result ReservedAssertSlot5() override { return AAX_SUCCESS; }
  AAX_Result ReportAssert(const char* file, int32_t line, const char* note,
                          int32_t options) override;

 private:
  FakeHost& mHost;
};

class FakeHost {
 public:
  struct Message {
    int32_t priority;
    std::string text;
  };

  // The sum of every object's references.
  int References() const;

  FakeRoot root{*this};
  FakeFactory factory{*this};
  FakeTrace trace{*this};
  FakeDiagnostics diagnostics{*this};
  FakeAssert assertion{*this};

  // How the root answers the factory query: offered, refused, or success with null.
  enum class FactoryAnswer { kOffered, kRefused, kNull };
  FactoryAnswer factoryAnswer = FactoryAnswer::kOffered;

  std::vector<Message> traces;
  std::vector<Message> stackTraces;
  std::vector<std::string> assertions;  // "file|line|note|options"
};

}  // namespace aax_test
