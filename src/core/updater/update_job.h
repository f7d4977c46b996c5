#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/net/http_client.h"
#include "core/updater/installed_version.h"
#include "core/updater/safe_extract.h"

namespace vantrell {

struct UpdateJobOptions {
    std::filesystem::path installDir;  // holds config.ini, the programs and the updater's folder
    Timeouts manifest;
    // The archive download has no idle time-out of its own: the user can end it at any time.
    // The whole transfer still ends after an hour, and the archive is held in memory only up
    // to the extraction's total limit.
    Timeouts download{.idle = Timeouts::kNoLimit, .total = std::chrono::hours(1)};
    ExtractLimits limits;
    // The running program's version, one half of the installed version (tests give others).
    std::string builtInVersion = vantrell::builtInVersion();
    // Called before each step of the placement (tests inject a failure or a crash part-way).
    PlacementHook beforeStep;
};

// The download's notifications and the program start, supplied by the window (or a test).
struct UpdateJobHooks {
    std::function<void(std::int64_t total)> workBegin;  // total 0 when not announced
    std::function<void(std::int64_t count)> work;
    std::function<void()> workEnd;
    // Starts the checked program; the default starts it directly, without a shell.
    std::function<void(const std::filesystem::path&)> startProgram;
};

enum class UpdateOutcome {
    Current,  // the manifest names the installed version; its program was started
    Updated,  // downloaded, verified, extracted, recorded, program started
    Failed,   // reason shown and logged; "version" unchanged unless recorded before
    Aborted,  // ended by the user
};

struct UpdateResult {
    UpdateOutcome outcome = UpdateOutcome::Failed;
    std::string reason;  // for Failed
};

// What the updater says in an installation that a package manager keeps up to date.
inline constexpr const char* kPackageManagedText =
    "此程序由软件包管理器安装,请用软件包管理器升级,升级程序不能在此运行";

// The updater's work, in order: refuse a package-managed installation (see packageManaged)
// without writing anything; take the updater's lock; settle a placement cut short (see
// settleInterruptedUpdate); read "updateurl" and the publisher key
// (see effectiveUpdateKey; none: updates are off), fetch the manifest and verify its
// signature; the installed version (see installedVersion) starts field 2; a version not newer
// is refused; otherwise download the trimmed field 1, check its SHA-256, write "update.zip",
// install it over the installation all or nothing, record field 0 in "installed-version" and
// as "version" in config.ini once the files are on the disk, start field 2. Every failure is
// caught, written to "update.log" and returned.
class UpdateJob {
  public:
    static constexpr const char* kAccept =
        "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
    static constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

    UpdateJob(UpdateJobOptions options, UpdateJobHooks hooks,
              const std::atomic<bool>* abort = nullptr);

    UpdateResult run();

  private:
    UpdateOutcome steps();
    std::string download(const std::string& url);
    void start(const std::string& program);

    UpdateJobOptions options_;
    UpdateJobHooks hooks_;
    const std::atomic<bool>* abort_;
};

}  // namespace vantrell
