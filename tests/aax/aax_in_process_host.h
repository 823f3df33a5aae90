// The AAX test host's objects in one process with the support library, for the library's
// own tests: they are handed over as the library's interface types, which they match by
// position, exactly as across the module boundary.
#pragma once

#include <string>

#include "AAX_SDK/Interfaces/ACFUnknown.h"
#include "hosts/aax/Host.h"

namespace aax_test {

class InProcessHost {
 public:
  IACFUnknown* Root() { return reinterpret_cast<IACFUnknown*>(mHost.Root()); }
  IACFUnknown* FactoryObject() {
    return reinterpret_cast<IACFUnknown*>(
        mHost.World().ObjectsOf("F").front()->FaceFor(aaxhost::ids::IID_Factory));
  }
  // The references held on the objects of a kind ("R", "F", "t", ...), or on all of them.
  int ReferencesOf(const std::string& kind) const {
    int references = 0;
    for (const aaxhost::HostObject* object : mHost.World().ObjectsOf(kind)) {
      references += object->References();
    }
    return references;
  }
  int References() const {
    int references = 0;
    for (const auto& object : mHost.World().Objects()) references += object->References();
    return references;
  }
  void Script(const char* rule) { mHost.World().script.Add(rule); }
  aaxhost::HostWorld& World() { return mHost.World(); }

 private:
  aaxhost::Host mHost;
};

}  // namespace aax_test
