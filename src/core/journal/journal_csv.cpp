#include "core/journal/journal_csv.h"

#include <iterator>

namespace vantrell {
namespace {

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
            field(out, fields[i]);
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace vantrell
