#include "store/RecordSearch.h"

#include <malloc.h>
#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

#include "platform/DataAccess.h"
#include "platform/Pinyin.h"
#include "store/dataUnit1.h"

namespace store {

namespace {

// The columns a search looks at: category, template name, barcode, the six
// lines and the price.
const char kSearchColumns[] =
    "ID, bintype, demoName, barcode, labdi, cbiho, cName, cxinho, danwei, candi, danjain";
constexpr int kSearchColumnCount = 10;

QByteArray SearchText(const QString &cell) {
  // Codes, numbers and sizes: lower case ASCII, nothing to spell.
  bool ascii = true;
  for (QChar c : cell)
    if (c.unicode() >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return cell.toLatin1().toLower();
  QByteArray out = cell.toLower().toUtf8();
  const platform::PinyinSpelling pinyin = platform::SpellPinyin(cell);
  if (!pinyin.full.isEmpty()) {
    out += '\n';
    out += pinyin.full.toUtf8();
    out += '\n';
    out += pinyin.initials.toUtf8();
  }
  return out;
}

bool HoldsAll(const QByteArray &text, const QList<QByteArray> &terms) {
  for (const QByteArray &term : terms)
    if (!memmem(text.constData(), size_t(text.size()), term.constData(), size_t(term.size())))
      return false;
  return true;
}

}  // namespace

QStringList RecordSearch::Terms(const QString &text) {
  return text.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

bool RecordSearch::CellMatches(const QString &cell, const QStringList &terms) {
  if (terms.isEmpty() || cell.isEmpty()) return false;
  const QByteArray text = SearchText(cell);
  for (const QString &term : terms)
    if (text.contains(term.toUtf8())) return true;
  return false;
}

bool RecordSearch::ReadRows(sqlite3 *db, const QString &where, std::vector<Entry> &into) {
  sqlite3_stmt *s = nullptr;
  const QByteArray sql = (QStringLiteral("SELECT %1 FROM Labeldemo %2 ORDER BY ID")
                              .arg(QLatin1String(kSearchColumns), where))
                             .toUtf8();
  if (!db || sqlite3_prepare_v2(db, sql.constData(), sql.size(), &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    return false;
  }
  // A catalogue repeats its texts (units, origins, sizes, names): each is
  // spelt once.
  QHash<QByteArray, QByteArray> spelt;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    Entry e{sqlite3_column_int64(s, 0), QByteArray()};
    for (int c = 1; c <= kSearchColumnCount; ++c) {
      const auto *raw = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
      if (!raw) continue;
      const QByteArray cell(raw, sqlite3_column_bytes(s, c));
      auto known = spelt.constFind(cell);
      if (known == spelt.constEnd()) {
        if (spelt.size() > 20000) spelt.clear();  // texts that never come again
        known = spelt.insert(cell, SearchText(QString::fromUtf8(cell)));
      }
      e.text += known.value();
      e.text += '\n';
    }
    e.text.squeeze();
    into.push_back(std::move(e));
  }
  sqlite3_finalize(s);
  return rc == SQLITE_DONE;
}

RecordSearch::~RecordSearch() {
  if (reader_.joinable()) reader_.join();
}

void RecordSearch::WatchChanges() {
  sqlite3 *db = connection_.Handle();
  if (!db) return;
  // The triggers note every record this connection changes from now on.
  sqlite3_exec(db,
               "CREATE TEMP TABLE IF NOT EXISTS SearchTouched (ID INTEGER);"
               "CREATE TEMP TRIGGER IF NOT EXISTS SearchOnInsert AFTER INSERT ON main.Labeldemo "
               "BEGIN INSERT INTO SearchTouched VALUES (new.ID); END;"
               "CREATE TEMP TRIGGER IF NOT EXISTS SearchOnUpdate AFTER UPDATE ON main.Labeldemo "
               "BEGIN INSERT INTO SearchTouched VALUES (old.ID); INSERT INTO SearchTouched VALUES "
               "(new.ID); END;"
               "CREATE TEMP TRIGGER IF NOT EXISTS SearchOnDelete AFTER DELETE ON main.Labeldemo "
               "BEGIN INSERT INTO SearchTouched VALUES (old.ID); END;"
               "DELETE FROM SearchTouched;",
               nullptr, nullptr, nullptr);
}

void RecordSearch::StartReading() {
  if (reader_.joinable() || built_ || !connection_.Handle()) return;
  // Changes from here on are noted, and read again after the reader's rows.
  WatchChanges();
  dataVersion_ = -1;
  const QByteArray path = connection_.Database().toUtf8();
  const QByteArray key = kDatabasePassword.toUtf8();
  reader_ = std::thread([this, path, key] {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_key(db, key.constData(), key.size()) == SQLITE_OK &&
        sqlite3_busy_timeout(db, platform::kBusyTimeoutMs) == SQLITE_OK)
      readOk_ = ReadRows(db, QString(), read_);
    sqlite3_close(db);
    malloc_trim(0);  // the spelling's working memory goes back at once
  });
}

void RecordSearch::Build() {
  sqlite3 *db = connection_.Handle();
  if (!db) return;
  WatchChanges();
  entries_.clear();
  ReadRows(db, QString(), entries_);
  built_ = true;
  lastValid_ = false;
}

void RecordSearch::Follow() {
  sqlite3 *db = connection_.Handle();
  if (reader_.joinable()) {
    // The reader's rows, and after them what changed while it read.
    reader_.join();
    entries_ = std::move(read_);
    read_.clear();
    // The reader's working memory goes back to the system.
    malloc_trim(0);
    built_ = readOk_;  // otherwise read here, below
    lastValid_ = false;
    sqlite3_stmt *s = nullptr;
    if (db && sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      dataVersion_ = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  if (!db) {
    entries_.clear();
    built_ = false;
    return;
  }
  // Another program's commit changes the data version: read everything again.
  qint64 version = -1;
  sqlite3_stmt *s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW)
    version = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  s = nullptr;
  if (!built_ || version != dataVersion_) {
    dataVersion_ = version;
    Build();
    return;
  }
  std::vector<qint64> touched;
  if (sqlite3_prepare_v2(db, "SELECT DISTINCT ID FROM temp.SearchTouched ORDER BY ID", -1, &s,
                         nullptr) != SQLITE_OK) {
    // The temporary table went with a connection opened anew.
    sqlite3_finalize(s);
    Build();
    return;
  }
  while (sqlite3_step(s) == SQLITE_ROW) touched.push_back(sqlite3_column_int64(s, 0));
  sqlite3_finalize(s);
  if (touched.empty()) return;
  sqlite3_exec(db, "DELETE FROM temp.SearchTouched", nullptr, nullptr, nullptr);
  lastValid_ = false;
  // Out with the old texts of the touched records, in with what they hold now.
  auto byId = [](const Entry &e, qint64 id) { return e.id < id; };
  for (qint64 id : touched) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id, byId);
    if (it != entries_.end() && it->id == id) entries_.erase(it);
  }
  constexpr size_t kIdsPerRead = 500;
  std::vector<Entry> fresh;
  for (size_t at = 0; at < touched.size(); at += kIdsPerRead) {
    QStringList ids;
    for (size_t i = at; i < touched.size() && i < at + kIdsPerRead; ++i)
      ids << QString::number(touched[i]);
    ReadRows(db, QStringLiteral("WHERE ID IN (") + ids.join(QLatin1Char(',')) + QLatin1Char(')'),
             fresh);
  }
  for (Entry &e : fresh) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), e.id, byId);
    entries_.insert(it, std::move(e));
  }
}

std::vector<qint64> RecordSearch::Find(const QString &text) {
  Follow();
  QList<QByteArray> terms;
  for (const QString &term : Terms(text)) terms << term.toUtf8();
  std::vector<qint64> ids;
  if (terms.isEmpty()) {
    lastValid_ = false;
    return ids;
  }
  // Typing on only narrows: every term of before is still held by a term now.
  bool narrowing = lastValid_ && terms.size() >= lastTerms_.size();
  for (int i = 0; narrowing && i < lastTerms_.size(); ++i)
    narrowing = terms[i].contains(lastTerms_[i]);
  std::vector<size_t> hits;
  if (narrowing) {
    for (size_t i : lastHits_)
      if (HoldsAll(entries_[i].text, terms)) hits.push_back(i);
  } else {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (HoldsAll(entries_[i].text, terms)) hits.push_back(i);
  }
  ids.reserve(hits.size());
  for (size_t i : hits) ids.push_back(entries_[i].id);
  lastTerms_ = terms;
  lastHits_ = std::move(hits);
  lastValid_ = true;
  return ids;
}

}  // namespace store
