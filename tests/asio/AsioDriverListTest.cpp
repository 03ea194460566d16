// Discovery over the registered backends, driver creation and the adapter.
#include "asio/AsioDriverList.h"
#include "asio/Diagnostics.h"

#include <cstddef>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asio/AsioDriverBackends.h"
#include "asio/drivers/SimulatedLoopback.h"

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Return;

namespace {
TAsioDriverBackend Listing(std::string Name, int32_t Order, std::vector<std::string> Entries) {
  TAsioDriverBackend backend;
  backend.Name = Name;
  backend.Order = Order;
  backend.ListEntries = [Name, Entries](TAsioDriverList& List) {
    for (const std::string& entry : Entries)
      List.push_back({TGuid{1, 2, 3, {}}, entry, Name + ":" + entry});
  };
  return backend;
}

std::vector<std::string> Names(const TAsioDriverList& List) {
  std::vector<std::string> names;
  for (const TAsioDriverEntry& entry : List)
    names.push_back(entry.Name);
  return names;
}

class TMockDriver : public IASIODriver {
public:
  explicit TMockDriver(bool* Freed) : FFreed(Freed) {}
  ~TMockDriver() override { *FFreed = true; }
  MOCK_METHOD(ASIOBool, init, (void*), (override));
  MOCK_METHOD(void, getDriverName, (char*), (override));
  MOCK_METHOD(int32_t, getDriverVersion, (), (override));
  MOCK_METHOD(void, getErrorMessage, (char*), (override));
  MOCK_METHOD(ASIOError, start, (), (override));
  MOCK_METHOD(ASIOError, stop, (), (override));
  MOCK_METHOD(ASIOError, getChannels, (int32_t*, int32_t*), (override));
  MOCK_METHOD(ASIOError, getLatencies, (int32_t*, int32_t*), (override));
  MOCK_METHOD(ASIOError, getBufferSize, (int32_t*, int32_t*, int32_t*, int32_t*), (override));
  MOCK_METHOD(ASIOError, canSampleRate, (ASIOSampleRate), (override));
  MOCK_METHOD(ASIOError, getSampleRate, (ASIOSampleRate*), (override));
  MOCK_METHOD(ASIOError, setSampleRate, (ASIOSampleRate), (override));
  MOCK_METHOD(ASIOError, getClockSources, (ASIOClockSource*, int32_t*), (override));
  MOCK_METHOD(ASIOError, setClockSource, (int32_t), (override));
  MOCK_METHOD(ASIOError, getSamplePosition, (ASIOSamples*, ASIOTimeStamp*), (override));
  MOCK_METHOD(ASIOError, getChannelInfo, (ASIOChannelInfo*), (override));
  MOCK_METHOD(ASIOError, createBuffers, (ASIOBufferInfo*, int32_t, int32_t, ASIOCallbacks*),
              (override));
  MOCK_METHOD(ASIOError, disposeBuffers, (), (override));
  MOCK_METHOD(ASIOError, controlPanel, (), (override));
  MOCK_METHOD(ASIOError, future, (int32_t, void*), (override));
  MOCK_METHOD(ASIOError, outputReady, (), (override));

private:
  bool* FFreed;
};
} // namespace

TEST(AsioDriverList, SimulatedLoopbackIsListedFirstAmongTheCompiledBackends) {
  TAsioDriverList list;
  list.push_back({}); // emptied first
  ListAsioDrivers(list);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].Name, "Simulated Loopback");
  EXPECT_EQ(list[0].ClassId, kSimulatedLoopbackClassId);
  EXPECT_EQ(list[0].ServerPath, "simulated:loopback");
  std::shared_ptr<IASIODriverAdapter> adapter;
  ASSERT_TRUE(CreateDriverAdapter(list[0], adapter));
  EXPECT_EQ(adapter->ClassId(), kSimulatedLoopbackClassId);
  EXPECT_EQ(adapter->init(nullptr), ASIOTrue);
  char name[kAsioNameSize];
  adapter->getDriverName(name);
  EXPECT_STREQ(name, "Simulated Loopback");
}

TEST(AsioDriverList, BackendsInOrderUnusableOnesLeftOut) {
  TAsioDriverBackend unavailable = Listing("absent", 1, {"Absent"});
  unavailable.Available = [] { return false; };
  TAsioDriverBackend failing = Listing("failing", 2, {});
  failing.ListEntries = [](TAsioDriverList& List) {
    List.push_back({TGuid{}, "Half listed", "failing:x"});
    throw std::runtime_error("no server");
  };
  TAsioDriverBackend throwingProbe = Listing("probe", 2, {"Probe"});
  throwingProbe.Available = []() -> bool { throw std::runtime_error("no library"); };
  TScopedAsioDriverBackends scope({Listing("zeta", 5, {"Z1", "Z2"}), unavailable, failing,
                                   Listing("alpha", 5, {"A1"}), throwingProbe,
                                   Listing("first", 0, {"F"})});
  TAsioDriverList list;
  ClearDiagnostics();
  std::vector<std::string> problems;
  ListAsioDrivers(list, &problems);
  EXPECT_THAT(Names(list), ElementsAre("F", "A1", "Z1", "Z2"));
  // What a front end shows of it: each failing backend's own message.
  EXPECT_THAT(problems, ElementsAre("no server", "no library"));
  // Unavailable is no fault; a failure is kept, with the backend's name.
  std::vector<std::string> kept;
  for (const TDiagnostic& d : RecentDiagnostics())
    kept.push_back(d.Where + ": " + d.What);
  EXPECT_THAT(kept, ElementsAre("discovery: failing: no server", "discovery: probe: no library"));
}

TEST(AsioDriverList, ScopedBackendsRestoreTheRegistry) {
  {
    TScopedAsioDriverBackends scope({Listing("only", 0, {"Only"})});
    TAsioDriverList list;
    ListAsioDrivers(list);
    EXPECT_THAT(Names(list), ElementsAre("Only"));
  }
  TAsioDriverList list;
  ListAsioDrivers(list);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].Name, "Simulated Loopback");
}

TEST(AsioDriverList, TheInstalledTableIsKeptInOrderAndNamesAreUnique) {
  TScopedAsioDriverBackends scope({Listing("one", 0, {"Old"})});
  SetAsioDriverBackends({Listing("two", 1, {"Two"}), Listing("one", 0, {"One"})});
  TAsioDriverList list;
  ListAsioDrivers(list);
  EXPECT_THAT(Names(list), ElementsAre("One", "Two"));
  EXPECT_THROW(SetAsioDriverBackends({Listing("same", 0, {"A"}), Listing("same", 1, {"B"})}),
               std::invalid_argument);
  EXPECT_THROW(TScopedAsioDriverBackends({Listing("x", 0, {}), Listing("x", 0, {})}),
               std::invalid_argument);
  ListAsioDrivers(list);
  EXPECT_THAT(Names(list), ElementsAre("One", "Two"));
}

TEST(AsioDriverList, LongTextsAreCutTo511Bytes) {
  const std::string accented = std::string(510, 'a') + "\xC3\xA9"; // 512 bytes, é last
  TScopedAsioDriverBackends scope(
      {Listing("long", 0, {std::string(600, 'n'), accented, std::string(511, 'm')})});
  TAsioDriverList list;
  ListAsioDrivers(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Name, std::string(511, 'n'));
  EXPECT_EQ(list[0].ServerPath.size(), 511u);
  EXPECT_EQ(list[1].Name, std::string(510, 'a')); // no half character
  EXPECT_EQ(list[2].Name, std::string(511, 'm'));
}

TEST(AsioDriverList, TwoEntriesMayShareAClassId) {
  TScopedAsioDriverBackends scope({Listing("same", 0, {"One", "Two"})});
  TAsioDriverList list;
  ListAsioDrivers(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].ClassId, list[1].ClassId);
  EXPECT_NE(list[0].Name, list[1].Name);
}

TEST(CreateDriverAdapter, FailsWithoutABackendThatCreates) {
  TAsioDriverBackend none = Listing("none", 0, {"N"});
  none.CreateDriver = [](const TAsioDriverEntry&) { return std::unique_ptr<IASIODriver>(); };
  TAsioDriverBackend throwing = Listing("throwing", 0, {"T"});
  throwing.CreateDriver = [](const TAsioDriverEntry&) -> std::unique_ptr<IASIODriver> {
    throw std::runtime_error("cannot");
  };
  TScopedAsioDriverBackends scope({none, throwing, Listing("silent", 0, {"S"})});
  for (const char* path : {"none:N", "throwing:T", "silent:S", "unknown:U", "no colon", ""}) {
    bool freed = false;
    // A previous adapter in the out argument is dropped, not kept.
    std::shared_ptr<IASIODriverAdapter> adapter =
        std::make_shared<TASIODriverAdapter>(TGuid{}, std::make_unique<TMockDriver>(&freed));
    EXPECT_FALSE(CreateDriverAdapter({TGuid{}, "x", path}, adapter)) << path;
    EXPECT_EQ(adapter, nullptr) << path;
    EXPECT_TRUE(freed) << path;
  }
}

TEST(CreateDriverAdapter, AdapterForwardsEveryOperationAndFreesTheDriver) {
  bool freed = false;
  TMockDriver* mock = nullptr;
  TAsioDriverBackend backend = Listing("mock", 0, {"M"});
  backend.CreateDriver = [&](const TAsioDriverEntry& entry) -> std::unique_ptr<IASIODriver> {
    EXPECT_EQ(entry.Name, "M");
    auto driver = std::make_unique<TMockDriver>(&freed);
    mock = driver.get();
    return driver;
  };
  TScopedAsioDriverBackends scope({backend});
  std::shared_ptr<IASIODriverAdapter> adapter;
  const TGuid id{0xDEADBEEF, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  ASSERT_TRUE(CreateDriverAdapter({id, "M", "mock:M"}, adapter));
  ASSERT_NE(mock, nullptr);
  EXPECT_EQ(adapter->ClassId(), id);

  int handle, a, b, c, d;
  char text[kAsioErrorMessageSize];
  double rate;
  ASIOClockSource clocks[2];
  ASIOSamples position;
  ASIOTimeStamp stamp;
  ASIOChannelInfo info;
  ASIOBufferInfo infos[3];
  ASIOCallbacks callbacks;
  EXPECT_CALL(*mock, init(&handle)).WillOnce(Return(ASIOFalse));
  EXPECT_CALL(*mock, getDriverName(text));
  EXPECT_CALL(*mock, getDriverVersion()).WillOnce(Return(42));
  EXPECT_CALL(*mock, getErrorMessage(text));
  EXPECT_CALL(*mock, start()).WillOnce(Return(ASE_HWMalfunction));
  EXPECT_CALL(*mock, stop()).WillOnce(Return(-1));
  EXPECT_CALL(*mock, getChannels(&a, &b)).WillOnce(Return(-2));
  EXPECT_CALL(*mock, getLatencies(&c, &d)).WillOnce(Return(-3));
  EXPECT_CALL(*mock, getBufferSize(&a, &b, &c, &d)).WillOnce(Return(-4));
  EXPECT_CALL(*mock, canSampleRate(96000.5)).WillOnce(Return(ASE_NoClock));
  EXPECT_CALL(*mock, getSampleRate(&rate)).WillOnce(Return(-5));
  EXPECT_CALL(*mock, setSampleRate(-1.0)).WillOnce(Return(-6));
  EXPECT_CALL(*mock, getClockSources(clocks, &a)).WillOnce(Return(-7));
  EXPECT_CALL(*mock, setClockSource(9)).WillOnce(Return(-8));
  EXPECT_CALL(*mock, getSamplePosition(&position, &stamp)).WillOnce(Return(ASE_SPNotAdvancing));
  EXPECT_CALL(*mock, getChannelInfo(&info)).WillOnce(Return(-9));
  EXPECT_CALL(*mock, createBuffers(infos, 3, 512, &callbacks)).WillOnce(Return(ASE_NoMemory));
  EXPECT_CALL(*mock, disposeBuffers()).WillOnce(Return(-10));
  EXPECT_CALL(*mock, controlPanel()).WillOnce(Return(-11));
  EXPECT_CALL(*mock, future(kAsioCanTimeCode, &d)).WillOnce(Return(ASE_SUCCESS));
  EXPECT_CALL(*mock, outputReady()).WillOnce(Return(-12));

  EXPECT_EQ(adapter->init(&handle), ASIOFalse);
  adapter->getDriverName(text);
  EXPECT_EQ(adapter->getDriverVersion(), 42);
  adapter->getErrorMessage(text);
  EXPECT_EQ(adapter->start(), ASE_HWMalfunction);
  EXPECT_EQ(adapter->stop(), -1);
  EXPECT_EQ(adapter->getChannels(&a, &b), -2);
  EXPECT_EQ(adapter->getLatencies(&c, &d), -3);
  EXPECT_EQ(adapter->getBufferSize(&a, &b, &c, &d), -4);
  EXPECT_EQ(adapter->canSampleRate(96000.5), ASE_NoClock);
  EXPECT_EQ(adapter->getSampleRate(&rate), -5);
  EXPECT_EQ(adapter->setSampleRate(-1.0), -6);
  EXPECT_EQ(adapter->getClockSources(clocks, &a), -7);
  EXPECT_EQ(adapter->setClockSource(9), -8);
  EXPECT_EQ(adapter->getSamplePosition(&position, &stamp), ASE_SPNotAdvancing);
  EXPECT_EQ(adapter->getChannelInfo(&info), -9);
  EXPECT_EQ(adapter->createBuffers(infos, 3, 512, &callbacks), ASE_NoMemory);
  EXPECT_EQ(adapter->disposeBuffers(), -10);
  EXPECT_EQ(adapter->controlPanel(), -11);
  EXPECT_EQ(adapter->future(kAsioCanTimeCode, &d), ASE_SUCCESS);
  EXPECT_EQ(adapter->outputReady(), -12);

  // The driver goes with the last reference.
  std::shared_ptr<IASIODriverAdapter> second = adapter;
  adapter.reset();
  EXPECT_FALSE(freed);
  second.reset();
  EXPECT_TRUE(freed);
}

TEST(AsioRecords, SixtyFourBitCountsInTwoHalves) {
  struct TCase {
    int64_t Value;
    uint32_t Hi, Lo;
  };
  const TCase cases[] = {{0, 0, 0},
                         {1, 0, 1},
                         {0xFFFFFFFFll, 0, 0xFFFFFFFFu},
                         {0x100000000ll, 1, 0},
                         {(int64_t{0x12345678} << 32) | 0x9ABCDEF0, 0x12345678, 0x9ABCDEF0},
                         {-1, 0xFFFFFFFFu, 0xFFFFFFFFu},
                         {INT64_MIN, 0x80000000u, 0}};
  for (const TCase& c : cases) {
    const ASIOSamples samples = Int64ToSamples(c.Value);
    EXPECT_EQ(samples.hi, c.Hi) << c.Value;
    EXPECT_EQ(samples.lo, c.Lo) << c.Value;
    EXPECT_EQ(SamplesToInt64(samples), c.Value);
    EXPECT_EQ(TimeStampToInt64(Int64ToTimeStamp(c.Value)), c.Value);
  }
  // Layouts the interface fixes.
  EXPECT_EQ(sizeof(ASIOTime), 148u);
  EXPECT_EQ(offsetof(ASIOTime, timeInfo), 16u);
  EXPECT_EQ(offsetof(ASIOTime, timeCode), 64u);
  EXPECT_EQ(offsetof(ASIOSamples, hi), 0u);
  EXPECT_EQ(sizeof(ASIOChannelInfo), 52u);
  EXPECT_EQ(sizeof(ASIOBufferInfo), 8 + 2 * sizeof(void*));
}

TEST(Guid, TextForm) {
  const TGuid id{0x5A2E7A10, 0x7C3B, 0x4D2E, {0x9A, 0x51, 0x3F, 0x6B, 0x2C, 0x1D, 0x0E, 0x01}};
  EXPECT_EQ(GuidToString(id), "{5A2E7A10-7C3B-4D2E-9A51-3F6B2C1D0E01}");
  EXPECT_EQ(StringToGuid("{5a2e7a10-7c3b-4d2e-9a51-3f6b2c1d0e01}"), id);
  for (const char* bad :
       {"", "5A2E7A10-7C3B-4D2E-9A51-3F6B2C1D0E01", "{5A2E7A10-7C3B-4D2E-9A51-3F6B2C1D0E0G}",
        "{5A2E7A10+7C3B-4D2E-9A51-3F6B2C1D0E01}"})
    EXPECT_FALSE(StringToGuid(bad).has_value()) << bad;
}
