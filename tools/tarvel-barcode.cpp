// tarvel-barcode: the barcode engine on the command line, for shop staff and
// scripts. "pattern" prints what the encoder makes of a request; "png" draws it.
#include "tarvel-barcode.h"

#include <QFile>
#include <QString>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "barcode/HBarCode.h"
#include "barcode/PriceCode.h"
#include "platform/Exception.h"

using namespace barcode;

namespace {

// This is the fixed part of the help text. It ends with the heading "Types:" because PrintHelp
// appends one line per bar type after it.
const char kUsage[] =
    "Usage:\n"
    "  tarvel-barcode pattern TYPE DATA [--check] [--modul N] [--ratio R]\n"
    "  tarvel-barcode png TYPE DATA FILE [--check] [--modul N] [--ratio R] [--height H]\n"
    "                 [--angle DEG] [--text none|code|type|both]\n"
    "                 [--position top-left|top-right|top-center|bottom-left|bottom-right|"
    "bottom-center]\n"
    "  tarvel-barcode price-code --prefix NN --item-digits N --price-digits N --decimals N\n"
    "                 [--price-check] ITEM PRICE\n"
    "  tarvel-barcode --help\n"
    "\n"
    "pattern prints four lines: the pattern in element codes (0-3 spaces, 5-8 bars,\n"
    "A-D short bars, of width class 0-3), the shown text, the effective ratio and the\n"
    "pattern width in pixels. png draws the barcode on a white image with a quiet zone\n"
    "of ten modules and writes it as PNG. price-code prints the 13 digits of an in-store\n"
    "code (prefix 20 to 29) for an item number and a price or weight such as 28.75: the\n"
    "prefix, the item padded to its digits, the price check digit (--price-check, for\n"
    "four- and five-digit prices), the price in units of its last decimal, and the EAN\n"
    "check digit.\n"
    "\n"
    "TYPE is a symbology name or its enumeration name, in any case. DATA is UTF-8 and\n"
    "may be empty. Options may stand before or after the other arguments; \"--\" ends\n"
    "them. In output, control characters are written as \\xNN and a backslash as\n"
    "\\\\, so that every line is the data exactly.\n"
    "\n"
    "  --check        add the optional check digit\n"
    "  --modul N      narrow module width in pixels, 1 to 49 (default 1)\n"
    "  --ratio R      wide-to-narrow ratio, a positive number (default 2.0)\n"
    "  --height H     bar height in pixels (default 40)\n"
    "  --angle DEG    rotation, counter-clockwise (default 0)\n"
    "  --text WHAT    text beside the bars (default code)\n"
    "  --position P   where the text stands (default bottom-center)\n"
    "\n"
    "Exit status: 0 done, 1 refused by the encoder, 2 usage error, 3 file not written.\n"
    "\n"
    "Types:\n";

// The parsing helpers and main throw this. main catches it, prints its message on one line after
// "tarvel-barcode: " and exits with kExitUsage.
struct UsageError {
  std::string message;
};

// Writes the UTF-8 bytes by count rather than as a C string, so a NUL character inside the text is
// written too. Escaping is left to the caller.
void WriteLine(std::FILE *to, const QString &text) {
  const QByteArray utf8 = text.toUtf8();
  std::fwrite(utf8.constData(), 1, size_t(utf8.size()), to);
  std::fputc('\n', to);
}

// Each type index from 0 up to kBarTypeCount gives one line: the symbology name padded to 20
// columns, then its enumeration name.
void PrintHelp() {
  std::fputs(kUsage, stdout);
  for (int t = 0; t < kBarTypeCount; ++t)
    std::printf("  %-20s %s\n", BCdata[t].Name, kBarTypeEnumNames[t]);
}

// Compares the name, ignoring case, with both spellings of each type. The lowest matching index
// wins, and no match yields nullopt for TakePositional to report.
std::optional<TBarType> BarTypeNamed(const QString &name) {
  for (int t = 0; t < kBarTypeCount; ++t)
    if (name.compare(QLatin1String(BCdata[t].Name), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String(kBarTypeEnumNames[t]), Qt::CaseInsensitive) == 0)
      return TBarType(t);
  return std::nullopt;
}

// The value must be a plain decimal whole number filling the whole string. from_chars refuses a
// leading plus or space, and rest must reach end, so "12x" fails. With the range 1 to 49, "50"
// fails on range.
int IntegerOption(const std::string &option, const std::string &value, int low, int high) {
  int n = 0;
  const char *end = value.data() + value.size();
  const auto [rest, error] = std::from_chars(value.data(), end, n);
  if (value.empty() || error != std::errc() || rest != end || n < low || n > high)
    throw UsageError{option + " must be a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + value + "'"};
  return n;
}

// Takes the whole value as a double. The isfinite test refuses the infinity and NaN spellings that
// strtod accepts, and "2,5" stops at the comma and fails the end test.
double NumberOption(const std::string &option, const std::string &value) {
  char *end = nullptr;
  // An empty value never goes to strtod. Parsed, its stop point would equal its end and pass the
  // end test.
  const double x = value.empty() ? NAN : std::strtod(value.c_str(), &end);
  if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(x))
    throw UsageError{option + " must be a finite number, not '" + value + "'"};
  return x;
}

// Returns the value paired with the exact, case-sensitive name. The names are joined with "|" only
// for the error: --text all gives "--text must be one of none|code|type|both, not 'all'".
template <typename T, size_t N>
T ChoiceOption(const std::string &option, const std::string &value,
               const std::pair<const char *, T> (&choices)[N]) {
  std::string list;
  for (const auto &[name, v] : choices) {
    if (value == name) return v;
    list += list.empty() ? "" : "|";
    list += name;
  }
  throw UsageError{option + " must be one of " + list + ", not '" + value + "'"};
}

// The order of each table is the order its names take in ChoiceOption's error message.
constexpr std::pair<const char *, TTextShow> kTextChoices[] = {
    {"none", tsNone}, {"code", tsBarCode}, {"type", tsBarType}, {"both", tsBoth}};
constexpr std::pair<const char *, TTextPosition> kPositionChoices[] = {
    {"top-left", tpTopLeft},         {"top-right", tpTopRight},
    {"top-center", tpTopCenter},     {"bottom-left", tpBottomLeft},
    {"bottom-right", tpBottomRight}, {"bottom-center", tpBottomCenter}};

// The command line split into positional arguments and validated options.
struct CommandLine {
  // Holds every argument that is not an option, with the subcommand first.
  std::vector<std::string> positional;
  // Starts with PngRequest's defaults. Each option overwrites its field, so the last of a repeated
  // option counts.
  PngRequest options;
  // Names are kept in the order given, duplicates included, so main can name the first one when
  // the subcommand is pattern.
  std::vector<std::string> drawingOptions;  // given options that only png takes
  bool help = false;
};

// Walks argv once and checks each option's value as soon as it is read. The first bad option
// throws before later arguments are looked at.
CommandLine Parse(int argc, char **argv) {
  CommandLine cl;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // "-" and an empty argument are always positional. A word that looks like an option is
    // positional only after "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      cl.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // "--name value" or "--name=value".
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const bool takesValue = name == "--modul" || name == "--ratio" || name == "--height" ||
                            name == "--angle" || name == "--text" || name == "--position";
    // --help and --check take no value. Written with '=', they fall through to the unknown-option
    // error below.
    if (name == "--help" && eq == std::string::npos) {
      cl.help = true;
      continue;
    }
    if (name == "--check" && eq == std::string::npos) {
      cl.options.checkSum = csModulo10;
      continue;
    }
    if (!takesValue) throw UsageError{"unknown option '" + arg + "'"};
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like, so "--angle -90" gives -90 rather than
      // an unknown option.
      value = argv[++i];
    } else {
      throw UsageError{name + " needs a value"};
    }
    if (name == "--modul") {
      cl.options.modul = IntegerOption(name, value, 1, 49);
    } else if (name == "--ratio") {
      cl.options.ratio = NumberOption(name, value);
      // NumberOption lets zero and negative numbers through, and a ratio may be neither.
      if (cl.options.ratio <= 0) throw UsageError{"--ratio must be above 0, not '" + value + "'"};
    } else {
      // The name is noted before its value is checked; a bad value throws all the same.
      cl.drawingOptions.push_back(name);
      if (name == "--height")
        cl.options.height = IntegerOption(name, value, 1, kMaxPngHeight);
      else if (name == "--angle")
        cl.options.angle = NumberOption(name, value);
      else if (name == "--text")
        cl.options.textShow = ChoiceOption(name, value, kTextChoices);
      else
        cl.options.textPosition = ChoiceOption(name, value, kPositionChoices);
    }
  }
  return cl;
}

// Fills type, data and (for png) file from the positional arguments after the subcommand.
void TakePositional(CommandLine &cl, size_t count, const char *usage) {
  // count is the number of arguments after the subcommand. Pattern therefore needs three
  // positional arguments in all, and png needs four.
  if (cl.positional.size() != count + 1)
    throw UsageError{std::string("expected ") + usage + " (see --help)"};
  const QString type = QString::fromUtf8(cl.positional[1].c_str());
  const std::optional<TBarType> found = BarTypeNamed(type);
  if (!found) throw UsageError{"unknown TYPE '" + cl.positional[1] + "' (see --help)"};
  cl.options.type = *found;
  cl.options.data = QString::fromUtf8(cl.positional[2].c_str());
  // The file name is decoded with QFile::decodeName, the local file-name encoding, rather than as
  // UTF-8 like TYPE and DATA.
  if (count == 3) cl.options.file = QFile::decodeName(cl.positional[3].c_str());
}

// Writes x in fixed notation, in the shortest form that reads back as the same double, then adds
// ".0" to a whole number. So 2.0 gives "2" and then "2.0", while 2.5 stays "2.5".
QString DecimalNumber(double x) {
  // 512 bytes hold any finite double in fixed form, whose integer part has at most 309 digits.
  char text[512];
  const auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed);
  std::string s(text, result.ptr);
  if (s.find('.') == std::string::npos) s += ".0";
  return QString::fromStdString(s);
}

// Nothing reaches standard output unless both encoding and measuring succeed. Otherwise one
// escaped line goes to standard error, and the exit status follows the kind of error.
int RunPattern(const PngRequest &request) {
  BarPattern encoded;
  int width = 0;
  try {
    MakeBarPattern(request.type, request.data, request.modul, request.ratio, request.checkSum,
                   encoded);
    width = PatternWidth(encoded);
  } catch (const platform::Exception &e) {
    WriteLine(stderr, OneLine(e.Message()));
    return ExitStatusOf(e.Kind());
  }
  const std::string &pattern = encoded.pattern;
  // The pattern string is read as Latin-1, one character per byte, and is written without
  // escaping.
  WriteLine(stdout, QString::fromLatin1(pattern.data(), qsizetype(pattern.size())));
  WriteLine(stdout, OneLine(encoded.text));
  WriteLine(stdout, DecimalNumber(encoded.ratio));
  WriteLine(stdout, QString::number(width));
  return kExitDone;
}

}  // namespace

// price-code: the options are all required but --price-check.
int RunPriceCode(int argc, char **argv) {
  // Reads its own options from argv[2] onward, since Parse knows none of them. A repeated option
  // overwrites the earlier value.
  PriceCodeFormat format;
  format.priceCheck = false;
  bool prefix = false, item = false, price = false, decimals = false;
  std::vector<std::string> positional;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--price-check") {
      format.priceCheck = true;
      continue;
    }
    if (arg == "--") {
      // Everything after "--" is positional, even words that begin with '-'.
      for (++i; i < argc; ++i) positional.push_back(argv[i]);
      break;
    }
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    if (name == "--prefix" || name == "--item-digits" || name == "--price-digits" ||
        name == "--decimals") {
      std::string value;
      if (eq != std::string::npos)
        value = arg.substr(eq + 1);
      else if (i + 1 < argc)
        value = argv[++i];
      else
        throw UsageError{name + " needs a value"};
      if (name == "--prefix") {
        format.prefix = IntegerOption(name, value, 20, 29);
        prefix = true;
      } else if (name == "--item-digits") {
        format.itemDigits = IntegerOption(name, value, 1, 10);
        item = true;
      } else if (name == "--price-digits") {
        format.priceDigits = IntegerOption(name, value, 1, 10);
        price = true;
      } else {
        format.decimals = IntegerOption(name, value, 0, 9);
        decimals = true;
      }
      continue;
    }
    // A word of a dash and a digit, such as -5, and "-" alone stay positional, so MakePriceCode
    // judges them. Other words starting with a dash are unknown options.
    if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9'))
      throw UsageError{"unknown option '" + arg + "' for price-code"};
    positional.push_back(arg);
  }
  // This is checked only after every argument is read, so the options may come in any order, even
  // after ITEM and PRICE.
  if (!prefix || !item || !price || !decimals)
    throw UsageError{"price-code needs --prefix, --item-digits, --price-digits and --decimals"};
  if (positional.size() != 2) throw UsageError{"expected price-code [options] ITEM PRICE"};
  try {
    WriteLine(stdout, MakePriceCode(format, QString::fromUtf8(positional[0].c_str()),
                                    QString::fromUtf8(positional[1].c_str())));
  } catch (const platform::Exception &e) {
    // Unlike the pattern subcommand, price-code puts the tool's name before the engine's message.
    WriteLine(stderr, OneLine(QStringLiteral("tarvel-barcode: ") + e.Message()));
    return ExitStatusOf(e.Kind());
  }
  return kExitDone;
}

// Any UsageError below, including from RunPriceCode, ends as one line on standard error with exit
// status 2.
int main(int argc, char **argv) {
  try {
    // price-code must be argv[1], and it is handled before Parse, which would refuse its options
    // as unknown.
    if (argc > 1 && std::strcmp(argv[1], "price-code") == 0) return RunPriceCode(argc, argv);
    CommandLine cl = Parse(argc, argv);
    // This is checked only after the whole line is parsed, so an unknown option or bad value
    // elsewhere gives a usage error even with --help.
    if (cl.help) {
      PrintHelp();
      return kExitDone;
    }
    if (cl.positional.empty())
      throw UsageError{"expected a subcommand: pattern or png (see --help)"};
    const std::string &command = cl.positional[0];
    if (command == "pattern") {
      // Drawing options are refused with pattern rather than ignored. "pattern TYPE DATA --height
      // 50" fails with "option --height is for png only".
      if (!cl.drawingOptions.empty())
        throw UsageError{"option " + cl.drawingOptions.front() + " is for png only"};
      TakePositional(cl, 2, "pattern TYPE DATA");
      return RunPattern(cl.options);
    }
    if (command == "png") {
      TakePositional(cl, 3, "png TYPE DATA FILE");
      return RunPng(cl.options);
    }
    throw UsageError{"unknown subcommand '" + command + "' (see --help)"};
  } catch (const UsageError &e) {
    WriteLine(stderr,
              OneLine(QStringLiteral("tarvel-barcode: ") + QString::fromUtf8(e.message.c_str())));
    return kExitUsage;
  }
}
