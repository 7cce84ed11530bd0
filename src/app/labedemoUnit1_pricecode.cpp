// "生成店内码" on the record grid.
#include <QItemSelectionModel>
#include <algorithm>

#include "app/PriceCodeSettings.h"
#include "app/labedemoUnit1.h"
#include "platform/DataGrid.h"
#include "platform/MessageBoxes.h"
#include "store/dataUnit1.h"

namespace app {

namespace {
const QString kCaption = QStringLiteral("提示：");
}

// Builds a code from the number found in each row's cbiho and danjain lines, using the format read
// from the settings file. It works on the selected rows, or the current row when none is selected.
void TlabedemoForm1::MakePriceCodesClick() {
  platform::Query &q = dm_.labelZQuery1;
  const int barcodeField = q.FieldIndex(QStringLiteral("barcode"));
  const int itemField = q.FieldIndex(QStringLiteral("cbiho"));
  const int priceField = q.FieldIndex(QStringLiteral("danjain"));
  if (barcodeField < 0 || itemField < 0 || priceField < 0) return;
  const barcode::PriceCodeFormat format = ReadPriceCodeFormat(SettingsFile());
  if (const QString problem = barcode::PriceCodeFormatError(format); !problem.isEmpty()) {
    platform::ShowMessage(
        QStringLiteral("店内码的格式不对（在“设置系统”的“店内码”页改）：") + problem, kCaption);
    return;
  }
  QList<int> rows;
  for (const QModelIndex &index : FlatduDBGrid1->selectionModel()->selectedRows())
    rows << index.row();
  if (rows.isEmpty() && FlatduDBGrid1->currentIndex().isValid())
    rows << FlatduDBGrid1->currentIndex().row();
  // Rows are sorted so that refusals are listed and writes are made from top to bottom.
  std::sort(rows.begin(), rows.end());
  // Every record is checked before any is changed: all or none.
  struct Change {
    int row;
    QString code;
  };
  std::vector<Change> changes;
  QStringList refused;
  for (int row : rows) {
    const QString itemText = q.ValueAt(row, itemField).toString();
    const QString priceText = q.ValueAt(row, priceField).toString();
    const QString item = NumberInText(itemText), price = NumberInText(priceText);
    QString error;
    QString code;
    if (item.isEmpty())
      error = QStringLiteral("“编号”行“%1”里没有数字").arg(itemText.left(40));
    else if (price.isEmpty())
      error = QStringLiteral("“单价”行“%1”里没有数字").arg(priceText.left(40));
    else
      code = barcode::TryMakePriceCode(format, item, price, &error);
    // For example, a row whose danjain holds no digits is refused with its 1-based row number, and
    // then no row is written at all.
    if (code.isEmpty())
      refused << QStringLiteral("第 %1 行：%2").arg(row + 1).arg(error);
    else
      changes.push_back({row, code});
  }
  if (!refused.isEmpty()) {
    // At most ten refusals are listed, followed by the total.
    platform::ShowMessage(
        QStringLiteral("没有生成店内码，以下记录不行：\n") +
            refused.mid(0, 10).join(QLatin1Char('\n')) +
            (refused.size() > 10 ? QStringLiteral("\n……共 %1 个").arg(refused.size()) : QString()),
        kCaption);
    return;
  }
  if (changes.empty()) return;
  // Each edit moves the cursor, so the highlighted row is restored afterwards if it is still in
  // range.
  const int current = q.RecNo();
  for (const Change &c : changes) {
    q.MoveTo(c.row);
    q.Edit();
    q.SetValue(QStringLiteral("barcode"), c.code);
    q.Post();
  }
  if (current >= 0 && current < q.RecordCount()) q.MoveTo(current);
  platform::ShowMessage(QStringLiteral("已为 %1 个记录生成店内码。").arg(changes.size()), kCaption);
}

}  // namespace app
