// The options of the command-line programs that read tables: --encoding and --delimiter.
#pragma once

#include <string>

#include "tables/Table.h"

namespace Cli {

// Reads --encoding (utf-8, cp932) into `encoding` or --delimiter (",", ";", "tab") into
// `delimiter`; false with a message for a value neither takes.
bool ReadTableOption(const std::string& name, const std::string& value, std::string& encoding, char& delimiter,
                     std::string& error);

// The reader's encoding for --encoding's value ("" to detect).
Tables::TEncoding EncodingOf(const std::string& encoding);

}  // namespace Cli
