/*
 * Builds the daily customer funds report. reportRows makes up the rows for each cleared day in a
 * range, and renderReport lays the first of them into the back office table. The figures are not
 * read from trades. Each is drawn from a random generator seeded by a hash of customer number, day
 * and state seed, so the same state and range give the same report every time.
 */
#include <algorithm>

#include "page_html.h"
#include "pages.h"
#include "sim_clock.h"
#include "sim_figures.h"
#include "sim_model.h"
#include "sim_random.h"

namespace vantrell::sim {

std::vector<ReportRow> reportRows(const SimState& s, const std::string& from, const std::string& to,
                                  const std::string& today) {
    std::vector<ReportRow> rows;
    LocalDateTime day;
    // A from date that does not parse gives an empty report instead of an error.
    try {
        day = parseDateTime(from);
    } catch (const std::invalid_argument&) {
        return rows;
    }
    // Days are cleared at the end of the day: the report stops before today.
    for (int guard = 0; guard < 400; ++guard, day = addSeconds(day, 86400)) {
        const std::string date = formatDate(day);
        // Dates compare as yyyy-mm-dd strings, whose text order is date order. The loop ends after
        // to or at today, whichever comes first.
        if (date > to || date >= today) break;
        for (std::size_t c = 0; c < s.customers.size(); ++c) {
            const auto& cu = s.customers[c];
            // A customer appears only from the day of activation (the first 10 characters of
            // activated) and only with a positive opening balance.
            if (cu.activated.substr(0, 10) > date || cu.opening <= 0) continue;
            const std::uint64_t h = stableHash(cu.no + date, s.seed);
            // Only hash values with h % 10 below 4 get a row, about four customer-days in ten.
            if (h % 10 >= 4) continue;
            // The draws below come in a fixed order from a generator seeded by h. Reordering or
            // adding a draw changes every later figure of the row.
            SimRandom r(h);
            ReportRow row;
            row.date = date;
            row.customer = c;
            row.begin = round2(cu.opening * r.uniform(0.8, 1.2));
            row.fundio = r.chance(0.2) ? round2(r.range(-50, 100) * 100.0) : 0;
            row.closePl = round2(r.uniform(-4000, 4000));
            row.holdPl = round2(r.uniform(-2000, 2000));
            row.plSum = round2(row.closePl + row.holdPl);
            row.mktFee = round2(r.uniform(5, 200));
            row.memberFee = round2(r.uniform(5, 300));
            row.customerFee = round2(row.mktFee + row.memberFee);
            // The margin is drawn between zero and half the begin balance.
            row.margin = round2(r.uniform(0, row.begin * 0.5));
            // The end balance is begin plus transfers plus P/L minus customer fee; for example,
            // 10000 + 100 + 500 - 60 = 10540.
            row.end = round2(row.begin + row.fundio + row.plSum - row.customerFee);
            rows.push_back(row);
        }
    }
    return rows;
}

std::string renderReport(const SimState& s, const std::string& from, const std::string& to,
                         const std::string& today, int rows) {
    const auto all = reportRows(s, from, to, today);
    const std::string right = "text-align:right;";
    std::string body;
    // A negative rows shows no rows, while the toolbar still counts every row of the range.
    const std::size_t n = std::min(all.size(), static_cast<std::size_t>(std::max(rows, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        const auto& r = all[i];
        const auto& c = s.customers[r.customer];
        // The three deferral fee columns are always 0.00. Org, broker and name go through
        // htmlEscape; the date and customer number do not.
        const std::vector<std::string> cells = {
            ecCell("text-align:center;", "6%", r.date),
            ecCell("text-align:left;", "6%", htmlEscape(c.org)),
            ecCell("text-align:left;", "6%", htmlEscape(c.broker)),
            ecCell("text-align:left;", "6%", c.no),
            ecCell("text-align:left;", "6%", htmlEscape(c.name)),
            ecCell(right, "6%", padded(money(r.begin))),
            ecCell(right, "6%", padded(money(r.fundio))),
            ecCell(right, "6%", padded(money(r.closePl))),
            ecCell(right, "6%", padded(money(r.holdPl))),
            ecCell(right, "5%", padded(money(r.plSum))),
            ecCell(right, "4%", padded(money(r.mktFee))),
            ecCell(right, "4%", padded(money(r.memberFee))),
            ecCell(right, "5%", padded(money(r.customerFee))),
            ecCell(right, "4%", padded("0.00")),
            ecCell(right, "4%", padded("0.00")),
            ecCell(right, "4%", padded("0.00")),
            ecCell(right, "6%", padded(money(r.margin))),
            ecCell(right, "6%", padded(money(r.end))),
        };
        body += ecRow(i % 2 == 0, "", cells);
    }
    const std::vector<std::string> headers = {
        "结算日期",   "机构",     "居间人",     "客户代码",   "客户名称",   "期初资金",
        "出入金",     "平仓盈亏", "持仓盈亏",   "盈亏合计",   "市场手续费", "会员手续费",
        "客户手续费", "延期费",   "市场延期费", "会员延期费", "占用保证金", "期末资金"};
    return pageFrame("客户资金报表",
                     ecTable("/member/report/customerFunds/customerFundsReportQuery.action",
                             headers, body, all.size()));
}

}  // namespace vantrell::sim
