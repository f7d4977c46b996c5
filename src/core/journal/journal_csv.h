#pragma once

#include <string>
#include <vector>

#include "core/journal/alarm_action.h"
#include "core/journal/journal_row.h"

namespace vantrell {

// The rows as CSV: UTF-8 with a byte-order mark (so a spreadsheet on a Chinese desktop reads
// it right), a header line of the column names, CRLF line ends, fields quoted when needed.
std::string journalCsv(const std::vector<JournalRow>& rows);

// The actions on the alarms (their history) as CSV, in the same form.
std::string journalActionsCsv(const std::vector<AlarmAction>& actions);

}  // namespace vantrell
