/*
 * Tests the combined customer search and the index behind it, once per database engine given by
 * TestHome. Fixture seeds seven customers, logs an operator in and drives the modal dialog: a
 * zero-delay timer queued before the command fires runs the Fill steps inside the dialog, and the
 * test then reads the result from data.Qry_Cust. The dialog tests check matching rules, owner
 * permissions, the empty search and the reset button. The later tests leave the dialog and use
 * SearchIndexCheck to compare the index-backed lookup with a plain LIKE over many keys, over
 * common and rare keys, across schema upgrades and after every kind of write.
 */
#include "CheckedDateEdit.h"
#include "DataGrid.h"
#include "MessageRecorder.h"
#include "OtherWorkstation.h"
#include "SearchIndexCheck.h"
#include "Session.h"
#include "TFrm_Custom.h"
#include "TFrm_Main.h"
#include "TFrm_S_Cust.h"
#include "TestDatabase.h"
#include "TypeKeys.h"

#include <QSqlQuery>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// The combined customer search, driven through its command as the service desk uses it.
class TestCustomerSearch : public QObject
{
    Q_OBJECT

    using Fill = std::function<void(TFrm_S_Cust &)>;

    struct Fixture : TestDatabase
    {
        // The seven rows are chosen to sit on the edges of the rules. K4 is installed at 23:59 on
        // 28 February, just before a range that starts on 1 March. K5 and K6 fall on the same day
        // at different times. K1 and K4 have blanks in their mobile numbers. Quotes, % and _
        // appear in the names, and the money values 5, 15 and 50 all contain the digit 5.
        explicit Fixture(const QString &engine) : TestDatabase(engine), main(data)
        {
            // code, name, owner, mobile, installed, money
            const QList<QStringList> customers = {
                {"K1", "格力空调", "Admin", "138 0000 0001", "2026-03-01 00:00:00", "5"},
                {"K2", "新格力", "Admin", "13900000002", "2026-03-31 00:00:00", "15"},
                {"K3", "李四'店", "bob", "13700000003", "2026-04-01 00:00:00", "50"},
                {"K4", "100%满意", "bob", "136 00000004", "2026-02-28 23:59:00", "7"},
                {"K5", "a_b空调", "bob", "13500000005", "2026-03-15 10:30:00", "12"},
                {"K6", "axb空调", "Admin", "13400000006", "2026-03-15 00:00:00", "8"},
                {"K7", "格力专卖", "bob", "13300000007", "2026-03-20 00:00:00", "9"},
            };
            // Install dates are parsed from the fixed format into QDateTime values, and money is
            // converted to double, so the columns are bound with real types rather than text.
            for (const QStringList &c : customers)
                addCustomer({{"CustCode", c[0]}, {"Company", c[1]}, {"f_user", c[2]}, {"Mobile", c[3]},
                             {"installdate", QDateTime::fromString(c[4], QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                             {"money", c[5].toDouble()}});
        }

        // An operator with Admin's permissions less the given function codes.
        void addOperator(const QString &name, const QStringList &revoked)
        {
            // The new operator gets an empty password, and IsUser is bound as true.
            QVERIFY(data.RunStatement(data.Qry_Str, QStringLiteral("insert into admin (UserName, Password, IsUser) values (:n, '', :yes)"),
                                      {{":n", name}, {":yes", true}}));
            // Copies every permission row of Admin under the new name, so that the operator starts
            // with exactly Admin's authorities before any are revoked.
            QVERIFY(data.RunStatement(data.Qry_Str,
                                      QStringLiteral("insert into T_UserAuthority (UserName, FunctionName, Authority, Tag, Code) "
                                                     "select :n, FunctionName, Authority, Tag, Code from T_UserAuthority "
                                                     "where UserName = 'Admin' order by UserAuthorityID"),
                                      {{":n", name}}));
            // Revoking means setting Authority to false on the copied row with that function code.
            // Rows are not deleted.
            for (const QString &code : revoked)
                QVERIFY(data.RunStatement(data.Qry_Str, QStringLiteral("update T_UserAuthority set Authority = :no where UserName = :n and Code = :c"),
                                          {{":no", false}, {":n", name}, {":c", code}}));
        }

        // The operator is logged in before the main window is shown, so the session already names
        // the operator when the search command later opens the dialog.
        void open(const QString &operatorName = QStringLiteral("Admin"))
        {
            main.session().logIn(operatorName);
            main.show();
        }

        // Opens the search by its command; each step runs inside the modal dialog, which then
        // closes by "退出(&Q)". Returns whether the dialog was still open before that.
        bool search(const QList<Fill> &steps)
        {
            // Captured by reference. It is written inside the timer before trigger() returns, and
            // is read only after that.
            bool stayedOpen = false;
            // The dialog is modal, so trigger() below does not return until the dialog closes.
            // This zero-delay timer is queued first so that it runs inside the dialog's own event
            // loop, with Frm_S_Cust already set.
            QTimer::singleShot(0, [&] {
                QVERIFY(Frm_S_Cust);
                for (const Fill &step : steps) {
                    step(*Frm_S_Cust);
                    // A step may close the dialog, which leaves Frm_S_Cust null. The loop then
                    // stops and stayedOpen stays false, so callers that wrap search() in QVERIFY
                    // are asserting that OK keeps the dialog open.
                    if (!Frm_S_Cust)
                        return;
                }
                // Visibility is read before the exit click, because after that click the dialog is
                // gone.
                stayedOpen = Frm_S_Cust->isVisible();
                QTest::mouseClick(Frm_S_Cust->findChild<QPushButton *>(QStringLiteral("btn_exit")), Qt::LeftButton);
            });
            main.command(QStringLiteral("SearchCust"))->trigger();
            return stayedOpen;
        }

        // Lists CustCode for each record of Qry_Cust in row order. The expected lists are compared
        // in that order, so the browser's sort order is part of each check.
        QStringList codes() const
        {
            QStringList list;
            for (int row = 0; row < data.Qry_Cust->recordCount(); ++row)
                list << data.Qry_Cust->value(row, QStringLiteral("CustCode")).toString();
            return list;
        }

        TFrm_Main main;
    };

    // The step finds the widget by object name. For a combo box it types into the combo's line
    // edit. It gives the box focus first, as a user would. A missing widget fails the step through
    // QVERIFY2, which returns only from the step lambda.
    static Fill type(const char *control, const QString &text)
    {
        return [control, text](TFrm_S_Cust &dialog) {
            QWidget *box = dialog.findChild<QWidget *>(QString::fromLatin1(control));
            QVERIFY2(box, control);
            if (auto *combo = qobject_cast<QComboBox *>(box))
                box = combo->lineEdit();
            box->setFocus();
            typeKeys(box, text);
        };
    }
    // Clicking the check box toggles it. A picker that is already ticked would therefore be
    // unticked, so each picker is ticked at most once per search. The date is set after the click.
    static Fill tick(const char *picker, const QDate &date)
    {
        return [picker, date](TFrm_S_Cust &dialog) {
            auto *edit = dialog.findChild<CheckedDateEdit *>(QString::fromLatin1(picker));
            QTest::mouseClick(edit->checkBox(), Qt::LeftButton);
            edit->dateEdit()->setDate(date);
        };
    }
    // Clicks the named button inside the dialog.
    static Fill click(const char *button)
    {
        return [button](TFrm_S_Cust &dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
        };
    }

private slots:
    // The criteria, the expected lists and the labels passed to addEngineRows are matched by
    // index, so all three must stay in the same order. Examples: "格力" finds K1 and K7 but not K2
    // 新格力, because the name is matched as a prefix. Money "5" is matched as text and finds 5, 15
    // and 50, which are K1, K2 and K3. From 15 March finds K2, K3, K5, K6 and K7, with K5 included
    // at 10:30 on that day.
    void criteriaFindTheirCustomers_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QList<Fill>>("criteria");
        QTest::addColumn<QStringList>("expected");
        const QList<QList<Fill>> criteria = {
            {type("Edit_name", "格力")},
            {type("Edit_name", "李四'")},
            {type("Edit_name", "100%")},
            {type("Edit_name", "a_b")},
            {type("Edit_mobile", " ")},
            {tick("DateTimePicker1", {2026, 3, 1}), tick("DateTimePicker2", {2026, 3, 31})},
            {tick("DateTimePicker1", {2026, 3, 15})},
            {tick("DateTimePicker1", {2026, 3, 31}), tick("DateTimePicker2", {2026, 3, 1})},
            {type("Edit_money", "5")},
            {type("Edit_money", "abc")},
            {type("Edit_address", QString(400, QLatin1Char('x')))},
            {type("Combo_User", "bob"), type("Edit_name", "格力")},
            {type("Edit_name", "格力"), type("Edit_mobile", "0001")},
        };
        // An end date before the start date, money "abc" and a 400-character address all give an
        // empty list. The test also requires that none of them shows a message.
        const QList<QStringList> expected = {
            {"K1", "K7"}, {"K3"}, {"K4"}, {"K5"}, {"K1", "K4"}, {"K1", "K2", "K5", "K6", "K7"},
            {"K2", "K3", "K5", "K6", "K7"}, {}, {"K1", "K2", "K3"}, {}, {}, {"K7"}, {"K1"},
        };
        // Thirteen labels, one for each criterion. Each label's row receives criteria[i] and
        // expected[i] through the lambda.
        TestHome::addEngineRows({"name is a prefix", "quote is literal", "percent is literal", "underscore is literal",
                                 "a blank in the mobile number", "both days included", "from alone",
                                 "to before from", "amount as text", "amount not a number", "very long text",
                                 "operator box", "criteria joined"},
                                [&](QTestData &row, int i) { row << criteria[i] << expected[i]; });
    }
    // Besides the codes found, the test checks that no message box appeared, that status panel 1
    // reports the new count, and that the browser grid has its column titles again and a footer
    // that counts the rows.
    void criteriaFindTheirCustomers()
    {
        QFETCH(QString, engine);
        QFETCH(QList<Fill>, criteria);
        QFETCH(QStringList, expected);
        Fixture f(engine);
        f.open();
        MessageRecorder messages;
        // Appends the OK click after the criteria, and requires that the dialog is still open
        // after OK.
        QVERIFY(f.search(QList<Fill>(criteria) << click("btn_ok")));
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(f.codes(), expected);
        QCOMPARE(f.main.statusPanel(1)->text(), QStringLiteral("当前共有 %1 条用户记录").arg(expected.size()));
        // The browser's columns are laid out again from the configuration, footer included.
        QCOMPARE(Frm_Custom->Grid_Cust()->columnTitle(1), QStringLiteral("用户名称"));
        QCOMPARE(Frm_Custom->Grid_Cust()->footerText(1), QString::number(expected.size()));
    }

    // Each row revokes 0610, 0201 or both from bob. The owner box is fixed exactly when 0201 is
    // gone.
    void ownerRules_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("revoked");
        QTest::addColumn<bool>("operatorBoxFixed");
        // Slot 35 (0610) searches every owner; slot 8 (0201) may pick the owner in the box.
        const QList<QStringList> revoked = {{"0610", "0201"}, {"0610"}, {"0201"}};
        const QList<bool> fixed = {true, false, true};
        TestHome::addEngineRows({"without 35 and 8", "without 35", "without 8"}, [&](QTestData &row, int i) {
            row << revoked[i] << fixed[i];
        });
    }
    // Every row expects only K7. Without 0610, bob searches only his own customers. With 0610 but
    // without 0201, the box is fixed to bob, so the owner filter is bob again. Either way, K1 of
    // Admin is left out.
    void ownerRules()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, revoked);
        QFETCH(bool, operatorBoxFixed);
        Fixture f(engine);
        f.addOperator(QStringLiteral("bob"), revoked);
        f.open(QStringLiteral("bob"));
        f.search({[&](TFrm_S_Cust &dialog) {
                      auto *box = dialog.findChild<QComboBox *>(QStringLiteral("Combo_User"));
                      // A fixed box is disabled and preset to the operator. A free box is enabled
                      // and starts empty.
                      QCOMPARE(!box->isEnabled(), operatorBoxFixed);
                      QCOMPARE(box->currentText(), operatorBoxFixed ? QStringLiteral("bob") : QString());
                  },
                  type("Edit_name", "格力"), click("btn_ok")});
        // 格力空调 belongs to Admin: never found by bob without slot 35.
        QCOMPARE(f.codes(), QStringList{"K7"});
    }

    // The data function sets up only the engine column.
    void noCriterionLeavesTheList_data() { TestHome::addEngineRows(); }
    void noCriterionLeavesTheList()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.open();
        // With no search yet, the browser holds all seven customers, and an empty search must
        // leave exactly that list.
        const QStringList before = f.codes();
        QCOMPARE(before.size(), 7);
        // Captures messages from here on, so only the warning from the empty search is counted.
        MessageRecorder messages;
        QVERIFY(f.search({click("btn_ok")}));
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("没有查询项目!")});
        QCOMPARE(f.codes(), before);

        // "清空(&E)" empties the criteria, leaves the owner box and the dates; the dialog stays
        // open between searches, each one a fresh statement.
        messages.clear();
        // Several searches run in one dialog. After reset, the name is empty, but owner Admin and
        // the start date 1 January 2026 remain. Mobile "0002" then matches only K2: owner Admin,
        // 13900000002, installed 31 March.
        f.search({type("Edit_name", "格力"), click("btn_ok"),
                  [&](TFrm_S_Cust &) { QCOMPARE(f.codes(), (QStringList{"K1", "K7"})); },
                  type("Combo_User", "Admin"), tick("DateTimePicker1", {2026, 1, 1}), click("btn_reset"),
                  [](TFrm_S_Cust &dialog) {
                      QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("Edit_name"))->text(), QString());
                      QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("Combo_User"))->currentText(), QStringLiteral("Admin"));
                      QVERIFY(dialog.findChild<CheckedDateEdit *>(QStringLiteral("DateTimePicker1"))->isChecked());
                  },
                  type("Edit_mobile", "0002"), click("btn_ok")});
        QCOMPARE(messages.texts(), QStringList());
        // The owner box and the ticked date still count: Admin's 新格力, installed this year.
        QCOMPARE(f.codes(), QStringList{"K2"});
    }

    void opensTheBrowserFirst_data() { TestHome::addEngineRows(); }
    void opensTheBrowserFirst()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.open();
        // Closing every MDI window also closes the customer browser. QTRY_VERIFY waits because the
        // global pointer may be cleared only later from the event loop.
        f.main.findChild<QMdiArea *>()->closeAllSubWindows();
        QTRY_VERIFY(!Frm_Custom);
        // The first step runs while the dialog is open and already sees Frm_Custom. So the command
        // reopens the browser before it shows the dialog, and "新" then finds K2 in that browser.
        f.search({[](TFrm_S_Cust &) { QVERIFY(Frm_Custom); }, type("Edit_name", "新"), click("btn_ok")});
        QVERIFY(Frm_Custom);
        QCOMPARE(f.codes(), QStringList{"K2"});
    }

    // Whatever the key, the search through the index finds exactly the customers the plain
    // LIKE finds (letter case of Latin letters ignored as the engine's LIKE does, % _ \ and
    // quotes literal), in every indexed column and in the name with its initials, and it looks
    // the key up instead of reading every customer.
    void indexFindsWhatLikeFinds_data() { TestHome::addEngineRows(); }
    // Twenty customers get CustCode C0000000 to C0000019. Their initials are bound to both pinyin
    // and pinyin_readings. The empty name at odd index 17 is stored as NULL. Mobile is NULL when i
    // % 7 == 6, which is rows 6 and 13. The other columns cycle through their lists by i modulo
    // the list size.
    void indexFindsWhatLikeFinds()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        const QStringList names = {"王建国", "王建", "建国王", "张志强", "张三丰", "Ab空调专卖店", "aB空调", "ＡＢ商行",
                                   "100%满意", "a_b空调", "axb空调", "李四'店", "back\\slash", "😀表情店", "éclair",
                                   "长沙空调", QString(100, QChar(0x7a7a)), "", "x", "Straße"};
        const QStringList initials = {"wjg", "wj", "jgw", "zzq", "zsf", "ABktzmd", "abkt", "ＡＢsh", "100%my", "a_bkt",
                                      "axbkt", "ls'd", "b\\s", "😀bqd", "e", "zskt", "", "", "X", "s"};
        const QStringList mobiles = {"13800000001", "138 0000 0001", "13912345678", "1380", "", "15000001380"};
        const QStringList phones = {"0731-1234567", "0731-8888", "(0731)5555", "8888"};
        const QStringList addresses = {"长沙市五一大道1号", "湘潭市人民路23号", "Room 5B, 五一大道", "100%_路", "'"};
        const QStringList frames = {"SN00AB12CD34", "sn00ab", "Sn-00/ab", "机身00AB"};
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, Company, pinyin, pinyin_readings, Mobile, Tel, Address, airframe, batch) "
                                                "values (:code, :name, :pinyin, :pinyin, :mobile, :tel, :address, :frame, :batch)"),
                                 {{":code", QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0'))},
                                  {":name", names[i].isEmpty() && i % 2 ? QVariant() : QVariant(names[i])},
                                  {":pinyin", initials[i]},
                                  {":mobile", i % 7 == 6 ? QVariant() : QVariant(mobiles[i % mobiles.size()])},
                                  {":tel", phones[i % phones.size()]},
                                  {":address", addresses[i % addresses.size()]},
                                  {":frame", frames[i % frames.size()]},
                                  {":batch", QStringLiteral("AZ-2026-03-%1-%2").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i, 7, 10, QLatin1Char('0'))}}));
        }
        // The keys cover letter case, full-width letters, the LIKE characters % _ and backslash,
        // quotes, emoji and lengths around 100. Two of them, 99 and 101 repetitions of one
        // character, sit either side of the 100-character name. There are also blanks, accented
        // letters, ß against SS, and fragments of the codes and batches.
        const QStringList keys = {"a", "A", "b", "_", "%", "100%", "'", "\\", "\\s", "王", "王建", "建国", "王建国", "王建国x",
                                  "张志强", "zs", "ZZQ", "ab", "AB", "Ab空", "b空调专", "ＡＢ", "ａｂ", "😀", "😀表", "表情店",
                                  "1", "13", "138", "1380", "138 0", "0731-", "-", "(", "五一大道1号", "SN00ab",
                                  "az-2026-03-0", "空调", QString(99, QChar(0x7a7a)), QString(101, QChar(0x7a7a)),
                                  QString(300, QLatin1Char('x')), " ", "é", "ß", "SS", "c000001", "00000"};
        // The name is searched together with its initials, as the dialog does. Each indexed column
        // is then searched on its own.
        QList<QStringList> searched = {{"pinyin_readings", "Company"}};
        for (const QString &column : customerSearchIndex().columns)
            searched << QStringList{column};
        int found = 0;
        for (const QStringList &columns : searched) {
            for (const QString &key : keys) {
                const QString what = QStringLiteral("“%1” in %2").arg(key, columns.join(QLatin1Char('+')));
                const QStringList plain = SearchIndexCheck::codes(data.database(), data.dialect(), columns, key, false);
                // The index lookup must return the same codes, in the same order, as the plain
                // LIKE.
                QCOMPARE(SearchIndexCheck::codes(data.database(), data.dialect(), columns, key, true), plain);
                // The query is required to use the index only for keys that the engine can look
                // up. Other keys need only give the same result.
                if (SearchIndexCheck::canLookUp(engine, key))
                    QVERIFY2(SearchIndexCheck::usesIndex(data.database(), data.dialect(), columns, key), qPrintable(what));
                found += plain.size();
            }
        }
        // The keys do find customers: the comparison is no comparison of empty lists.
        QVERIFY2(found > 500, qPrintable(QString::number(found)));
    }

    // A key that a thousand customers hold is found another way on the server than one a few
    // hold: both find what the LIKE finds, and so does a key of one piece held by none. The
    // server tells a common key by asking its index, or, once analysed, by its statistics,
    // which stay as they were when the customers that made a key common are gone.
    void commonAndRareKeysFindWhatLikeFinds_data() { TestHome::addEngineRows(); }
    // Inserts 1200 customers K1 to K1200 named 格力空调 followed by the number, with initials glKT and
    // mobile 1380 followed by the number. Three more customers use their CJK names as codes, so
    // they do not begin with K.
    void commonAndRareKeysFindWhatLikeFinds()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        QVERIFY(data.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                                            "INSERT INTO custom (CustCode, Company, pinyin, pinyin_readings, Mobile) "
                                            "SELECT 'K' || CAST(i AS TEXT), '格力空调' || CAST(i AS TEXT), 'glKT', 'glKT', "
                                            "'1380' || CAST(i AS TEXT) FROM n")));
        for (const QString &name : {QStringLiteral("阚晟"), QStringLiteral("阚晟空调"), QStringLiteral("小阚")}) {
            QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, Company, pinyin, pinyin_readings) values (:code, :name, 'ks', 'ks')"),
                                 {{":code", name}, {":name", name}}));
        }
        // Returns the first key whose LIKE count differs from the expected hits, or whose index
        // result differs from the LIKE result. It returns an empty string when all keys agree, so
        // a QCOMPARE failure names the key.
        const auto findsWhatLikeFinds = [&](const QList<QPair<QString, int>> &keys) {
            for (const auto &[key, hits] : keys) {
                const QStringList columns = {QStringLiteral("pinyin_readings"), QStringLiteral("Company"), QStringLiteral("Mobile")};
                const QStringList plain = SearchIndexCheck::codes(data.database(), data.dialect(), columns, key, false);
                if (plain.size() != hits || SearchIndexCheck::codes(data.database(), data.dialect(), columns, key, true) != plain)
                    return key;
            }
            return QString();
        };
        // Worked counts: "空调" finds 1200 + 阚晟空调 = 1201. "调1" needs a number starting with 1: 1 +
        // 10 (10–19) + 100 (100–199) + 201 (1000–1200) = 312. "kt" and "KT" both find 1200,
        // because glKT is matched regardless of case.
        const QList<QPair<QString, int>> keys = {{"空调", 1201}, {"kt", 1200}, {"KT", 1200}, {"阚晟", 2},
                                                 {"张三", 0},   {"12", 33},   {"138", 1200}, {"调1", 312}};
        QCOMPARE(findsWhatLikeFinds(keys), QString());
        // Gathers statistics on custom, so the second pass runs with the planner's figures for the
        // common keys.
        QVERIFY(data.execute(QStringLiteral("ANALYZE custom")));
        QCOMPARE(findsWhatLikeFinds(keys), QString());
        // Removes only the generated K-coded rows. Statistics gathered earlier still describe 1200
        // rows, yet "空调" must now find only 阚晟空调, and the codes of the three CJK-named customers
        // survive.
        QVERIFY(data.execute(QStringLiteral("DELETE FROM custom WHERE CustCode LIKE 'K%'")));
        QCOMPARE(findsWhatLikeFinds({{"空调", 1}, {"kt", 0}, {"KT", 0}, {"阚晟", 2}, {"138", 0}, {"调1", 0}}), QString());
    }

    // The server's index from the version before sorted its pieces in the server's own
    // collation, which the searches no longer name: the upgrade makes it anew, so that they
    // look keys up in it again.
    void serverIndexOfTheVersionBeforeIsMadeAnew()
    {
        // The test needs a PostgreSQL engine and is skipped when none is given.
        if (!TestHome::engines().contains(QStringLiteral("postgresql")))
            QSKIP("no PostgreSQL server given");
        TestHome home(QStringLiteral("postgresql"));
        const ContainsIndex &index = customerSearchIndex();
        // Reads the index definition from pg_indexes, or returns an empty string when no index has
        // that name.
        const auto definition = [&](TFrm_Data &data) {
            QSqlQuery query(data.database());
            query.prepare(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = :name"));
            query.bindValue(QStringLiteral(":name"), index.name());
            return query.exec() && query.next() ? query.value(0).toString() : QString();
        };
        {
            // Scoped so that this TFrm_Data is destroyed before the second one opens the same
            // home.
            TFrm_Data data(home.path());
            const QString current = definition(data);
            QVERIFY2(current.contains(QStringLiteral("COLLATE \"C\"")), qPrintable(current));
            QVERIFY(data.execute(QStringLiteral("DROP INDEX ") + index.name()));
            // current is const, so a copy is edited. Removing the collation recreates the index as
            // an index of the older version would be.
            QVERIFY(data.execute(QString(current).remove(QStringLiteral(" COLLATE \"C\""))));
            // Setting the schema version to 7 marks the database as older, so the next opening
            // upgrades it.
            QVERIFY(data.execute(QStringLiteral("UPDATE T_SchemaVersion SET Version = 7")));
            QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, Company) values ('OLD', '旧客户甲')")));
            // Before the upgrade, the recreated index is not used for the key.
            QVERIFY(!SearchIndexCheck::usesIndex(data.database(), data.dialect(), {QStringLiteral("Company")}, QStringLiteral("客户")));
        }
        TFrm_Data data(home.path());
        // After reopening, the definition names COLLATE "C" again, the key is looked up through
        // the index, and the row inserted before the upgrade is found.
        QVERIFY(definition(data).contains(QStringLiteral("COLLATE \"C\"")));
        QVERIFY(SearchIndexCheck::usesIndex(data.database(), data.dialect(), {QStringLiteral("Company")}, QStringLiteral("客户")));
        QCOMPARE(SearchIndexCheck::codes(data.database(), data.dialect(), {QStringLiteral("Company")}, QStringLiteral("客户"), true),
                 QStringList{QStringLiteral("OLD")});
    }

    // Every way a customer is written keeps the index in step: a new customer, a changed
    // searched column, a change of other columns only, a removal, a write undone, and the same
    // from another workstation; a database made before the index gets it, filled, on upgrade.
    void everyWriteKeepsTheIndexInStep_data() { TestHome::addEngineRows(); }
    void everyWriteKeepsTheIndexInStep()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        // Each check runs both the index lookup and the plain LIKE, and both must return the
        // expected codes.
        const auto finds = [](TFrm_Data &data, const QString &key, const QStringList &expected) {
            const QStringList columns = {QStringLiteral("pinyin_readings"), QStringLiteral("Company"), QStringLiteral("Mobile")};
            QCOMPARE(SearchIndexCheck::codes(data.database(), data.dialect(), columns, key, true), expected);
            QCOMPARE(SearchIndexCheck::codes(data.database(), data.dialect(), columns, key, false), expected);
        };
        {
            // An older database: the customers were stored before there was an index. (Its
            // readings are there already: rows changed in the upgrade that builds the server's
            // index keep the index from the planner until older transactions of other
            // databases of the server have ended.)
            TFrm_Data data(home.path());
            // Drops the index with the engine's own statements, and version 5 marks the database
            // as older than the index. The reopening below must build the index and fill it with
            // OLD.
            for (const QString &sql : SearchIndexCheck::dropIndexStatements(engine))
                QVERIFY2(data.execute(sql), qPrintable(sql));
            QVERIFY(data.execute(QStringLiteral("UPDATE T_SchemaVersion SET Version = 5")));
            QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, Company, pinyin, Mobile) values ('OLD', '旧客户甲', 'jkhj', '18600001111')")));
        }
        TFrm_Data data(home.path());
        OtherWorkstation other(home);
        // OLD was stored before the index existed. Finding it by name and by mobile shows the
        // upgrade filled the index.
        finds(data, QStringLiteral("客户甲"), {"OLD"});
        finds(data, QStringLiteral("0001"), {"OLD"});

        QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, Company, pinyin, Mobile) values ('N1', '甲乙丙丁', 'jybd', '15011112222')")));
        finds(data, QStringLiteral("乙丙"), {"N1"});
        // "甲" is in both 甲乙丙丁 and 旧客户甲, and the codes come back in the order N1, OLD.
        finds(data, QStringLiteral("甲"), {"N1", "OLD"});
        // "1111" occurs in both 15011112222 and 18600001111.
        finds(data, QStringLiteral("1111"), {"N1", "OLD"});

        QVERIFY(data.execute(QStringLiteral("update custom set Company = '戊己庚', pinyin = 'wjg' where CustCode = 'N1'")));
        finds(data, QStringLiteral("乙丙"), {});
        finds(data, QStringLiteral("己庚"), {"N1"});
        // Changes only columns outside the search. 乙丙 written into memo must not be found, and 己庚
        // must still be found.
        QVERIFY(data.execute(QStringLiteral("update custom set money = 5, memo = '乙丙' where CustCode = 'N1'")));
        finds(data, QStringLiteral("己庚"), {"N1"});
        finds(data, QStringLiteral("乙丙"), {});

        // Written by the other workstation, found here.
        other.run(QStringLiteral("insert into custom (CustCode, Company, pinyin, Mobile) values ('W1', '辛壬癸', 'xrg', '13344445555')"));
        finds(data, QStringLiteral("壬癸"), {"W1"});
        other.run(QStringLiteral("update custom set Mobile = '13366667777' where CustCode = 'W1'"));
        // After the other workstation changes the mobile, the old digits 4444 no longer match and
        // the new digits 6666 do.
        finds(data, QStringLiteral("4444"), {});
        finds(data, QStringLiteral("6666"), {"W1"});
        other.run(QStringLiteral("delete from custom where CustCode = 'W1'"));
        finds(data, QStringLiteral("壬癸"), {});

        // A write undone leaves nothing behind.
        QVERIFY(data.beginTransaction());
        QVERIFY(data.execute(QStringLiteral("insert into custom (CustCode, Company) values ('R1', '回滚客户')")));
        QVERIFY(data.execute(QStringLiteral("update custom set Company = '回滚改名' where CustCode = 'N1'")));
        // After the rollback, neither the inserted R1 nor N1's new name is found, and N1 is found
        // by its old name again.
        data.rollback();
        finds(data, QStringLiteral("回滚"), {});
        finds(data, QStringLiteral("己庚"), {"N1"});

        QVERIFY(data.execute(QStringLiteral("delete from custom where CustCode = 'N1'")));
        finds(data, QStringLiteral("己庚"), {});
        finds(data, QStringLiteral("甲"), {"OLD"});
        finds(data, QStringLiteral("客户"), {"OLD"});
        // After all these writes, the name key is still looked up through the index.
        QVERIFY(SearchIndexCheck::usesIndex(data.database(), data.dialect(), {QStringLiteral("Company")}, QStringLiteral("客户")));
    }
};

QTEST_MAIN(TestCustomerSearch)
#include "TestCustomerSearch.moc"
