#include "framework/VST3/VST3HostLoop.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "framework/VST3/IPluginVST3.h"

namespace plugfw {

namespace {

// The innermost host call in progress on the calling thread.
thread_local VST3HostCallFrame* tInnermostCall = nullptr;

}  // namespace

VST3HostCallFrame::VST3HostCallFrame(IPluginVST3& plugin)
    : mPlugin(plugin), mOuter(tInnermostCall), mFirstOfObject(true) {
  for (const VST3HostCallFrame* call = mOuter; call; call = call->mOuter) {
    if (&call->mPlugin == &plugin) mFirstOfObject = false;
  }
  tInnermostCall = this;
}

// Frames end in the order they began, innermost first.
void VST3HostCallFrame::End() {
  if (mEnded) return;
  mEnded = true;
  tInnermostCall = mOuter;
  if (mFirstOfObject) mPlugin.HostCallEnded(Outermost());
}

bool VST3HostCallFrame::InsideHostCall() { return tInnermostCall != nullptr; }

using namespace Steinberg;

namespace {

// Per thread: inside our own retrieval of the home thread's messages, inside idle work; the
// thread calls process; the thread is the module's idle thread.
thread_local int tServicing = 0;
thread_local int tInIdle = 0;
thread_local bool tAudioThread = false;
thread_local bool tModuleIdleThread = false;

#if defined(__linux__)
// Bounds one pass, so a message that posts itself again cannot keep the host waiting.
constexpr int kMessagesPerPass = 256;

// The calling thread's thread timers (no window): the plug-ins' idle timers among them,
// whose procedure takes the timer registry's lock.
HWND const kThreadMessagesOnly = reinterpret_cast<HWND>(-1);

bool IsThreadTimer(const MSG& msg) { return msg.message == WM_TIMER && msg.hwnd == nullptr; }

void Dispatch(MSG& msg) {
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

// A WM_QUIT taken is queued again for the host's own loop; true for it.
bool LeftForTheHost(const MSG& msg) {
  if (msg.message != WM_QUIT) return false;
  PostQuitMessage(static_cast<int>(msg.wParam));
  return true;
}

// Dispatches the due timers and posted messages of the calling thread.
void DispatchDueMessages() {
  MSG msg;
  for (int i = 0; i < kMessagesPerPass && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (LeftForTheHost(msg)) return;
    Dispatch(msg);
  }
}

void DispatchDueThreadTimers() {
  MSG msg;
  for (int i = 0; i < kMessagesPerPass &&
                  PeekMessageA(&msg, kThreadMessagesOnly, WM_TIMER, WM_TIMER, PM_REMOVE);
       ++i) {
    if (LeftForTheHost(msg)) return;
    Dispatch(msg);
  }
}

// Everything else that is due, up to the next thread timer, which is left for later.
void DispatchDueMessagesButThreadTimers() {
  MSG msg;
  for (int i = 0; i < kMessagesPerPass && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); ++i) {
    if (msg.message == WM_QUIT || IsThreadTimer(msg)) return;
    // Timers come after every other kind of message: this is the message just looked at, or
    // one that arrived before it in the queue's order, never a thread timer.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return;
    Dispatch(msg);
  }
}
#endif

}  // namespace

struct VST3HostLoop::IdleEntry {
  std::mutex lock;
  VST3HostLoop* owner = nullptr;  // null once the object has left
};

namespace {

#if defined(_WIN32)
// Windows runs the statics' destructors under its loader lock, which an ending thread takes:
// the module's exit call joins the thread; past that, it is left to end on its own.
constexpr bool kJoinAtStaticsEnd = false;
#else
constexpr bool kJoinAtStaticsEnd = true;
#endif

// Set once the idle thread's record is gone (the module unloads or the process ends); an
// object released after that finds no thread to leave.
std::atomic<bool> gIdleThreadGone{false};

// The process's idle thread: a message loop of its own whose timer ticks every idle period
// and runs the overdue idle work of the objects whose hosts never serve it. It runs while
// at least one object needs it, and the module joins it before it unloads.
class IdleThread {
 public:
  // Null once the module's statics are gone.
  static IdleThread* Get() {
    if (gIdleThreadGone.load()) return nullptr;
    static IdleThread sInstance;
    return &sInstance;
  }

  ~IdleThread() {
    StopForUnload(kJoinAtStaticsEnd);
    gIdleThreadGone.store(true);
  }

  // The module is entered again after its exit call: objects may start the thread again.
  void Allow() {
    std::lock_guard<std::mutex> hold(mLock);
    mStopping = false;
  }

  void Add(const std::shared_ptr<VST3HostLoop::IdleEntry>& entry) {
    std::lock_guard<std::mutex> starting(mStartLock);
    std::thread finished;
    {
      std::lock_guard<std::mutex> hold(mLock);
      if (mStopping) return;
      mEntries.push_back(entry);
      if (mRunning) return;
      mRunning = true;
      mThreadReady = false;
      finished = std::move(mThread);
    }
    if (finished.joinable()) finished.join();
    std::thread started(&IdleThread::Run, this);
    std::unique_lock<std::mutex> hold(mLock);
    mThread = std::move(started);
    // Until the thread has set up its thread-local state, which takes the loader's lock: a
    // module unloading then must not wait for it.
    mReady.wait(hold, [this] { return mThreadReady; });
  }

  // The thread ends by itself at its next tick once no object is left.
  void Remove(const std::shared_ptr<VST3HostLoop::IdleEntry>& entry) {
    std::lock_guard<std::mutex> hold(mLock);
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
      if (*it == entry) {
        mEntries.erase(it);
        return;
      }
    }
  }

  // Joins the thread when `join`, else lets it end on its own.
  void StopForUnload(bool join = true) {
    std::lock_guard<std::mutex> starting(mStartLock);
    std::thread running;
    {
      std::lock_guard<std::mutex> hold(mLock);
      mStopping = true;
      if (mThreadId != 0) PostThreadMessageA(mThreadId, WM_QUIT, 0, 0);
      running = std::move(mThread);
    }
    if (join && running.joinable() && running.get_id() != std::this_thread::get_id()) running.join();
    if (running.joinable()) running.detach();
  }

 private:
  IdleThread() = default;

  void Run() {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes this thread's queue
    tServicing = 0;
    tInIdle = 0;
    tAudioThread = false;
    tModuleIdleThread = true;
    {
      std::lock_guard<std::mutex> hold(mLock);
      mThreadId = GetCurrentThreadId();
      mThreadReady = true;
      mReady.notify_all();
      if (mStopping) return;
    }
    const UINT_PTR timer = SetTimer(nullptr, 0, IPluginAPIBase::kIdleIntervalMs, nullptr);
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_TIMER && msg.wParam == timer && !Tick()) break;
    }
    if (timer != 0) KillTimer(nullptr, timer);
    std::lock_guard<std::mutex> hold(mLock);
    mThreadId = 0;
  }

  // False once no object is left: the thread then ends.
  bool Tick() {
    std::vector<std::shared_ptr<VST3HostLoop::IdleEntry>> entries;
    {
      std::lock_guard<std::mutex> hold(mLock);
      if (mEntries.empty() || mStopping) {
        mRunning = false;
        return false;
      }
      entries = mEntries;
    }
    const uint64_t now = GetTickCount64();
    for (const auto& entry : entries) {
      std::shared_ptr<VST3HostHearing> hearing;
      {
        std::lock_guard<std::mutex> hold(entry->lock);
        if (entry->owner) hearing = entry->owner->RunOverdueIdle(now);
      }
      // Outside the entry's lock and the thread's list: the host may call back in.
      if (hearing) hearing->Deliver();
    }
    return true;
  }

  std::mutex mStartLock;
  std::mutex mLock;
  std::vector<std::shared_ptr<VST3HostLoop::IdleEntry>> mEntries;
  std::thread mThread;
  std::condition_variable mReady;
  DWORD mThreadId = 0;
  bool mThreadReady = false;
  bool mRunning = false;
  bool mStopping = false;
};

}  // namespace

#if defined(__linux__)
// The handler the host's run loop calls; it outlives the loop object when the host keeps a
// reference after unregistering.
class VST3HostLoop::RunLoopTimer : public Linux::ITimerHandler {
 public:
  explicit RunLoopTimer(VST3HostLoop* owner) : mOwner(owner) {}

  void Disconnect() { mOwner.store(nullptr); }

  void PLUGIN_API onTimer() override {
    if (VST3HostLoop* owner = mOwner.load()) owner->OnRunLoopTimer();
  }

  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::ITimerHandler)
    QUERY_INTERFACE(iid, obj, Linux::ITimerHandler::iid, Linux::ITimerHandler)
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return ++mReferences; }
  uint32 PLUGIN_API release() override {
    const uint32 left = --mReferences;
    if (left == 0) delete this;
    return left;
  }

 private:
  virtual ~RunLoopTimer() = default;

  std::atomic<VST3HostLoop*> mOwner;
  std::atomic<uint32> mReferences{1};
};
#endif

VST3HostLoop::VST3HostLoop(IPluginVST3& plugin)
    : mPlugin(plugin), mLastIdle(GetTickCount64()), mHomeSince(GetTickCount64()) {}

VST3HostLoop::~VST3HostLoop() {
  mAttached = false;
#if defined(__linux__)
  if (mFrameLoop) mFrameLoop->release();
  if (mContextLoop) mContextLoop->release();
  mFrameLoop = nullptr;
  mContextLoop = nullptr;
  UpdateRunLoop();
#endif
  LeaveIdleThread();
#if defined(__linux__)
  if (mRunLoopTimer) {
    mRunLoopTimer->Disconnect();
    mRunLoopTimer->release();
  }
#endif
}

bool VST3HostLoop::IsHomeThread() const { return mPlugin.OnUiThread(); }

void VST3HostLoop::MoveHome(const std::function<void()>& move) {
  MutexLock lock(&mGuard);
  move();
  const uint64_t now = GetTickCount64();
  mPumpServedAt.store(0);
  mHomeSince.store(now);
  mLastIdle.store(now);
}

void VST3HostLoop::OnIdleTimer(Timer& timer) {
  {
    // Under the timer registry's lock: the registry's lock comes first, then the guard.
    MutexLock lock(&mGuard);
    const uint64_t now = GetTickCount64();
    // Fired by the home thread's own loop rather than by us: that thread pumps.
    if (tServicing == 0 && IsHomeThread()) {
      mPumpServedAt.store(std::max<uint64_t>(now, 1));
      mHostPumps.store(true);
    }
    mLastIdle.store(now);
    ++tInIdle;
    mPlugin.RunIdleWork(timer);
    --tInIdle;
  }
  mPlugin.DeliverAfterCallbacks();
}

namespace {

bool Recent(uint64_t at, uint64_t now) { return at != 0 && now < at + VST3HostLoop::kSilentLoopMs; }

}  // namespace

bool VST3HostLoop::HostServesIdle(uint64_t now) const {
#if defined(__linux__)
  if (Recent(mLoopServedAt.load(), now)) return true;
#endif
  return Recent(mPumpServedAt.load(), now);
}

// A host that runs a loop (one seen pumping, one that offers a run loop, every Windows host)
// is given kSilentLoopMs from when its loop last served, the home thread was chosen or the
// run loop was offered, and is not stood in for while the editor is shown (its window lives
// on the UI thread, which the host's loop serves once it is back); one seen running none is
// stood in for at once.
uint64_t VST3HostLoop::StandInFrom() const {
  uint64_t from = std::max(mPumpServedAt.load(), mHomeSince.load());
  bool runsLoop = mHostPumps.load();
#if defined(__linux__)
  const uint64_t offeredAt = mLoopOfferedAt.load();
  runsLoop = runsLoop || offeredAt != 0;
  from = std::max({from, offeredAt, mLoopServedAt.load()});
#else
  runsLoop = true;
#endif
  if (!runsLoop) return 0;
  return mPlugin.EditorShown() ? UINT64_MAX : from + kSilentLoopMs;
}

// Every tick hands out what the host is to hear, also of work that its calls on the UI
// thread ran: for a host that serves no loop this is its one idle call outside its calls.
std::shared_ptr<VST3HostHearing> VST3HostLoop::RunOverdueIdle(uint64_t now) {
  if (mCallsInProgress.load() > 0 || HostServesIdle(now) || now < StandInFrom()) return nullptr;
  // A host call holds the guard: all waits for the next tick.
  if (!mGuard.TryEnter()) return nullptr;
  if (now >= mLastIdle.load() + kOverdueMs) {
    if (Timer* timer = mPlugin.IdleTimer()) {
      ++tInIdle;
      mPlugin.RunIdleWork(*timer);
      --tInIdle;
    }
    mLastIdle.store(now);
  }
  // Decided under the guard: work left pending then is none of a host call's.
  const bool pending = mPlugin.Hearing()->Pending();
  mGuard.Leave();
  return pending ? mPlugin.Hearing() : nullptr;
}

// Until the host is seen serving the idle work, the idle thread stands by.
void VST3HostLoop::Attach(FUnknown* hostContext) {
  mAttached = true;
#if defined(__linux__)
  if (mContextLoop) mContextLoop->release();
  mContextLoop = nullptr;
  Linux::IRunLoop* loop = nullptr;
  if (hostContext && hostContext->queryInterface(Linux::IRunLoop::iid,
                                                 reinterpret_cast<void**>(&loop)) == kResultOk) {
    mContextLoop = loop;
  }
  UpdateRunLoop();
#else
  (void)hostContext;
#endif
  JoinIdleThread();
}

void VST3HostLoop::Detach() {
  mAttached = false;
#if defined(__linux__)
  if (mContextLoop) mContextLoop->release();
  mContextLoop = nullptr;
  UpdateRunLoop();
#endif
  LeaveIdleThread();
}

void VST3HostLoop::JoinIdleThread() {
  if (mIdleEntry) return;
  // The idle thread waits a whole overdue time before it steps in.
  mLastIdle.store(GetTickCount64());
  mIdleEntry = std::make_shared<IdleEntry>();
  mIdleEntry->owner = this;
  if (IdleThread* thread = IdleThread::Get()) thread->Add(mIdleEntry);
}

void VST3HostLoop::LeaveIdleThread() {
  if (!mIdleEntry) return;
  {
    // Waits for a run of this object's idle work on the idle thread to end.
    std::lock_guard<std::mutex> hold(mIdleEntry->lock);
    mIdleEntry->owner = nullptr;
  }
  if (IdleThread* thread = IdleThread::Get()) thread->Remove(mIdleEntry);
  mIdleEntry.reset();
}

void VST3HostLoop::StopIdleThread() {
  if (IdleThread* thread = IdleThread::Get()) thread->StopForUnload();
}

void VST3HostLoop::AllowIdleThread() {
  if (IdleThread* thread = IdleThread::Get()) thread->Allow();
}

void VST3HostLoop::MarkAudioThread() { tAudioThread = true; }

#if defined(__linux__)

void VST3HostLoop::ServiceHomeThread() {
  ++tServicing;
  DispatchDueMessages();
  --tServicing;
}

void VST3HostLoop::ServiceHomeThreadTimers() {
  ++tServicing;
  DispatchDueThreadTimers();
  --tServicing;
}

void VST3HostLoop::ServiceHomeThreadMessages() {
  ++tServicing;
  DispatchDueMessagesButThreadTimers();
  --tServicing;
}

void VST3HostLoop::OnRunLoopTimer() {
  // A host's run loop calls on its UI thread; only there are our timers. A loop the timer
  // was taken from serves nothing any more.
  if (!IsHomeThread() || tInIdle > 0 || tServicing > 0 || mLoopOfferedAt.load() == 0) return;
  mLoopServedAt.store(std::max<uint64_t>(GetTickCount64(), 1));
  ServiceHomeThread();
}

void VST3HostLoop::SetFrame(FUnknown* frame) {
  if (mFrameLoop) mFrameLoop->release();
  mFrameLoop = nullptr;
  Linux::IRunLoop* loop = nullptr;
  if (frame && frame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) ==
                   kResultOk) {
    mFrameLoop = loop;
  }
  UpdateRunLoop();
}

void VST3HostLoop::UpdateRunLoop() {
  Linux::IRunLoop* wanted = mFrameLoop ? mFrameLoop : (mAttached ? mContextLoop : nullptr);
  if (wanted == mRegisteredLoop) return;
  UnregisterLoop();
  if (wanted) RegisterLoop(wanted);
}

void VST3HostLoop::RegisterLoop(Linux::IRunLoop* loop) {
  if (!mRunLoopTimer) mRunLoopTimer = new RunLoopTimer(this);
  if (loop->registerTimer(mRunLoopTimer, kRunLoopIntervalMs) != kResultOk) return;
  loop->addRef();
  mRegisteredLoop = loop;
  mLoopOfferedAt.store(std::max<uint64_t>(GetTickCount64(), 1));
}

// Until a loop is seen running again, the host's calls and the idle thread serve the work.
void VST3HostLoop::UnregisterLoop() {
  if (!mRegisteredLoop) return;
  mLoopOfferedAt.store(0);
  mLoopServedAt.store(0);
  mRegisteredLoop->unregisterTimer(mRunLoopTimer);
  mRegisteredLoop->release();
  mRegisteredLoop = nullptr;
}

#endif

// The thread's outermost host call while the home thread has ended makes its thread the home
// thread first (before the guard, held by no outer call: the registry's lock, which the new
// timer takes, comes first); never the module's own idle thread (a host calling back in from
// a restart told there).
VST3HostLoop::HostCall::HostCall(IPluginVST3& plugin) : mFrame(plugin), mLoop(plugin.mHostLoop), mLocked(true) {
  if (mFrame.Outermost() && !tAudioThread && !tModuleIdleThread && tInIdle == 0 && tServicing == 0) {
    plugin.FollowUiThreadIfEnded();
  }
  mLocked = !tAudioThread || mLoop.IsHomeThread();
  if (mLocked) ++mLoop.mCallsInProgress;
#if defined(__linux__)
  // Only for a host not seen serving a loop: any other runs the idle work at its idle calls.
  const bool service = mFrame.Outermost() && tServicing == 0 && tInIdle == 0 && mLoop.IsHomeThread() &&
                       !mLoop.HostServesIdle(GetTickCount64());
  // The idle timers first, before the guard: their procedure holds the timer registry's
  // lock while the idle work takes the guard.
  if (service) mLoop.ServiceHomeThreadTimers();
  if (mLocked) mLoop.mGuard.Enter();
  if (service) mLoop.ServiceHomeThreadMessages();
#else
  if (mLocked) mLoop.mGuard.Enter();
#endif
}

// The idle thread stays out until the call has told what it was to tell at once: nothing
// it changed is taken from the thread before the call's end has taken it.
VST3HostLoop::HostCall::~HostCall() {
  if (mLocked) mLoop.mGuard.Leave();
  mFrame.End();
  if (mLocked) --mLoop.mCallsInProgress;
}

}  // namespace plugfw
