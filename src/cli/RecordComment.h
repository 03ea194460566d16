#pragma once
// The comment (ICMT) of a sound file's INFO record, where a result keeps
// how it was made (measurement/MeasurementRecord.h). Main thread or any
// thread of its own.
#include <string>

// FileName's comment, or empty when it has none. Throws ECommandError when
// the file cannot be opened.
std::string RecordComment(const std::string& FileName);
