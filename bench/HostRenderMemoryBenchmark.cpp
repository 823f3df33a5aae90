// Peak resident memory and time of a render through each host tool, for inputs of 10 s,
// 10 min and 60 min (stereo, 48 kHz, 16-bit, generated here and removed afterwards): each
// render runs as a child process, whose peak resident set the system reports at its end.
// A render streams its input and output, so its peak should not grow with the length, and
// its time should grow in proportion. Folder for the files: $TMPDIR, else /tmp.
// Arguments: the lengths in seconds to run (default 10 600 3600).
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 48000;

// A 16-bit stereo WAV file of the given length: a tone with a slow sweep of its level.
bool WriteInput(const std::string& path, long seconds) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = kChannels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<double> chunk(static_cast<size_t>(kChunkFrames) * kChannels);
  bool ok = true;
  for (long second = 0; ok && second < seconds; ++second) {
    for (int f = 0; f < kChunkFrames; ++f) {
      const double t = static_cast<double>(second) + static_cast<double>(f) / kRate;
      const double level = 0.2 + 0.1 * std::sin(t * 0.1);
      chunk[static_cast<size_t>(f) * kChannels] = level * std::sin(6.283185307179586 * 440.0 * t);
      chunk[static_cast<size_t>(f) * kChannels + 1] = level * std::sin(6.283185307179586 * 660.0 * t);
    }
    ok = sf_writef_double(file, chunk.data(), kChunkFrames) == kChunkFrames;
  }
  return sf_close(file) == 0 && ok;
}

struct Run {
  bool ok = false;
  double seconds = 0.0;
  long peakKiB = 0;
};

// The tool's render of the input as a child process: its peak resident set and wall time.
Run Render(const std::string& tool, const std::string& in, const std::string& out) {
  Run run;
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
    execl(tool.c_str(), tool.c_str(), "render", in.c_str(), out.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKiB = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> lengths;
  for (int i = 1; i < argc; ++i) lengths.push_back(std::atol(argv[i]));
  if (lengths.empty()) lengths = {10, 600, 3600};
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder =
      std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("bench_host_render_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const struct {
    const char* name;
    const char* path;
  } tools[] = {{"VST3 tool", BENCH_VST3_TOOL}, {"AAX tool", BENCH_AAX_TOOL}};
  std::printf("Render through each host tool: peak resident memory and time (stereo 48 kHz 16-bit input)\n");
  std::printf("%-10s %10s %14s %12s %16s\n", "tool", "input", "peak (MiB)", "time (s)", "time per minute");
  int status = 0;
  for (const long seconds : lengths) {
    const std::string in = (folder / ("in_" + std::to_string(seconds) + ".wav")).string();
    const std::string out = (folder / "out.wav").string();
    if (!WriteInput(in, seconds)) {
      std::fprintf(stderr, "cannot write %s\n", in.c_str());
      status = 1;
      break;
    }
    for (const auto& tool : tools) {
      const Run run = Render(tool.path, in, out);
      std::filesystem::remove(out);
      if (!run.ok) {
        std::printf("%-10s %9lds %14s\n", tool.name, seconds, "failed");
        status = 1;
        continue;
      }
      std::printf("%-10s %9lds %14.1f %12.2f %16.3f\n", tool.name, seconds, run.peakKiB / 1024.0, run.seconds,
                  run.seconds * 60.0 / static_cast<double>(seconds));
      std::fflush(stdout);
    }
    std::filesystem::remove(in);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
