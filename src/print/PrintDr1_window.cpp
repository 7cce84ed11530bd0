// The preview window as the user sees it: tool bar, zoom, page navigation,
// keys, printing from the preview and the page total.
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "platform/Exception.h"
#include "platform/FileQuestions.h"
#include "platform/MessageBoxes.h"
#include "platform/PrinterDevice.h"
#include "print/PrintDr1.h"
#include "print/PrintDrv.h"

// ------------------------------------------------------------------ pictures

namespace {
enum class Glyph { First, Prev, Next, Last, Printer, Page, Pdf };

// The tool bar's pictures, drawn here so that they scale with nothing and
// need no files.
QIcon DrawIcon(Glyph glyph, int size) {
  // Every shape is placed in fractions of the side, so one glyph serves both the 16-pixel tool bar
  // icons and the 32-pixel window icon; on a 16-pixel side, 0.2 is 3.2 pixels.
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0, 0, 128);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  const double s = size;
  // Fills a triangle whose point sits at tipX on the middle line and whose flat side stands at
  // baseX from 0.2 to 0.8 of the height; a tip left of its base points left, as for First and
  // Prev.
  auto triangle = [&](double tipX, double baseX) {
    QPainterPath path;
    path.moveTo(tipX, s / 2);
    path.lineTo(baseX, s * 0.2);
    path.lineTo(baseX, s * 0.8);
    path.closeSubpath();
    p.drawPath(path);
  };
  switch (glyph) {
    case Glyph::First:
      // First is a bar at the left edge followed by a left-pointing triangle; Last, below, is its
      // mirror image.
      p.drawRect(QRectF(s * 0.2, s * 0.2, s * 0.12, s * 0.6));
      triangle(s * 0.34, s * 0.8);
      break;
    case Glyph::Prev:
      triangle(s * 0.25, s * 0.72);
      break;
    case Glyph::Next:
      triangle(s * 0.75, s * 0.28);
      break;
    case Glyph::Last:
      triangle(s * 0.66, s * 0.2);
      p.drawRect(QRectF(s * 0.68, s * 0.2, s * 0.12, s * 0.6));
      break;
    case Glyph::Printer:
      // A grey printer body with a white sheet above it and one below it, both outlined in dark
      // grey.
      p.setBrush(QColor(96, 96, 96));
      p.drawRoundedRect(QRectF(s * 0.1, s * 0.4, s * 0.8, s * 0.35), 2, 2);
      p.setBrush(Qt::white);
      p.setPen(QPen(QColor(64, 64, 64), 1));
      p.drawRect(QRectF(s * 0.25, s * 0.1, s * 0.5, s * 0.32));
      p.drawRect(QRectF(s * 0.25, s * 0.62, s * 0.5, s * 0.28));
      break;
    case Glyph::Page:
      p.setBrush(Qt::white);
      p.setPen(QPen(ink, 1.5));
      p.drawRect(QRectF(s * 0.22, s * 0.1, s * 0.56, s * 0.8));
      p.drawLine(QPointF(s * 0.32, s * 0.35), QPointF(s * 0.68, s * 0.35));
      p.drawLine(QPointF(s * 0.32, s * 0.5), QPointF(s * 0.68, s * 0.5));
      p.drawLine(QPointF(s * 0.32, s * 0.65), QPointF(s * 0.6, s * 0.65));
      break;
    case Glyph::Pdf: {
      // A sheet with a folded corner and a red band across it.
      QPainterPath sheet;
      sheet.moveTo(s * 0.2, s * 0.08);
      sheet.lineTo(s * 0.6, s * 0.08);
      sheet.lineTo(s * 0.8, s * 0.28);
      sheet.lineTo(s * 0.8, s * 0.92);
      sheet.lineTo(s * 0.2, s * 0.92);
      sheet.closeSubpath();
      p.setBrush(Qt::white);
      p.setPen(QPen(QColor(64, 64, 64), 1));
      p.drawPath(sheet);
      p.drawLine(QPointF(s * 0.6, s * 0.08), QPointF(s * 0.6, s * 0.28));
      p.drawLine(QPointF(s * 0.6, s * 0.28), QPointF(s * 0.8, s * 0.28));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(200, 0, 0));
      p.drawRect(QRectF(s * 0.08, s * 0.45, s * 0.64, s * 0.3));
      break;
    }
  }
  return QIcon(pm);
}

// Makes one flat navigation button at x = left on the tool bar, with the icon drawn at 16 pixels
// and shown at 14. With NoFocus, a click does not take the focus from the page box.
QToolButton *PageButton(QWidget *parent, Glyph glyph, const QString &hint, int left) {
  auto *b = new QToolButton(parent);
  b->setAutoRaise(true);  // flat
  b->setIcon(DrawIcon(glyph, 16));
  b->setIconSize(QSize(14, 14));
  b->setToolTip(hint);
  b->setGeometry(left, 5, 21, 18);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}
}  // namespace

// ------------------------------------------------------------------ layout

TPreviewForm::TPreviewForm(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("打印上机卡预览："));
  setWindowIcon(DrawIcon(Glyph::Page, 32));
  QFont f = font();
  f.setFamily(QStringLiteral("MS Sans Serif"));
  f.setPixelSize(11);
  f.setBold(true);
  setFont(f);
  resize(628, 494);
  // Opens maximized; the resize above only sets the size the window returns to when it is
  // restored.
  setWindowState(Qt::WindowMaximized);

  // BuildToolBar must run first because it creates Panel2, which the layout below adds.
  BuildToolBar();
  PreviewPane = new QScrollArea(this);
  QPalette pal = PreviewPane->palette();
  pal.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));  // work-space grey
  PreviewPane->setPalette(pal);
  PreviewPane->setBackgroundRole(QPalette::Window);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setSizeGripEnabled(false);
  // Three status labels of fixed width. FormShow fills only the first, with the page total, and
  // StatusText reads them back.
  const int widths[3] = {150, 250, 50};
  for (int i = 0; i < 3; ++i) {
    status_panels_[i] = new QLabel(StatusBar1);
    status_panels_[i]->setFixedWidth(widths[i]);
    StatusBar1->addWidget(status_panels_[i]);
  }

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Panel2);
  layout->addWidget(PreviewPane, 1);
  layout->addWidget(StatusBar1);
  // FormCreate runs once every control and the layout exist.
  FormCreate();
  CloseBtn->setFocus();
}

void TPreviewForm::BuildToolBar() {
  // A fixed 28-pixel strip whose controls are placed by absolute geometry with no layout, so the x
  // positions below must not overlap.
  Panel2 = new QWidget(this);
  Panel2->setFixedHeight(28);
  Panel2->setAutoFillBackground(true);
  QPalette pal = Panel2->palette();
  pal.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));  // menu colour
  Panel2->setPalette(pal);

  CloseBtn = new QPushButton(QStringLiteral("关闭(&C)"), Panel2);
  CloseBtn->setGeometry(7, 3, 92, 23);
  CloseBtn->setToolTip(QStringLiteral("close preview"));
  // Not auto-default, so the dialog does not treat Enter as a click on it.
  CloseBtn->setAutoDefault(false);
  connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

  PrintBtn = new QPushButton(QStringLiteral("打印"), Panel2);
  PrintBtn->setGeometry(102, 3, 92, 23);
  PrintBtn->setToolTip(QStringLiteral("print report"));
  PrintBtn->setIcon(DrawIcon(Glyph::Printer, 16));  // greyed by Qt when disabled
  PrintBtn->setAutoDefault(false);
  connect(PrintBtn, &QPushButton::clicked, this, &TPreviewForm::PrintBtnClick);

  ZoomLabel = new QLabel(QStringLiteral("百分比（%）："), Panel2);
  ZoomLabel->setGeometry(200, 7, 121, 16);
  ZoomLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  ZoomFactor = new QComboBox(Panel2);
  ZoomFactor->setGeometry(324, 3, 64, 22);
  ZoomFactor->addItems({QStringLiteral("60 %"), QStringLiteral("70 %"), QStringLiteral("80 %"),
                        QStringLiteral("90 %"), QStringLiteral("100 %")});
  // activated fires only on a user's choice. The code's own setCurrentIndex calls in FormShow and
  // FormKeyDown do not trigger it, so they call ZoomFactorChange themselves.
  connect(ZoomFactor, qOverload<int>(&QComboBox::activated), this,
          [this](int) { ZoomFactorChange(); });

  FirstPage = PageButton(Panel2, Glyph::First, QStringLiteral("first page"), 394);
  PrevPage = PageButton(Panel2, Glyph::Prev, QStringLiteral("previous page"), 415);
  // The page box gets its entry handling from eventFilter rather than from signals.
  PgNumb = new QLineEdit(Panel2);
  PgNumb->setGeometry(436, 5, 35, 21);
  NextPage = PageButton(Panel2, Glyph::Next, QStringLiteral("next page"), 470);
  LastPage = PageButton(Panel2, Glyph::Last, QStringLiteral("last page"), 491);
  connect(FirstPage, &QToolButton::clicked, this, &TPreviewForm::FirstPageClick);
  connect(PrevPage, &QToolButton::clicked, this, &TPreviewForm::PrevPageClick);
  connect(NextPage, &QToolButton::clicked, this, &TPreviewForm::NextPageClick);
  connect(LastPage, &QToolButton::clicked, this, &TPreviewForm::LastPageClick);

  SavePdfBtn = new QPushButton(QStringLiteral("存为PDF"), Panel2);
  SavePdfBtn->setGeometry(518, 3, 92, 23);
  SavePdfBtn->setToolTip(QStringLiteral("save as PDF"));
  SavePdfBtn->setIcon(DrawIcon(Glyph::Pdf, 16));
  SavePdfBtn->setAutoDefault(false);
  // Wrapped in platform::RunGuarded, whereas PrintBtnClick is connected directly.
  connect(SavePdfBtn, &QPushButton::clicked, this,
          [this] { platform::RunGuarded([this] { SavePdfClick(); }); });
}

QString TPreviewForm::StatusText(int panel) const {
  // A panel number outside 0..2 gives an empty string instead of indexing past the three labels.
  return panel >= 0 && panel < 3 ? status_panels_[panel]->text() : QString();
}

// ------------------------------------------------------------------- showing

void TPreviewForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // The flag stops a second show from installing the filter twice; hideEvent clears it.
  if (!keys_watched_) {
    // The window sees keys before its controls do.
    qApp->installEventFilter(this);
    keys_watched_ = true;
  }
  // Spontaneous shows come from the window system, for example when a minimized window is
  // restored. Only a show requested by the program resets the view to page 1.
  if (!event->spontaneous()) FormShow();
}

void TPreviewForm::hideEvent(QHideEvent *event) {
  if (keys_watched_) {
    // Removed on hide, so no events are filtered while the preview is not showing.
    qApp->removeEventFilter(this);
    keys_watched_ = false;
  }
  QDialog::hideEvent(event);
}

void TPreviewForm::FormShow() {
  // StartPercent is used as an index into the five zoom entries and clamped to 0..4. It is not a
  // percentage.
  ZoomFactor->setCurrentIndex(std::clamp(StartPercent, 0, 4));
  CurrentPage = 1;
  PgNumb->setText(QStringLiteral("1"));
  LastPage->setToolTip(QStringLiteral("last page (%1)").arg(TotalPages));
  // Draws page 1 at the chosen zoom. The buttons are updated afterwards from the page box, which
  // now reads 1.
  platform::RunGuarded([this] { ZoomFactorChange(); });
  UpdatePageButtons();
  status_panels_[0]->setText(QStringLiteral("共　：%1页").arg(TotalPages));
}

// --------------------------------------------------------------------- zoom

void TPreviewForm::ZoomFactorChange() {
  // There is nothing to size before the page image exists. During a print pass the print object is
  // drawing for the printer.
  if (!DisplayPage || print_pass_) return;
  const int entry = std::clamp(ZoomFactor->currentIndex(), 0, 4);
  // The clamped index picks an entry of ZoomPercents; an entry of 80 gives a scale of 0.8.
  const float scale = static_cast<float>(ZoomPercents[entry] / 100.0);
  // Hidden while it is resized and redrawn, and shown again at the end.
  DisplayPage->hide();
  float wInches = PaperWidthInches, hInches = PaperHeightInches;
  // Landscape swaps the sides, so 8.5 × 11 inches becomes 11 × 8.5.
  if (CanvasOrient == poLandscape) std::swap(wInches, hInches);
  // At 96 pixels per inch and scale 0.8, 8.5 inches gives 652.8, which rounds to 653 pixels.
  const int w = static_cast<int>(std::nearbyint(NormalPixelsPerInch * wInches * scale));
  const int h = static_cast<int>(std::nearbyint(NormalPixelsPerInch * hInches * scale));
  // The drawing surface keeps its 2000 x 2000; a larger page is cut there.
  DisplayPage->resize(std::min(w, 2000), std::min(h, 2000));
  // The canvas resolution follows the zoom so that inches drawn by the print object come out at
  // the zoomed size. SetScale then reads the geometry again from that canvas.
  DisplayPage->Canvas().SetPixelsPerInch(static_cast<int>(NormalPixelsPerInch * scale));
  if (JobPrintObject) JobPrintObject->SetScale(scale);
  // Page 1 is redrawn directly. Any other page is redrawn by stepping back one page and forward
  // again, which leaves the page box and CurrentPage on the same page.
  if (CurrentPage == 1) {
    CopyCurrentCanvas();
  } else {
    PrevPageClick();
    NextPageClick();
  }
  DisplayPage->show();
  // FormResize centres the page at its new size.
  FormResize();
}

void TPreviewForm::CopyCurrentCanvas() {
  // A print pass has the print object on the printer: drawing here now would
  // take it away from the pages being printed.
  if (print_pass_) return;
  try {
    // The image is cleared before the print object is pointed at it, so each page is drawn onto a
    // blank image.
    ClearDisplayPage();
    if (!JobPrintObject) return;
    // The print object is redirected to this window's page image. It then draws the record for
    // CurrentPage, or no record when JobPages is absent.
    JobPrintObject->SetPrnPrinter(DisplayPage);
    JobPrintObject->PrintPage(JobPages ? JobPages->Get(CurrentPage) : nullptr, CurrentPage);
  } catch (const std::exception &) {
    platform::ShowMessage(QStringLiteral("There was an error displaying the page."));
    // Rethrown after the message so the caller's handler also sees it; in that case the update
    // below is skipped.
    throw;
  }
  if (DisplayPage) DisplayPage->update();
}

void TPreviewForm::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TPreviewForm::FormResize() {
  // Keeps the window at least 480 pixels wide.
  if (width() < 480) resize(480, height());
  if (!DisplayPage || !PreviewPane || !page_area_) return;
  QScrollBar *v = PreviewPane->verticalScrollBar();
  QScrollBar *hBar = PreviewPane->horizontalScrollBar();
  // Both scroll positions are zeroed while sizes and positions change and put back afterwards, so
  // the page is placed in unscrolled coordinates.
  const int keptV = v->value(), keptH = hBar->value();
  v->setValue(0);
  hBar->setValue(0);
  // The scrolled area is the page plus a 30-pixel border.
  page_area_->resize(DisplayPage->width() + 30, DisplayPage->height() + 30);
  const int freeWidth = PreviewPane->viewport()->width() - DisplayPage->width();
  // The page is centred when it fits: a 900-pixel viewport and a 700-pixel page give x = 100. A
  // wider page sits at x = 5 and the pane scrolls. The y position is kept.
  DisplayPage->move(freeWidth > 0 ? freeWidth / 2 : 5, DisplayPage->y());
  // Widened to the viewport width, so a narrower page leaves nothing to scroll sideways.
  if (freeWidth > 0) page_area_->resize(PreviewPane->viewport()->width(), page_area_->height());
  v->setValue(keptV);
  hBar->setValue(keptH);
}

// --------------------------------------------------------------- navigation

int TPreviewForm::PageBoxNumber() const {
  // Text that is not a number reads as 0.
  return PgNumb->text().toInt();
}

void TPreviewForm::UpdatePageButtons() {
  // Enables buttons from the page box text, not from CurrentPage. With 5 pages and the box at 5,
  // only First and Previous are enabled.
  const int n = PageBoxNumber();
  FirstPage->setEnabled(n > 1);
  PrevPage->setEnabled(n > 1);
  NextPage->setEnabled(n < TotalPages);
  LastPage->setEnabled(n < TotalPages);
}

void TPreviewForm::PgNumbExit() {
  if (print_pass_) return;
  // An emptied box means page 1.
  if (PgNumb->text().isEmpty()) PgNumb->setText(QStringLiteral("1"));
  try {
    bool ok = false;
    int n = PgNumb->text().toInt(&ok);
    if (!ok)
      throw platform::Exception(
          platform::ErrorKind::BadInput,
          QStringLiteral("'%1' is not a valid integer value").arg(PgNumb->text()));
    // Clamped to 1..TotalPages in that order. With 5 pages, 9 becomes 5 and 0 becomes 1; with
    // TotalPages 0, every number ends as 1.
    if (n > TotalPages) n = TotalPages;
    if (n < 1) n = 1;
    // The box is rewritten with the clamped number, so it never keeps a page outside the range.
    PgNumb->setText(QString::number(n));
    CurrentPage = n;
    CopyCurrentCanvas();
    FormResize();
  } catch (const std::exception &e) {
    // A drawing failure, already announced by CopyCurrentCanvas, reaches this handler too and is
    // shown again with its text; nothing is passed on.
    platform::ShowMessage(QStringLiteral("Error in page number.\n") + platform::ExceptionText(e));
  }
}

void TPreviewForm::FirstPageClick() {
  // First and Last set the box and let PgNumbExit clamp the number, draw the page and resize. The
  // buttons are updated afterwards.
  PgNumb->setText(QStringLiteral("1"));
  PgNumbExit();
  UpdatePageButtons();
}

void TPreviewForm::PrevPageClick() {
  const int n = PageBoxNumber();
  // Steps only inside the range. At page 1 nothing is redrawn and only the buttons are refreshed.
  if (n > 1) {
    PgNumb->setText(QString::number(n - 1));
    PgNumbExit();
  }
  UpdatePageButtons();
}

void TPreviewForm::NextPageClick() {
  const int n = PageBoxNumber();
  if (n < TotalPages) {
    PgNumb->setText(QString::number(n + 1));
    PgNumbExit();
  }
  UpdatePageButtons();
}

void TPreviewForm::LastPageClick() {
  PgNumb->setText(QString::number(TotalPages));
  PgNumbExit();
  UpdatePageButtons();
}

// --------------------------------------------------------------------- keys

// Installed on the application while the window shows: the window sees
// keys before its controls, and the page box gets its entry rules.
bool TPreviewForm::eventFilter(QObject *watched, QEvent *event) {
  auto *widget = qobject_cast<QWidget *>(watched);
  // The filter sees every object in the application. Events for non-widgets and for widgets of
  // other windows pass on untouched.
  if (!widget || widget->window() != this) return QDialog::eventFilter(watched, event);
  if (print_pass_) {
    // No keys, clicks or wheel turns reach the window during a print pass.
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        return true;
      default:
        return QDialog::eventFilter(watched, event);
    }
  }
  if (event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    // Window keys are checked first, so Escape, the page keys, the arrows, + and - work even while
    // typing in the page box.
    if (FormKeyDown(key)) return true;
    if (watched == PgNumb) {
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter moves the focus on, which ends the entry (a window that is
        // not active gets no focus change, so the entry ends here).
        focusNextChild();
        // If the focus stayed on the box, or the window is inactive, no FocusOut follows, so the
        // entry is ended here. Otherwise the FocusOut branch below ends it.
        if (PgNumb->hasFocus() || !isActiveWindow()) {
          PgNumbExit();
          UpdatePageButtons();
        }
        return true;
      }
      // Only digits reach the box; every other character, Backspace
      // included, is dropped.
      const QString text = key->text();
      // Keys without text, such as the arrow keys and Home, pass on to the box.
      if (!text.isEmpty() &&
          !(text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')))
        return true;
    }
  } else if (event->type() == QEvent::FocusOut && watched == PgNumb) {
    // Leaving the box commits its number, whether by Tab, by Enter or by a click elsewhere.
    PgNumbExit();
    UpdatePageButtons();
  }
  return QDialog::eventFilter(watched, event);
}

bool TPreviewForm::FormKeyDown(QKeyEvent *key) {
  QScrollBar *v = PreviewPane->verticalScrollBar();
  switch (key->key()) {
    case Qt::Key_Escape:
      CloseBtn->click();
      return true;
    case Qt::Key_PageUp:  // the next page, as the tool bar's order suggests
      NextPage->click();
      return true;
    case Qt::Key_PageDown:
      PrevPage->click();
      return true;
    case Qt::Key_Up:
      // The arrow keys scroll the page pane by 10 pixels, clamped to the scroll bar's range.
      v->setValue(std::max(0, v->value() - 10));
      return true;
    case Qt::Key_Down:
      v->setValue(std::min(v->value() + 10, v->maximum()));
      return true;
    default:
      break;
  }
  // + and - step through the zoom entries and stop at either end. The page is redrawn even when
  // the index did not change.
  if (key->text() == QStringLiteral("+")) {
    if (ZoomFactor->currentIndex() < ZoomFactor->count() - 1)
      ZoomFactor->setCurrentIndex(ZoomFactor->currentIndex() + 1);
    platform::RunGuarded([this] { ZoomFactorChange(); });
    return true;
  }
  if (key->text() == QStringLiteral("-")) {
    if (ZoomFactor->currentIndex() > 0) ZoomFactor->setCurrentIndex(ZoomFactor->currentIndex() - 1);
    platform::RunGuarded([this] { ZoomFactorChange(); });
    return true;
  }
  return false;
}

// ----------------------------------------------------------------- printing

void TPreviewForm::RunPass(const std::function<void()> &pass) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The pass draws at full size. The preview's zoom is saved here and restored afterwards.
  const float kept = JobPrintObject->GetScale();
  JobPrintObject->SetScale(1);
  // The pass turns the message loop after every page: the tool bar and the
  // page pane are shut meanwhile, and the handlers do nothing.
  print_pass_ = true;
  Panel2->setEnabled(false);
  PreviewPane->setEnabled(false);
  // Exceptions are shown here, so the state below is put back whatever the pass does.
  try {
    pass();
  } catch (const std::exception &e) {
    platform::ShowException(e);
  }
  print_pass_ = false;
  Panel2->setEnabled(true);
  PreviewPane->setEnabled(true);
  UpdatePageButtons();
  if (JobPrintObject) JobPrintObject->SetScale(kept);
  QApplication::restoreOverrideCursor();
}

void TPreviewForm::PrintBtnClick() {
  // Without a job, or while a pass is already running, the click has no effect.
  if (!JobPrintObject || print_pass_) return;
  // Previewed without a printer: the pages can go into a PDF file.
  if (dynamic_cast<platform::VirtualPrinterDevice *>(&platform::Printer())) {
    platform::ShowMessage(
        QStringLiteral("没有安装打印机，不能打印。可以把标签存为PDF文件，以后再打印。"));
    SavePdfClick();
    return;
  }
  RunPass([] { JobPrintObject->PrintFromPreview(); });
}

void TPreviewForm::SavePdfClick() {
  if (!JobPrintObject || print_pass_) return;
  // In the folder of the last file chosen (the documents folder at first).
  const QString suggested =
      QStringLiteral("标签-%1.pdf")
          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm")));
  // The suggested name carries the current time as yyyyMMdd-HHmm. The returned name is empty when
  // the question is cancelled.
  QString fileName =
      platform::AskFileName(this, {platform::FileQuestionKind::Save, QStringLiteral("存为PDF"),
                                   suggested, QStringLiteral("PDF 文件 (*.pdf)")});
  if (fileName.isEmpty()) return;
  // A name without a suffix gets .pdf; a name with any other suffix, such as a.txt, is kept as it
  // is.
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".pdf");
  // fileName is captured by reference, which holds because RunPass runs the lambda before it
  // returns.
  RunPass([&fileName] { JobPrintObject->SaveToPdf(fileName); });
}
