/*
 * Wraps the SQLite C library for the rest of the program. A Connection opens one database file,
 * refusing a path that LinkRefusal objects to, waiting out brief locks and applying a key when its
 * properties say the file is encrypted. A Query prepares its SQL against the connection's handle,
 * reads every row into memory and then moves a cursor over those cached rows; edits are written
 * back one row at a time with UPDATE or DELETE, keyed on the single primary-key column that
 * ResolveTable finds. Engine failures become Exceptions whose text is a user-facing message
 * followed by the engine's own words. CopyDatabase copies a whole file through the backup API into
 * a hidden file that replaces nothing until it is complete and synced. Booleans are stored as
 * "Y"/"N" text.
 */
#include "platform/DataAccess.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/Exception.h"
#include "platform/SafeFile.h"

namespace platform {

namespace {

// What the engine's failure means for the user and what to do about it; the
// engine's own words follow for whoever looks into it.
QString EngineMessage(sqlite3 *db) {
  // With no handle there is no engine text to quote, so only the user-facing message is returned.
  if (!db) return QStringLiteral("数据库没有连接。请重新启动程序。");
  const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
  // Strips a known prefix from the engine's text, leaving the name it reports; for example, "no
  // such table: items" gives "items".
  const auto named = [&detail](const char *prefix) {
    return detail.mid(static_cast<int>(qstrlen(prefix))).trimmed();
  };
  QString text;
  // The message is chosen by the code of the latest failing call on db; codes not listed here fall
  // through to the text checks in default.
  switch (sqlite3_errcode(db)) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      text = QStringLiteral(
          "数据库正被另一个程序（例如另一个打开的标签打印窗口）使用，暂时无法读写。"
          "请关闭其他窗口，稍等片刻后再试一次。");
      break;
    case SQLITE_READONLY:
      text = QStringLiteral("数据库文件只能读取，修改没有保存。请检查数据文件夹的写入权限。");
      break;
    case SQLITE_FULL:
      text = QStringLiteral("磁盘已满，数据没有保存。请腾出磁盘空间后再试一次。");
      break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      text = QStringLiteral("数据库文件已损坏，或不是本程序的数据库。请从备份恢复数据文件。");
      break;
    case SQLITE_CANTOPEN:
      text = QStringLiteral("无法打开数据库文件。请检查数据文件夹是否存在、是否可以写入。");
      break;
    case SQLITE_IOERR:
      text = QStringLiteral("读写数据库文件时出错。请检查磁盘后再试一次。");
      break;
    case SQLITE_CONSTRAINT:
      text = QStringLiteral("数据不符合要求（重复或缺少必填的内容），没有保存。请检查填写的内容。");
      break;
    default:
      if (detail.startsWith(QLatin1String("no such table:")))
        text = QStringLiteral("数据库中没有数据表“%1”，数据文件不完整。请从备份恢复数据文件。")
                   .arg(named("no such table:"));
      else if (detail.startsWith(QLatin1String("no such column:")))
        text =
            QStringLiteral("数据库中没有字段“%1”，数据文件不是本版本的格式。请从备份恢复数据文件。")
                .arg(named("no such column:"));
      else
        text = QStringLiteral("数据库操作没有完成。请检查输入的内容后再试一次。");
      break;
  }
  // The engine's detail is appended in every case, even when a specific message was found, so
  // support can still see the exact cause.
  return text + QStringLiteral("（") + detail + QStringLiteral("）");
}

struct StatementDeleter {
  void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement Prepare(sqlite3 *db, const QString &sql) {
  // Throws rather than returning an empty statement, so no caller ever steps without a handle.
  if (!db) throw Exception(ErrorKind::Database, QStringLiteral("数据库没有连接。"));
  const QByteArray text = sql.toUtf8();
  sqlite3_stmt *raw = nullptr;
  // Only the first statement in sql is compiled; any text after it is ignored, because no tail
  // pointer is requested.
  if (sqlite3_prepare_v2(db, text.constData(), text.size(), &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    throw Exception(ErrorKind::Database, EngineMessage(db));
  }
  // Text holding only whitespace or comments compiles with SQLITE_OK but yields no statement; that
  // case is turned into an error here.
  if (!raw) throw Exception(ErrorKind::Database, QStringLiteral("空的 SQL 语句。"));
  return Statement(raw);
}

void Bind(sqlite3_stmt *s, int index, const QVariant &value) {
  if (value.isNull() || !value.isValid()) {
    sqlite3_bind_null(s, index);
    return;
  }
  switch (value.typeId()) {
    case QMetaType::Bool:
      // Booleans go in as the one-character text "Y" or "N", the same form that WriteBoolean
      // produces and ReadBoolean accepts.
      sqlite3_bind_text(s, index, value.toBool() ? "Y" : "N", 1, SQLITE_TRANSIENT);
      return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
      sqlite3_bind_int64(s, index, value.toLongLong());
      return;
    case QMetaType::Double:
    case QMetaType::Float:
      sqlite3_bind_double(s, index, value.toDouble());
      return;
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because the local array
      // is destroyed when the function returns.
      sqlite3_bind_blob(s, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
      return;
    }
    default: {
      // Every other type, strings included, is bound as its toString() text in UTF-8.
      const QByteArray text = value.toString().toUtf8();
      sqlite3_bind_text(s, index, text.constData(), text.size(), SQLITE_TRANSIENT);
      return;
    }
  }
}

QVariant Column(sqlite3_stmt *s, int i) {
  // The type of the variant follows the stored value in this row, so one column can give different
  // types from row to row; integers always come back as qint64.
  switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
      return QVariant(static_cast<qint64>(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(s, i));
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(s, i)),
                                 sqlite3_column_bytes(s, i)));
    case SQLITE_NULL:
      return QVariant();
    default:
      return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, i)),
                                        sqlite3_column_bytes(s, i)));
  }
}

// Runs a statement to completion and discards any rows it yields. A step error throws with the
// engine's message; finalizing the statement is left to its owner.
void StepToEnd(sqlite3 *db, sqlite3_stmt *s) {
  for (;;) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return;
    if (rc != SQLITE_ROW) throw Exception(ErrorKind::Database, EngineMessage(db));
  }
}

// Wraps a name in double quotes and doubles any quote inside it, so a"b becomes "a""b" and can be
// placed safely in generated SQL.
QString Identifier(const QString &name) {
  QString quoted = name;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

// Null is false. Typed numbers and bools are read by their value. Text is true for Y, YES, T or
// TRUE in any case, or for a nonzero number; " yes " gives true, while "0.0" and "N" give false.
bool ReadBoolean(const QVariant &value) {
  if (value.isNull() || !value.isValid()) return false;
  switch (value.typeId()) {
    case QMetaType::Bool:
      return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return value.toLongLong() != 0;
    case QMetaType::Double:
    case QMetaType::Float:
      return value.toDouble() != 0.0;
    default:
      break;
  }
  const QString text = value.toString().trimmed();
  for (const char *yes : {"Y", "YES", "T", "TRUE"})
    if (text.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0) return true;
  bool isNumber = false;
  const double number = text.toDouble(&isNumber);
  return isNumber && number != 0.0;
}

QString WriteBoolean(bool value) {
  return value ? QStringLiteral("Y") : QStringLiteral("N");
}

// Doubles single quotes for use inside a '…' literal, so O'Neil becomes O''Neil; the caller
// supplies the surrounding quotes.
QString SqlText(const QString &value) {
  QString doubled = value;
  doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
  return doubled;
}

// --- Copy -----------------------------------------------------------------

namespace {

// Opens a database file for the copy, keyed when a key is given.
sqlite3 *OpenForCopy(const QString &path, int flags, const QString &key, QString *error) {
  // sqlite3_open_v2 can hand back a handle even when it fails, so that handle is closed in every
  // failing case below.
  sqlite3 *db = nullptr;
  int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (rc == SQLITE_OK && !key.isEmpty()) {
    const QByteArray bytes = key.toUtf8();
    // The key is applied before anything is read, so the engine reads the file with it; an empty
    // key leaves the handle unkeyed.
    rc = sqlite3_key(db, bytes.constData(), bytes.size());
  }
  if (rc != SQLITE_OK) {
    *error = EngineMessage(db);
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// Opens the path only to fsync it. It returns false if the open, the sync or the close fails. It
// is used both for the copied file and for its directory.
bool SyncFile(const QByteArray &path, int flags) {
  const int fd = ::open(path.constData(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

}  // namespace

// Returns an empty string on success, or a message otherwise. It never overwrites anything: if the
// target exists, or LinkRefusal objects to it, the copy is refused.
QString CopyDatabase(const QString &from, const QString &to, const QString &key) {
  QString refusal = LinkRefusal(to);
  if (refusal.isEmpty() && QFileInfo::exists(to)) refusal = QStringLiteral("目标文件已经存在");
  if (!refusal.isEmpty()) return refusal;
  QString error;
  sqlite3 *source = OpenForCopy(from, SQLITE_OPEN_READONLY, key, &error);
  if (!source) return error;
  // The copy is made under a name of its own beside the target and takes the
  // target's name only once it is complete and on the disk.
  const QFileInfo target(to);
  // For a target of /data/labels.db the partial file is /data/.labels.db.<random base-36>: hidden,
  // and in the same directory so that the rename stays on one file system.
  const QString partial = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                          QStringLiteral(".") +
                          QString::number(QRandomGenerator::global()->generate(), 36);
  sqlite3 *copy = OpenForCopy(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, key, &error);
  if (copy) {
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
    if (!backup) {
      error = EngineMessage(copy);
    } else {
      int rc;
      // Some pages a step; a writer's lock is waited out by the engine's
      // busy wait, a few times over, then the copy gives up.
      int busy = 0;
      // Each step copies up to 64 pages. A BUSY or LOCKED result sleeps 100 ms and retries, but
      // the busy counter is never reset, so the third busy result ends the loop. rc is SQLITE_DONE
      // only when every page was copied.
      while ((rc = sqlite3_backup_step(backup, 64)) == SQLITE_OK ||
             ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++busy < 3))
        if (rc != SQLITE_OK) sqlite3_sleep(100);
      sqlite3_backup_finish(backup);
      if (rc != SQLITE_DONE)
        error = EngineMessage(sqlite3_errcode(copy) != SQLITE_OK ? copy : source);
    }
    // A failure to close the copy is reported only when nothing went wrong earlier, so the first
    // cause is kept.
    if (sqlite3_close(copy) != SQLITE_OK && error.isEmpty()) error = QStringLiteral("无法关闭副本");
  }
  sqlite3_close(source);
  const QByteArray partialName = QFile::encodeName(partial);
  const QByteArray toName = QFile::encodeName(to);
  // The partial file is synced before the rename, so the target's name never refers to data that
  // is not yet on disk.
  if (error.isEmpty() && !SyncFile(partialName, O_RDONLY))
    error = QString::fromLocal8Bit(std::strerror(errno));
  if (error.isEmpty() && ::rename(partialName.constData(), toName.constData()) != 0)
    error = QString::fromLocal8Bit(std::strerror(errno));
  // On any failure the partial file and its rollback journal are removed; the target name was
  // never created.
  if (!error.isEmpty()) {
    ::unlink(partialName.constData());
    ::unlink((partialName + "-journal").constData());
    return error;
  }
  // Syncing the directory makes the rename itself durable; a failure here is not reported.
  SyncFile(QFile::encodeName(target.absolutePath()), O_RDONLY | O_DIRECTORY);
  return QString();
}

// --- Connection -----------------------------------------------------------

Connection::~Connection() {
  Disconnect();
}

// Scans property lines of the form name=value for "encrypted", trimmed and in any case; the first
// match decides. "Encrypted = yes" gives true, and no such line gives false.
bool Connection::Encrypted() const {
  for (const QString &line : properties_) {
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    if (line.left(eq).trimmed().compare(QLatin1String("encrypted"), Qt::CaseInsensitive) == 0)
      return ReadBoolean(line.mid(eq + 1).trimmed());
  }
  return false;
}

void Connection::Connect() {
  // Calling Connect on an open connection does nothing.
  if (db_) return;
  // The engine would follow any link to its file and create what it names.
  const QString refusal = LinkRefusal(database_);
  if (!refusal.isEmpty())
    throw Exception(ErrorKind::Database,
                    QStringLiteral("无法打开数据库文件“%1”：%2").arg(database_, refusal));
  const QByteArray path = database_.toUtf8();
  sqlite3 *db = nullptr;
  int rc =
      sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // A lock held briefly by another copy of the program is waited out.
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (rc == SQLITE_OK && Encrypted()) {
    const QByteArray key = password_.toUtf8();
    rc = sqlite3_key(db, key.constData(), key.size());
  }
  // The connection's own set-up statement; with a wrong key or a file that is
  // no database this is where the engine says so.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const QString reason = EngineMessage(db);
    // The code is read from the handle when one exists; otherwise rc from the open is used.
    const int code = db ? sqlite3_errcode(db) : rc;
    sqlite3_close(db);
    const QString message = QStringLiteral("无法打开数据库文件“%1”：%2").arg(database_, reason);
    // Lock failures get their own exception type, so callers can tell a temporary lock from other
    // failures.
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
      throw DatabaseBusy(ErrorKind::Database, message);
    throw Exception(ErrorKind::Database, message);
  }
  db_ = db;
}

void Connection::Disconnect() {
  if (!db_) return;
  // The _v2 close lets the engine defer the actual close until outstanding statements are
  // finalized, so db_ can be cleared at once.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Any rows are discarded. The statement is finalized when s leaves scope, including when StepToEnd
// throws.
void Connection::Execute(const QString &sql) {
  Statement s = Prepare(db_, sql);
  StepToEnd(db_, s.get());
}

void Connection::StartTransaction() {
  Execute(QStringLiteral("BEGIN"));
}
void Connection::Commit() {
  Execute(QStringLiteral("COMMIT"));
}
void Connection::Rollback() {
  Execute(QStringLiteral("ROLLBACK"));
}
// An explicit BEGIN turns off autocommit until COMMIT or ROLLBACK, so the flag shows whether a
// transaction is open.
bool Connection::InTransaction() const {
  return db_ && !sqlite3_get_autocommit(db_);
}

qint64 Connection::LastInsertRowId() const {
  return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

// --- Query ----------------------------------------------------------------

Query::Query(Connection *connection, QObject *parent) : QObject(parent), connection_(connection) {}

// Unposted edits are dropped. generation_ is bumped so anything tied to the old rows can tell they
// are gone. DataSetChanged is emitted only if there was something to clear.
void Query::Close() {
  const bool had = active_ || !rows_.empty();
  active_ = false;
  editing_ = false;
  eof_ = true;
  current_ = -1;
  fields_.clear();
  rows_.clear();
  table_.clear();
  keyColumn_ = -1;
  ++generation_;
  if (had) NotifyDataSet();
}

// The result can be written back only if every table column comes from one table and exactly one
// selected column is that table's primary key. With "select id, name from items", table_ becomes
// items and keyColumn_ becomes 0; a join leaves table_ empty.
void Query::ResolveTable(void *statement) {
  auto *s = static_cast<sqlite3_stmt *>(statement);
  table_.clear();
  keyColumn_ = -1;
  QString table;
  for (int i = 0; i < fields_.size(); ++i) {
    const char *name = sqlite3_column_table_name(s, i);
    if (!name) continue;  // an expression, not a column of a table
    const QString t = QString::fromUtf8(name);
    if (table.isEmpty()) {
      table = t;
    } else if (t != table) {
      return;  // a join: not written back
    }
  }
  if (table.isEmpty()) return;
  int key = -1;
  for (int i = 0; i < fields_.size(); ++i) {
    const char *origin = sqlite3_column_origin_name(s, i);
    const char *db = sqlite3_column_database_name(s, i);
    if (!origin) continue;
    int notNull = 0, primaryKey = 0, autoInc = 0;
    // The database name from the column is passed along, so a table in an attached database is
    // looked up where it really is.
    if (sqlite3_table_column_metadata(connection_->Handle(), db, table.toUtf8().constData(), origin,
                                      nullptr, nullptr, &notNull, &primaryKey,
                                      &autoInc) == SQLITE_OK &&
        primaryKey) {
      // Returning here leaves table_ empty, so Post and Delete refuse to write.
      if (key >= 0) return;  // a key of several columns: not supported
      key = i;
    }
  }
  table_ = table;
  keyColumn_ = key;
}

void Query::Open() {
  // Closing first means a failed Open leaves the query closed and empty, never half filled.
  Close();
  Statement s = Prepare(connection_->Handle(), sql_);
  const int columns = sqlite3_column_count(s.get());
  // A statement with no columns is still run, so its effects happen, and only then is it refused
  // as not returning records.
  if (columns == 0) {
    StepToEnd(connection_->Handle(), s.get());
    throw Exception(ErrorKind::Database, QStringLiteral("这条语句不返回记录，无法打开。"));
  }
  QStringList fields;
  for (int i = 0; i < columns; ++i) fields << QString::fromUtf8(sqlite3_column_name(s.get(), i));
  std::vector<std::vector<QVariant>> rows;
  for (;;) {
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW)
      throw Exception(ErrorKind::Database, EngineMessage(connection_->Handle()));
    std::vector<QVariant> row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i) row.push_back(Column(s.get(), i));
    rows.push_back(std::move(row));
  }
  fields_ = fields;
  rows_ = std::move(rows);
  ++generation_;
  // Needs the statement still alive, because the column metadata is read from it before s is
  // finalized.
  ResolveTable(s.get());
  active_ = true;
  current_ = rows_.empty() ? -1 : 0;
  eof_ = rows_.empty();
  NotifyDataSet();
}

void Query::ExecSQL() {
  Close();
  Statement s = Prepare(connection_->Handle(), sql_);
  StepToEnd(connection_->Handle(), s.get());
}

void Query::First() {
  current_ = rows_.empty() ? -1 : 0;
  eof_ = rows_.empty();
  NotifyCurrent();
}

// At the last row Next only sets eof_; current_ stays on that row and no signal is sent.
void Query::Next() {
  if (current_ + 1 < RecordCount()) {
    ++current_;
    NotifyCurrent();
  } else {
    eof_ = true;
  }
}

bool Query::Eof() const {
  return eof_;
}

void Query::MoveTo(int row) {
  if (row < 0 || row >= RecordCount())
    throw Exception(ErrorKind::Database, QStringLiteral("行号超出范围。"));
  // Posting first can throw, which leaves the cursor where it was.
  if (editing_) Post();
  current_ = row;
  eof_ = false;
  NotifyCurrent();
}

int Query::FieldIndex(const QString &name) const {
  for (int i = 0; i < fields_.size(); ++i)
    if (fields_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int Query::RequireField(const QString &name) const {
  const int index = FieldIndex(name);
  if (index < 0)
    throw Exception(ErrorKind::Database,
                    QStringLiteral("找不到字段“%1”：表格里显示的不是标签记录。请在左边的模板树中"
                                   "点一下分类或“标签模板”，重新显示记录后再试。")
                        .arg(name));
  return index;
}

void Query::RequireRow(const char *action) const {
  if (!active_ || current_ < 0 || current_ >= RecordCount())
    throw Exception(ErrorKind::Database,
                    QStringLiteral("没有当前记录，无法%1。").arg(QString::fromUtf8(action)));
}

QVariant Query::Value(const QString &field) const {
  const int column = RequireField(field);
  // With no current row, an empty variant is returned instead of indexing rows_.
  if (current_ < 0) return QVariant();
  if (editing_) return editBuffer_[column];
  return rows_[current_][column];
}

QVariant Query::ValueAt(int row, int column) const {
  if (row < 0 || row >= RecordCount() || column < 0 || column >= FieldCount()) return QVariant();
  if (editing_ && row == current_) return editBuffer_[column];
  return rows_[row][column];
}

bool Query::IsNull(const QString &field) const {
  const QVariant v = Value(field);
  return v.isNull() || !v.isValid();
}

QString Query::AsString(const QString &field) const {
  return Value(field).toString();
}
bool Query::AsBoolean(const QString &field) const {
  return ReadBoolean(Value(field));
}
qint64 Query::AsInteger(const QString &field) const {
  return Value(field).toLongLong();
}

// The edit buffer starts as a copy of the current row. Calling Edit again during an edit keeps the
// changes already made.
void Query::Edit() {
  RequireRow("修改");
  if (editing_) return;
  editBuffer_ = rows_[current_];
  editChanged_.assign(fields_.size(), false);
  editing_ = true;
}

void Query::SetValue(const QString &field, const QVariant &value) {
  const int column = RequireField(field);
  // Setting a value starts an edit when none is open, so SetValue alone is enough before Post.
  if (!editing_) Edit();
  // Booleans are kept in their stored text form so that readers see what the file holds.
  editBuffer_[column] =
      value.typeId() == QMetaType::Bool ? QVariant(WriteBoolean(value.toBool())) : value;
  editChanged_[column] = true;
  NotifyRow(current_);
}

void Query::Cancel() {
  if (!editing_) return;
  // Dropping the flag is enough to discard the edit: rows_ was never touched and the buffer is
  // ignored from then on.
  editing_ = false;
  NotifyRow(current_);
}

// Only changed columns are written. Changing name on items keyed by id runs UPDATE "items" SET
// "name"=? WHERE "id"=?, binding the new name and then the key.
void Query::Post() {
  if (!editing_) return;
  QStringList assignments;
  std::vector<QVariant> values;
  for (int i = 0; i < FieldCount(); ++i) {
    if (!editChanged_[i]) continue;
    assignments << Identifier(fields_[i]) + QStringLiteral("=?");
    values.push_back(editBuffer_[i]);
  }
  // With no changed column, no SQL runs and the result need not be writable.
  if (!assignments.isEmpty()) {
    if (table_.isEmpty() || keyColumn_ < 0)
      throw Exception(ErrorKind::Database, QStringLiteral("这个查询的结果不能修改。"));
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3=?")
                            .arg(Identifier(table_), assignments.join(QLatin1Char(',')),
                                 Identifier(fields_[keyColumn_]));
    Statement s = Prepare(connection_->Handle(), sql);
    int index = 1;
    for (const QVariant &v : values) Bind(s.get(), index++, v);
    // The key is taken from the stored row rather than the buffer, so an edited key column still
    // finds its original row.
    Bind(s.get(), index, rows_[current_][keyColumn_]);
    StepToEnd(connection_->Handle(), s.get());
    // Zero changes means the row is no longer there; editing_ stays true and the buffer keeps the
    // user's values.
    if (sqlite3_changes(connection_->Handle()) != 1)
      throw Exception(ErrorKind::Database,
                      QStringLiteral("这条记录已不在数据库中，修改没有保存。"));
    rows_[current_] = editBuffer_;
  }
  editing_ = false;
  NotifyRow(current_);
}

void Query::Delete() {
  RequireRow("删除");
  if (table_.isEmpty() || keyColumn_ < 0)
    throw Exception(ErrorKind::Database, QStringLiteral("这个查询的结果不能删除。"));
  // A pending edit is dropped unwritten before the row is deleted.
  editing_ = false;
  const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2=?")
                          .arg(Identifier(table_), Identifier(fields_[keyColumn_]));
  Statement s = Prepare(connection_->Handle(), sql);
  Bind(s.get(), 1, rows_[current_][keyColumn_]);
  StepToEnd(connection_->Handle(), s.get());
  rows_.erase(rows_.begin() + current_);
  // When the last row is deleted, the cursor moves to the new last row, or to -1 once no rows are
  // left.
  if (current_ >= RecordCount()) current_ = RecordCount() - 1;
  eof_ = rows_.empty();
  NotifyDataSet();
}

// Entry i of order names the old row that moves to position i. With order {2,0,1} and current row
// 0, the current row becomes 1. Each index must appear exactly once, because rows are moved out of
// rows_.
void Query::Reorder(const std::vector<int> &order) {
  if (order.size() != rows_.size()) return;
  if (editing_) Post();
  std::vector<std::vector<QVariant>> rows;
  rows.reserve(rows_.size());
  int current = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    rows.push_back(std::move(rows_[static_cast<size_t>(order[i])]));
    if (order[i] == current_) current = static_cast<int>(i);
  }
  rows_ = std::move(rows);
  current_ = current;
  NotifyDataSet();
}

// Calls nest as a counter; while it is above zero, no signals are sent. The final EnableControls
// emits one DataSetChanged to cover everything that was missed, and an unmatched EnableControls is
// ignored.
void Query::DisableControls() {
  ++disabled_;
}

void Query::EnableControls() {
  if (disabled_ == 0) return;
  if (--disabled_ == 0) emit DataSetChanged();
}

void Query::NotifyDataSet() {
  if (!disabled_) emit DataSetChanged();
}
void Query::NotifyRow(int row) {
  if (!disabled_) emit RowChanged(row);
}
void Query::NotifyCurrent() {
  if (!disabled_) emit CurrentChanged(current_);
}

}  // namespace platform
