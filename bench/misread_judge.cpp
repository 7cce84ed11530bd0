// misread_judge: reads back the barcodes of printed label pages the way a
// shop's scanner meets them, one label cell at a time, and counts what reads,
// what reads as another code (a misread: the till rings up the wrong
// product) and what does not read at all.
//
//   misread_judge --stock NAME --dpi N --expect FILE PAGE...
//
// FILE holds the label descriptors of the job, one per line, in the order
// they were printed (the barcode is what comes before the first ';'). A PAGE
// is a raster of one page at N dots per inch: a PBM or PGM file (P4/P5, as
// Ghostscript and pdftoppm write them) or a file of CUPS raster pages, as a
// raster queue's filters hand them to the printer. Pages follow the stock's
// cells across, then down, from the first cell.
//
// Prints one line: "read R misread M unread U of T" and, for each misread,
// "misread: expected X got Y" on standard error. Exit status 0 when every
// label was judged, 2 on bad arguments or unreadable files.
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>
#include <zbar.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "labelprint/LabelStock.h"

namespace {

// One page as 8-bit grey, 0 black, 255 white.
struct Grey {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

// The next token of a PNM header, comments skipped.
bool PnmToken(FILE *f, std::string &out) {
  out.clear();
  int c = fgetc(f);
  while (c != EOF) {
    if (c == '#') {
      while (c != EOF && c != '\n') c = fgetc(f);
    } else if (!isspace(c)) {
      break;
    }
    c = fgetc(f);
  }
  while (c != EOF && !isspace(c)) {
    out += char(c);
    c = fgetc(f);
  }
  return !out.empty();
}

bool ReadPnm(const char *path, std::vector<Grey> &pages) {
  FILE *f = fopen(path, "rb");
  if (!f) return false;
  bool ok = true;
  std::string magic;
  while (ok && PnmToken(f, magic)) {
    std::string w, h, max;
    if ((magic != "P4" && magic != "P5") || !PnmToken(f, w) || !PnmToken(f, h)) {
      ok = false;
      break;
    }
    if (magic == "P5" && !PnmToken(f, max)) {
      ok = false;
      break;
    }
    Grey g;
    g.width = std::stoi(w);
    g.height = std::stoi(h);
    if (g.width <= 0 || g.height <= 0 || g.width > 40000 || g.height > 40000) {
      ok = false;
      break;
    }
    g.pixels.resize(size_t(g.width) * size_t(g.height));
    if (magic == "P4") {
      const size_t stride = size_t(g.width + 7) / 8;
      std::vector<unsigned char> row(stride);
      for (int y = 0; y < g.height && ok; ++y) {
        ok = fread(row.data(), 1, stride, f) == stride;
        for (int x = 0; x < g.width; ++x)
          g.pixels[size_t(y) * size_t(g.width) + size_t(x)] =
              (row[size_t(x) / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
      }
    } else {
      if (std::stoi(max) > 255) {
        ok = false;
        break;
      }
      ok = fread(g.pixels.data(), 1, g.pixels.size(), f) == g.pixels.size();
    }
    pages.push_back(std::move(g));
  }
  fclose(f);
  return ok && !pages.empty();
}

// CUPS raster of 1-bit or 8-bit black (K) or white (W) pages.
bool ReadCupsRaster(const char *path, std::vector<Grey> &pages) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  cups_raster_t *ras = cupsRasterOpen(fd, CUPS_RASTER_READ);
  bool ok = ras != nullptr;
  cups_page_header2_t header;
  while (ok && cupsRasterReadHeader2(ras, &header)) {
    const bool black = header.cupsColorSpace == CUPS_CSPACE_K;
    const bool white =
        header.cupsColorSpace == CUPS_CSPACE_W || header.cupsColorSpace == CUPS_CSPACE_SW;
    if ((!black && !white) || (header.cupsBitsPerPixel != 1 && header.cupsBitsPerPixel != 8)) {
      fprintf(stderr, "raster of %u bits in colour space %d is not judged here\n",
              header.cupsBitsPerPixel, int(header.cupsColorSpace));
      ok = false;
      break;
    }
    Grey g;
    g.width = int(header.cupsWidth);
    g.height = int(header.cupsHeight);
    g.pixels.resize(size_t(g.width) * size_t(g.height));
    std::vector<unsigned char> row(header.cupsBytesPerLine);
    for (int y = 0; y < g.height; ++y) {
      if (cupsRasterReadPixels(ras, row.data(), header.cupsBytesPerLine) !=
          header.cupsBytesPerLine) {
        ok = false;
        break;
      }
      for (int x = 0; x < g.width; ++x) {
        int v;
        if (header.cupsBitsPerPixel == 1)
          v = (row[size_t(x) / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
        else
          v = row[size_t(x)];
        if (black) v = 255 - v;  // K counts ink, W counts light
        g.pixels[size_t(y) * size_t(g.width) + size_t(x)] = static_cast<unsigned char>(v);
      }
    }
    pages.push_back(std::move(g));
  }
  if (ras) cupsRasterClose(ras);
  close(fd);
  return ok && !pages.empty();
}

bool ReadPages(const char *path, std::vector<Grey> &pages) {
  char magic[4] = {};
  FILE *f = fopen(path, "rb");
  if (!f) return false;
  const size_t n = fread(magic, 1, 4, f);
  fclose(f);
  if (n == 4 && (!memcmp(magic, "RaS", 3) || !memcmp(magic + 1, "SaR", 3)))
    return ReadCupsRaster(path, pages);
  return ReadPnm(path, pages);
}

// Every symbol zbar reads on the picture (EAN-13 and Code 128, the label's
// two symbologies, plus the others it could be mistaken for).
std::vector<std::string> Scan(std::vector<unsigned char> &grey, int width, int height) {
  zbar::zbar_image_scanner_t *scanner = zbar::zbar_image_scanner_create();
  zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  for (auto type : {zbar::ZBAR_EAN8, zbar::ZBAR_EAN13, zbar::ZBAR_UPCA, zbar::ZBAR_UPCE,
                    zbar::ZBAR_CODE39, zbar::ZBAR_CODE93, zbar::ZBAR_CODE128})
    zbar::zbar_image_scanner_set_config(scanner, type, zbar::ZBAR_CFG_ENABLE, 1);
  zbar::zbar_image_t *image = zbar::zbar_image_create();
  zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image, unsigned(width), unsigned(height));
  zbar::zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
  zbar::zbar_scan_image(scanner, image);
  std::vector<std::string> found;
  for (const zbar::zbar_symbol_t *s = zbar::zbar_image_first_symbol(image); s;
       s = zbar::zbar_symbol_next(s))
    found.emplace_back(zbar::zbar_symbol_get_data(s));
  zbar::zbar_image_destroy(image);
  zbar::zbar_image_scanner_destroy(scanner);
  return found;
}

int Usage(const char *why) {
  fprintf(stderr, "%s\nusage: misread_judge --stock NAME --dpi N --expect FILE PAGE...\n", why);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QString stockName, expectFile;
  double dpi = 0;
  QStringList files;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--stock") && i + 1 < args.size())
      stockName = args[++i];
    else if (args[i] == QLatin1String("--dpi") && i + 1 < args.size())
      dpi = args[++i].toDouble();
    else if (args[i] == QLatin1String("--expect") && i + 1 < args.size())
      expectFile = args[++i];
    else
      files << args[i];
  }
  const labelprint::LabelStock *stock = labelprint::FindStock(stockName);
  if (!stock) return Usage("unknown stock");
  if (dpi < 50 || dpi > 2400) return Usage("--dpi takes 50 to 2400");
  QFile expect(expectFile);
  if (!expect.open(QIODevice::ReadOnly)) return Usage("cannot read the --expect file");
  std::vector<std::string> codes;
  for (const QByteArray &line : expect.readAll().split('\n'))
    if (!line.trimmed().isEmpty()) codes.push_back(line.split(';').first().trimmed().toStdString());
  std::vector<Grey> pages;
  for (const QString &f : files)
    if (!ReadPages(QFile::encodeName(f).constData(), pages)) {
      fprintf(stderr, "cannot read %s as pages\n", qPrintable(f));
      return 2;
    }

  const auto px = [dpi](double mm) { return int(mm / 25.4 * dpi + 0.5); };
  // A cell is judged with half a millimetre of its neighbours on each side:
  // a bar that strays out of its cell still counts, a neighbour's does not.
  const double marginMm = 0.5;
  size_t label = 0, read = 0, misread = 0, unread = 0;
  for (Grey &page : pages) {
    for (int r = 0; r < stock->rows && label < codes.size(); ++r)
      for (int c = 0; c < stock->columns && label < codes.size(); ++c, ++label) {
        const double left = stock->leftMm + c * (stock->cellWidthMm + stock->gapXMm) - marginMm;
        const double top = stock->topMm + r * (stock->cellHeightMm + stock->gapYMm) - marginMm;
        const int x0 = std::max(0, px(left)), y0 = std::max(0, px(top));
        const int x1 = std::min(page.width, px(left + stock->cellWidthMm + 2 * marginMm));
        const int y1 = std::min(page.height, px(top + stock->cellHeightMm + 2 * marginMm));
        std::vector<std::string> found;
        if (x1 > x0 && y1 > y0) {
          std::vector<unsigned char> cell(size_t(x1 - x0) * size_t(y1 - y0));
          for (int y = y0; y < y1; ++y)
            memcpy(&cell[size_t(y - y0) * size_t(x1 - x0)],
                   &page.pixels[size_t(y) * size_t(page.width) + size_t(x0)], size_t(x1 - x0));
          found = Scan(cell, x1 - x0, y1 - y0);
        }
        const std::string &want = codes[label];
        bool hit = false;
        // A UPC-A read is the EAN-13 of the same digits with a leading 0.
        for (const std::string &f : found) hit = hit || f == want || "0" + f == want;
        if (hit) {
          ++read;
        } else if (!found.empty()) {
          ++misread;
          fprintf(stderr, "misread: expected %s got %s\n", want.c_str(), found.front().c_str());
        } else {
          ++unread;
        }
      }
  }
  unread += codes.size() - std::min(codes.size(), label);  // labels on pages that never came
  printf("read %zu misread %zu unread %zu of %zu\n", read, misread, unread, codes.size());
  return 0;
}
