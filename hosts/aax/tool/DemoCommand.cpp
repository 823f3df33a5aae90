// The demo through the AAX bundle: the cases the VST3 demo rendered into a folder, with the
// same settings, and whether each AAX output equals the VST3 one once both are aligned by
// the latency their wrapper reported.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "hosts/aax/tool/Commands.h"
#include "hosts/audio/WavFile.h"

namespace aaxhost {

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
// The demo's own code, beside those the commands share: the cases were all rendered, but at least
// one output differs.
constexpr int kExitDiffers = 4;

// One line of latencies.txt, in field order; a quality of "-" means that the case sets none.
struct DemoCase {
  std::string file;
  int64_t vst3Latency = 0;
  std::string mode;
  std::string quality;
  std::string slope;
};

std::vector<DemoCase> ReadCases(const std::filesystem::path& folder) {
  std::vector<DemoCase> cases;
  std::ifstream list(folder / "latencies.txt");
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    DemoCase demoCase;
    // A line counts only when all five fields can be read, so a blank line or one whose second
    // field is no number is passed over.
    if (fields >> demoCase.file >> demoCase.vst3Latency >> demoCase.mode >> demoCase.quality >> demoCase.slope) {
      cases.push_back(demoCase);
    }
  }
  return cases;
}

// The largest difference of the two renders over the frames both hold after their latency.
double AlignedDifference(const vst3host::AudioBuffer& a, int64_t latencyA, const vst3host::AudioBuffer& b,
                         int64_t latencyB) {
  // Infinity never equals 0, so renders with different channel counts are reported as different.
  if (a.ChannelCount() != b.ChannelCount()) return HUGE_VAL;
  // Each render loses its own latency at the front, and the shorter rest sets the length: 1000
  // frames each with latencies 64 and 100 leave 936 and 900, so 900 are compared, frame 64 of a
  // against frame 100 of b first.
  const int64_t frames = std::min(a.Frames() - latencyA, b.Frames() - latencyB);
  double largest = 0.0;
  for (int c = 0; c < a.ChannelCount(); ++c) {
    for (int64_t i = 0; i < frames; ++i) {
      const double difference = std::fabs(a.channels[c][static_cast<size_t>(i + latencyA)] -
                                           b.channels[c][static_cast<size_t>(i + latencyB)]);
      largest = std::max(largest, difference);
    }
  }
  return largest;
}

}  // namespace

int RunDemoCommand(const CommandOptions& options, std::ostream& out, std::ostream& errors) {
  const std::filesystem::path folder = options.files.empty() ? "out/demo" : options.files[0];
  const std::vector<DemoCase> cases = ReadCases(folder);
  if (cases.empty()) {
    errors << "ombrel-aax-host: no VST3 demo renders in " << folder.string()
           << " (latencies.txt); run the VST3 demo first\n";
    return kExitFailed;
  }
  out << "\nThe same settings through the AAX bundle " << options.bundle << ", compared with the VST3 "
      << "output sample for sample, aligned by the latency each wrapper reported\n\n";
  out << std::left << std::setw(6) << "mode" << std::setw(9) << "quality" << std::setw(8) << "slope"
      << std::setw(14) << "VST3 latency" << std::setw(13) << "AAX latency" << "AAX = VST3\n";
  bool allEqual = true;
  for (const DemoCase& demoCase : cases) {
    // A fresh copy for each case, or the settings of one case would pile up in the next.
    CommandOptions caseOptions = options;
    const std::string aaxFile = (folder / ("aax_" + demoCase.file)).string();
    caseOptions.files = {(folder / "input.wav").string(), aaxFile};
    // Added after the command line's own --set values, so the case's value holds when both name
    // the same parameter.
    caseOptions.sets.push_back("Filter Mode=" + demoCase.mode);
    if (demoCase.quality != "-") caseOptions.sets.push_back("Quality=" + demoCase.quality);
    caseOptions.sets.push_back("Slope=" + demoCase.slope);
    // The render's report is caught here instead of printed, as the AAX latency is read from it.
    std::ostringstream renderOut;
    // Any code but 0, unbalanced references included, ends the demo as a failure, and the later
    // cases are not rendered.
    if (RunRenderCommand(caseOptions, renderOut, errors) != kExitDone) return kExitFailed;
    const std::string report = renderOut.str();
    const size_t at = report.find("reported ");
    // The 9 skips "reported " with its space: "reported 64 samples" gives 64, as atoll stops at
    // the next space.
    const int64_t aaxLatency = at == std::string::npos ? 0 : std::atoll(report.c_str() + at + 9);
    vst3host::AudioBuffer vst3;
    vst3host::AudioBuffer aax;
    std::string error;
    if (!vst3host::ReadAudioFile((folder / demoCase.file).string(), &vst3, &error) ||
        !vst3host::ReadAudioFile(aaxFile, &aax, &error)) {
      errors << "ombrel-aax-host: " << error << "\n";
      return kExitFailed;
    }
    const double difference = AlignedDifference(vst3, demoCase.vst3Latency, aax, aaxLatency);
    std::ostringstream verdict;
    // The match has to be exact, with no tolerance. A difference does not stop the run; allEqual
    // keeps it for the exit code.
    if (difference == 0.0) {
      verdict << "yes";
    } else {
      verdict << "no (largest difference " << difference << ")";
      allEqual = false;
    }
    out << std::left << std::setw(6) << demoCase.mode << std::setw(9) << demoCase.quality << std::setw(8)
        << (demoCase.slope + "%") << std::setw(14) << demoCase.vst3Latency << std::setw(13) << aaxLatency
        << verdict.str() << "\n";
  }
  return allEqual ? kExitDone : kExitDiffers;
}

}  // namespace aaxhost
