// The shape of every proxy operation: call the held host interface, or answer the fixed
// result for an absent one.
#pragma once

#define AAX_FORWARD(holder, missing, call)  \
  do {                                      \
    if ((holder).IsEmpty()) return missing; \
    return (holder).Get()->call;            \
  } while (false)
