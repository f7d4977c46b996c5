#pragma once

namespace vantrell::setting {

// The settings file's name, beside the program or in the user's configuration folder.
inline constexpr const char* kFileName = "config.ini";

// The sections and keys of config.ini. The texts are the file's own and never change: an old
// file must keep reading as it did. docs/glossary.md gives the meaning of the pinyin words.

// Sections: [config] holds every key below that has no section of its own; [web] the
// calendar address; [journal] the alarm journal; [webhook1]..[webhook9] one group chat each.
inline constexpr const char* kConfigSection = "config";
inline constexpr const char* kWebSection = "web";
inline constexpr const char* kJournalSection = "journal";
inline constexpr const char* kHealthSection = "health";
inline constexpr const char* kWebhookSectionPrefix = "webhook";  // followed by the number
inline constexpr const char* kEscalationSection = "escalation";
inline constexpr const char* kConsoleSection = "console";

// The eight threshold edits of the settings tab: alarm distances and levels.
inline constexpr const char* kHighLowAlarmDistance = "dzbjingbao";
// Points the price must move back past the high/low alarm's level before its episode ends.
inline constexpr const char* kHighLowHysteresis = "dzbhuiluo";
inline constexpr const char* kWatchedPlace = "ipyujing";
inline constexpr const char* kPointValueWarning = "meidianjiazhiyujing";
inline constexpr const char* kPositionWarning = "chicangyujing";
inline constexpr const char* kCustomerFundsWarning = "kehuzijinyujing";
inline constexpr const char* kTransferWarning = "churujinyujing";
inline constexpr const char* kLargeFundsLevel = "dazijinedu";
inline constexpr const char* kLargeFundsWarning = "dazijinyujing";

// The six alarm switches and the four SMS switches as flag strings ("1" on, "0" off).
inline constexpr const char* kAlarmFlags = "setyujing";
inline constexpr const char* kSmsFlags = "setsms";

// The SMS recipients ("first,second"), the signature, and the gateway's host and account.
inline constexpr const char* kPhoneNumbers = "phoneno";
inline constexpr const char* kSmsSignature = "smssign";
inline constexpr const char* kSmsHost = "smshost";
inline constexpr const char* kSmsAccountKey = "smscdkey";
inline constexpr const char* kSmsPassword = "smspassword";

// The back office's login address, the exempt address of its mobile logins, and the host of
// the IP-location service.
inline constexpr const char* kLoginUrl = "loginurl";
inline constexpr const char* kExemptIp = "mobileip";
inline constexpr const char* kIpLocationHost = "iphost";

// The two quote programs' paths.
inline constexpr const char* kQuoteProgram1 = "hqsoft1";
inline constexpr const char* kQuoteProgram2 = "hqsoft2";

// The installed version, the update manifest's address and the publisher's key.
inline constexpr const char* kVersion = "version";
inline constexpr const char* kUpdateUrl = "updateurl";
inline constexpr const char* kUpdateKey = "updatekey";

// [web]: the economic calendar's address.
inline constexpr const char* kCalendarUrl = "cjrl";

// [journal]: where the journal lives, how many days it keeps (of this station's rows, or with
// prune=all of every station's), and who and where records it.
inline constexpr const char* kJournalUrl = "url";
inline constexpr const char* kJournalKeepDays = "keepdays";
inline constexpr const char* kJournalPrune = "prune";
inline constexpr const char* kJournalPruneAll = "all";
inline constexpr const char* kJournalOperator = "operator";
inline constexpr const char* kJournalStation = "station";

// [webhookN]: the group chat's address, kind, signing secret, the alarm kinds it takes, who
// it mentions, and whether it is on ("1").
inline constexpr const char* kWebhookUrl = "url";
inline constexpr const char* kWebhookKind = "kind";
inline constexpr const char* kWebhookSecret = "secret";
inline constexpr const char* kWebhookAlarmKinds = "kinds";
inline constexpr const char* kWebhookMention = "mention";
inline constexpr const char* kWebhookOn = "on";

// [health]: when the monitor calls itself blind. Seconds a one-second task (or the journal)
// may fail before it is an interruption, seconds the quote's time may stand still inside the
// trading hours, seconds another station sharing the journal may stay silent; the trading
// hours; whether interruptions play their sound and send SMS ("1"/"0").
inline constexpr const char* kHealthBlindAfter = "blindafter";
inline constexpr const char* kHealthQuoteStale = "quotestale";
inline constexpr const char* kHealthStationSilent = "stationsilent";
inline constexpr const char* kHealthTradingHours = "tradinghours";
inline constexpr const char* kHealthSound = "sound";
inline constexpr const char* kHealthSms = "sms";

// [escalation]: the alarm kinds whose unacknowledged alarms are escalated; the minutes after
// which the group chat is told again, @-mentioning the mobile numbers of mention1; the
// minutes after which sms2 gets an SMS; whether it is on ("1").
inline constexpr const char* kEscalationKinds = "kinds";
inline constexpr const char* kEscalationAfter1 = "after1";
inline constexpr const char* kEscalationMention1 = "mention1";
inline constexpr const char* kEscalationAfter2 = "after2";
inline constexpr const char* kEscalationSms2 = "sms2";
inline constexpr const char* kEscalationOn = "on";

// [console]: the desk console's address ("host:port", empty: off); its certificate chain and
// key (PEM files: HTTPS only); the address messages link to; plain HTTP off loopback ("1").
inline constexpr const char* kConsoleListen = "listen";
inline constexpr const char* kConsoleCert = "cert";
inline constexpr const char* kConsoleKey = "key";
inline constexpr const char* kConsolePublicUrl = "publicurl";
inline constexpr const char* kConsoleInsecure = "insecure";

}  // namespace vantrell::setting
