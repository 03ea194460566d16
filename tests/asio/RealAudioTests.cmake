# Tests against real audio servers: each test process starts its own private
# JACK server (dummy backend) and ends it (JackTestServer.h); jconvolver
# serves as a device under test. They measure through the engine, so they
# link the measurement. FFTW and libsndfile are oracles here only.
# JACK allows few servers per machine, so these tests hold a lock; and the
# dummy backend keeps real time, so they run alone: a machine busy with other
# tests makes it miss cycles (xruns), which the tests rightly refuse.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZEZAVO_TEST_FFTW REQUIRED IMPORTED_TARGET fftw3)
pkg_check_modules(ZEZAVO_TEST_SNDFILE REQUIRED IMPORTED_TARGET sndfile)

function(zezavo_jack_test name)
  add_executable(${name} ${ARGN})
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/DriversTestMain.cpp)
  target_link_libraries(${name} PRIVATE zezavo_measurement GTest::gtest GTest::gmock
    PkgConfig::ZEZAVO_TEST_FFTW PkgConfig::ZEZAVO_TEST_SNDFILE)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)
  zezavo_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES RESOURCE_LOCK zezavo_jackd RUN_SERIAL TRUE
    ENVIRONMENT "ZEZAVO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

zezavo_jack_test(test_jack JackDriverTest.cpp JackMeasurementTest.cpp RoundTripLatencyTest.cpp)
zezavo_jack_test(test_portaudio PortAudioTest.cpp)
# Its own process: it replaces operator new and interposes pthread_mutex_lock.
zezavo_jack_test(test_real_audio_realtime RealAudioRealtimeTest.cpp)
target_link_libraries(test_real_audio_realtime PRIVATE ${CMAKE_DL_LIBS})
