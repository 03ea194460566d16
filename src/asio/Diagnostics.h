#pragma once
// What the host swallows so that nothing vanishes. A driver's exception must
// not end the program nor cross back into the driver, and a backend that
// cannot list its devices is left out of discovery; each such event is
// recorded here with where it happened. The command line prints them with
// --verbose; the window keeps the last ones for the device dialog.
//
// Threads: ReportDiagnostic and the readers from any thread but the audio
// thread (they lock). ReportAudioThreadFault is for the audio thread: it
// neither locks nor allocates; CollectAudioThreadDiagnostics (the host's
// ServiceDriverRequests, on the window thread) moves what it noted into the
// record.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct TDiagnostic {
  // Where it was swallowed ("ASIO host: start", "discovery: jack").
  std::string Where;
  // What happened: the exception's message, or a sentence.
  std::string What;
};

// The record keeps this many, the newest last.
inline constexpr std::size_t kDiagnosticsKept = 32;

void ReportDiagnostic(const std::string& Where, const std::string& What);
// Inside a catch block: records the exception being handled.
void ReportCurrentException(const std::string& Where);
// Inside a catch block: the message of the exception being handled.
std::string CurrentExceptionMessage();

// Audio thread. Where and What are kept until collected; a fault noted while
// an earlier one waits only counts.
void ReportAudioThreadFault(const char* Where, const char* What) noexcept;
void CollectAudioThreadDiagnostics();

std::vector<TDiagnostic> RecentDiagnostics();
void ClearDiagnostics();

// Called with every new diagnostic, on the thread that records it; empty
// for none.
void SetDiagnosticListener(std::function<void(const TDiagnostic&)> Listener);
