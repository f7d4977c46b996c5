#include "gui/journal/journal_tab.h"

#include <exception>
#include <set>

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

#include "core/base/atomic_file.h"
#include "core/journal/journal_csv.h"
#include "core/journal/journal_location.h"
#include "core/journal/journal_start.h"
#include "gui/base/clock_date.h"
#include "gui/widgets/window_caption.h"
#include "gui/widgets/window_pages.h"

namespace vantrell {
namespace {

std::optional<QString> nextExportPath;

struct KindName {
    const char* kind;
    const char* caption;
};
const KindName kKindNames[] = {
    {"gaodian", "高点"},       {"didian", "低点"},        {"ipyichang", "IP异常"},
    {"loginnew", "新登录"},    {"dazijin", "大资金"},     {"meidianjiazhi", "每点价值"},
    {"chicang", "持仓大单"},   {"kehuzijin", "客户资金"}, {"churujin", "出入金"},
    {"zhongduan", "监控中断"},
};

const char* const kColumns[] = {"时间",       "类型", "内容",     "客户",   "短信",     "短信结果",
                                "群通知结果", "次数", "最后时间", "监控端", "确认时间", "确认人"};

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

const std::vector<std::string>& JournalTab::kinds() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        for (const auto& k : kKindNames) v.emplace_back(k.kind);
        return v;
    }();
    return list;
}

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
    kind_->addItem(QStringLiteral("全部"), QString());
    for (const auto& k : kKindNames)
        kind_->addItem(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(k.caption), k.kind),
                       QString::fromLatin1(k.kind));
    bar->addWidget(kind_);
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
    export_ = new QPushButton(QStringLiteral("导出"), this);
    export_->setObjectName("Button_journalExport");
    bar->addWidget(export_);
    status_ = new QLabel(this);
    status_->setObjectName("Label_journalStatus");
    bar->addWidget(status_, 1);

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
    table_->setColumnWidth(0, 130);
    table_->setColumnWidth(2, 420);
    table_->setColumnWidth(4, 200);
    table_->setColumnWidth(7, 130);
    table_->setColumnWidth(9, 130);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(table_);

    connect(kind_, &QComboBox::currentIndexChanged, this, &JournalTab::applyFilter);
    connect(day_, &QDateEdit::dateChanged, this, &JournalTab::applyFilter);
    connect(acknowledge_, &QPushButton::clicked, this, &JournalTab::acknowledgeSelected);
    connect(export_, &QPushButton::clicked, this, &JournalTab::exportShown);

    watcher_ = std::make_unique<JournalWatcher>(
        options_.connect,
        [this](JournalSnapshot snapshot) {
            QMetaObject::invokeMethod(
                this, [this, s = std::move(snapshot)] { show(s); }, Qt::QueuedConnection);
        },
        options_.poll);
    applyFilter();
}

JournalTab::~JournalTab() { watcher_.reset(); }

void JournalTab::applyFilter() {
    JournalFilter filter;
    filter.kind = kind_->currentData().toString().toStdString();
    filter.day = day_->date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    watcher_->setFilter(filter);
}

void JournalTab::show(const JournalSnapshot& snapshot) {
    if (!snapshot.error.empty()) {
        status_->setText(QStringLiteral("无法读取报警记录:") + q(snapshot.error));
        return;
    }
    status_->clear();
    std::set<long long> selected;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        selected.insert(table_->item(index.row(), 0)->data(Qt::UserRole).toLongLong());

    rows_ = snapshot.rows;
    table_->setUpdatesEnabled(false);
    table_->clearSelection();
    table_->setRowCount(int(rows_.size()));
    for (int r = 0; r < int(rows_.size()); ++r) {
        const JournalRow& row = rows_[std::size_t(r)];
        const QString cells[] = {
            q(row.at),     q(row.kind),      q(row.text),           q(row.customer),
            q(row.sms),    q(row.smsResult), q(row.webhookResult),  QString::number(row.count),
            q(row.lastAt), q(row.station),   q(row.acknowledgedAt), q(row.acknowledgedBy)};
        QFont font = table_->font();
        font.setBold(row.acknowledgedAt.empty());
        for (int c = 0; c < int(std::size(cells)); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setFont(font);
            if (c == 0) item->setData(Qt::UserRole, row.id);
            table_->setItem(r, c, item);
        }
        if (selected.count(row.id))
            table_->selectionModel()->select(
                table_->model()->index(r, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    table_->setUpdatesEnabled(true);

    if (snapshot.unacknowledgedToday != unacknowledged_) {
        unacknowledged_ = snapshot.unacknowledgedToday;
        emit unacknowledgedChanged(unacknowledged_);
    }
}

void JournalTab::acknowledgeSelected() {
    std::vector<long long> ids;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        const std::size_t r = std::size_t(index.row());
        if (r < rows_.size() && rows_[r].acknowledgedAt.empty()) ids.push_back(rows_[r].id);
    }
    AlarmAction action;
    action.action = kActionAcknowledge;
    action.by = options_.operatorName;
    action.outcome = kOutcomeNormal;
    watcher_->handle(std::move(ids), std::move(action));
}

void JournalTab::exportShown() {
    QString path;
    if (nextExportPath) {
        path = *nextExportPath;
        nextExportPath.reset();
    } else {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("导出"),
                                            QStringLiteral("journal.csv"),
                                            QStringLiteral("CSV (*.csv)"));
    }
    if (path.isEmpty()) return;
    try {
        writeFileAtomically(path.toStdString(), journalCsv(rows_));
        status_->setText(QStringLiteral("已导出 %1 条: %2").arg(rows_.size()).arg(path));
    } catch (const std::exception& e) {
        status_->setText(QStringLiteral("导出失败:") + QString::fromUtf8(e.what()));
    }
}

JournalTab::Options journalTabOptions(const SettingsStore& settings,
                                      const std::filesystem::path& folder, Logger& logger) {
    JournalTab::Options options;
    options.connect = journalConnector(settings, {std::nullopt, folder}, logger);
    options.operatorName = readJournalSettings(settings).operatorName;
    return options;
}

JournalTab* installJournalTab(QTabWidget* tabs, JournalTab::Options options) {
    auto* tab = new JournalTab(std::move(options));
    insertWindowPage(tabs, WindowPage::Journal, tab);
    QObject::connect(tab, &JournalTab::unacknowledgedChanged, tab, [tab](long long count) {
        WindowCaption::setPart(tab->window(), QStringLiteral("journal"),
                               JournalTab::captionSuffix(count));
    });
    return tab;
}

}  // namespace vantrell
