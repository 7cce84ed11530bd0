#pragma once
// Finding records in the whole catalogue as the user types: any text of a
// record, its barcode, and the pinyin (full and initials) of its Chinese
// text. The texts are kept in memory, one line a record, and follow the
// table: changes made through this connection are noted by temporary
// triggers (nothing in the file), changes of other programs by the file's
// data version, and only the rows changed are read again.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <thread>
#include <vector>

struct sqlite3;

namespace platform {
class Connection;
}

namespace store {

class RecordSearch {
 public:
  explicit RecordSearch(platform::Connection &connection) : connection_(connection) {}
  ~RecordSearch();
  RecordSearch(const RecordSearch &) = delete;
  RecordSearch &operator=(const RecordSearch &) = delete;

  // Starts reading the texts of every record on a thread of its own, over
  // a connection of its own to the same file, so that the first search
  // finds them ready; a search before it is done waits for it.
  void StartReading();
  // The IDs of the records holding every blank-separated term of text, in
  // ID order; empty for an empty text.
  std::vector<qint64> Find(const QString &text);
  // Whether a cell's text holds one of the terms, as text or as pinyin.
  static bool CellMatches(const QString &cell, const QStringList &terms);
  // The terms of a search text, lower case.
  static QStringList Terms(const QString &text);
  // Records indexed (after the last Find).
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    qint64 id;
    QByteArray text;  // lower case UTF-8: texts, pinyin, initials, '\n' between
  };
  void Follow();
  void Build();
  void WatchChanges();
  static bool ReadRows(sqlite3 *db, const QString &where, std::vector<Entry> &into);

  platform::Connection &connection_;
  std::vector<Entry> entries_;
  bool built_ = false;
  qint64 dataVersion_ = -1;
  // The last search, so that typing on narrows down its hits.
  QList<QByteArray> lastTerms_;
  std::vector<size_t> lastHits_;
  bool lastValid_ = false;
  std::thread reader_;
  std::vector<Entry> read_;  // the reader's, until it is joined
  bool readOk_ = false;
};

}  // namespace store
