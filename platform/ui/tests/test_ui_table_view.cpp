/*
 * Runs TableModel and TableView over a small in-memory list that knows nothing of Qt. DeviceRows
 * holds the cells and tells its observers before and after a structural change, and the model
 * turns those calls into Qt's model signals for the view. Edits travel the other way: a key press
 * in the view becomes setData() on the model, then SetCellText() on the rows, which may refuse it.
 * The tests look at both ends of that path, at the rows' own text and at what the model or the
 * view reports. The rows may die before the model, which then has to stand empty.
 */
#include "platform/ui_screenshot.h"
#include "platform/ui_table_view.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// The observer of a Qt-free list, as the programs' list models have it.
class GridObserver {
public:
    virtual ~GridObserver() = default;
    // Begin and End calls come in pairs around the change. Both line numbers are inclusive, so one
    // line inserted at 5 is announced as (5, 5).
    virtual void BeginInsertLines(int first, int last) = 0;
    virtual void EndInsertLines() = 0;
    virtual void BeginRemoveLines(int first, int last) = 0;
    virtual void EndRemoveLines() = 0;
    // `to` is the index the line has once the move is done, so a move from 0 to 500 leaves it at
    // 500. Qt's beginMoveRows() counts the destination before the removal and would be given 501
    // for the same move.
    virtual void BeginMoveLine(int from, int to) = 0;
    virtual void EndMoveLine() = 0;
    virtual void LineChanged(int index) = 0;
    virtual void BeginResetLines() = 0;
    virtual void EndResetLines() = 0;
    virtual void ListDestroyed() = 0;
};

// Devices of a group: extension, name and a "Y"/"N" flag; a name may not be emptied.
class DeviceRows {
public:
    explicit DeviceRows(int count) { rows_ = made(count, "d"); }
    // Tells the observers while the object still exists, so that they can drop their reference to
    // it. They must not remove themselves from inside the call, because the loop walks the live
    // vector.
    ~DeviceRows() {
        for (GridObserver* o : observers_)
            o->ListDestroyed();
    }

    int Count() const { return static_cast<int>(rows_.size()); }
    int ColumnCount() const { return 3; }
    std::string Heading(int column) const {
        return std::vector<std::string>{"Extension", "Name", "BLF"}.at(size(column));
    }
    std::string CellText(int row, int column) const { return rows_.at(size(row)).at(size(column)); }
    // Returns false and stays silent when a name would become empty. An accepted text is stored
    // first and announced afterwards, so an observer that reads the cell back gets the new value.
    // Writing the same text again counts as a change too.
    bool SetCellText(int row, int column, const std::string& text) {
        if (column == 1 && text.empty())
            return false;
        rows_.at(size(row)).at(size(column)) = text;
        for (GridObserver* o : observers_)
            o->LineChanged(row);
        return true;
    }
    void AddObserver(GridObserver* o) { observers_.push_back(o); }
    // The observer must have been added before: erasing the end iterator is undefined.
    void RemoveObserver(GridObserver* o) {
        observers_.erase(std::find(observers_.begin(), observers_.end(), o));
    }

    void Insert(int at, int count, const std::string& prefix) {
        // The last line is at + count - 1: 100 rows at 5000 are announced as 5000 to 5099. The
        // call has to come before the vector changes, since Qt expects the old row count until the
        // begin signal has gone out.
        notify([&](GridObserver* o) { o->BeginInsertLines(at, at + count - 1); });
        const auto added = made(count, prefix);
        rows_.insert(rows_.begin() + at, added.begin(), added.end());
        notify([](GridObserver* o) { o->EndInsertLines(); });
    }
    void Remove(int first, int last) {
        notify([&](GridObserver* o) { o->BeginRemoveLines(first, last); });
        // `last` is inclusive while erase() takes a half-open range, hence the + 1.
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        notify([](GridObserver* o) { o->EndRemoveLines(); });
    }
    void Move(int from, int to) {
        notify([&](GridObserver* o) { o->BeginMoveLine(from, to); });
        // The row is copied out before the erase. The insertion position then counts in the
        // shortened list, which is what makes `to` the final index in either direction.
        auto row = rows_[size(from)];
        rows_.erase(rows_.begin() + from);
        rows_.insert(rows_.begin() + to, row);
        notify([](GridObserver* o) { o->EndMoveLine(); });
    }
    void Reset(int count) {
        notify([](GridObserver* o) { o->BeginResetLines(); });
        rows_ = made(count, "r");
        notify([](GridObserver* o) { o->EndResetLines(); });
    }

private:
    // A negative index turns into a huge value here, so the at() calls throw instead of reading
    // before the vector.
    static size_t size(int i) { return static_cast<size_t>(i); }
    static std::vector<std::vector<std::string>> made(int count, const std::string& prefix) {
        std::vector<std::vector<std::string>> rows;
        // Row i gets extension 2000 + i, the name prefix + i, and "Y" when i is even. Row 1 made
        // with "d" is therefore 2001, d1, N, which the edit cases below count on.
        for (int i = 0; i < count; ++i)
            rows.push_back({std::to_string(2000 + i), prefix + std::to_string(i), i % 2 == 0 ? "Y" : "N"});
        return rows;
    }
    template <class F> void notify(F f) {
        for (GridObserver* o : observers_)
            f(o);
    }
    std::vector<std::vector<std::string>> rows_;
    std::vector<GridObserver*> observers_;
};

using DeviceTable = TableModel<DeviceRows, GridObserver>;

// The grid setup of a group's used devices: names are typed, the BLF flag is a check box.
void setUpColumns(DeviceTable& model) {
    // Column 0, the extension, is not mentioned here and so stays read-only.
    model.setColumnEditable(1, true);
    model.setColumnEditable(2, true);
    model.setCheckColumn(2, "Y", "N");
}

TEST(TableModel, KeepsQtsModelRulesOnTenThousandRowsWhileTheyChange) {
    auto rows = std::make_unique<DeviceRows>(10000);
    DeviceTable model(*rows);
    setUpColumns(model);
    // Listens to the model's signals and checks the model after them; with Fatal a broken rule
    // ends the program at the change that caused it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    TableView view;
    view.setTableModel(&model);
    view.resize(400, 300);
    view.show();

    // The counts go 10000 + 5 + 100 + 3 = 10108. The three places are the start, the middle and
    // the position just past the last row.
    rows->Insert(0, 5, "first");
    rows->Insert(5000, 100, "middle");
    rows->Insert(rows->Count(), 3, "last");
    EXPECT_EQ(model.rowCount(), 10108);
    EXPECT_EQ(model.cellText(5000, 1), "middle0");
    // Drops first0, so first1 becomes row 0 and is the row that the move down carries to 500.
    // After the three removals 9106 rows are left.
    rows->Remove(0, 0);
    rows->Remove(2000, 2999);
    rows->Remove(rows->Count() - 1, rows->Count() - 1);
    rows->Move(0, 500); // down
    EXPECT_EQ(model.cellText(500, 1), "first1");
    const std::string moving = model.cellText(700, 1);
    // Taking row 700 to 3 pushes rows 3 to 699 down by one, so first1 goes from 500 to 501.
    rows->Move(700, 3); // up
    EXPECT_EQ(model.cellText(3, 1), moving);
    EXPECT_EQ(model.cellText(501, 1), "first1");
    // A step of 997 touches ten of the 9106 rows, from 0 to 8973, which spreads the edits without
    // visiting the whole list.
    for (int row = 0; row < model.rowCount(); row += 997) {
        EXPECT_TRUE(model.setData(model.index(row, 1), QString("Name %1").arg(row), Qt::EditRole));
        EXPECT_TRUE(model.setData(model.index(row, 2), Qt::Checked, Qt::CheckStateRole));
        rows->SetCellText(row, 0, "99");
    }
    EXPECT_EQ(model.data(model.index(997, 1), Qt::DisplayRole).toString(), "Name 997");
    QApplication::processEvents();
    rows->Reset(10000);
    EXPECT_EQ(model.rowCount(), 10000);
    EXPECT_EQ(view.model()->rowCount(), 10000);

    // The rows go first while the model, its tester and the view are still alive. The model must
    // let go of them and report no rows and no columns.
    rows.reset();
    EXPECT_FALSE(model.attached());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST(TableModel, EditsReachTheRowsAndARefusedEditLeavesTheCell) {
    struct Case {
        const char* what;
        int column;
        QVariant value;
        int role;
        bool accepted;
        std::string after;
    };
    // A case edits row 1 of a fresh list, which starts as 2001, d1, N. Clearing the box writes the
    // "N" that is already there, and still counts as accepted with one dataChanged.
    const Case cases[] = {
        {"typed name", 1, QString("Smith"), Qt::EditRole, true, "Smith"},
        {"emptied name, refused by the rows", 1, QString(""), Qt::EditRole, false, "d1"},
        {"name as shown text", 1, QString("Jones"), Qt::DisplayRole, false, "d1"},
        {"read-only extension", 0, QString("9"), Qt::EditRole, false, "2001"},
        {"box ticked", 2, Qt::Checked, Qt::CheckStateRole, true, "Y"},
        {"box cleared", 2, Qt::Unchecked, Qt::CheckStateRole, true, "N"},
        {"box typed into", 2, QString("Y"), Qt::EditRole, false, "N"},
    };
    for (const Case& c : cases) {
        DeviceRows rows(3);
        DeviceTable model(rows);
        setUpColumns(model);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QModelIndex cell = model.index(1, c.column);
        EXPECT_EQ(model.setData(cell, c.value, c.role), c.accepted) << c.what;
        EXPECT_EQ(rows.CellText(1, c.column), c.after) << c.what;
        EXPECT_EQ(changed.count(), c.accepted ? 1 : 0) << c.what;
    }

    DeviceRows rows(2);
    DeviceTable model(rows);
    setUpColumns(model);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    // A check column is ticked, not typed into, so the editable flag must be absent although
    // setColumnEditable() was called for it.
    EXPECT_EQ(model.flags(model.index(0, 2)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable),
              Qt::ItemIsUserCheckable);
    EXPECT_EQ(model.data(model.index(0, 2), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.data(model.index(1, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // No display text for the box column, or the cell would show "Y" beside its box.
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::CheckStateRole).isValid());
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "BLF");
    // A column left read-only keeps its boxes as they are.
    model.setColumnEditable(2, false);
    EXPECT_FALSE(model.setData(model.index(0, 2), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(rows.CellText(0, 2), "Y");
}

TEST(TableView, TypingIntoACellAndPressingSpaceOnABoxEditTheRows) {
    DeviceRows rows(4);
    DeviceTable model(rows);
    setUpColumns(model);
    TableView view;
    view.setTableModel(&model);
    view.resize(360, 200);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    // A failed ASSERT leaves just this lambda, so the calls are wrapped in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well.
    auto typeInto = [&](int row, const QString& text) {
        view.setCurrentIndex(model.index(row, 1));
        QTest::keyClick(&view, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->clear();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the delegate commits the edit after the key
    };
    ASSERT_NO_FATAL_FAILURE(typeInto(1, "Jones"));
    EXPECT_EQ(rows.CellText(1, 1), "Jones");
    // The rows refuse the empty name, so the cell and the model both keep Jones.
    ASSERT_NO_FATAL_FAILURE(typeInto(1, ""));
    EXPECT_EQ(rows.CellText(1, 1), "Jones");
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), "Jones");
    EXPECT_EQ(view.currentRow(), 1);

    // Row 0 starts with "Y", so the first space clears the box and the second ticks it again.
    view.setCurrentIndex(model.index(0, 2));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(rows.CellText(0, 2), "N");
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(rows.CellText(0, 2), "Y");

    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.clearSelection();
    // Row 3 is selected before row 1, to show that selectedRows() answers in row order and not in
    // the order of selection.
    view.selectionModel()->select(model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(view.selectedRows(), (std::vector<int>{1, 3}));
    saveScreenshot(view, "table_view");
}

} // namespace
