#pragma once
// A save that failed. what() is the text the user is shown; Reason() says
// what went wrong underneath, for logs and the command line.
#include <stdexcept>
#include <string>

class ESaveError : public std::runtime_error {
public:
  explicit ESaveError(std::string Reason)
      : std::runtime_error("An error occured!"), FReason(std::move(Reason)) {}
  const std::string& Reason() const { return FReason; }

private:
  std::string FReason;
};
