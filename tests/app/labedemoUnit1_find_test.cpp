// The shop's daily work in the main window, driven as a user does: "查找"
// by text, barcode and pinyin over every node, Esc, a scanner's burst of
// keys against typing, header clicks that sort, price changes by the grid,
// an import and 批量调价… in the history, 撤销调价. The sqlcipher tool judges
// what is stored.
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>

#include "MainWindowFixture.h"
#include "app/BulkPriceDialog.h"
#include "app/CsvImportDialog.h"
#include "platform/FileQuestions.h"
#include "platform/ScanCapture.h"

namespace {

class ShopWorkTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // A 衬衣 in a second category, besides the seed row 3 (成衣类).
    dm->BenDataBase.Execute(
        "insert into Labeldemo(bintype,barcode,demoName,cName,danjain) values "
        "('童装类','6901028095884','童衬衣','品名:儿童衬衣','单价:35')");
    window->BuildTemplateTree();
    window->Scanner->SetEnabled(true);
    ShowWindow();
    ClickTab(1);
  }
  // What the sqlcipher tool reads from the program's file.
  QString Cli(const QByteArray &sql) {
    QProcess p;
    p.start("sqlcipher", {dm->DatabasePath()});
    p.write("PRAGMA key='8142';\n.headers off\n" + sql + "\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(20000)) return "sqlcipher did not finish";
    return QString::fromUtf8(p.readAllStandardOutput()).remove("ok\n").trimmed() +
           QString::fromUtf8(p.readAllStandardError()).trimmed();
  }
  // IDs of the grid's rows, in the order shown.
  QList<qint64> GridIds() {
    platform::Query &q = dm->labelZQuery1;
    QList<qint64> ids;
    const int field = q.FieldIndex("ID");
    for (int r = 0; field >= 0 && r < q.RecordCount(); ++r) ids << q.ValueAt(r, field).toLongLong();
    return ids;
  }
  qint64 CurrentId() {
    platform::Query &q = dm->labelZQuery1;
    return q.RecNo() < 0 ? -1 : q.AsInteger("ID");
  }
  // Typed into the find box as a person types: keys, then the box's answer.
  void TypeFind(const QString &text) {
    QLineEdit *box = window->FindEdit;
    box->setFocus();
    QTest::keyClicks(box, text, {}, 80);
    QTRY_COMPARE(box->text(), text);
  }
  // A scanner: the code and Enter as one fast burst of keys.
  static void Scan(QWidget *target, const QString &code) {
    QTest::keyClicks(target, code);
    QTest::keyClick(target, Qt::Key_Return);
  }
  int HeaderX(const QString &field) {
    QHeaderView *header = window->FlatduDBGrid1->horizontalHeader();
    const int column = GridColumnOf(field);
    return header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
  }
  void ClickHeader(const QString &field) {
    QHeaderView *header = window->FlatduDBGrid1->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(HeaderX(field), header->height() / 2));
  }
  QStringList GridColumn(const QString &field) {
    QStringList out;
    platform::DataGrid *grid = window->FlatduDBGrid1;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      out << grid->model()->index(r, GridColumnOf(field)).data().toString();
    return out;
  }
};

TEST_F(ShopWorkTest, TypingFindsRecordsOfEveryNodeByTextBarcodeAndPinyinAndEscClears) {
  Select(Find("电脑类"));
  struct Case {
    const char *typed;
    QList<qint64> ids;
  };
  const Case cases[] = {
      {"cy", {1, 2, 3, 7}},  // 成衣类 and both 衬衣, in any node
      {"chenyi", {3, 7}},   {"衬衣", {3, 7}},     {"123456784", {5}},
      {"bjb", {5}},         {"nothing here", {}},
  };
  for (const Case &c : cases) {
    window->FindEdit->clear();
    if (static_cast<unsigned char>(c.typed[0]) >= 0x80)  // Chinese: by the input method
      TypeText(window->FindEdit, QString::fromUtf8(c.typed));
    else
      TypeFind(QString::fromUtf8(c.typed));
    EXPECT_EQ(GridIds(), c.ids) << c.typed;
  }
  // The found text is marked; the tree shows the nodes of the finds.
  window->FindEdit->clear();
  TypeFind("chenyi");
  const QModelIndex nameCell =
      window->FlatduDBGrid1->model()->index(1, GridColumnOf("cName"));  // 儿童衬衣
  EXPECT_EQ(nameCell.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 236, 140));
  EXPECT_TRUE(window->NodeMarked(Find("童装类")));
  EXPECT_TRUE(window->NodeMarked(Find("成衣类")));
  EXPECT_TRUE(window->NodeMarked(Find("成衣类", "模板3")));
  EXPECT_FALSE(window->NodeMarked(Find("成衣类", "模板1")));
  EXPECT_FALSE(window->NodeMarked(Find("电脑类")));
  // Selecting a find selects its node; 删除 and the others act on it.
  ClickCell(1, "demoName");
  EXPECT_EQ(CurrentId(), 7);
  EXPECT_EQ(TlabedemoForm1::NodeId(window->TreeView1->currentItem()), 7);
  // Esc clears; the grid shows the node's records, the same one highlighted.
  window->FindEdit->setFocus();
  QTest::keyClick(window->FindEdit, Qt::Key_Escape);
  EXPECT_TRUE(window->FindEdit->text().isEmpty());
  EXPECT_EQ(GridIds(), (QList<qint64>{7}));
  EXPECT_EQ(CurrentId(), 7);
  EXPECT_FALSE(window->NodeMarked(Find("成衣类")));
  // Ctrl+F goes to the box.
  window->FlatduDBGrid1->setFocus();
  QTest::keyClick(window->FlatduDBGrid1, Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(window->FindEdit->hasFocus());
}

TEST_F(ShopWorkTest, AScanMarksTheRecordAndAddsACopyWhileTheSameDigitsTypedSlowlyAreAnEdit) {
  Select(Root());
  const QString code = "123456782";  // record 3
  // Anywhere in the window: the grid, the tree, the find box.
  QWidget *targets[] = {window->FlatduDBGrid1, window->TreeView1, window->FindEdit};
  int copies = 0;
  for (QWidget *target : targets) {
    target->setFocus();
    Scan(target, code);
    ++copies;
    EXPECT_EQ(Cli("select yesprn, printzan from Labeldemo where ID=3;"),
              QString("Y|%1").arg(copies))
        << target->metaObject()->className();
    EXPECT_EQ(CurrentId(), 3);
    EXPECT_TRUE(window->FindEdit->text().isEmpty()) << "a scan is not typed into the box";
  }
  // Typed slowly into a cell: the barcode of the record is edited, no scan.
  const int row = GridRowOf(4);
  ClickCell(row, "barcode");
  QTest::keyClick(window->FlatduDBGrid1, Qt::Key_F2);
  QWidget *editor = QApplication::focusWidget();
  ASSERT_TRUE(editor && editor != window->FlatduDBGrid1);
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, code, {}, 90);
  QTest::qWait(90);
  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_COMPARE(Cli("select barcode from Labeldemo where ID=4;"), code);
  EXPECT_EQ(Cli("select printzan from Labeldemo where ID=3;"), QString::number(copies));
  // A short quick burst with Enter is typing too: a copy count in a cell.
  ClickCell(GridRowOf(5), "printzan");
  QTest::keyClick(window->FlatduDBGrid1, Qt::Key_F2);
  editor = QApplication::focusWidget();
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "12");
  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_COMPARE(Cli("select printzan from Labeldemo where ID=5;"), QString("12"));

  // Scan capture off: the burst is typed into the box.
  window->ScanCaptureAction->setChecked(false);
  window->FindEdit->setFocus();
  Scan(window->FindEdit, code);
  EXPECT_EQ(window->FindEdit->text(), code);
  EXPECT_EQ(Cli("select printzan from Labeldemo where ID=3;"), QString::number(copies));
  window->ScanCaptureAction->setChecked(true);
  QTest::keyClick(window->FindEdit, Qt::Key_Escape);

  // "ask how many": the count asked is added.
  window->ScanAskAction->setChecked(true);
  AnswerText("5");
  Scan(window->FlatduDBGrid1, code);
  EXPECT_EQ(Cli("select printzan from Labeldemo where ID=3;"), QString::number(copies + 5));
}

TEST_F(ShopWorkTest, AnUnknownCodeScannedOffersANewRecordInTheCurrentNode) {
  ClickNode(Find("电脑类"));
  ClickTab(1);
  AnswerText("新鼠标");
  Scan(window->FlatduDBGrid1, "6920000000017");
  EXPECT_TRUE(boxes.filter("6920000000017").size() == 1) << boxes.join('\n').toStdString();
  EXPECT_EQ(Cli("select bintype, demoName, yesprn, printzan from Labeldemo where "
                "barcode='6920000000017';"),
            "电脑类|新鼠标|Y|1");
  EXPECT_NE(Find("电脑类", "新鼠标"), nullptr);
  EXPECT_EQ(dm->labelZQuery1.AsString("barcode"), "6920000000017");
  // Answered No: nothing is added.
  answerNo = true;
  Scan(window->FlatduDBGrid1, "6920000000024");
  EXPECT_EQ(Cli("select count(*) from Labeldemo where barcode='6920000000024';"), "0");
}

TEST_F(ShopWorkTest, HeaderClicksSortAscendingDescendingAndBackAndDeleteRemovesTheHighlightedOne) {
  dm->BenDataBase.Execute("update Labeldemo set printzan=10 where ID=1");
  dm->BenDataBase.Execute("update Labeldemo set printzan=9 where ID=2");
  dm->BenDataBase.Execute("update Labeldemo set printzan=100 where ID=3");
  dm->BenDataBase.Execute("update Labeldemo set danjain='单价:1200元' where ID=6");
  Select(Root());
  ClickCell(GridRowOf(4), "demoName");
  ASSERT_EQ(CurrentId(), 4);
  struct Case {
    const char *field;
    QList<qint64> ids;  // after the click
  };
  const Case cases[] = {
      {"danjain", {1, 2, 7, 3, 6, 4, 5}},  // 28 30 35 90 1200 4300 6800
      {"danjain", {5, 4, 6, 3, 7, 2, 1}},
      {"danjain", {1, 2, 3, 4, 5, 6, 7}},   // stored order
      {"printzan", {4, 5, 6, 7, 2, 1, 3}},  // 0 0 0 0 9 10 100
      {"printzan", {3, 1, 2, 4, 5, 6, 7}},
      {"printzan", {1, 2, 3, 4, 5, 6, 7}},
      // By pinyin: 成份 cheng, 品名 pin (笔 bi, 儿 er, 裤 ku, 台 tai, 衣 yi), 型号 xing
      {"cName", {3, 5, 7, 2, 4, 1, 6}},
  };
  for (const Case &c : cases) {
    ClickHeader(c.field);
    EXPECT_EQ(GridIds(), c.ids) << c.field << " " << GridColumn(c.field).join(",").toStdString();
    EXPECT_EQ(CurrentId(), 4) << "the highlight stays on its record";
  }
  const QString before = Cli("select group_concat(ID) from Labeldemo;");
  EXPECT_EQ(before, "1,2,3,4,5,6,7");
  QTest::mouseClick(window->BitBtn14, Qt::LeftButton);
  EXPECT_EQ(Cli("select group_concat(ID) from Labeldemo;"), "1,2,3,5,6,7");
  // Rows read anew keep the sort chosen.
  ClickNode(Find("成衣类"));
  EXPECT_EQ(GridIds(), (QList<qint64>{3, 2, 1}));
}

TEST_F(ShopWorkTest, PriceChangesOfTheGridAnImportAndABulkChangeAreInTheHistory) {
  Select(Find("成衣类"));
  const QString baseline = Cli("select count(*) from PriceHistory;");
  TypeIntoCell(GridRowOf(1), "danjain", "单价:29");
  EXPECT_EQ(Cli("select oldPrice, newPrice from PriceHistory where labelID=1;"), "单价:28|单价:29");

  // An import: each record stored with its price.
  const QString csv = dir.filePath("in.csv");
  {
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("模板名,条形码数据,单价(最后行),分类\n导入品,6901234567892,单价:12.5,成衣类\n");
  }
  const platform::FileQuestionHandler kept =
      platform::SetFileQuestionHandler([&](const platform::FileQuestion &) { return csv; });
  AnswerNext<app::TCsvImportDialog>([](app::TCsvImportDialog *d) { d->OkButton->click(); });
  window->ImportCsvFile(csv);
  platform::SetFileQuestionHandler(kept);
  EXPECT_EQ(Cli("select coalesce(h.oldPrice,'<none>'), h.newPrice from PriceHistory h join "
                "Labeldemo l on l.ID=h.labelID where l.demoName='导入品';"),
            "<none>|单价:12.5");

  // 批量调价… on the category: +2 yuan.
  Select(Find("成衣类"));
  AnswerNext<app::TBulkPriceDialog>([](app::TBulkPriceDialog *d) {
    EXPECT_TRUE(d->ScopeButtons[1]->isChecked());
    d->Operation->setCurrentIndex(0);
    QTest::keyClicks(d->Amount, "2");
    QTest::mouseClick(d->OkButton, Qt::LeftButton);
  });
  QTest::mouseClick(window->BulkPriceButton, Qt::LeftButton);
  EXPECT_EQ(Cli("select group_concat(danjain, ';') from (select danjain from Labeldemo where "
                "bintype='成衣类' order by ID);"),
            "单价:31;单价:32;单价:92;单价:14.5");
  EXPECT_EQ(Cli("select count(*) from PriceHistory;").toInt(), baseline.toInt() + 1 + 1 + 4);

  // "价格记录…" lists the record's changes.
  ClickCell(GridRowOf(1), "demoName");
  QStringList shown;
  AnswerNext<QDialog>([&](QDialog *d) {
    auto *table = d->findChild<QTableWidget *>();
    for (int r = 0; table && r < table->rowCount(); ++r)
      shown << table->item(r, 1)->text() + ":" + table->item(r, 2)->text() + ">" +
                   table->item(r, 3)->text();
    d->reject();
  });
  QTest::mouseClick(window->HistoryButton, Qt::LeftButton);
  EXPECT_EQ(shown, (QStringList{"改价:单价:28>单价:29", "改价:单价:29>单价:31"}));

  // The template editor's "修改" of the last line.
  ClickTab(0);
  ClickNode(Find("成衣类", "模板2"));
  QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
  ASSERT_TRUE(window->Panel3->isVisible());
  window->Edit6->setText("单价:33");
  QTest::mouseClick(window->BitBtn8, Qt::LeftButton);
  EXPECT_EQ(Cli("select oldPrice, newPrice from PriceHistory where labelID=2 order by ID desc "
                "limit 1;"),
            "单价:32|单价:33");
}

TEST_F(ShopWorkTest, ABulkChangeOfAThousandRecordsToPointNineIsUndoneExactlyInOneStep) {
  platform::Connection &db = dm->BenDataBase;
  db.StartTransaction();
  for (int i = 0; i < 1000; ++i)
    db.Execute(QStringLiteral("insert into Labeldemo(bintype,demoName,danjain) values "
                              "('批量','品%1','单价:%2.%3')")
                   .arg(i)
                   .arg(5 + i % 200)
                   .arg(i % 100, 2, 10, QLatin1Char('0')));
  db.Commit();
  window->BuildTemplateTree();
  ClickNode(Find("批量"));
  ClickTab(1);
  const QByteArray prices =
      "select group_concat(danjain, ';') from (select danjain from Labeldemo "
      "where bintype='批量' order by ID);";
  const QString before = Cli(prices);
  int previewRows = 0;
  QString firstPreview;
  AnswerNext<app::TBulkPriceDialog>([&](app::TBulkPriceDialog *d) {
    d->Operation->setCurrentIndex(2);  // 加百分比
    QTest::keyClicks(d->Amount, "8");
    d->Rounding->setCurrentIndex(3);  // 尾数 .9
    previewRows = d->Preview->model()->rowCount();
    firstPreview = d->Preview->model()->index(0, 1).data().toString() + ">" +
                   d->Preview->model()->index(0, 2).data().toString();
    QTest::mouseClick(d->OkButton, Qt::LeftButton);
  });
  QTest::mouseClick(window->BulkPriceButton, Qt::LeftButton);
  EXPECT_EQ(previewRows, 1000);
  EXPECT_EQ(firstPreview, "单价:5.00>单价:5.9");  // 5.40, halfway between 4.9 and 5.9: up
  const QString after = Cli(prices);
  for (const QString &price : after.split(';'))
    EXPECT_TRUE(price.endsWith(".9")) << price.toStdString();
  EXPECT_TRUE(window->UndoPriceButton->isEnabled());
  QTest::mouseClick(window->UndoPriceButton, Qt::LeftButton);
  EXPECT_EQ(Cli(prices), before);
  EXPECT_FALSE(window->UndoPriceButton->isEnabled());

  // Once another price changes, the bulk change cannot be undone.
  AnswerNext<app::TBulkPriceDialog>([&](app::TBulkPriceDialog *d) {
    d->Operation->setCurrentIndex(4);  // 设为
    QTest::keyClicks(d->Amount, "9.9");
    QTest::mouseClick(d->OkButton, Qt::LeftButton);
  });
  QTest::mouseClick(window->BulkPriceButton, Qt::LeftButton);
  TypeIntoCell(0, "danjain", "单价:1");
  QTest::mouseClick(window->UndoPriceButton, Qt::LeftButton);
  EXPECT_EQ(boxes.filter("不能再撤销").size(), 1) << boxes.join('\n').toStdString();
  EXPECT_EQ(Cli("select count(*) from Labeldemo where bintype='批量' and danjain='单价:9.9';"),
            "999");
}

}  // namespace
