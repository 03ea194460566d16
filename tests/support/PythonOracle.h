#pragma once
// Python's configparser as an INI reader and writer that nobody here wrote.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

// Runs Script with Arguments under the system's python3; its standard output,
// or nothing when python3 is missing or the script failed.
inline std::optional<QString> RunPython(const QString& Script, const QStringList& Arguments = {}) {
  QString python = QStringLiteral("/usr/bin/python3");
  if (!QFile::exists(python)) python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) {
    qWarning("python3 is missing: scripts/install-deps installs it");
    return std::nullopt;
  }
  QProcess process;
  process.start(python, QStringList{QStringLiteral("-c"), Script} + Arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    qWarning("python3 failed: %s", process.readAllStandardError().constData());
    return std::nullopt;
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Every key of Section in the INI file at Path, as "key=value" lines in file
// order, keys exactly as written (configparser would lower-case them).
inline QStringList ReadIniWithPython(const QString& Path, const QString& Section) {
  const QString script = QStringLiteral("import configparser, sys\n"
                                        "p = configparser.ConfigParser(interpolation=None)\n"
                                        "p.optionxform = str\n"
                                        "p.read(sys.argv[1], encoding='utf-8')\n"
                                        "for k, v in p[sys.argv[2]].items(): print(k + '=' + v)\n");
  const std::optional<QString> out = RunPython(script, {Path, Section});
  return out ? out->split(QLatin1Char('\n'), Qt::SkipEmptyParts)
             : QStringList{QStringLiteral("<python3 failed>")};
}
