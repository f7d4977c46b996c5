// The Debian packages and the portable folder that make_packages.sh made from this build tree
// (STAGE: VANTRELL_PACKAGE_STAGE), tried for real: their layout, the headless monitor run from
// the unpacked package and from the portable folder against the simulated back office, and the
// window started from a program folder it cannot write.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "e2e/e2e_harness.h"
#include "e2e/start_check.h"

namespace vantrell::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using json = nlohmann::json;

const fs::path kStage = VANTRELL_PACKAGE_STAGE;
const fs::path kRoot = kStage / "root";
const fs::path kProgramDir = kRoot / "usr/lib/vantrell";
const std::array<const char*, 9> kSounds = {"chicang.wav",   "churujin.wav", "dazijin.wav",
                                            "didian.wav",    "gaodian.wav",  "ipyichang.wav",
                                            "kehuzijin.wav", "loginnew.wav", "meidianjiazhi.wav"};

// Standard output of a command.
std::string output(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return text;
    char buf[512];
    while (fgets(buf, sizeof buf, pipe)) text += buf;
    ::pclose(pipe);
    return text;
}

fs::path debOf(const std::string& package) {
    for (const auto& e : fs::directory_iterator(kStage / "debs")) {
        const std::string name = e.path().filename().string();
        if (name.rfind(package + "_", 0) == 0 && e.path().extension() == ".deb") return e.path();
    }
    return {};
}

TEST(DebianPackage, PutsEachFileInItsPlace) {
    for (const char* program : {"Vantrell", "update", "vantrell-headless"}) {
        const auto p = kProgramDir / program;
        EXPECT_TRUE(fs::is_regular_file(p)) << p;
        EXPECT_NE(fs::status(p).permissions() & fs::perms::others_exec, fs::perms::none) << p;
    }
    for (const char* sound : kSounds)
        EXPECT_TRUE(fs::is_regular_file(kProgramDir / "sound" / sound)) << sound;
    EXPECT_TRUE(fs::is_regular_file(kProgramDir / "package-managed"));
    EXPECT_EQ(fs::read_symlink(kRoot / "usr/bin/vantrell"), "../lib/vantrell/Vantrell");
    EXPECT_EQ(fs::read_symlink(kRoot / "usr/bin/vantrell-headless"),
              "../lib/vantrell/vantrell-headless");
    EXPECT_TRUE(fs::is_regular_file(kRoot / "usr/share/icons/hicolor/scalable/apps/vantrell.svg"));

    const std::string desktop = readFile(kRoot / "usr/share/applications/vantrell.desktop");
    for (const char* line : {"\nName=Vantrell\n", "\nName[zh_CN]=", "\nExec=vantrell\n",
                             "\nIcon=vantrell\n", "\nCategories=Office;Finance;\n"})
        EXPECT_NE(desktop.find(line), std::string::npos) << line << " in\n" << desktop;
    const std::string validate = output(
        "desktop-file-validate " + (kRoot / "usr/share/applications/vantrell.desktop").string() +
        " 2>&1; echo status=$?");
    EXPECT_EQ(validate, "status=0\n");
}

// dpkg-shlibdeps found the libraries: the window's package needs Qt; the headless one needs no
// Qt at all, and the window's package brings it along.
TEST(DebianPackage, DependenciesComeFromTheLibrariesAndKeepQtOffTheServer) {
    const fs::path window = debOf("vantrell"), headless = debOf("vantrell-headless");
    ASSERT_FALSE(window.empty());
    ASSERT_FALSE(headless.empty());
    const std::string windowDepends = output("dpkg-deb -f " + window.string() + " Depends");
    const std::string headlessDepends = output("dpkg-deb -f " + headless.string() + " Depends");
    EXPECT_NE(windowDepends.find("libqt6widgets6"), std::string::npos) << windowDepends;
    EXPECT_NE(windowDepends.find("vantrell-headless"), std::string::npos) << windowDepends;
    EXPECT_NE(headlessDepends.find("libcurl4"), std::string::npos) << headlessDepends;
    EXPECT_NE(headlessDepends.find("adduser"), std::string::npos) << headlessDepends;
    std::string lower = headlessDepends;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_EQ(lower.find("qt"), std::string::npos) << headlessDepends;
}

TEST(DebianPackage, HeadlessFromTheUnpackedPackagePollsTheNineTasks) {
    checkStartPollsTheNineTasks({(kProgramDir / "vantrell-headless").string()});
}

// The price at the day's high starts "gaodian.wav"; the program looks for it in sound/ beside
// itself and logs a file that is missing.
struct SoundRun {
    json sounds;
    std::string out;
};
SoundRun runToTheHigh(const fs::path& program) {
    Sim sim;
    MonitorOptions o;
    o.runFor = 6;
    o.program = {program.string()};
    Monitor monitor(sim, sim.login(), o);
    waitUntil(
        [&] {
            const json s = monitor.snapshot();
            return s.contains("lists") && !s["lists"]["ListView_zaixianjiankong"].empty();
        },
        5s);
    sim.event({{"event", "price"}, {"price", 3747}, {"high", 3747}, {"low", 3684}});
    const Exit exit = monitor.wait();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.status, 0) << monitor.err();
    return {monitor.snapshot()["sounds"], monitor.out()};
}

TEST(PortableFolder, HeadlessFindsItsSounds) {
    const fs::path portable = kStage / "portable";
    for (const char* program : {"Vantrell", "update", "vantrell-headless"})
        EXPECT_TRUE(fs::is_regular_file(portable / program)) << program;
    for (const char* sound : kSounds)
        EXPECT_TRUE(fs::is_regular_file(portable / "sound" / sound)) << sound;
    EXPECT_FALSE(fs::exists(portable / "package-managed")) << "the portable folder updates itself";

    const SoundRun installed = runToTheHigh(portable / "vantrell-headless");
    EXPECT_NE(std::find(installed.sounds.begin(), installed.sounds.end(), "gaodian.wav"),
              installed.sounds.end())
        << installed.sounds.dump();
    EXPECT_EQ(installed.out.find("找不到声音文件"), std::string::npos) << installed.out;

    // The same program alone in a folder: the missing sound is named in the log.
    TempDir alone;
    fs::copy_file(portable / "vantrell-headless", alone.path() / "vantrell-headless");
    const SoundRun bare = runToTheHigh(alone.path() / "vantrell-headless");
    EXPECT_NE(bare.out.find("找不到声音文件:" + (alone.path() / "sound/gaodian.wav").string()),
              std::string::npos)
        << bare.out;
}

// The window started from a program folder that it cannot write (as under /usr/lib) keeps its
// settings in the user's config folder, carrying over the config.ini beside the program, and
// its journal in the user's data folder. A test
// run as root starts the window as nobody, whom the folder's mode binds.
TEST(DebianPackage, WindowFromAReadOnlyFolderWritesTheUsersConfig) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    const fs::path program = dir.path() / "program", home = dir.path() / "home";
    fs::create_directories(program);
    for (const auto& e : fs::directory_iterator(kProgramDir))
        if (e.is_regular_file()) fs::create_hard_link(e.path(), program / e.path().filename());
    std::ofstream(program / "config.ini") << "[config]\ndazijinedu=123456\n";
    fs::permissions(program, fs::perms(0555));
    fs::create_directories(home / "run");
    fs::permissions(home, fs::perms::all);
    const bool root = ::geteuid() == 0;
    if (root && ::chown((home / "run").c_str(), 65534, 65534) != 0) FAIL() << "chown";
    fs::permissions(home / "run", fs::perms::owner_all);

    std::vector<std::string> argv = {(program / "Vantrell").string()};
    if (root)
        argv.insert(argv.begin(),
                    {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    Child window(argv,
                 {{"HOME", home.string()},
                  {"XDG_CONFIG_HOME", (home / "config").string()},
                  {"XDG_DATA_HOME", (home / "data").string()},
                  {"XDG_RUNTIME_DIR", (home / "run").string()},
                  {"QT_QPA_PLATFORM", "offscreen"},
                  {"QTWEBENGINE_DISABLE_SANDBOX", "1"},
                  {"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox"},
                  {"LIBGL_ALWAYS_SOFTWARE", "1"}},
                 dir.path() / "out.txt", dir.path() / "err.txt");
    const fs::path user = home / "config/vantrell/config.ini";
    // The first start writes the defaults beside the carried-over value.
    const fs::path journal = home / "data/vantrell/journal.sqlite";
    const bool written = waitUntil(
        [&] {
            return readFile(user).find("setyujing=") != std::string::npos &&
                   fs::is_regular_file(journal);
        },
        60s);
    window.signal(SIGTERM);
    window.wait(10s);
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_TRUE(written) << readFile(dir.path() / "err.txt");
    EXPECT_NE(readFile(user).find("dazijinedu=123456"), std::string::npos) << readFile(user);
    EXPECT_EQ(readFile(program / "config.ini"), "[config]\ndazijinedu=123456\n");
    EXPECT_TRUE(fs::is_regular_file(journal));
    EXPECT_FALSE(fs::exists(home / "config/vantrell/journal.sqlite"));
}

}  // namespace
}  // namespace vantrell::e2e
