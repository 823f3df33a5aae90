// One AAX host of the test host: a world of host objects with the root interface, the
// component factory, the description host and the host definition wired together, and the
// start-up and registration road run against a loaded module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/aax/DescriptionObjects.h"
#include "hosts/aax/HostObject.h"
#include "hosts/aax/Module.h"

namespace aaxhost {

class Host {
 public:
  // Accepts everything unless the script says otherwise.
  Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  HostWorld& World() { return mWorld; }
  const HostWorld& World() const { return mWorld; }
  Unknown* Root() { return mRoot->Face(); }

  // ACFRegisterPlugin with the root interface; the definition the module handed over is
  // released again (definitionReceived tells whether there was one).
  Result Register(const Module& module, bool& definitionReceived);

  // The collections the module filled.
  std::vector<HostCollection*> Collections() const;
  // The description the module gave, as text.
  std::string DescriptionText() const;

  // Drops the host's own references, then lists the objects whose counts do not balance.
  std::vector<std::string> FinishAndCheckBalance();

 private:
  HostWorld mWorld;
  HostRoot* mRoot;
  HostFactory* mFactory;
  HostDescriptionHost* mDescriptionHost;
  HostDefinitionObject* mHostDefinition;
};

// "-20004 (AAX_ERROR_NULL_OBJECT)"-style text of a result.
std::string ResultText(Result result);

}  // namespace aaxhost
