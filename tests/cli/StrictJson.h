#pragma once
// Python that reads JSON strictly: strict_load(path) refuses NaN, Infinity
// and numbers beyond a double with a ValueError, as a strict parser would.
inline const char* const kStrictJsonPython = R"(
import json, math, sys
def refuse(text):
    raise ValueError("not JSON: " + text)
def number(text):
    value = float(text)
    if not math.isfinite(value):
        refuse(text)
    return value
def strict_load(path):
    return json.loads(open(path, encoding="utf-8").read(), parse_constant=refuse,
                      parse_float=number)
)";
