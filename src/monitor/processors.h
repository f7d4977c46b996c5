#pragma once

// Every processor of the handed-over results, for the result handler's dispatch table.
#include "monitor/proc_accounts.h"
#include "monitor/proc_customer_funds.h"
#include "monitor/proc_month_history.h"
#include "monitor/proc_online.h"
#include "monitor/proc_position_details.h"
#include "monitor/proc_position_summary.h"
#include "monitor/proc_transfers.h"
#include "monitor/quote_display.h"
