// Reset and Pump for tests and host tools.
#include "clock.h"
#include "standin_test.h"
#include "state.h"
#include "window_system.h"

using namespace standin::detail;

namespace {

// The longest a drain runs on a clock that is not held: messages that come due faster than
// they are handled (a timer whose work outlasts its interval on a slow machine) wait for the
// next drain instead of keeping this one going for ever.
constexpr uint64_t kDrainLimitMs = 100;

// Dispatches what is there; false once WM_QUIT comes, which stays for the caller's own loop.
bool Drain(int* dispatched) {
  const uint64_t until = NowMs() + kDrainLimitMs;
  MSG msg;
  while (NowMs() <= until && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    ++*dispatched;
  }
  return true;
}

}  // namespace

void standin::Reset() {
  ProcessState& state = Process();
  std::lock_guard<std::mutex> hold(state.lock);
  state.queues.Clear();
  Windows().Clear();
  state.faults.Clear();
  ResetClockOffset();
  state.changed.notify_all();
}

int standin::Pump(unsigned milliseconds) {
  int dispatched = 0;
  bool running = Drain(&dispatched);
  for (unsigned step = 0; running && step < milliseconds; ++step) {
    AdvanceClockMs(1);
    running = Drain(&dispatched);
  }
  return dispatched;
}
