// No exception crosses the wrapper's boundary with the host. A host object that throws
// where the wrapper calls it (host application, component handler, streams, parameter
// changes, attribute lists, messages, plug frame, context menu) or a plug-in whose own code
// throws (std::bad_alloc among them): every call the host makes comes back with a result,
// the calls the editor and the idle work make come back at all, and the plug-in is still
// usable afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/IPopupMenu.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivstcontextmenu.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "vst3_test_host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using vst3_test::AudioBlock;
using vst3_test::PluginOptions;
using vst3_test::Session;
using vst3_test::TestStream;
using vst3_test::Vst3TestPlugin;

// What a faulty object throws.
enum class Raise { kStandard, kInteger, kOutOfMemory };

// Used only for trace texts. The switch has no default, so a compiler can warn when a new Raise
// lacks a case; the return after it serves values outside the enum.
const char* RaiseName(Raise raise) {
  switch (raise) {
    case Raise::kStandard: return "a standard exception";
    case Raise::kInteger: return "an integer";
    case Raise::kOutOfMemory: return "std::bad_alloc";
  }
  return "";
}

// Throws when `method` is the faulty one.
struct Fault {
  std::string method;
  Raise raise = Raise::kStandard;

  // Returns quietly unless the names match, so one Fault can sit in an object with many methods.
  // Fault{"tell", Raise::kInteger} passes At("read") and throws -7 from At("tell"). The integer
  // matters because a handler for std::exception does not catch it; only catch (...) does.
  void At(const char* name) const {
    if (method != name) return;
    if (raise == Raise::kInteger) throw int32_t(-7);
    if (raise == Raise::kOutOfMemory) throw std::bad_alloc();
    throw std::runtime_error(std::string("host object failed in ") + name);
  }
};

// ---- Host objects with a faulty method ----

class FaultyHostApplication : public vst3_test::TestHostApplication {
 public:
  explicit FaultyHostApplication(Fault fault) : mFault(std::move(fault)) {}
  tresult PLUGIN_API getName(String128 out) override {
    mFault.At("getName");
    return TestHostApplication::getName(out);
  }
  // Raises whatever interface is asked for, before the base class has written obj or counted a
  // reference.
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    mFault.At("queryInterface");
    return TestHostApplication::queryInterface(iid, obj);
  }

 private:
  Fault mFault;
};

// Both bases derive from FUnknown, so the object has two FUnknown parts. The addRef, release and
// queryInterface overrides below serve both, which keeps a single reference count whichever
// interface the wrapper holds.
class FaultyHandler : public vst3_test::RecordingComponentHandler, public IComponentHandler3 {
 public:
  explicit FaultyHandler(Fault fault) : mFault(std::move(fault)) {}
  tresult PLUGIN_API beginEdit(ParamID id) override {
    mFault.At("beginEdit");
    return RecordingComponentHandler::beginEdit(id);
  }
  tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override {
    mFault.At("performEdit");
    return RecordingComponentHandler::performEdit(id, value);
  }
  tresult PLUGIN_API endEdit(ParamID id) override {
    mFault.At("endEdit");
    return RecordingComponentHandler::endEdit(id);
  }
  tresult PLUGIN_API restartComponent(int32 flags) override {
    mFault.At("restartComponent");
    return RecordingComponentHandler::restartComponent(flags);
  }
  tresult PLUGIN_API startGroupEdit() override {
    mFault.At("startGroupEdit");
    return RecordingComponentHandler::startGroupEdit();
  }
  tresult PLUGIN_API finishGroupEdit() override {
    mFault.At("finishGroupEdit");
    return RecordingComponentHandler::finishGroupEdit();
  }
  // Defined after FaultyMenu, because the body needs the complete type.
  Vst::IContextMenu* PLUGIN_API createContextMenu(IPlugView*, const ParamID*) override;
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    // Only the request for IComponentHandler3 can raise; other requests go to the base class. The
    // cast that follows picks the IComponentHandler3 part, whose address differs from that of the
    // first base.
    if (FUnknownPrivate::iidEqual(iid, IComponentHandler3::iid)) {
      mFault.At("queryInterface");
      addRef();
      *obj = static_cast<IComponentHandler3*>(this);
      return kResultOk;
    }
    return RecordingComponentHandler::queryInterface(iid, obj);
  }
  uint32 PLUGIN_API addRef() override { return RecordingComponentHandler::addRef(); }
  uint32 PLUGIN_API release() override { return RecordingComponentHandler::release(); }

  const Fault& GetFault() const { return mFault; }

 private:
  Fault mFault;
};

// The host's context menu: counts its references, so a menu the wrapper keeps shows.
class FaultyMenu : public Vst::IContextMenu {
 public:
  explicit FaultyMenu(const Fault& fault) : mFault(fault) {}
  int32 PLUGIN_API getItemCount() override { return static_cast<int32>(targets.size()); }
  tresult PLUGIN_API getItem(int32, Vst::IContextMenu::Item&, IContextMenuTarget**) override { return kResultFalse; }
  tresult PLUGIN_API addItem(const Vst::IContextMenu::Item&, IContextMenuTarget* target) override {
    mFault.At("addItem");
    // Each stored target holds a reference until the menu's own count reaches zero. A null target
    // is stored too, so getItemCount still matches the number of items added. When the fault fires
    // above, nothing has been stored or counted.
    if (target) target->addRef();
    targets.push_back(target);
    return kResultOk;
  }
  tresult PLUGIN_API removeItem(const Vst::IContextMenu::Item&, IContextMenuTarget*) override { return kResultFalse; }
  tresult PLUGIN_API popup(UCoord, UCoord) override {
    mFault.At("popup");
    return kResultOk;
  }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return ++references; }
  uint32 PLUGIN_API release() override {
    // Reaching zero releases the targets but does not delete the menu: its memory belongs to the
    // list in createContextMenu. Clearing the list keeps a target from being released twice.
    if (--references == 0) {
      for (IContextMenuTarget* target : targets) {
        if (target) target->release();
      }
      targets.clear();
    }
    return references;
  }

  uint32 references = 0;
  std::vector<IContextMenuTarget*> targets;

 private:
  // Refers to the handler's Fault, so addItem and popup may be called only while that handler
  // lives. release does not touch it.
  const Fault& mFault;
};

Vst::IContextMenu* PLUGIN_API FaultyHandler::createContextMenu(IPlugView*, const ParamID*) {
  mFault.At("createContextMenu");
  // Owns every menu made on this thread until the thread ends, so a menu stays valid memory even
  // after its last release. The unique_ptr keeps each address fixed while the vector grows.
  static thread_local std::vector<std::unique_ptr<FaultyMenu>> menus;
  menus.push_back(std::make_unique<FaultyMenu>(mFault));
  // The menu starts at zero references, so this one is the caller's, and the caller has to release
  // it.
  menus.back()->addRef();
  return menus.back().get();
}

class FaultyStream : public TestStream {
 public:
  // Given bytes, the stream is one to load from; without them it is empty, ready for a save.
  FaultyStream(Fault fault, std::vector<uint8_t> bytes = {}) : TestStream(std::move(bytes)), mFault(std::move(fault)) {}
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
    mFault.At("read");
    return TestStream::read(buffer, numBytes, numBytesRead);
  }
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
    mFault.At("write");
    return TestStream::write(buffer, numBytes, numBytesWritten);
  }
  tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override {
    mFault.At("seek");
    return TestStream::seek(pos, mode, result);
  }
  tresult PLUGIN_API tell(int64* pos) override {
    mFault.At("tell");
    return TestStream::tell(pos);
  }

 private:
  Fault mFault;
};

class FaultyQueue : public vst3_test::TestParamQueue {
 public:
  // Keeps a reference to the Fault, so the queue must not outlive the object that owns it.
  FaultyQueue(const Fault& fault, ParamID id) : TestParamQueue(id), mFault(fault) {}
  int32 PLUGIN_API getPointCount() override {
    mFault.At("getPointCount");
    return TestParamQueue::getPointCount();
  }
  tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override {
    mFault.At("getPoint");
    return TestParamQueue::getPoint(index, offset, value);
  }

 private:
  const Fault& mFault;
};

class FaultyChanges : public IParameterChanges {
 public:
  // One queue for parameter 0 with one point, value 0.25 at offset 0. Together with the fixed
  // count of 1 this gives the wrapper a reason to go on from the count to the queue and then to
  // its point, so a fault at any of these stages can be reached.
  explicit FaultyChanges(Fault fault) : mFault(std::move(fault)), mQueue(mFault, 0) {
    mQueue.points.push_back({0, 0.25});
  }
  int32 PLUGIN_API getParameterCount() override {
    mFault.At("getParameterCount");
    return 1;
  }
  IParamValueQueue* PLUGIN_API getParameterData(int32) override {
    mFault.At("getParameterData");
    return &mQueue;
  }
  IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override { return nullptr; }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  VST3_TEST_REFCOUNT

 private:
  // Must stay declared before mQueue: members are built in declaration order, and the queue binds
  // to this one.
  Fault mFault;
  FaultyQueue mQueue;
};

class FaultyAttributes : public IAttributeList {
 public:
  explicit FaultyAttributes(Fault fault) : mFault(std::move(fault)) {}
  tresult PLUGIN_API setInt(AttrID, int64) override { return kResultOk; }
  tresult PLUGIN_API getInt(AttrID, int64& value) override {
    mFault.At("getInt");
    value = 3;
    return kResultOk;
  }
  tresult PLUGIN_API setFloat(AttrID, double) override { return kResultOk; }
  tresult PLUGIN_API getFloat(AttrID, double&) override { return kResultFalse; }
  tresult PLUGIN_API setString(AttrID, const TChar*) override { return kResultOk; }
  tresult PLUGIN_API getString(AttrID, TChar* text, uint32 bytes) override {
    mFault.At("getString");
    // The size is in bytes, not characters, so the terminator is written only if a whole TChar
    // fits. The result is then an empty string.
    if (text && bytes >= sizeof(TChar)) text[0] = 0;
    return kResultOk;
  }
  tresult PLUGIN_API setBinary(AttrID, const void*, uint32) override { return kResultOk; }
  tresult PLUGIN_API getBinary(AttrID, const void*&, uint32&) override { return kResultFalse; }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  VST3_TEST_REFCOUNT

 private:
  Fault mFault;
};

class FaultyMessage : public IMessage {
 public:
  // mAttributes is built from the member, not from the parameter, which has been moved from by
  // then. That works only while mFault is declared first. The attribute list gets its own copy, so
  // a fault named after one of its methods would raise there.
  explicit FaultyMessage(Fault fault) : mFault(std::move(fault)), mAttributes(mFault) {}
  FIDString PLUGIN_API getMessageID() override {
    mFault.At("getMessageID");
    return "TextMessage";
  }
  void PLUGIN_API setMessageID(FIDString) override {}
  IAttributeList* PLUGIN_API getAttributes() override {
    mFault.At("getAttributes");
    return &mAttributes;
  }
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  VST3_TEST_REFCOUNT

 private:
  Fault mFault;
  FaultyAttributes mAttributes;
};

class FaultyFrame : public IPlugFrame {
 public:
  explicit FaultyFrame(Fault fault) : mFault(std::move(fault)) {}
  tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override {
    mFault.At("resizeView");
    return kResultOk;
  }
  // Raises before obj is written, so a caller that catches the exception cannot rely on the
  // pointer having been set.
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    mFault.At("queryInterface");
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return ++references; }
  // Only counts. The frame is a local of the case that uses it, so reaching zero must not delete
  // it.
  uint32 PLUGIN_API release() override { return --references; }
  uint32 references = 0;

 private:
  Fault mFault;
};

// ---- A plug-in whose own code throws ----

class FaultyPlugin : public Vst3TestPlugin {
 public:
  explicit FaultyPlugin(Fault fault) : mFault(std::move(fault)) {}
  // The notification hooks run the base class first and raise afterwards, so the wrapper has to
  // cope with a plug-in that has already taken the change. ProcessBlock and the state methods
  // raise first, before the base class has done any work.
  void OnHostIdentified() override {
    Vst3TestPlugin::OnHostIdentified();
    if (armed) mFault.At("OnHostIdentified");
  }
  void OnReset() override {
    Vst3TestPlugin::OnReset();
    if (armed) mFault.At("OnReset");
  }
  void OnActivate(bool active) override {
    Vst3TestPlugin::OnActivate(active);
    if (armed) mFault.At("OnActivate");
  }
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override {
    if (armed) mFault.At("ProcessBlock");
    Vst3TestPlugin::ProcessBlock(inputs, outputs, nFrames);
  }
  void OnParamChangeInEditor(int paramIdx, plugfw::ParamChangeSource source) override {
    Vst3TestPlugin::OnParamChangeInEditor(paramIdx, source);
    if (armed) mFault.At("OnParamChangeInEditor");
  }
  bool SerializeState(plugfw::StateChunk& chunk) const override {
    if (armed) mFault.At("SerializeState");
    return Vst3TestPlugin::SerializeState(chunk);
  }
  int UnserializeState(const plugfw::StateChunk& chunk, int startPos) override {
    if (armed) mFault.At("UnserializeState");
    return Vst3TestPlugin::UnserializeState(chunk, startPos);
  }
  plugfw::StateReading ReadSerializedState(const plugfw::StateChunk& chunk, int startPos) const override {
    if (armed) mFault.At("ReadSerializedState");
    return Vst3TestPlugin::ReadSerializedState(chunk, startPos);
  }

  // While false, every hook behaves as in Vst3TestPlugin. It starts true, so even the first
  // initialize can raise; ExpectUsable clears it.
  bool armed = true;

 private:
  Fault mFault;
};

// ---- The calls ----

// Runs one call into the wrapper; an exception that leaves it is recorded, not raised.
class Calls {
 public:
  // Returns the call's own result, or kResultOk once an exception has been noted. Catching here
  // also lets the calls that follow still run: taking a handler or frame off again has to happen
  // before that local object is destroyed.
  tresult Host(const std::string& what, const std::function<tresult()>& call) {
    try {
      return call();
    } catch (...) {
      escaped.push_back(what);
    }
    return kResultOk;
  }
  // Wraps a call without a result so that Host's catch serves both kinds.
  void Editor(const std::string& what, const std::function<void()>& call) {
    Host(what, [&] {
      call();
      return kResultOk;
    });
  }
  std::vector<std::string> escaped;
};

// The plug-in still takes a block, renders it (scaled by its level), and saves its state.
void ExpectUsable(Session& session) {
  // Comes first because the steps below run the same hooks. The cast gives null for an ordinary
  // test plug-in, which has nothing to switch off.
  if (auto* faulty = dynamic_cast<FaultyPlugin*>(&session.plugin())) faulty->armed = false;
  vst3_test::RecordingComponentHandler handler;
  session.controller()->setComponentHandler(&handler);
  // There is no host context after a terminate, for instance at the end of ReachThroughInitialize,
  // so the session is initialized again. The handler is then set once more for the case where that
  // happened.
  if (!session.plugin().getHostContext()) session.Initialize();
  session.controller()->setComponentHandler(&handler);
  ASSERT_EQ(session.Setup(48000.0, 512), kResultOk);
  session.ActivateBuses();
  AudioBlock block(2, 64);
  // With an input of all ones, each output sample equals the gain applied to it.
  for (auto& channel : block.in32) channel.assign(channel.size(), 1.0f);
  ASSERT_EQ(session.Process(block, 64), kResultOk);
  // Checks the last of the 64 samples against the level's current value, not a constant, because
  // the case before may have changed that parameter.
  EXPECT_FLOAT_EQ(block.out32[0][63], static_cast<float>(session.plugin().GetParam(Vst3TestPlugin::kLevel)->Value()));
  EXPECT_FALSE(session.SaveState().empty());
  // The handler is a local, so it has to come off before this function ends.
  session.controller()->setComponentHandler(nullptr);
}

struct HostFaultCase {
  const char* object;
  const char* method;
  // Makes the calls that reach the faulty method.
  std::function<void(Session& session, const Fault& fault, Calls& calls)> reach;
};

// Uses a session of its own with an ordinary plug-in, so the bytes are well formed and whatever
// goes wrong while loading them comes from the fault under test.
std::vector<uint8_t> SavedState() {
  Session session;
  session.Start();
  return session.SaveState();
}

void WithHandler(Session& session, FaultyHandler& handler, Calls& calls) {
  // Runs through Calls because the wrapper may question the handler as it is set, and that can
  // already raise. The handler is the caller's local, so every user sets null again before
  // returning.
  calls.Host("setComponentHandler", [&] { return session.controller()->setComponentHandler(&handler); });
}

// The host application's methods: reached at initialize.
void ReachThroughInitialize(Session& session, const Fault& fault, Calls& calls) {
  FaultyHostApplication host(fault);
  calls.Host("initialize", [&] { return session.component()->initialize(&host); });
  // Called even if initialize failed, so that the wrapper lets go of the host before this local is
  // destroyed.
  calls.Host("terminate", [&] { return session.component()->terminate(); });
}

// The handler's group edits: reached when the editor sends every value.
void ReachThroughEveryValueFromTheEditor(Session& session, const Fault& fault, Calls& calls) {
  FaultyHandler handler(fault);
  session.Start();
  WithHandler(session, handler, calls);
  calls.Editor("every value from the editor", [&] { session.plugin().NotifyHostAllParamsFromEditor(); });
  calls.Host("setComponentHandler null", [&] { return session.controller()->setComponentHandler(nullptr); });
}

// The handler's context-menu interface and the menu's methods: reached through the host's
// context menu opened from the editor.
void ReachThroughTheHostContextMenu(Session& session, const Fault& fault, Calls& calls) {
  FaultyHandler handler(fault);
  session.Start();
  WithHandler(session, handler, calls);
  // createView hands over a reference, and owned takes it without adding another. The view is
  // declared after the handler and is therefore released before the handler goes.
  IPtr<IPlugView> view = owned(session.controller()->createView(ViewType::kEditor));
  session.plugin().TakeEditor(session.plugin().GetCurrentView());
  plugfw::gfx::IPopupMenu menu;
  // One item is enough to give the wrapper something to pass to addItem. The four faults that use
  // this function lie along one path: ask for the interface, create the menu, add the item, pop it
  // up.
  menu.AddItem("Item");
  calls.Editor("the host's context menu", [&] { session.plugin().PopupHostContextMenu(menu, nullptr, 0, 5.f, 5.f); });
  session.plugin().GiveUpEditor(session.plugin().GetCurrentView());
  calls.Host("setComponentHandler null", [&] { return session.controller()->setComponentHandler(nullptr); });
}

// A stream's reads and positions: reached at setState.
void ReachThroughSetState(Session& session, const Fault& fault, Calls& calls) {
  session.Start();
  // The session is started first with nothing faulty attached, so the stream is the only source of
  // exceptions.
  FaultyStream stream(fault, SavedState());
  calls.Host("setState", [&] { return session.component()->setState(&stream); });
}

// The parameter changes and their queues: reached at process.
void ReachThroughProcessChanges(Session& session, const Fault& fault, Calls& calls) {
  session.Start();
  FaultyChanges changes(fault);
  AudioBlock block(2, 64);
  calls.Host("process", [&] { return session.Process(block, 64, false, &changes); });
}

// An attribute list's reads: reached at setChannelContextInfos.
void ReachThroughChannelContext(Session& session, const Fault& fault, Calls& calls) {
  session.Start();
  FaultyAttributes list(fault);
  FUnknownPtr<ChannelContext::IInfoListener> listener(session.component());
  // ASSERT leaves only this function, not the test: the failure is recorded and the test goes on
  // with ExpectUsable.
  ASSERT_TRUE(listener);
  calls.Host("setChannelContextInfos", [&] { return listener->setChannelContextInfos(&list); });
}

// A message's methods: reached at notify.
void ReachThroughNotify(Session& session, const Fault& fault, Calls& calls) {
  session.Start();
  FaultyMessage message(fault);
  FUnknownPtr<Vst::IConnectionPoint> point(session.component());
  ASSERT_TRUE(point);
  calls.Host("notify", [&] { return point->notify(&message); });
}

// Each method name must be spelled exactly as the object passes it to At. A misspelt name never
// raises, and its case would pass without testing anything.
const HostFaultCase kHostFaults[] = {
    {"host application", "getName", ReachThroughInitialize},
    {"host application", "queryInterface", ReachThroughInitialize},
    {"component handler", "performEdit",
     [](Session& session, const Fault& fault, Calls& calls) {
       FaultyHandler handler(fault);
       session.Start();
       WithHandler(session, handler, calls);
       // The stream is a sound one: the exception is to come from the handler. Loading a state,
       // sending one value and sending all values are three separate routes, each recorded under
       // its own label.
       TestStream state(SavedState());
       calls.Host("setState", [&] { return session.component()->setState(&state); });
       calls.Editor("a value from the editor", [&] { session.plugin().SetParamValueFromEditor(0, 0.75, true); });
       calls.Editor("every value from the editor", [&] { session.plugin().NotifyHostAllParamsFromEditor(); });
       calls.Host("setComponentHandler null", [&] { return session.controller()->setComponentHandler(nullptr); });
     }},
    {"component handler", "beginEdit",
     [](Session& session, const Fault& fault, Calls& calls) {
       FaultyHandler handler(fault);
       session.Start();
       WithHandler(session, handler, calls);
       calls.Editor("a gesture from the editor", [&] { session.plugin().BeginHostParamGesture(0); });
       calls.Host("setComponentHandler null", [&] { return session.controller()->setComponentHandler(nullptr); });
     }},
    {"component handler", "endEdit",
     [](Session& session, const Fault& fault, Calls& calls) {
       FaultyHandler handler(fault);
       session.Start();
       WithHandler(session, handler, calls);
       // Sends the end without a beginning, so endEdit is tried on its own, just as the case above
       // tries beginEdit without an end.
       calls.Editor("a gesture's end from the editor", [&] { session.plugin().EndHostParamGesture(0); });
       calls.Host("setComponentHandler null", [&] { return session.controller()->setComponentHandler(nullptr); });
     }},
    {"component handler", "startGroupEdit", ReachThroughEveryValueFromTheEditor},
    {"component handler", "finishGroupEdit", ReachThroughEveryValueFromTheEditor},
    {"component handler", "restartComponent",
     [](Session& session, const Fault& fault, Calls& calls) {
       FaultyHandler handler(fault);
       session.Start();
       WithHandler(session, handler, calls);
       // Two different reasons for a restart, each in its own call, so an exception escaping from
       // the first does not hide the second.
       calls.Editor("a new latency", [&] { session.plugin().SetLatency(32); });
       calls.Editor("new parameter titles", [&] { session.plugin().NotifyHostParamInfoChanged(); });
       calls.Host("setComponentHandler null", [&] { return session.controller()->setComponentHandler(nullptr); });
     }},
    {"component handler", "queryInterface", ReachThroughTheHostContextMenu},
    {"component handler", "createContextMenu", ReachThroughTheHostContextMenu},
    {"context menu", "addItem", ReachThroughTheHostContextMenu},
    {"context menu", "popup", ReachThroughTheHostContextMenu},
    {"stream", "read", ReachThroughSetState},
    {"stream", "tell", ReachThroughSetState},
    {"stream", "seek", ReachThroughSetState},
    {"stream", "write",
     [](Session& session, const Fault& fault, Calls& calls) {
       session.Start();
       FaultyStream stream(fault);
       calls.Host("getState", [&] { return session.component()->getState(&stream); });
     }},
    {"parameter changes", "getParameterCount", ReachThroughProcessChanges},
    {"parameter changes", "getParameterData", ReachThroughProcessChanges},
    {"parameter queue", "getPointCount", ReachThroughProcessChanges},
    {"parameter queue", "getPoint", ReachThroughProcessChanges},
    {"attribute list", "getInt", ReachThroughChannelContext},
    {"attribute list", "getString", ReachThroughChannelContext},
    {"message", "getMessageID", ReachThroughNotify},
    {"message", "getAttributes", ReachThroughNotify},
    {"plug frame", "resizeView",
     [](Session& session, const Fault& fault, Calls& calls) {
       session.Start();
       FaultyFrame frame(fault);
       // The frame is declared before the view and so outlives it. The order of calls matters as
       // well: the view needs its frame before the new size is sent, and gives it up before the
       // frame is destroyed.
       IPtr<IPlugView> view = owned(session.controller()->createView(ViewType::kEditor));
       ASSERT_TRUE(view);
       calls.Host("setFrame", [&] { return view->setFrame(&frame); });
       calls.Editor("a new editor size", [&] { session.plugin().ResizeHostView(300, 280); });
       calls.Host("setFrame null", [&] { return view->setFrame(nullptr); });
     }},
};

class Vst3HostFaultTest : public ::testing::TestWithParam<Raise> {};

// Each of the 25 cases gets a fresh Session, so damage from one fault cannot reach the next. By
// the time ExpectUsable runs, reach has returned and its faulty objects are gone; a pointer the
// wrapper had kept would then be dangling.
TEST_P(Vst3HostFaultTest, EveryCallAnswersAndThePluginStaysUsable) {
  for (const HostFaultCase& c : kHostFaults) {
    SCOPED_TRACE(std::string(c.object) + " " + c.method + " throws " + RaiseName(GetParam()));
    const Fault fault{c.method, GetParam()};
    Session session;
    Calls calls;
    c.reach(session, fault, calls);
    EXPECT_TRUE(calls.escaped.empty()) << ::testing::PrintToString(calls.escaped);
    ExpectUsable(session);
  }
}

INSTANTIATE_TEST_SUITE_P(Raised, Vst3HostFaultTest,
                         ::testing::Values(Raise::kStandard, Raise::kInteger, Raise::kOutOfMemory),
                         [](const ::testing::TestParamInfo<Raise>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the texts of RaiseName, which contain spaces, cannot be
                           // used.
                           return info.param == Raise::kStandard  ? "StandardException"
                                  : info.param == Raise::kInteger ? "Integer"
                                                                  : "OutOfMemory";
                         });

// The plug-in's own code throws inside a host call: the call answers kOutOfMemory for
// std::bad_alloc and kInternalError for anything else, and changes what it had changed.
struct PluginFaultCase {
  // Must match the name FaultyPlugin passes to At; call only labels the trace.
  const char* hook;
  const char* call;
  // Returns the result of the last host call, the one under test. Results of the preparing calls
  // are dropped.
  std::function<tresult(Session& session)> run;
};

const PluginFaultCase kPluginFaults[] = {
    {"OnHostIdentified", "initialize", [](Session& s) { return s.component()->initialize(&s.host); }},
    {"OnReset", "setupProcessing",
     [](Session& s) {
       s.Initialize();
       return s.Setup(48000.0, 512);
     }},
    {"OnReset", "setProcessing",
     [](Session& s) {
       s.Initialize();
       return s.processor()->setProcessing(false);
     }},
    {"OnActivate", "setActive",
     [](Session& s) {
       s.Initialize();
       return s.component()->setActive(true);
     }},
    {"ProcessBlock", "process",
     [](Session& s) {
       s.Initialize();
       // Switched off while the session is prepared and on again just before the block, so that
       // only the process call under test can meet the exception.
       if (auto* faulty = dynamic_cast<FaultyPlugin*>(&s.plugin())) faulty->armed = false;
       s.Setup(48000.0, 512);
       s.ActivateBuses();
       if (auto* faulty = dynamic_cast<FaultyPlugin*>(&s.plugin())) faulty->armed = true;
       AudioBlock block(2, 64);
       return s.Process(block, 64);
     }},
    {"OnParamChangeInEditor", "setParamNormalized",
     [](Session& s) {
       s.Initialize();
       return s.controller()->setParamNormalized(0, 0.3);
     }},
    {"SerializeState", "getState",
     [](Session& s) {
       s.Initialize();
       TestStream stream;
       return s.component()->getState(&stream);
     }},
    {"ReadSerializedState", "setState",
     [](Session& s) {
       s.Initialize();
       // A sound state from an ordinary plug-in. This case and the next make the same call; only
       // the hook that raises differs, because setState goes through both.
       TestStream stream(SavedState());
       return s.component()->setState(&stream);
     }},
    {"UnserializeState", "setState",
     [](Session& s) {
       s.Initialize();
       TestStream stream(SavedState());
       return s.component()->setState(&stream);
     }},
};

TEST(Vst3PluginFaultTest, HostCallsAnswerWhatThePluginRaises) {
  const struct {
    Raise raise;
    tresult expected;
  } raised[] = {{Raise::kOutOfMemory, kOutOfMemory}, {Raise::kStandard, kInternalError},
                {Raise::kInteger, kInternalError}};
  // Nine hooks with three kinds of exception make 27 rounds, each with a new plug-in and session.
  // The kind alone decides the expected result, whichever hook raised it.
  for (const PluginFaultCase& c : kPluginFaults) {
    for (const auto& r : raised) {
      SCOPED_TRACE(std::string(c.call) + " with " + c.hook + " raising " + RaiseName(r.raise));
      Session session(new FaultyPlugin(Fault{c.hook, r.raise}));
      // Starts as success, which no row expects, so an exception that escapes fails the result
      // check as well.
      tresult result = kResultOk;
      bool escaped = false;
      try {
        result = c.run(session);
      } catch (...) {
        escaped = true;
      }
      EXPECT_FALSE(escaped);
      EXPECT_EQ(result, r.expected);
      ExpectUsable(session);
    }
  }
}

}  // namespace
