#include "tarvel-label-batch-csv.h"

#include <QFile>

#include "labelprint/LabelJob.h"
#include "store/LabelCsv.h"

bool ReadCsvLabels(const QString &path, std::vector<CsvLabel> &out, QStringList &errors) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    errors << QStringLiteral("无法读取 %1：%2").arg(path, file.errorString());
    return false;
  }
  // The category does not matter for printing.
  const store::LabelCsvResult result = store::ReadLabelCsv(file.readAll(), QStringLiteral("-"));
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
    const int copies = rec.printzan > 0 ? rec.printzan : 1;
    total += copies;
    if (total > store::kCsvMaxCopies) {
      errors << QStringLiteral("第 %1 行：标签总数超过 %2 张，请分几次打印。").arg(rec.line).arg(store::kCsvMaxCopies);
      out.clear();
      return false;
    }
    for (int i = 0; i < copies; ++i) out.push_back(CsvLabel{rec.line, descriptor});
  }
  return true;
}
