// Parameter values as the text of XML attributes, always in the "C" number format.
#pragma once

// Room for any double in the six-decimal fixed form, sign and terminator included.
constexpr int kXmlValueTextSize = 400;

// Writes the value with six decimals ("%f") when that text reads back to the very same
// double, else with the fewest digits that read back exactly. The not-set marker of
// value arrays (9.999e-8) is written as 0.000000.
void FormatXmlValue(double value, char (&text)[kXmlValueTextSize]);

// Reads a number the way "%lf" scans one: white space, an optional sign, then a decimal
// or hexadecimal number, "inf", "infinity" or "nan"; whatever follows is ignored. False
// when no number starts the text. A number beyond the range of a double reads as an
// infinity of its sign, and one too small for it as zero of its sign.
bool ScanXmlValue(const char* text, double* value);
