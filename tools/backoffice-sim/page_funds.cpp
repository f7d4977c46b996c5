/*
 * Renders the customer funds list page, with one table row per customer up to rows. Each row is
 * built from the customer record and the figures computed for it, then wrapped by ecTable and
 * pageFrame. Text columns go through titled, so the full value stays readable as a hover title
 * when the cell ellipsis cuts it. Money columns are padded the way the JSP output writes them.
 */
#include "page_html.h"
#include "pages.h"
#include "sim_figures.h"

namespace vantrell::sim {
namespace {

const std::string kLeft = "text-align:left; ";
const std::string kRight = "text-align:right; ";

// The text is escaped twice: once for the title attribute and once for the visible content. A name
// with quotes or angle brackets therefore cannot break the markup.
std::string titled(const std::string& text) {
    return "<div class=\"ellipsis\" title=\"" + htmlEscape(text) + "\">" + htmlEscape(text) +
           "</div>";
}

}  // namespace

std::string renderFunds(const SimState& s, int rows) {
    // f is read by the same index as s.customers, so it holds one entry per customer in the same
    // order.
    const auto f = customerFigures(s);
    std::string body;
    std::size_t shown = 0;
    // shown advances together with i, so it always equals i and only caps the row count at rows.
    for (std::size_t i = 0; i < s.customers.size() && shown < static_cast<std::size_t>(rows);
         ++i, ++shown) {
        const auto& c = s.customers[i];
        const auto& x = f[i];
        const std::vector<std::string> cells = {
            ecCell(kLeft, "4%", titled(c.org)),
            ecCell(kLeft, "5%", titled(c.broker)),
            ecCell(kLeft, "6%", titled(c.no)),
            ecCell(kLeft, "6%", titled(c.name)),
            ecCell(kRight, "6%", padded(money(c.opening))),
            ecCell(kRight, "6%", padded(money(c.fundio))),
            ecCell(kRight, "6%", padded(money(c.closedPl))),
            ecCell(kRight, "6%", padded(money(x.holdPl))),
            ecCell(kRight, "6%", padded(money(c.fee))),
            ecCell(kRight, "6%", padded(money(x.margin))),
            ecCell(kRight, "6%", padded(money(x.available))),
            ecCell(kRight, "6%", padded(money(c.frozenMargin))),
            ecCell(kRight, "6%", padded(money(c.frozenFee))),
            ecCell(kRight, "6%", padded(money(x.equity))),
            ecCell("text-align:right;", "4%", titled(x.risk)),
        };
        // i % 2 == 0 makes the first row, index 0, an odd row.
        body += ecRow(i % 2 == 0, "", cells);
    }
    const std::vector<std::string> headers = {"机构",       "居间人",     "客户代码", "客户名称",
                                              "期初资金",   "出入金",     "平仓盈亏", "浮动盈亏",
                                              "手续费",     "占用保证金", "可用资金", "冻结保证金",
                                              "冻结手续费", "当前权益",   "风险率"};
    // The record count is every customer, not just the rows shown, and the toolbar always says
    // page 1.
    return pageFrame("客户资金查询", ecTable("/member/query/queryCustomerFundSearch/list.action",
                                             headers, body, s.customers.size()));
}

}  // namespace vantrell::sim
