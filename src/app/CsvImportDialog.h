#pragma once
// The dialog of "导入…": the first records of a CSV file as they will be
// stored, and how many there are, with the warnings about them (barcodes
// that look cut short). "确定" imports them all, "取消" nothing.
#include <QDialog>
#include <vector>

#include "store/LabelCsv.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace app {

class TCsvImportDialog : public QDialog {
  Q_OBJECT
 public:
  TCsvImportDialog(const std::vector<store::LabelRecord> &records, const QString &fileName,
                   const QString &encoding, const QStringList &warnings = {},
                   QWidget *parent = nullptr);

  // Records shown in the table; the rest are counted.
  static constexpr int kShownRows = 20;
  // Warnings listed; the rest are counted.
  static constexpr int kShownWarnings = 5;

  QLabel *Summary = nullptr;
  QLabel *Warnings = nullptr;  // hidden when there are none
  QTableWidget *Preview = nullptr;
  QPushButton *OkButton = nullptr, *CancelButton = nullptr;  // "确定", "取消"
};

}  // namespace app
