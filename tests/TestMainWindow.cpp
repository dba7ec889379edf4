/*
 * Checks the main window TFrm_Main built over a test database. It covers menu and tool-button
 * layout by object name, permissions and providers that enable commands, a visible effect from
 * every enabled command, child windows from ShowOrCreateChild, the reminder timer, logging in
 * again and quitting. It also covers start-up through ProgramStart, help, saved window state and
 * icons. UrlRecorder takes the desktop's URL handlers, and ModalDialogCloser and MessageRecorder
 * answer dialogs, so commands can be triggered with no person present. answerLogin queues its
 * answer before the call that opens a modal login, because that call blocks until the login
 * closes.
 */
#include "CommandTable.h"
#include "DesktopTools.h"
#include "HelpWindow.h"
#include "MessageRecorder.h"
#include "ModalDialogCloser.h"
#include "ProgramStart.h"
#include "Session.h"
#include "TFrm_Custom.h"
#include "TFrm_Login.h"
#include "TFrm_Main.h"
#include "TestDatabase.h"

#include <QAction>
#include <QMdiArea>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QScreen>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Records the addresses the program hands to the desktop, in place of a browser or mail program.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Takes over http, https, mailto and file for the recorder's lifetime; QDesktopServices calls
    // open by its name, so it must stay a slot.
    UrlRecorder()
    {
        for (const char *scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Removes the handlers so no later test hands an address to a destroyed recorder.
    ~UrlRecorder() override
    {
        for (const char *scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Every address handed over, in the order it arrived.
    QList<QUrl> urls;

public slots:
    // The only handler for the four schemes while a recorder exists; nothing is opened, the
    // address is only kept.
    void open(const QUrl &url) { urls << url; }
};

// A child window class for the child-window tests.
class TestChild : public QWidget
{
    Q_OBJECT
};
// The pointer ShowOrCreateChild fills and reuses; as a QPointer it becomes null once the child is
// destroyed, which the relogin and quit tests wait for.
QPointer<TestChild> Frm_TestChild;

// The main window: its commands and menus, permission gating, child windows, the reminder
// timer, logging in again, closing; and the start-up sequence around it.
class TestMainWindow : public QObject
{
    Q_OBJECT

    struct Fixture : TestDatabase
    {
        // main is declared after the base, so it is built once the test database exists and
        // destroyed before it.
        explicit Fixture(const QString &engine) : TestDatabase(engine), main(data) {}
        TFrm_Main main;

        void revoke(const QString &code)
        {
            // Switches off one permission row of Admin, matched by its code.
            run(QStringLiteral("update T_UserAuthority set Authority = :no where UserName = 'Admin' and Code = :code"),
                {{":no", false}, {":code", code}});
        }
    };

    // Lists a menu as '-' for a separator, the submenu's object name for a submenu and the
    // action's object name otherwise, so layouts compare as plain string lists.
    static QStringList entries(const QMenu *menu)
    {
        QStringList list;
        for (const QAction *action : menu->actions())
            list << (action->isSeparator() ? QStringLiteral("-") : action->menu() ? action->menu()->objectName() : action->objectName());
        return list;
    }

    // Answers the next login window: chooses the operator at position and presses OK, or cancels.
    static void answerLogin(int position, bool cancel = false)
    {
        // The zero timer fires once the event loop runs, which is inside the modal login the next
        // call opens; queued after that call it would come too late.
        QTimer::singleShot(0, [=] {
            // QVERIFY here only leaves the lambda, but it still marks the test failed when no
            // login window is active.
            auto *login = qobject_cast<TFrm_Login *>(QApplication::activeModalWidget());
            QVERIFY(login);
            if (cancel) {
                login->findChild<QPushButton *>(QStringLiteral("Btn_Exit"))->click();
                return;
            }
            // Nothing is typed, so the chosen operator must have an empty password.
            login->findChild<QComboBox *>(QStringLiteral("Combo_User"))->setCurrentIndex(position);
            login->findChild<QPushButton *>(QStringLiteral("Btn_ok"))->click();
        });
    }

private slots:
    void menusOfferTheCommands()
    {
        Fixture f(QStringLiteral("sqlite"));
        QStringList titles;
        for (const QAction *action : f.main.menuBar()->actions())
            titles << action->text();
        // The six top-level menus, in order.
        QCOMPARE(titles, (QStringList{"系统设置", "数据操作", "数据查询", "报表打印", "实用工具", "帮助文件"}));

        const auto menu = [&f](const char *name) { return f.main.findChild<QMenu *>(QString::fromLatin1(name)); };
        // Separators show as '-', and submenus such as sys_Import and report appear under their
        // own object names.
        QCOMPARE(entries(menu("N1")), (QStringList{"M_UserList", "N31", "M_ClearData", "Sys_Relogin", "N5", "-",
                                                   "sys_Import", "-", "M_Backup", "Sys_Compact", "-", "report", "-", "N2"}));
        QCOMPARE(entries(menu("report")), (QStringList{"N29", "N53", "-", "N55", "N46"}));
        QCOMPARE(entries(menu("N3")), (QStringList{"N_Cust", "N_Contact", "N_Schedule", "N_Bill", "-", "M_Other", "-", "Sys_Company"}));
        QCOMPARE(entries(menu("N_Cust")), (QStringList{"AddCust", "EditCust", "DelCust"}));
        QCOMPARE(entries(menu("N19")), (QStringList{"SearchCust", "weixiu", "-", "M_Awoke"}));
        QCOMPARE(entries(menu("N21")), (QStringList{"P_CustBasic", "P_Label", "PrintBill", "printwx"}));

        // command looks up an action by object name; &A in the text marks the mnemonic beside the
        // Ctrl+A shortcut.
        const auto command = [&f](const char *name) { return f.main.command(QString::fromLatin1(name)); };
        QCOMPARE(command("AddCust")->text(), QStringLiteral("添加&A"));
        QCOMPARE(command("AddCust")->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
        QCOMPARE(command("EditCust")->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
        QCOMPARE(command("DelCust")->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
        QCOMPARE(command("N2")->text(), QStringLiteral("退出程序"));
        QCOMPARE(command("N2")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));

        auto *nav = f.main.findChild<QToolButton *>(QStringLiteral("TB_Nav"));
        QCOMPARE(nav->text(), QStringLiteral("用户管理 "));
        QCOMPARE(nav->popupMode(), QToolButton::MenuButtonPopup);
        // TB_Nav offers the same three customer commands as N_Cust.
        QCOMPARE(entries(nav->menu()), (QStringList{"AddCust", "EditCust", "DelCust"}));
        auto *print = f.main.findChild<QToolButton *>(QStringLiteral("TB_print"));
        QCOMPARE(print->text(), QStringLiteral("报表打印"));
        QCOMPARE(entries(print->menu()), (QStringList{"P_CustBasic", "P_Label", "PrintBill", "printwx"}));
        // These buttons share the very action objects of the commands, so enabling or disabling a
        // command reaches them too.
        QCOMPARE(f.main.findChild<QToolButton *>(QStringLiteral("ToolButton2"))->defaultAction(), command("M_Goods"));
        QCOMPARE(f.main.findChild<QToolButton *>(QStringLiteral("TB_Search"))->defaultAction(), command("SearchCust"));
        QCOMPARE(f.main.findChild<QToolButton *>(QStringLiteral("TB_HelpButton"))->text(), QStringLiteral("网上Lumeo"));
    }

    void permissionsGateCommandsEverywhere_data() { TestHome::addEngineRows(); }
    void permissionsGateCommandsEverywhere()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.revoke(QStringLiteral("0102"));   // slot 3: EditCust
        f.revoke(QStringLiteral("0604"));   // slot 29: the import submenu
        f.revoke(QStringLiteral("0607"));   // slot 32: the report design submenu
        f.main.show();
        // Shown and active first, so the shortcut key presses below reach the window.
        QVERIFY(QTest::qWaitForWindowActive(&f.main));
        f.main.session().logIn(QStringLiteral("Admin"));

        QAction *edit = f.main.command(QStringLiteral("EditCust"));
        QAction *add = f.main.command(QStringLiteral("AddCust"));
        QVERIFY(!edit->isEnabled());
        QVERIFY(add->isEnabled());
        // A command that is off stays in its menus, greyed rather than removed.
        QVERIFY(f.main.findChild<QToolButton *>(QStringLiteral("TB_Nav"))->menu()->actions().contains(edit));
        QVERIFY(f.main.findChild<QMenu *>(QStringLiteral("N_Cust"))->actions().contains(edit));
        // Revoking the slot of a submenu turns the whole submenu off.
        QVERIFY(!f.main.findChild<QMenu *>(QStringLiteral("sys_Import"))->isEnabled());
        QVERIFY(!f.main.findChild<QMenu *>(QStringLiteral("report"))->isEnabled());
        QVERIFY(f.main.command(QStringLiteral("DelCust"))->isEnabled());

        QSignalSpy edited(edit, &QAction::triggered);
        QSignalSpy added(add, &QAction::triggered);
        // Answers any dialog AddCust opens, so the key press does not block the test.
        ModalDialogCloser closer;
        // Ctrl+E reaches nothing because its action is off, while Ctrl+A triggers AddCust once.
        QTest::keyClick(&f.main, Qt::Key_E, Qt::ControlModifier);
        QTest::keyClick(&f.main, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(edited.count(), 0);
        QCOMPARE(added.count(), 1);
    }

    void operatorWithoutRowsHasEveryGatedCommandOff_data() { TestHome::addEngineRows(); }
    void operatorWithoutRowsHasEveryGatedCommandOff()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // nobody is added to admin only, with no permission rows.
        QVERIFY(f.data.RunStatement(f.data.Qry_Str, QStringLiteral("insert into admin (UserName, Password) values ('nobody', '')")));
        f.main.session().logIn(QStringLiteral("Admin"));
        QVERIFY(f.main.command(QStringLiteral("DelCust"))->isEnabled());
        // Nothing of the previous operator's slots remains.
        f.main.session().logIn(QStringLiteral("nobody"));
        // Commands gated by a slot are off when the operator has no row for it.
        for (const char *name : {"AddCust", "EditCust", "DelCust", "SearchCust", "ExportCustCSV", "AddContact",
                                 "EditContact", "DelContact", "AddSchedule", "EditSchedule", "DelSchedule", "weixiu",
                                 "AddBill", "EditBill", "DelBill", "P_CustBasic", "P_Label", "PrintBill", "printwx",
                                 "M_UserList", "M_ClearData", "N5", "M_Backup", "Sys_Compact"})
            QVERIFY2(!f.main.command(QString::fromLatin1(name))->isEnabled(), name);
        // These stay on even for nobody, so no missing permission row turns them off.
        for (const char *name : {"Sys_Relogin", "N2", "M_Other", "M_Awoke", "Cust_CustContact", "N31", "Sys_Company", "M_Company",
                                 "M_Goods", "Goods_Category", "AddGoods", "EditGoods", "DelGoods"})
            QVERIFY2(f.main.command(QString::fromLatin1(name))->isEnabled(), name);
        // permission answers false for slot 34 as well.
        QVERIFY(!f.main.permission(34));
    }

    void commandsWithoutAWindowStayOff_data() { TestHome::addEngineRows(); }
    void commandsWithoutAWindowStayOff()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.main.session().logIn(QStringLiteral("Admin"));
        // Admin holds every slot; a command that nothing provides is still off, and says why.
        for (QAction *action : f.main.findChildren<QAction *>()) {
            // Only actions that command returns for their own object name count; helper actions
            // and unnamed ones are skipped.
            if (action->objectName().isEmpty() || f.main.command(action->objectName()) != action)
                continue;
            if (MainFrame::isProvided(action))
                continue;
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
            // The tooltip carries notProvidedHint, so the operator can see why the command is off.
            QCOMPARE(action->toolTip(), MainFrame::notProvidedHint());
        }
        // These are provided and allowed for Admin, so they must be on.
        for (const char *name : {"AddCust", "PrintBill", "printwx", "P_Label", "P_CustBasic", "N55", "N46", "N53", "N29"}) {
            QVERIFY2(MainFrame::isProvided(f.main.command(QString::fromLatin1(name))), name);
            QVERIFY2(f.main.command(QString::fromLatin1(name))->isEnabled(), name);
        }
    }

    void everyEnabledCommandDoesSomething_data() { TestHome::addEngineRows(); }
    void everyEnabledCommandDoesSomething()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        // One record in each table, so the commands that work on a current record find one.
        for (const char *sql : {"insert into custom (CustCode, Company, f_user) values ('K1', '甲', 'Admin')",
                                "insert into contact (CustCode, Name, f_user) values ('K1', '老王', 'Admin')",
                                "insert into T_Schedule (CustCode, danhao, Type, depart, F_User) values ('K1', 'WX-1', '美的', '维修', 'Admin')",
                                "insert into T_Bill (CustCode, level, people, F_User) values ('K1', '一般', '老王', 'Admin')"})
            QVERIFY(f.data.RunStatement(f.data.Qry_Str, QString::fromUtf8(sql)));
        // Addresses that the maker-link commands hand to the desktop; the last check looks for the
        // web site.
        f.data.ConfigIni().WriteString(QStringLiteral("otherInfo"), QStringLiteral("WebSite"), QStringLiteral("https://example.org/"));
        f.data.ConfigIni().WriteString(QStringLiteral("otherInfo"), QStringLiteral("Mail"), QStringLiteral("service@example.org"));
        // The reminder window is asked for by a command here, not by the timer.
        f.data.ConfigIni().WriteString(QStringLiteral("otherInfo"), QStringLiteral("awoke"), QStringLiteral("1"));
        f.main.session().logIn(QStringLiteral("Admin"));
        f.main.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.main));
        // The customer browser exists once the main window is shown; its Page_Contact tab is set
        // to index 2 before the commands run.
        Frm_Custom->findChild<QTabWidget *>(QStringLiteral("Page_Contact"))->setCurrentIndex(2);

        UrlRecorder urls;
        ModalDialogCloser closer;
        QStringList names;
        // Every defined command is tried, in the order of the table.
        for (const auto &definition : commandDefinitions())
            names << QString::fromLatin1(definition.name);
        // Compacting, logging in again and quitting close the windows the others need: they come last.
        for (const char *last : {"M_CompactDB", "Sys_Compact", "Sys_Relogin", "N2"})
            names.move(names.indexOf(QString::fromLatin1(last)), names.size() - 1);
        int checked = 0;
        for (const QString &name : std::as_const(names)) {
            QAction *action = f.main.command(name);
            // Commands off for lack of a provider or a permission are skipped; checked counts only
            // the ones actually run.
            if (!action->isEnabled())
                continue;
            ++checked;
            // The desktop's programs are offered exactly when one is installed.
            if (name == QLatin1String("N16") || name == QLatin1String("N17")) {
                QVERIFY(!(name == QLatin1String("N16") ? DesktopTools::calculator() : DesktopTools::textEditor()).isEmpty());
                continue;
            }
            MessageRecorder messages;
            // Three answers are queued, so a command that asks up to three times gets No each
            // time.
            for (int i = 0; i < 3; ++i)
                messages.answerNext(QMessageBox::No);   // keep the records for the commands after
            QSignalSpy reloaded(f.data.Qry_Cust, &QAbstractItemModel::modelReset);
            // A window of its own in the main window counts too.
            QSignalSpy windowShown(f.main.findChild<QMdiArea *>(), &QMdiArea::subWindowActivated);
            // Counts taken before the trigger; each kind of effect is judged by growth from here.
            const int closed = closer.closed();
            const int opened = urls.urls.size();
            // And a window of its own beside the main window (the help).
            const auto visibleWindows = [] {
                const auto windows = QApplication::topLevelWidgets();
                return std::count_if(windows.cbegin(), windows.cend(), [](const QWidget *w) { return w->isVisible(); });
            };
            const auto windowsBefore = visibleWindows();
            // The command counts as doing something when within two seconds it closes a dialog,
            // raises a message, hands over an address, resets the customer model, activates a
            // child window, hides the main window or shows another top-level window.
            action->trigger();
            const bool didSomething = QTest::qWaitFor([&] {
                return closer.closed() > closed || !messages.messages().isEmpty() || urls.urls.size() > opened
                    || reloaded.count() > 0 || windowShown.count() > 0 || !f.main.isVisible()
                    || visibleWindows() > windowsBefore;
            }, 2000);
            QVERIFY2(didSomething, qPrintable(name + QLatin1Char(' ') + action->text()));
        }
        // More than 20 commands must have run, so the loop cannot pass by skipping nearly all of
        // them.
        QVERIFY(checked > 20);
        // The WebSite value written above reaches the desktop through one of the commands.
        QVERIFY(urls.urls.contains(QUrl(QStringLiteral("https://example.org/"))));
    }

    void makerLinksNeedAnAddress_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("mail");
        QTest::newRow("none") << "" << "";
        QTest::newRow("web site only") << "www.example.org" << "";
        QTest::newRow("both") << "https://example.org/" << "service@example.org";
    }
    void makerLinksNeedAnAddress()
    {
        QFETCH(QString, site);
        QFETCH(QString, mail);
        Fixture f(QStringLiteral("sqlite"));
        f.data.ConfigIni().WriteString(QStringLiteral("otherInfo"), QStringLiteral("WebSite"), site);
        f.data.ConfigIni().WriteString(QStringLiteral("otherInfo"), QStringLiteral("Mail"), mail);
        f.main.session().logIn(QStringLiteral("Admin"));
        for (const char *name : {"N11", "TB_Help"})
            QCOMPARE(f.main.command(QString::fromLatin1(name))->isEnabled(), !site.isEmpty());
        QCOMPARE(f.main.command(QStringLiteral("N12"))->isEnabled(), !mail.isEmpty());
        UrlRecorder urls;
        f.main.command(QStringLiteral("N11"))->trigger();
        f.main.command(QStringLiteral("N12"))->trigger();
        QList<QUrl> expected;
        if (!site.isEmpty())
            expected << QUrl::fromUserInput(site);
        if (!mail.isEmpty())
            expected << QUrl(QStringLiteral("mailto:%1?subject=意见").arg(mail));
        QCOMPARE(urls.urls, expected);
    }

    void showOrCreateChildKeepsOneWindow()
    {
        Fixture f(QStringLiteral("sqlite"));
        f.main.show();
        const int before = f.main.mdiArea()->subWindowList().size();
        // The first call creates the child, sets the pointer and adds exactly one subwindow.
        TestChild *first = f.main.ShowOrCreateChild(Frm_TestChild);
        QCOMPARE(Frm_TestChild.data(), first);
        QCOMPARE(f.main.mdiArea()->subWindowList().size(), before + 1);

        QMdiSubWindow *sub = f.main.mdiArea()->subWindowList().last();
        sub->showMinimized();
        Frm_TestChild.clear();
        // With the pointer cleared, the call still finds the existing window, returns it and sets
        // the pointer again instead of opening a second one.
        TestChild *second = f.main.ShowOrCreateChild(Frm_TestChild);
        QCOMPARE(second, first);
        QCOMPARE(Frm_TestChild.data(), first);
        QCOMPARE(f.main.mdiArea()->subWindowList().size(), before + 1);
        // The minimised subwindow is restored and made active.
        QVERIFY(!sub->isMinimized());
        QCOMPARE(f.main.mdiArea()->activeSubWindow(), sub);
    }

    void showingLoadsTitleAndStatus_data() { TestHome::addEngineRows(); }
    void showingLoadsTitleAndStatus()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.main.session().logIn(QStringLiteral("Admin"));
        f.main.show();
        // A maximised child window adds its caption, as MDI frames do.
        QVERIFY(f.main.windowTitle().startsWith(QStringLiteral("售后服务管理系统 V1.0")));
        QCOMPARE(f.main.statusPanel(0)->text(), QStringLiteral(" 当前操作员: Admin"));
        // The database in use, wherever the executable is.
        QCOMPARE(f.main.statusPanel(2)->text(), f.data.ConnString());
        QVERIFY(f.main.statusPanel(2)->text().contains(engine == QLatin1String("sqlite") ? f.home.path() : QStringLiteral("postgresql://")));
        // The reminder timer runs once an operator is logged in.
        QVERIFY(f.main.reminderTimer()->isActive());
        // The customer browser opens with the main window.
        QVERIFY(Frm_Custom);
        // Exactly one subwindow: the customer browser.
        QCOMPARE(f.main.mdiArea()->subWindowList().size(), 1);
    }

    void reminderOpensOncePerLogin_data()
    {
        QTest::addColumn<QString>("awoke");
        QTest::addColumn<int>("opened");
        QTest::newRow("asked for") << "0" << 1;
        // The awoke value in Config.ini decides; these rows give the expected number of reminder
        // openings.
        QTest::newRow("off") << "1" << 0;
        // A new installation shows the reminders until the operator unticks the box.
        QTest::newRow("not set") << "" << 1;
    }

    void reminderOpensOncePerLogin()
    {
        QFETCH(QString, awoke);
        QFETCH(int, opened);
        Fixture f(QStringLiteral("sqlite"));
        if (!awoke.isEmpty())
            f.data.ConfigIni().WriteString(QStringLiteral("otherInfo"), QStringLiteral("awoke"), awoke);
        QSignalSpy reminders(f.main.command(QStringLiteral("M_Awoke")), &QAction::triggered);
        f.main.session().logIn(QStringLiteral("Admin"));
        // Waits 2.5 seconds so the timer can fire; the reminder opens through the M_Awoke command
        // the spy counts.
        QTest::qWait(2500);
        QCOMPARE(reminders.count(), opened);
        // After the reminder opens the timer stops; with reminders off it keeps running.
        QCOMPARE(f.main.reminderTimer()->isActive(), opened == 0);
    }

    void logInAgainReplacesTheOperator()
    {
        Fixture f(QStringLiteral("sqlite"));
        QVERIFY(f.data.RunStatement(f.data.Qry_Str, QStringLiteral("insert into admin (UserName, Password) values ('李四', '')")));
        f.main.session().logIn(QStringLiteral("Admin"));
        f.main.show();
        QPointer<TestChild> child = f.main.ShowOrCreateChild(Frm_TestChild);

        // Cancelling the new login still closes the child windows, and Admin stays logged in.
        answerLogin(0, true);
        f.main.command(QStringLiteral("Sys_Relogin"))->trigger();
        QTRY_VERIFY(child.isNull());
        QCOMPARE(f.main.OperatorName(), QStringLiteral("Admin"));
        QVERIFY(f.main.mdiArea()->subWindowList().isEmpty());

        // Queued before the trigger, because Sys_Relogin does not return until the login window
        // closes; position 1 is 李四, with an empty password.
        answerLogin(1);
        f.main.command(QStringLiteral("Sys_Relogin"))->trigger();
        QCOMPARE(f.main.OperatorName(), QStringLiteral("李四"));
        QCOMPARE(f.main.statusPanel(0)->text(), QStringLiteral(" 当前操作员: 李四"));
        // 李四 was added without permission rows, so AddCust is off.
        QVERIFY(!f.main.command(QStringLiteral("AddCust"))->isEnabled());
        // The new operator starts in the customer browser, as after the first login.
        QVERIFY(Frm_Custom);
        QCOMPARE(f.main.mdiArea()->subWindowList().size(), 1);
        // The customer table is empty, so the count is 0.
        QCOMPARE(f.main.statusPanel(1)->text(), QStringLiteral("当前共有 0 条用户记录"));
    }

    void quitClosesEveryChild()
    {
        Fixture f(QStringLiteral("sqlite"));
        f.main.show();
        QPointer<TestChild> child = f.main.ShowOrCreateChild(Frm_TestChild);
        MessageRecorder messages;
        // N2 quits without a question: the main window hides at once and the child is destroyed
        // afterwards, hence QTRY_VERIFY.
        f.main.command(QStringLiteral("N2"))->trigger();
        QVERIFY(!f.main.isVisible());
        QTRY_VERIFY(child.isNull());
        QVERIFY(messages.messages().isEmpty());
    }

    void cancelledFirstLoginEndsTheProgram()
    {
        TestHome home(QStringLiteral("sqlite"));
        // ProgramStart builds the main window before the first login; cancelling that login makes
        // run return false and leaves the window hidden.
        ProgramStart start(home.path());
        answerLogin(0, true);
        QVERIFY(!start.run());
        QVERIFY(start.mainWindow());
        QVERIFY(!start.mainWindow()->isVisible());
    }

    void successfulFirstLoginShowsTheMainWindow()
    {
        TestHome home(QStringLiteral("sqlite"));
        ProgramStart start(home.path());
        answerLogin(0);
        QVERIFY(start.run());
        QVERIFY(start.mainWindow()->isVisible());
        QCOMPARE(start.mainWindow()->OperatorName(), QStringLiteral("Admin"));
    }

    void failedConnectionShowsNoLogin()
    {
        TestHome home(QStringLiteral("sqlite"));
        // DBConn names a file in a folder that does not exist, so the connection fails before any
        // login window is made.
        home.writeConfig(QStringLiteral("[Config]\nDBConn=/nonexistent.db\n"));
        MessageRecorder messages;
        // The single message raised is answered No; run then returns false with no main window and
        // no login window.
        messages.answerNext(QMessageBox::No);
        ProgramStart start(home.path());
        QVERIFY(!start.run());
        QVERIFY(!start.mainWindow());
        QVERIFY(Frm_Login.isNull());
        QCOMPARE(messages.messages().size(), 1);
    }
    // F1 shows the help pages in a window of the program: no browser is needed for them.
    void helpOpensInAWindowOfTheProgram_data()
    {
        QTest::addColumn<QString>("ownPage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the delivered pages") << "" << "售后服务管理系统 使用帮助";
        QTest::newRow("the program folder's own page") << "<h1>本店的帮助</h1>" << "本店的帮助";
    }
    void helpOpensInAWindowOfTheProgram()
    {
        QFETCH(QString, ownPage);
        QFETCH(QString, expected);
        Fixture f(QStringLiteral("sqlite"));
        // An own help page in the home folder is shown instead of the delivered pages.
        if (!ownPage.isEmpty()) {
            QVERIFY(QDir(f.home.path()).mkpath(QStringLiteral("help")));
            QFile page(f.home.filePath(QStringLiteral("help/index.html")));
            QVERIFY(page.open(QIODevice::WriteOnly));
            page.write(ownPage.toUtf8());
        }
        f.main.session().logIn(QStringLiteral("Admin"));
        f.main.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.main));
        UrlRecorder urls;
        MessageRecorder messages;
        // F1 twice: the second press reuses the one Frm_Help window rather than opening another.
        for (int press = 0; press < 2; ++press) {
            QTest::keyClick(&f.main, Qt::Key_F1);
            const auto windows = f.main.findChildren<HelpWindow *>(QStringLiteral("Frm_Help"));
            QCOMPARE(windows.size(), 1);
            QVERIFY(windows.first()->isVisible());
            const QString text = windows.first()->browser()->toPlainText();
            QVERIFY2(text.contains(expected), qPrintable(text));
        }
        // No address reaches the desktop and no message appears: the pages stay inside the
        // program.
        QVERIFY(urls.urls.isEmpty());
        QVERIFY(messages.messages().isEmpty());
    }

    // A desktop program that will not start says so instead of nothing happening.
    void failedLaunchSaysSo()
    {
        MessageRecorder messages;
        // start returns false for a program that is not there and raises one message naming its
        // path.
        QVERIFY(!DesktopTools::start(QStringLiteral("/nonexistent/gnome-calculator")));
        QCOMPARE(messages.messages().size(), 1);
        QVERIFY2(messages.lastText().contains(QStringLiteral("/nonexistent/gnome-calculator")), qPrintable(messages.lastText()));
    }

    // Where the main window was, and whether the customer browser was maximised, comes back at
    // the next start; a place no screen shows any more is brought back onto the screen.
    void windowStateComesBack_data()
    {
        QTest::addColumn<QRect>("placed");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("where it was") << QRect(60, 50, 640, 420) << false;
        // A place far beyond the screen must be moved back onto it when restored.
        QTest::newRow("beyond today's screen") << QRect(6000, 5000, 640, 420) << false;
        QTest::newRow("maximised") << QRect(60, 50, 640, 420) << true;
    }
    void windowStateComesBack()
    {
        QFETCH(QRect, placed);
        QFETCH(bool, maximised);
        TestHome home(QStringLiteral("sqlite"));
        {
            TFrm_Data data(home.path());
            TFrm_Main main(data);
            main.session().logIn(QStringLiteral("Admin"));
            main.setGeometry(placed);
            main.show();
            if (maximised)
                main.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QVERIFY(Frm_Custom);
            // The customer browser is set to normal, so the second window must bring it back not
            // maximised.
            qobject_cast<QMdiSubWindow *>(Frm_Custom->parentWidget())->showNormal();
            main.close();
        }
        TFrm_Data data(home.path());
        TFrm_Main main(data);
        // restoreWindowState returns true when a saved state was found and applied.
        QVERIFY(main.restoreWindowState());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QRect screen = main.screen()->availableGeometry();
        QCOMPARE(main.isMaximized(), maximised);
        // The exact geometry is expected only when the saved place fits the screen; otherwise only
        // the top-left corner must land on it.
        if (!maximised && screen.contains(placed))
            QCOMPARE(main.geometry(), placed);
        QVERIFY2(screen.contains(main.geometry().topLeft()), qPrintable(QStringLiteral("%1,%2").arg(main.x()).arg(main.y())));
        QVERIFY(Frm_Custom);
        QVERIFY(!qobject_cast<QMdiSubWindow *>(Frm_Custom->parentWidget())->isMaximized());
    }

    // Every window shows the program's own icon (not the toolkit's): the main window, its child
    // windows, the dialogs and the help window.
    void everyWindowShowsTheProgramIcon()
    {
        // setUpLook sets the application-wide icon that every window is compared with.
        ProgramStart::setUpLook();
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        QVERIFY(!icon.pixmap(32, 32).isNull());
        Fixture f(QStringLiteral("sqlite"));
        f.main.session().logIn(QStringLiteral("Admin"));
        f.main.show();
        QVERIFY(QTest::qWaitForWindowActive(&f.main));
        // Triggered so a HelpWindow exists to check.
        f.main.command(QStringLiteral("HelpContents"))->trigger();
        // A login window parented to the main window counts too, even though it is never shown.
        TFrm_Login login(f.data, f.main.session(), &f.main);
        QList<QWidget *> windows{&f.main, &login, f.main.findChild<HelpWindow *>()};
        for (QMdiSubWindow *sub : f.main.mdiArea()->subWindowList())
            windows << sub;
        for (QWidget *window : std::as_const(windows)) {
            QVERIFY(window);
            // Equal cache keys show each window carries the application's own icon, not just a
            // similar picture.
            QCOMPARE(window->windowIcon().cacheKey(), icon.cacheKey());
        }
    }
};

// QTEST_MAIN gives the tests a QApplication, which the windows and dialogs need.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
