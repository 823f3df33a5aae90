// Filter objects: a design type behind the Filter interface, with per-channel state.
#pragma once

#include <string>
#include <vector>

#include "dsp/Butterworth.h"
#include "dsp/FilterBase.h"
#include "dsp/Sections.h"

namespace Dsp {

// Forwards the Filter interface to a design type D. Identity and parameter descriptions come from
// D's static functions, while roots, response and coefficients come from the design_ member.
template <class D>
class FilterDesignBase : public Filter {
 public:
  int KindCode() const override { return D::KindCode(); }
  std::string DisplayName() const override { return D::DisplayName(); }
  int ParamCount() const override { return D::ParamCount(); }
  ParamInfo DescribeParam(int position) const override { return D::DescribeParam(position); }
  std::vector<SectionRoots> PoleZeroPairs() const override { return design_.PoleZeroPairs(); }
  Complex ResponseAt(double normalizedFrequency) const override {
    return design_.Chain().Response(normalizedFrequency);
  }
  // Changes only the design; the delay state kept in FilterDesign carries on across a parameter
  // change until ResetState.
  void ApplyParams(const Params& params) override { design_.ApplyParams(params); }

  const D& Design() const { return design_; }

 protected:
  D design_;
};

// Adds the audio path: one state per channel, each running the same section chain.
template <class D, int Channels, class StateKind>
class FilterDesign : public FilterDesignBase<D> {
 public:
  static_assert(Channels > 0, "a filter object has at least one channel");

  int ChannelCount() const override { return Channels; }

  void ResetState() override {
    for (auto& state : states_) state.Reset();
  }

  // The array must hold at least Channels pointers; a null array leaves the states untouched.
  void ProcessDouble(int sampleCount, double* const* channels) override {
    if (channels == nullptr) return;
    for (int c = 0; c < Channels; ++c) states_[c].Process(sampleCount, channels[c], Chain());
  }

  void ProcessFloat(int sampleCount, float* const* channels) override {
    if (channels == nullptr) return;
    for (int c = 0; c < Channels; ++c) states_[c].Process(sampleCount, channels[c], Chain());
  }

 private:
  // The explicit this-> is needed because design_ belongs to a base class that depends on D.
  const SectionChain& Chain() const { return this->design_.Chain(); }

  // Sized by the design's section capacity, and separate per channel so that one channel's history
  // never enters another.
  ChannelState<D::kSectionCapacity, StateKind> states_[Channels];
};

}  // namespace Dsp
