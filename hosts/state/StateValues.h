// The effect takes the values of its non-automatable parameters (quality, editor settings)
// only from the editor, a preset or a restored state. A host reaches them the way a saved
// project does: its state holds every parameter's value under the parameter's title, in
// an XML text inside a "RIFF"/"TPCM"/"TPCS" block (a VST3 state follows it with the bypass
// flag, an AAX chunk holds the block alone); the values are rewritten there and the state
// is loaded back.
#pragma once

#include <string>
#include <vector>

namespace hoststate {

struct StateValue {
  std::string title;
  double plain = 0.0;
};

// Rewrites the named values in a saved state; the sizes of the block follow the new text
// and whatever follows the block stays. False with a message, and the state unchanged,
// when the state is not such a block or lacks one of the parameters.
bool SetValuesInState(std::vector<char>* state, const std::vector<StateValue>& values, std::string* error);

// The value saved for a parameter; false with a message when there is none.
bool ReadValueFromState(const std::vector<char>& state, const std::string& title, double* plain, std::string* error);

}  // namespace hoststate
