/*
 * Drives the operator and role list window and the permission editor through their widgets, as the
 * administrator would, and then reads back the rows they leave in admin, T_UserAuthority,
 * T_PartAuthority, T_Part and T_FieldShow. Every test slot runs once per database engine, taking
 * the engine from its data rows. In each test a Fixture builds the database and logs Admin into a
 * Session. The list is then created and shown, and a MessageRecorder is set up before the action
 * whose message boxes it captures or answers. The static helpers find list rows by their name
 * column, toggle tree nodes with the space bar, and open the modal editor through withModal, so
 * each test's checks run while the editor is still open.
 */
#include "CheckTree.h"
#include "DatabaseLocation.h"
#include "MessageRecorder.h"
#include "OperatorAccounts.h"
#include "PasswordHash.h"
#include "Session.h"
#include "TFrm_UserLimit.h"
#include "TFrm_UserList.h"
#include "TestDatabase.h"
#include "WindowDriver.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <atomic>

// The operator and role list and the permission editor, driven as the administrator does,
// with the rows they leave in admin, T_UserAuthority and T_PartAuthority.
class TestOperators : public QObject
{
    Q_OBJECT

    using Rows = QList<QVariantList>;

    // One engine's test database plus a Session; the tests reach its query helpers (rows, scalar,
    // run) and its data and home members through this object, binding named parameters as pairs.
    struct Fixture : TestDatabase
    {
        // Logging Admin in here makes every list built from the fixture act for the administrator,
        // unless a test logs someone else in, as deletingAnOperator and
        // priceColumnsFollowTheLoggedInOperator do.
        explicit Fixture(const QString &engine) : TestDatabase(engine) { session.logIn(QStringLiteral("Admin")); }

        Session session;

        // Goes through OperatorAccounts::add rather than the editor, so setting up doesn't depend
        // on the window under test. A failed QCOMPARE here leaves only this helper, so the calling
        // test carries on until its own checks fail.
        void addOperator(const QString &name, const QString &role, const QString &password = QString())
        {
            QSqlError error;
            QCOMPARE(OperatorAccounts::add(data, {name, password, role, QString()}, &error), OperatorAccounts::AddResult::Added);
        }

        // The tests read 0 as "no such operator"; deletingAnOperator compares userId(name) == 0
        // with whether the row should be gone.
        int userId(const QString &name)
        {
            return scalar(QStringLiteral("select UserID from admin where UserName = :n"), {{":n", name}}).toInt();
        }

        // A role's template as copied: function, authority, tag and code in the stored order.
        Rows roleTemplate(const QString &role)
        {
            // Both this and operatorRows order by their table's ID, so comparing them checks that
            // a copied template kept its order as well as its values.
            return normalised(rows(QStringLiteral("select FunctionName, Authority, Tag, Code from T_PartAuthority "
                                                  "where PartName = :r order by PartAuthorityID"),
                                   {{":r", role}}));
        }
        Rows operatorRows(const QString &name)
        {
            return normalised(rows(QStringLiteral("select FunctionName, Authority, Tag, Code from T_UserAuthority "
                                                  "where UserName = :n order by UserAuthorityID"),
                                   {{":n", name}}));
        }
        // Check state of each function of a template or an operator, in code order, as the tree shows them.
        QList<QPair<QString, int>> tags(const QString &table, const QString &column, const QString &owner)
        {
            QList<QPair<QString, int>> result;
            // Table and column are spliced in with arg because identifiers cannot be bound; only
            // the owner is a bound value. Ordering by Code matches the depth-first order of
            // treeStates, so the two lists compare pair by pair.
            for (const auto &row : rows(QStringLiteral("select FunctionName, Tag from %1 where %2 = :o order by Code").arg(table, column),
                                        {{":o", owner}}))
                result.append({row[0].toString(), row[1].toInt()});
            return result;
        }
        // Authority and Tag of one function of an operator.
        QPair<bool, int> function(const QString &name, const QString &code)
        {
            const Rows found = rows(QStringLiteral("select Authority, Tag from T_UserAuthority where UserName = :n and Code = :c"),
                                    {{":n", name}, {":c", code}});
            // A missing row gives (false, 0). No test expects a Tag of 0, so an absent function
            // fails the comparison instead of passing silently.
            return found.isEmpty() ? qMakePair(false, 0) : qMakePair(found.first()[0].toBool(), found.first()[1].toInt());
        }

        // Turns Authority into a bool and Tag into an int, so rows from the two tables compare by
        // value rather than by the variant type the driver returned. Each row needs at least three
        // columns.
        static Rows normalised(Rows rows)
        {
            for (auto &row : rows) {
                row[1] = row[1].toBool();
                row[2] = row[2].toInt();
            }
            return rows;
        }
    };

    // Matches column 1 exactly; column 0 holds the ID, for example "1" for Admin. Because the
    // match is exact, "王'五\\" does not pick up "王'五\\六". Returns the first match, or null.
    static QTreeWidgetItem *listItem(const TFrm_UserList *list, const char *view, const QString &name)
    {
        const auto *tree = control<QTreeWidget>(list, view);
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (tree->topLevelItem(i)->text(1) == name)
                return tree->topLevelItem(i);
        }
        return nullptr;
    }

    // Defaults to the operators page; the roles page is "ListView2".
    static QStringList listNames(const TFrm_UserList *list, const char *view = "ListView1")
    {
        QStringList names;
        const auto *tree = control<QTreeWidget>(list, view);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            names << tree->topLevelItem(i)->text(1);
        return names;
    }

    static void doubleClick(QTreeWidget *tree, QTreeWidgetItem *item)
    {
        // Scrolling first keeps visualItemRect inside the viewport, so the click lands on the item
        // itself.
        tree->scrollToItem(item);
        // A double click arrives as a click followed by the double click.
        const QPoint centre = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre);
    }

    static QList<QPair<QString, int>> treeStates(const TFrm_UserLimit *editor)
    {
        QList<QPair<QString, int>> states;
        // Node text with its state index, depth-first, in the shape that tags() returns, so a test
        // can compare the tree with stored rows directly.
        for (const QTreeWidgetItem *node : control<CheckTree>(editor, "RzCheckTree1")->nodesDepthFirst())
            states.append({node->text(0), CheckTree::stateIndex(node)});
        return states;
    }

    // Toggles a function's check box as the operator does, with the space bar.
    static void toggle(TFrm_UserLimit *editor, const QString &function)
    {
        auto *tree = control<CheckTree>(editor, "RzCheckTree1");
        for (QTreeWidgetItem *node : tree->nodesDepthFirst()) {
            if (node->text(0) != function)
                continue;
            // Space acts on the current item, so the node has to be made current before the key is
            // sent.
            tree->setCurrentItem(node);
            QTest::keyClick(tree, Qt::Key_Space);
            return;
        }
        // Only the first node with that text is toggled. A missing function fails here, which
        // leaves just this helper.
        QFAIL(qPrintable(QStringLiteral("no function ") + function));
    }

    // Opens the editor from the list: adding, or editing the named operator (users page) or role.
    static bool openEditor(TFrm_UserList &list, const QString &name, const std::function<void(TFrm_UserLimit *)> &steps)
    {
        // Passes withModal an opener and the steps to run while the editor is open, and returns
        // what withModal reports; the tests treat false as the editor never showing. An empty name
        // clicks Btn_Add; any other name is double-clicked on whichever page is current.
        return withModal<TFrm_UserLimit>(
            [&] {
                if (name.isEmpty()) {
                    control<QPushButton>(&list, "Btn_Add")->click();
                    return;
                }
                // Page 0 holds operators and page 1 holds roles, so a test must switch pages
                // before asking for a role by name.
                const bool users = control<QTabWidget>(&list, "PageControl1")->currentIndex() == 0;
                const char *view = users ? "ListView1" : "ListView2";
                QTreeWidgetItem *item = listItem(&list, view, name);
                // A failed QVERIFY returns only from this lambda, so nothing is double-clicked and
                // the editor never opens.
                QVERIFY(item);
                doubleClick(control<QTreeWidget>(&list, view), item);
            },
            steps);
    }

    static void save(TFrm_UserLimit *editor) { control<QPushButton>(editor, "btSave")->click(); }

private slots:
    void listShowsOperatorsAndRoles_data() { TestHome::addEngineRows(); }
    void listShowsOperatorsAndRoles()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.addOperator(QStringLiteral("张三"), QStringLiteral("普通用户"));
        // Makes 张三 an unlisted operator with a remark, so column 3 shows "门店" and his icon must
        // differ from Admin's.
        f.run(QStringLiteral("update admin set IsUser = :no, Remark = '门店' where UserName = '张三'"), {{":no", false}});
        TFrm_UserList list(f.data, f.session);
        list.show();
        QCOMPARE(list.windowTitle(), QStringLiteral("用户权限管理"));
        auto *users = control<QTreeWidget>(&list, "ListView1");
        QCOMPARE(users->topLevelItemCount(), 2);
        const QTreeWidgetItem *admin = users->topLevelItem(0);
        // Admin is always row 0, with ID 1 and the super administrator role.
        QCOMPARE((QStringList{admin->text(0), admin->text(1), admin->text(2)}), (QStringList{"1", "Admin", "超级管理员"}));
        const QTreeWidgetItem *zhang = users->topLevelItem(1);
        QCOMPARE((QStringList{zhang->text(1), zhang->text(2), zhang->text(3)}), (QStringList{"张三", "普通用户", "门店"}));
        // Listed and unlisted operators carry different icons.
        QVERIFY(admin->icon(0).cacheKey() != zhang->icon(0).cacheKey());

        // Roles are edited, never added or deleted.
        auto *pages = control<QTabWidget>(&list, "PageControl1");
        // On the roles page only editing is offered; going back to page 0 must show Add and Del
        // again.
        pages->setCurrentIndex(1);
        QCOMPARE(listNames(&list, "ListView2"), (QStringList{"超级管理员", "普通用户"}));
        QVERIFY(control<QPushButton>(&list, "Btn_Add")->isHidden());
        QVERIFY(control<QPushButton>(&list, "Btn_Del")->isHidden());
        QVERIFY(!control<QPushButton>(&list, "Btn_Edit")->isHidden());
        pages->setCurrentIndex(0);
        QVERIFY(!control<QPushButton>(&list, "Btn_Add")->isHidden());
        QVERIFY(!control<QPushButton>(&list, "Btn_Del")->isHidden());

        // "刷新" shows what another workstation added.
        TFrm_Data other(f.home.path());
        QSqlError error;
        QCOMPARE(OperatorAccounts::add(other, {QStringLiteral("李四"), QString(), QStringLiteral("普通用户"), QString()}, &error),
                 OperatorAccounts::AddResult::Added);
        control<QAction>(&list, "N_Refresh")->trigger();
        QCOMPARE(listNames(&list), (QStringList{"Admin", "张三", "李四"}));
    }

    void deletingAnOperator_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("deleted");
        const QStringList cases = {"ordinary operator", "answered no", "system administrator", "the logged-in operator"};
        const QString question = QStringLiteral("您确认要删除该用户吗？");
        TestHome::addEngineRows(cases, [&](QTestData &row, int i) {
            switch (i) {
            // The quote and backslash check that the name reaches the database whole. Case 3
            // deletes 张三, who is logged in at the time.
            case 0: row << "王'五\\" << true << QStringList{question, "删除用户成功!"} << true; break;
            case 1: row << "王'五\\" << false << QStringList{question} << false; break;
            case 2: row << "Admin" << true << QStringList{question, "这是系统管理员帐号，不能删除"} << false; break;
            case 3: row << "张三" << true << QStringList{question, "删除用户成功!"} << true; break;
            }
        });
    }

    void deletingAnOperator()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(bool, confirm);
        QFETCH(QStringList, messages);
        QFETCH(bool, deleted);
        Fixture f(engine);
        // 张三 is the operator logged in below, so case 3 deletes the operator who is acting. 王'五\\六
        // is a prefix trap for the deletion.
        f.addOperator(QStringLiteral("张三"), QStringLiteral("超级管理员"));
        f.addOperator(QStringLiteral("王'五\\"), QStringLiteral("普通用户"));
        // A name that only begins like the deleted one keeps its rows.
        f.addOperator(QStringLiteral("王'五\\六"), QStringLiteral("普通用户"));
        f.session.logIn(QStringLiteral("张三"));
        const int rowsBefore = f.scalar(QStringLiteral("select count(*) from T_UserAuthority")).toInt();
        const int ownRows = f.operatorRows(name).size();

        TFrm_UserList list(f.data, f.session);
        list.show();
        control<QTreeWidget>(&list, "ListView1")->setCurrentItem(listItem(&list, "ListView1", name));
        MessageRecorder recorder;
        // The answer must be queued before the click, because the confirmation is modal and the
        // recorder answers it.
        recorder.answerNext(confirm ? QMessageBox::Yes : QMessageBox::No);
        control<QPushButton>(&list, "Btn_Del")->click();

        QCOMPARE(recorder.texts(), messages);
        // The first message is the confirmation question in every case, refused or not.
        QCOMPARE(recorder.messages().first().caption, QStringLiteral("警告"));
        QCOMPARE(recorder.messages().first().icon, QMessageBox::Information);
        QCOMPARE(recorder.messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(f.userId(name) == 0, deleted);
        QCOMPARE(f.operatorRows(name).isEmpty(), deleted);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_UserAuthority")).toInt(), rowsBefore - (deleted ? ownRows : 0));
        QCOMPARE(listNames(&list).contains(name), !deleted);
        // The operator deleted while logged in keeps working until he logs in again.
        QCOMPARE(f.session.OperatorName(), QStringLiteral("张三"));
    }

    void addingAnOperator_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("typedRole");
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("permit");
        QTest::addColumn<QString>("copiedTemplate");
        QTest::addColumn<QString>("typedRemark");
        QTest::addColumn<QString>("remark");
        const QStringList cases = {"ordinary user", "super administrator", "a role that is neither", "blanks, quotes, backslashes",
                                   "as long as the columns allow"};
        const QString remark = QStringLiteral("夜班'\\");
        // Columns: typed name, password, typed role, stored role, Permit, the template the rows
        // should copy, typed remark, stored remark. The table gives Permit 1 to 普通用户 and 0 to
        // 超级管理员 and 店长, and 店长 receives the ordinary template.
        TestHome::addEngineRows(cases, [&](QTestData &row, int i) {
            switch (i) {
            case 0: row << "张三" << "abc" << "普通用户" << "普通用户" << 1 << "普通用户" << remark << remark; break;
            case 1: row << "李四" << "" << "超级管理员" << "超级管理员" << 0 << "超级管理员" << remark << remark; break;
            case 2: row << "赵六" << "x" << "店长" << "店长" << 0 << "普通用户" << remark << remark; break;
            // Blanks around the name and role are trimmed, but the password keeps its blanks,
            // quotes and backslashes.
            case 3: row << "  O'Brien\\ " << " p'w\"d\\一二三四五六七八九十十一 " << " 普通用户 " << "普通用户" << 1 << "普通用户"
                        << remark << remark; break;
            // Ten Han characters is the largest name refusedAdditions lets through. A
            // 250-character remark is stored as its first 200.
            case 4: row << "一二三四五六七八九十" << QString(100, QChar(0x5BC6)) << "普通用户" << "普通用户" << 1 << "普通用户"
                        << QString(250, QChar(0x5907)) << QString(200, QChar(0x5907)); break;
            }
        });
    }

    void addingAnOperator()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typedName);
        QFETCH(QString, password);
        QFETCH(QString, typedRole);
        QFETCH(QString, role);
        QFETCH(int, permit);
        QFETCH(QString, copiedTemplate);
        QFETCH(QString, typedRemark);
        QFETCH(QString, remark);
        Fixture f(engine);
        // The role template as the administrator left it, not as delivered.
        f.run(QStringLiteral("update T_PartAuthority set Authority = :yes, Tag = 2 where PartName = '普通用户' and Code = '0103'"),
              {{":yes", true}});
        const QString name = typedName.trimmed();
        TFrm_UserList list(f.data, f.session);
        list.show();
        MessageRecorder recorder;
        const bool shown = openEditor(list, QString(), [&](TFrm_UserLimit *editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("新增操作员"));
            // The tree stays empty until a role is chosen.
            QVERIFY(control<CheckTree>(editor, "RzCheckTree1")->topLevelItemCount() == 0);
            QCOMPARE(control<QComboBox>(editor, "Combo_User")->currentText(), QString());
            typeInto(control<QLineEdit>(editor, "Edit_Name"), typedName);
            typeInto(control<QLineEdit>(editor, "Edit_Pass"), password);
            typeInto(control<QComboBox>(editor, "Combo_User"), typedRole);
            typeInto(control<QPlainTextEdit>(editor, "Memo_User"), typedRemark);
            // Any role but the super administrator shows the ordinary user's template.
            QCOMPARE(treeStates(editor), f.tags(QStringLiteral("T_PartAuthority"), QStringLiteral("PartName"),
                                                role == QStringLiteral("超级管理员") ? role : QStringLiteral("普通用户")));
            // After the first save the editor stays open. Saving again with the same fields must
            // hit the name check, put focus back on Edit_Name and add no second row.
            save(editor);
            QCOMPARE(recorder.texts(), QStringList{"添加操作员成功"});
            // The editor stays open with its fields; saving again finds the name taken.
            QVERIFY(editor->isVisible());
            QCOMPARE(listNames(&list).last(), name);
            save(editor);
            QCOMPARE(recorder.lastText(), QStringLiteral("用户名重复,请换一个用户名!"));
            QCOMPARE(recorder.messages().last().caption, QStringLiteral("警告"));
            QCOMPARE(editor->focusWidget(), control<QLineEdit>(editor, "Edit_Name"));
        });
        QVERIFY(shown);

        // Looked up by ID from the trimmed name, so a row stored with the untrimmed name would not
        // be found.
        const Rows added = f.rows(QStringLiteral("select UserName, PartName, Remark, Permit, IsUser, Password from admin "
                                                 "where UserID = :id"),
                                  {{":id", f.userId(name)}});
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0][0].toString(), name);
        QCOMPARE(added[0][1].toString(), role);
        QCOMPARE(added[0][2].toString(), remark);
        QCOMPARE(added[0][3].toInt(), permit);
        QVERIFY(added[0][4].toBool());
        // The password as typed, blanks and all, kept only as its hash.
        QVERIFY(PasswordHash::isHash(added[0][5].toString()));
        QVERIFY(PasswordHash::matches(added[0][5].toString(), password));
        QCOMPARE(f.operatorRows(name), f.roleTemplate(copiedTemplate));
        // Two rows means Admin plus the one addition; the second save added nothing.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from admin")).toInt(), 2);
    }

    // The ticks of a new operator's tree are what he gets, whatever his role's template says.
    void addingAnOperatorKeepsTheTicks_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("toggled");
        QTest::addColumn<QStringList>("denied");
        QTest::addColumn<QStringList>("granted");
        const QStringList cases = {"ordinary user without printing and editing", "super administrator without operator management",
                                   "ordinary user given deletion and prices"};
        // toggled is the list of functions clicked in the tree. denied and granted are checked
        // against a session that logs in as the new operator, not against the tree.
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            case 0:
                row << "普通用户" << QStringList{"报表打印", "编辑用户资料"}
                    << QStringList{"编辑用户资料", "客户基础资料打印", "用户信封标签打印", "安装派工单打印", "维修单打印"}
                    << QStringList{"添加用户资料", "组合查询"};
                break;
            case 1:
                row << "超级管理员" << QStringList{"用户权限管理"} << QStringList{"用户权限管理"}
                    << QStringList{"数据初始化", "查看所有用户记录", "显示价格和金额"};
                break;
            case 2:
                row << "普通用户" << QStringList{"删除用户资料", "价格管理"} << QStringList{"数据初始化"}
                    << QStringList{"删除用户资料", "显示价格和金额", "编辑用户资料"};
                break;
            }
        });
    }

    void addingAnOperatorKeepsTheTicks()
    {
        QFETCH(QString, engine);
        QFETCH(QString, role);
        QFETCH(QStringList, toggled);
        QFETCH(QStringList, denied);
        QFETCH(QStringList, granted);
        Fixture f(engine);
        TFrm_UserList list(f.data, f.session);
        list.show();
        MessageRecorder recorder;
        // Captures the tree just before saving, to compare with the rows written.
        QList<QPair<QString, int>> left;
        QVERIFY(openEditor(list, QString(), [&](TFrm_UserLimit *editor) {
            typeInto(control<QLineEdit>(editor, "Edit_Name"), QStringLiteral("王五"));
            typeInto(control<QLineEdit>(editor, "Edit_Pass"), QStringLiteral("pw"));
            typeInto(control<QComboBox>(editor, "Combo_User"), role);
            for (const QString &function : toggled)
                toggle(editor, function);
            left = treeStates(editor);
            save(editor);
            QCOMPARE(recorder.texts(), QStringList{"添加操作员成功"});
        }));
        // The stored rows are the tree as it was left, groups included.
        QCOMPARE(f.tags(QStringLiteral("T_UserAuthority"), QStringLiteral("UserName"), QStringLiteral("王五")), left);
        for (const auto &[function, state] : std::as_const(left)) {
            // Partly checked nodes are skipped, because their Authority is kept rather than
            // derived from the tree. For every other node, Authority must equal "checked".
            if (state != CheckTree::PartlyChecked)
                QCOMPARE(f.scalar(QStringLiteral("select Authority from T_UserAuthority where UserName = '王五' and FunctionName = :f"),
                                  {{":f", function}}).toBool(),
                         state == CheckTree::Checked);
        }
        // Logged in, he can do what was ticked and nothing that was not.
        const QStringList slotOrder = [&] {
            QStringList functions;
            for (const auto &row : f.rows(QStringLiteral("select FunctionName from T_UserAuthority where UserName = '王五' "
                                                         "order by UserAuthorityID")))
                functions << row[0].toString();
            return functions;
        }();
        // A session separate from the fixture's Admin session. Its permissions must load before
        // permission() is asked.
        Session session;
        session.logIn(QStringLiteral("王五"));
        QVERIFY(session.loadPermissions(f.data));
        const auto slotOf = [&](const QString &function) {
            const int slot = int(slotOrder.indexOf(function)) + 1;
            // indexOf gives -1 for an unknown function, so the slot becomes 0; the test stops
            // rather than asking about slot 0.
            if (slot == 0)
                qFatal("no function %s", qPrintable(function));
            return slot;
        };
        for (const QString &function : denied)
            QVERIFY2(!session.permission(slotOf(function)), qPrintable(function));
        for (const QString &function : granted)
            QVERIFY2(session.permission(slotOf(function)), qPrintable(function));
    }

    void refusedAdditions_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const QStringList cases = {"no name", "blank name", "name longer than 20 bytes", "no role", "blank role",
                                   "name taken in another letter case"};
        // The focus column is the objectName expected to hold focus after the refusal.
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            case 0: row << "" << "普通用户" << "用户名不得为空!" << "Edit_Name"; break;
            case 1: row << "   " << "普通用户" << "用户名不得为空!" << "Edit_Name"; break;
            // Taking the message's own reckoning of 20 bytes as 10 Han characters, ten characters
            // plus "a" comes to 21 bytes, one over the limit.
            case 2: row << "一二三四五六七八九十a" << "普通用户" << "用户名不得超过20个字节（10个汉字）!" << "Edit_Name"; break;
            case 3: row << "张三" << "" << "请给用户指定权限!" << "Combo_User"; break;
            case 4: row << "张三" << "  " << "请给用户指定权限!" << "Combo_User"; break;
            // "aDMIN" is refused as taken, so the name check ignores letter case.
            case 5: row << "aDMIN" << "普通用户" << "用户名重复,请换一个用户名!" << "Edit_Name"; break;
            }
        });
    }

    void refusedAdditions()
    {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, role);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Fixture f(engine);
        TFrm_UserList list(f.data, f.session);
        list.show();
        MessageRecorder recorder;
        QVERIFY(openEditor(list, QString(), [&](TFrm_UserLimit *editor) {
            typeInto(control<QLineEdit>(editor, "Edit_Name"), name);
            typeInto(control<QComboBox>(editor, "Combo_User"), role);
            save(editor);
            QCOMPARE(recorder.texts(), QStringList{message});
            QCOMPARE(recorder.messages().first().caption, QStringLiteral("警告"));
            QCOMPARE(recorder.messages().first().icon, QMessageBox::Information);
            QCOMPARE(editor->focusWidget()->objectName(), focus);
        }));
        // Nothing was written: admin holds only Admin, and no authority rows exist for anyone
        // else.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from admin")).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_UserAuthority where UserName <> 'Admin'")).toInt(), 0);
    }

    // Two workstations add the same name at the same moment: the other one's row is not yet
    // committed when this one checks the name; the database refuses the second row.
    void twoWorkstationsAddTheSameName_data() { TestHome::addEngineRows(); }
    void twoWorkstationsAddTheSameName()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        std::atomic<bool> inserted{false};
        QString otherError;
        // This thread plays the other workstation. It opens its own connection, since a
        // QSqlDatabase connection belongs to one thread, inserts "zhang" inside a transaction,
        // raises the flag, then waits 800 ms before committing.
        QThread *other = QThread::create([&] {
            const QString connection = QStringLiteral("other-workstation");
            {
                QString error;
                // On a failed open the flag is still raised, so the main thread's wait ends. The
                // error is checked after the thread finishes.
                if (!DatabaseLocation::fromDbConn(f.home.dbConn(), f.home.path()).open(connection, &error)) {
                    otherError = error;
                    inserted = true;
                    return;
                }
                QSqlDatabase db = QSqlDatabase::database(connection);
                db.transaction();
                QSqlQuery insert(db);
                insert.prepare(QStringLiteral("insert into admin (UserName, Password, PartName) values ('zhang', '', '普通用户')"));
                if (!insert.exec())
                    otherError = insert.lastError().text();
                inserted = true;
                QThread::msleep(800);
                db.commit();
            }
            // Removed after the inner block, so db and insert are destroyed first; Qt expects no
            // query or database object to use a connection when it is removed.
            QSqlDatabase::removeDatabase(connection);
        });
        TFrm_UserList list(f.data, f.session);
        list.show();
        MessageRecorder recorder;
        QVERIFY(openEditor(list, QString(), [&](TFrm_UserLimit *editor) {
            typeInto(control<QLineEdit>(editor, "Edit_Name"), QStringLiteral("Zhang"));
            typeInto(control<QComboBox>(editor, "Combo_User"), QStringLiteral("普通用户"));
            // The thread starts only after the fields are typed, so its uncommitted row exists
            // just as save runs.
            other->start();
            while (!inserted)
                QThread::msleep(5);
            save(editor);
            QCOMPARE(recorder.texts(), QStringList{"用户名重复,请换一个用户名!"});
        }));
        // The thread object has no parent, so it is waited for and then deleted by hand.
        other->wait();
        delete other;
        QCOMPARE(otherError, QString());
        // Only the other workstation's lowercase "zhang" is left, and neither add wrote any
        // authority rows.
        QCOMPARE(f.rows(QStringLiteral("select UserName from admin where UserName <> 'Admin'")), (Rows{{QStringLiteral("zhang")}}));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from T_UserAuthority where UserName <> 'Admin'")).toInt(), 0);
    }

    // Editing an operator: the tree's check states go into his rows; a group shown partly
    // checked keeps the Authority it had.
    void editingAnOperator_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("groupAuthority");
        const QStringList cases = {"group granted", "group not granted"};
        // Case 0 pairs the super administrator with a granted group 01; case 1 pairs the ordinary
        // user with a group that is not granted.
        TestHome::addEngineRows(cases, [](QTestData &row, int i) { row << (i == 0 ? "超级管理员" : "普通用户") << (i == 0); });
    }

    void editingAnOperator()
    {
        QFETCH(QString, engine);
        QFETCH(QString, role);
        QFETCH(bool, groupAuthority);
        Fixture f(engine);
        // A real password, so hashBefore is a hash that a save with an empty box must leave alone.
        f.addOperator(QStringLiteral("张三"), role, QStringLiteral("old"));
        // Group 01 "用户资料": its Authority as the role gave it, partly checked after the edit.
        f.run(QStringLiteral("update T_UserAuthority set Authority = :a where UserName = '张三' and Code = '01'"),
              {{":a", groupAuthority}});
        const QString hashBefore = f.scalar(QStringLiteral("select Password from admin where UserName = '张三'")).toString();
        TFrm_UserList list(f.data, f.session);
        list.show();
        MessageRecorder recorder;
        QVERIFY(openEditor(list, QStringLiteral("张三"), [&](TFrm_UserLimit *editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("编辑操作员"));
            QVERIFY(!control<QLineEdit>(editor, "Edit_Name")->isEnabled());
            QCOMPARE(control<QLineEdit>(editor, "Edit_Name")->text(), QStringLiteral("张三"));
            // The password is never shown; an empty box keeps it.
            QCOMPARE(control<QLineEdit>(editor, "Edit_Pass")->text(), QString());
            QVERIFY(control<QLabel>(editor, "Label_PassHint")->isVisible());
            QCOMPARE(control<QComboBox>(editor, "Combo_User")->currentText(), role);
            QCOMPARE(treeStates(editor), f.tags(QStringLiteral("T_UserAuthority"), QStringLiteral("UserName"), QStringLiteral("张三")));
            // "删除用户资料" off (super administrator) or on (ordinary user): group 01 is partly
            // checked either way.
            toggle(editor, QStringLiteral("删除用户资料"));
            toggle(editor, QStringLiteral("价格管理"));
            typeInto(control<QPlainTextEdit>(editor, "Memo_User"), QStringLiteral("调到售后"));
            save(editor);
            QCOMPARE(recorder.texts(), QStringList{"保存成功"});
            QVERIFY(!editor->isVisible());
        }));
        // Tag 1 means unchecked, 2 checked and 3 partly checked. The super administrator had 0103
        // on, so the toggle gives (false, 1); the ordinary user had it off, which gives (true, 2).
        // Either way group 01 becomes (groupAuthority, 3).
        const bool deleteGranted = role != QStringLiteral("超级管理员");
        QCOMPARE(f.function(QStringLiteral("张三"), QStringLiteral("0103")),
                 qMakePair(deleteGranted, deleteGranted ? 2 : 1));
        QCOMPARE(f.function(QStringLiteral("张三"), QStringLiteral("01")), qMakePair(groupAuthority, 3));
        // A group checked or unchecked as a whole takes its state, functions and all.
        const bool priceBefore = role == QStringLiteral("超级管理员");
        QCOMPARE(f.function(QStringLiteral("张三"), QStringLiteral("08")), qMakePair(!priceBefore, priceBefore ? 1 : 2));
        QCOMPARE(f.function(QStringLiteral("张三"), QStringLiteral("0813")), qMakePair(!priceBefore, priceBefore ? 1 : 2));
        QCOMPARE(f.scalar(QStringLiteral("select Remark from admin where UserName = '张三'")).toString(), QStringLiteral("调到售后"));
        QCOMPARE(f.scalar(QStringLiteral("select Password from admin where UserName = '张三'")).toString(), hashBefore);
    }

    void passwordSetInTheEditor_data() { TestHome::addEngineRows(); }
    void passwordSetInTheEditor()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.addOperator(QStringLiteral("张三"), QStringLiteral("普通用户"), QStringLiteral("old"));
        TFrm_UserList list(f.data, f.session);
        list.show();
        MessageRecorder recorder;
        QVERIFY(openEditor(list, QStringLiteral("张三"), [&](TFrm_UserLimit *editor) {
            // Blanks, a quote and a backslash must survive into the hash.
            typeInto(control<QLineEdit>(editor, "Edit_Pass"), QStringLiteral(" n'e\\w "));
            save(editor);
        }));
        const QString stored = f.scalar(QStringLiteral("select Password from admin where UserName = '张三'")).toString();
        QVERIFY(PasswordHash::matches(stored, QStringLiteral(" n'e\\w ")));
        // Only the hash is stored; no part of the typed text appears in the column.
        QVERIFY(!stored.contains(QStringLiteral("n'e")));
    }

    // Choosing another role while editing shows its template; saving gives it to the operator.
    void changingTheRoleAppliesItsTemplate_data() { TestHome::addEngineRows(); }
    void changingTheRoleAppliesItsTemplate()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.addOperator(QStringLiteral("张三"), QStringLiteral("普通用户"));
        TFrm_UserList list(f.data, f.session);
        list.show();
        MessageRecorder recorder;
        QVERIFY(openEditor(list, QStringLiteral("张三"), [&](TFrm_UserLimit *editor) {
            auto *roles = control<QComboBox>(editor, "Combo_User");
            // Exactly the two delivered roles are offered.
            QCOMPARE(roles->count(), 2);
            roles->setCurrentIndex(roles->findText(QStringLiteral("超级管理员")));
            QCOMPARE(treeStates(editor), f.tags(QStringLiteral("T_PartAuthority"), QStringLiteral("PartName"), QStringLiteral("超级管理员")));
            save(editor);
        }));
        QCOMPARE(f.operatorRows(QStringLiteral("张三")), f.roleTemplate(QStringLiteral("超级管理员")));
        // Permit 0 for the super administrator, as in addingAnOperator's table.
        QCOMPARE(f.rows(QStringLiteral("select PartName, Permit from admin where UserName = '张三'")).first(),
                 (QVariantList{QStringLiteral("超级管理员"), 0}));
    }

    void editingARole_data() { TestHome::addEngineRows(); }
    void editingARole()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.addOperator(QStringLiteral("张三"), QStringLiteral("普通用户"));
        const Rows operatorBefore = f.operatorRows(QStringLiteral("张三"));
        TFrm_UserList list(f.data, f.session);
        list.show();
        // The roles page must be current before openEditor, which reads the page to decide which
        // list to search.
        control<QTabWidget>(&list, "PageControl1")->setCurrentIndex(1);
        MessageRecorder recorder;
        QVERIFY(openEditor(list, QStringLiteral("普通用户"), [&](TFrm_UserLimit *editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("编辑角色"));
            QCOMPARE(control<QLabel>(editor, "Label1")->text(), QStringLiteral("角色名称"));
            QCOMPARE(control<QLabel>(editor, "Label4")->text(), QStringLiteral("角色描述"));
            // Password and role have no meaning for a role, so their labels and fields are hidden.
            for (const char *hidden : {"Label2", "Edit_Pass", "Label3", "Combo_User"})
                QVERIFY2(control<QWidget>(editor, hidden)->isHidden(), hidden);
            QVERIFY(!control<QLineEdit>(editor, "Edit_Name")->isEnabled());
            QCOMPARE(control<QPlainTextEdit>(editor, "Memo_User")->toPlainText(), QStringLiteral("日常业务操作"));
            toggle(editor, QStringLiteral("删除用户资料"));
            save(editor);
            QCOMPARE(recorder.texts(), QStringList{"保存成功"});
        }));
        // The ordinary template had 0103 off; after the toggle it is (true, 2).
        const Rows role = f.rows(QStringLiteral("select Authority, Tag from T_PartAuthority where PartName = '普通用户' and Code = '0103'"));
        QCOMPARE(role.first()[0].toBool(), true);
        QCOMPARE(role.first()[1].toInt(), 2);
        // The role's operators keep their own copies.
        QCOMPARE(f.operatorRows(QStringLiteral("张三")), operatorBefore);
        // T_Part row 2 is the ordinary role; its name and remark come back unchanged.
        QCOMPARE(f.rows(QStringLiteral("select PartName, Remark from T_Part where PartID = 2")).first(),
                 (QVariantList{QStringLiteral("普通用户"), QStringLiteral("日常业务操作")}));
    }

    // Saving anyone's permissions shows or hides the price and amount columns of every grid
    // by the logged-in operator's function 0813.
    void priceColumnsFollowTheLoggedInOperator_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("loggedIn");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<int>("shown");
        const QStringList cases = {"0813 off", "0813 on", "operator without rows"};
        TestHome::addEngineRows(cases, [](QTestData &row, int i) {
            switch (i) {
            // Case 2 logs in "nobody", who has no rows, so the columns are hidden even though
            // Admin's 0813 is granted.
            case 0: row << "Admin" << false << 0; break;
            case 1: row << "Admin" << true << 1; break;
            case 2: row << "nobody" << true << 0; break;
            }
        });
    }

    void priceColumnsFollowTheLoggedInOperator()
    {
        QFETCH(QString, engine);
        QFETCH(QString, loggedIn);
        QFETCH(bool, granted);
        QFETCH(int, shown);
        Fixture f(engine);
        f.addOperator(QStringLiteral("张三"), QStringLiteral("普通用户"));
        f.run(QStringLiteral("update T_UserAuthority set Authority = :a where UserName = 'Admin' and Code = '0813'"), {{":a", granted}});
        // Sets the price and amount columns (DotSize 1 or 3) to the opposite of the expected
        // result, so only the save can bring them to shown. For example, shown 1 starts them at 0.
        f.run(QStringLiteral("update T_FieldShow set Show = :s where DotSize = 1 or DotSize = 3"), {{":s", 1 - shown}});
        // The other columns are captured to prove the save leaves them alone.
        const Rows others = f.rows(QStringLiteral("select TableName, Field, Show from T_FieldShow where DotSize not in (1, 3) "
                                                  "order by TableName, Field"));
        // At least two such columns, so the single distinct value checked below has something to
        // prove.
        QVERIFY(f.scalar(QStringLiteral("select count(*) from T_FieldShow where DotSize = 1 or DotSize = 3")).toInt() >= 2);
        f.session.logIn(loggedIn);
        TFrm_UserList list(f.data, f.session);
        list.show();
        MessageRecorder recorder;
        // The operator edited is not the one logged in.
        QVERIFY(openEditor(list, QStringLiteral("张三"), [&](TFrm_UserLimit *editor) { save(editor); }));
        // One distinct value means every price and amount column took the same setting.
        QCOMPARE(f.rows(QStringLiteral("select distinct Show from T_FieldShow where DotSize = 1 or DotSize = 3")),
                 (Rows{{shown}}));
        QCOMPARE(f.rows(QStringLiteral("select TableName, Field, Show from T_FieldShow where DotSize not in (1, 3) "
                                       "order by TableName, Field")),
                 others);
    }

    // Another workstation deleted the operator while he was being edited: nothing is written.
    void editingAnOperatorDeletedMeanwhile_data() { TestHome::addEngineRows(); }
    void editingAnOperatorDeletedMeanwhile()
    {
        QFETCH(QString, engine);
        Fixture f(engine);
        f.addOperator(QStringLiteral("张三"), QStringLiteral("普通用户"));
        TFrm_UserList list(f.data, f.session);
        list.show();
        MessageRecorder recorder;
        QVERIFY(openEditor(list, QStringLiteral("张三"), [&](TFrm_UserLimit *editor) {
            // Removed through a separate data object while the editor is open, as another
            // workstation would do.
            TFrm_Data other(f.home.path());
            QSqlError error;
            QVERIFY(OperatorAccounts::remove(other, f.userId(QStringLiteral("张三")), &error));
            toggle(editor, QStringLiteral("删除用户资料"));
            save(editor);
            QCOMPARE(recorder.texts(), QStringList{"该操作员已被删除，无法保存。"});
            // The editor stays open after the refusal, and no rows are written back for 张三.
            QVERIFY(editor->isVisible());
        }));
        QCOMPARE(f.operatorRows(QStringLiteral("张三")), Rows());
    }
};

// The test class is defined in this .cpp with Q_OBJECT, so its moc output is included here.
QTEST_MAIN(TestOperators)
#include "TestOperators.moc"
