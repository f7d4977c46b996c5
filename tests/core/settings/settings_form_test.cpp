/*
 * Tests SettingsForm, which takes edits from a settings form and writes them through a
 * SettingsStore into config.ini in a fresh temporary folder. Failed writes go to a logger, and
 * each new value of dazijinedu is handed to a callback. stored() reads the file through a second
 * store, so the tests see only what reached the disk. The parameterised cases register an
 * onWritten listener and compare the "section/key: before -> after" lines it received against the
 * expected list.
 */
#include "core/settings/settings_form.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/case_name.h"
#include "support/recording_logger.h"
#include "support/temp_dir.h"

namespace vantrell {
namespace {

class SettingsFormTest : public ::testing::Test {
  protected:
    // Opens a new store on the file, so the result is what config.ini holds on disk and not the
    // in-memory state of store_.
    std::string stored(const char* key) {
        return SettingsStore(dir_.path() / "config.ini").get(key);
    }

    // Declared first because members are built in declaration order, and store_ and form_ are
    // built from this folder.
    testing::TempDir dir_{"vantrell-form"};
    SettingsStore store_{dir_.path() / "config.ini"};
    testing::RecordingLogger logger_;
    // Each level handed to the form's callback, kept in call order.
    std::vector<std::string> levels_;
    SettingsForm form_{store_, logger_,
                       [this](const std::string& level) { levels_.push_back(level); }};
};

TEST_F(SettingsFormTest, AnEditWritesItsKeyOnlyWhenItsTextChanges) {
    form_.thresholdEdited("chicangyujing", "12");
    EXPECT_EQ(stored("chicangyujing"), "12");
    // A value written by another store, behind the form's back.
    SettingsStore(dir_.path() / "config.ini").set("chicangyujing", "99");  // changed outside
    form_.thresholdEdited("chicangyujing", "12");  // same text: no change, nothing written
    EXPECT_EQ(stored("chicangyujing"), "99");
    // Empty text is still a change and is written as an empty value, not as the default.
    form_.thresholdEdited("chicangyujing", "");
    EXPECT_EQ(stored("chicangyujing"), "");
    // Only dazijinedu reaches the callback, so editing this key hands on no level.
    EXPECT_TRUE(levels_.empty());
}

TEST_F(SettingsFormTest, TheLargeFundsLevelIsWrittenAndHandedOnAtEachChange) {
    form_.thresholdEdited("dazijinedu", "30");
    // Same text again: no second "30" is handed on, so levels_ holds two entries, not three.
    form_.thresholdEdited("dazijinedu", "30");
    form_.thresholdEdited("dazijinedu", "5");
    EXPECT_EQ(stored("dazijinedu"), "5");
    EXPECT_EQ(levels_, (std::vector<std::string>{"30", "5"}));
}

TEST_F(SettingsFormTest, FlagStringsAreRewrittenWhenABoxChanges) {
    EXPECT_FALSE(store_.alarmOn(AlarmSwitch::HighLow));
    // With the switch already off there is no change, so config.ini is not even created.
    form_.alarmSwitched(AlarmSwitch::HighLow, false);  // already off: nothing written
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "config.ini"));
    form_.alarmSwitched(AlarmSwitch::Positions, true);
    // The flag string is built from the in-memory switches, not from the file default: only
    // Positions, at index 3, is on, giving 000100.
    EXPECT_EQ(stored("setyujing"), "000100");
    EXPECT_TRUE(store_.alarmOn(AlarmSwitch::Positions));
    form_.smsSwitched(SmsSwitch::PositionDetails, true);
    form_.smsSwitched(SmsSwitch::LargeFunds, true);
    // PositionDetails sits at index 0 and LargeFunds at index 3, so ticking both gives 1001.
    EXPECT_EQ(stored("setsms"), "1001");
    form_.smsSwitched(SmsSwitch::PositionDetails, false);
    EXPECT_EQ(stored("setsms"), "0001");
    EXPECT_FALSE(store_.smsOn(SmsSwitch::PositionDetails));
}

TEST_F(SettingsFormTest, ApplyingThePhoneWritesTheJoinedNumbersAndTheSignature) {
    // The two numbers are joined with a comma into phoneno, and the third argument is written as
    // smssign.
    form_.phoneApplied("13800000001", "13800000002", "【签名】");
    EXPECT_EQ(stored("phoneno"), "13800000001,13800000002");
    EXPECT_EQ(store_.phoneSetting(), "13800000001,13800000002");
    EXPECT_EQ(stored("smssign"), "【签名】");
    form_.quoteProgramChosen(2, "/opt/quotes/run");
    EXPECT_EQ(stored("hqsoft2"), "/opt/quotes/run");
}

TEST_F(SettingsFormTest, AFailedWriteIsLoggedAndTheSwitchStaysInForce) {
    // With the folder gone the save must fail; the test also needs the error not to escape
    // alarmSwitched.
    std::filesystem::remove_all(dir_.path());  // the folder of config.ini is gone
    form_.alarmSwitched(AlarmSwitch::HighLow, true);
    EXPECT_TRUE(store_.alarmOn(AlarmSwitch::HighLow));
    // Exactly one log line for the one failed write.
    EXPECT_EQ(logger_.lines().size(), 1u);
}

// What onWritten is told: each change of a key's value made through the form, none for a
// value that stays or is refused.
struct WrittenCase {
    const char* what;
    std::function<void(SettingsForm&)> act;
    std::vector<std::string> told;  // "section/key: before -> after"
};
void PrintTo(const WrittenCase& c, std::ostream* os) { *os << c.what; }

// The file does not exist, so each "before" comes from the store defaults: chicangyujing 10,
// setsms 1111, phoneno 110, an empty smssign and an empty loginurl.
const WrittenCase kWritten[] = {
    {"a threshold typed",
     [](SettingsForm& f) { f.thresholdEdited("chicangyujing", "12"); },
     {"config/chicangyujing: 10 -> 12"}},
    {"a threshold typed twice",
     [](SettingsForm& f) {
         f.thresholdEdited("chicangyujing", "12");
         // Each change reports the value it replaced, so the second line starts from 12.
         f.thresholdEdited("chicangyujing", "15");
     },
     {"config/chicangyujing: 10 -> 12", "config/chicangyujing: 12 -> 15"}},
    {"the text the file holds already",
     [](SettingsForm& f) {
         f.thresholdEdited("chicangyujing", "12");
         // The repeat reports nothing because the value stays 12.
         f.thresholdEdited("chicangyujing", "12");
     },
     {"config/chicangyujing: 10 -> 12"}},
    {"a value with a line break is refused",
     [](SettingsForm& f) { f.thresholdEdited("ipyujing", "北京\n上海"); },
     {}},
    {"a box ticked rewrites its flag string",
     [](SettingsForm& f) { f.smsSwitched(SmsSwitch::Transfers, true); },
     {"config/setsms: 1111 -> 0010"}},
    {"the phone applied",
     [](SettingsForm& f) { f.phoneApplied("13800000001", "", "【Brellmont】"); },
     {"config/phoneno: 110 -> 13800000001", "config/smssign:  -> 【Brellmont】"}},
    {"the interruption sound switched off",
     [](SettingsForm& f) { f.interruptionSoundSwitched(false); },
     {"health/sound: 1 -> 0"}},
    {"a key of another section",
     [](SettingsForm& f) { f.write("config", "loginurl", "http://bo.example/login"); },
     {"config/loginurl:  -> http://bo.example/login"}},
};

class SettingsFormWritten : public SettingsFormTest,
                            public ::testing::WithParamInterface<WrittenCase> {};

TEST_P(SettingsFormWritten, TellsEachChangedValue) {
    std::vector<std::string> told;
    form_.onWritten([&](std::string_view section, std::string_view key, const std::string& before,
                        const std::string& after) {
        told.push_back(std::string(section) + "/" + std::string(key) + ": " + before + " -> " +
                       after);
    });
    // Runs the case against the fixture's form while the listener is attached.
    GetParam().act(form_);
    EXPECT_EQ(told, GetParam().told);
}

// testing::NameByWhat names each instance after its what text.
INSTANTIATE_TEST_SUITE_P(Form, SettingsFormWritten, ::testing::ValuesIn(kWritten),
                         testing::NameByWhat{});

}  // namespace
}  // namespace vantrell
