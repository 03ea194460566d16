#include "measurement/ResultFileName.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <set>

#include "WindowTests.h"

class TResultFileNameTest : public QObject {
  Q_OBJECT

private slots:
  void numbersTheMark_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no mark, existing file kept") << "ir.wav" << QStringList{"ir.wav"} << "ir.wav";
    QTest::newRow("none exist") << "ir?.wav" << QStringList{} << "ir1.wav";
    QTest::newRow("two exist") << "ir?.wav" << QStringList{"ir1.wav", "ir2.wav"} << "ir3.wav";
    QTest::newRow("ten exist") << "ir?.wav"
                               << QStringList{"ir1.wav", "ir2.wav", "ir3.wav", "ir4.wav",
                                              "ir5.wav", "ir6.wav", "ir7.wav", "ir8.wav",
                                              "ir9.wav", "ir10.wav"}
                               << "ir11.wav";
    QTest::newRow("gap is filled") << "ir?.wav" << QStringList{"ir2.wav", "ir3.wav"} << "ir1.wav";
    QTest::newRow("first mark only") << "a?b?.wav" << QStringList{"a1b?.wav"} << "a2b?.wav";
    QTest::newRow("mark alone") << "?" << QStringList{"1"} << "2";
  }
  void numbersTheMark() {
    QFETCH(QString, typed);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    std::set<std::string> files;
    for (const QString& name : existing)
      files.insert(name.toStdString());
    const std::string resolved = ResolveResultFileName(
        typed.toStdString(), [&](const std::string& Name) { return files.count(Name) > 0; });
    QCOMPARE(QString::fromStdString(resolved), expected);
  }

  void countsAfreshAgainstTheFileSystem() {
    QTemporaryDir folder;
    const QString typed = folder.filePath("ir?.wav");
    for (const char* name : {"ir1.wav", "ir2.wav"}) {
      QFile file(folder.filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(QString::fromStdString(ResolveResultFileName(typed.toStdString())),
             folder.filePath("ir3.wav"));
    QVERIFY(QFile::remove(folder.filePath("ir1.wav")));
    QCOMPARE(QString::fromStdString(ResolveResultFileName(typed.toStdString())),
             folder.filePath("ir1.wav"));
  }
};

ZEZAVO_WINDOW_TEST(TResultFileNameTest);
#include "ResultFileNameTest.moc"
