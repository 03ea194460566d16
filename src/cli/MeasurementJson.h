#pragma once
// "measure --json": the record of a saved result as one JSON object.
#include <string>

#include "measurement/MeasurementRecord.h"

// One line, without a line end. The keys: file, software, date, excitation
// {type, samples}, repetitions, rate, device, output {output, name},
// channels [{input, name}] in the file's order, reference (null or
// {input, name, delay_samples, kept}), latency {input, output, additional,
// aligned_by}, result ("impulse_response" or "averaged_recording"), gear,
// normalization_factor, format {channels, frames, bits, float}, warnings
// [{input, problem, text}].
std::string MeasurementJson(const TMeasurementRecord& Record);
