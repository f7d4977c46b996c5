#include "core/journal/journal_csv.h"

#include <iterator>
#include <string_view>

namespace vantrell {
namespace {

// A spreadsheet runs a cell that starts with one of these as a formula; customer names and
// alarm texts come from the back office, so such a text cell is kept as text with a leading '.
bool startsLikeFormula(const std::string& v) {
    return !v.empty() && std::string_view("=+-@\t\r").find(v.front()) != std::string_view::npos;
}

void field(std::string& out, const std::string& v) {
    if (v.find_first_of(",\"\r\n") == std::string::npos) {
        out += v;
        return;
    }
    out += '"';
    for (const char c : v) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string journalCsv(const std::vector<JournalRow>& rows) {
    std::string out = "\xEF\xBB\xBF";
    out +=
        "id,at,last_at,count,kind,text,customer,sms,sms_result,acknowledged_at,"
        "acknowledged_by,station,webhook_result\r\n";
    for (const auto& r : rows) {
        const std::string fields[] = {std::to_string(r.id),
                                      r.at,
                                      r.lastAt,
                                      std::to_string(r.count),
                                      r.kind,
                                      r.text,
                                      r.customer,
                                      r.sms,
                                      r.smsResult,
                                      r.acknowledgedAt,
                                      r.acknowledgedBy,
                                      r.station,
                                      r.webhookResult};
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            if (i > 0) out += ',';
            const bool number = i == 0 || i == 3;  // id and count
            field(out, !number && startsLikeFormula(fields[i]) ? "'" + fields[i] : fields[i]);
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace vantrell
