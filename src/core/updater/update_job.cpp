/*
 * Runs the updater's whole job. run() wraps steps() and turns each exception into an UpdateResult,
 * logging failures to update.log. steps() works in a fixed order under the updater's lock.
 * download() holds the archive in memory and drives the window's progress hooks, and start()
 * launches the manifest's program through the startProgram hook. The abort flag is checked after
 * each network transfer. An abort during a transfer or extraction surfaces as an exception, which
 * run() maps back to Aborted when the flag is set.
 */
#include "core/updater/update_job.h"

#include <stdexcept>

#include "core/net/http_client.h"
#include "core/settings/config_location.h"
#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"
#include "core/updater/interrupted_update.h"
#include "core/updater/manifest.h"
#include "core/updater/program_start.h"
#include "core/updater/release_verify.h"
#include "core/updater/update_lock.h"
#include "core/updater/update_log.h"

namespace vantrell {
namespace fs = std::filesystem;
namespace {

// Thrown by steps() when the abort flag is found set between stages; run() returns Aborted for it
// without writing the log.
struct Aborted {};

}  // namespace

UpdateJob::UpdateJob(UpdateJobOptions options, UpdateJobHooks hooks, const std::atomic<bool>* abort)
    : options_(std::move(options)), hooks_(std::move(hooks)), abort_(abort) {
    // start() calls this hook unconditionally, so an empty one is replaced by the default
    // launcher.
    if (!hooks_.startProgram) hooks_.startProgram = [](const fs::path& p) { startProgram(p); };
}

UpdateResult UpdateJob::run() {
    // Nothing is written, not even the log: the package manager owns every file there.
    if (packageManaged(options_.installDir)) return {UpdateOutcome::Failed, kPackageManagedText};
    try {
        return {steps(), {}};
    } catch (const Aborted&) {
        return {UpdateOutcome::Aborted, {}};
    } catch (const HttpError& e) {
        // An aborted transfer is the user's abort only when the flag is actually set; otherwise it
        // is logged and reported as a failure.
        if (e.kind() == HttpError::Kind::Aborted && abort_ && abort_->load())
            return {UpdateOutcome::Aborted, {}};
        const std::string reason = std::string("升级失败:") + e.what();
        appendUpdateLog(options_.installDir, reason);
        return {UpdateOutcome::Failed, reason};
    } catch (const std::exception& e) {
        // Any other exception raised once the flag is set, such as an extraction cut short, is
        // also taken as the user's abort.
        if (abort_ && abort_->load()) return {UpdateOutcome::Aborted, {}};
        const std::string reason = std::string("升级失败:") + e.what();
        appendUpdateLog(options_.installDir, reason);
        return {UpdateOutcome::Failed, reason};
    }
}

UpdateOutcome UpdateJob::steps() {
    const fs::path& dir = options_.installDir;
    // The folder must exist before UpdateLock creates update.lock inside it.
    fs::create_directories(updateFolder(dir));
    // Held until steps() returns or throws. A second updater therefore fails with kUpdaterBusyText
    // before reading or writing anything else.
    const UpdateLock lock(updateFolder(dir));
    SettingsStore config(dir / setting::kFileName);
    // Settling a cut-short placement changes what is installed, so config.ini's version is
    // rewritten from the installed version right away.
    if (const std::string settled = settleInterruptedUpdate(dir); !settled.empty()) {
        appendUpdateLog(dir, settled);
        config.set(setting::kVersion, installedVersion(dir, options_.builtInVersion));
    }
    // Not config.ini's "version": a file anyone may edit, or leave out, must not let an older
    // release back in.
    const std::string installed = installedVersion(dir, options_.builtInVersion);
    const std::string key = effectiveUpdateKey(config.get(setting::kUpdateKey));
    if (key.empty()) throw std::runtime_error(kUpdatesOffText);
    const Manifest manifest =
        fetchManifest(config.get(setting::kUpdateUrl), options_.manifest, abort_);
    // The fetch may finish even though the flag was set meanwhile; this stops before the manifest
    // is used.
    if (abort_ && abort_->load()) throw Aborted{};
    if (manifest.empty()) throw std::runtime_error("升级清单为空");
    if (!manifest.complete()) throw std::runtime_error("升级清单不完整");
    // Nothing a manifest names is used before its signature is checked.
    verifyManifest(manifest, key);
    // Reached only after verifyManifest, so even the program started for an up-to-date
    // installation comes from a signed manifest.
    if (namesInstalledVersion(manifest, installed)) {
        start(manifest.program());
        return UpdateOutcome::Current;
    }
    verifyNewer(manifest, installed);

    const std::string archive = download(manifest.archiveUrl());
    if (abort_ && abort_->load()) throw Aborted{};
    // Verified in memory: a refused archive never reaches the disk.
    verifyArchive(manifest, archive);
    const fs::path zip = updateFolder(dir) / "update.zip";
    writeFileDurably(zip, archive);
    InstallOptions install;
    install.program = manifest.program();
    install.version = manifest.version();
    install.beforeStep = options_.beforeStep;
    extractArchive(zip, dir, uniqueTempName(updateFolder(dir) / "extract"), options_.limits, abort_,
                   install);
    // The files are on the disk with "installed-version" (extractArchive placed and flushed
    // them): config.ini follows.
    config.set(setting::kVersion, manifest.version());
    start(manifest.program());
    return UpdateOutcome::Updated;
}

std::string UpdateJob::download(const std::string& url) {
    HttpRequest req;
    req.url = url;
    req.headers = {std::string("Accept: ") + kAccept};
    req.userAgent = kUserAgent;
    req.followRedirects = false;
    req.timeouts = options_.download;
    req.maxBodyBytes = static_cast<std::int64_t>(options_.limits.maxTotalBytes);
    req.abort = abort_;
    bool begun = false;
    // begun makes workBegin fire once, at the first progress report; an unannounced total arrives
    // negative and is passed on as 0.
    req.onProgress = [&](std::int64_t received, std::int64_t total) {
        if (!begun) {
            begun = true;
            if (hooks_.workBegin) hooks_.workBegin(total < 0 ? 0 : total);
        }
        if (hooks_.work) hooks_.work(received);
    };
    const HttpResponse resp = httpRequest(req);
    // Only a 2xx status is accepted; anything else becomes a Status HttpError, which run() logs as
    // a failure.
    if (resp.status < 200 || resp.status > 299)
        throw HttpError(HttpError::Kind::Status, "HTTP/1.1 " + std::to_string(resp.status),
                        resp.status);
    // When no progress was ever reported, workBegin still runs, with the body size, so the window
    // sees a begin before workEnd.
    if (!begun && hooks_.workBegin) hooks_.workBegin(static_cast<std::int64_t>(resp.body.size()));
    if (hooks_.workEnd) hooks_.workEnd();
    return resp.body;
}

void UpdateJob::start(const std::string& program) {
    hooks_.startProgram(programInFolder(options_.installDir, program));
}

}  // namespace vantrell
