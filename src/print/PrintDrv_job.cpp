// The end of a print job: the preview or the print pass, the replay of
// recorded pages onto the current canvas, and the release of the job.
#include <QApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>
#include <exception>

#include "platform/Canvas.h"
#include "platform/MessageBoxes.h"
#include "platform/PrinterDevice.h"
#include "print/PageStream.h"
#include "print/PrintDr2.h"
#include "print/PrintDrv.h"

namespace {
// One stage of ending a job: a failure is reported and the next stage runs.
template <typename Stage>
void RunStage(Stage &&stage) {
  try {
    stage();
  } catch (const std::exception &) {
    platform::ShowMessage(QStringLiteral("错误."));
  }
}

// The window the print-pass progress box is placed over.
QWidget *MainWindow() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow *>(w) && w->isVisible()) return w;
  return nullptr;
}
}  // namespace

void TMWPrintObject::CloseProgress() {
  progress_.reset();
  ProgressBar = nullptr;
  BarShowing = false;
}

bool TMWPrintObject::ShowPreview() {
  if (!PreviewMode) return true;
  if (!job_.Preview) return false;
  job_.Preview->StartPercent = PreviewPercent;
  return job_.Preview->exec() == QDialog::Accepted;
}

bool TMWPrintObject::Quit() {
  if (ImagePrinting) {
    ImageCanvas = nullptr;
    PrintingOK = false;
    ImagePrinting = false;
    return true;
  }
  bool result = true;
  if (PrintingOK) {
    RunStage([&] {
      WriteHeader();
      WriteFooter();
      WritePageNumber();
      DoNewPage();
    });
    RunStage([&] {
      DryRun = false;
      CloseProgress();
      if (job_.Pages) {
        job_.Pages->FirstPage = 1;
        job_.Pages->LastPage = job_.Pages->Count();
      }
    });
    const bool keptPaging = AutoPaging;
    AutoPaging = false;
    SetFontAngle(0);
    const MeasureType keptMeasure = Measure;
    Measure = mtInches;
    RunStage([&] {
      if (ActualPreview) {
        result = ShowPreview();
      } else if (stream_) {
        result = false;  // also when the end fails with an exception
        result = EndStream(true);
      } else {
        result = false;  // also when the pass fails with an exception
        result = PrintFromPreview();
      }
    });
    Measure = keptMeasure;
    AutoPaging = keptPaging;
  } else {
    // Cancelled while recording, Start failed, or the device of a streamed
    // job failed: nothing is shown; a streamed job that the user cancelled
    // prints the pages finished before the cancel, and one whose device
    // failed is not delivered.
    CloseProgress();
    DryRun = false;
    const bool deviceFailed = streamFailed_ && !cancelRequested_;
    RunStage([&] { EndStream(cancelRequested_); });
    if (deviceFailed) result = false;
  }
  RunStage([&] {
    ClearLayout();
    ReleaseJob();
  });
  PrintingOK = false;
  Device().CancelRequested = nullptr;
  WritePrinterSpecs(true);
  if (PrintDone) PrintDone(this);
  return result;
}

// ------------------------------------------------------------------ replay

void TMWPrintObject::PrintPage(TMWPageList *Page, int iPage) {
  if (!Page) return;
  if (PageFeeding) SetTopOfPage();
  // On a printer or PDF page the page's texts go out in runs (see
  // Canvas::SetTextBatching); all of them are drawn before the page ends.
  if (platform::Canvas *canvas = Canvas()) canvas->SetTextBatching(true);
  for (int i = 0; i < Page->Count(); ++i) {
    const TMWPrintCommand &command = *Page->Items[static_cast<std::size_t>(i)];
    try {
      if (command.Command() == commWritePage)
        ReplayPageNumber(*Page, i, iPage);
      else
        ReplayCommand(command);
    } catch (const std::exception &) {
      const CommandSet kind = command.Command();
      const QString text = kind == commLine || kind == commFont || kind == commPageNumber
                               ? QStringLiteral("错误")
                               : QStringLiteral("错误.");
      if (replayMessage_)
        replayMessage_(text);
      else
        platform::ShowMessage(text);
    }
  }
  if (platform::Canvas *canvas = Canvas()) canvas->SetTextBatching(false);
}

// A page number was recorded before the job's length was known: the group
// from commWritePage to its text is replayed with this page's own number.
void TMWPrintObject::ReplayPageNumber(TMWPageList &page, int &index, int iPage) {
  for (++index; index < page.Count(); ++index) {
    const TMWPrintCommand &c = *page.Items[static_cast<std::size_t>(index)];
    switch (c.Command()) {
      case commTab:
        SetTab(static_cast<const TMWTab &>(c).Tab());
        break;
      case commWriteRight: {
        const auto &r = static_cast<const TMWWriteRight &>(c);
        WriteLineRight(r.Y(), r.Text());
        break;
      }
      case commMeasure:
        SetMeasure(static_cast<MeasureType>(static_cast<const TMWMeasure &>(c).Measure));
        break;
      case commSetY:
        SetYPosition(static_cast<const TMWSetY &>(c).yPosition());
        break;
      case commText: {
        const auto &t = static_cast<const TMWText &>(c);
        PageNumber.Text = ToLineBytes(QStringLiteral("第 %d 页"));
        WriteLine(t.X(), t.Y(), PageNumberText(iPage));
        return;
      }
      default:
        break;
    }
  }
}

void TMWPrintObject::ReplayCommand(const TMWPrintCommand &c) {
  switch (c.Command()) {
    case commLine: {
      const auto &l = static_cast<const TMWLine &>(c);
      DrawLine(l.X1(), l.Y1(), l.X2(), l.Y2(), l.LineWidth());
      break;
    }
    case commNewLine:
      NextLine();
      break;
    case commGraphic: {
      // Height carries the width and Width the height (crossed names).
      const auto &g = static_cast<const TMWGraphic &>(c);
      PrintGraphic(g.X(), g.Y(), g.Height(), g.Width(), g.BitMap());
      break;
    }
    case commBarcode: {
      const auto &b = static_cast<const TMWBarcode &>(c);
      // Replayed, the bars' ink is the command's own, worked out once.
      if (Recording())
        PrintBarcode(b.X(), b.Y(), b.Scale(), b.Dots(), b.Modules());
      else if (PrintingOK)
        DrawBarcode(b.X(), b.Y(), b.Scale(), b.Dots(), b.Modules(), &b);
      break;
    }
    case commDetailArea: {
      const auto &d = static_cast<const TMWDetail &>(c);
      SetDetailTopBottom(d.X(), d.Y());
      break;
    }
    case commFont:
      SetFontInfo(static_cast<const TMWFont &>(c).Font());
      break;
    case commFooterDim:
    case commHeaderDim: {
      const auto &d = static_cast<const TMWBoxDim &>(c);
      if (c.Command() == commFooterDim)
        SetFooterDim(d.X1(), d.Y1(), d.X2(), d.Y2(), d.Boxed(), d.LineWidth(), d.Shading());
      else
        SetHeaderDim(d.X1(), d.Y1(), d.X2(), d.Y2(), d.Boxed(), d.LineWidth(), d.Shading());
      break;
    }
    case commFooterInf:
    case commHeaderInf: {
      const auto &l = static_cast<const TMWLineInf &>(c);
      if (c.Command() == commFooterInf)
        SetFooterInfo(l.Line(), l.yPosition(), l.Text(), l.Alignment(), l.Font());
      else
        SetHeaderInfo(l.Line(), l.yPosition(), l.Text(), l.Alignment(), l.Font());
      break;
    }
    case commLineWidth:
      SetLineWidth(static_cast<const TMWLineWidth &>(c).LineWidth());
      break;
    case commMargins: {
      const auto &m = static_cast<const TMWMargins &>(c);
      SetMargins(m.X1(), m.Y1(), m.X2(), m.Y2());
      break;
    }
    case commOrient:
      PageOrientation = static_cast<const TMWOrient &>(c).Orientation();
      break;
    case commPageNumber: {
      const auto &p = static_cast<const TMWPageNumber &>(c);
      SetPageNumberInfo(p.yPosition(), p.Text(), p.Alignment(), p.IncludeTotal(), p.Font());
      break;
    }
    case commTab:
      SetTab(static_cast<const TMWTab &>(c).Tab());
      break;
    case commTopOfPage:
      SetTopOfPage();
      break;
    case commSetY:
      SetYPosition(static_cast<const TMWSetY &>(c).yPosition());
      break;
    case commText: {
      const auto &t = static_cast<const TMWText &>(c);
      const TColor kept = GetBrushColor();
      SetBrushColor(t.BrushColor());
      WriteLine(t.X(), t.Y(), t.Text());
      SetBrushColor(kept);
      break;
    }
    case commColumn: {
      const auto &col = static_cast<const TMWColumn &>(c);
      CreateColumn(col.Number(), col.XPosition(), col.Length());
      break;
    }
    case commAutoPageTrue:
      SetAutoPaging(true);
      break;
    case commAutoPageFalse:
      SetAutoPaging(false);
      break;
    case commSaveY:
      SaveCurrentY();
      break;
    case commRestoreY:
      RestoreCurrentY();
      break;
    case commFColor:
      SetFontColor(static_cast<const TMWColor &>(c).Color());
      break;
    case commBColor:
      SetBrushColor(static_cast<const TMWColor &>(c).Color());
      break;
    case commPColor:
      SetPenColor(static_cast<const TMWColor &>(c).Color());
      break;
    case commBrushStyle:
      SetBrushStyle(static_cast<const TMWBrushStyle &>(c).Style());
      break;
    case commPStyle:
      SetPenStyle(static_cast<const TMWPStyle &>(c).Style());
      break;
    case commPMode:
      SetPenMode(static_cast<const TMWPMode &>(c).Mode());
      break;
    case commFontAngle:
      SetFontAngle(static_cast<const TMWFontAngle &>(c).Angle);
      break;
    case commIndent:
      SetIndent(static_cast<const TMWIndent &>(c).Indent());
      break;
    case commMoveTo:
    case commLineTo: {
      const auto &p = static_cast<const TMWGraphicPoint &>(c);
      if (c.Command() == commMoveTo)
        MoveTo(p.X1(), p.Y1());
      else
        LineTo(p.X1(), p.Y1());
      break;
    }
    case commEllipse:
    case commFillRect:
    case commFrameRect: {
      const auto &r = static_cast<const TMWTwoPoints &>(c);
      if (c.Command() == commEllipse)
        Ellipse(r.X1(), r.Y1(), r.X2(), r.Y2());
      else if (c.Command() == commFillRect)
        FillRect(r.X1(), r.Y1(), r.X2(), r.Y2());
      else
        FrameRect(r.X1(), r.Y1(), r.X2(), r.Y2());
      break;
    }
    case commFloodFill: {
      const auto &f = static_cast<const TMWFloodFill &>(c);
      FloodFill(f.X(), f.Y(), f.Color(), f.FillStyle());
      break;
    }
    case commArc:
    case commPie: {
      const auto &a = static_cast<const TMWPieArc &>(c);
      if (c.Command() == commArc)
        Arc(a.X1(), a.Y1(), a.X2(), a.Y2(), a.X3(), a.Y3(), a.X4(), a.Y4());
      else
        Pie(a.X1(), a.Y1(), a.X2(), a.Y2(), a.X3(), a.Y3(), a.X4(), a.Y4());
      break;
    }
    case commPolyLine:
    case commPolygon: {
      const auto &p = static_cast<const TMWPolygon &>(c);
      const std::vector<float> values(p.Points, p.Points + p.Num);
      if (c.Command() == commPolyLine)
        PolyLine(values);
      else
        Polygon(values);
      break;
    }
    case commColRight: {
      const auto &r = static_cast<const TMWColRight &>(c);
      WriteLineColumnRight(static_cast<std::uint16_t>(r.ColumnNumber()), r.Y(), r.Text());
      break;
    }
    case commWriteRight: {
      const auto &r = static_cast<const TMWWriteRight &>(c);
      WriteLineRight(r.Y(), r.Text());
      break;
    }
    // commMeasure acts only inside a page-number group; the other kinds are
    // never recorded or carry nothing to replay.
    default:
      break;
  }
}

// ------------------------------------------------------- the preview's view

void TMWPrintObject::ReplayPage(int page, TPageImage &image, float scale) {
  SetPrnPrinter(&image);
  SetScale(scale);
  PrintPage(job_.Pages ? job_.Pages->Get(page) : nullptr, page);
  platform::Canvas &canvas = image.Canvas();
  const platform::Pen keptPen = canvas.pen();
  const platform::Brush keptBrush = canvas.brush();
  for (const auto &[onPage, box] : PreviewMarks) {
    if (onPage != page) continue;
    const double ppx = PixelsPerInchHorizontal * ScaleByValue,
                 ppy = PixelsPerInchVertical * ScaleByValue;
    canvas.pen() = {platform::clRed, std::max(2, int(std::lround(ppx / 48)))};
    canvas.brush().style = platform::bsClear;
    canvas.Rectangle(int(std::lround(box.left() * ppx)) - GutterLeft,
                     int(std::lround(box.top() * ppy)) - GutterTop,
                     int(std::lround(box.right() * ppx)) - GutterLeft,
                     int(std::lround(box.bottom() * ppy)) - GutterTop);
  }
  canvas.SetPen(keptPen);
  canvas.brush() = keptBrush;
}

namespace {
// Runs a pass at full size; the print object's zoom comes back after it.
template <typename Pass>
bool AtFullSize(TMWPrintObject &p, Pass &&pass) {
  const float kept = p.GetScale();
  p.SetScale(1);
  bool done = false;
  try {
    done = pass();
  } catch (...) {
    p.SetScale(kept);
    throw;
  }
  p.SetScale(kept);
  return done;
}
}  // namespace

bool TMWPrintObject::PrintPages() {
  return AtFullSize(*this, [this] { return PrintFromPreview(); });
}

bool TMWPrintObject::SavePdf(const QString &fileName) {
  return AtFullSize(*this, [&] { return SaveToPdf(fileName); });
}

bool TMWPrintObject::PrinterMissing() const {
  return Device().StandsInForPrinter();
}

// -------------------------------------------------------------- streaming

void TMWPrintObject::StreamPages(int upTo) {
  if (!stream_ || !job_.Pages || !PrintingOK || streamFailed_) return;
  platform::PrinterDevice &printer = Device();
  if (!streamer_) {
    if (upTo < 1) return;
    if (PageNumbering && PageNumber.ShowTotalPages) {
      stream_ = false;  // "of N" needs every page first: the print pass does it
      return;
    }
    if (BeforePrint) BeforePrint(this);
    if (!printer.BeginDoc(DocumentTitle)) {
      // Nothing of the job can print: recording stops, and the end of the
      // job says why (trying again would only wait for the printer again).
      streamFailed_ = true;
      PrintingOK = false;
      return;
    }
    streamFailed_ = false;
    streamer_ = std::make_unique<TMWPrintObject>();
    TMWPrintObject &s = *streamer_;
    s.SetDevice(&printer);
    s.PrintingOK = true;
    s.PreviewMode = false;
    s.AutoPaging = false;
    s.PageFeeding = PageFeeding;
    s.PrintTransparent = PrintTransparent;
    s.PageNumbering = PageNumbering;
    s.PageOrientation = PageOrientation;
    s.PaperDimension = PaperDimension;
    s.TheCanvas = printer.Canvas();
    s.CalculateMeasurements();
    if (OnFirstPage) OnFirstPage(this);
    // From here until EndStream the device and the replay object belong to
    // the stream's thread. The pages the device finishes are told from this
    // thread (HearStream), as whoever listens expects.
    pageDone_ = std::exchange(printer.OnPageDone, nullptr);
    sheetsDone_ = 0;
    sheetsHeard_ = 0;
    if (pageDone_) printer.OnPageDone = [this](int done) { sheetsDone_ = done; };
    aheadFont_ = s.TheCanvas->font();
    aheadAngle_ = 0;
    aheadDpiX_ = s.TheCanvas->DevicePixelsPerInchX();
    aheadDpiY_ = s.TheCanvas->DevicePixelsPerInchY();
    const bool feed = PageFeeding;
    pageStream_ = std::make_unique<PageStream>(
        [&s, &printer, feed](int page, TMWPageList &list) {
          // As in the print pass: a sheet is started only for a page printed on it.
          if (page != 1 && feed) {
            if (!printer.NewPage()) return false;  // reported when the job ends
            s.SetTopOfPage();
          }
          s.Measure = mtInches;
          platform::Canvas *canvas = printer.Canvas();
          if (canvas) canvas->TakeShaped(std::move(list.ShapedAhead));
          s.PrintPage(&list, page);
          if (canvas) canvas->MatchShaped();
          return true;
        },
        [&printer] {
          // The pages are written with this thread's fonts, before they go.
          printer.EndPages();
          platform::Canvas::ForgetThreadFonts();
        });
    s.replayMessage_ = [stream = pageStream_.get()](const QString &text) { stream->Say(text); };
  }
  for (int page = streamed_ + 1; page <= upTo && page <= job_.Pages->Count(); ++page) {
    std::unique_ptr<TMWPageList> &slot = job_.Pages->PageList[static_cast<std::size_t>(page - 1)];
    // What a page's barcodes need on the device is worked out here, on the
    // job's thread, leaving the stream's thread only the drawing.
    for (const std::unique_ptr<TMWPrintCommand> &command : slot->Items)
      if (command->Command() == commBarcode) static_cast<const TMWBarcode &>(*command).Ink();
    ShapeAhead(*slot);
    if (!pageStream_->Put(page, std::exchange(slot, std::make_unique<TMWPageList>()))) break;
    streamed_ = page;
  }
  HearStream();
  if (pageStream_->Failed()) {
    // The device cannot go on: nothing more is recorded, and the end of the
    // job says why.
    streamFailed_ = true;
    PrintingOK = false;
  }
}

// The texts of a page as the stream's replay will write them: in the font
// its font commands leave on the device's canvas, unturned. A text foreseen
// wrongly is only not used.
void TMWPrintObject::ShapeAhead(TMWPageList &page) {
  page.ShapedAhead.clear();
  for (const std::unique_ptr<TMWPrintCommand> &command : page.Items) {
    const QString *text = nullptr;
    switch (command->Command()) {
      case commFont:
        aheadFont_.Assign(static_cast<const TMWFont &>(*command).Font());
        break;
      case commFontAngle:
        aheadAngle_ = static_cast<const TMWFontAngle &>(*command).Angle;
        break;
      case commText:
        text = &static_cast<const TMWText &>(*command).Text();
        break;
      case commWriteRight:
        text = &static_cast<const TMWWriteRight &>(*command).Text();
        break;
      case commColRight:
        text = &static_cast<const TMWColRight &>(*command).Text();
        break;
      default:
        break;
    }
    if (!text || aheadAngle_ != 0) continue;
    platform::Canvas::ShapedText shaped;
    if (platform::Canvas::ShapeAhead(aheadFont_, aheadDpiX_, aheadDpiY_, *text, shaped))
      page.ShapedAhead.push_back(std::move(shaped));
  }
}

void TMWPrintObject::HearStream() {
  if (!pageStream_) return;
  for (const QString &text : pageStream_->TakeMessages()) platform::ShowMessage(text);
  const int done = sheetsDone_;
  if (pageDone_ && done != sheetsHeard_) pageDone_(sheetsHeard_ = done);
}

bool TMWPrintObject::EndStream(bool complete) {
  if (complete && job_.Pages) StreamPages(job_.Pages->Count());
  if (!streamer_) {
    const bool failed = streamFailed_;
    streamFailed_ = false;
    if (failed) {
      // The document could not begin: a job of one page fails as loudly as
      // a longer one.
      if (!Device().Cancelled()) platform::ShowMessage(Device().LastError());
      return false;
    }
    // Streaming was given up before it began (a total page count to
    // print): the print pass prints the job.
    if (complete && !stream_ && job_.Pages && PrintingOK) return PrintFromPreview();
    return false;
  }
  platform::PrinterDevice &printer = Device();
  // The stream's thread puts the pages it was given on the device (a job
  // dropped: only the page it is on), and ends; the device is this
  // thread's again.
  if (complete && !streamFailed_) {
    if (!pageStream_->Finish()) streamFailed_ = true;
  } else {
    pageStream_->Stop();
  }
  HearStream();
  pageStream_.reset();
  printer.OnPageDone = std::move(pageDone_);
  pageDone_ = nullptr;
  streamer_->replayMessage_ = nullptr;
  if (OnLastPage) OnLastPage(this);
  streamer_->TheCanvas = nullptr;  // the device's canvas ended with the pages
  streamer_->SetFontAngle(0);
  streamer_->PrintingOK = false;  // the replay object has no job of its own to release
  streamer_.reset();
  const bool failed = streamFailed_;
  bool delivered = false;
  if (complete && !failed) {
    cancelsHeard_ = cancels_;  // the pages finished before a cancel are sent
    delivered = printer.EndDoc();
  } else {
    printer.AbortDoc();
  }
  streamFailed_ = false;
  deliveredPages_ = delivered ? streamed_ : 0;
  if (AfterPrint) AfterPrint(this);
  // A device that failed is reported also when it stopped the recording
  // (a failure of the stream's own, without a reason of the device's, has
  // been shown as the stream's message).
  if ((complete || failed) && !delivered && !printer.Cancelled() &&
      !(failed && printer.LastError().isEmpty()))
    platform::ShowMessage(printer.LastError());
  return delivered;
}

// -------------------------------------------------------------- print pass

bool TMWPrintObject::PrintFromPreview() {
  if (!job_.Pages) return true;
  AutoPaging = false;
  WritePrinterSpecs(false);
  if (ShowDialog) {
    if (!job_.Pages->SetPrintOptions(Device(), job_.Preview))
      return true;  // the user chose not to print
    // The pages go out on the paper and orientation chosen in the dialog.
    const platform::DeviceSettings chosen = Device().Settings();
    SetOrientation(chosen.orientationCode == platform::kOrientationPortrait ? poPortrait
                                                                            : poLandscape);
    const int paper = PaperSizeForDeviceCode(chosen.paperCode);
    if (paper >= 0) SetPaperSize(static_cast<PaperSizes>(paper));
  }

  const bool wasActive = PrintingOK;
  PreviewMode = false;
  const int first = job_.Pages->FirstPage;
  const int last = job_.Pages->LastPage;
  const int count = job_.Pages->PrintCount();
  const float step = count > 0 ? 100.0f / static_cast<float>(count) : 100.0f;
  float progress = 0;

  if (UseProgress) {
    progress_ = std::make_unique<TPrintBarForm>();
    ProgressBar = progress_.get();
    ProgressBar->SetPanelColor(platform::ToQColor(BarFormColor));
    ProgressBar->SetCaptionColor(platform::ToQColor(BarTextColor));
    ProgressBar->CancelBtn->setVisible(true);
    PrintingInternal = true;
    ProgressBar->SetDisplayText(savingPdf_ ? QStringLiteral("正在写入PDF文件，请稍等.....")
                                           : QStringLiteral("Printing Report......."));
    if (QWidget *main = MainWindow())
      ProgressBar->move(main->x() + (main->width() - ProgressBar->width()) / 3,
                        main->y() + (main->height() - ProgressBar->height()) / 3);
    ProgressBar->show();
    ProgressBar->UpdateBar(0);
    ProgressBar->Cancel = [this] { OnCancelPrint(); };
    BarShowing = true;
  }

  platform::Canvas *keptCanvas = TheCanvas;
  platform::PrinterDevice &printer = Device();
  if (BeforePrint) BeforePrint(this);
  const bool begun = printer.BeginDoc(DocumentTitle);
  bool delivered = begun;
  directFailed_ = false;
  bool cancelled = false;  // stopped before the last page
  int printed = 0;
  if (begun) {
    TheCanvas = printer.Canvas();
    CalculateMeasurements();
    if (OnFirstPage) OnFirstPage(this);
    for (int page = first; page <= last; page = job_.Pages->NextToPrint(page)) {
      // The sheet for a page is started only when the page is printed, so a
      // cancel after page n leaves n sheets, not a blank one after them.
      if (page != first && PageFeeding) {
        if (!printer.NewPage()) {
          delivered = false;
          break;
        }
        SetTopOfPage();
      }
      PrintPage(job_.Pages->Get(page), page);
      ++printed;
      progress += step;
      if (UseProgress && ProgressBar)
        ProgressBar->UpdateBar(static_cast<int>(std::nearbyint(progress)));
      QCoreApplication::processEvents();
      if (directFailed_) {
        delivered = false;
        break;
      }
      if (!PrintingOK) {
        cancelled = job_.Pages->NextToPrint(page) <= last;
        break;
      }
    }
    if (OnLastPage) OnLastPage(this);
    if (directFailed_) delivered = false;
    if (UseProgress && ProgressBar) ProgressBar->UpdateBar(100);
    SetFontAngle(0);
    // Pages already sent are printed also after a cancel; a document the
    // device could not write or hand to the printer is not, nor a PDF file
    // cut short.
    if (cancelled && savingPdf_) delivered = false;
    cancelsHeard_ = cancels_;
    if (delivered)
      delivered = printer.EndDoc();
    else
      printer.AbortDoc();
    if (AfterPrint) AfterPrint(this);
  }

  TheCanvas = keptCanvas;
  CloseProgress();
  PreviewMode = true;
  ImagePrinting = false;
  // A cancel stops this pass only: the job itself, and a preview that runs
  // the pass, stay usable.
  PrintingOK = wasActive;
  directFailed_ = false;
  deliveredPages_ = delivered ? printed : 0;
  if (!delivered && !(cancelled && savingPdf_) && !printer.Cancelled())
    platform::ShowMessage(printer.LastError());
  if (delivered && cancelled) {
    const QString note = printer.DeliveryNote();
    if (!note.isEmpty()) platform::ShowMessage(note);
  }
  return delivered;
}

bool TMWPrintObject::SaveToPdf(const QString &fileName) {
  if (!job_.Pages || fileName.isEmpty()) return false;
  // The pages were laid out for this printer's dots: the same grid keeps
  // them where printing puts them.
  int dpi = Device().LogicalDpiX();
  if (dpi <= 0) dpi = 600;
  // The pass prints on the file instead of the job's device, which is
  // given back after it.
  platform::PdfFileDevice file(fileName, dpi);
  platform::PrinterDevice *const keptDevice = SetDevice(&file);
  const bool keptDialog = ShowDialog;
  const std::vector<int> keptChosen = job_.Pages->Chosen;
  const int keptFirst = job_.Pages->FirstPage, keptLast = job_.Pages->LastPage;
  ShowDialog = false;
  job_.Pages->Chosen.clear();
  job_.Pages->FirstPage = 1;
  job_.Pages->LastPage = job_.Pages->Count();
  savingPdf_ = true;
  auto restore = [&] {
    savingPdf_ = false;
    ShowDialog = keptDialog;
    if (job_.Pages) {
      job_.Pages->Chosen = keptChosen;
      job_.Pages->FirstPage = keptFirst;
      job_.Pages->LastPage = keptLast;
    }
    SetDevice(keptDevice);
  };
  bool written = false;
  try {
    written = PrintFromPreview();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return written;
}
