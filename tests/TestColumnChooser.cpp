/*
 * Drives the column-chooser dialogs through the main window and checks the Name and Show flags
 * they write to T_FieldShow. Fixture sets up a test database for one engine, logs Admin in and
 * shows the main window. Its inChooser queues the dialog steps on a zero-delay timer before
 * calling whatever opens the modal dialog, so the steps run inside that dialog's event loop. Its
 * flags reads a configuration back as caption=flag strings, so the state before and after can be
 * compared. The tests cover the chooser of each browser grid, captions shared by several rows or
 * edged with blanks, and the variant that stays open after confirming.
 */
#include "ColumnChooser.h"
#include "MessageRecorder.h"
#include "Session.h"
#include "TFrm_Custom.h"
#include "TFrm_Field.h"
#include "TFrm_FieldShow.h"
#include "TFrm_Main.h"
#include "TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// The column chooser: which columns a grid configuration shows, switched by caption.
class TestColumnChooser : public QObject
{
    Q_OBJECT

    struct Fixture : TestDatabase
    {
        // main is built from data, which comes from the TestDatabase base; bases are constructed
        // before members, so data is ready by the time main uses it.
        explicit Fixture(const QString &engine) : TestDatabase(engine), main(data)
        {
            main.session().logIn(QStringLiteral("Admin"));
            main.show();
        }

        // Runs the steps inside the chooser that opening shows; returns whether it was still
        // open after them (it is then closed by "取消(&C)").
        template <class Window>
        bool inChooser(QPointer<Window> &reference, const std::function<void()> &open,
                       const std::function<void(Window &)> &steps)
        {
            bool stillOpen = false;
            // The zero-delay timer fires only once an event loop runs, and the first one here is
            // the modal loop that open() enters, so the steps see the dialog already shown. This
            // relies on open() blocking until the dialog closes: if it returned at once, the timer
            // would not have fired yet and stillOpen would still be false.
            QTimer::singleShot(0, [&] {
                // A failing QVERIFY returns from this lambda only; QtTest still records the
                // failure against the running test.
                QVERIFY(reference);
                steps(*reference);
                // The QPointer is checked again because the steps may have closed and deleted the
                // dialog; stillOpen then stays false and no exit click is sent.
                stillOpen = reference && reference->isVisible();
                if (reference)
                    QTest::mouseClick(reference->template findChild<QPushButton *>(QStringLiteral("Btn_exit")), Qt::LeftButton);
            });
            open();
            return stillOpen;
        }

        // caption -> flag, of one configuration, in column order.
        QStringList flags(const QString &configuration)
        {
            // Rows come in ShowID then FieldShowID order, so two lists compare column by column; a
            // row named 品牌 with Show 1 becomes "品牌=1".
            QStringList list;
            for (const QVariantList &row : rows(QStringLiteral("select Name, Show from T_FieldShow where TableName = :t "
                                                               "order by ShowID, FieldShowID"),
                                                {{":t", configuration}}))
                list << row.value(0).toString() + QLatin1Char('=') + row.value(1).toString();
            return list;
        }

        TFrm_Main main;
    };

    // Item texts in list order, duplicates included, so captions can be both compared and counted.
    static QStringList entries(const QListWidget *list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    }
    // Clicks the child button with the given object name with the left mouse button, as a user
    // would.
    static void press(QWidget &window, const char *button)
    {
        QTest::mouseClick(window.findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    }

private slots:
    void everyBrowserGridHasItsChooser_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("configuration");
        // Actions and configurations pair by index: ShowField_Cust belongs to Custom,
        // ShowField_Contact to Contact, and so on down both lists.
        const QStringList actions = {"ShowField_Cust", "ShowField_Contact", "ShowField_Sch", "ShowField_Sale"};
        const QStringList configurations = {"Custom", "Contact", "Schedule", "Bill"};
        TestHome::addEngineRows(actions, [&](QTestData &row, int i) { row << actions[i] << configurations[i]; });
    }
    void everyBrowserGridHasItsChooser()
    {
        QFETCH(QString, engine);
        QFETCH(QString, action);
        QFETCH(QString, configuration);
        Fixture f(engine);
        // Hides the columns with ShowID 1; the checks below expect this to leave exactly one
        // caption in the hidden list and every other caption shown.
        f.run(QStringLiteral("update T_FieldShow set Show = 0 where ShowID = 1 and TableName = :t"), {{":t", configuration}});
        const QStringList before = f.flags(configuration);
        // The command is looked up on the main window first and, failing that, among the customer
        // browser's own actions.
        QAction *command = f.main.command(action) ? f.main.command(action)
                                                 : Frm_Custom->findChild<QAction *>(action);
        QVERIFY(command && command->isEnabled());
        QCOMPARE(command->text(), QStringLiteral("设置列显示"));
        MessageRecorder messages;
        // Frm_Field is passed by reference so the timer's lambda reads the dialog that the command
        // has just created.
        const bool stillOpen = f.inChooser<TFrm_Field>(Frm_Field, [&] { command->trigger(); }, [&](TFrm_Field &window) {
            QCOMPARE(window.windowTitle(), QStringLiteral("选择显示的字段"));
            QCOMPARE(window.ConfigName().toLower(), configuration.toLower());
            auto *hidden = window.findChild<QListWidget *>(QStringLiteral("SrcList"));
            auto *shown = window.findChild<QListWidget *>(QStringLiteral("DstList"));
            QCOMPARE(entries(hidden).size(), 1);
            // Hidden and shown entries together must match the configuration's rows, one entry per
            // row, none lost or doubled.
            QCOMPARE(entries(hidden).size() + entries(shown).size(), before.size());
            QVERIFY(window.findChild<QPushButton *>(QStringLiteral("SP_allright"))->isEnabled());
            // Opening again while it is open does nothing.
            command->trigger();
            // The second trigger must not open another dialog on top; the same window is still the
            // active modal widget.
            QCOMPARE(QApplication::activeModalWidget(), &window);
            // Once everything is on the hidden side, nothing is left to move left, while moving
            // back to the right is possible.
            press(window, "SP_allleft");
            QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("SP_left"))->isEnabled());
            QVERIFY(window.findChild<QPushButton *>(QStringLiteral("SP_right"))->isEnabled());
            press(window, "Btn_ok");
        });
        // Btn_ok closed the dialog, so inChooser had no exit click to make.
        QVERIFY(!stillOpen);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("修改完成！")});
        QStringList hiddenAll = before;
        // The expected result is every flag cleared in place, e.g. "X=1" becomes "X=0", with the
        // row order unchanged.
        hiddenAll.replaceInStrings(QStringLiteral("=1"), QStringLiteral("=0"));
        QCOMPARE(f.flags(configuration), hiddenAll);
    }

    void storesByCaption_data() { TestHome::addEngineRows(); }
    void storesByCaption()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // Two rows under one caption, one hidden, one shown; one caption with blanks around it.
        f.run(QStringLiteral("update T_FieldShow set Name = '品牌', Show = 0 where TableName = 'Custom' and Field = 'largess'"));
        f.run(QStringLiteral("update T_FieldShow set Name = ' 备注信息 ' where TableName = 'Custom' and Field = 'memo'"));
        MessageRecorder messages;
        f.inChooser<TFrm_Field>(Frm_Field, [&] { f.main.command(QStringLiteral("ShowField_Cust"))->trigger(); },
                                [&](TFrm_Field &window) {
                                    auto *hidden = window.findChild<QListWidget *>(QStringLiteral("SrcList"));
                                    // Only the row hidden above is listed on the left; the other
                                    // row under the same caption sits on the right.
                                    QCOMPARE(entries(hidden), QStringList{QStringLiteral("品牌")});
                                    QVERIFY(entries(window.findChild<QListWidget *>(QStringLiteral("DstList")))
                                                .contains(QStringLiteral(" 备注信息 ")));
                                    // Confirming without a move rewrites every flag.
                                    press(window, "Btn_ok");
                                });
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("修改完成！")});
        QStringList flags = f.flags(QStringLiteral("Custom"));
        // The caption was on the shown side, so both rows stored under it end up with Show 1,
        // although one of them was listed on the hidden side.
        QVERIFY2(flags.count(QStringLiteral("品牌=1")) == 2, qPrintable(flags.join(',')));

        // Now both to the left, and everything else: the blank-edged caption stays shown.
        f.inChooser<TFrm_Field>(Frm_Field, [&] { f.main.command(QStringLiteral("ShowField_Cust"))->trigger(); },
                                [&](TFrm_Field &window) {
                                    auto *shown = window.findChild<QListWidget *>(QStringLiteral("DstList"));
                                    QCOMPARE(entries(shown).count(QStringLiteral("品牌")), 2);
                                    // indexOf finds the first of the two equal captions; it
                                    // returns a qsizetype, hence the cast to int.
                                    shown->setCurrentRow(int(entries(shown).indexOf(QStringLiteral("品牌"))));
                                    press(window, "SP_left");
                                    auto *hidden = window.findChild<QListWidget *>(QStringLiteral("SrcList"));
                                    // Only one of the two equal entries has moved; the other stays
                                    // on the right until SP_allleft.
                                    QCOMPARE(entries(hidden), QStringList{QStringLiteral("品牌")});
                                    press(window, "SP_allleft");
                                    press(window, "Btn_ok");
                                });
        flags = f.flags(QStringLiteral("Custom"));
        // filter matches "=1" anywhere in each string, so this asserts that exactly one row of the
        // configuration is still shown.
        QCOMPARE(flags.filter(QStringLiteral("=1")), QStringList{QStringLiteral(" 备注信息 =1")});
    }

    void analysisChooserStaysOpen_data() { TestHome::addEngineRows(); }
    void analysisChooserStaysOpen()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        MessageRecorder messages;
        // The chooser is opened directly, with a lower-case configuration name and the stays-open
        // variant; the rows are read back below as Scheduletj.
        const bool stillOpen = f.inChooser<TFrm_FieldShow>(
            Frm_FieldShow,
            [&] { ColumnChooser::open(&f.main, QStringLiteral("scheduletj"), ColumnChooser::Variant::StaysOpen); },
            [&](TFrm_FieldShow &window) {
                auto *shown = window.findChild<QListWidget *>(QStringLiteral("DstList"));
                // Row 0 of the shown list is the first shown column, which the checks below expect
                // to be 维修单号.
                shown->setCurrentRow(0);
                press(window, "SP_left");
                press(window, "Btn_ok");
                // In this variant confirming saves without closing, so a second confirm is
                // possible and produces a second message.
                QVERIFY(window.isVisible());
                press(window, "Btn_ok");
            });
        // The dialog was still open after the steps, so inChooser closed it through Btn_exit.
        QVERIFY(stillOpen);
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("修改完成！"), QStringLiteral("修改完成！")}));
        const QStringList flags = f.flags(QStringLiteral("Scheduletj"));
        QCOMPARE(flags.first(), QStringLiteral("维修单号=0"));
        // Confirming twice with no change in between still leaves a single hidden row.
        QCOMPARE(flags.filter(QStringLiteral("=0")).size(), 1);
    }
};

QTEST_MAIN(TestColumnChooser)
#include "TestColumnChooser.moc"
