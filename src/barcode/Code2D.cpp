/*
 * Encodes a text as QR Code or Data Matrix through libzint and copies the result into a row-major
 * matrix of dark flags. Every outcome, including a refusal, returns a Code2DMatrix with its quiet
 * zone set, so callers test error or IsEmpty rather than catch exceptions. The two name functions
 * map the types to and from the short names layouts store.
 */
#include "barcode/Code2D.h"

#include <zint.h>

#include <memory>

namespace barcode {

namespace {
// Lets the unique_ptr free the libzint symbol on each return path below, including the failure
// returns.
struct SymbolDeleter {
  void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};
}  // namespace

Code2DMatrix EncodeCode2D(Code2DType type, const QString &text) {
  Code2DMatrix m;
  // Set before the early returns, so even a refused matrix reports the quiet zone of its type.
  m.quietZone = type == Code2DType::QRCode ? 4 : 1;
  if (text.isEmpty()) {
    m.error = QStringLiteral("二维码没有内容。");
    return m;
  }
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) {
    m.error = QStringLiteral("二维码无法生成：内存不足。");
    return m;
  }
  symbol->symbology = type == Code2DType::QRCode ? BARCODE_QRCODE : BARCODE_DATAMATRIX;
  symbol->input_mode = UNICODE_MODE;
  if (type == Code2DType::QRCode) symbol->option_1 = 2;  // error correction level M
  // DM_SQUARE limits libzint to square Data Matrix symbols.
  if (type == Code2DType::DataMatrix) symbol->option_3 = DM_SQUARE;
  const QByteArray utf8 = text.toUtf8();
  const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.data()),
                                 static_cast<int>(utf8.size()));
  // Return codes below ZINT_ERROR are warnings and still leave a usable symbol, so only errors are
  // refused.
  if (rc >= ZINT_ERROR) {
    // The message quotes at most the first 40 characters of the text.
    m.error =
        QStringLiteral("“%1”放不进%2：内容太长或含有不能编码的字符。")
            .arg(text.left(40), type == Code2DType::QRCode ? QStringLiteral("二维码")
                                                           : QStringLiteral("Data Matrix 码"));
    return m;
  }
  // For libzint, width is the number of modules across a row.
  m.rows = symbol->rows;
  m.columns = symbol->width;
  m.dark.resize(size_t(m.rows) * m.columns);
  // encoded_data holds each row as bits, the first module in the lowest bit.
  for (int r = 0; r < m.rows; ++r)
    for (int c = 0; c < m.columns; ++c)
      m.dark[size_t(r) * m.columns + c] = (symbol->encoded_data[r][c >> 3] >> (c & 7)) & 1;
  return m;
}

QString Code2DTypeName(Code2DType type) {
  return type == Code2DType::DataMatrix ? QStringLiteral("DM") : QStringLiteral("QR");
}

// Any name other than "DM" in any case, the empty one included, reads as QR Code.
Code2DType Code2DTypeFromName(const QString &name) {
  return name.compare(QLatin1String("DM"), Qt::CaseInsensitive) == 0 ? Code2DType::DataMatrix
                                                                     : Code2DType::QRCode;
}

}  // namespace barcode
