/*
 * Exercises GridColumns on a DataGrid over a test database, once per engine. BuildGridColumns lays
 * out a data set's columns from the T_FieldShow rows stored under a table name, SaveGridColumns
 * writes the operator's order and widths back to those rows, and SortByTitleMarkers turns the
 * grid's sort markers into the data set's sort. The Fixture seeds T_FieldShow through configure,
 * and each test runs its query before building so the configured fields can be matched against the
 * data set. RemoveFirst is checked on its own as a plain string function.
 */
#include "DataGrid.h"
#include "DbConnection.h"
#include "GridColumns.h"
#include "MessageRecorder.h"
#include "TestDatabase.h"

#include <QHeaderView>
#include <QTest>

// Grid columns from T_FieldShow: layout, saving the operator's order and widths, sorting by
// the title markers.
class TestGridColumns : public QObject
{
    Q_OBJECT

    struct Fixture : TestDatabase
    {
        using TestDatabase::TestDatabase;
        // The grid under test belongs to the fixture, so rebuilding within one test reuses the
        // same grid.
        DataGrid grid;

        // Replaces every T_FieldShow row of the table name with the given tuples of field, title,
        // width, ShowID and Show; SumField, ShowButton and DotSize are always 0.
        void configure(const QString &name, const QList<std::tuple<QString, QString, int, int, int>> &rows)
        {
            run(QStringLiteral("delete from T_FieldShow where TableName = :n"), {{":n", name}});
            for (const auto &[field, title, width, showId, show] : rows)
                run(QStringLiteral("insert into T_FieldShow (TableName, Field, Name, Width, ShowID, Show, SumField, ShowButton, DotSize) "
                                   "values (:n, :f, :t, :w, :s, :v, 0, 0, 0)"),
                    {{":n", name}, {":f", field}, {":t", title}, {":w", width}, {":s", showId}, {":v", show}});
        }

        // Titles come in display order, so a dragged column appears at its new place.
        QStringList titles() const
        {
            QStringList list;
            for (int c = 0; c < grid.shownColumnCount(); ++c)
                list << grid.columnTitle(c);
            return list;
        }
    };

private slots:
    void emptyConfigurationShowsEveryColumn_data() { TestHome::addEngineRows(); }
    void emptyConfigurationShowsEveryColumn()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // The only row has Show 0, so the grid falls back to every queried column, titled with its
        // field name.
        f.configure(QStringLiteral("Bill"), {{"memo", "投诉原因", 100, 0, 0}});
        QVERIFY(f.data.RunQuery(f.data.Qry_Bill, QStringLiteral("select lD, CustCode, memo from T_Bill")));
        QVERIFY(GridColumns::BuildGridColumns(f.data, &f.grid, f.data.Qry_Bill, QStringLiteral("Bill")));
        QVERIFY(!f.grid.hasColumnLayout());
        // Compared in lower case so that the case in which an engine reports field names does not
        // matter.
        QCOMPARE(f.titles().join(',').toLower(), QStringLiteral("ld,custcode,memo"));
    }

    void layoutFollowsTheConfiguration_data() { TestHome::addEngineRows(); }
    void layoutFollowsTheConfiguration()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // A gap and a duplicate in ShowID, a zero and a negative width, a hidden row, a field twice.
        f.configure(QStringLiteral("Contact"), {{"memo2", "内容", 120, 5, 1}, {"Name", "回访人员", 0, 1, 1},
                                                {"Birthday", "日期", -5, 1, 1}, {"f_user", "操作员", 70, 9, 0},
                                                {"memo1", "处理", 90, 7, 1}, {"memo1", "处理2", 60, 8, 1}});
        QVERIFY(f.data.RunQuery(f.data.Qry_Contact, QStringLiteral("select * from contact")));
        // The rows were stored as Contact but are looked up as contact, and the configured titles
        // still apply.
        QVERIFY(GridColumns::BuildGridColumns(f.data, &f.grid, f.data.Qry_Contact, QStringLiteral("contact")));
        // Shown rows are ordered by ShowID: Name and Birthday tie at 1, memo2 is at 5, and memo1
        // at 7 and 8; f_user is hidden. Both memo1 columns take the later title, 处理2.
        QCOMPARE(f.titles(), (QStringList{"回访人员", "日期", "内容", "处理2", "处理2"}));
        // Widths of 0 and -5 both fall back to DefaultColumnWidth, while 120 is kept.
        QCOMPARE(f.grid.columnWidth(0), DataGrid::DefaultColumnWidth);
        QCOMPARE(f.grid.columnWidth(1), DataGrid::DefaultColumnWidth);
        QCOMPARE(f.grid.columnWidth(2), 120);
        // The label follows the data set wherever it is shown.
        QCOMPARE(f.data.Qry_Contact->displayLabel(QStringLiteral("Name")), QStringLiteral("回访人员"));

        // Both rows of a field take the values of the column met last.
        f.grid.horizontalHeader()->resizeSection(4, 99);
        QVERIFY(GridColumns::SaveGridColumns(f.data, &f.grid, QStringLiteral("Contact"), 0));
        // A count of 2 means both memo1 rows took display position 4 and width 99.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_FieldShow where TableName = 'Contact' and Field = 'memo1' and ShowID = 4 and Width = 99")).toInt(), 2);
    }

    void missingColumnIsReportedAndEarlierColumnsStay_data() { TestHome::addEngineRows(); }
    void missingColumnIsReportedAndEarlierColumnsStay()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // nosuch is not a field of T_Bill.
        f.configure(QStringLiteral("Bill"), {{"memo", "投诉原因", 100, 0, 1}, {"nosuch", "?", 50, 1, 1}, {"level", "级别", 50, 2, 1}});
        QVERIFY(f.data.RunQuery(f.data.Qry_Bill, QStringLiteral("select * from T_Bill")));
        MessageRecorder messages;
        QVERIFY(!GridColumns::BuildGridColumns(f.data, &f.grid, f.data.Qry_Bill, QStringLiteral("Bill")));
        QCOMPARE(messages.messages().size(), 1);
        QVERIFY(messages.lastText().contains(QStringLiteral("nosuch")));
        // Building stops at the missing field: memo before it stays, and level after it is never
        // added.
        QCOMPARE(f.titles(), QStringList{"投诉原因"});
    }

    void savedOrderIsRebuiltAndHiddenColumnsKeepTheirPosition_data() { TestHome::addEngineRows(); }
    void savedOrderIsRebuiltAndHiddenColumnsKeepTheirPosition()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // people is hidden at ShowID 3.
        f.configure(QStringLiteral("Bill"), {{"BillDate", "日期", 80, 0, 1}, {"memo", "原因", 80, 1, 1},
                                             {"level", "级别", 80, 2, 1}, {"people", "接待人", 80, 3, 0}});
        QVERIFY(f.data.RunQuery(f.data.Qry_Bill, QStringLiteral("select * from T_Bill")));
        QVERIFY(GridColumns::BuildGridColumns(f.data, &f.grid, f.data.Qry_Bill, QStringLiteral("Bill")));
        // The operator drags the third column to the front.
        f.grid.horizontalHeader()->moveSection(2, 0);
        QCOMPARE(f.titles(), (QStringList{"级别", "日期", "原因"}));
        MessageRecorder messages;
        // With 1 as the last argument, a successful save shows the confirmation dialog.
        QVERIFY(GridColumns::SaveGridColumns(f.data, &f.grid, QStringLiteral("Bill"), 1));
        QCOMPARE(messages.texts(), QStringList{"列属性已成功保存!"});
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Dialog);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Question);
        // ShowIDs follow the new display order: level 0 and BillDate 1, while the hidden people
        // keeps 3.
        QCOMPARE(f.scalar(QStringLiteral("select ShowID from T_FieldShow where TableName = 'Bill' and Field = 'level'")).toInt(), 0);
        QCOMPARE(f.scalar(QStringLiteral("select ShowID from T_FieldShow where TableName = 'Bill' and Field = 'BillDate'")).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select ShowID from T_FieldShow where TableName = 'Bill' and Field = 'people'")).toInt(), 3);

        // Reloading the data keeps the operator's order.
        QVERIFY(f.data.Qry_Bill->reopen());
        // The titles are read again after reopening, without rebuilding.
        QCOMPARE(f.titles(), (QStringList{"级别", "日期", "原因"}));

        // Hide the date: the rest are placed by their saved positions.
        QVERIFY(f.data.RunStatement(f.data.Qry_Str, QStringLiteral("update T_FieldShow set Show = 0 where TableName = 'Bill' and Field = 'BillDate'")));
        QVERIFY(GridColumns::BuildGridColumns(f.data, &f.grid, f.data.Qry_Bill, QStringLiteral("Bill")));
        // After the last save memo holds ShowID 2, so it stays after level at 0.
        QCOMPARE(f.titles(), (QStringList{"级别", "原因"}));
        QVERIFY(GridColumns::SaveGridColumns(f.data, &f.grid, QStringLiteral("Bill"), 0));
        // Saving only the two shown columns leaves the hidden BillDate at its saved position, 1.
        QCOMPARE(f.scalar(QStringLiteral("select ShowID from T_FieldShow where TableName = 'Bill' and Field = 'BillDate'")).toInt(), 1);
    }

    // A layout whose commit gets no answer may not have been stored: the operator is told,
    // never given the confirmation.
    void layoutWithoutAnsweredCommitIsReported_data() { TestHome::addEngineRows(); }
    void layoutWithoutAnsweredCommitIsReported()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.configure(QStringLiteral("Bill"), {{"BillDate", "日期", 80, 0, 1}, {"memo", "原因", 80, 1, 1}});
        QVERIFY(f.data.RunQuery(f.data.Qry_Bill, QStringLiteral("select * from T_Bill")));
        QVERIFY(GridColumns::BuildGridColumns(f.data, &f.grid, f.data.Qry_Bill, QStringLiteral("Bill")));
        f.grid.horizontalHeader()->moveSection(1, 0);
        MessageRecorder messages;
        // The reply to the next commit is lost, so the save returns false and shows a plain error
        // with the connection's text instead of the dialog.
        DbConnection::loseNextCommitReply();
        QVERIFY(!GridColumns::SaveGridColumns(f.data, &f.grid, QStringLiteral("Bill"), 1));
        QCOMPARE(messages.messages().size(), 1);
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Plain);
        // QVERIFY2 prints the actual text when the check fails.
        QVERIFY2(messages.lastText().contains(QStringLiteral("server closed the connection")), qPrintable(messages.lastText()));
    }

    void sortByTitleMarkers_data() { TestHome::addEngineRows(); }
    void sortByTitleMarkers()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // Names b, a and c hold memo1 values 2, 2 and 1, and are inserted in that order, so
        // ContactID order gives bac.
        const QList<std::tuple<const char *, const char *, const char *>> visits = {
            {"b", "2", "x"}, {"a", "2", "y"}, {"c", "1", "z"}};
        for (const auto &[name, memo1, memo2] : visits)
            QVERIFY(f.data.RunStatement(f.data.Qry_Str, QStringLiteral("insert into contact (CustCode, Name, memo1, memo2) values ('K', :n, :m1, :m2)"),
                                        {{":n", name}, {":m1", memo1}, {":m2", memo2}}));
        f.configure(QStringLiteral("Contact"), {{"Name", "回访人员", 80, 0, 1}, {"memo1", "处理", 80, 1, 1}, {"memo2", "内容", 80, 2, 1}});
        QVERIFY(f.data.RunQuery(f.data.Qry_Contact, QStringLiteral("select * from contact order by ContactID")));
        QVERIFY(GridColumns::BuildGridColumns(f.data, &f.grid, f.data.Qry_Contact, QStringLiteral("Contact")));
        // Multi-sort lets the grid hold more than one marker.
        f.grid.setMultiSort(true);
        // Each change of markers reapplies the data set's sort.
        connect(&f.grid, &DataGrid::sortMarkingChanged, this, [&f] { GridColumns::SortByTitleMarkers(&f.grid, f.data.Qry_Contact); });
        // Joins the Name of every record in current order, for example bac before any sort.
        const auto names = [&f] {
            QString order;
            for (int row = 0; row < f.data.Qry_Contact->recordCount(); ++row)
                order += f.data.Qry_Contact->value(row, QStringLiteral("Name")).toString();
            return order;
        };

        // A column whose name holds the digit 1 sorts by that column.
        f.grid.clickTitle(1, false);
        // The sort text starts with two spaces; fields are joined by ' , ', and a descending field
        // is followed by DESC.
        QCOMPARE(GridColumns::sortText(&f.grid), QStringLiteral("  memo1"));
        // Ascending memo1 puts c (1) first, while b and a tie at 2 and keep their ContactID order:
        // cba.
        QCOMPARE(names(), QStringLiteral("cba"));

        // memo1 descending, then Name ascending: the order the markers were set.
        f.grid.clickTitle(1, false);
        f.grid.clickTitle(0, true);
        // A second click on memo1 turns it descending, and true adds Name ascending after it.
        QCOMPARE(GridColumns::sortText(&f.grid), QStringLiteral("  memo1 DESC , Name"));
        // a and b (2) now come before c, and Name breaks their tie: abc.
        QCOMPARE(names(), QStringLiteral("abc"));

        f.grid.clearSortMarkers();
        QCOMPARE(f.data.Qry_Contact->sort(), QString());
        // Clearing the markers empties the sort, and the records return to ContactID order, bac.
        QCOMPARE(names(), QStringLiteral("bac"));
    }

    void removeFirst_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("result");
        // Only the first occurrence goes: removing 1 from a1b1 gives ab1.
        QTest::newRow("first of two") << "a1b1" << "1" << "ab1";
        QTest::newRow("absent") << "memo" << "1" << "memo";
        // An absent part or an empty one leaves the text unchanged.
        QTest::newRow("empty part") << "memo" << "" << "memo";
        // Only the part is removed, so the space before DESC remains.
        QTest::newRow("longer part") << "  memo1 DESC" << "DESC" << "  memo1 ";
    }
    void removeFirst()
    {
        QFETCH(QString, text);
        QFETCH(QString, part);
        QFETCH(QString, result);
        QCOMPARE(GridColumns::RemoveFirst(text, part), result);
    }
};

QTEST_MAIN(TestGridColumns)
#include "TestGridColumns.moc"
