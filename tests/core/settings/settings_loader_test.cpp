/*
 * Tests SettingsLoader, which reads every setting from a SettingsStore and passes it to a
 * SettingsSink in a fixed order, and also tests flagAt and the helpers that build and split the
 * phone setting. RecordingSink turns each call into "what=value" text, so both order and values
 * can be compared. The StoreSettingsSink cases instead check what ends up in the store and in the
 * file. Each test gets its own folder named after the process id and the test name; the folder is
 * cleared before the test and removed after it.
 */
#include "core/settings/settings_loader.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/settings/phone_setting.h"
#include "core/settings/settings_store.h"
#include "core/settings/store_settings_sink.h"
#include "support/files.h"
#include "support/recording_logger.h"

namespace vantrell {
namespace {

namespace fs = std::filesystem;

// Records every call in order, as "what=value".
class RecordingSink : public SettingsSink {
  public:
    void loginUrl(const std::string& u) override { calls.push_back("loginurl=" + u); }
    void quoteProgram(int n, const std::string& p) override {
        calls.push_back("hqsoft" + std::to_string(n) + "=" + p);
    }
    void threshold(std::string_view k, const std::string& t) override {
        calls.push_back(std::string(k) + "=" + t);
    }
    void alarmSwitch(AlarmSwitch s, bool on) override {
        // Switches are recorded by their enum value; for example AlarmSwitch 2 ticked becomes
        // "alarm2=1".
        calls.push_back("alarm" + std::to_string(static_cast<int>(s)) + "=" + (on ? "1" : "0"));
    }
    void smsSwitch(SmsSwitch s, bool on) override {
        calls.push_back("sms" + std::to_string(static_cast<int>(s)) + "=" + (on ? "1" : "0"));
    }
    void smsSignature(const std::string& s) override { calls.push_back("smssign=" + s); }
    void phone(const std::string& v, const std::string& a, const std::string& b) override {
        calls.push_back("phone=" + v + "|" + a + "|" + b);
    }
    void calendarUrl(const std::string& u) override { calls.push_back("cjrl=" + u); }
    std::vector<std::string> calls;
};

class SettingsLoaderTest : public ::testing::Test {
  protected:
    // The process id and test name keep parallel runs apart, and remove_all clears anything left
    // by an earlier crash.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vantrell_loader_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "config.ini";
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Binary mode writes each "\n" byte unchanged.
    void writeIni(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }

    fs::path dir_, file_;
};

TEST_F(SettingsLoaderTest, LoadsInOrderWithDefaults) {
    // Keys missing here are filled from the store defaults. Both hqsoft entries default to empty.
    writeIni(
        "[config]\nloginurl=http://h:1/member/logon.jsp\nsetyujing=101101\nsetsms=0110\n"
        "phoneno=13800000001,13800000002,x\nsmssign=【签名】\n[web]\ncjrl=http://cal/\n");
    SettingsStore store(file_);
    RecordingSink sink;
    SettingsLoader(store).load(sink);
    // Each digit of 101101 becomes one alarm call, and each digit of 0110 one SMS call. The phone
    // call gets the whole phoneno string, then its part before the first comma, then everything
    // after that comma. The calendar URL from [web] comes last.
    const std::vector<std::string> expected = {
        "loginurl=http://h:1/member/logon.jsp",
        "hqsoft1=",
        "hqsoft2=",
        "dzbjingbao=5",
        "ipyujing=泰安",
        "meidianjiazhiyujing=1000",
        "chicangyujing=10",
        "kehuzijinyujing=10000",
        "churujinyujing=10000",
        "dazijinedu=20",
        "alarm0=1",
        "alarm1=0",
        "alarm2=1",
        "alarm3=1",
        "alarm4=0",
        "alarm5=1",
        "sms0=0",
        "sms1=1",
        "sms2=1",
        "sms3=0",
        "smssign=【签名】",
        "phone=13800000001,13800000002,x|13800000001|13800000002,x",
        "dazijinyujing=3",
        "cjrl=http://cal/",
    };
    EXPECT_EQ(sink.calls, expected);
}

TEST_F(SettingsLoaderTest, MalformedFlagStopsTheLoadAtThatBox) {
    struct Case {
        const char* name;
        const char* ini;
        const char* message;
        std::size_t callsApplied;  // calls made before the failing box
    };
    // 10 calls before the first alarm box; 16 before the first SMS box.
    const Case cases[] = {
        {"letter in setyujing", "[config]\nsetyujing=11a111\n", "'a' is not a valid integer value",
         12},
        {"short setyujing", "[config]\nsetyujing=111\n", "'' is not a valid integer value", 13},
        {"empty setsms", "[config]\nsetsms=\n", "'' is not a valid integer value", 16},
        {"sign in setsms", "[config]\nsetsms=1-11\n", "'-' is not a valid integer value", 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(c.ini);
        SettingsStore store(file_);
        RecordingSink sink;
        try {
            SettingsLoader(store).load(sink);
            ADD_FAILURE() << "no conversion error";
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(sink.calls.size(), c.callsApplied);
        // cjrl comes last, so no failed load may reach it; rfind with position 0 tests for the
        // prefix.
        for (const auto& call : sink.calls) EXPECT_NE(call.rfind("cjrl=", 0), 0u);
    }
}

// The SMS go to the numbers the phone edits show: none when the load stopped before them.
TEST_F(SettingsLoaderTest, PhoneInForceIsWhatTheEditsShow) {
    struct Case {
        const char* name;
        const char* ini;
        const char* phone;
    };
    // When a flag fails, the throw comes before the phone call, so the store's phone setting stays
    // empty even though the file holds phoneno. setsms=11 fails at SMS box 2.
    const Case cases[] = {
        {"well-formed flags", "[config]\nphoneno=13800000001\n", "13800000001"},
        {"malformed setyujing", "[config]\nsetyujing=1x1111\nphoneno=13800000001\n", ""},
        {"malformed setsms", "[config]\nsetsms=11\nphoneno=13800000001,13900000002\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeIni(c.ini);
        SettingsStore store(file_);
        testing::RecordingLogger logger;
        StoreSettingsSink sink(store, logger);
        try {
            SettingsLoader(store).load(sink);
        } catch (const ConversionError&) {
        }
        EXPECT_EQ(store.phoneSetting(), c.phone);
    }
}

TEST(FlagAt, AnyDigitButZeroTicks) {
    EXPECT_FALSE(flagAt("0", 0));
    EXPECT_TRUE(flagAt("1", 0));
    // Only the character at the given index is read: '9' in "29" ticks.
    EXPECT_TRUE(flagAt("29", 1));
    EXPECT_THROW(flagAt(" 1", 0), ConversionError);
    // Both a non-digit and an index past the end throw ConversionError.
    EXPECT_THROW(flagAt("1", 1), ConversionError);
}

TEST(PhoneSetting, ElevenCharacterRule) {
    struct Case {
        const char *first, *second, *expected;
    };
    // A number is kept only when it is exactly eleven characters, counted as UTF-8 characters.
    // Kept numbers are joined with a comma, so the default 110 alone gives an empty setting.
    const Case cases[] = {
        {"13800000001", "13800000002", "13800000001,13800000002"},
        {"13800000001", "1380000000", "13800000001"},  // 10 digits: dropped, no ","
        {"1380000000", "13800000002", "13800000002"},
        {"110", "", ""},
        {"", "", ""},
        {"一二三四五六七八九十一", "", "一二三四五六七八九十一"},  // characters, not bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildPhoneSetting(c.first, c.second), c.expected) << c.first << " " << c.second;
    // The split happens at the first comma only, and with no comma the second part is empty.
    EXPECT_EQ(splitPhoneSetting("110"), std::make_pair(std::string("110"), std::string()));
    EXPECT_EQ(splitPhoneSetting("a,b,c"), std::make_pair(std::string("a"), std::string("b,c")));
}

TEST_F(SettingsLoaderTest, HeadlessFirstStartCreatesTheFileWithDefaults) {
    SettingsStore store(file_);
    testing::RecordingLogger logger;
    StoreSettingsSink sink(store, logger);
    // On a first start the load writes the defaults back through the sink, creating the file.
    SettingsLoader(store).load(sink);
    const std::string text = testing::readFile(file_);
    for (const char* line : {"dzbjingbao=5", "ipyujing=泰安", "meidianjiazhiyujing=1000",
                             "chicangyujing=10", "kehuzijinyujing=10000", "churujinyujing=10000",
                             "dazijinedu=20", "dazijinyujing=3", "setyujing=111111", "setsms=1111"})
        EXPECT_NE(text.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << text;
    // phoneno is not written, yet phoneSetting still reports the default 110. The empty log shows
    // that no write failed.
    EXPECT_EQ(text.find("phoneno"), std::string::npos);
    EXPECT_EQ(store.phoneSetting(), "110");
    EXPECT_EQ(store.alarmFlags(), "111111");
    EXPECT_TRUE(logger.lines().empty());
}

TEST_F(SettingsLoaderTest, HeadlessLoadOfClearedSwitchesLeavesThemOff) {
    writeIni("[config]\nsetyujing=000100\nsetsms=0000\n");
    SettingsStore store(file_);
    testing::RecordingLogger logger;
    StoreSettingsSink sink(store, logger);
    SettingsLoader(store).load(sink);
    // Switches loaded as off stay off both in memory and in the file, rather than falling back to
    // the all-on default.
    EXPECT_EQ(store.alarmFlags(), "000100");
    EXPECT_EQ(store.smsFlags(), "0000");
    EXPECT_EQ(SettingsStore(file_).get("setyujing"), "000100");
}

}  // namespace
}  // namespace vantrell
