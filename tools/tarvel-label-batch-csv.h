#pragma once
// Records from a CSV file (the format "导入…" reads) turned into label
// descriptors as the record grid prints them.
#include <QString>
#include <QStringList>
#include <vector>

struct CsvLabel {
  int line;  // file line of the record
  QString descriptor;
};

// Reads the file; every record selected by the "打印" column (all of them when
// the file has none) gives its descriptor, repeated by "打印数量" when above 0,
// once otherwise. False with the errors (each naming its line) when any row is
// refused, when no record is selected, or when the labels would be more than
// maxLabels: then nothing is to be printed. Reading stops at the cap.
// warnings receives what is printed all the same (barcodes that look cut
// short by a spreadsheet).
bool ReadCsvLabels(const QString &path, int maxLabels, std::vector<CsvLabel> &out,
                   QStringList &errors, QStringList &warnings);
