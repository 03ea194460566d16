#include "audiofile/SofaFile.h"

#include <netcdf.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "audiofile/AtomicFile.h"
#include "audiofile/AudioFileError.h"

namespace {
constexpr const char* kNotGiven = "not given: it was not measured, so it is left at zero";

// netCDF's failure as ours, naming the file and what was being done.
void Check(int Status, const std::string& FileName, const char* What) {
  if (Status != NC_NOERR)
    throw EAudioFileError(TAudioFileErrorCode::afWriteFailed,
                          "Cannot write the SOFA file \"" + FileName + "\" (" + What + "): " +
                              nc_strerror(Status) + ". Check the folder's space and permissions.");
}

// "2027-01-04 00:12:50", UTC, as SOFA's dates are written.
std::string NowText() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

class TSofaWriter {
public:
  TSofaWriter(int Id, std::string FileName) : FId(Id), FFileName(std::move(FileName)) {}

  void Attribute(int Variable, const char* Name, const std::string& Text) {
    Check(nc_put_att_text(FId, Variable, Name, Text.size(), Text.c_str()), FFileName, Name);
  }
  void Global(const char* Name, const std::string& Text) { Attribute(NC_GLOBAL, Name, Text); }

  int Dimension(const char* Name, int64_t Size) {
    int dim = 0;
    Check(nc_def_dim(FId, Name, static_cast<std::size_t>(Size), &dim), FFileName, Name);
    return dim;
  }

  int Variable(const char* Name, std::vector<int> Dimensions, nc_type Type = NC_DOUBLE) {
    int var = 0;
    Check(nc_def_var(FId, Name, Type, static_cast<int>(Dimensions.size()), Dimensions.data(), &var),
          FFileName, Name);
    return var;
  }

  // A cartesian position or direction in metres, zero, with its comment.
  int Position(const char* Name, std::vector<int> Dimensions, bool Comment = true) {
    const int var = Variable(Name, std::move(Dimensions));
    Attribute(var, "Type", "cartesian");
    Attribute(var, "Units", "metre");
    if (Comment) Attribute(var, "Comment", kNotGiven);
    FZeroed.push_back(var);
    return var;
  }

  // The position variables filled with zeros (netCDF-4's fill value is not).
  void ZeroPositions() {
    for (const int var : FZeroed) {
      int dims = 0;
      Check(nc_inq_varndims(FId, var, &dims), FFileName, "position");
      std::vector<int> ids(static_cast<std::size_t>(dims));
      Check(nc_inq_vardimid(FId, var, ids.data()), FFileName, "position");
      std::size_t count = 1;
      for (const int id : ids) {
        std::size_t length = 0;
        Check(nc_inq_dimlen(FId, id, &length), FFileName, "position");
        count *= length;
      }
      const std::vector<double> zeros(count, 0.0);
      Check(nc_put_var_double(FId, var, zeros.data()), FFileName, "position");
    }
  }

  int Id() const { return FId; }
  const std::string& FileName() const { return FFileName; }

private:
  int FId;
  std::string FFileName;
  std::vector<int> FZeroed;
};

void RequireShape(const TSofaResponses& R, const std::string& FileName) {
  const auto refuse = [&](const std::string& Why) {
    throw EAudioFileError(TAudioFileErrorCode::afCannotWrite,
                          "Cannot write the SOFA file \"" + FileName + "\": " + Why + ".");
  };
  if (R.Convention != TSofaConvention::scGeneralFIR &&
      R.Convention != TSofaConvention::scSingleRoomMIMOSRIR)
    refuse(std::string("it is written as GeneralFIR or SingleRoomMIMOSRIR, not ") +
           SofaConventionName(R.Convention));
  if (!(R.Rate > 0)) refuse("the sample rate is not positive");
  if (R.Measurements < 1 || R.Receivers < 1 || R.Samples < 1 || R.Emitters < 1)
    refuse("it would hold no response (every dimension needs one or more)");
  if (static_cast<int64_t>(R.IR.size()) != R.Measurements * R.Receivers * R.Samples * R.Emitters)
    refuse("the responses hold " + std::to_string(R.IR.size()) + " values, not the " +
           std::to_string(R.Measurements * R.Receivers * R.Samples * R.Emitters) +
           " their shape says");
  if (R.Convention != TSofaConvention::scSingleRoomMIMOSRIR && R.Emitters != 1)
    refuse(std::string(SofaConventionName(R.Convention)) +
           " holds one emitter: write several as SingleRoomMIMOSRIR");
}

void WriteGlobals(TSofaWriter& W, const TSofaResponses& R) {
  const std::string now = NowText();
  const bool mimo = R.Convention == TSofaConvention::scSingleRoomMIMOSRIR;
  W.Global("Conventions", "SOFA");
  W.Global("Version", "2.1");
  W.Global("SOFAConventions", SofaConventionName(R.Convention));
  W.Global("SOFAConventionsVersion", "1.0");
  W.Global("APIName", "Zezavo");
  W.Global("APIVersion", "0.1");
  W.Global("ApplicationName", "Zezavo");
  W.Global("ApplicationVersion", "0.1");
  W.Global("AuthorContact", "");
  W.Global("Organization", "");
  W.Global("License", "No license provided, ask the author for permission");
  W.Global("DataType", "FIR");
  W.Global("RoomType", R.RoomType);
  W.Global("DateCreated", now);
  W.Global("DateModified", now);
  W.Global("Title", R.Title);
  W.Global("Comment", R.Comment.empty() ? std::string("Positions not given (all zero).")
                                        : R.Comment + "\nPositions not given (all zero).");
  if (mimo) W.Global("DatabaseName", R.DatabaseName.empty() ? R.Title : R.DatabaseName);
}

void WriteContent(TSofaWriter& W, const TSofaResponses& R) {
  const bool mimo = R.Convention == TSofaConvention::scSingleRoomMIMOSRIR;
  WriteGlobals(W, R);
  const int i = W.Dimension("I", 1), c = W.Dimension("C", 3), m = W.Dimension("M", R.Measurements),
            r = W.Dimension("R", R.Receivers), e = W.Dimension("E", R.Emitters),
            n = W.Dimension("N", R.Samples);
  W.Position("ListenerPosition", {i, c});
  W.Position("ReceiverPosition", {r, c});
  W.Position("SourcePosition", {i, c});
  W.Position("EmitterPosition", {e, c});
  if (mimo)
    for (const char* name : {"ListenerView", "ListenerUp", "SourceView", "SourceUp"})
      W.Position(name, {i, c});
  const int ir =
      W.Variable("Data.IR", mimo ? std::vector<int>{m, r, n, e} : std::vector<int>{m, r, n});
  const int rate = W.Variable("Data.SamplingRate", {i});
  W.Attribute(rate, "Units", "hertz");
  const int delay =
      W.Variable("Data.Delay", mimo ? std::vector<int>{i, r, e} : std::vector<int>{i, r});
  Check(nc_enddef(W.Id()), W.FileName(), "the header");

  W.ZeroPositions();
  // The emitter runs fastest in both shapes ([M R N] is [M R N 1]).
  Check(nc_put_var_float(W.Id(), ir, R.IR.data()), W.FileName(), "Data.IR");
  Check(nc_put_var_double(W.Id(), rate, &R.Rate), W.FileName(), "Data.SamplingRate");
  const std::vector<double> zeros(static_cast<std::size_t>(R.Receivers * R.Emitters), 0.0);
  Check(nc_put_var_double(W.Id(), delay, zeros.data()), W.FileName(), "Data.Delay");
}
} // namespace

const char* SofaConventionName(TSofaConvention Convention) {
  switch (Convention) {
  case TSofaConvention::scGeneralFIR:
    return "GeneralFIR";
  case TSofaConvention::scSingleRoomSRIR:
    return "SingleRoomSRIR";
  case TSofaConvention::scSingleRoomMIMOSRIR:
    return "SingleRoomMIMOSRIR";
  case TSofaConvention::scSimpleFreeFieldHRIR:
    return "SimpleFreeFieldHRIR";
  }
  return "GeneralFIR";
}

void WriteSofaFile(const std::string& FileName, const TSofaResponses& Responses) {
  RequireShape(Responses, FileName);
  TAtomicFile file(FileName);
  int id = 0;
  Check(nc_create(file.TemporaryName().c_str(), NC_NETCDF4 | NC_CLOBBER, &id), FileName,
        "creating it");
  TSofaWriter writer(id, FileName);
  try {
    WriteContent(writer, Responses);
  } catch (...) {
    nc_close(id);
    throw;
  }
  Check(nc_close(id), FileName, "closing it");
  file.Commit();
}
