// Time of the effect's creation with the data folder's files it reads, beside one with no
// files: "default.tps" as the plug-in writes it, the same padded with zero bytes to the
// size limit, the same followed by 1 GiB of zero bytes (refused from its size, unread), and
// "plugin.ini" at its size limit in one line. The effect's folders live in a temporary data
// home; the large file is sparse and takes no room on the disk.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/EffectBenchSupport.h"
#include "plugin/state/PluginFileAccess.h"

namespace {

using effectbench::TemporaryDataHome;

enum FileCase { kNoFiles, kDefaultAsWritten, kDefaultAtTheLimit, kDefaultOf1GiB, kSettingsAtTheLimit };

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

// Lays out the case's files in the data folder of the first instance.
void LayOut(const OmbrelV2nogpu& effect, FileCase which) {
  const std::string data = effect.GetDataFolder().Get();
  const std::string settings = effect.GetSettingsFolder().Get();
  const std::string preset = settings + "/default.tps";
  if (which == kSettingsAtTheLimit) {
    std::string text = "comment=" + std::string(kMaxSettingsFileBytes - 16, 'x') + "\nHasUI=1\n";
    WriteText(data + "/plugin.ini", text);
    return;
  }
  if (which == kNoFiles) return;
  effect.SaveDefaultPreset(effect, effect.GetSettingsFolder(), false, false, nullptr);
  if (which == kDefaultAtTheLimit) std::filesystem::resize_file(preset, kMaxPresetFileBytes);
  if (which == kDefaultOf1GiB) std::filesystem::resize_file(preset, uintmax_t(1) << 30);
}

void BM_CreateWithDataFiles(benchmark::State& state) {
  TemporaryDataHome home("bench-files-");
  {
    std::unique_ptr<OmbrelV2nogpu> first(CreatePluginInstance({}));
    LayOut(*first, static_cast<FileCase>(state.range(0)));
  }
  for (auto _ : state) {
    std::unique_ptr<OmbrelV2nogpu> effect(CreatePluginInstance({}));
    benchmark::DoNotOptimize(effect.get());
  }
}
BENCHMARK(BM_CreateWithDataFiles)
    ->ArgName("files")
    ->Arg(kNoFiles)
    ->Arg(kDefaultAsWritten)
    ->Arg(kDefaultAtTheLimit)
    ->Arg(kDefaultOf1GiB)
    ->Arg(kSettingsAtTheLimit)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
