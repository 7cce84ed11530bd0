// Label printers in the window: one added on "打印设置" by typing into its
// form, kept in qvu.ini under keys of its own, and the marked records
// printed on it in its language (read back by the reader of the printer
// languages); a sheet stock on a label printer refused with a roll offered.
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest/QTest>

#include "LabelCommandReader.h"
#include "MainWindowFixture.h"
#include "app/setUnit2.h"
#include "platform/PrinterDevice.h"
#include "print/PrintDr1.h"
#include "store/myinifiles.h"

namespace {

// Types as a user does: keys for ASCII, the input method for Chinese.
void TypeInto(QWidget *box, const QString &text) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_Delete);
  for (const QChar c : text) {
    if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
      QTest::keyClicks(box, QString(c));
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(QString(c));
      QApplication::sendEvent(box, &commit);
    }
  }
  QTest::keyClick(box, Qt::Key_Tab);
}

QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class LabelPrinterTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The queues of this machine are never used: one PDF "queue".
    platform::SetPrinter(std::make_unique<platform::PdfFileDevice>(dir.filePath("p.pdf"), 300));
  }
  void TearDown() override {
    platform::SetPrinter(nullptr);
    MainWindowFixture::TearDown();
  }
  void MarkOneRecord(int copies) {
    dm->BenDataBase.Execute(QStringLiteral("update Labeldemo set yesprn='Y', printzan=%1, "
                                           "barcode='6901028095884' where ID=1")
                                .arg(copies));
    Select(Root());
  }
};

}  // namespace

TEST_F(LabelPrinterTest, ALabelPrinterAddedInTheSettingsPrintsTheMarkedRecordsInItsLanguage) {
  const QString target = dir.filePath("labels.zpl");
  AnswerNext<app::TsetForm2>([&](app::TsetForm2 *d) {
    d->PageControl1->setCurrentIndex(1);
    EXPECT_FALSE(d->EditLabelBtn->isEnabled());
    AnswerNext<app::TLabelPrinterForm>([&](app::TLabelPrinterForm *f) {
      TypeInto(f->NameEdit, "柜台");
      TypeInto(f->TargetEdit, "");
      // No connection: refused, the form stays.
      QTest::mouseClick(f->OkBtn, Qt::LeftButton);
      EXPECT_TRUE(f->isVisible());
      TypeInto(f->TargetEdit, target);
      f->LanguageBox->setFocus();
      QTest::keyClick(f->LanguageBox, Qt::Key_Down);  // ZPL II
      TypeInto(f->DensityBox, "12");
      QTest::mouseClick(f->OkBtn, Qt::LeftButton);
    });
    QTest::mouseClick(d->AddLabelBtn, Qt::LeftButton);
    EXPECT_EQ(d->PrinterBox->currentText(), "柜台（标签打印机）");
    EXPECT_TRUE(d->EditLabelBtn->isEnabled());
    d->StockBox->setFocus();
    for (int i = 0; i < 4; ++i) QTest::keyClick(d->StockBox, Qt::Key_Down);  // to roll-40x30
    EXPECT_EQ(d->StockBox->currentData().toString(), "roll-40x30");
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
  });
  window->SettingsAction->trigger();
  EXPECT_EQ(boxes, QStringList{"提示：|请填写连接：socket://IP地址[:端口]、USB 设备文件（如 "
                               "/dev/usb/lp0）、cups:队列名或文件。"});
  {
    store::TMyIniFile ini(folder + "qvu.ini");
    EXPECT_EQ(ini.ReadString("labelprinters", "柜台", ""), "zpl;203;12;4;gap:2;" + target);
    EXPECT_EQ(ini.ReadString("falbes", "labelprinter", ""), "柜台");
    EXPECT_EQ(ini.ReadString("falbes", "printer", ""), "") << "the queue chosen stays as it was";
  }

  MarkOneRecord(3);
  window->BitBtn18->click();
  const labelreader::Job job = labelreader::ReadZpl(ReadAll(target));
  ASSERT_TRUE(job.error.isEmpty()) << job.error.toStdString();
  ASSERT_EQ(job.labels.size(), 1);
  EXPECT_EQ(job.labels[0].copies, 3);
  EXPECT_EQ(job.labels[0].dots.width, 319);
  EXPECT_EQ(job.labels[0].dots.height, 240);
  EXPECT_EQ(job.settings.value("~SD"), "24");

  // Chosen again after a restart, and removed with "删除".
  Restart();
  AnswerNext<app::TsetForm2>([&](app::TsetForm2 *d) {
    EXPECT_EQ(d->PrinterBox->currentText(), "柜台（标签打印机）");
    QTest::mouseClick(d->DeleteLabelBtn, Qt::LeftButton);
    EXPECT_EQ(d->PrinterBox->currentText(), "系统默认打印机");
    EXPECT_EQ(d->PrinterBox->findText("柜台（标签打印机）"), -1);
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
  });
  window->SettingsAction->trigger();
  store::TMyIniFile ini(folder + "qvu.ini");
  EXPECT_EQ(ini.ReadString("labelprinters", "柜台", "gone"), "gone");
  EXPECT_EQ(ini.ReadString("falbes", "labelprinter", "x"), "");
}

TEST_F(LabelPrinterTest, ASheetStockOnALabelPrinterIsRefusedAndARollOffered) {
  const QString target = dir.filePath("labels.tspl");
  {
    store::TMyIniFile ini(folder + "qvu.ini");
    ini.WriteString("labelprinters", "仓库", "tspl;203;8;4;gap:2;" + target);
    ini.WriteString("falbes", "labelprinter", "仓库");
    ini.WriteString("falbes", "stock", "a4-4x7");
  }
  MarkOneRecord(1);
  answerNo = true;  // 取消
  window->BitBtn18->click();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("标签打印机“仓库”只能打印卷筒标签")) << boxes[0].toStdString();
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_TRUE(Table("yesprn", "ID=1").first().endsWith("/Y")) << "the record keeps its mark";

  answerNo = false;  // 改用卷筒标签
  window->BitBtn18->click();
  const labelreader::Job job = labelreader::ReadTspl(ReadAll(target), 203);
  ASSERT_TRUE(job.error.isEmpty()) << job.error.toStdString();
  EXPECT_EQ(job.TotalLabels(), 1);
  EXPECT_EQ(job.settings.value("SIZE"), "40 mm,30 mm");
}

namespace {
// Ink dots of `moved` not within one dot of `base` shifted by (dx, dy), and
// the other way round, away from the edges the shift pushed things against.
int Astray(const labelreader::Dots &base, const labelreader::Dots &moved, int dx, int dy) {
  auto near = [](const labelreader::Dots &d, int x, int y) {
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i)
        if (d.Inside(x + i, y + j) && d.At(x + i, y + j)) return true;
    return false;
  };
  const int m = 3 + std::max(std::abs(dx), std::abs(dy));
  int astray = 0;
  for (int y = m; y < moved.height - m; ++y)
    for (int x = m; x < moved.width - m; ++x) {
      const int bx = x - dx, by = y - dy;
      if (bx < m || by < m || bx >= base.width - m || by >= base.height - m) continue;
      if (moved.At(x, y) && !near(base, bx, by)) ++astray;
      if (base.At(bx, by) && !near(moved, x, y)) ++astray;
    }
  return astray;
}
}  // namespace

TEST_F(LabelPrinterTest, MeasuredShiftAndDriftMoveTheLaterLabelsOfThatPrinterAndStock) {
  const QString target = dir.filePath("labels.tspl");
  {
    store::TMyIniFile ini(folder + "qvu.ini");
    ini.WriteString("labelprinters", "柜台", "tspl;203;8;4;gap:2;" + target);
    ini.WriteString("falbes", "labelprinter", "柜台");
    ini.WriteString("falbes", "stock", "roll-40x30");
    ini.WriteString("falbes", "offsetx", "0.7");  // of before: the default printer's
  }
  MarkOneRecord(10);
  window->BitBtn18->click();
  const labelreader::Job before = labelreader::ReadTspl(ReadAll(target), 203);
  ASSERT_EQ(before.labels.size(), 1);
  ASSERT_EQ(before.labels[0].copies, 10);

  AnswerNext<app::TsetForm2>([&](app::TsetForm2 *d) {
    d->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(d->OffsetXBox->value(), 0.0) << "the offset of before is the default printer's";
    AnswerNext<app::TCalibrationForm>([&](app::TCalibrationForm *f) {
      TypeInto(f->ShiftXBox, "-1.5");  // the cross printed 1.5 mm left of the centre
      TypeInto(f->ShiftYBox, "-0.8");
      TypeInto(f->DriftBox, "-9");  // 1 mm a label: no printer is that far off
      QTest::mouseClick(f->OkBtn, Qt::LeftButton);
      EXPECT_TRUE(f->isVisible());
      TypeInto(f->DriftBox, "-2.7");  // label 10 is 2.7 mm higher than label 1
      QTest::mouseClick(f->OkBtn, Qt::LeftButton);
    });
    QTest::mouseClick(d->MeasureBtn, Qt::LeftButton);
    EXPECT_EQ(d->OffsetXBox->value(), 1.5);
    EXPECT_EQ(d->OffsetYBox->value(), 0.8);
    EXPECT_NEAR(d->PitchBox->value(), 1.0, 1e-9);
    // Another printer has calibration of its own: the default printer the
    // offset of before.
    d->PrinterBox->setFocus();
    QTest::keyClick(d->PrinterBox, Qt::Key_Home);
    EXPECT_EQ(d->OffsetXBox->value(), 0.7);
    EXPECT_EQ(d->PitchBox->value(), 0.0);
    QTest::keyClick(d->PrinterBox, Qt::Key_End);
    EXPECT_EQ(d->PrinterBox->currentText(), "柜台（标签打印机）");
    EXPECT_EQ(d->OffsetXBox->value(), 1.5);
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
  });
  window->SettingsAction->trigger();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("超过了 ±2%")) << boxes[0].toStdString();
  {
    store::TMyIniFile ini(folder + "qvu.ini");
    EXPECT_EQ(ini.ReadString("calibration", "label:柜台/roll-40x30", ""), "1.5;0.8;1.000");
  }

  MarkOneRecord(10);
  window->BitBtn18->click();
  const labelreader::Job after = labelreader::ReadTspl(ReadAll(target), 203);
  ASSERT_TRUE(after.error.isEmpty()) << after.error.toStdString();
  // Each label moved a little further than the one before: ten images.
  ASSERT_EQ(after.labels.size(), 10);
  for (int k = 0; k < 10; ++k) {
    const int dx = int(std::lround(1.5 * 203 / 25.4));
    const int dy = int(std::lround((0.8 + k * 0.3) * 203 / 25.4));
    EXPECT_LE(Astray(before.labels[0].dots, after.labels[k].dots, dx, dy), 6)
        << "label " << k + 1 << " by (" << dx << "," << dy << ")";
  }
}

TEST_F(LabelPrinterTest, ThePreviewsPrintGoesToTheLabelPrinter) {
  const QString target = dir.filePath("preview.zpl");
  {
    store::TMyIniFile ini(folder + "qvu.ini");
    ini.WriteString("labelprinters", "柜台", "zpl;203;8;4;continuous;" + target);
    ini.WriteString("falbes", "labelprinter", "柜台");
    ini.WriteString("falbes", "stock", "roll-50x30");
  }
  MarkOneRecord(2);
  // The preview comes up; its "打印" prints, and Esc closes it.
  bool previewed = false;
  auto *timer = new QTimer(window.get());
  QElapsedTimer clock;
  clock.start();
  QObject::connect(timer, &QTimer::timeout, [&] {
    auto *p = qobject_cast<TPreviewForm *>(QApplication::activeModalWidget());
    if (!p && clock.elapsed() < 15000) return;
    timer->stop();
    ASSERT_NE(p, nullptr) << "no preview";
    previewed = true;
    EXPECT_FALSE(QFile::exists(target)) << "nothing is sent before 打印";
    QTest::mouseClick(p->PrintBtn, Qt::LeftButton);
    QTest::keyClick(p, Qt::Key_Escape);
  });
  timer->start(20);
  window->BitBtn15->click();
  EXPECT_TRUE(previewed);
  const labelreader::Job job = labelreader::ReadZpl(ReadAll(target));
  ASSERT_TRUE(job.error.isEmpty()) << job.error.toStdString();
  ASSERT_EQ(job.labels.size(), 1);
  EXPECT_EQ(job.labels[0].copies, 2);
  EXPECT_EQ(job.labels[0].dots.width, 400);  // 50 x 30 mm at 203 dpi
  EXPECT_EQ(job.settings.value("^MN"), "N");
}
