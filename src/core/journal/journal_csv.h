#pragma once

#include <string>
#include <vector>

#include "core/journal/journal_row.h"

namespace vantrell {

// The rows as CSV: UTF-8 with a byte-order mark (so a spreadsheet on a Chinese desktop reads
// it right), a header line of the column names, CRLF line ends, fields quoted when needed.
std::string journalCsv(const std::vector<JournalRow>& rows);

}  // namespace vantrell
