#pragma once
// Runs a private copy of tarvel-label-batch with the offscreen platform and
// a scheduler socket that leads nowhere, so a test never reaches the
// machine's printers.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

struct BatchResult {
  int status;  // -1 when the tool did not exit normally
  QString out, err;
};

class LabelBatchToolFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    tool = dir.filePath("tarvel-label-batch");
    ASSERT_TRUE(QFile::copy(TARVEL_LABEL_BATCH_TOOL, tool));
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  BatchResult Run(const QStringList &args, const QByteArray &input = QByteArray()) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Never the machine's printers: a scheduler socket that leads nowhere,
    // or the test's own scheduler.
    env.insert("CUPS_SERVER", cupsServer.isEmpty() ? dir.filePath("no-cups.sock") : cupsServer);
    p.setProcessEnvironment(env);
    p.start(tool, args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return BatchResult{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                       QString::fromUtf8(p.readAllStandardOutput()),
                       QString::fromUtf8(p.readAllStandardError())};
  }
  QTemporaryDir dir;
  QString tool;
  QString cupsServer;  // the socket of a private scheduler the test started
};
