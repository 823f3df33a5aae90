// A bounded wait for work that may block (an open of a FIFO, a tool reading what is not a
// file): a test that meets a regression there fails instead of hanging. Shared by the tests
// of the plug-in's file reads and of the host tools' state files.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace bounded_wait {

// Runs the work on a thread of its own and waits a generous time for it. When it has not
// returned by then, unblock runs (it may open a FIFO's other end) and the wait goes on as
// long again. False when the work had not returned in the first wait; a thread that never
// returns is left behind, so that the test fails instead of hanging.
inline bool ReturnsInTime(std::function<void()> work, std::function<void()> unblock = nullptr) {
  constexpr std::chrono::seconds kWait(60);
  auto returned = std::make_shared<std::promise<void>>();
  std::future<void> done = returned->get_future();
  std::thread thread([work = std::move(work), returned] {
    work();
    returned->set_value();
  });
  const bool inTime = done.wait_for(kWait) == std::future_status::ready;
  if (!inTime && unblock) unblock();
  if (inTime || done.wait_for(kWait) == std::future_status::ready) {
    thread.join();
  } else {
    thread.detach();
  }
  return inTime;
}

#ifndef _WIN32
// Opens the FIFO's writing end and closes it again: a reader waiting in its open goes on
// and finds no data.
inline void ReleaseFifoReader(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) close(fd);
}
#endif

}  // namespace bounded_wait
