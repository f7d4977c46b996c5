/*
 * Renders the quote page with one row per contract size in kContractSizes. All rows share the
 * state's single buy price, sell price, high, low and quote time. Each row's link calls the page's
 * detail script with that size.
 */
#include "page_html.h"
#include "pages.h"
#include "sim_figures.h"

namespace vantrell::sim {

std::string renderQuote(const SimState& s, int rows) {
    std::string body;
    int shown = 0;
    for (int size : kContractSizes) {
        // shown is checked before it is incremented, so the loop stops after rows rows have been
        // written; a rows of 0 or less writes none.
        if (shown++ >= rows) break;
        const std::vector<std::string> cells = {
            ecCell("text-align:left;", "15%", "现货白银" + std::to_string(size) + "kg"),
            ecCell("text-align:right;", "12%",
                   "<font color=\"#FF0000\">" + money(s.buyPrice()) + "</font>"),
            ecCell("text-align:right;", "12%",
                   "<font color=\"#008000\">" + money(s.price) + "</font>"),
            ecCell("text-align:right;", "13%", padded(money(s.high))),
            ecCell("text-align:right;", "13%", padded(money(s.low))),
            ecCell("text-align:center;", "20%", s.quoteTime),
            ecCell("text-align:center;", "15%",
                   "<a href=\"#\" onclick=\"return detail('" + std::to_string(size) +
                       "');\">查看</a>"),
        };
        // shown is already 1 for the first row, so the first row is odd.
        body += ecRow(shown % 2 == 1, "", cells);
    }
    const std::vector<std::string> headers = {"商品名称", "买价",     "卖价", "最高价",
                                              "最低价",   "报价时间", "操作"};
    return pageFrame("商品报价", ecTable("/member/tradeManage/offerBrand/list.action", headers,
                                         body, static_cast<std::size_t>(shown)));
}

}  // namespace vantrell::sim
