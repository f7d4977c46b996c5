/*
 * Runs the alarm journal tab: a filter bar, action buttons and a table fed by a JournalWatcher.
 * applyFilter passes filter changes to the watcher. Each snapshot the watcher delivers is posted
 * back to the tab's thread and drawn by show, which also reports the day's unacknowledged count
 * through unacknowledgedChanged. Row actions open a dialog, and once it is accepted they go to the
 * watcher through take, with handled reporting the result. Silences go through inJournal, which
 * runs the work against the store and posts the outcome back. Results and failures appear in the
 * status label.
 */
#include "gui/journal/journal_tab.h"

#include <exception>
#include <memory>
#include <set>
#include <utility>

#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/alerts/alarm_kinds.h"
#include "core/base/atomic_file.h"
#include "core/base/clock.h"
#include "core/journal/journal_csv.h"
#include "core/journal/journal_location.h"
#include "core/journal/journal_start.h"
#include "gui/base/clock_date.h"
#include "gui/journal/acknowledge_dialog.h"
#include "gui/journal/alarm_history_dialog.h"
#include "gui/journal/change_log_dialog.h"
#include "gui/journal/silence_dialog.h"
#include "gui/journal/silence_list_dialog.h"
#include "gui/widgets/window_caption.h"
#include "gui/widgets/window_pages.h"

namespace vantrell {
namespace {

// One value is shared by every tab in the process. setNextExportPath sets it, and the next export
// consumes it, skipping the file dialog that one time.
std::optional<QString> nextExportPath;

// The outcome and the note next to the alarm, where a desk reads them with it.
const char* const kColumns[] = {"时间",     "类型",   "内容",     "客户",       "结果",
                                "备注",     "短信",   "短信结果", "群通知结果", "次数",
                                "最后时间", "监控端", "确认时间", "确认人"};

// Each caption's AlarmState is stored as int item data, and applyFilter turns it back into an
// AlarmState.
const struct {
    const char* caption;
    AlarmState state;
} kStates[] = {{"全部", AlarmState::Any},
               {"未确认", AlarmState::Unacknowledged},
               {"已确认", AlarmState::Acknowledged},
               {"可疑", AlarmState::Suspicious}};

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// A count of zero or less gives an empty suffix; a count of 3 gives " [未确认报警 3]".
QString JournalTab::captionSuffix(long long unacknowledged) {
    if (unacknowledged <= 0) return {};
    return QStringLiteral(" [未确认报警 %1]").arg(unacknowledged);
}

void JournalTab::setNextExportPath(std::optional<QString> path) {
    nextExportPath = std::move(path);
}

JournalTab::JournalTab(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("类型:"), this));
    kind_ = new QComboBox(this);
    kind_->setObjectName("ComboBox_journalKind");
    // The "全部" item carries an empty kind list, so its filter names no kinds.
    kind_->addItem(QStringLiteral("全部"), QStringList());
    // One item a name: the kinds of one name are next to each other in the table.
    for (const auto& k : alarmKindNames()) {
        const QString name = QString::fromUtf8(k.name);
        // Only the last item is compared: when kinds a and b with one name are listed one after
        // the other, that name's item ends up carrying the list {a, b}.
        const int last = kind_->count() - 1;
        if (kind_->itemText(last) == name)
            kind_->setItemData(last, kind_->itemData(last).toStringList() << k.kind);
        else
            kind_->addItem(name, QStringList{QString::fromLatin1(k.kind)});
    }
    bar->addWidget(kind_);
    bar->addWidget(new QLabel(QStringLiteral("状态:"), this));
    state_ = new QComboBox(this);
    state_->setObjectName("ComboBox_journalState");
    for (const auto& st : kStates) state_->addItem(QString::fromUtf8(st.caption), int(st.state));
    bar->addWidget(state_);
    bar->addWidget(new QLabel(QStringLiteral("日期:"), this));
    day_ = new QDateEdit(clockToday(), this);
    day_->setObjectName("DateEdit_journalDay");
    day_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    day_->setCalendarPopup(true);
    day_->setMinimumWidth(110);
    bar->addWidget(day_);
    acknowledge_ = new QPushButton(QStringLiteral("确认"), this);
    acknowledge_->setObjectName("Button_journalAck");
    bar->addWidget(acknowledge_);
    unacknowledge_ = new QPushButton(QStringLiteral("撤销确认"), this);
    unacknowledge_->setObjectName("Button_journalUnack");
    bar->addWidget(unacknowledge_);
    note_ = new QPushButton(QStringLiteral("备注…"), this);
    note_->setObjectName("Button_journalNote");
    bar->addWidget(note_);
    silence_ = new QPushButton(QStringLiteral("静音…"), this);
    silence_->setObjectName("Button_journalSilence");
    bar->addWidget(silence_);
    silences_ = new QPushButton(QStringLiteral("静音列表"), this);
    silences_->setObjectName("Button_journalSilences");
    bar->addWidget(silences_);
    export_ = new QPushButton(QStringLiteral("导出"), this);
    export_->setObjectName("Button_journalExport");
    bar->addWidget(export_);
    changes_ = new QPushButton(QStringLiteral("修改记录"), this);
    changes_->setObjectName("Button_journalChanges");
    bar->addWidget(changes_);
    status_ = new QLabel(this);
    status_->setObjectName("Label_journalStatus");
    bar->addWidget(status_, 1);

    // The column count follows kColumns, and show fills one cell per header, in the same order.
    table_ = new QTableWidget(0, int(std::size(kColumns)), this);
    table_->setObjectName("ListView_journal");
    QStringList headers;
    for (const char* c : kColumns) headers << QString::fromUtf8(c);
    table_->setHorizontalHeaderLabels(headers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // The widths are set by index into kColumns: 时间, 内容, 备注, 短信, 最后时间 and 确认时间.
    table_->setColumnWidth(0, 130);
    table_->setColumnWidth(2, 420);
    table_->setColumnWidth(5, 200);
    table_->setColumnWidth(6, 200);
    table_->setColumnWidth(10, 130);
    table_->setColumnWidth(12, 130);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(table_);

    connect(kind_, &QComboBox::currentIndexChanged, this, &JournalTab::applyFilter);
    connect(state_, &QComboBox::currentIndexChanged, this, &JournalTab::applyFilter);
    connect(day_, &QDateEdit::dateChanged, this, &JournalTab::applyFilter);
    connect(acknowledge_, &QPushButton::clicked, this, &JournalTab::acknowledgeSelected);
    connect(unacknowledge_, &QPushButton::clicked, this, &JournalTab::unacknowledgeSelected);
    connect(note_, &QPushButton::clicked, this, &JournalTab::noteSelected);
    // A double-click opens the history of the clicked row; showHistory checks the index against
    // rows_ before using it.
    connect(table_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { showHistory(row); });
    connect(export_, &QPushButton::clicked, this, &JournalTab::exportShown);
    connect(changes_, &QPushButton::clicked, this, &JournalTab::showChanges);
    connect(silence_, &QPushButton::clicked, this, &JournalTab::silenceSelected);
    connect(silences_, &QPushButton::clicked, this, &JournalTab::listSilences);

    // The snapshot callback does no widget work itself: it moves the snapshot into a queued call,
    // so show runs on the tab's thread.
    watcher_ = std::make_unique<JournalWatcher>(
        options_.connect,
        [this](JournalSnapshot snapshot) {
            QMetaObject::invokeMethod(
                this, [this, s = std::move(snapshot)] { show(s); }, Qt::QueuedConnection);
        },
        options_.poll);
    // This call must follow the watcher's creation, because applyFilter sends the first filter to
    // it.
    applyFilter();
}

// Ends the watcher first, while every widget its queued callbacks touch still exists.
JournalTab::~JournalTab() { watcher_.reset(); }

void JournalTab::applyFilter() {
    JournalFilter filter;
    // The kind item's data is its list of kind codes, and "全部" adds none.
    for (const QString& k : kind_->currentData().toStringList())
        filter.kinds.push_back(k.toStdString());
    filter.state = AlarmState(state_->currentData().toInt());
    filter.day = day_->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    watcher_->setFilter(filter);
}

void JournalTab::show(const JournalSnapshot& snapshot) {
    // A failed read leaves the last table and its selection as they were. readFailed_ records that
    // the status now shows the read error.
    if (!snapshot.error.empty()) {
        status_->setText(QStringLiteral("无法读取报警记录:") + q(snapshot.error));
        readFailed_ = true;
        return;
    }
    // The outcome of an action stays until the next one.
    if (std::exchange(readFailed_, false)) status_->clear();
    // Selection is remembered by the alarm id stored in column 0's UserRole. A row that moves
    // keeps its selection after the rebuild, and a row missing from the new snapshot drops out.
    std::set<long long> selected;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        selected.insert(table_->item(index.row(), 0)->data(Qt::UserRole).toLongLong());

    rows_ = snapshot.rows;
    // Updates stay off while every item is replaced, so the table repaints once at the end.
    table_->setUpdatesEnabled(false);
    table_->clearSelection();
    table_->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const JournalRow& row = rows_[std::size_t(r)];
        const QString cells[] = {q(row.at),
                                 q(alarmKindName(row.kind)),
                                 q(row.text),
                                 q(row.customer),
                                 q(row.outcome),
                                 q(row.note),
                                 q(row.sms),
                                 q(row.smsResult),
                                 q(row.webhookResult),
                                 QString::number(row.count),
                                 q(row.lastAt),
                                 q(row.station),
                                 q(row.acknowledgedAt),
                                 q(row.acknowledgedBy)};
        QFont font = table_->font();
        // Unacknowledged rows are shown bold, and rows with a non-zero silencedBy are shown grey.
        font.setBold(row.acknowledgedAt.empty());
        for (int c = 0; c < int(std::size(cells)); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setFont(font);
            if (row.silencedBy != 0) item->setForeground(QColor(Qt::gray));
            if (c == 0) item->setData(Qt::UserRole, row.id);
            table_->setItem(r, c, item);
        }
        if (selected.count(row.id))
            table_->selectionModel()->select(
                table_->model()->index(r, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    table_->setUpdatesEnabled(true);

    // The signal is emitted only when the count changes, so repeated snapshots with the same count
    // leave the window caption alone.
    if (snapshot.unacknowledgedToday != unacknowledged_) {
        unacknowledged_ = snapshot.unacknowledgedToday;
        emit unacknowledgedChanged(unacknowledged_);
    }
}

// Maps the selected table rows back to rows_ by position and skips any index past its end. show
// rebuilds rows_ and the table together, so their positions agree.
std::vector<JournalRow> JournalTab::selectedRows() const {
    std::vector<JournalRow> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        const std::size_t r = std::size_t(index.row());
        if (r < rows_.size()) rows.push_back(rows_[r]);
    }
    return rows;
}

void JournalTab::acknowledgeSelected() {
    // Rows acknowledged already keep their outcome: an undo comes first.
    std::vector<JournalRow> rows = selectedRows();
    std::erase_if(rows, [](const JournalRow& r) { return !r.acknowledgedAt.empty(); });
    // With no unacknowledged row selected, the status asks for one and no dialog opens.
    if (rows.empty()) {
        status_->setText(QStringLiteral("请选择未确认的报警"));
        return;
    }
    // The rows are captured when the dialog opens, so a snapshot that arrives while it is open
    // does not change which rows the action applies to.
    auto* dialog = new AcknowledgeDialog(rows, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, rows] {
        AlarmAction action;
        action.action = kActionAcknowledge;
        // The outcome and note are read in the accepted handler, while the dialog still exists.
        action.outcome = dialog->outcome();
        action.note = dialog->note();
        take(rows, std::move(action));
    });
    dialog->open();
}

void JournalTab::unacknowledgeSelected() {
    std::vector<JournalRow> rows = selectedRows();
    // This mirrors acknowledgeSelected: only acknowledged rows can be undone, and NoteDialog keeps
    // OK off until a reason is given.
    std::erase_if(rows, [](const JournalRow& r) { return r.acknowledgedAt.empty(); });
    if (rows.empty()) {
        status_->setText(QStringLiteral("请选择已确认的报警"));
        return;
    }
    auto* dialog = new NoteDialog(QStringLiteral("撤销确认"),
                                  rowsSummary(rows) + QStringLiteral(" 原因:"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, rows] {
        AlarmAction action;
        action.action = kActionUnacknowledge;
        action.note = dialog->note();
        take(rows, std::move(action));
    });
    dialog->open();
}

void JournalTab::noteSelected() {
    // A note may go on any selected row, whether acknowledged or not.
    const std::vector<JournalRow> rows = selectedRows();
    if (rows.empty()) {
        status_->setText(QStringLiteral("请选择报警"));
        return;
    }
    auto* dialog =
        new NoteDialog(QStringLiteral("备注"), rowsSummary(rows) + QStringLiteral(" 备注:"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, rows] {
        AlarmAction action;
        action.action = kActionNote;
        action.note = dialog->note();
        take(rows, std::move(action));
    });
    dialog->open();
}

// Stamps the action with this desk's operator and station, then sends the alarm ids to the
// watcher. The reply is posted back to the tab's thread and passed to handled, together with the
// number of rows asked for.
void JournalTab::take(const std::vector<JournalRow>& rows, AlarmAction action) {
    std::vector<long long> ids;
    ids.reserve(rows.size());
    for (const auto& r : rows) ids.push_back(r.id);
    action.by = options_.operatorName;
    action.station = options_.station;
    // The name is taken now, so the status can name the action after the action object has been
    // moved to the watcher.
    const std::string name = alarmActionName(action.action);
    watcher_->handle(std::move(ids), std::move(action),
                     [this, asked = rows.size(), name](long long changed, const std::string& e) {
                         QMetaObject::invokeMethod(
                             this, [=, this] { handled(asked, name, changed, e); },
                             Qt::QueuedConnection);
                     });
}

void JournalTab::handled(std::size_t asked, const std::string& action, long long changed,
                         const std::string& error) {
    if (!error.empty()) {
        status_->setText(q(action) + QStringLiteral("未完成:") + q(error));
        return;
    }
    // Asking for 5 rows when 3 changed gives "N 3 条,2 条已被其他监控端处理,未改动", where N is the action's
    // name.
    QString text = QStringLiteral("%1 %2 条").arg(q(action)).arg(changed);
    // Another desk got there first: its acknowledgment (or undo) stands.
    if (std::size_t(changed) < asked)
        text += QStringLiteral(",%1 条已被其他监控端处理,未改动").arg(asked - changed);
    status_->setText(text);
}

void JournalTab::showHistory(int index) {
    // A stale or out-of-range index opens nothing.
    if (index < 0 || std::size_t(index) >= rows_.size()) return;
    // The row is copied so the reply can still build the dialog after show has replaced rows_.
    const JournalRow row = rows_[std::size_t(index)];
    watcher_->history(
        row.id, [this, row](long long, std::vector<AlarmAction> actions, const std::string& error) {
            QMetaObject::invokeMethod(
                this,
                [this, row, actions = std::move(actions), error] {
                    if (!error.empty()) {
                        status_->setText(QStringLiteral("无法读取处理记录:") + q(error));
                        return;
                    }
                    auto* dialog = new AlarmHistoryDialog(row, actions, this);
                    dialog->setAttribute(Qt::WA_DeleteOnClose);
                    dialog->open();
                },
                Qt::QueuedConnection);
        });
}

void JournalTab::showChanges() {
    watcher_->changes([this](std::vector<SettingChange> changes, const std::string& error) {
        QMetaObject::invokeMethod(
            this,
            [this, changes = std::move(changes), error] {
                if (!error.empty()) {
                    status_->setText(QStringLiteral("无法读取修改记录:") + q(error));
                    return;
                }
                auto* dialog = new ChangeLogDialog(changes, this);
                dialog->setAttribute(Qt::WA_DeleteOnClose);
                dialog->open();
            },
            Qt::QueuedConnection);
    });
}

// Runs work against the store inside the watcher's submit callback and always reports back. A null
// store passes on the watcher's error, an exception from work becomes its what() text, and an
// empty failure means success. done runs on the tab's thread through a queued call.
void JournalTab::inJournal(std::function<void(JournalStore&)> work,
                           std::function<void(const std::string& failure)> done) {
    watcher_->submit([this, work = std::move(work), done = std::move(done)](
                         JournalStore* store, const std::string& error) {
        std::string failure = error;
        if (store) {
            try {
                work(*store);
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
        QMetaObject::invokeMethod(
            this, [done, failure] { done(failure); }, Qt::QueuedConnection);
    });
}

void JournalTab::silenceSelected() {
    const std::vector<JournalRow> rows = selectedRows();
    if (rows.empty()) {
        status_->setText(QStringLiteral("请选择报警"));
        return;
    }
    // Only the first selected row seeds the dialog; the rest of the selection is not used.
    auto* dialog = new SilenceDialog(rows.front(), Clock::instance().now(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // The silence is shared because work fills in createdAt and the id returned by addSilence,
        // and done then reads them.
        auto silence = std::make_shared<SilenceRow>(dialog->silence());
        silence->createdBy = options_.operatorName;
        silence->station = options_.station;
        inJournal(
            [silence](JournalStore& store) {
                // The creation time is taken when the silence is written, not when the dialog was
                // accepted.
                silence->createdAt = formatDateTime(Clock::instance().now());
                silence->id = store.addSilence(*silence);
            },
            [this, silence](const std::string& failure) {
                if (!failure.empty()) {
                    status_->setText(QStringLiteral("静音未完成:") + q(failure));
                    return;
                }
                status_->setText(QStringLiteral("已静音:") + q(silence->reason));
                // false marks a newly added silence, and endSilence passes true for one that has
                // ended.
                if (options_.silenceChanged) options_.silenceChanged(*silence, false);
            });
    });
    dialog->open();
}

void JournalTab::listSilences() {
    // The vector is shared so that what work fills in reaches done and the list dialog's callback.
    auto active = std::make_shared<std::vector<SilenceRow>>();
    inJournal(
        [active](JournalStore& store) {
            *active = store.activeSilences(formatDateTime(Clock::instance().now()));
        },
        [this, active](const std::string& failure) {
            if (!failure.empty()) {
                status_->setText(QStringLiteral("无法读取静音:") + q(failure));
                return;
            }
            auto* dialog = new SilenceListDialog(
                *active,
                [this, active](long long id) {
                    // The dialog reports an id, and every listed silence with that id is ended.
                    for (const auto& s : *active)
                        if (s.id == id) endSilence(s);
                },
                this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        });
}

void JournalTab::endSilence(const SilenceRow& silence) {
    auto ended = std::make_shared<SilenceRow>(silence);
    // done records whether the store ended the silence. When it is false, the status reports that
    // the silence had already ended and silenceChanged is not called.
    auto done = std::make_shared<bool>(false);
    inJournal(
        [ended, done](JournalStore& store) {
            ended->endedAt = formatDateTime(Clock::instance().now());
            *done = store.endSilence(ended->id, ended->endedAt);
        },
        [this, ended, done](const std::string& failure) {
            if (!failure.empty()) {
                status_->setText(QStringLiteral("结束静音未完成:") + q(failure));
                return;
            }
            status_->setText(*done ? QStringLiteral("静音已结束:") + q(ended->reason)
                                   : QStringLiteral("静音已经结束"));
            if (*done && options_.silenceChanged) options_.silenceChanged(*ended, true);
        });
}

void JournalTab::exportShown() {
    QString path;
    // A path set through setNextExportPath is used once and then cleared, so the following export
    // asks for a path again.
    if (nextExportPath) {
        path = *nextExportPath;
        nextExportPath.reset();
    } else {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("导出"),
                                            QStringLiteral("journal.csv"),
                                            QStringLiteral("CSV (*.csv)"));
    }
    // A cancelled file dialog gives an empty path, and nothing is written.
    if (path.isEmpty()) return;
    try {
        // Exports rows_, which holds the rows of the last good snapshot under the current filter.
        writeFileAtomically(path.toStdString(), journalCsv(rows_));
        status_->setText(QStringLiteral("已导出 %1 条: %2").arg(rows_.size()).arg(path));
    } catch (const std::exception& e) {
        status_->setText(QStringLiteral("导出失败:") + QString::fromUtf8(e.what()));
    }
}

// Fills the connector from the settings and folder, and the operator and station from the journal
// settings. poll and silenceChanged are left as Options sets them.
JournalTab::Options journalTabOptions(const SettingsStore& settings,
                                      const std::filesystem::path& folder, Logger& logger) {
    JournalTab::Options options;
    options.connect = journalConnector(settings, {std::nullopt, folder}, logger);
    const auto journal = readJournalSettings(settings);
    options.operatorName = journal.operatorName;
    options.station = journal.station;
    return options;
}

JournalTab* installJournalTab(QTabWidget* tabs, JournalTab::Options options) {
    auto* tab = new JournalTab(std::move(options));
    insertWindowPage(tabs, WindowPage::Journal, tab);
    // The connection's context is the tab, so it ends when the tab does. tab->window() is looked
    // up on each signal, after the page has been inserted.
    QObject::connect(tab, &JournalTab::unacknowledgedChanged, tab, [tab](long long count) {
        WindowCaption::setPart(tab->window(), QStringLiteral("journal"),
                               JournalTab::captionSuffix(count));
    });
    return tab;
}

}  // namespace vantrell
