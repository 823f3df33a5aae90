/*
 * Turns the exception being handled into a result code; call it only inside a catch block, since
 * the bare throw with no current exception ends the program.
 */
#include "AAX_SDK/Interfaces/AAX_HostBoundary.h"

#include "AAX_SDK/Interfaces/AAX_Exception.h"
#include "AAX_SDK/Libs/AAXLibrary/source/AAXModule.h"

AAX_Result AAX_AnswerCaughtException(const char* operation) noexcept {
  if (operation) AAXTraceCaughtException(operation);
  try {
    throw;
  } catch (const AAX::Exception::ResultError& error) {
    return error.Result() != AAX_SUCCESS ? error.Result() : AAX_ERROR_UNKNOWN_EXCEPTION;
  } catch (AAX_Result raised) {
    // A thrown 0 or 5 is not taken as an error code.
    return raised < 0 ? raised : AAX_ERROR_UNKNOWN_EXCEPTION;
  } catch (...) {
    return AAX_ERROR_UNKNOWN_EXCEPTION;
  }
}
