/*
 * Builds the customer-management HTML page of the simulated back office: one table row per
 * customer, up to rows rows. Cells are styled through the ec* helpers, and the money figures come
 * from customerFigures. The table is given the full customer count, so the total it reports can be
 * larger than the number of rows shown.
 */
#include "page_html.h"
#include "pages.h"
#include "sim_figures.h"

namespace vantrell::sim {
namespace {

// Inline style strings shared by the cells; the ellipsis style clips long text in its cell.
const std::string kEllipsis = "text-align:left;overflow:hidden;text-overflow:ellipsis";
const std::string kLeft = "text-align:left;";
const std::string kRight = "text-align:right;";
const std::string kCenter = "text-align:center;";

// The day before an activation, when the account was created and signed.
std::string createdBefore(const std::string& activated) {
    // Keeps the first ten characters of the activation time, which is its date part, and appends
    // 08:30:00. Example: "YYYY-MM-DD hh:mm:ss" becomes "YYYY-MM-DD 08:30:00".
    return activated.substr(0, 10) + " 08:30:00";
}

}  // namespace

std::string renderAccounts(const SimState& s, int rows) {
    const auto f = customerFigures(s);
    std::string body;
    std::size_t shown = 0;
    // shown and i rise together, so the loop stops at rows or at the end of the list. A rows of 0
    // shows nothing, while a negative rows becomes a huge size_t and shows every customer. f is
    // indexed by the same i, so customerFigures must give one entry per customer, in the same
    // order.
    for (std::size_t i = 0; i < s.customers.size() && shown < static_cast<std::size_t>(rows);
         ++i, ++shown) {
        const auto& c = s.customers[i];
        const std::vector<std::string> cells = {
            ecCell(kCenter, "2%",
                   "<input type=\"checkbox\" name=\"ids\" value=\"" + c.no +
                       "\" class=\"checkbox\"/>"),
            ecCell(kLeft, "6%", c.no),
            ecTitledCell(kEllipsis, "4%", c.name, htmlEscape(c.name)),
            ecTitledCell(kEllipsis, "5%", c.org, htmlEscape(c.org)),
            ecTitledCell(kEllipsis, "6%", c.broker, htmlEscape(c.broker)),
            ecCell(kCenter, "4%", "正常"),
            ecCell(kLeft, "5%", padded(createdBefore(c.activated))),
            ecCell(kLeft, "5%", padded(createdBefore(c.activated))),
            ecCell(kLeft, "5%", padded(c.activated)),
            ecCell(kLeft, "5%", "&nbsp;"),
            ecCell(kLeft, "5%", "&nbsp;"),
            ecCell(kRight, "5%", padded(moneyGrouped(f[i].available))),
            ecCell(kCenter, "4%", "身份证"),
            ecTitledCell(kEllipsis, "8%", c.name, htmlEscape(c.name)),
            ecCell(kLeft, "6%", "&nbsp;"),
            ecCell(kLeft, "6%", c.phone),
            ecCell(kLeft, "5%", "&nbsp;"),
            ecCell(kLeft, "4%", "271000"),
        };
        // Row shading alternates by even index, and recordKey carries the customer number.
        body += ecRow(i % 2 == 0, "recordKey=\"" + c.no + "\"", cells);
    }
    const std::vector<std::string> headers = {
        "",         "客户代码", "客户名称", "机构",     "居间人",   "状态",
        "创建时间", "签约时间", "激活时间", "冻结时间", "注销时间", "可用资金",
        "证件类型", "证件名称", "邮箱",     "电话",     "传真",     "邮编"};
    // The total passed here is the full customer count, not the number of rows shown.
    return pageFrame("客户管理", ecTable("/member/account/customer/customerList.action", headers,
                                         body, s.customers.size()));
}

}  // namespace vantrell::sim
