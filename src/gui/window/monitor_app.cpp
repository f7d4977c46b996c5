/*
 * Builds and wires the whole monitor around one MainWindow: the channels and alarm outputs first,
 * then the journal and charts tabs when a journal exists, the main-thread hand-off queue, the
 * runtime and the objects that read it, a one-second timer, and the quote-program embedder.
 * Runtime results return through the queue, which posts onto the window's event loop, and the
 * model is repainted after each result. Shutdown runs in a fixed order: workers, then outputs,
 * then a flush of calls queued to the window, then the queue. show() must load settings before the
 * window first shows.
 */
#include "gui/window/monitor_app.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>

#include "core/collect/main_thread_queue.h"
#include "core/journal/change_log.h"
#include "core/journal/journal_location.h"
#include "core/monitor/control_names.h"
#include "core/runtime/alarm_outputs.h"
#include "core/runtime/health_feed.h"
#include "core/runtime/ip_place_sharing.h"
#include "core/runtime/monitor_runtime.h"
#include "core/silence/silence_match.h"
#include "core/silence/silence_watch.h"
#include "core/updater/interrupted_update.h"
#include "gui/alerts/ui_channels.h"
#include "gui/base/message_box.h"
#include "gui/charts/charts_tab.h"
#include "gui/embed/platform_window_host.h"
#include "gui/embed/quote_embedder.h"
#include "gui/journal/journal_tab.h"
#include "gui/updater/update_check_runner.h"
#include "gui/window/main_window.h"
#include "gui/window/session_controller.h"
#include "gui/window/settings_tab.h"
#include "gui/window/stale_indicator.h"

namespace vantrell {

MonitorApp::MonitorApp(SettingsStore& settings, MonitorModel& model, SoundPlayer& sound,
                       Options options)
    : options_(std::move(options)), form_(std::make_unique<MainWindow>(settings, model)) {
    MainWindow& form = *form_;
    sms_ = std::make_unique<UiSmsSender>(settings, form, options_.ui);
    ip_ = std::make_unique<UiIpLookup>(settings, IpLocationService::Options{options_.ui});
    outputs_ = std::make_unique<AlarmOutputs>(
        settings, form, model, JournalChoice{std::nullopt, options_.dataDir}, options_.ui);
    // The IP-location service and the outputs are given the same place data.
    shareIpPlaces(ip_->service(), *outputs_);
    // By the person the acknowledgments name; the writer adds the station.
    changeLog_ = std::make_unique<ChangeLog>(
        readJournalSettings(settings).operatorName, [this](std::vector<SettingChange> changes) {
            // The change log exists even without a journal; then its changes are dropped here.
            if (JournalWriter* journal = outputs_ ? outputs_->journal() : nullptr)
                journal->settingChanges(std::move(changes));
        });
    form.settingsTab().setChangeLog(changeLog_.get());
    // The journal and charts tabs are installed only when the outputs opened a journal.
    if (outputs_->journal()) {
        JournalTab::Options journal = journalTabOptions(settings, options_.dataDir, form);
        // A silence made or ended here holds for this monitor at once; the others read it
        // from the journal at their next heartbeat. The change log keeps who did it.
        journal.silenceChanged = [this](const SilenceRow& silence, bool ended) {
            outputs_->silenceBook().change(silence, ended);
            const std::string text =
                SilenceWatch::describe(silence) + "," + silenceWindowText(silence);
            // When a silence ends, its text goes as the first value and a fixed marker as the
            // second; when one is made, the first value is empty and the text is the second. The
            // key is the silence's id, e.g. "silence7".
            changeLog().recordChange("silences", "silence" + std::to_string(silence.id),
                                     ended ? text : "", ended ? "已结束" : text);
        };
        installJournalTab(form.pageControl(), std::move(journal));
        ChartsTab* charts = installChartsTab(form.pageControl(),
                                             chartsTabOptions(settings, options_.dataDir, form));
        // The charts tab is owned by the tab widget, which lives as long as the window; each
        // sample the sampler produces is appended to it.
        outputs_->onSample([charts](const SampleRow& row) { charts->appendSample(row); });
    }
    // The window is the context: a hand-off still queued when it goes is dropped with it.
    queue_ = std::make_unique<MainThreadQueue>([this] {
        // The callback only posts; runPending itself runs on the window's thread in a later pass
        // of the event loop.
        QMetaObject::invokeMethod(
            form_.get(), [this] { queue_->runPending(); }, Qt::QueuedConnection);
    });
    runtime_ =
        std::make_unique<MonitorRuntime>(MonitorEnv{model, settings, sound, *sms_, form, *ip_,
                                                    outputs_->alarms(), outputs_->silences()},
                                         *queue_, options_.polls);
    healthFeed_ = std::make_unique<HealthFeed>(*outputs_, runtime_->healthWatch());
    // Every result the runtime delivers is followed by a repaint of the changed labels and lists.
    runtime_->setAfterResult([this] { form_->refreshModel(); });
    session_ = std::make_unique<SessionController>(form, settings, *runtime_);
    stale_ = std::make_unique<StaleIndicator>(form, runtime_->health());
    // One sample a minute while monitoring runs, and the interruptions' checks; the window is
    // the timer's owner.
    auto* sampling = new QTimer(&form);
    // The timer fires every second: the sampler is ticked only while the collection engine runs,
    // and the health check runs on every tick.
    QObject::connect(sampling, &QTimer::timeout, &form, [this] {
        if (runtime_->engine().running()) outputs_->tickSampler();
        runtime_->checkHealth();
    });
    sampling->start(1000);

    embedder_ = std::make_unique<QuoteEmbedder>(
        makeWindowHost(), [this](const std::string& caption, const std::string& text) {
            MessageDialog::information(form_.get(), QString::fromStdString(caption),
                                       QString::fromStdString(text));
        });
    embedder_->attach(form.splitter(), form.findChild<QWidget*>(control::kQuoteProgram1Panel),
                      form.findChild<QWidget*>(control::kQuoteProgram2Panel));
    // Looked up once here; their text is read at the moment of each click.
    auto* program1 = form.findChild<QLineEdit*>(control::kQuoteProgram1Edit);
    auto* program2 = form.findChild<QLineEdit*>(control::kQuoteProgram2Edit);
    // The embedder is the connection's context, so the click handlers are disconnected when it is
    // destroyed.
    QObject::connect(form.button(control::kEmbedQuoteProgram1Button), &QPushButton::clicked,
                     embedder_.get(),
                     [this, program1] { embedder_->openQuoteProgram1(program1->text()); });
    QObject::connect(form.button(control::kEmbedQuoteProgram2Button), &QPushButton::clicked,
                     embedder_.get(),
                     [this, program2] { embedder_->openQuoteProgram2(program2->text()); });

    // Without an install folder no first-show hook is set, and handleFirstShow does nothing.
    if (!options_.installDir.empty()) {
        // The settings store is captured by reference, so it must outlive the window's first show.
        form.onFirstShow = [this, &settings] {
            if (options_.packageManaged) {
                form_->log("更新由软件包管理器负责，不检查更新");
                return;
            }
            // An update the updater could not finish (a crash, a power loss) is settled
            // before anything looks at the installed version.
            if (const std::string settled = settleInterruptedUpdateAtStart(options_.installDir);
                !settled.empty())
                form_->log(settled);
            // The check is given the runtime's closing flag; its errors go to the error box and
            // its progress lines to the log page.
            runUpdateCheck(
                settings, QString::fromStdString(options_.installDir.string()),
                [this](const QString& text) { MessageDialog::error(form_.get(), text); },
                [this](const QString& line) { form_->log(line.toStdString()); }, options_.ui,
                runtime_->closingFlag());
        };
    }
    // The close hook stops the workers and closes the outputs before the quote programs are shut
    // down.
    form.onClose = [this] {
        closeOutputs();
        embedder_->shutdown();
    };
}

// The outputs close after the workers and while the window is still there: the journal's
// count of the alarms it could not write reaches the log page.
bool MonitorApp::closeOutputs() {
    // Workers stop first, so nothing writes to the outputs while they close.
    const bool ended = runtime_->shutdown(options_.closeBound);
    outputs_->close();
    // Delivers the calls already queued to the window, such as log lines posted from other
    // threads, while the window still exists to show them.
    QCoreApplication::sendPostedEvents(form_.get(), QEvent::MetaCall);
    return ended;
}

MonitorApp::~MonitorApp() {
    // Shutdown runs first, while every member is still alive; closing the window afterwards runs
    // its close hook.
    shutdown();
    form_->close();
}

void MonitorApp::show() {
    // Settings load before the window shows, so the first-show hook and its update check see the
    // loaded settings.
    form_->loadSettings();
    form_->showMaximized();
}

bool MonitorApp::shutdown() {
    const bool ended = closeOutputs();
    // The queue closes last, after the outputs have flushed their last hand-offs.
    queue_->close();
    return ended;
}

}  // namespace vantrell
