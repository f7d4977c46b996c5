/*
 * Builds the request each task polls the back office with, and joins its form lines into the
 * posted body. buildTaskRequest looks the task up in the catalogue and fills that task's URL and
 * lines from the scheme, host, session id and a local time; joinParams then glues the lines with
 * '&' and trims the ends. Lines are written already percent-escaped where the back office needs
 * it, because joinParams encodes nothing. Many lines pack several '&'-joined fields into one
 * string, which the join treats no differently from a single field.
 */
#include "core/collect/task_requests.h"

#include <initializer_list>

#include "core/collect/task_catalogue.h"

namespace vantrell {
namespace {

// Appends each view's bytes as they are, with no separator between parts.
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string r;
    for (const auto p : parts) r += p;
    return r;
}

// Lets callers mix std::string, literals and string_view: each part becomes a string_view, which
// only has to live until the list overload has copied it into the result.
template <typename... Parts>
std::string cat(const Parts&... parts) {
    return cat({std::string_view(parts)...});
}

}  // namespace

TaskRequest buildTaskRequest(int index, std::string_view scheme, std::string_view host,
                             std::string_view aid, const LocalDateTime& now) {
    const std::string base = cat(scheme, "://", host);
    // The rand field is the Unix second count of the local clock reading taken as UTC, so it
    // changes every second and differs from the real Unix time by the local offset.
    const std::string rand = std::to_string(unixSecondsAsUtc(now));
    const std::string today = formatDate(now);
    // Task 30 appends "-01" to month for the lower bound of clearDate and uses today as its upper
    // bound.
    const std::string month = formatMonth(now);
    TaskRequest r;
    const TaskInfo* task = findTask(index);
    // An unknown index returns the default request: empty URL, no lines and an empty loginPath,
    // though the strings above were still built.
    if (!task) return r;
    // The cases cover all nine catalogue tasks, so every row findTask can return gets a URL and
    // lines; there is no default branch.
    switch (task->task) {
        case Task::Online:
            r.url = cat(base, "/member/monitor/useronline!data.action");
            // Page 1 with pagesize 200 ordered by onlinetime; a line with nothing after '=' posts
            // that field empty.
            r.params = {
                cat("AUsessionId=", aid), "cstid=", "desc=1",
                "order=onlinetime",       "page=1", "pagesize=200",
                cat("rand=", rand),
            };
            break;
        case Task::PositionSummary:
            r.url = cat(base, "/member/monitor/customerhold!sum.action");
            // Only the session id and rand vary; cstid, dir and prd are posted empty.
            r.params = {
                cat("AUsessionId=", aid), "cstid=", "dir=", "prd=", cat("rand=", rand),
            };
            break;
        case Task::MemberExposure:
            r.url = cat(base, "/member/monitor/membertoucun!sum.action");
            // Page 1 with pagesize 200 ordered by memberno.
            r.params = {
                cat("AUsessionId=", aid), "desc=0",           "order=memberno", "page=1",
                "pagesize=200",           cat("rand=", rand),
            };
            break;
        case Task::PositionDetails:
            r.url = cat(base, "/member/monitor/customerhold!hold.action");
            r.params = {
                cat("AUsessionId=", aid), "cstid=", "desc=1",       "dir=",
                "order=holdtime",         "page=1", "pagesize=200", "prd=",
                cat("rand=", rand),
            };
            break;
        case Task::CustomerFunds:
            // sortName travels both in this URL's query and again in one of the body lines below.
            r.url = cat(
                base,
                "/member/query/queryCustomerFundSearch/list.action?sortName=primary.customerNo");
            // joinParams puts '&' between lines, so each line here must start and end with a whole
            // field and carry no '&' of its own at either end; the session id is spliced into the
            // middle of the fifth line. ec_totalpages=4 and ec_totalrows=60 are fixed texts posted
            // on every poll.
            r.params = {
                "ec_i=ec&eti=&eti_p=&ec_efn=&ec_ev=&ec_crd=1000&ec_f_a=&ec_p=1&"
                "ec_s_organizationname%5Blike%5D=&ec_s_brokeragename%5Blike%5D=&"
                "ec_s_customerNo%5Blike%5D=",
                "ec_s_customerName%5Blike%5D=&ec_s_beginningcaptical%5B%3D%5D%5Bdouble%5D=&"
                "ec_s_runtimefundio%5B%3D%5D%5Bdouble%5D=&"
                "ec_s_runtimeclosepl%5B%3D%5D%5Bdouble%5D=",
                "ec_s_floatingloss%5B%3D%5D%5Bdouble%5D=&ec_s_runtimefee%5B%3D%5D%5Bdouble%5D=&"
                "ec_s_margin%5B%3D%5D%5Bdouble%5D=&ec_s_livemargin%5B%3D%5D%5Bdouble%5D=",
                "ec_s_frozenmargin%5B%3D%5D%5Bdouble%5D=&ec_s_frozenfee%5B%3D%5D%5Bdouble%5D=&"
                "ec_s_presentcaptical%5B%3D%5D%5Bdouble%5D=&gnnt_customerNo%5Blike%5D=",
                cat("gnnt_isRelated=&gnnt_selectIds=&gnnt_customerName%5Blike%5D=&AUsessionId=",
                    aid, "&gnnt_memberIds="),
                "gnnt_organizationIds=&gnnt_brokerageIds=&gnnt_managerIds=&"
                "sortName=primary.customerNo&ec_totalpages=4&ec_totalrows=60&"
                "ec_f_organizationname%5Blike%5D=",
                "ec_f_brokeragename%5Blike%5D=&ec_f_customerNo%5Blike%5D=&"
                "ec_f_customerName%5Blike%5D=&ec_f_beginningcaptical%5B%3D%5D%5Bdouble%5D=&"
                "ec_f_runtimefundio%5B%3D%5D%5Bdouble%5D=",
                "ec_f_runtimeclosepl%5B%3D%5D%5Bdouble%5D=&"
                "ec_f_floatingloss%5B%3D%5D%5Bdouble%5D=&ec_f_runtimefee%5B%3D%5D%5Bdouble%5D=&"
                "ec_f_margin%5B%3D%5D%5Bdouble%5D=&ec_f_livemargin%5B%3D%5D%5Bdouble%5D=",
                "ec_f_frozenmargin%5B%3D%5D%5Bdouble%5D=&ec_f_frozenfee%5B%3D%5D%5Bdouble%5D=&"
                "ec_f_presentcaptical%5B%3D%5D%5Bdouble%5D=&ec_pg=1&ec_rd=1000&"
                "findAjaxZoneAtClient=false",
            };
            break;
        case Task::Accounts:
            r.url = cat(base, "/member/account/customer/customerList.action");
            // The one filter with a value is gnnt_customerStatus.status, set to N on every poll;
            // ec_totalpages=4 and ec_totalrows=47 are fixed texts, and the session id closes the
            // fifth line.
            r.params = {
                "ec_i=ec&eti=&eti_p=&ec_efn=&ec_ev=&ec_crd=1000&ec_f_a=&ec_p=1&"
                "ec_s_primary.customerNo%5Blike%5D=&ec_s_primary.name%5BLike%5D=",
                "ec_s_primary.organizationName%5Blike%5D=&ec_s_primary.brokerageName%5Blike%5D=&"
                "ec_s_customerStatus.status%5B%3D%5D=&ec_s_primary.createTime%5B%3D%5D%5BDate%5D=",
                "ec_s_primary.signTime%5B%3D%5D%5BDate%5D=&"
                "ec_s_primary.activateTime%5B%3D%5D%5BDate%5D=&"
                "ec_s_primary.freezeTime%5B%3D%5D%5BDate%5D=&"
                "ec_s_primary.demiseTime%5B%3D%5D%5BDate%5D=",
                "ec_s_primary.useFunds%5B%3D%5D%5Bbigdecimal%5D=&"
                "ec_s_primary.papersType%5B%3D%5D%5Bint%5D=&ec_s_primary.papersName%5Blike%5D=&"
                "ec_s_primary.email%5Blike%5D=&ec_s_primary.phone%5Blike%5D=",
                cat("ec_s_primary.fax%5Blike%5D=&ec_s_primary.postCode%5Blike%5D=&"
                    "gnnt_isRelated=&gnnt_selectIds=&gnnt_primary.name%5Blike%5D=&AUsessionId=",
                    aid),
                "gnnt_memberIds=&gnnt_customerStatus.status%5B%3D%5D=N&gnnt_organizationIds=&"
                "gnnt_brokerageIds=&gnnt_managerIds=&gnnt_primary.customerNo%5Blike%5D=&"
                "ec_totalpages=4&ec_totalrows=47",
                "ec_f_primary.customerNo%5Blike%5D=&ec_f_primary.name%5BLike%5D=&"
                "ec_f_primary.organizationName%5Blike%5D=&ec_f_primary.brokerageName%5Blike%5D=&"
                "ec_f_customerStatus.status%5B%3D%5D=",
                "ec_f_primary.useFunds%5B%3D%5D%5Bbigdecimal%5D=&"
                "ec_f_primary.papersType%5B%3D%5D%5Bint%5D=&ec_f_primary.papersName%5Blike%5D=&"
                "ec_pg=1&ec_rd=1000&findAjaxZoneAtClient=false",
            };
            break;
        case Task::Quote:
            r.url = cat(base, "/member/tradeManage/offerBrand/list.action");
            // One field per line, posted in the order written.
            r.params = {
                cat("AUsessionId=", aid),
                "ec_crd=15",
                "ec_efn=",
                "ec_ev=",
                "ec_f__1=",
                "ec_f__2=",
                "ec_f_a=",
                "ec_f_commodity.name%5Blike%5D=",
                "ec_f_createTime%5B%3D%5D%5Bdate%5D=",
                "ec_f_curPrice%5B%3D%5D%5Bbigdecimal%5D=",
                "ec_f_highPrice%5B%3D%5D%5Bbigdecimal%5D=",
                "ec_f_lowPrice%5B%3D%5D%5Bbigdecimal%5D=",
                "ec_s__1=",
                "ec_s__2=",
                "ec_s_commodity.name%5Blike%5D=",
                "ec_s_createTime%5B%3D%5D%5Bdate%5D=",
                "ec_s_curPrice%5B%3D%5D%5Bbigdecimal%5D=",
                "ec_s_highPrice%5B%3D%5D%5Bbigdecimal%5D=",
                "ec_s_lowPrice%5B%3D%5D%5Bbigdecimal%5D=",
                "ec_totalpages=1",
                "ec_totalrows=",
                "eti=",
                "eti_p=",
                "ec_i=ec",
                "ec_p=1",
                "ec_pg=1",
                "ec_rd=15",
                "findAjaxZoneAtClient=false",
            };
            break;
        case Task::Transfers:
            // The session id goes both into this list.jsp URL's query and into the first body
            // line.
            r.url = cat(base, "/member/bankInterface/moneyInfo/list.jsp?AUsessionId=", aid);
            // Both s_time and e_time are today's date from formatDate(now); page 1 with pageSize
            // 15.
            r.params = {
                cat("AUsessionId=", aid), "accountName=", "bankID=",
                "capitalStatus=",         "capitalType=", "contact=",
                cat("e_time=", today),    "launcher=",    "pageIndex=1",
                "pageJumpIdx=1",          "pageSize=15",  cat("s_time=", today),
                "submitFlag=do",          "thispage=",    "trader=",
            };
            break;
        case Task::MonthlyFunds:
            r.url = cat(base, "/member/report/customerFunds/customerFundsReportQuery.action");
            // The session id sits in the middle of the first clearDate line, followed there by
            // gnnt_memberIds; ec_totalpages=99 and ec_totalrows=1482 are fixed texts posted as
            // they are.
            r.params = {
                "ec_i=ec&eti=&eti_p=&ec_efn=&ec_ev=&ec_crd=1000&ec_f_a=&ec_p=1&"
                "ec_s_clearDate%5B%3D%5D%5Bdate%5D=&ec_s_organizationName%5B%3D%5D%5BString%5D=",
                "ec_s_primary.brokerName%5B%3D%5D%5BString%5D=&"
                "ec_s_customerNo%5B%3D%5D%5BString%5D=&ec_s_customerName%5Blike%5D=",
                "ec_s_begincapital%5B%3D%5D%5Bdouble%5D=&ec_s_fundio%5B%3D%5D%5Bdouble%5D=&"
                "ec_s_closepl%5B%3D%5D%5Bdouble%5D=&ec_s_holdpl%5B%3D%5D%5Bdouble%5D=",
                "ec_s_plsum%5B%3D%5D%5Bdouble%5D=&ec_s_mktfee%5B%3D%5D%5Bdouble%5D=&"
                "ec_s_memberfee%5B%3D%5D%5Bdouble%5D=&ec_s_customerfee%5B%3D%5D%5Bdouble%5D=",
                "ec_s_delayfee%5B%3D%5D%5Bdouble%5D=&ec_s_mktdelayfee%5B%3D%5D%5Bdouble%5D=&"
                "ec_s_memberdelayfee%5B%3D%5D%5Bdouble%5D=",
                "ec_s_margin%5B%3D%5D%5Bdouble%5D=&ec_s_endcapital%5B%3D%5D%5Bdouble%5D=&"
                "gnnt_isRelated=&gnnt_customerno%5Blike%5D=&gnnt_selectIds=",
                cat("gnnt_primary.clearDate%5B%3E%3D%5D%5Bdate%5D=", month, "-01&AUsessionId=", aid,
                    "&gnnt_memberIds="),
                cat("gnnt_primary.clearDate%5B%3C%3D%5D%5Bdate%5D=", today,
                    "&gnnt_organizationIds=&gnnt_brokerageIds=&gnnt_managerIds=&"
                    "gnnt_primary.customerName%5Blike%5D="),
                "ec_totalpages=99&ec_totalrows=1482&ec_f_clearDate%5B%3D%5D%5Bdate%5D=&"
                "ec_f_organizationName%5B%3D%5D%5BString%5D=&"
                "ec_f_primary.brokerName%5B%3D%5D%5BString%5D=",
                "ec_f_customerNo%5B%3D%5D%5BString%5D=&ec_f_customerName%5Blike%5D=&"
                "ec_f_begincapital%5B%3D%5D%5Bdouble%5D=&ec_f_fundio%5B%3D%5D%5Bdouble%5D=",
                "ec_f_closepl%5B%3D%5D%5Bdouble%5D=&ec_f_holdpl%5B%3D%5D%5Bdouble%5D=&"
                "ec_f_plsum%5B%3D%5D%5Bdouble%5D=&ec_f_mktfee%5B%3D%5D%5Bdouble%5D=",
                "ec_f_memberfee%5B%3D%5D%5Bdouble%5D=&ec_f_customerfee%5B%3D%5D%5Bdouble%5D=&"
                "ec_f_delayfee%5B%3D%5D%5Bdouble%5D=&ec_f_mktdelayfee%5B%3D%5D%5Bdouble%5D=",
                "ec_f_memberdelayfee%5B%3D%5D%5Bdouble%5D=&ec_f_margin%5B%3D%5D%5Bdouble%5D=&"
                "ec_f_endcapital%5B%3D%5D%5Bdouble%5D=&ec_pg=1&ec_rd=1000&"
                "findAjaxZoneAtClient=false",
            };
            break;
    }
    // No branch sets loginPath, so it stays empty here for every task.
    return r;
}

// Example: {"a=1", "b= "} joins to "a=1&b= " and the trim gives "a=1&b=".
std::string joinParams(const std::vector<std::string>& params) {
    std::string body;
    // An empty vector gives an empty body, while an empty line still adds its '&': {"a", "", "b"}
    // gives "a&&b".
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (i > 0) body += '&';
        body += params[i];
    }
    // Bytes up to 32, the control characters and the space, count as blank; the unsigned cast
    // keeps bytes of 128 and above, as in UTF-8 or GB18030 text, from turning negative and being
    // cut as blank.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t b = 0;
    std::size_t e = body.size();
    while (b < e && blank(body[b])) ++b;
    while (e > b && blank(body[e - 1])) --e;
    return body.substr(b, e - b);
}

}  // namespace vantrell
