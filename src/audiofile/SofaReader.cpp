#include "audiofile/SofaReader.h"

#include <netcdf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "audiofile/AudioFileError.h"

namespace {
// An open netCDF file, closed when it goes.
class TNetCdf {
public:
  explicit TNetCdf(const std::string& FileName) : FFileName(FileName) {
    const int status = nc_open(FileName.c_str(), NC_NOWRITE, &FId);
    if (status != NC_NOERR)
      throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                            "\"" + FileName + "\" is no SOFA file: netCDF cannot open it (" +
                                nc_strerror(status) +
                                "). Check that it is a SOFA (netCDF-4) file and whole.");
  }
  ~TNetCdf() { nc_close(FId); }
  TNetCdf(const TNetCdf&) = delete;
  TNetCdf& operator=(const TNetCdf&) = delete;

  // A text attribute of Variable (NC_GLOBAL), or nothing.
  std::optional<std::string> Text(int Variable, const char* Name) const {
    nc_type type = 0;
    std::size_t length = 0;
    if (nc_inq_att(FId, Variable, Name, &type, &length) != NC_NOERR || type != NC_CHAR)
      return std::nullopt;
    std::string text(length, '\0');
    if (nc_get_att_text(FId, Variable, Name, text.data()) != NC_NOERR) return std::nullopt;
    while (!text.empty() && text.back() == '\0')
      text.pop_back();
    return text;
  }

  std::optional<int> Variable(const char* Name) const {
    int var = 0;
    if (nc_inq_varid(FId, Name, &var) != NC_NOERR) return std::nullopt;
    return var;
  }

  std::vector<int64_t> Shape(int Variable) const {
    int dims = 0;
    nc_inq_varndims(FId, Variable, &dims);
    std::vector<int> ids(static_cast<std::size_t>(dims));
    nc_inq_vardimid(FId, Variable, ids.data());
    std::vector<int64_t> shape;
    for (const int id : ids) {
      std::size_t length = 0;
      nc_inq_dimlen(FId, id, &length);
      shape.push_back(static_cast<int64_t>(length));
    }
    return shape;
  }

  void Check(int Status, const char* What) const {
    if (Status != NC_NOERR)
      throw EAudioFileError(TAudioFileErrorCode::afInvalidFile,
                            "\"" + FFileName + "\": its " + What + " cannot be read (" +
                                nc_strerror(Status) + "). Check that the SOFA file is whole.");
  }

  int Id() const { return FId; }

private:
  int FId = 0;
  std::string FFileName;
};

std::string Plural(int64_t Count, const std::string& Word) {
  return std::to_string(Count) + " " + Word + (Count == 1 ? "" : "s");
}

// Index, when given, within 0 ... Count - 1.
int64_t Chosen(const std::optional<int64_t>& Index, int64_t Count, const std::string& Word,
               const std::string& FileName) {
  const int64_t index = Index.value_or(0);
  if (index >= 0 && index < Count) return index;
  throw EAudioFileError(TAudioFileErrorCode::afUnsupportedFile,
                        "\"" + FileName + "\" has " + Plural(Count, Word) + " (" +
                            (Count == 1 ? "0" : "0 to " + std::to_string(Count - 1)) + "), no " +
                            Word + " " + std::to_string(index) + ": choose one with --" + Word +
                            ".");
}

[[noreturn]] void NotSofa(const std::string& FileName, const std::string& Why) {
  throw EAudioFileError(TAudioFileErrorCode::afUnsupportedFile,
                        "\"" + FileName +
                            "\" is a netCDF file but no SOFA file of impulse "
                            "responses: " +
                            Why + ".");
}
} // namespace

TSofaFile::~TSofaFile() {
  CloseQuietly();
}

const TAudioFileClass& TSofaFile::ClassType() {
  static const TAudioFileClass type{"TSofaFile", &TAudioFile::ClassType(),
                                    &CreateAudioFile<TSofaFile>};
  return type;
}

void TSofaFile::OpenWrite() {
  throw EAudioFileError(TAudioFileErrorCode::afUnsupported,
                        "SOFA files are not written as sound files: write \"" + FFileName +
                            "\" with convert IN.wav OUT.sofa.");
}

void TSofaFile::OpenRead() {
  Open(true);
}

void TSofaFile::OpenReadHeader() {
  Open(false);
}

void TSofaFile::Close() {
  FSamples.clear();
  FPosition = 0;
  FState = TAudioFileState::fsClosed;
}

bool TSofaFile::SeekToFrame(TFrame Frame) {
  if (FState != TAudioFileState::fsReading || Frame < 0 || Frame > FFrames) return false;
  FPosition = Frame * FChannels;
  return true;
}

void TSofaFile::ReadSamples(float* Samples, TFrame Count) {
  RequireState(TAudioFileState::fsReading, "ReadSamples");
  if (Count <= 0) return;
  const auto available = static_cast<TFrame>(FSamples.size()) - FPosition;
  const TFrame copied = std::clamp<TFrame>(available, 0, Count);
  std::copy_n(FSamples.begin() + FPosition, copied, Samples);
  std::fill(Samples + copied, Samples + Count, 0.0f);
  FPosition += copied;
}

void TSofaFile::Open(bool Samples) {
  if (FState != TAudioFileState::fsClosed) Close();
  const TNetCdf file(FFileName);
  const std::optional<std::string> conventions = file.Text(NC_GLOBAL, "Conventions");
  if (!conventions) NotSofa(FFileName, "it has no global attribute Conventions");
  if (*conventions != "SOFA")
    NotSofa(FFileName,
            "its global attribute Conventions is \"" + *conventions + "\", not \"SOFA\"");
  const std::string dataType = file.Text(NC_GLOBAL, "DataType").value_or("");
  if (dataType != "FIR" && dataType != "FIR-E")
    NotSofa(FFileName, "its DataType is \"" + dataType + "\", not FIR");
  const std::optional<int> ir = file.Variable("Data.IR");
  if (!ir) NotSofa(FFileName, "it has no variable Data.IR");
  const std::vector<int64_t> shape = file.Shape(*ir);
  if (shape.size() != 3 && shape.size() != 4)
    NotSofa(FFileName, "its Data.IR has " + std::to_string(shape.size()) +
                           " dimensions, not [M R N] or [M R N E]");
  const std::optional<int> rate = file.Variable("Data.SamplingRate");
  if (!rate) NotSofa(FFileName, "it has no variable Data.SamplingRate");

  TSofaLayout layout;
  layout.Conventions = file.Text(NC_GLOBAL, "SOFAConventions").value_or("?") + " " +
                       file.Text(NC_GLOBAL, "SOFAConventionsVersion").value_or("") + " (SOFA " +
                       file.Text(NC_GLOBAL, "Version").value_or("?") + ")";
  layout.Measurements = shape[0];
  layout.Receivers = shape[1];
  layout.Samples = shape[2];
  layout.Emitters = shape.size() == 4 ? shape[3] : 1;
  layout.Title = file.Text(NC_GLOBAL, "Title").value_or("");
  layout.Comment = file.Text(NC_GLOBAL, "Comment").value_or("");
  layout.Measurement =
      Chosen(FSelection.Measurement, layout.Measurements, "measurement", FFileName);
  layout.Emitter = Chosen(FSelection.Emitter, layout.Emitters, "emitter", FFileName);
  if (FSelection.Receiver)
    layout.Receiver = Chosen(FSelection.Receiver, layout.Receivers, "receiver", FFileName);

  double rateHz = 0;
  file.Check(nc_get_var1_double(file.Id(), *rate, std::vector<std::size_t>(4, 0).data(), &rateHz),
             "Data.SamplingRate");
  RequireReadableRate(rateHz, "SOFA");
  nc_type irType = 0;
  file.Check(nc_inq_vartype(file.Id(), *ir, &irType), "Data.IR");

  const int64_t first = layout.Receiver.value_or(0);
  const int64_t receivers = layout.Receiver ? 1 : layout.Receivers;
  // Each receiver's Data.Delay (samples, [I or M] R [E]); none: 0.
  std::vector<TFrame> delays(static_cast<std::size_t>(receivers), 0);
  if (const std::optional<int> delay = file.Variable("Data.Delay")) {
    const std::vector<int64_t> d = file.Shape(*delay);
    if (d.size() >= 2 && d[1] == layout.Receivers)
      for (int64_t r = 0; r < receivers; ++r) {
        std::vector<std::size_t> at{
            d[0] > layout.Measurement ? static_cast<std::size_t>(layout.Measurement) : 0,
            static_cast<std::size_t>(first + r), 0};
        if (d.size() == 3 && d[2] == layout.Emitters)
          at[2] = static_cast<std::size_t>(layout.Emitter);
        double value = 0;
        file.Check(nc_get_var1_double(file.Id(), *delay, at.data(), &value), "Data.Delay");
        delays[static_cast<std::size_t>(r)] = std::max<TFrame>(std::llround(value), 0);
      }
  }
  const TFrame longest = *std::max_element(delays.begin(), delays.end());

  FLayout = layout;
  FRate = rateHz;
  FBits = irType == NC_FLOAT ? 32 : 64;
  FChannels = static_cast<int32_t>(receivers);
  FFrames = layout.Samples + longest;
  FDeclaredFrames = FFrames;
  FSamples.clear();
  FPosition = 0;
  if (Samples) {
    const std::size_t n = static_cast<std::size_t>(layout.Samples);
    std::vector<float> block(static_cast<std::size_t>(receivers) * n);
    std::vector<std::size_t> start{static_cast<std::size_t>(layout.Measurement),
                                   static_cast<std::size_t>(first), 0,
                                   static_cast<std::size_t>(layout.Emitter)};
    std::vector<std::size_t> count{1, static_cast<std::size_t>(receivers), n, 1};
    file.Check(nc_get_vara_float(file.Id(), *ir, start.data(), count.data(), block.data()),
               "Data.IR");
    FSamples.assign(static_cast<std::size_t>(FFrames) * static_cast<std::size_t>(receivers), 0.0f);
    for (std::size_t r = 0; r < static_cast<std::size_t>(receivers); ++r)
      for (std::size_t k = 0; k < n; ++k)
        FSamples[(k + static_cast<std::size_t>(delays[r])) * static_cast<std::size_t>(receivers) +
                 r] = block[r * n + k];
  }
  FState = TAudioFileState::fsReading;
}

bool HasSofaExtension(const std::string& FileName) {
  std::string extension = std::filesystem::path(FileName).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".sofa";
}

bool IsSofaCandidate(const std::string& FileName, const std::string& Start) {
  if (HasSofaExtension(FileName)) return true;
  return Start.compare(0, 8, "\x89HDF\r\n\x1a\n") == 0 || Start.compare(0, 3, "CDF") == 0;
}
