#pragma once
// Two-dimensional codes (QR Code, Data Matrix) as a matrix of dark and light
// modules. The encoding is done by libzint; the program places the modules
// itself, like the bars of its own linear codes, so that each module lands
// on whole printer dots.
#include <QString>
#include <vector>

namespace barcode {

enum class Code2DType { QRCode, DataMatrix };

struct Code2DMatrix {
  int rows = 0;
  int columns = 0;
  std::vector<bool> dark;  // row by row, rows * columns
  // Light modules a reader needs around the symbol: 4 for QR Code, 1 for
  // Data Matrix (ISO/IEC 18004 and 16022).
  int quietZone = 0;
  // Why the text could not be encoded (too long for the largest symbol),
  // for the user; empty when it was.
  QString error;

  bool Dark(int row, int column) const { return dark[size_t(row) * columns + column]; }
  bool IsEmpty() const { return rows == 0 || columns == 0; }
};

// The text in the smallest symbol of that type that holds it (UTF-8; QR
// Code at error correction level M).
Code2DMatrix EncodeCode2D(Code2DType type, const QString &text);

// "QR" and "DM" as layouts store them; unknown names read as QR Code.
QString Code2DTypeName(Code2DType type);
Code2DType Code2DTypeFromName(const QString &name);

}  // namespace barcode
