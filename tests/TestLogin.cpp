/*
 * Drives the login window against a test database on each engine, as an operator would. The
 * fixture adds operator rows whose passwords are stored either hashed or as clear text. logIn
 * picks a position in the name list, types into the password field and clicks OK. Each test then
 * checks the message boxes MessageRecorder captured, the session's operator, the window's
 * LoginDone result, what the Password column holds before and after, and the Config.ini value
 * login/username. That value carries the chosen position from one start to the next, so tests both
 * seed it and read it back.
 */
#include "MessageRecorder.h"
#include "PasswordHash.h"
#include "ProgramFiles.h"
#include "Session.h"
#include "TFrm_Login.h"
#include "TestDatabase.h"
#include "TypeKeys.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// The login window as an operator uses it: choose a name, type a password, press OK.
class TestLogin : public QObject
{
    Q_OBJECT

    struct Fixture : TestDatabase
    {
        using TestDatabase::TestDatabase;
        // Filled in by the login window; its OperatorName stays empty until a login succeeds,
        // which the refusal and cancel tests check.
        Session session;

        // An operator whose password is kept as its hash, or as clear text as older databases
        // keep it.
        void addOperator(const QString &name, const QString &password, bool listed = true, bool hashed = true)
        {
            // PartName is fixed for every added operator and IsUser carries listed; an unlisted
            // operator is left out of the name list, as the first test shows with three entries
            // from four rows.
            run(QStringLiteral("insert into admin (UserName, Password, PartName, IsUser) values (:n, :p, '普通用户', :l)"),
                {{":n", name}, {":p", hashed ? PasswordHash::hash(password) : password}, {":l", listed}});
        }

        // Reads the Password column back for name, so a test can compare it before and after a
        // login attempt.
        QString storedPassword(const QString &name)
        {
            const QVariant stored = scalar(QStringLiteral("select Password from admin where UserName = :n"), {{":n", name}});
            return stored.isValid() ? stored.toString() : QStringLiteral("<none>");
        }
    };

    // Picks the operator by position in Combo_User, where -1 selects nothing, then fills Edit_Pass
    // and clicks Btn_ok with the mouse, so the login runs through the button's own handling.
    static void logIn(TFrm_Login &login, int position, const QString &password)
    {
        auto *combo = login.findChild<QComboBox *>(QStringLiteral("Combo_User"));
        combo->setCurrentIndex(position);
        auto *pass = login.findChild<QLineEdit *>(QStringLiteral("Edit_Pass"));
        // Cleared first so text left from an earlier attempt does not join the new one.
        pass->clear();
        typeKeys(pass, password);
        QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("Btn_ok")), Qt::LeftButton);
    }

private slots:
    // Adds one row per database engine; that row fills the engine column fetched below.
    void listsTheOperatorsAndPreselectsTheLastOne_data() { TestHome::addEngineRows(); }
    void listsTheOperatorsAndPreselectsTheLastOne()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.addOperator(QStringLiteral("张三"), QString());
        f.addOperator(QStringLiteral("hidden"), QString(), false);
        f.addOperator(QStringLiteral("李四"), QString());
        // The stored position indexes the list as shown; with the unlisted operator left out,
        // position 2 is 李四.
        f.data.ConfigIni().WriteInteger(QStringLiteral("login"), QStringLiteral("username"), 2);

        TFrm_Login login(f.data, f.session);
        login.show();
        QCOMPARE(login.windowTitle(), QStringLiteral("登录"));
        auto *combo = login.findChild<QComboBox *>(QStringLiteral("Combo_User"));
        // Admin at 0 and 李四 at 2 out of three entries, so the unlisted hidden operator is not
        // among them.
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QStringLiteral("Admin"));
        QCOMPARE(combo->itemText(2), QStringLiteral("李四"));
        QCOMPARE(combo->currentIndex(), 2);
        // With a name already chosen, focus starts in the password field.
        QCOMPARE(login.focusWidget(), login.findChild<QLineEdit *>(QStringLiteral("Edit_Pass")));
    }

    void positionBeyondTheListSelectsNothing()
    {
        Fixture f(QStringLiteral("sqlite"));
        // Position 5 is past the end of the list; the window leaves the combo box with no choice
        // rather than picking the last entry.
        f.data.ConfigIni().WriteInteger(QStringLiteral("login"), QStringLiteral("username"), 5);
        TFrm_Login login(f.data, f.session);
        login.show();
        QCOMPARE(login.findChild<QComboBox *>(QStringLiteral("Combo_User"))->currentIndex(), -1);
    }

    void refusedLogins_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("storedPassword");
        QTest::addColumn<bool>("hashed");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("passwordCleared");
        // Each case gives the stored password, whether it is hashed, the list position, the typed
        // text, the expected message and whether the field is cleared.
        const QStringList cases = {"no name", "wrong password", "other letter case", "nothing typed",
                                   "typed for an empty password", "blank password, nothing typed",
                                   "blank password, text typed", "clear text: wrong password",
                                   "clear text: typed for an empty password", "clear text: blank password, text typed"};
        const QString wrong = QStringLiteral("密码错误，请重新输入密码！");
        const QString empty = QStringLiteral("王'五密码为空，您可以直接点击确定按钮登录！");
        // The callback gets each row and the index of its case in cases, and fills every column
        // after engine.
        TestHome::addEngineRows(cases, [&](QTestData &row, int i) {
            switch (i) {
            // Position -1 leaves no name chosen, so that check comes before any password check and
            // the typed x stays in the field.
            case 0: row << "x" << true << -1 << "x" << "请选择一个用户名！" << false; break;
            // Quotes and a backslash are kept in the hash; typing the same letters without them is
            // wrong.
            case 1: row << "s'e\\cret" << true << 1 << "secret" << wrong << true; break;
            // Comparison is case sensitive: Secret stored, secret typed.
            case 2: row << "Secret" << true << 1 << "secret" << wrong << true; break;
            // Nothing typed for a non-empty password only asks for one; nothing is cleared.
            case 3: row << "secret" << true << 1 << "" << "请输入密码！" << false; break;
            // An empty stored password with text typed is refused with a message that names the
            // operator, quote included.
            case 4: row << "" << true << 1 << "abc" << empty << true; break;
            // Blanks stored and nothing typed: treated like case 3, a password is asked for.
            case 5: row << "   " << true << 1 << "" << "请输入密码！" << false; break;
            // A hash cannot tell blanks from a password: blanks are a password like any other.
            case 6: row << "   " << true << 1 << "abc" << wrong << true; break;
            // Clear-text rows: the stored text is compared as it stands, still case sensitive.
            case 7: row << "secret" << false << 1 << "Secret" << wrong << true; break;
            case 8: row << "" << false << 1 << "abc" << empty << true; break;
            // Unlike hashed blanks in case 6, blanks kept as clear text count as an empty
            // password.
            case 9: row << "   " << false << 1 << "abc" << empty << true; break;
            }
        });
    }

    void refusedLogins()
    {
        QFETCH(QString, engine);
        QFETCH(QString, storedPassword);
        QFETCH(bool, hashed);
        QFETCH(int, position);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, passwordCleared);
        Fixture f(engine);
        f.addOperator(QStringLiteral("王'五"), storedPassword, true, hashed);
        // Taken before the attempt, so the last compare shows a refusal neither rehashes nor
        // rewrites the row.
        const QString stored = f.storedPassword(QStringLiteral("王'五"));
        TFrm_Login login(f.data, f.session);
        login.show();
        MessageRecorder messages;
        logIn(login, position, typed);

        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.messages().first().caption, QStringLiteral("警告"));
        QCOMPARE(messages.messages().first().icon, QMessageBox::Critical);
        QCOMPARE(messages.messages().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(login.LoginDone(), 0);
        QVERIFY(login.isVisible());
        QCOMPARE(f.session.OperatorName(), QString());
        // The field ends empty when the window clears it or nothing was typed; only in case 0 does
        // typed text stay.
        QCOMPARE(login.findChild<QLineEdit *>(QStringLiteral("Edit_Pass"))->text().isEmpty(), passwordCleared || typed.isEmpty());
        // The choice is remembered even when the login fails.
        QCOMPARE(f.data.ConfigIni().ReadInteger(QStringLiteral("login"), QStringLiteral("username"), -9), position);
        // A refused login changes nothing stored.
        QCOMPARE(f.storedPassword(QStringLiteral("王'五")), stored);
    }

    // When the password cannot be read, nobody logs in, whatever is typed.
    void failedLookUpLogsNobodyIn_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("message");
        const QStringList cases = {"table gone", "password column gone", "operator deleted meanwhile"};
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            // The two schema breakages leave message empty, which means any text from the database
            // is accepted.
            case 0: row << "alter table admin rename to admin_gone" << QString(); break;
            case 1: row << "alter table admin rename column Password to pw" << QString(); break;
            // A row deleted after the list was filled is reported as no name chosen.
            case 2: row << "delete from admin where UserName = '李四'" << "请选择一个用户名！"; break;
            }
        });
    }

    void failedLookUpLogsNobodyIn()
    {
        QFETCH(QString, engine);
        QFETCH(QString, breakage);
        QFETCH(QString, message);
        Fixture f(engine);
        f.addOperator(QStringLiteral("李四"), QString());
        TFrm_Login login(f.data, f.session);
        login.show();
        // Run after the window is built, so the list still offers 李四 while the lookup behind OK
        // fails.
        QVERIFY(f.data.RunStatement(f.data.Qry_Str, breakage));
        QSignalSpy loggedIn(&f.session, &Session::loggedIn);
        MessageRecorder messages;
        // Position 1 is 李四, whose empty password would otherwise let the login through with
        // nothing typed.
        logIn(login, 1, QString());

        QCOMPARE(messages.messages().size(), 1);
        if (message.isEmpty()) {
            // The database's own reason.
            QVERIFY(!messages.lastText().isEmpty());
            QCOMPARE(messages.messages().first().icon, QMessageBox::Critical);
        } else {
            QCOMPARE(messages.lastText(), message);
        }
        QCOMPARE(loggedIn.count(), 0);
        QCOMPARE(login.LoginDone(), 0);
        QVERIFY(login.isVisible());
        QCOMPARE(f.session.OperatorName(), QString());
    }

    void successfulLogin_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("hashed");
        QTest::addColumn<QString>("operatorName");
        const QStringList cases = {"plain", "quotes and backslash", "longer than 20 bytes", "blanks around the password",
                                   "clear text of an older database", "clear empty password"};
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            case 0: row << "张三" << "" << true << "张三"; break;
            case 1: row << "O'Brien\\" << "p'w\"d\\" << true << "O'Brien\\"; break;
            // Twelve characters stored, but only the first ten become the session's operator name.
            case 2: row << "一二三四五六七八九十十一" << "x" << true << "一二三四五六七八九十"; break;
            // Blanks around the password are part of it and must be typed as well.
            case 3: row << "赵六" << " 密码 " << true << "赵六"; break;
            // A clear-text password with quotes, a backslash and Chinese text, matched exactly and
            // then replaced by its hash.
            case 4: row << "钱七" << "p'w\"d\\一二三四五六七八九十十一" << false << "钱七"; break;
            case 5: row << "孙八" << "" << false << "孙八"; break;
            }
        });
    }

    void successfulLogin()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, hashed);
        QFETCH(QString, operatorName);
        Fixture f(engine);
        f.addOperator(name, password, true, hashed);
        const QString before = f.storedPassword(name);
        TFrm_Login login(f.data, f.session);
        login.show();
        QSignalSpy loggedIn(&f.session, &Session::loggedIn);
        MessageRecorder messages;
        // Position 1: the added operator comes after Admin in the list.
        logIn(login, 1, password);
        QVERIFY(messages.messages().isEmpty());
        QCOMPARE(login.LoginDone(), 1);
        QVERIFY(!login.isVisible());
        QCOMPARE(loggedIn.count(), 1);
        QCOMPARE(f.session.OperatorName(), operatorName);
        // After success the chosen position 1 is written back to Config.ini.
        QCOMPARE(f.data.ConfigIni().ReadInteger(QStringLiteral("login"), QStringLiteral("username"), -9), 1);

        // After a login the password is kept only as its hash; a clear one is replaced.
        const QString after = f.storedPassword(name);
        QVERIFY(PasswordHash::isHash(after));
        QVERIFY(PasswordHash::matches(after, password));
        // An already hashed value is left as it was, so a login does not rehash it; a clear value
        // was replaced by a hash that matches what was typed.
        if (hashed)
            QCOMPARE(after, before);
    }

    // The administrator of a new database starts with an empty password.
    void newDatabaseAdministratorLogsInWithoutPassword_data() { TestHome::addEngineRows(); }
    void newDatabaseAdministratorLogsInWithoutPassword()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        TFrm_Login login(f.data, f.session);
        login.show();
        MessageRecorder messages;
        // Position 0 is Admin; nothing typed logs in, and afterwards the stored value is a hash.
        logIn(login, 0, QString());
        QVERIFY(messages.messages().isEmpty());
        QCOMPARE(f.session.OperatorName(), QStringLiteral("Admin"));
        QVERIFY(PasswordHash::isHash(f.storedPassword(QStringLiteral("Admin"))));
    }

    void pictureFromTheProgramFolderOrBesideTheProgram_data()
    {
        QTest::addColumn<bool>("ownCopy");
        QTest::newRow("own copy") << true;
        QTest::newRow("delivered beside the program") << false;
    }
    void pictureFromTheProgramFolderOrBesideTheProgram()
    {
        QFETCH(bool, ownCopy);
        // A folder given with --home holds Config.ini and the database, maybe no pictures.
        Fixture f(QStringLiteral("sqlite"));
        const QString relative = QStringLiteral("IMG/Login.jpg");
        // Without an own copy the picture must lie beside the test executable; the exists check
        // below fails otherwise.
        QString expected = QDir(QCoreApplication::applicationDirPath()).filePath(relative);
        if (ownCopy) {
            QVERIFY(QDir(f.home.path()).mkpath(QStringLiteral("IMG")));
            expected = f.home.filePath(relative);
            // The shown pixmap's size is compared with the file at expected, so the own copy must
            // be the one loaded.
            QImage picture(40, 10, QImage::Format_RGB32);
            picture.fill(Qt::darkBlue);
            QVERIFY(picture.save(expected));
        }
        QVERIFY2(QFile::exists(expected), qPrintable(expected));
        // ProgramFiles::path prefers the home folder's file and falls back to the one beside the
        // program, as the two rows show.
        QCOMPARE(ProgramFiles::path(f.home.path(), relative), expected);
        TFrm_Login login(f.data, f.session);
        // Checked without showing the window: the label holds the picture once the window is
        // constructed.
        const QPixmap shown = login.findChild<QLabel *>(QStringLiteral("Image1"))->pixmap();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.size(), QImage(expected).size());
        // What neither place has is looked for in the program folder.
        QCOMPARE(ProgramFiles::path(f.home.path(), QStringLiteral("help/none.html")), f.home.filePath(QStringLiteral("help/none.html")));
    }

    void cancelLeavesNobodyLoggedIn()
    {
        Fixture f(QStringLiteral("sqlite"));
        TFrm_Login login(f.data, f.session);
        login.show();
        // Btn_Exit hides the window without a login: LoginDone stays 0 and no operator is set.
        QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("Btn_Exit")), Qt::LeftButton);
        QVERIFY(!login.isVisible());
        QCOMPARE(login.LoginDone(), 0);
        QCOMPARE(f.session.OperatorName(), QString());
    }
};

// QTEST_MAIN gives the tests a QApplication, which the widgets need.
QTEST_MAIN(TestLogin)
#include "TestLogin.moc"
