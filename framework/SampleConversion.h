// Element-wise conversions between the hosts' 32-bit samples and the 64-bit samples the
// processing uses; a count of 0 or less converts nothing.
#pragma once

namespace plugfw {

void ConvertFloatToDouble(double* out, const float* in, int count);
void ConvertDoubleToFloat(float* out, const double* in, int count);

}  // namespace plugfw
