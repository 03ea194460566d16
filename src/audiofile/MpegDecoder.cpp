#include "audiofile/MpegDecoder.h"

#include <memory>
#include <mutex>

#include <mpg123.h>

namespace {
struct TMpg123Deleter {
  void operator()(mpg123_handle* Handle) const { mpg123_delete(Handle); }
};
} // namespace

bool DecodeMpeg(const uint8_t* Data, size_t Size, int64_t MaximumSamples, TDecodedPcm& Out) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { mpg123_init(); });
  Out = TDecodedPcm();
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
  if (Size && mpg123_feed(mh, Data, Size) != MPG123_OK) return false;

  std::vector<int16_t> buffer(16 * 1152);
  for (;;) {
    size_t bytes = 0;
    const int result = mpg123_read(mh, buffer.data(), buffer.size() * sizeof(int16_t), &bytes);
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(mh, &rate, &channels, &encoding);
      if (Out.Channels && (channels != Out.Channels || rate != Out.SampleRate)) break;
      Out.Channels = channels;
      Out.SampleRate = static_cast<int>(rate);
      continue;
    }
    const size_t samples = bytes / sizeof(int16_t);
    if (samples && Out.Channels) {
      if (static_cast<int64_t>(Out.Samples.size() + samples) > MaximumSamples) return false;
      Out.Samples.insert(Out.Samples.end(), buffer.begin(), buffer.begin() + samples);
    }
    if (result != MPG123_OK) break; // NEED_MORE: all input used; DONE or an error: stop
  }
  return Out.Channels > 0 && !Out.Samples.empty();
}
