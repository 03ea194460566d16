#include "app/SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>

#include "WindowTests.h"
#include "support/PythonOracle.h"

namespace {
std::string ReadAll(const std::filesystem::path& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const std::filesystem::path& Path, const std::string& Text) {
  std::ofstream(Path, std::ios::binary) << Text;
}
} // namespace

class TSettingsFileTest : public QObject {
  Q_OBJECT

private slots:
  void writesKeysWithSpacesAsAnotherReaderSeesThem() {
    QTemporaryDir folder;
    const std::filesystem::path path = folder.filePath("RUR.INI").toStdString();
    // A section that belongs to someone else, and a comment.
    WriteAll(path, "; kept\n[Setup]\nInput Gain=3.5\n");
    const TSettingsFile file(path);
    QVERIFY(file.WriteInteger("Program", "Maximum Measurement Length", 7));
    QVERIFY(file.WriteBool("Program", "Use Deconvolver", false));
    QVERIFY(file.WriteString("Program", "Last File", "/tmp/ir ?.wav"));
    QVERIFY(file.WriteInteger("Program", "Maximum Measurement Length", 8));

    QCOMPARE(ReadIniWithPython(QString::fromStdString(path), "Program"),
             QStringList(
                 {"Maximum Measurement Length=8", "Use Deconvolver=0", "Last File=/tmp/ir ?.wav"}));
    QCOMPARE(ReadIniWithPython(QString::fromStdString(path), "Setup"),
             QStringList({"Input Gain=3.5"}));
    const std::string text = ReadAll(path);
    QVERIFY2(text.find("Maximum Measurement Length=8\n") != std::string::npos, text.c_str());
    QVERIFY2(text.find("; kept") != std::string::npos, text.c_str());
  }

  void readsWhatAnotherWriterWrote() {
    QTemporaryDir folder;
    const QString path = folder.filePath("RUR.INI");
    // configparser writes "key = value".
    const QString script = QStringLiteral(
        "import configparser, sys\n"
        "p = configparser.ConfigParser(interpolation=None)\n"
        "p.optionxform = str\n"
        "p['Program'] = {'Noise Floor Measurement Length': '4', 'Gear': 'g\u00e4r.wav'}\n"
        "with open(sys.argv[1], 'w', encoding='utf-8') as f: p.write(f)\n");
    QVERIFY(RunPython(script, {path}));
    const TSettingsFile file(path.toStdString());
    QCOMPARE(file.ReadInteger("Program", "Noise Floor Measurement Length", 2), 4);
    QCOMPARE(QString::fromStdString(file.ReadString("Program", "Gear", "")),
             QString::fromUtf8("g\u00e4r.wav"));
    // Section and key names are not case sensitive, as in the INI format.
    QCOMPARE(file.ReadInteger("program", "noise floor measurement length", 2), 4);
  }

  void readsNumbers_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("boolean");
    // Default 5 / false.
    QTest::newRow("plain") << "12" << 12 << true;
    QTest::newRow("negative") << "-3" << -3 << true;
    QTest::newRow("zero") << "0" << 0 << false;
    QTest::newRow("padded") << "  7  " << 7 << true;
    QTest::newRow("empty") << "" << 5 << false;
    QTest::newRow("text") << "abc" << 5 << false;
    QTest::newRow("trailing text") << "12abc" << 5 << false;
    QTest::newRow("decimal") << "1.5" << 5 << false;
    QTest::newRow("beyond 32 bits") << "99999999999" << 5 << false;
  }
  void readsNumbers() {
    QFETCH(QString, stored);
    QFETCH(int, integer);
    QFETCH(bool, boolean);
    QTemporaryDir folder;
    const std::filesystem::path path = folder.filePath("RUR.INI").toStdString();
    WriteAll(path, "[Program]\nValue=" + stored.toStdString() + "\n");
    const TSettingsFile file(path);
    QCOMPARE(file.ReadInteger("Program", "Value", 5), integer);
    QCOMPARE(file.ReadBool("Program", "Value", false), boolean);
  }

  void readsDecimals_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("value");
    // Default 7.25.
    QTest::newRow("integer") << "55" << 55.0;
    QTest::newRow("fraction") << "-12.5" << -12.5;
    QTest::newRow("padded") << " 0.75 " << 0.75;
    QTest::newRow("exponent") << "2.5e1" << 25.0;
    QTest::newRow("empty") << "" << 7.25;
    QTest::newRow("text") << "loud" << 7.25;
    QTest::newRow("trailing text") << "3dB" << 7.25;
    QTest::newRow("two points") << "1.2.3" << 7.25;
    QTest::newRow("infinite") << "inf" << 7.25;
    QTest::newRow("not a number") << "nan" << 7.25;
  }
  void readsDecimals() {
    QFETCH(QString, stored);
    QFETCH(double, value);
    QTemporaryDir folder;
    const std::filesystem::path path = folder.filePath("RUR.INI").toStdString();
    WriteAll(path, "[Setup]\nInput Gain=" + stored.toStdString() + "\n");
    QCOMPARE(TSettingsFile(path).ReadFloat("Setup", "Input Gain", 7.25), value);
  }

  void decimalsReadBackAsWritten() {
    QTemporaryDir folder;
    const std::filesystem::path path = folder.filePath("RUR.INI").toStdString();
    const TSettingsFile file(path);
    for (const double value : {40.0, -95.5, 0.1, -0.0, 1234.0625}) {
      QVERIFY(file.WriteFloat("Setup", "Output Attenuation", value));
      QCOMPARE(file.ReadFloat("Setup", "Output Attenuation", 99.0), value);
    }
    // Another reader sees a plain decimal, without exponent or padding.
    QVERIFY(file.WriteFloat("Setup", "Input Gain", 40.0));
    QVERIFY(file.WriteFloat("Setup", "Output Attenuation", -12.5));
    QCOMPARE(ReadIniWithPython(QString::fromStdString(path.string()), "Setup"),
             QStringList({"Output Attenuation=-12.5", "Input Gain=40"}));
  }

  void missingFileGivesDefaults() {
    const TSettingsFile file("/nonexistent/folder/RUR.INI");
    QCOMPARE(file.ReadInteger("Program", "Repetitions", 1), 1);
    QCOMPARE(file.ReadBool("Program", "Normalize", true), true);
    QCOMPARE(file.ReadString("Program", "Gear", "none"), std::string("none"));
  }

  void unwritableFileIsReportedAndLeftAlone() {
    QTemporaryDir folder;
    // A file where the folder would have to be: nothing can be created below.
    const std::filesystem::path blocker = folder.filePath("blocker").toStdString();
    WriteAll(blocker, "not a folder");
    const TSettingsFile file(blocker / "RUR.INI");
    QVERIFY(!file.WriteInteger("Program", "Repetitions", 3));
    QCOMPARE(ReadAll(blocker), std::string("not a folder"));
  }

  void choosesTheFolder_data() {
    QTest::addColumn<bool>("executableFolderWritable");
    QTest::addColumn<QString>("xdgConfigHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("beside the program") << true << "/x"
                                        << "<exe>/RUR.INI";
    QTest::newRow("user configuration") << false << "/x"
                                        << "/x/zezavo/RUR.INI";
    QTest::newRow("relative XDG ignored") << false << "rel"
                                          << "/home/u/.config/zezavo/RUR.INI";
    QTest::newRow("XDG unset") << false << "<unset>"
                               << "/home/u/.config/zezavo/RUR.INI";
  }
  void choosesTheFolder() {
    QFETCH(bool, executableFolderWritable);
    QFETCH(QString, xdgConfigHome);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    std::filesystem::path executable = folder.path().toStdString();
    if (!executableFolderWritable) {
      // Even root cannot create files below a regular file.
      executable /= "program-file";
      WriteAll(executable, "");
    }
    const std::string xdg = xdgConfigHome.toStdString();
    const std::filesystem::path chosen = ChooseSettingsFilePath(
        executable, xdgConfigHome == "<unset>" ? nullptr : xdg.c_str(), "/home/u");
    expected.replace("<exe>", QString::fromStdString(executable.string()));
    QCOMPARE(QString::fromStdString(chosen.string()), expected);
  }

  void fallbackFolderIsCreatedOnFirstWrite() {
    QTemporaryDir folder;
    const std::filesystem::path path =
        std::filesystem::path(folder.path().toStdString()) / "config" / "zezavo" / "RUR.INI";
    QVERIFY(TSettingsFile(path).WriteInteger("Program", "Repetitions", 4));
    QCOMPARE(TSettingsFile(path).ReadInteger("Program", "Repetitions", 1), 4);
  }
};

ZEZAVO_WINDOW_TEST(TSettingsFileTest);
#include "SettingsFileTest.moc"
