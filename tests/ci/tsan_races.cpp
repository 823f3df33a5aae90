// Races made on purpose, one per run, for the ThreadSanitizer build's test of what the tool
// reports (tsan_suppressions_test.cpp).
//
// usage: tsan_races ours|ours_called_by_cairo|cairo_copy
//
// Each race is two threads: the second waits on a relaxed atomic until the first has made its
// access, then makes its own. The order is fixed, and a relaxed atomic orders nothing for the
// tool, so every run has the race and the tool sees it.
#include <cairo.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Runs first() on one thread, then second() on another.
template <class First, class Second>
void InTurn(First first, Second second) {
  std::atomic<bool> firstDone{false};
  std::thread a([&] {
    first();
    firstDone.store(true, std::memory_order_relaxed);
  });
  std::thread b([&] {
    while (!firstDone.load(std::memory_order_relaxed)) std::this_thread::yield();
    second();
  });
  a.join();
  b.join();
}

[[gnu::noinline]] void WriteLevel(double* level) { *level = 0.5; }
[[gnu::noinline]] double ReadLevel(const double* level) { return *level; }
[[gnu::noinline]] void CountRelease(void* count) { ++*static_cast<int*>(count); }
[[gnu::noinline]] void WriteDashes(double* dashes) {
  dashes[0] = 1.0;
  dashes[1] = 1.0;
}

// Both sides in our code.
void Ours() {
  double level = 0.0, read = 0.0;
  InTurn([&] { WriteLevel(&level); }, [&] { read = ReadLevel(&level); });
  std::printf("read %g\n", read);
}

// Our code on both sides, the second side called by cairo (a user data's destroy function,
// called from cairo_destroy).
void OursCalledByCairo() {
  static const cairo_user_data_key_t key{};
  int releases = 0;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_set_user_data(cr, &key, &releases, CountRelease);
  InTurn([&] { CountRelease(&releases); }, [&] { cairo_destroy(cr); });
  cairo_surface_destroy(surface);
  std::printf("releases %d\n", releases);
}

// Our write, then cairo's memcpy into the same array (cairo_get_dash copies the dashes out).
void CairoCopy() {
  const double set[2] = {4.0, 2.0};
  double dashes[2] = {};
  double offset = 0.0;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  cairo_set_dash(cr, set, 2, 0.0);
  InTurn([&] { WriteDashes(dashes); }, [&] { cairo_get_dash(cr, dashes, &offset); });
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  std::printf("dashes %g %g\n", dashes[0], dashes[1]);
}

}  // namespace

int main(int argc, char** argv) {
  const char* race = argc == 2 ? argv[1] : "";
  if (std::strcmp(race, "ours") == 0) {
    Ours();
  } else if (std::strcmp(race, "ours_called_by_cairo") == 0) {
    OursCalledByCairo();
  } else if (std::strcmp(race, "cairo_copy") == 0) {
    CairoCopy();
  } else {
    std::fprintf(stderr, "usage: tsan_races ours|ours_called_by_cairo|cairo_copy\n");
    return 2;
  }
  return 0;
}
