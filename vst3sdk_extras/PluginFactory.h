// The class factory of a plug-in module: the factory information, a list of registered
// classes with their create functions, and instance creation by class identifier.
#pragma once

#include <atomic>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"

namespace Steinberg {

// Makes a new object of a registered class with one reference; the context is the one
// given at registration.
using CreateInstanceFunc = FUnknown* (*)(void* context);

class CPluginFactory : public IPluginFactory3 {
 public:
  explicit CPluginFactory(const PFactoryInfo& info);
  // Clears gPluginFactory when it names this factory.
  virtual ~CPluginFactory();
  CPluginFactory(const CPluginFactory&) = delete;
  CPluginFactory& operator=(const CPluginFactory&) = delete;

  // Adds a class; the record is copied and offered in all three forms. False for a null
  // record or function, or a class identifier that is registered already.
  bool registerClass(const PClassInfo* info, CreateInstanceFunc createFunc,
                     void* context = nullptr);
  bool registerClass(const PClassInfo2* info, CreateInstanceFunc createFunc,
                     void* context = nullptr);
  bool registerClass(const PClassInfoW* info, CreateInstanceFunc createFunc,
                     void* context = nullptr);
  bool isRegistered(const TUID cid) const;
  void removeAllClasses();

  // FUnknown
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
  uint32 PLUGIN_API addRef() override;
  uint32 PLUGIN_API release() override;

  // IPluginFactory
  tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
  int32 PLUGIN_API countClasses() override;
  tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
  // Unknown classes and interfaces the object lacks answer kNoInterface with a null object.
  tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override;

  // IPluginFactory2
  tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;

  // IPluginFactory3
  tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
  tresult PLUGIN_API setHostContext(FUnknown* context) override;

 private:
  struct ClassEntry {
    PClassInfo2 info8;
    PClassInfoW info16;
    CreateInstanceFunc createFunc;
    void* context;
  };

  bool addEntry(const ClassEntry& entry);
  const ClassEntry* entryAt(int32 index) const;
  const ClassEntry* findEntry(const char* cid) const;

  std::atomic<uint32> mRefCount{1};
  PFactoryInfo mFactoryInfo;
  std::vector<ClassEntry> mClasses;
};

// The module's factory while one exists; the module's GetPluginFactory sets it.
extern CPluginFactory* gPluginFactory;

}  // namespace Steinberg
