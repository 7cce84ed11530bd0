/*
 * Shows records already parsed from a CSV file before any are stored. It builds a summary line
 * (file name, encoding, record count, up to four categories), an orange warning label, a read-only
 * table of the first kShownRows records, and OK/Cancel buttons that only accept or reject the
 * dialog.
 */
#include "app/CsvImportDialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace app {

TCsvImportDialog::TCsvImportDialog(const std::vector<store::LabelRecord> &records,
                                   const QString &fileName, const QString &encoding,
                                   const QStringList &warnings, QWidget *parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("导入记录"));
  resize(760, 420);
  auto *layout = new QVBoxLayout(this);
  // Categories are collected in the order they first appear, up to four. The summary joins them
  // with "”“" and appends "等" once four were found. For example, categories A to E give
  // "A”“B”“C”“D" followed by "等".
  QStringList categories;
  for (const store::LabelRecord &rec : records)
    if (!categories.contains(rec[store::lcBintype]) && categories.size() < 4)
      categories << rec[store::lcBintype];
  Summary = new QLabel(
      QStringLiteral(
          "文件“%1”（%2 编码）共有 %3 条记录，将导入到分类“%4”%5。下表是前几条记录导入后的样子。")
          .arg(QFileInfo(fileName).fileName(), encoding)
          .arg(records.size())
          .arg(categories.join(QStringLiteral("”“")))
          .arg(categories.size() > 3 ? QStringLiteral("等") : QString()),
      this);
  Summary->setWordWrap(true);
  layout->addWidget(Summary);

  // Only the first kShownWarnings warnings are listed; the rest are counted. For example, 8
  // warnings show 5 lines plus "……还有 3 处。".
  QStringList shown = warnings.mid(0, kShownWarnings);
  if (warnings.size() > kShownWarnings)
    shown << QStringLiteral("……还有 %1 处。").arg(warnings.size() - kShownWarnings);
  Warnings = new QLabel(
      QStringLiteral("请注意（这些记录照样导入）：\n") + shown.join(QLatin1Char('\n')), this);
  Warnings->setWordWrap(true);
  // Plain text keeps file contents quoted in a warning from being read as rich text.
  Warnings->setTextFormat(Qt::PlainText);
  Warnings->setStyleSheet(QStringLiteral("color: #a04000;"));
  // The label is built even when there are no warnings, but then it stays hidden.
  Warnings->setVisible(!warnings.isEmpty());
  layout->addWidget(Warnings);

  // The table gets at most kShownRows rows; the summary carries the full count.
  const int rows = static_cast<int>(std::min<size_t>(records.size(), kShownRows));
  Preview = new QTableWidget(rows, store::kLabelColumnCount, this);
  QStringList headers;
  for (const auto &column : store::kLabelColumns) headers << QString::fromUtf8(column.caption);
  Preview->setHorizontalHeaderLabels(headers);
  Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int r = 0; r < rows; ++r) {
    const store::LabelRecord &rec = records[static_cast<size_t>(r)];
    // Each row header shows the record's line in the file, not its position in the table, so a
    // skipped line in the file shows as a gap in the numbers.
    Preview->setVerticalHeaderItem(r, new QTableWidgetItem(QStringLiteral("第%1行").arg(rec.line)));
    for (int c = 0; c < store::kLabelColumnCount; ++c) {
      QString text = rec.text[c];
      // These two columns are shown from the record's typed fields, as Y/N and as a number,
      // instead of from its text slot.
      if (c == store::lcYesprn) text = rec.yesprn ? QStringLiteral("Y") : QStringLiteral("N");
      if (c == store::lcPrintzan) text = QString::number(rec.printzan);
      Preview->setItem(r, c, new QTableWidgetItem(text));
    }
  }
  Preview->resizeColumnsToContents();
  layout->addWidget(Preview, 1);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkButton = new QPushButton(QStringLiteral("确定"), this);
  CancelButton = new QPushButton(QStringLiteral("取消"), this);
  OkButton->setDefault(true);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace app
