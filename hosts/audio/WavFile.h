// Reading and writing audio files through libsndfile.
#pragma once

#include <string>

#include "hosts/audio/AudioBuffer.h"

namespace vst3host {

enum class SampleFormat { kFloat32, kFloat64 };

// Any file libsndfile reads; false with a message when it cannot be read.
bool ReadAudioFile(const std::string& path, AudioBuffer* audio, std::string* error);
// A WAV file, saved as every file the tools write (hostcli::SaveFile): made whole in a
// temporary file beside it and put in its place, so that a write that fails keeps the file
// that was there. False with a message on failure.
bool WriteWavFile(const std::string& path, const AudioBuffer& audio, SampleFormat format, std::string* error);

}  // namespace vst3host
