/*
 * Checks the table options' values as text and stores them, then turns the stored encoding name
 * into the table reader's enum.
 */
#include "cli/TableOptions.h"

namespace Cli {

bool ReadTableOption(const std::string& name, const std::string& value, std::string& encoding, char& delimiter,
                     std::string& error) {
    if (name == "--encoding") {
        if (value != "utf-8" && value != "cp932") {
            error = "--encoding must be utf-8 or cp932, not \"" + value + "\"";
            return false;
        }
        encoding = value;
        return true;
    }
    // Any name but --encoding is taken as --delimiter, so the caller must filter names first.
    if (value != "," && value != ";" && value != "tab") {
        error = "--delimiter must be , or ; or tab, not \"" + value + "\"";
        return false;
    }
    // The check above leaves one-character values here besides "tab", so ";" gives ';'.
    delimiter = value == "tab" ? '\t' : value[0];
    return true;
}

Tables::TEncoding EncodingOf(const std::string& encoding) {
    // Unknown text falls through to Detect without an error.
    return encoding == "utf-8"   ? Tables::TEncoding::Utf8
           : encoding == "cp932" ? Tables::TEncoding::Cp932
                                 : Tables::TEncoding::Detect;
}

}  // namespace Cli
