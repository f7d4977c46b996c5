#include "core/journal/journal_csv.h"

#include <initializer_list>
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

// One line of fields; those at the `numbers` positions are kept as they are.
template <std::size_t N>
void line(std::string& out, const std::string (&fields)[N],
          std::initializer_list<std::size_t> numbers) {
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) out += ',';
        bool number = false;
        for (const std::size_t n : numbers) number = number || n == i;
        field(out, !number && startsLikeFormula(fields[i]) ? "'" + fields[i] : fields[i]);
    }
    out += "\r\n";
}

// The byte-order mark and the header line.
std::string start(const char* header) { return std::string("\xEF\xBB\xBF") + header + "\r\n"; }

}  // namespace

std::string journalCsv(const std::vector<JournalRow>& rows) {
    std::string out = start(
        "id,at,last_at,count,kind,text,customer,sms,sms_result,acknowledged_at,"
        "acknowledged_by,station,webhook_result,outcome,note");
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
                                      r.webhookResult,
                                      r.outcome,
                                      r.note};
        line(out, fields, {0, 3});  // id and count
    }
    return out;
}

std::string journalActionsCsv(const std::vector<AlarmAction>& actions) {
    std::string out = start("id,alarm_id,at,by,station,action,outcome,note");
    for (const auto& a : actions) {
        const std::string fields[] = {std::to_string(a.id),
                                      std::to_string(a.alarmId),
                                      a.at,
                                      a.by,
                                      a.station,
                                      a.action,
                                      a.outcome,
                                      a.note};
        line(out, fields, {0, 1});  // id and alarm_id
    }
    return out;
}

}  // namespace vantrell
