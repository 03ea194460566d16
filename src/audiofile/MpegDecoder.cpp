#include "audiofile/MpegDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include <mpg123.h>

namespace {
struct TMpg123Deleter {
  void operator()(mpg123_handle* Handle) const { mpg123_delete(Handle); }
};
} // namespace

bool DecodeMpegStream(const std::function<size_t(uint8_t*, size_t)>& Input,
                      const std::function<bool(const int16_t*, size_t)>& Output,
                      TDecodedPcm& Format) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { mpg123_init(); });
  Format.Channels = 0;
  Format.SampleRate = 0;
  int error = MPG123_OK;
  std::unique_ptr<mpg123_handle, TMpg123Deleter> handle(mpg123_new(nullptr, &error));
  mpg123_handle* mh = handle.get();
  if (!mh) return false;
  // Quiet: a damaged stream is the caller's business, not the terminal's.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i)
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(mh) != MPG123_OK) return false;

  std::vector<uint8_t> input(64 * 1024);
  std::vector<int16_t> buffer(16 * 1152);
  bool decoded = false;
  for (;;) {
    size_t bytes = 0;
    const int result = mpg123_read(mh, buffer.data(), buffer.size() * sizeof(int16_t), &bytes);
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(mh, &rate, &channels, &encoding);
      if (Format.Channels && (channels != Format.Channels || rate != Format.SampleRate)) break;
      Format.Channels = channels;
      Format.SampleRate = static_cast<int>(rate);
      continue;
    }
    const size_t samples = bytes / sizeof(int16_t);
    if (samples && Format.Channels) {
      if (!Output(buffer.data(), samples)) return false;
      decoded = true;
    }
    if (result == MPG123_NEED_MORE) {
      const size_t got = Input(input.data(), input.size());
      if (got == 0 || mpg123_feed(mh, input.data(), got) != MPG123_OK) break;
      continue;
    }
    if (result != MPG123_OK) break; // DONE or an error: stop
  }
  return Format.Channels > 0 && decoded;
}

bool DecodeMpeg(const uint8_t* Data, size_t Size, int64_t MaximumSamples, TDecodedPcm& Out) {
  Out = TDecodedPcm();
  size_t fed = 0;
  const auto input = [&](uint8_t* Buffer, size_t Count) {
    const size_t n = std::min(Count, Size - fed);
    if (n) std::memcpy(Buffer, Data + fed, n);
    fed += n;
    return n;
  };
  const auto output = [&](const int16_t* Samples, size_t Count) {
    if (static_cast<int64_t>(Out.Samples.size() + Count) > MaximumSamples) return false;
    Out.Samples.insert(Out.Samples.end(), Samples, Samples + Count);
    return true;
  };
  return DecodeMpegStream(input, output, Out) && !Out.Samples.empty();
}
