// A result holder that checks every code assigned to it: a code outside the accepted
// set (only 0 unless changed) is traced to the host and thrown as a ResultError, after
// which the holder reads 0 again, so one holder can check a whole sequence of calls.
#pragma once

#include <set>

#include "AAX_SDK/Interfaces/AAX_Result.h"

class AAX_CheckedResult {
 public:
  AAX_CheckedResult();
  // Stores the result and checks it.
  AAX_CheckedResult(AAX_Result result);  // NOLINT(google-explicit-constructor)
  AAX_CheckedResult& operator=(AAX_Result result);

  AAX_Result Current() const { return mCurrent; }
  AAX_Result LastError() const { return mLastError; }
  // Empties the accepted set and puts 0 back.
  void ResetAcceptedResults();

 private:
  void Check();

  AAX_Result mCurrent = AAX_SUCCESS;
  AAX_Result mLastError = AAX_SUCCESS;
  std::set<AAX_Result> mAccepted;
};
