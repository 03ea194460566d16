#pragma once
// The result file name: a "?" in the typed name becomes the smallest
// positive number for which no file exists ("ir?.wav" gives "ir3.wav" when
// ir1.wav and ir2.wav exist). Only the first "?" is replaced; a name without
// one is used as typed. Counted afresh at every call.
#include <functional>
#include <string>

std::string ResolveResultFileName(const std::string& Text,
                                  const std::function<bool(const std::string&)>& Exists);

// The same against the file system.
std::string ResolveResultFileName(const std::string& Text);
