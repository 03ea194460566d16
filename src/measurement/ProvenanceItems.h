#pragma once
// A result's record read back from its comment (ProvenanceComment,
// MeasurementRecord.h) as the items it was written from, for a reader who
// wants them one by one (a report's table). Pure text; any thread.
#include <string>
#include <vector>

struct TProvenanceItem {
  std::string Key, Value; // "Repetitions", "4"
};

// The "Key: value" items of Comment in their order. An item starts after
// "; " where a key follows: a capitalised name of up to four words of
// letters, then ": ". A "; " inside a value (a gear file's name, a
// warning) stays in it. Text before the first key, or a comment without
// one, comes as one item with an empty key.
std::vector<TProvenanceItem> ProvenanceItems(const std::string& Comment);
