#pragma once
// The category letter of an STI value (IEC 60268-16 Annex F): "A+" from
// 0.76, "A" from 0.72 down in steps of 0.04 to "J" from 0.36, "U" below;
// the value is judged rounded to three decimals, as it is shown.
#include <string>

std::string StiCategory(double Sti);
