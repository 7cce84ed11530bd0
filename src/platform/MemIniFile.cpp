/*
 * Keeps an ini file in memory as an ordered vector of sections, each an ordered vector of
 * key/value pairs. Hashes map case-folded names to vector positions, so lookups ignore case while
 * the first spelling and the order are kept for writing. The constructor reads the bytes, Decode
 * picks their encoding and SetText parses them. Read and write calls then work on memory only,
 * until UpdateFile encodes Text() as UTF-16 and replaces the file. Each change to a vector must
 * keep its hash in step: insertion appends at the position it stores, and deletion rebuilds the
 * positions.
 */
#include "platform/MemIniFile.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>

#include "platform/Exception.h"
#include "platform/SafeFile.h"

namespace platform {

namespace {
// Names are compared without regard to case through their folded form.
QString Folded(const QString &name) {
  return name.toCaseFolded();
}

// Builds the string from code units starting at byte start, pairing bytes in the given order; the
// bytes 41 00 read little-endian and 00 41 read big-endian both give U+0041.
QString Utf16(const QByteArray &bytes, int start, bool bigEndian) {
  // A stray odd byte at the end is dropped.
  const int units = (bytes.size() - start) / 2;
  QString text(units, Qt::Uninitialized);
  const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData()) + start;
  for (int i = 0; i < units; ++i) {
    const unsigned first = b[2 * i], second = b[2 * i + 1];
    text[i] =
        QChar(static_cast<char16_t>(bigEndian ? (first << 8) | second : first | (second << 8)));
  }
  return text;
}

// Well-formed multi-byte sequences of UTF-8 text, and bytes that belong to
// no well-formed sequence.
struct Utf8Census {
  qsizetype multibyte = 0, invalid = 0;
};
// Walks the bytes by lead byte: below 80 takes one byte, C2–DF two, E0–EF three, F0–F4 four. Any
// other lead, a sequence cut off by the end, or a follower not of the form 10xxxxxx counts as one
// invalid byte, and the scan resumes at the next byte. For example C3 A9 41 FF gives one multibyte
// sequence and one invalid byte.
Utf8Census CountUtf8(const QByteArray &bytes) {
  Utf8Census census;
  const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n;) {
    const unsigned lead = b[i];
    const int length = lead < 0x80                    ? 1
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    int good = length > 0 && i + length <= n ? length : 0;
    for (int k = 1; k < good; ++k)
      if ((b[i + k] & 0xC0) != 0x80) good = 0;
    if (good == 0) {
      ++census.invalid;
      ++i;
      continue;
    }
    if (good > 1) ++census.multibyte;
    i += good;
  }
  return census;
}

// True only when bytes begins with the first length bytes of mark; shorter input never matches.
bool StartsWith(const QByteArray &bytes, const char *mark, int length) {
  return bytes.size() >= length && std::equal(mark, mark + length, bytes.constData());
}
}  // namespace

MemIniFile::MemIniFile(QString fileName) : fileName_(std::move(fileName)) {
  QFile file(fileName_);
  // A missing file leaves everything empty with onDisk_ false, so Changed reports true and neither
  // flag is set.
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    // An existing file that cannot be opened is marked undecodable, so callers can avoid
    // overwriting it with an empty copy.
    undecodable_ = true;
    return;
  }
  diskBytes_ = file.readAll();
  // onDisk_ is set only when the whole read succeeded; after a read error Changed stays true
  // whatever the content.
  onDisk_ = file.error() == QFileDevice::NoError;
  const QString text = Decode(diskBytes_, &damaged_);
  SetText(text);
  // Parsing no section although the text holds a visible character, such as key lines without any
  // header, marks the file undecodable; whitespace, byte-order marks and NUL characters alone
  // count as empty.
  if (sections_.empty())
    for (QChar c : text)
      if (!c.isSpace() && c != QChar(0xFEFF) && c != QChar(0)) {
        undecodable_ = true;
        break;
      }
}

QString MemIniFile::Decode(const QByteArray &bytes, bool *lossy) {
  if (lossy) *lossy = false;
  if (StartsWith(bytes, "\xFF\xFE", 2)) return Utf16(bytes, 2, false);
  if (StartsWith(bytes, "\xFE\xFF", 2)) return Utf16(bytes, 2, true);
  if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) {
    // The mark is itself a well-formed sequence, so only bytes elsewhere that are not UTF-8 set
    // lossy.
    if (lossy) *lossy = CountUtf8(bytes).invalid > 0;
    return QString::fromUtf8(bytes.mid(3));
  }
  // Without a mark: UTF-16 has zero bytes (the high bytes of ASCII
  // characters), on the odd places in little-endian order, on the even ones
  // in big-endian order; 8-bit text has none.
  qsizetype zeroEven = 0, zeroOdd = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\0') ++(i % 2 ? zeroOdd : zeroEven);
  // Any zero byte selects UTF-16. For example "A" stored big-endian as 00 41 puts its zero on even
  // index 0, so zeroEven > zeroOdd picks big-endian; a tie picks little-endian.
  if (zeroEven + zeroOdd > 0) return Utf16(bytes, 0, zeroEven > zeroOdd);
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  // A strict UTF-8 decoding without errors wins, which covers pure ASCII.
  if (!utf8.hasError()) return text;
  // A few bad bytes in UTF-8 text: read as UTF-8, so that the rest is not
  // turned into nonsense by the code page.
  // Text in the code page breaks UTF-8 about every other character, a
  // damaged UTF-8 file in a few places among many good sequences.
  const Utf8Census census = CountUtf8(bytes);
  QStringDecoder chinese("GB18030");
  const QString gb = chinese.isValid() ? chinese(bytes) : QString();
  // An unavailable codec counts as broken, just like a decoding error.
  const bool gbBroken = !chinese.isValid() || chinese.hasError();
  // For example 30 good multibyte sequences and 4 invalid bytes give 30 >= 12, so the text is
  // taken as damaged UTF-8. With 2 sequences and 10 invalid bytes the code page's text is
  // returned, lossy only when that decoder reported an error.
  if (census.multibyte >= 3 * census.invalid || (gbBroken && census.multibyte > census.invalid)) {
    if (lossy) *lossy = true;
    return text;
  }
  if (lossy) *lossy = gbBroken;
  return gb;
}

// Emits FF FE, then each UTF-16 unit low byte first, so the result is read back by Decode's first
// branch; an empty text gives just the two mark bytes.
QByteArray MemIniFile::Encode(const QString &text) {
  QByteArray bytes;
  bytes.reserve(2 + text.size() * 2);
  bytes.append('\xFF').append('\xFE');
  for (QChar c : text) {
    const char16_t u = c.unicode();
    bytes.append(static_cast<char>(u & 0xFF)).append(static_cast<char>(u >> 8));
  }
  return bytes;
}

void MemIniFile::SetText(const QString &text) {
  sections_.clear();
  sectionIndex_.clear();
  size_t current = 0;
  bool inSection = false;
  QString normalised = text;
  normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Each line is trimmed only for the tests below, so indented headers and ';' comments are
  // recognised; comments and blank lines are dropped and never written back.
  const QStringList lines = normalised.split(QLatin1Char('\n'));
  for (const QString &raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      // By position: a later section may move the vector.
      const Section &found = FindOrAdd(line.mid(1, line.size() - 2).trimmed());
      // A header seen again, such as [A] after [B], returns to A's existing section, so its later
      // lines merge into it.
      current = static_cast<size_t>(&found - sections_.data());
      inSection = true;
      continue;
    }
    if (!inSection) continue;  // lines outside any section are not kept
    // Split at the first '=' of the untrimmed line: the key is trimmed, but the value keeps any
    // spaces after '=' and any trailing whitespace. A line without '=' becomes a key with an empty
    // value.
    const int eq = raw.indexOf(QLatin1Char('='));
    QString key = (eq < 0 ? raw : raw.left(eq)).trimmed();
    QString value = eq < 0 ? QString() : raw.mid(eq + 1);
    Section &section = sections_[current];
    const QString folded = Folded(key);
    const auto it = section.index.constFind(folded);
    // A repeated key keeps its first position and spelling and takes the later value, so "a=1"
    // followed by "A=2" reads as a=2.
    if (it == section.index.constEnd()) {
      section.index.insert(folded, section.values.size());
      section.values.emplace_back(std::move(key), std::move(value));
    } else {
      section.values[*it].second = std::move(value);
    }
  }
}

// Each section is written as its header, its entries in insertion order, then an empty line, all
// ending in CRLF; a section without keys still gets its header.
QString MemIniFile::Text() const {
  QString text;
  for (const Section &s : sections_) {
    text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
    for (const auto &[key, value] : s.values)
      text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
    text += QStringLiteral("\r\n");
  }
  return text;
}

const MemIniFile::Section *MemIniFile::Find(const QString &name) const {
  const auto it = sectionIndex_.constFind(Folded(name));
  return it == sectionIndex_.constEnd() ? nullptr : &sections_[*it];
}

// Returns a reference into sections_, valid only until the next section is added.
MemIniFile::Section &MemIniFile::FindOrAdd(const QString &name) {
  const QString folded = Folded(name);
  const auto it = sectionIndex_.constFind(folded);
  if (it != sectionIndex_.constEnd()) return sections_[*it];
  sectionIndex_.insert(folded, sections_.size());
  // The caller's spelling is kept as the name; later lookups in any case find it.
  sections_.push_back(Section{name, {}, {}});
  return sections_.back();
}

const QString *MemIniFile::FindValue(const Section &s, const QString &key) {
  const auto it = s.index.constFind(Folded(key));
  return it == s.index.constEnd() ? nullptr : &s.values[*it].second;
}

// Needed after an erase shifts entries down; without it, the stored positions of later entries
// would point past their pairs.
void MemIniFile::Reindex(Section &s) {
  s.index.clear();
  for (size_t i = 0; i < s.values.size(); ++i) s.index.insert(Folded(s.values[i].first), i);
}

QString MemIniFile::ReadString(const QString &section, const QString &key,
                               const QString &def) const {
  if (const Section *s = Find(section))
    if (const QString *value = FindValue(*s, key)) return *value;
  return def;
}

void MemIniFile::WriteString(const QString &section, const QString &key, const QString &value) {
  // A line break would split the entry into stray lines; keep the value on one line.
  QString flat = value;
  // For example "a\r\nb" becomes "a  b", one space for each break character.
  flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  Section &s = FindOrAdd(section);
  const QString folded = Folded(key);
  const auto it = s.index.constFind(folded);
  if (it != s.index.constEnd()) {
    s.values[*it].second = flat;
    return;
  }
  s.index.insert(folded, s.values.size());
  s.values.emplace_back(key, flat);
}

int MemIniFile::ReadInteger(const QString &section, const QString &key, int def) const {
  bool ok = false;
  // A missing key reads as an empty string, which fails toInt, so def is returned; surrounding
  // spaces are ignored, but "12abc" fails and gives def.
  const int value = ReadString(section, key, QString()).trimmed().toInt(&ok);
  return ok ? value : def;
}

bool MemIniFile::ReadBool(const QString &section, const QString &key, bool def) const {
  // The default travels as 1 or 0, so a missing value yields def; "2" and "-1" both read as true.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void MemIniFile::WriteBool(const QString &section, const QString &key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList MemIniFile::Sections() const {
  QStringList names;
  for (const Section &s : sections_) names << s.name;
  return names;
}

QStringList MemIniFile::Keys(const QString &section) const {
  QStringList keys;
  if (const Section *s = Find(section))
    for (const auto &kv : s->values) keys << kv.first;
  return keys;
}

bool MemIniFile::ValueExists(const QString &section, const QString &key) const {
  const Section *s = Find(section);
  return s && FindValue(*s, key);
}

void MemIniFile::DeleteKey(const QString &section, const QString &key) {
  const auto found = sectionIndex_.constFind(Folded(section));
  // Deleting from a missing section does nothing and does not create it.
  if (found == sectionIndex_.constEnd()) return;
  Section &s = sections_[*found];
  const QString folded = Folded(key);
  // Every pair whose folded key matches is removed, then Reindex restores the positions.
  s.values.erase(std::remove_if(s.values.begin(), s.values.end(),
                                [&](const auto &kv) { return Folded(kv.first) == folded; }),
                 s.values.end());
  Reindex(s);
}

void MemIniFile::EraseSection(const QString &section) {
  const QString folded = Folded(section);
  sections_.erase(std::remove_if(sections_.begin(), sections_.end(),
                                 [&](const Section &s) { return Folded(s.name) == folded; }),
                  sections_.end());
  // Rebuilt from scratch because the sections after each removed one moved down.
  sectionIndex_.clear();
  for (size_t i = 0; i < sections_.size(); ++i) sectionIndex_.insert(Folded(sections_[i].name), i);
}

bool MemIniFile::Changed() const {
  // Compares encoded bytes, so a file read as UTF-8, or holding comments, blank lines or spaces
  // before '=', counts as changed even without an edit.
  return !onDisk_ || Encode(Text()) != diskBytes_;
}

void MemIniFile::UpdateFile() {
  SafeFile file(fileName_);
  // A settings file that may be written in a folder that may not (a program
  // folder of a shop) is written in place.
  file.AllowWritingInPlace();
  const QByteArray bytes = Encode(Text());
  // A failed open, a short write or a failed commit throws before onDisk_ and diskBytes_ are
  // updated, so Changed still reports true.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.Commit())
    throw Exception(ErrorKind::File,
                    QStringLiteral("无法写入文件“%1”：%2").arg(fileName_, file.Reason()));
  onDisk_ = true;
  diskBytes_ = bytes;
}

}  // namespace platform
