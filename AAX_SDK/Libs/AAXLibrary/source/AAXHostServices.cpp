/*
 * Routes assertions and traces from anywhere in the module to the host through one shared proxy.
 * Attach creates that proxy from the host's root interface, and Detach deletes it. While none is
 * attached, reports are dropped and still answer success, so callers need not check first.
 */
#include "AAX_SDK/Interfaces/AAXHostServices.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "AAX_SDK/Libs/AAXLibrary/source/AAX_VHostServices.h"

namespace AAXHostServices {

namespace {

// The process-wide proxy: written by start-up and shutdown, read by whatever thread
// asserts or traces.
std::atomic<AAX_IHostServices*> gHostServices{nullptr};

// The message formatted with a bound: a longer text is cut at kMaxMessageLength.
struct FormattedMessage {
  // The extra byte holds the terminating NUL.
  char text[kMaxMessageLength + 1];
  FormattedMessage(const char* format, va_list arguments) {
    // A null format skips the formatting below, so the host then gets an empty string.
    text[0] = '\0';
    if (format) std::vsnprintf(text, sizeof(text), format, arguments);
  }
};

}  // namespace

AAX_Result ReportAssert(const char* file, int32_t line, const char* note, int32_t options) {
  AAX_IHostServices* services = gHostServices.load(std::memory_order_acquire);
  if (!services) return AAX_SUCCESS;
  return services->ReportAssert(file, line, note, options);
}

AAX_Result Trace(int32_t priority, const char* format, ...) {
  AAX_IHostServices* services = gHostServices.load(std::memory_order_acquire);
  if (!services) return AAX_SUCCESS;
  va_list arguments;
  va_start(arguments, format);
  // The text is fully built here, so the argument list can end before the host is called, and the
  // host receives finished text instead of a format.
  const FormattedMessage message(format, arguments);
  va_end(arguments);
  return services->Trace(priority, message.text);
}

AAX_Result StackTrace(int32_t priority, int32_t stackTracePriority, const char* format, ...) {
  AAX_IHostServices* services = gHostServices.load(std::memory_order_acquire);
  if (!services) return AAX_SUCCESS;
  va_list arguments;
  va_start(arguments, format);
  const FormattedMessage message(format, arguments);
  va_end(arguments);
  return services->StackTrace(priority, stackTracePriority, message.text);
}

void Attach(IACFUnknown* hostRoot) {
  AAX_IHostServices* services = gHostServices.load(std::memory_order_acquire);
  // A second Attach with a non-null root keeps the first proxy and ignores the new root.
  if (!services && hostRoot) {
    gHostServices.store(new AAX_VHostServices(hostRoot), std::memory_order_release);
    return;
  }
  if (services && !hostRoot) Detach();
}

// The exchange hands the pointer to one caller, so a repeated Detach deletes null, which does
// nothing.
void Detach() { delete gHostServices.exchange(nullptr, std::memory_order_acq_rel); }

bool IsAttached() { return gHostServices.load(std::memory_order_acquire) != nullptr; }

}  // namespace AAXHostServices
