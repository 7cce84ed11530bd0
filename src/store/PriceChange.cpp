/*
 * Finds the first number in a price line and reads it as fen, then applies a PriceRule to it:
 * first the operation, then the rounding. FenText and WithPrice write the result back into the
 * line, and PlanPriceChange turns one record into a PriceChangeRow that holds either a new line or
 * a problem. StorePriceLines writes the rows in one transaction. Each update applies only while
 * the stored price still equals the expected text, and the first mismatch rolls back every row.
 * newOverOld picks the direction, so the same rows can also put the old lines back.
 */
#include "store/PriceChange.h"

#include <sqlite3.h>

#include "platform/DataAccess.h"
#include "platform/Exception.h"

namespace store {

namespace {

bool IsDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Floor division, for the endings below a whole yuan.
qint64 FloorDiv(qint64 a, qint64 b) {
  // Rounds towards minus infinity where C++ division truncates: FloorDiv(-30, 100) is -1, not 0.
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The nearest price ending in `ending` fen (90 for .9), halves up.
qint64 NearestEnding(qint64 fen, qint64 ending) {
  // For 1245 and ending 90, (1245-90+50)/100 = 12 gives 1290, which is 45 away against 55 for
  // 1190. A tie such as 1240 also goes up to 1290. A negative n is clamped, so 20 gives 90.
  const qint64 n = FloorDiv(fen - ending + 50, 100);
  return (n < 0 ? 0 : n) * 100 + ending;
}

}  // namespace

std::optional<PriceInText> FindPrice(const QString &line) {
  int at = 0;
  while (at < line.size() && !IsDigit(line[at])) ++at;
  // No digit anywhere means no price.
  if (at == line.size()) return std::nullopt;
  int end = at;
  qint64 yuan = 0;
  while (end < line.size() && IsDigit(line[end])) {
    // The check comes before multiplying, which keeps yuan*10 and the fen value below within
    // qint64.
    if (yuan > 100000000000LL) return std::nullopt;  // no price is that large
    yuan = yuan * 10 + line[end].digitValue();
    ++end;
  }
  qint64 fen = yuan * 100;
  // A point counts only when a digit follows it, so "28." reads as 28 with length 2.
  if (end + 1 < line.size() && line[end] == QLatin1Char('.') && IsDigit(line[end + 1])) {
    int decimals = 0;
    ++end;  // the point
    while (end < line.size() && IsDigit(line[end])) {
      // A third decimal rejects the whole line: "12.345" gives none.
      if (++decimals > 2) return std::nullopt;
      // The first decimal is tens of fen: "12.5" gives 1250 and "12.05" gives 1205.
      fen += line[end].digitValue() * (decimals == 1 ? 10 : 1);
      ++end;
    }
  }
  // length covers the point and the decimals, so WithPrice replaces all of them.
  return PriceInText{fen, at, end - at};
}

// Writes 2835 as "28.35", 2850 as "28.5", 2800 as "28" and 205 as "2.05".
QString FenText(qint64 fen) {
  QString text = QString::number(fen / 100);
  const qint64 rest = fen % 100;
  if (rest == 0) return text;
  if (rest % 10 == 0) return text + QLatin1Char('.') + QString::number(rest / 10);
  return text + QLatin1Char('.') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

QString WithPrice(const QString &line, const PriceInText &price, qint64 fen) {
  return line.left(price.at) + FenText(fen) + line.mid(price.at + price.length);
}

std::optional<double> PriceNumber(const QString &line) {
  int at = 0;
  while (at < line.size() && !IsDigit(line[at])) ++at;
  if (at == line.size()) return std::nullopt;
  int end = at;
  while (end < line.size() && IsDigit(line[end])) ++end;
  if (end + 1 < line.size() && line[end] == QLatin1Char('.') && IsDigit(line[end + 1])) {
    ++end;
    while (end < line.size() && IsDigit(line[end])) ++end;
  }
  // Unlike FindPrice, this takes any number of decimals and returns a double.
  return line.mid(at, end - at).toDouble();
}

std::optional<qint64> ParseHundredths(const QString &text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  const std::optional<PriceInText> p = FindPrice(t);
  // The whole trimmed text must be the number: "2.5" gives 250, while "2.5元" and "-3" give none.
  if (!p || p->at != 0 || p->length != t.size()) return std::nullopt;
  return p->fen;
}

std::optional<qint64> ApplyPriceRule(qint64 fen, const PriceRule &rule) {
  qint64 v = fen;
  switch (rule.operation) {
    case PriceOperation::AddAmount:
      v = fen + rule.value;
      break;
    case PriceOperation::SubtractAmount:
      v = fen - rule.value;
      break;
    case PriceOperation::AddPercent:
    case PriceOperation::SubtractPercent: {
      // fen * (10000 ± p) / 10000, to the nearest fen, halves up.
      const qint64 factor =
          10000 + (rule.operation == PriceOperation::AddPercent ? rule.value : -rule.value);
      // A subtracted percentage above 10000 (100 %) would make the factor negative.
      if (factor < 0) return std::nullopt;
      // Adding 10 % (1000) to 1999 gives (1999*11000+5000)/10000 = 2199.
      v = (fen * factor + 5000) / 10000;
      break;
    }
    case PriceOperation::SetPrice:
      v = rule.value;
      break;
  }
  // For example, subtracting 500 from 300 gives none rather than a negative price.
  if (v < 0) return std::nullopt;
  switch (rule.rounding) {
    case PriceRounding::None:
      break;
    case PriceRounding::WholeYuan:
      // 2849 becomes 2800 and 2850 becomes 2900. For half yuan, 2824 becomes 2800 and 2825 becomes
      // 2850.
      v = (v + 50) / 100 * 100;
      break;
    case PriceRounding::HalfYuan:
      v = (v + 25) / 50 * 50;
      break;
    case PriceRounding::EndingNine:
      v = NearestEnding(v, 90);
      break;
    case PriceRounding::EndingEight:
      v = NearestEnding(v, 80);
      break;
  }
  return v;
}

PriceChangeRow PlanPriceChange(qint64 id, const QString &name, const QString &line,
                               const PriceRule &rule) {
  // newLine starts as the old line, so a row with a problem shows no change.
  PriceChangeRow row{id, name, line, line, QString()};
  const std::optional<PriceInText> price = FindPrice(line);
  // Only SetPrice can apply to a line without a number.
  if (!price && rule.operation != PriceOperation::SetPrice) {
    row.problem = QStringLiteral("单价里没有数字，不调");
    return row;
  }
  if (!price) {
    // A line without a number gets the price set after it ("单价:" → "单价:28").
    row.newLine = (line == QLatin1String("-") ? QString() : line) + FenText(rule.value);
    return row;
  }
  const std::optional<qint64> fen = ApplyPriceRule(price->fen, rule);
  if (!fen) {
    row.problem = QStringLiteral("调后小于 0，不调");
    return row;
  }
  row.newLine = WithPrice(line, *price, *fen);
  return row;
}

void StorePriceLines(platform::Connection &connection, const std::vector<PriceChangeRow> &rows,
                     bool newOverOld, const std::function<void(int)> &afterEach) {
  sqlite3 *db = connection.Handle();
  if (!db)
    throw platform::Exception(platform::ErrorKind::Database, QStringLiteral("数据库没有连接。"));
  sqlite3_stmt *s = nullptr;
  auto fail = [&](const QString &why) {
    if (s) sqlite3_finalize(s);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw platform::Exception(platform::ErrorKind::Database,
                              why + QStringLiteral("一个价格也没有改。"));
  };
  // IMMEDIATE takes the write lock before any row is written, so a busy database fails here with
  // nothing changed.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    throw platform::Exception(platform::ErrorKind::Database,
                              QStringLiteral("数据库正忙（%1），一个价格也没有改。请稍后再试。")
                                  .arg(QString::fromUtf8(sqlite3_errmsg(db))));
  // The ID and price condition makes the update match no row when the stored price is no longer
  // the expected text.
  if (sqlite3_prepare_v2(db, "UPDATE Labeldemo SET danjain = ? WHERE ID = ? AND danjain IS ?", -1,
                         &s, nullptr) != SQLITE_OK)
    fail(QString::fromUtf8(sqlite3_errmsg(db)));
  int written = 0;
  for (const PriceChangeRow &row : rows) {
    // Rows with a problem or with no change are not written, and they are not counted for
    // afterEach.
    if (!row.problem.isEmpty() || row.oldLine == row.newLine) continue;
    // With newOverOld false the two lines swap, so the old line is written where the new one is
    // expected.
    const QByteArray to = (newOverOld ? row.newLine : row.oldLine).toUtf8();
    const QByteArray from = (newOverOld ? row.oldLine : row.newLine).toUtf8();
    sqlite3_bind_text(s, 1, to.constData(), to.size(), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, row.id);
    sqlite3_bind_text(s, 3, from.constData(), from.size(), SQLITE_TRANSIENT);
    if (sqlite3_step(s) != SQLITE_DONE)
      fail(QStringLiteral("保存价格时出错（%1）。").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    // Zero changes mean the record was edited or deleted after planning, and fail rolls back every
    // row already written.
    if (sqlite3_changes(db) != 1)
      fail(QStringLiteral("记录“%1”的单价已经不是“%2”（可能刚被改过或删除了）。")
               .arg(row.name, QString::fromUtf8(from)));
    sqlite3_reset(s);
    // afterEach gets the number of rows written before this one, counting from 0.
    if (afterEach) afterEach(written);
    ++written;
  }
  sqlite3_finalize(s);
  // Clearing s keeps fail from finalizing the statement again if COMMIT fails.
  s = nullptr;
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    fail(QStringLiteral("保存价格时出错（%1）。").arg(QString::fromUtf8(sqlite3_errmsg(db))));
}

}  // namespace store
