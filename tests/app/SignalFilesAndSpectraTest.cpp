// The window's file excitation, read with our WAV reader, against what
// libsndfile reads from the same file; and the magnitude views' spectra
// against FFTW.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>
#include <complex>

#include "FftwSpectrum.h"
#include "WindowRig.h"
#include "WindowTests.h"
#include "chart/widgets/AudioChartWidget.h"
#include "measurement/LoopbackTestHost.h"
#include "measurement/SignalFile.h"
#include "signal/RandomGenerator.h"
#include "support/SndfileOracle.h"

namespace {
std::vector<float> Interleave(const std::vector<std::vector<float>>& Channels) {
  std::vector<float> frames;
  for (std::size_t i = 0; i < Channels[0].size(); ++i)
    for (const auto& channel : Channels)
      frames.push_back(channel[i]);
  return frames;
}

std::vector<float> Noise(std::size_t Count, float Scale) {
  std::vector<float> samples(Count);
  for (float& sample : samples)
    sample = Scale * (2.0f * static_cast<float>(RandomUniform()) - 1.0f);
  return samples;
}
} // namespace

class TSignalFilesAndSpectraTest : public QObject {
  Q_OBJECT

private slots:
  void fileExcitationIsTheFirstChannel_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rate");
    QTest::newRow("mono float") << 1 << int(SF_FORMAT_FLOAT) << 44100;
    QTest::newRow("stereo 16 bit") << 2 << int(SF_FORMAT_PCM_16) << 48000;
    // The file's rate is ignored.
    QTest::newRow("three channels 24 bit at 8 kHz") << 3 << int(SF_FORMAT_PCM_24) << 8000;
  }
  void fileExcitationIsTheFirstChannel() {
    QFETCH(int, channels);
    QFETCH(int, format);
    QFETCH(int, rate);
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    std::vector<std::vector<float>> data;
    for (int c = 0; c < channels; ++c)
      data.push_back(Noise(3000, 0.9f / static_cast<float>(c + 1)));
    const QString path = rig.InFolder("excitation.wav");
    QVERIFY(WriteWithSndfile(path.toStdString(), Interleave(data), channels, rate, format));
    // What the file holds, as libsndfile reads it: integers scaled as WAV
    // readers here scale them (full scale 2^(bits-1) - 1), floats as they are.
    std::vector<float> expected;
    {
      SF_INFO info{};
      SNDFILE* file = sf_open(path.toStdString().c_str(), SFM_READ, &info);
      QVERIFY(file);
      QCOMPARE(info.frames, sf_count_t{3000});
      std::vector<int> ints(static_cast<std::size_t>(info.frames * channels));
      std::vector<float> floats(ints.size());
      if (format == SF_FORMAT_FLOAT)
        sf_readf_float(file, floats.data(), info.frames);
      else
        sf_readf_int(file, ints.data(), info.frames);
      sf_close(file);
      const int bits = format == SF_FORMAT_PCM_16 ? 16 : 24;
      for (std::size_t i = 0; i < ints.size(); i += static_cast<std::size_t>(channels))
        expected.push_back(
            format == SF_FORMAT_FLOAT
                ? floats[i]
                : static_cast<float>((ints[i] >> (32 - bits)) / ((1 << (bits - 1)) - 1.0)));
    }

    rig.Find<QComboBox>("CBType")->setCurrentIndex(4);
    rig.Type("EdExFile", path);
    QVERIFY2(rig.Errors.isEmpty(), qPrintable(rig.Errors.join("; ")));
    QCOMPARE(window.SweepTime().MaximumTime(), 3000u);
    const TSingleArray& excitation = window.SweepTime().Channels().Items(0).ChannelData;
    for (std::size_t i = 0; i < 3000; ++i)
      QVERIFY2(
          std::fabs(excitation[i] - expected[i]) <= 1e-7f,
          qPrintable(
              QStringLiteral("sample %1: %2, not %3").arg(i).arg(excitation[i]).arg(expected[i])));
    QCOMPARE(window.ACSweep().TimeUpper(), 3000u);
  }

  void fileLongerThanAllowedIsRefused() {
    QTemporaryDir folder;
    const std::string path = folder.filePath("long.wav").toStdString();
    QVERIFY(WriteWithSndfile(path, std::vector<float>(100, 0.25f), 1));
    QCOMPARE(ReadFirstChannel(path, 100).size(), std::size_t{100});
    try {
      ReadFirstChannel(path, 99);
      QFAIL("a file of 100 frames was read as at most 99");
    } catch (const std::runtime_error& error) {
      QVERIFY2(QString(error.what()).contains("100 sample frames, more than the 99"), error.what());
    }
  }

  // The noise floor is scaled by 1/N, the impulse response is not.
  void magnitudeViewsAgainstFftw_data() {
    QTest::addColumn<bool>("noise");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("length");
    QTest::addColumn<uint>("fftSize");
    QTest::newRow("noise floor constant 0.5") << true << "half" << 4096 << 4096u;
    QTest::newRow("noise floor random, padded") << true << "random" << 3000 << 4096u;
    QTest::newRow("impulse response random, padded") << false << "random" << 1000 << 1024u;
    QTest::newRow("impulse response of one sample") << false << "random" << 1 << 1u;
    QTest::newRow("impulse response of 2^17") << false << "random" << 131072 << 131072u;
  }
  void magnitudeViewsAgainstFftw() {
    QFETCH(bool, noise);
    QFETCH(QString, signal);
    QFETCH(int, length);
    QFETCH(uint, fftSize);
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    TTimeDomain& time = noise ? window.NoiseFloorTime() : window.IRTime();
    TFrequencyDomain& frequency = noise ? window.NoiseFloorFreq() : window.IRFreq();
    IWindowChart& chart = noise ? window.ACNF() : window.ACIR();
    const std::vector<float> samples =
        signal == "half" ? std::vector<float>(static_cast<std::size_t>(length), 0.5f)
                         : Noise(static_cast<std::size_t>(length), 0.8f);
    time.SetMaximumTime(static_cast<TFrame>(length));
    std::copy(samples.begin(), samples.end(), time.Channels().Items(0).ChannelData.begin());

    rig.Find<QTabWidget>("PC")->setCurrentWidget(chart.Widget()->parentWidget());
    QTest::mouseClick(rig.Find<QRadioButton>(noise ? "RbNFMagnitude" : "RBIRMagnitude"),
                      Qt::LeftButton, Qt::NoModifier, QPoint(4, 6));
    QVERIFY2(rig.Errors.isEmpty(), qPrintable(rig.Errors.join("; ")));
    QCOMPARE(int(chart.View()), int(TChartView::cvMagnitude));
    QCOMPARE(frequency.FFTSize(), fftSize);

    std::vector<float> block(fftSize, 0.0f);
    std::copy(samples.begin(), samples.end(), block.begin());
    std::vector<double> expected = FftwMagnitudes(block);
    if (noise)
      for (double& m : expected)
        m /= fftSize;
    const TDoubleArray& magnitude = frequency.Channels().Items(0).Magnitude;
    QCOMPARE(magnitude.size(), expected.size());
    const double largest = *std::max_element(expected.begin(), expected.end());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const double linear = std::pow(10.0, magnitude[k] / 20.0);
      QVERIFY2(std::fabs(linear - expected[k]) <= 1e-6 * largest,
               qPrintable(QStringLiteral("bin %1: %2 dB, FFTW %3")
                              .arg(k)
                              .arg(magnitude[k])
                              .arg(20 * std::log10(expected[k]))));
    }
    // The constant 0.5 over 4096 samples: 2048 at 0 Hz, scaled by 1/4096.
    if (signal == "half") QVERIFY(std::fabs(magnitude[0] - 20 * std::log10(0.5)) < 1e-6);
  }

  // A quiet noise floor (about -160 dB per bin) is not laid on the bottom
  // of a fixed range: the Noisefloor page's Magnitude view spans the levels
  // FFTW finds, bin 1 on.
  void quietNoiseFloorIsRangedToItsLevels() {
    TLoopbackTestHost host(256, 44100, 0, 512, 512);
    TWindowRig rig(host);
    TFmMain& window = rig.Open();
    // Its loudest bins lie near -140 dB: well below the fixed range's floor,
    // whatever the random samples.
    const std::vector<float> samples = Noise(4096, 4e-6f);
    window.NoiseFloorTime().SetMaximumTime(4096);
    std::copy(samples.begin(), samples.end(),
              window.NoiseFloorTime().Channels().Items(0).ChannelData.begin());
    rig.Find<QTabWidget>("PC")->setCurrentWidget(window.ACNF().Widget()->parentWidget());
    QTest::mouseClick(rig.Find<QRadioButton>("RbNFMagnitude"), Qt::LeftButton, Qt::NoModifier,
                      QPoint(4, 6));
    std::vector<double> expected = FftwMagnitudes(samples);
    double low = 1e300, high = -1e300;
    for (std::size_t k = 1; k < expected.size(); ++k) {
      const double level = 20 * std::log10(expected[k] / 4096);
      low = std::min(low, level);
      high = std::max(high, level);
    }
    auto* control = dynamic_cast<TAudioChartWidget*>(window.ACNF().Widget());
    QVERIFY(control);
    const TAudioChartYAxis& axis = control->Chart().YAxis();
    const QString range = QStringLiteral("%1 ... %2 dB shown for %3 ... %4 dB")
                              .arg(axis.ValueLower())
                              .arg(axis.ValueUpper())
                              .arg(low)
                              .arg(high);
    QVERIFY2(high < -130, qPrintable(range)); // below the fixed range's floor
    QVERIFY2(axis.ValueUpper() >= high && axis.ValueUpper() - high < 11, qPrintable(range));
    QVERIFY2(axis.ValueLower() <= std::max(low, axis.ValueUpper() - 160), qPrintable(range));
  }
};

ZEZAVO_WINDOW_TEST(TSignalFilesAndSpectraTest);
#include "SignalFilesAndSpectraTest.moc"
