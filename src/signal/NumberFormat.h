#pragma once
// The general number format of the user-facing texts: the shortest of fixed
// or scientific notation with at most Precision significant digits, trailing
// zeros removed ("-62.35", "1.001E6", "2E-5"), halves rounded away from zero;
// infinities print as "INF" and "-INF", NaN as "NAN". Scientific notation is
// used when the value needs more than Precision digits before the point or is
// below 0.0001; the exponent has at least Digits digits.
#include <string>

std::string FloatToStrGeneral(long double Value, int Precision, int Digits = 0);
