/*
 * Tests the window in which the logged-in operator changes his own password. Each test builds a
 * Fixture on a database engine, logs its session in, opens TFrm_ChangePass on the fixture's data
 * and session, types into the boxes and presses the buttons. A MessageRecorder then shows which
 * message boxes appeared, and direct queries on the admin table show what was stored. The
 * data-driven test gets its engine column, and one row per engine, from TestHome::addEngineRows.
 */
#include "MessageRecorder.h"
#include "PasswordHash.h"
#include "Session.h"
#include "TFrm_ChangePass.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QPushButton>
#include <QTest>

// The operator changing his own password in the window: what it shows and where the focus
// goes. Which passwords the store takes is TestOperatorAccounts' to say.
class TestPasswords : public QObject
{
    Q_OBJECT

    struct Fixture : TestDatabase
    {
        using TestDatabase::TestDatabase;

        // The window is built on this session, so each test logs it in before opening the window.
        Session session;

        // Stores the given text as it is in the Password column, so callers pass
        // PasswordHash::hash output. The bound parameters let names with a quote, such as 王'五, go
        // in unaltered.
        void addOperator(const QString &name, const QString &stored)
        {
            run(QStringLiteral("insert into admin (UserName, Password, PartName) values (:n, :p, '普通用户')"),
                {{":n", name}, {":p", stored}});
        }

        // Reads the stored hash back, so a test can compare it before and after pressing OK.
        QString storedPassword(const QString &name)
        {
            return scalar(QStringLiteral("select Password from admin where UserName = :n"), {{":n", name}}).toString();
        }
    };

private slots:
    void windowOpensOnTheOperator()
    {
        Fixture f(QStringLiteral("sqlite"));
        f.session.logIn(QStringLiteral("Admin"));
        TFrm_ChangePass window(f.data, f.session);
        window.show();
        // Makes the window active so that focusWidget() and the key clicks below act on it.
        QApplication::setActiveWindow(&window);
        QCOMPARE(window.windowTitle(), QStringLiteral("修改我的登录密码"));
        QCOMPARE(control<QLineEdit>(&window, "Edit_User")->text(), QStringLiteral("Admin"));
        QVERIFY(!control<QLineEdit>(&window, "Edit_User")->isEnabled());
        for (const char *box : {"Edit_oldpass", "Edit_newpass", "Edit_ConfirmPass"}) {
            QCOMPARE(control<QLineEdit>(&window, box)->echoMode(), QLineEdit::Password);
            QVERIFY(control<QLineEdit>(&window, box)->text().isEmpty());
        }
        // The buttons come first in the tab order.
        QStringList order;
        // Five tabs walk the five focusable controls once, recording where the focus was before
        // each tab.
        for (int i = 0; i < 5; ++i) {
            order << window.focusWidget()->objectName();
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"Btn_OK", "Btn_Exit", "Edit_oldpass", "Edit_newpass", "Edit_ConfirmPass"}));
        // Neither Enter nor Escape does anything by itself.
        MessageRecorder recorder;
        QTest::keyClick(window.focusWidget(), Qt::Key_Return);
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        QVERIFY(recorder.messages().isEmpty());
    }

    // Each row gives the password stored beforehand, what is typed as the current one, the new
    // password, its confirmation, and the message text and caption expected.
    void changingThePassword_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("typedCurrent");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        // One case for each answer of the store.
        const QStringList cases = {"changed", "wrong current password", "confirmation differs"};
        const QString wrong = QStringLiteral("当前密码错误!");
        const QString verify = QStringLiteral("在\"验证\"框中重新输入新密码并单击\"确定\"按钮,以验证新密码.");
        const QString done = QStringLiteral("修改密码成功!");
        TestHome::addEngineRows(cases, [&](QTestData &row, int i) {
            switch (i) {
            // Blanks and all, the texts reach the store as typed.
            case 0: row << " o ld " << " o ld " << " n'e\\w一二三四五六七八九十十一 " << " n'e\\w一二三四五六七八九十十一 " << done << "成功"; break;
            case 1: row << "old" << "Old" << "new" << "new" << wrong << "密码错误"; break;
            case 2: row << "old" << "old" << "new" << "New" << verify << "验证密码"; break;
            }
        });
    }

    void changingThePassword()
    {
        QFETCH(QString, engine);
        QFETCH(QString, current);
        QFETCH(QString, typedCurrent);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        Fixture f(engine);
        f.addOperator(QStringLiteral("王'五"), PasswordHash::hash(current));
        // Kept so that the failure cases can show the stored hash did not change.
        const QString before = f.storedPassword(QStringLiteral("王'五"));
        f.session.logIn(QStringLiteral("王'五"));
        TFrm_ChangePass window(f.data, f.session);
        window.show();
        typeInto(control<QLineEdit>(&window, "Edit_oldpass"), typedCurrent);
        typeInto(control<QLineEdit>(&window, "Edit_newpass"), newPassword);
        typeInto(control<QLineEdit>(&window, "Edit_ConfirmPass"), confirmation);
        MessageRecorder recorder;
        control<QPushButton>(&window, "Btn_OK")->click();

        QCOMPARE(recorder.texts(), QStringList{message});
        QCOMPARE(recorder.messages().first().caption, caption);
        QCOMPARE(recorder.messages().first().icon, QMessageBox::Information);
        const QString after = f.storedPassword(QStringLiteral("王'五"));
        // Only the success row has this caption; both failure rows must leave the window open and
        // the store as it was.
        if (caption != QStringLiteral("成功")) {
            QVERIFY(window.isVisible());
            QCOMPARE(after, before);
            // The typed texts stay, the focus goes to the box to correct.
            QCOMPARE(control<QLineEdit>(&window, "Edit_oldpass")->text(), typedCurrent);
            QCOMPARE(window.focusWidget()->objectName(),
                     QString::fromLatin1(caption == QStringLiteral("密码错误") ? "Edit_oldpass" : "Edit_ConfirmPass"));
            return;
        }
        QVERIFY(!window.isVisible());
        // Checked with PasswordHash::matches against the typed text, not against a fixed stored
        // value.
        QVERIFY(PasswordHash::matches(after, newPassword));
    }

    // Deleted by another workstation since this login: there is nothing to change.
    void changingTheDeletedOperatorsPassword_data() { TestHome::addEngineRows(); }
    void changingTheDeletedOperatorsPassword()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // The operator starts with the hash of an empty password, so OK is pressed with all boxes
        // left empty.
        f.addOperator(QStringLiteral("王五"), PasswordHash::hash(QString()));
        f.session.logIn(QStringLiteral("王五"));
        TFrm_ChangePass window(f.data, f.session);
        window.show();
        // Deleted only after the window is open, as another workstation would do it.
        f.run(QStringLiteral("delete from admin where UserName = '王五'"));
        MessageRecorder recorder;
        control<QPushButton>(&window, "Btn_OK")->click();
        QCOMPARE(recorder.texts(), QStringList{"该操作员已被删除，无法修改密码。"});
        QVERIFY(window.isVisible());
    }
};

// Builds a GUI application, since this test shows real windows.
QTEST_MAIN(TestPasswords)
#include "TestPasswords.moc"
