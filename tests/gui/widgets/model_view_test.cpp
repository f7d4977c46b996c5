// The monitoring page's lists under live updates: only changed rows are repainted, and the row
// the user is reading keeps the cursor and the scroll position.

#include "gui/widgets/model_view.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

#include "core/monitor/monitor_model.h"
#include "core/settings/settings_store.h"
#include "gui/widgets/list_item_model.h"
#include "support/temp_dir.h"

namespace vantrell {

// Each test gets a fresh form from init: a QTreeView named after the customer list and a label
// named xianjia over a MonitorModel of 200 customers. The ModelView is built only after the
// widgets exist and are named.
class ModelViewTest : public QObject {
    Q_OBJECT

    static constexpr const char* kList = "ListView_kehuzijinchaxun";
    static constexpr const char* kDetails = "ListView_chicangmingxi";
    static constexpr const char* kOnline = "ListView_zaixianjiankong";
    static constexpr const char* kTransfers = "ListView_kehuchurujin";

    // The static_cast relies on the view's model being the ListItemModel that ModelView installs.
    // shownRow gives the row as the view currently holds it, including sub-items with no column.
    static const ListRow& shownRowOf(const QTreeView& view, int row) {
        return *static_cast<const ListItemModel*>(view.model())->shownRow(row);
    }

    // cleanup resets these in reverse order, form first. The ModelView, a child of the form, holds
    // references to the model and the settings, so it must go before them.
    std::unique_ptr<testing::TempDir> dir_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<MonitorModel> model_;
    std::unique_ptr<QWidget> form_;
    QTreeView* view_ = nullptr;
    ModelView* shown_ = nullptr;

    // Funds in the shown column 现盈亏.
    static ListRow customer(int n, const std::string& funds) {
        // Builds a row with key "C" + (1000 + n), so n = 7 gives "C1007". Funds go in sub-item 3,
        // which the list shows in column 4.
        return {"C" + std::to_string(1000 + n), {"name" + std::to_string(n), "0", "0", funds}};
    }
    // Follows the order of a live update: replace the rows, mark the list touched, then refresh
    // the view.
    void setRows(std::vector<ListRow> rows) {
        model_->list(kList).rows = std::move(rows);
        model_->touchList(kList);
        shown_->refresh();
    }
    // Column 0 holds the row's key, and sub-item k shows in column k + 1.
    QString captionAt(int row) const { return view_->model()->index(row, 0).data().toString(); }

  private slots:
    void init() {
        dir_ = std::make_unique<testing::TempDir>();
        settings_ = std::make_unique<SettingsStore>(dir_->path() / "config.ini");
        model_ = std::make_unique<MonitorModel>();
        form_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(form_.get());
        view_ = new QTreeView(form_.get());
        view_->setObjectName(kList);
        layout->addWidget(view_);
        auto* price = new QLabel(form_.get());
        price->setObjectName("xianjia");
        layout->addWidget(price);
        form_->resize(600, 300);
        std::vector<ListRow> rows;
        // 200 rows are enough that the 600×300 view must scroll.
        for (int i = 0; i < 200; ++i) rows.push_back(customer(i, "100"));
        model_->list(kList).rows = rows;
        shown_ = new ModelView(*model_, *settings_, form_.get());
        form_->show();
        // The window must be exposed so indexAt and visualRect report real geometry.
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanup() {
        form_.reset();
        model_.reset();
        settings_.reset();
        dir_.reset();
    }

    // A single changed sub-item must give one dataChanged signal that starts and ends on row 42
    // and no model reset. Refreshing again with the same rows must emit nothing.
    void oneChangedCellRepaintsOnlyItsRow() {
        auto rows = model_->list(kList).rows;
        rows[42].subItems[3] = "250";
        QSignalSpy changed(view_->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(view_->model(), &QAbstractItemModel::modelReset);
        setRows(rows);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 42);
        QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 42);
        QCOMPARE(view_->model()->index(42, 4).data().toString(), QString("250"));
        changed.clear();
        setRows(rows);  // nothing new
        QCOMPARE(changed.count(), 0);
    }

    // Only the cells whose texts or colours change are repainted: a changed sub-item that the
    // colour rules read repaints its whole row; one in a hidden column or beyond the columns
    // repaints nothing, though the model holds it.
    void aChangeRepaintsTheCellsItShows_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("subItem");
        // -1 means no dataChanged is expected at all.
        QTest::addColumn<int>("firstColumn");  // -1: nothing repainted
        QTest::addColumn<int>("lastColumn");
        QTest::newRow("a customer's P/L: its cell") << kList << 3 << 4 << 4;
        QTest::newRow("a customer's opening funds: hidden") << kList << 1 << -1 << -1;
        QTest::newRow("a customer's key: beyond the columns") << kList << 12 << -1 << -1;
        QTest::newRow("a position's floating P/L: its cell") << kDetails << 7 << 8 << 8;
        QTest::newRow("a position's lots: the row's colours") << kDetails << 2 << 0 << 9;
        QTest::newRow("a position's side: the row's colours") << kDetails << 3 << 0 << 9;
        QTest::newRow("an online customer's name: its cell") << kOnline << 0 << 1 << 1;
        QTest::newRow("an online customer's red mark: the row") << kOnline << 4 << 0 << 3;
        QTest::newRow("an online customer's address: the row") << kOnline << 1 << 0 << 3;
        QTest::newRow("a transfer's amount: its cell") << kTransfers << 3 << 4 << 4;
        QTest::newRow("a transfer's type: the row's colours") << kTransfers << 2 << 0 << 5;
    }
    void aChangeRepaintsTheCellsItShows() {
        QFETCH(QString, list);
        QFETCH(int, subItem);
        QFETCH(int, firstColumn);
        QFETCH(int, lastColumn);
        const std::string name = list.toStdString();
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* view = new QTreeView(&form);
        view->setObjectName(list);
        layout->addWidget(view);
        // The rows are replaced in the shared model, but only this test's own ModelView is
        // refreshed.
        auto& rows = model_->list(name).rows;
        rows.clear();
        for (int i = 0; i < 20; ++i) {
            // 13 sub-items per row, each i*100 + k, so row 7's sub-item 12 is "712". Every value
            // is distinct, so only the changed one differs.
            std::vector<std::string> sub(13);
            for (std::size_t k = 0; k < sub.size(); ++k) sub[k] = std::to_string(i * 100 + k);
            rows.push_back({std::to_string(i + 1), sub});
        }
        auto* shown = new ModelView(*model_, *settings_, &form);
        QSignalSpy changed(view->model(), &QAbstractItemModel::dataChanged);
        rows[7].subItems[static_cast<std::size_t>(subItem)] = "changed";
        model_->touchList(name);
        shown->refresh();
        // A sub-item past the last column has no cell, so its index reads as an empty string.
        QCOMPARE(view->model()->index(7, subItem + 1).data().toString(),
                 subItem + 1 < view->model()->columnCount() ? QString("changed") : QString());
        QCOMPARE(shownRowOf(*view, 7).subItems.at(static_cast<std::size_t>(subItem)), "changed");
        if (firstColumn < 0) {
            QCOMPARE(changed.count(), 0);
            return;
        }
        QCOMPARE(changed.count(), 1);
        const auto from = changed.at(0).at(0).value<QModelIndex>();
        const auto to = changed.at(0).at(1).value<QModelIndex>();
        QCOMPARE(from.row(), 7);
        QCOMPARE(to.row(), 7);
        QCOMPARE(from.column(), firstColumn);
        QCOMPARE(to.column(), lastColumn);
    }

    void theRowBeingReadStaysUnderTheCursorAndInPlace() {
        // The view scrolls to 100 and the row under the middle of the viewport becomes current.
        // Its key and on-screen top are then recorded.
        view_->verticalScrollBar()->setValue(100);
        const QModelIndex read = view_->indexAt(QPoint(5, view_->viewport()->height() / 2));
        QVERIFY(read.isValid() && read.row() > 100);
        view_->setCurrentIndex(read);
        const QString caption = captionAt(read.row());
        const int top = view_->visualRect(read).top();
        QSignalSpy reset(view_->model(), &QAbstractItemModel::modelReset);

        // A new customer sorted in above, two leaving below: the list moves under the cursor.
        auto rows = model_->list(kList).rows;
        // One row is inserted above the current row and two are dropped from the end, leaving 199
        // rows. The current row keeps its key, stays the only selected row and stays at the same
        // on-screen top.
        rows.insert(rows.begin(), customer(999, "5"));
        rows.pop_back();
        rows.pop_back();
        setRows(rows);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(view_->model()->rowCount(), 199);
        QCOMPARE(captionAt(view_->currentIndex().row()), caption);
        QCOMPARE(view_->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(captionAt(view_->selectionModel()->selectedRows().at(0).row()), caption);
        QCOMPARE(view_->visualRect(view_->currentIndex()).top(), top);

        // Rows added at the end move nothing.
        const int scroll = view_->verticalScrollBar()->value();
        // Appending a row below moves neither the scroll bar nor the current row.
        rows.push_back(customer(500, "1"));
        setRows(rows);
        QCOMPARE(view_->model()->rowCount(), 200);
        QCOMPARE(captionAt(view_->currentIndex().row()), caption);
        QCOMPARE(view_->verticalScrollBar()->value(), scroll);
        QCOMPARE(view_->visualRect(view_->currentIndex()).top(), top);
    }

    void anUnchangedLabelIsNotSetAgain() {
        auto* price = form_->findChild<QLabel*>("xianjia");
        model_->setText(Figure::Price, "3769.87");
        shown_->refresh();
        QCOMPARE(price->text(), QString("3769.87"));
        // The model's text is unchanged, so refresh must leave the label's own text in place. A
        // new value replaces it.
        price->setText("painted over");  // a label set again would lose this
        model_->setText(Figure::Price, "3769.87");
        shown_->refresh();
        QCOMPARE(price->text(), QString("painted over"));
        model_->setText(Figure::Price, "3770.01");
        shown_->refresh();
        QCOMPARE(price->text(), QString("3770.01"));
    }
};

}  // namespace vantrell

QTEST_MAIN(vantrell::ModelViewTest)
#include "model_view_test.moc"
