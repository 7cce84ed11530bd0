// The png subcommand of tarvel-barcode: the barcode drawn by the drawing core
// on white with a quiet zone of ten modules on every side, written as PNG.
#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>
#include <memory>

#include "barcode/BarcodeImage.h"
#include "platform/Exception.h"
#include "platform/Fonts.h"
#include "platform/SafeFile.h"
#include "tarvel-barcode.h"

namespace {

// The widest and tallest picture the PNG library writes without a limit of
// its own set otherwise.
constexpr int kMaxPngSide = 1'000'000;

void Complain(const QString &text) {
  const QByteArray line = OneLine(text).toUtf8();
  std::fprintf(stderr, "%s\n", line.constData());
}

// Fonts need a GUI application; the tool needs no display.
void EnsureGuiApplication() {
  if (QGuiApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "tarvel-barcode";
  static char *argv[] = {name, nullptr};
  // Qt's own chatter would break the one-line rule of standard error.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", OneLine(text).toUtf8().constData());
  });
  static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
  platform::InstallFontSubstitutions();
}

}  // namespace

int RunPng(const PngRequest &request) {
  EnsureGuiApplication();
  barcode::BarcodeImageRequest r;
  r.type = request.type;
  r.data = request.data;
  r.checkSum = request.checkSum;
  r.modul = request.modul;
  r.ratio = request.ratio;
  r.height = request.height;
  r.angle = request.angle;
  r.textShow = request.textShow;
  r.textPosition = request.textPosition;
  r.font = platform::Font(QStringLiteral("Sans Serif"), 9);
  r.quietModules = 10;
  QImage image;
  try {
    image = barcode::DrawBarcodeImage(r);
  } catch (const platform::Exception &e) {
    const ExitStatus status = ExitStatusOf(e.Kind());
    if (status == kExitRefused)
      Complain(e.Message());  // the engine's own message, as the pattern subcommand gives it
    else
      Complain(
          QStringLiteral("tarvel-barcode: cannot write %1: %2").arg(request.file, e.Message()));
    return status;
  }
  // The file is replaced only by a complete picture; on any failure the old
  // file stays as it was. The picture is made in memory first: a write that
  // fails inside the PNG library would have it print its own line.
  platform::SafeFile file(request.file);
  QString reason;
  if (!file.open(QIODevice::WriteOnly)) {
    reason = file.Reason();
  } else if (image.width() > kMaxPngSide || image.height() > kMaxPngSide) {
    reason = QStringLiteral("picture too large for PNG (%1 x %2 pixels, at most %3 a side)")
                 .arg(image.width())
                 .arg(image.height())
                 .arg(kMaxPngSide);
  } else {
    QByteArray png;
    QBuffer memory(&png);
    memory.open(QIODevice::WriteOnly);
    QImageWriter writer(&memory, "png");
    if (!writer.write(image))
      reason = writer.errorString();
    else if (file.write(png) != png.size() || !file.Commit())
      reason = file.Reason();
  }
  if (!reason.isEmpty()) {
    file.Discard();
    Complain(QStringLiteral("tarvel-barcode: cannot write %1: %2").arg(request.file, reason));
    return kExitCannotWrite;
  }
  return kExitDone;
}
