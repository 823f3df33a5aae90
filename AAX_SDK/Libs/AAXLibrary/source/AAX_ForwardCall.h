// The shape of every proxy operation: call the held host interface, or answer the fixed
// result for an absent one.
#pragma once

#include "AAX_SDK/Interfaces/AAX_HostBoundary.h"

// What a forwarded operation answers when the host's object throws: a result code says
// the call failed (so does the view container's type, which nothing reads); any other
// answer is the one of an absent interface.
template <class Answer>
Answer AAX_ThrownHostAnswer(Answer missing) {
  return missing;
}
inline AAX_Result AAX_ThrownHostAnswer(AAX_Result) { return AAX_ERROR_UNKNOWN_EXCEPTION; }

// The run-time proxies: the host's exception ends in the call, which answers as above.
#define AAX_FORWARD(holder, missing, call)                                                 \
  do {                                                                                     \
    if ((holder).IsEmpty()) return missing;                                                \
    auto* const hostInterface = (holder).Get();                                            \
    using HostAnswer = decltype(hostInterface->call);                                      \
    return AAX_ContainHostCall(AAX_ThrownHostAnswer(static_cast<HostAnswer>(missing)),     \
                               [&]() -> HostAnswer { return hostInterface->call; });       \
  } while (false)

// The description proxies: they run on the registration road only, where an exception
// of the host's ends the description and the registration entry answers for it.
#define AAX_FORWARD_RAISING(holder, missing, call) \
  do {                                             \
    if ((holder).IsEmpty()) return missing;        \
    return (holder).Get()->call;                   \
  } while (false)
