/*
 * Throws a ResultError for a result code outside the accepted set, checked when a code is passed
 * in at construction or assigned.
 */
#include "AAX_SDK/Interfaces/AAX_CheckedResult.h"

#include "AAX_SDK/Interfaces/AAXHostServices.h"
#include "AAX_SDK/Interfaces/AAX_Exception.h"

AAX_CheckedResult::AAX_CheckedResult() : mAccepted{AAX_SUCCESS} {}

AAX_CheckedResult::AAX_CheckedResult(AAX_Result result) : mCurrent(result), mAccepted{AAX_SUCCESS} {
  Check();
}

AAX_CheckedResult& AAX_CheckedResult::operator=(AAX_Result result) {
  mCurrent = result;
  Check();
  return *this;
}

void AAX_CheckedResult::ResetAcceptedResults() {
  mAccepted.clear();
  // Without this, assigning a success code would throw.
  mAccepted.insert(AAX_SUCCESS);
}

void AAX_CheckedResult::Check() {
  if (mAccepted.count(mCurrent) != 0) return;
  const AAX::Exception::ResultError error(mCurrent);
  mLastError = mCurrent;
  // Reset before the throw, so an object that outlives the exception no longer holds the failure;
  // mLastError keeps it.
  mCurrent = AAX_SUCCESS;
  AAXHostServices::Trace(AAXHostServices::kPriorityCheckedResult, "AAX_CheckedResult - throwing %s",
                         error.Message().c_str());
  throw error;
}
