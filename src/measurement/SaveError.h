#pragma once
// A save that failed. what() is the text the user is shown, the same for
// every code; Reason() says what went wrong underneath, for logs and the
// command line; Code() which kind of failure it was.
#include <cstdint>
#include <stdexcept>
#include <string>

enum class TSaveErrorCode : uint8_t {
  svNotWritten, // the file system refused the result (a full disk, a lock)
  svFormat,     // the result's format cannot hold it (float in AIFF)
};

// The code's fixed text: "An error occured!" for each.
const char* SaveErrorText(TSaveErrorCode Code);

class ESaveError : public std::runtime_error {
public:
  ESaveError(TSaveErrorCode Code, std::string Reason)
      : std::runtime_error(SaveErrorText(Code)), FCode(Code), FReason(std::move(Reason)) {}
  TSaveErrorCode Code() const { return FCode; }
  const std::string& Reason() const { return FReason; }

private:
  TSaveErrorCode FCode;
  std::string FReason;
};
