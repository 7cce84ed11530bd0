/*
 * Turns the records of a label CSV file into label descriptors, one entry per printed copy, and
 * checks the running total against a cap. The store reader parses the file. When the file has a
 * print column, records not marked for printing are skipped. Each descriptor is built from fixed
 * columns by the grid's descriptor maker.
 */
#include "tarvel-label-batch-csv.h"

#include "labelprint/LabelJob.h"
#include "store/LabelCsv.h"

bool ReadCsvLabels(const QString &path, int maxLabels, std::vector<CsvLabel> &out,
                   QStringList &errors, QStringList &warnings) {
  // The category does not matter for printing. Every record gives at least
  // one label, so reading stops once the records alone are too many.
  const store::LabelCsvResult result =
      store::ReadLabelCsvFile(path, QStringLiteral("-"), maxLabels);
  warnings = result.warnings;
  if (!result.errors.isEmpty()) {
    errors = result.errors;
    return false;
  }
  qint64 total = 0;
  for (const store::LabelRecord &rec : result.records) {
    if (result.hasPrintColumn && !rec.yesprn) continue;
    QStringList lines;
    for (store::LabelColumn c : {store::lcLabdi, store::lcCbiho, store::lcCName, store::lcCxinho,
                                 store::lcDanwei, store::lcCandi})
      lines << rec[c];
    const QString descriptor =
        labelprint::GridDescriptor(rec[store::lcBarcode], false, lines, rec[store::lcDanjain]);
    // A copy count of zero or below still prints the record once.
    const int copies = rec.printzan > 0 ? rec.printzan : 1;
    total += copies;
    if (total > maxLabels) {
      errors << QStringLiteral("第 %1 行：标签总数超过 %2 张，请分几次打印。")
                    .arg(rec.line)
                    .arg(maxLabels);
      // out is cleared, so a refused file leaves nothing to print, not even the labels of earlier
      // records.
      out.clear();
      return false;
    }
    for (int i = 0; i < copies; ++i) out.push_back(CsvLabel{rec.line, descriptor});
  }
  if (out.empty()) {
    errors << QStringLiteral("no labels: 文件里没有一条记录的“打印”是 Y。");
    return false;
  }
  return true;
}
