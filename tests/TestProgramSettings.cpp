/*
 * Tests ProgramSettings and ColumnSettings writing straight to the database: the program name, the
 * automatic-codes switch, the company information and the grid column configurations. Each test
 * opens a TestHome on an engine and a TFrm_Data on its path. An OtherWorkstation connection on the
 * same home prepares the rows, installs refusing triggers through refuse(), and reads back what
 * the saves left. Saves report failure through their return value and a QSqlError. Several tests
 * finish by opening a transaction on the same TFrm_Data, which shows that the failed write left
 * none open.
 */
#include "ColumnSettings.h"
#include "OtherWorkstation.h"
#include "ProgramSettings.h"
#include "TFrm_Data.h"
#include "TestHome.h"

#include <QMutex>
#include <QTest>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

// The program's settings, the company information and the grid configurations as the stores
// write them, without a window.
class TestProgramSettings : public QObject
{
    Q_OBJECT

    using Save = std::function<bool(ProgramSettings &, QSqlError *)>;

    // Fixed company details with a quote and a backslash in the address and an empty fax; only the
    // company name varies, so concurrent workstations can save different companies.
    static ProgramSettings::Company company(const QString &name)
    {
        return {name, QStringLiteral("老王"), QStringLiteral("长沙'路\\1号"), QStringLiteral("410001"),
                QStringLiteral("0731-1"), QString()};
    }

private slots:
    // Each save changes its own columns of the one row, or creates the row where a database
    // lacks it; the other columns stay.
    void savingTheOneRow_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("rowExists");
        QTest::addColumn<int>("what");
        const QStringList cases = {"program name", "program name, no row", "automatic codes on",
                                   "automatic codes on, no row", "company", "company, no row"};
        // Even rows have the row present, and i / 2 picks the save: 0 program name, 1 automatic
        // codes, 2 company. For example, i = 3, "automatic codes on, no row", gives rowExists
        // false and what 1.
        TestHome::addEngineRows(cases, [](QTestData &row, int i) { row << (i % 2 == 0) << i / 2; });
    }

    void savingTheOneRow()
    {
        QFETCH(QString, engine);
        QFETCH(bool, rowExists);
        QFETCH(int, what);
        TestHome home(engine);
        TFrm_Data data(home.path());
        QVERIFY(data.DBReady());
        OtherWorkstation check(home);
        // The program name and the switch live in T_SoftInfo; the company lives in info.
        const QString table = what == 2 ? QStringLiteral("info") : QStringLiteral("T_SoftInfo");
        // Emptying the table first means rowExists alone decides whether the save finds one row or
        // none.
        QVERIFY(check.run(QStringLiteral("delete from ") + table));
        if (rowExists) {
            QVERIFY(check.run(what == 2
                                  ? QStringLiteral("insert into info (Company, Regname, Version, name) values ('旧', '旧', 'v1', '联系人')")
                                  : QStringLiteral("insert into T_SoftInfo (SoftName, Version, autocoding) values ('旧名', ' V1.0', 0)")));
        }
        ProgramSettings settings(data);
        QSqlError error;
        const QString name = QStringLiteral("家电'售后\\管理");
        const bool saved = what == 0   ? settings.saveProgramName(name, &error)
                           : what == 1 ? settings.saveAutomaticCodes(true, &error)
                                       : settings.saveCompany(company(name), &error);
        QVERIFY2(saved, qPrintable(error.text()));
        // Exactly one row afterwards, whether the save updated the old row or created a new one.
        QCOMPARE(check.scalar(QStringLiteral("select count(*) from ") + table).toInt(), 1);
        switch (what) {
        case 0:
            // Only SoftName changes: Version keeps the inserted " V1.0", or is null on a created
            // row, and autocoding stays 0.
            QCOMPARE(check.rows(QStringLiteral("select SoftName, Version, autocoding from T_SoftInfo")).value(0),
                     (QVariantList{name, rowExists ? QStringLiteral(" V1.0") : QString(), 0}));
            break;
        case 1:
            // Only autocoding becomes 1; SoftName and Version keep the inserted values, or are
            // null on a created row.
            QCOMPARE(check.rows(QStringLiteral("select SoftName, Version, autocoding from T_SoftInfo")).value(0),
                     (QVariantList{rowExists ? QStringLiteral("旧名") : QString(), rowExists ? QStringLiteral(" V1.0") : QString(), 1}));
            break;
        case 2: {
            const ProgramSettings::Company typed = company(name);
            QCOMPARE(check.rows(QStringLiteral("select Company, Regname, Address, Postcode, tel, fax from info")).value(0),
                     (QVariantList{typed.company, typed.regname, typed.address, typed.postcode, typed.tel, typed.fax}));
            if (rowExists)
                QCOMPARE(check.rows(QStringLiteral("select Version, name from info")).value(0), (QVariantList{"v1", "联系人"}));
            break;
        }
        }
    }

    // The switch of the automatic codes goes to every row, whichever a reader takes first.
    void automaticCodesReachEveryRow_data() { TestHome::addEngineRows(); }
    void automaticCodesReachEveryRow()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        OtherWorkstation check(home);
        // Adds a second row beside the one the database already has; the count of 2 below depends
        // on that.
        QVERIFY(check.run(QStringLiteral("insert into T_SoftInfo (SoftName, Version, autocoding) values ('二', '', 0)")));
        QSqlError error;
        QVERIFY(ProgramSettings(data).saveAutomaticCodes(true, &error));
        QCOMPARE(check.scalar(QStringLiteral("select count(*) from T_SoftInfo where autocoding = 1")).toInt(), 2);
        QVERIFY(ProgramSettings(data).saveAutomaticCodes(false, &error));
        QCOMPARE(check.scalar(QStringLiteral("select count(*) from T_SoftInfo where autocoding = 0")).toInt(), 2);
        // The program name stays on the first row.
        QVERIFY(ProgramSettings(data).saveProgramName(QStringLiteral("新名"), &error));
        QCOMPARE(check.scalar(QStringLiteral("select count(*) from T_SoftInfo where SoftName = '新名'")).toInt(), 1);
        // Ordered by SoftInfoID, the first row is the one that carries the new name, and the count
        // of 1 shows it is the only one.
        QCOMPARE(check.scalar(QStringLiteral("select SoftName from T_SoftInfo order by SoftInfoID")).toString(), QStringLiteral("新名"));
    }

    // Workstations that find no row and save at once create one row between them.
    void workstationsCreatingTheRowAtOnce_data() { TestHome::addEngineRows(); }
    void workstationsCreatingTheRowAtOnce()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        {
            // Opened and closed once so that the schema exists before the rows are deleted below.
            TFrm_Data schema(home.path());
            QVERIFY(schema.DBReady());
        }
        {
            OtherWorkstation check(home);
            QVERIFY(check.run(QStringLiteral("delete from info")));
            QVERIFY(check.run(QStringLiteral("delete from T_SoftInfo")));
        }
        constexpr int Workstations = 3;
        constexpr int Rounds = 5;
        // Opening and closing a TFrm_Data are done one workstation at a time under this mutex; the
        // saves themselves run side by side.
        QMutex opening;
        // Each thread writes only its own slot, so the counters need no lock.
        std::vector<int> failures(Workstations, 0);
        std::vector<std::unique_ptr<QThread>> workstations;
        for (int w = 0; w < Workstations; ++w) {
            workstations.emplace_back(QThread::create([&, w] {
                opening.lock();
                auto data = std::make_unique<TFrm_Data>(home.path());
                opening.unlock();
                ProgramSettings settings(*data);
                for (int i = 0; i < Rounds; ++i) {
                    QSqlError error;
                    // Each failed save adds 1. Three workstations, five rounds and three saves
                    // give 45 saves, all of which must succeed.
                    failures[w] += !settings.saveCompany(company(QStringLiteral("公司%1").arg(w)), &error);
                    failures[w] += !settings.saveProgramName(QStringLiteral("名%1").arg(w), &error);
                    // Alternates the switch, so the workstations also race on updates of the same
                    // row, not only on creating it.
                    failures[w] += !settings.saveAutomaticCodes(i % 2 == 0, &error);
                }
                // The connection is destroyed while holding the same mutex that guarded its
                // opening.
                const QMutexLocker closing(&opening);
                data.reset();
            }));
        }
        for (auto &thread : workstations)
            thread->start();
        for (auto &thread : workstations)
            QVERIFY(thread->wait(120000));
        for (int w = 0; w < Workstations; ++w)
            QCOMPARE(failures[w], 0);
        OtherWorkstation check(home);
        QCOMPARE(check.scalar(QStringLiteral("select count(*) from info")).toInt(), 1);
        QCOMPARE(check.scalar(QStringLiteral("select count(*) from T_SoftInfo")).toInt(), 1);
    }

    // A write the database refuses leaves nothing behind and says why.
    void refusedSettings_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("what");
        const QStringList cases = {"program name", "automatic codes", "company"};
        TestHome::addEngineRows(cases, [](QTestData &row, int i) { row << i; });
    }

    void refusedSettings()
    {
        QFETCH(QString, engine);
        QFETCH(int, what);
        TestHome home(engine);
        TFrm_Data data(home.path());
        OtherWorkstation check(home);
        const QString table = what == 2 ? QStringLiteral("info") : QStringLiteral("T_SoftInfo");
        // The table is emptied, so any row found afterwards could only come from the refused save.
        QVERIFY(check.run(QStringLiteral("delete from ") + table));
        // A condition that always holds, so every insert or update of the table is refused.
        refuse(check, engine, table, QStringLiteral("1 = 1"));
        QSqlError error;
        ProgramSettings settings(data);
        const bool saved = what == 0   ? settings.saveProgramName(QStringLiteral("名"), &error)
                           : what == 1 ? settings.saveAutomaticCodes(true, &error)
                                       : settings.saveCompany(company(QStringLiteral("公司")), &error);
        QVERIFY(!saved);
        // The error carries the text the trigger raised.
        QVERIFY2(error.text().contains(QStringLiteral("refused here")), qPrintable(error.text()));
        QCOMPARE(check.scalar(QStringLiteral("select count(*) from ") + table).toInt(), 0);
        // No transaction was left open.
        QVERIFY(data.beginTransaction(&error));
        // Rolls back the probe transaction, so the connection is left as it was before the test.
        data.rollback();
    }

    // The grid configurations are written whole or not at all.
    void columnWritesAllOrNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("what");
        const QStringList cases = {"shown columns", "order and widths", "price columns"};
        TestHome::addEngineRows(cases, [](QTestData &row, int i) { row << i; });
    }

    void columnWritesAllOrNothing()
    {
        QFETCH(QString, engine);
        QFETCH(int, what);
        TestHome home(engine);
        TFrm_Data data(home.path());
        OtherWorkstation check(home);
        const QString everything = QStringLiteral("select FieldShowID, Show, ShowID, Width from T_FieldShow order by FieldShowID");
        // The last row each write reaches is refused: the rows before it must stay as they were.
        QString refused;
        QSqlError error;
        ColumnSettings columns(data);
        // Returns the Name of each Custom column with the given Show flag, in id order. As a side
        // effect it leaves refused set to the Field of the last of them, so the call made last
        // decides which field gets refused.
        const auto captions = [&](int show) {
            QStringList names;
            for (const QVariantList &column : check.rows(QStringLiteral("select Name, Field from T_FieldShow where TableName = 'Custom' "
                                                                        "and Show = :s order by FieldShowID"), {{":s", show}})) {
                names << column.value(0).toString();
                refused = column.value(1).toString();
            }
            return names;
        };
        switch (what) {
        case 0: {
            // Hides the Custom column with the highest id, so at least one column is hidden before
            // the swap.
            QVERIFY(check.run(QStringLiteral("update T_FieldShow set Show = 0 where FieldShowID = "
                                             "(select max(FieldShowID) from T_FieldShow where TableName = 'Custom')")));
            const QStringList shown = captions(1);
            // Called last, so refused becomes the Field of the hidden column with the highest id.
            const QStringList hidden = captions(0);
            QVERIFY(shown.size() > 1 && !hidden.isEmpty());
            const QList<QVariantList> before = check.rows(everything);
            refuse(check, engine, QStringLiteral("T_FieldShow"), QStringLiteral("new.Field = '%1'").arg(refused));
            // Every shown column hidden and the hidden ones shown.
            QVERIFY(!columns.setShown(QStringLiteral("custom"), shown, hidden, &error));
            QCOMPARE(check.rows(everything), before);
            break;
        }
        case 1: {
            QVector<ColumnSettings::Layout> layout;
            // Descending id order, so the last layout entry, and the refused field, is the Custom
            // column with the lowest id. Every width is set to 77.
            for (const QVariant &field : check.column(QStringLiteral("select Field from T_FieldShow where TableName = 'Custom' order by FieldShowID desc")))
                layout.append({field.toString(), 77});
            QVERIFY(layout.size() > 1);
            refused = layout.last().field;
            const QList<QVariantList> before = check.rows(everything);
            refuse(check, engine, QStringLiteral("T_FieldShow"), QStringLiteral("new.Field = '%1'").arg(refused));
            QVERIFY(!columns.saveLayout(QStringLiteral("Custom"), layout, &error));
            QCOMPARE(check.rows(everything), before);
            break;
        }
        case 2: {
            // At least two price columns are needed, so that some row is written before the
            // refused one.
            QVERIFY(check.scalar(QStringLiteral("select count(*) from T_FieldShow where DotSize = 1 or DotSize = 3")).toInt() > 1);
            const QList<QVariantList> before = check.rows(everything);
            refuse(check, engine, QStringLiteral("T_FieldShow"),
                   QStringLiteral("new.FieldShowID = (select max(FieldShowID) from T_FieldShow where DotSize = 1 or DotSize = 3)"));
            QVERIFY(!columns.showPriceColumns(false, &error));
            QCOMPARE(check.rows(everything), before);
            break;
        }
        }
        QVERIFY2(error.text().contains(QStringLiteral("refused here")), qPrintable(error.text()));
        // Succeeds only if the failed write left no transaction open.
        QVERIFY(data.beginTransaction(&error));
        data.rollback();
    }

private:
    // Makes the database refuse each row written to table where condition holds (of NEW).
    static void refuse(OtherWorkstation &check, const QString &engine, const QString &table, const QString &condition)
    {
        // SQLite needs one trigger per event; raise(abort) makes the statement fail with this
        // text. The condition may refer to new.
        if (engine == QLatin1String("sqlite")) {
            for (const char *event : {"insert", "update"})
                QVERIFY(check.run(QStringLiteral("create trigger refuse_%1 before %1 on %2 when %3 "
                                                 "begin select raise(abort, 'refused here'); end")
                                      .arg(QLatin1String(event), table, condition)));
            return;
        }
        // PostgreSQL triggers call a function, so the condition goes into a plpgsql function that
        // raises the same text and otherwise lets the row through.
        QVERIFY(check.run(QStringLiteral("create function refuse_row() returns trigger language plpgsql as "
                                         "$$ begin if %1 then raise exception 'refused here'; end if; return new; end $$")
                              .arg(condition)));
        QVERIFY(check.run(QStringLiteral("create trigger refuse_row before insert or update on %1 "
                                         "for each row execute function refuse_row()").arg(table)));
    }
};

// Runs without a GUI application; none of these tests opens a window.
QTEST_GUILESS_MAIN(TestProgramSettings)
#include "TestProgramSettings.moc"
