#pragma once
// An ini file held wholly in memory: sections of key=value lines, names
// compared without regard to case, the first '=' of a line separating key
// and value. The text is written as UTF-16 little-endian with a byte-order
// mark and CRLF line ends; every section is followed by one empty line. It is
// read as what it is: UTF-16 (either order, with or without a mark), UTF-8
// (with or without a mark) or, failing those, the Chinese 8-bit code page.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace platform {

class MemIniFile {
 public:
  // Loads the file when it exists; a missing file reads as empty.
  explicit MemIniFile(QString fileName);
  // The file exists but could not be read, or holds text from which not one
  // section could be read: writing the memory copy back would lose it.
  bool Undecodable() const { return undecodable_; }
  // The file was read with loss: UTF-8 text with bytes that are not UTF-8
  // (each read as U+FFFD). The text around them is kept as it was written.
  bool Damaged() const { return damaged_; }
  virtual ~MemIniFile() = default;
  MemIniFile(const MemIniFile &) = delete;
  MemIniFile &operator=(const MemIniFile &) = delete;

  const QString &FileName() const { return fileName_; }

  QString ReadString(const QString &section, const QString &key, const QString &def) const;
  void WriteString(const QString &section, const QString &key, const QString &value);
  // Booleans are whole numbers: 0 is false, any other number true; a missing
  // or unreadable value gives the default.
  bool ReadBool(const QString &section, const QString &key, bool def) const;
  void WriteBool(const QString &section, const QString &key, bool value);
  int ReadInteger(const QString &section, const QString &key, int def) const;

  QStringList Sections() const;
  QStringList Keys(const QString &section) const;
  bool ValueExists(const QString &section, const QString &key) const;
  void DeleteKey(const QString &section, const QString &key);
  void EraseSection(const QString &section);

  // The file's text and bytes as they would be written.
  QString Text() const;
  static QByteArray Encode(const QString &text);
  // Replaces the memory copy with parsed text (time linear in its length).
  void SetText(const QString &text);
  // The text of a file's bytes, by its byte-order mark or, without one, by
  // what the bytes are: UTF-8 also when a few bytes are not (a file damaged
  // in a few places among many good multi-byte sequences), the Chinese code
  // page otherwise. lossy (when given) tells whether a byte was lost.
  static QString Decode(const QByteArray &bytes, bool *lossy = nullptr);

  // Writes the whole memory copy to the file; raises on failure. The old file
  // is replaced only once the new one is completely written and on the disk
  // (see SafeFile); a file in a folder closed to new files is written in
  // place, its room reserved first.
  void UpdateFile();
  // The bytes UpdateFile would write differ from those of the file (or there
  // is no file yet).
  bool Changed() const;

 private:
  struct Section {
    QString name;
    std::vector<std::pair<QString, QString>> values;
    QHash<QString, size_t> index;  // folded key -> position in values
  };
  const Section *Find(const QString &name) const;
  Section &FindOrAdd(const QString &name);
  static const QString *FindValue(const Section &s, const QString &key);
  static void Reindex(Section &s);

  QString fileName_;
  std::vector<Section> sections_;
  QHash<QString, size_t> sectionIndex_;  // folded name -> position in sections_
  bool undecodable_ = false;
  bool damaged_ = false;
  bool onDisk_ = false;   // the file existed when loaded, or has been written
  QByteArray diskBytes_;  // its bytes then
};

}  // namespace platform
