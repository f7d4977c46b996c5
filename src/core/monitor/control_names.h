#pragma once

namespace vantrell::control {

// Object names of the controls that more than one file refers to: the window builds them,
// the model, the processors and the headless snapshot address them by these names.

// The settings tab "设置" and the login bar.
inline constexpr const char* kHighLowAlarmEdit = "Edit_dzbbaojing";
inline constexpr const char* kIpWarningEdit = "Edit_ipyujing";
inline constexpr const char* kPointValueWarningEdit = "Edit_meidianjiazhiyujing";
inline constexpr const char* kPositionWarningEdit = "Edit_chicangyujing";
inline constexpr const char* kCustomerFundsWarningEdit = "Edit_kehuzijinyujing";
inline constexpr const char* kTransferWarningEdit = "Edit_churujinyujing";
inline constexpr const char* kLargeFundsLevelEdit = "Edit_dazijinedujiankong";
inline constexpr const char* kLargeFundsWarningEdit = "Edit_dazijinyujing";
inline constexpr const char* kHighLowAlarmBox = "CheckBox_dzbbaojing";
inline constexpr const char* kIpWarningBox = "CheckBox_ipyujing";
inline constexpr const char* kPointValueWarningBox = "CheckBox_meidianjiazhiyujing";
inline constexpr const char* kPositionWarningBox = "CheckBox_chicangyujing";
inline constexpr const char* kCustomerFundsWarningBox = "CheckBox_kehuzijinyujing";
inline constexpr const char* kTransferWarningBox = "CheckBox_churujinyujing";
inline constexpr const char* kPositionDetailsSmsBox = "CheckBox_sms_chicangmingxi";
inline constexpr const char* kPointValueSmsBox = "CheckBox_sms_meidianjiazhi";
inline constexpr const char* kTransferSmsBox = "CheckBox_sms_churujin";
inline constexpr const char* kLargeFundsSmsBox = "CheckBox_sms_dazijin";
// The sound switch of the monitor's interruptions ("监控中断").
inline constexpr const char* kInterruptionSoundBox = "CheckBox_zhongduan";
inline constexpr const char* kPhone1Edit = "Edit_phoneno1";
inline constexpr const char* kPhone2Edit = "Edit_phoneno2";
inline constexpr const char* kSmsSignatureEdit = "Edit_smssign";
inline constexpr const char* kQuoteProgram1Edit = "Edit_hqsoft1";
inline constexpr const char* kQuoteProgram2Edit = "Edit_hqsoft2";
inline constexpr const char* kLoginUrlEdit = "Edit_loginurl";
inline constexpr const char* kStartButton = "Button1";
inline constexpr const char* kChooseQuoteProgram1Button = "Button4";
inline constexpr const char* kApplyPhoneButton = "Button5";
inline constexpr const char* kWebhooksButton = "Button_webhooks";
inline constexpr const char* kChooseQuoteProgram2Button = "Button6";
inline constexpr const char* kEmbedQuoteProgram1Button = "Button7";
inline constexpr const char* kEmbedQuoteProgram2Button = "Button8";
inline constexpr const char* kApplyLoginUrlButton = "Button9";
// "导出会话…" of the login address bar.
inline constexpr const char* kExportSessionButton = "Button_exportsession";
// "配置文件:" and the config.ini in use, under the settings.
inline constexpr const char* kConfigFileLabel = "Label_configfile";

// The window.
inline constexpr const char* kPages = "PageControl1";
inline constexpr const char* kLogMemo = "Memo1";
inline constexpr const char* kLoginBrowser = "weblogin";
inline constexpr const char* kCalendarBrowser = "webcjrl";
inline constexpr const char* kQuoteSplitter = "RzSplitter1";
inline constexpr const char* kQuoteProgram1Panel = "Panel_hqsoft1";
inline constexpr const char* kQuoteProgram2Panel = "Panel_hqsoft2";

// The list views.
inline constexpr const char* kPositionSummaryList = "ListView_chicanghuizong";
inline constexpr const char* kPositionDetailsList = "ListView_chicangmingxi";
inline constexpr const char* kOnlineList = "ListView_zaixianjiankong";
inline constexpr const char* kCustomerFundsList = "ListView_kehuzijinchaxun";
inline constexpr const char* kTransfersList = "ListView_kehuchurujin";
inline constexpr const char* kAccountsList = "ListView_kehuweihu";

// The figures of the monitoring page are in core/monitor/figures.h.

}  // namespace vantrell::control
