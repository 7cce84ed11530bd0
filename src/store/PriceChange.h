#pragma once
// Prices in a record's price line and bulk changes of them. A price line is
// a text such as "单价:28", "单价:4300元" or "12.5": its first number is the
// price; the text around it stays as it is. Prices are worked out in fen
// (hundredths of a yuan), so that no rounding of binary fractions creeps in.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
class Connection;
}

namespace store {

// Where the price's number lies in a price line.
struct PriceInText {
  qint64 fen = 0;
  int at = 0, length = 0;
};
// The first number of the line (digits, optionally "." and one or two
// more); none when the line holds no number or more than two decimals.
std::optional<PriceInText> FindPrice(const QString &line);
// The line with its price replaced by fen, written as "28", "28.5" or "28.35".
QString WithPrice(const QString &line, const PriceInText &price, qint64 fen);
QString FenText(qint64 fen);
// The number of a price line for sorting; none without one.
std::optional<double> PriceNumber(const QString &line);

enum class PriceOperation { AddAmount, SubtractAmount, AddPercent, SubtractPercent, SetPrice };
enum class PriceRounding { None, WholeYuan, HalfYuan, EndingNine, EndingEight };

struct PriceRule {
  PriceOperation operation = PriceOperation::AddAmount;
  // Fen for amounts and prices; hundredths of a percent for percentages
  // (1050 is 10.5 %).
  qint64 value = 0;
  PriceRounding rounding = PriceRounding::None;
};

// Reads an amount ("3", "2.5", "0.05") as fen, or a percentage as its
// hundredths; none when the text is not such a number.
std::optional<qint64> ParseHundredths(const QString &text);

// The new price in fen; none when it would be below 0. Rounding goes to the
// nearest whole yuan, half yuan, or price ending in .9 or .8 (halves up).
std::optional<qint64> ApplyPriceRule(qint64 fen, const PriceRule &rule);

// One record's change, as the preview lists it.
struct PriceChangeRow {
  qint64 id = 0;
  QString name;
  QString oldLine, newLine;
  QString problem;  // why the record is left as it is; empty when it changes
};
PriceChangeRow PlanPriceChange(qint64 id, const QString &name, const QString &line,
                               const PriceRule &rule);

// Stores the new lines of the rows that change, all in one transaction, and
// only where a record still holds the old line (another window may have
// changed it since): none stored otherwise. afterEach, when given, runs
// after each row is written, inside the transaction. Raises with the
// reason on failure, with nothing stored.
void StorePriceLines(platform::Connection &connection, const std::vector<PriceChangeRow> &rows,
                     bool newOverOld, const std::function<void(int)> &afterEach = {});

}  // namespace store
