/*
 * The first caller builds the state; concurrent first calls wait for it.
 */
#include "state.h"

namespace standin::detail {

ProcessState& Process() {
  static ProcessState* const state = new ProcessState;
  return *state;
}

}  // namespace standin::detail
