#pragma once
// The label printers the user has added (thermal printers spoken to in TSPL
// or ZPL II, see platform::LabelPrinterDevice), as they are kept in
// "qvu.ini": one key a printer in the section "labelprinters", its name the
// key, and in "falbes" the key "labelprinter" naming the one chosen. Keys of
// their own: nothing stored before means anything else now.
#include <QString>
#include <vector>

#include "platform/LabelCommands.h"

namespace platform {
class MemIniFile;
}

namespace labelprint {

inline const QString kLabelPrintersSection = QStringLiteral("labelprinters");
inline const QString kLabelPrinterKey = QStringLiteral("labelprinter");  // in "falbes"

// The resolutions a label printer may have.
inline constexpr int kLabelPrinterDpis[] = {203, 300, 600};

// "gap", "gap:3", "mark:4.5", "continuous" (sizes 0 to 25 mm; a gap is 2 mm
// and a mark 3 mm when not given); false when the text is none of these.
bool MediaFromText(const QString &text, platform::LabelPrinterProfile &profile);
// The media of a profile in that form ("gap:2", "mark:3", "continuous").
QString MediaText(const platform::LabelPrinterProfile &profile);

// A printer's value in the settings file: "tspl;203;8;4;gap:2;TARGET" (the
// connection last, as it may hold any character).
QString ProfileToSetting(const platform::LabelPrinterProfile &profile);
// False when the value is not such a text or holds values out of range.
bool ProfileFromSetting(const QString &name, const QString &text,
                        platform::LabelPrinterProfile &profile);

// Empty when the profile can be kept; otherwise what is wrong, in Chinese
// (a name that is empty or that the settings file cannot hold as a key, no
// connection, values out of range).
QString CheckProfile(const platform::LabelPrinterProfile &profile);

// The label printers kept in the settings, in the order they were added;
// values that cannot be read are left out.
std::vector<platform::LabelPrinterProfile> ReadLabelPrinters(const platform::MemIniFile &ini);
// Replaces the label printers kept in the settings with these.
void WriteLabelPrinters(platform::MemIniFile &ini,
                        const std::vector<platform::LabelPrinterProfile> &printers);

}  // namespace labelprint
