#pragma once

#include <string_view>

namespace vantrell {

// True when an HTML text holds a form with a password input: a "<form" tag followed, before
// its "</form>", by an "<input" tag whose type attribute is "password". The form's name and
// the attributes' quoting (double, single, none) and letter case do not matter.
bool holdsPasswordForm(std::string_view html);

// The path of an address: what follows the host up to a "?" or "#"; "/" when none follows.
std::string_view urlPath(std::string_view url);

// True when the address is the back office's login page: its path's last part is "logon.jsp",
// or its path is `loginPath` (the path of the login address the monitor is set to; "/" and
// empty count for nothing).
bool isLoginAddress(std::string_view url, std::string_view loginPath);

// True when a poll of task `index` got the back office's login page instead of its data: the
// request ended at the login address (finalUrl, after redirects), or the answer `page` is not
// the task's data and holds a password form. A password word inside data (a customer's name,
// a table cell) leaves it data.
bool isLoginAnswer(int index, std::string_view page, std::string_view finalUrl,
                   std::string_view loginPath);

}  // namespace vantrell
