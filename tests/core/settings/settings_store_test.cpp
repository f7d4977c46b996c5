#include "core/settings/settings_store.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/base/text_codec.h"
#include "support/case_name.h"
#include "support/file_access.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace vantrell {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vantrell_settings_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "config.ini";
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string fileBytes() const { return testing::readFile(file_); }
    void writeBytes(const std::string& bytes) const {
        std::ofstream(file_, std::ios::binary) << bytes;
    }
    // The names in the folder, sorted, separated by spaces.
    std::string folderNames() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
        std::string out;
        for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
        return out;
    }
    // A folder where the save lock must be blocks every save.
    fs::path saveBlocker() const { return dir_ / "config.ini.lock"; }

    fs::path dir_, file_;
};

TEST_F(SettingsStoreTest, MissingFileReadsDefaultsAndIsNotCreated) {
    SettingsStore store(file_);
    EXPECT_EQ(store.get("dzbjingbao"), "5");
    EXPECT_EQ(store.get("ipyujing"), "泰安");
    EXPECT_EQ(store.get("setyujing"), "111111");
    EXPECT_EQ(store.get("phoneno"), "110");
    EXPECT_EQ(store.get("loginurl"), "");
    EXPECT_EQ(store.get("web", "cjrl"), SettingsStore::defaultValue("web", "cjrl"));
    EXPECT_FALSE(fs::exists(file_));
}

// A fresh installation's "财经日历" opens a public page, not one only the simulator serves.
TEST_F(SettingsStoreTest, CalendarDefaultIsAPublicPage) {
    const std::string url = SettingsStore(file_).get("web", "cjrl");
    EXPECT_TRUE(url.starts_with("https://")) << url;
    for (const char* local : {"127.0.0.1", "localhost", "[::1]"})
        EXPECT_EQ(url.find(local), std::string::npos) << url;
}

TEST_F(SettingsStoreTest, WritesSurviveReopenAndKeepOtherKeys) {
    {
        SettingsStore store(file_);
        store.set("ipyujing", "济南");
        store.set("chicangyujing", "25");
        store.set("web", "cjrl", "http://cal.example/");
        store.set("chicangyujing", "30");
        store.set("smssign", "");
    }
    SettingsStore store(file_);
    EXPECT_EQ(store.get("ipyujing"), "济南");
    EXPECT_EQ(store.get("chicangyujing"), "30");
    EXPECT_EQ(store.get("web", "cjrl"), "http://cal.example/");
    EXPECT_TRUE(store.has("config", "smssign"));
    EXPECT_EQ(store.get("smssign"), "");  // present but empty is empty, not the default
    EXPECT_EQ(store.get("dzbjingbao"), "5");
    // Written as UTF-8, no temporary file left behind.
    const std::string bytes = fileBytes();
    EXPECT_TRUE(isValidUtf8(bytes));
    EXPECT_NE(bytes.find("ipyujing=济南"), std::string::npos) << bytes;
    EXPECT_EQ(folderNames(), "config.ini config.ini.lock");
}

// A line break would start a key of its own: such a value is refused and the file unchanged.
TEST_F(SettingsStoreTest, ValueWithALineBreakIsRefused) {
    writeBytes("[config]\r\nversion=1\r\nsmssign=a\r\n");
    const std::string before = fileBytes();
    for (const char* value : {"x\r\nupdatekey=AAAA", "x\nversion=9", "x\r[web]"}) {
        SettingsStore store(file_);
        EXPECT_THROW(store.set("smssign", value), std::invalid_argument) << value;
        EXPECT_EQ(fileBytes(), before) << value;
        EXPECT_EQ(store.get("smssign"), "a");
    }
}

// The file may be edited by hand while the monitor runs: a change writes one key onto the
// file as it is then.
TEST_F(SettingsStoreTest, HandEditsMadeWhileRunningSurviveAChange) {
    writeBytes("[config]\nchicangyujing=10\nipyujing=泰安\n");
    SettingsStore store(file_);
    writeBytes(
        "[config]\nchicangyujing=10\nipyujing=济南\nsmshost=10.1.1.1:80\n"
        "[web]\ncjrl=http://cal.example/\n");
    store.set("chicangyujing", "25");
    SettingsStore reopened(file_);
    EXPECT_EQ(reopened.get("chicangyujing"), "25");
    EXPECT_EQ(reopened.get("ipyujing"), "济南");
    EXPECT_EQ(reopened.get("smshost"), "10.1.1.1:80");
    EXPECT_EQ(reopened.get("web", "cjrl"), "http://cal.example/");
    EXPECT_EQ(store.get("ipyujing"), "济南");
}

TEST_F(SettingsStoreTest, KeysAreCaseInsensitiveLikeWindowsProfiles) {
    writeBytes("[CONFIG]\nDzbJingbao=7\n");
    SettingsStore store(file_);
    EXPECT_EQ(store.get("dzbjingbao"), "7");
}

TEST_F(SettingsStoreTest, LegacyCodePageFileIsReadAsGb18030AndRewrittenAsUtf8) {
    const std::string legacy =
        utf8ToGb18030("[config]\r\nipyujing=泰安\r\nsmssign=【贵金属】\r\ndzbjingbao=8\r\n");
    ASSERT_FALSE(isValidUtf8(legacy));
    writeBytes(legacy);
    {
        SettingsStore store(file_);
        EXPECT_EQ(store.get("ipyujing"), "泰安");
        EXPECT_EQ(store.get("smssign"), "【贵金属】");
        EXPECT_EQ(store.smsSignature(), "【贵金属】");
        store.set("dzbjingbao", "9");
    }
    EXPECT_TRUE(isValidUtf8(fileBytes()));
    SettingsStore store(file_);
    EXPECT_EQ(store.get("ipyujing"), "泰安");
    EXPECT_EQ(store.get("smssign"), "【贵金属】");
    EXPECT_EQ(store.get("dzbjingbao"), "9");
}

TEST_F(SettingsStoreTest, Utf8FileWithByteOrderMarkIsRead) {
    writeBytes("\xEF\xBB\xBF[config]\nipyujing=泰安\n");
    SettingsStore store(file_);
    EXPECT_EQ(store.get("ipyujing"), "泰安");
}

TEST_F(SettingsStoreTest, WriteThatCannotBeMadeKeepsTheOldFile) {
    writeBytes("[config]\nchicangyujing=10\n");
    const std::string before = fileBytes();
    SettingsStore store(file_);
    fs::create_directories(saveBlocker());
    EXPECT_THROW(store.set("chicangyujing", "99"), std::runtime_error);
    EXPECT_EQ(fileBytes(), before);
    // The value stays in force in memory and goes out with the next good write.
    EXPECT_EQ(store.get("chicangyujing"), "99");
    fs::remove_all(saveBlocker());
    store.set("dzbjingbao", "6");
    EXPECT_EQ(SettingsStore(file_).get("chicangyujing"), "99");
}

// Start-up writes back every loaded value; on a file that cannot be written (a service's
// read-only config.ini) the values it holds already cost no write and raise no error.
TEST_F(SettingsStoreTest, ValueTheFileHoldsIsNotWrittenAgain) {
    writeBytes("[config]\nchicangyujing=10\n");
    SettingsStore store(file_);
    fs::create_directories(saveBlocker());
    EXPECT_NO_THROW(store.set("chicangyujing", "10"));
    EXPECT_THROW(store.set("chicangyujing", "11"), std::runtime_error);
    // The unsaved value is tried again even when set once more to the same value.
    EXPECT_THROW(store.set("chicangyujing", "11"), std::runtime_error);
    fs::remove_all(saveBlocker());
    store.set("chicangyujing", "11");
    EXPECT_EQ(SettingsStore(file_).get("chicangyujing"), "11");
}

TEST_F(SettingsStoreTest, WriteThatFailsHalfWayKeepsTheOldFile) {
    // A file-size limit makes the write of the temporary file stop part of the way through,
    // as a full disk would.
    writeBytes("[config]\nchicangyujing=10\n");
    const std::string before = fileBytes();
    SettingsStore store(file_);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        store.set("smssign", std::string(20000, 'x'));
    } catch (const std::runtime_error&) {
        threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(folderNames(), "config.ini config.ini.lock");
}

TEST_F(SettingsStoreTest, ConcurrentReadersAndWritersSeeWholeValues) {
    SettingsStore store(file_);
    std::vector<std::thread> threads;
    std::atomic<bool> torn{false};
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                store.set("dzbjingbao", t == 0 ? "1111111111" : "2222222222");
        });
    threads.emplace_back([&] {
        for (int i = 0; i < 2000; ++i) {
            const std::string v = store.get("dzbjingbao");
            if (v != "5" && v != "1111111111" && v != "2222222222") torn = true;
            store.setAlarmOn(AlarmSwitch::Positions, i % 2 == 0);
            (void)store.alarmFlags();
        }
    });
    for (auto& th : threads) th.join();
    EXPECT_FALSE(torn);
    const std::string last = SettingsStore(file_).get("dzbjingbao");
    EXPECT_TRUE(last == "1111111111" || last == "2222222222") << last;
}

// Two savers of one file, each with a store of its own (two monitors, or a monitor and the
// updater), keep each other's keys: each save reads the file under the save lock.
TEST_F(SettingsStoreTest, TwoSaversTogetherLoseNoKey) {
    constexpr int kRounds = 60;
    // Sets its own key for each round; returns how many saves failed.
    auto saver = [this](int who, int startGate) {
        char go = 0;
        (void)!::read(startGate, &go, 1);  // both start together
        SettingsStore store(file_);
        int failed = 0;
        for (int i = 0; i < kRounds; ++i) {
            try {
                store.set("saver" + std::to_string(who) + "_" + std::to_string(i), "v");
            } catch (const std::exception&) {
                ++failed;
            }
        }
        return failed;
    };
    const struct {
        const char* name;
        bool processes;
    } cases[] = {{"two processes", true}, {"two threads", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes("[config]\nsmspassword=secret\n");
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> children;
        std::vector<std::thread> threads;
        std::atomic<int> threadFailures{0};
        for (int who = 0; who < 2; ++who) {
            if (!c.processes) {
                threads.emplace_back([&, who] { threadFailures += saver(who, gate[0]); });
                continue;
            }
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(gate[1]);
                ::_exit(std::min(saver(who, gate[0]), 100));
            }
            children.push_back(pid);
        }
        ::close(gate[1]);  // opens the gate
        for (auto& t : threads) t.join();
        EXPECT_EQ(threadFailures, 0);
        for (const pid_t pid : children) {
            int status = -1;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "failed saves " << status;
        }
        ::close(gate[0]);
        SettingsStore after(file_);
        int lost = 0;
        for (int who = 0; who < 2; ++who)
            for (int i = 0; i < kRounds; ++i)
                lost +=
                    !after.has("config", "saver" + std::to_string(who) + "_" + std::to_string(i));
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(after.get("smspassword"), "secret");
    }
}

TEST_F(SettingsStoreTest, SwitchFlagsFollowTheSwitches) {
    SettingsStore store(file_);
    EXPECT_EQ(store.alarmFlags(), "111111");
    store.setAlarmOn(AlarmSwitch::Positions, false);
    store.setSmsOn(SmsSwitch::PointValue, false);
    EXPECT_EQ(store.alarmFlags(), "111011");
    EXPECT_EQ(store.smsFlags(), "1011");
}

// A save keeps who may read config.ini (it holds the SMS password and the webhook secrets); a
// new config.ini is private, whatever the umask.
class SettingsSaveAccess : public ::testing::TestWithParam<testing::AccessCase> {};

TEST_P(SettingsSaveAccess, SaveKeepsModeOwnerAndGroup) {
    testing::TempDir dir;
    const fs::path file = dir.path() / "config.ini";
    const testing::UmaskScope desktopUmask(022);
    const testing::FileAccess before = testing::prepareFile(file, GetParam());
    SettingsStore(file).set("smspassword", "changed");
    EXPECT_EQ(SettingsStore(file).get("smspassword"), "changed");
    EXPECT_EQ(testing::accessOf(file), before);
}

INSTANTIATE_TEST_SUITE_P(Modes, SettingsSaveAccess, ::testing::ValuesIn(testing::kAccessCases),
                         testing::NameByWhat{});

}  // namespace
}  // namespace vantrell
