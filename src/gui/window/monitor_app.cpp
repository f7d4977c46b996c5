#include "gui/window/monitor_app.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>

#include "core/collect/main_thread_queue.h"
#include "core/embed/window_host.h"
#include "core/journal/journal_location.h"
#include "core/journal/journal_start.h"
#include "core/monitor/control_names.h"
#include "core/runtime/monitor_runtime.h"
#include "core/updater/interrupted_update.h"
#include "gui/alerts/ui_channels.h"
#include "gui/base/message_box.h"
#include "gui/charts/charts_tab.h"
#include "gui/embed/quote_embedder.h"
#include "gui/journal/journal_tab.h"
#include "gui/updater/update_check_runner.h"
#include "gui/window/main_window.h"
#include "gui/window/session_controller.h"
#include "gui/window/stale_indicator.h"

namespace vantrell {

MonitorApp::MonitorApp(SettingsStore& settings, MonitorModel& model, SoundPlayer& sound,
                       Options options)
    : options_(std::move(options)), form_(std::make_unique<MainWindow>(settings, model)) {
    MainWindow& form = *form_;
    sms_ = std::make_unique<UiSmsSender>(settings, form, options_.ui);
    ip_ = std::make_unique<UiIpLookup>(settings, IpLocationService::Options{options_.ui});
    journal_ = startJournal(settings, {std::nullopt, options_.dataDir}, form);
    if (journal_) {
        alarms_.add(*journal_);
        installJournalTab(form.pageControl(), journalTabOptions(settings, options_.dataDir, form));
        installChartsTab(form.pageControl(), chartsTabOptions(settings, options_.dataDir, form),
                         model, *journal_,
                         [this] { return runtime_ && runtime_->engine().running(); });
    }
    webhooks_ = startWebhooks(settings, form, options_.ui, readJournalSettings(settings).station,
                              webhookOutcomesTo(journal_.get()));
    if (webhooks_) alarms_.add(*webhooks_);
    // The window is the context: a hand-off still queued when it goes is dropped with it.
    queue_ = std::make_unique<MainThreadQueue>([this] {
        QMetaObject::invokeMethod(
            form_.get(), [this] { queue_->runPending(); }, Qt::QueuedConnection);
    });
    runtime_ = std::make_unique<MonitorRuntime>(
        MonitorEnv{model, settings, sound, *sms_, form, *ip_, alarms_}, *queue_, options_.polls);
    runtime_->setAfterResult([this] { form_->refreshModel(); });
    session_ = std::make_unique<SessionController>(form, settings, *runtime_);
    stale_ = std::make_unique<StaleIndicator>(form, runtime_->health());

    embedder_ = std::make_unique<QuoteEmbedder>(
        makeWindowHost(), [this](const std::string& caption, const std::string& text) {
            MessageDialog::information(form_.get(), QString::fromStdString(caption),
                                       QString::fromStdString(text));
        });
    embedder_->attach(form.splitter(), form.findChild<QWidget*>(control::kQuoteProgram1Panel),
                      form.findChild<QWidget*>(control::kQuoteProgram2Panel));
    auto* program1 = form.findChild<QLineEdit*>(control::kQuoteProgram1Edit);
    auto* program2 = form.findChild<QLineEdit*>(control::kQuoteProgram2Edit);
    QObject::connect(form.button(control::kEmbedQuoteProgram1Button), &QPushButton::clicked,
                     embedder_.get(),
                     [this, program1] { embedder_->openQuoteProgram1(program1->text()); });
    QObject::connect(form.button(control::kEmbedQuoteProgram2Button), &QPushButton::clicked,
                     embedder_.get(),
                     [this, program2] { embedder_->openQuoteProgram2(program2->text()); });

    if (!options_.installDir.empty()) {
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
            runUpdateCheck(
                settings, QString::fromStdString(options_.installDir.string()),
                [this](const QString& text) { MessageDialog::error(form_.get(), text); },
                [this](const QString& line) { form_->log(line.toStdString()); }, options_.ui,
                runtime_->closingFlag());
        };
    }
    form.onClose = [this] {
        runtime_->shutdown(options_.closeBound);
        if (webhooks_) webhooks_->close();
        closeJournal();
        embedder_->shutdown();
    };
}

// The journal's thread makes its last attempt and ends while the window is still there: its
// count of the alarms it could not write reaches the log page.
void MonitorApp::closeJournal() {
    if (!journal_) return;
    alarms_.remove(*journal_);
    journal_.reset();
    QCoreApplication::sendPostedEvents(form_.get(), QEvent::MetaCall);
}

MonitorApp::~MonitorApp() {
    shutdown();
    form_->close();
}

void MonitorApp::show() {
    form_->loadSettings();
    form_->showMaximized();
}

bool MonitorApp::shutdown() {
    const bool ended = runtime_->shutdown(options_.closeBound);
    if (webhooks_) webhooks_->close();
    queue_->close();
    return ended;
}

}  // namespace vantrell
