/*
 * Qt Test cases that drive the TFrm_Tree category editor over a GoodsFixture database, once for
 * every engine TestHome::engines() lists. Each test builds an Editor, which rewrites
 * Goods_Category to a chosen list of codes, shows the window and waits for it to become active.
 * The test then clicks nodes, starts adds with TB_Add or the F3/F4 keys, types into the code and
 * name boxes and presses toolbar buttons. It checks the recorded message boxes, the Goods_Category
 * rows and the node texts. Codes grow by two digits per level, so a child's code is its parent's
 * code plus two digits. The last two tests open the tree as a modal window, from the goods editor
 * and from the main window, and check whether a double-click chooses a category.
 */
#include "GoodsFixture.h"
#include "TFrm_AddGoods.h"
#include "TFrm_Tree.h"

#include <QToolButton>

// The category tree editor: the codes it proposes, the codes it refuses, renaming, deleting,
// and handing a category back to the goods editor.
class TestCategoryTree : public QObject
{
    Q_OBJECT

    // The editor over Goods_Category holding exactly codes (named after themselves).
    struct Editor
    {
        Editor(GoodsFixture &f, const QStringList &codes) : window(f.data)
        {
            // Empties the table first so it holds only the listed codes, each named 类 plus its
            // code; that is why categories() yields strings such as 01-类01 and 0102-类0102.
            f.run(QStringLiteral("delete from Goods_Category"));
            for (const QString &code : codes)
                f.run(QStringLiteral("insert into Goods_Category (code, name) values (:c, :n)"),
                      {{":c", code}, {":n", QStringLiteral("类") + code}});
            window.setTreeTableName(QStringLiteral("Goods_Category"));
            window.setTreeTitle(QStringLiteral("商品分类"));
            window.show();
            // Shortcuts reach the active window only.
            window.activateWindow();
            // QVERIFY in a constructor returns only from the constructor; the failure is still
            // logged against the running test, which then goes on with the window as it is.
            QVERIFY(QTest::qWaitForWindowActive(&window));
        }
        // Each accessor looks its widget up by object name on every call instead of keeping a
        // pointer.
        QTreeWidget *tree() const { return control<QTreeWidget>(&window, "TreeView1"); }
        QLineEdit *code() const { return control<QLineEdit>(&window, "Edit_Code"); }
        QLineEdit *name() const { return control<QLineEdit>(&window, "Edit_Name"); }
        QToolButton *button(const char *name) const { return control<QToolButton>(&window, name); }
        void click(const QString &node) { clickNode(tree(), node); }
        // A child add goes through the TB_Add button and a sibling add through the F3 key sent to
        // the window, which is why the constructor waits for activation.
        void startAdd(bool asChild)
        {
            if (asChild)
                button("TB_Add")->click();
            else
                QTest::keyClick(&window, Qt::Key_F3);
        }
        // Save on and Add off is taken as the pending add or edit state; it is checked after adds,
        // after edits and after refusals alike.
        bool adding() const { return button("TB_Save")->isEnabled() && !button("TB_Add")->isEnabled(); }
        TFrm_Tree window;
    };

    // Builds two-digit level codes under prefix, from 01 up to last, leaving out skip: upTo(3,
    // "01", 2) gives 0101 and 0103. The default skip of 0 drops nothing because counting starts at
    // 1.
    static QStringList upTo(int last, const QString &prefix = QString(), int skip = 0)
    {
        QStringList codes;
        for (int i = 1; i <= last; ++i) {
            if (i != skip)
                codes << prefix + QString::number(i).rightJustified(2, QLatin1Char('0'));
        }
        return codes;
    }

    // Lists every category as code-name in CategoryID order, so one QCOMPARE checks the whole
    // table, names included.
    static QStringList categories(GoodsFixture &f)
    {
        QStringList codes;
        for (const QVariantList &row : f.rows(QStringLiteral("select code, name from Goods_Category order by CategoryID")))
            codes << row.value(0).toString() + QLatin1Char('-') + row.value(1).toString();
        return codes;
    }

private slots:
    // Each case is repeated for every engine and named engine/case. Clicked values end in '-'
    // because node texts read code-name, so 0103- names node 0103. Traced: with 01 and 0101 to
    // 0105, a child of 0103 is 010301 and a sibling of 0103 is 0106. With 01 to 99 except 42, the
    // root's next child is the free 42. A full level proposes nothing.
    void proposesTheNextCode_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("clicked");   // empty: no node; "商品分类": the root
        QTest::addColumn<bool>("asChild");
        QTest::addColumn<QString>("proposed");  // empty: the level is full
        struct Case { const char *name; QStringList codes; const char *clicked; bool asChild; const char *proposed; };
        const QList<Case> cases = {
            {"empty table, child", {}, "", true, "01"},
            {"empty table, sibling", {}, "", false, "01"},
            {"root, child after 06", upTo(6), "商品分类", true, "07"},
            {"no node, child", {"01", "02"}, "", true, "03"},
            {"leaf child", QStringList{"01"} + upTo(5, "01"), "0103-", true, "010301"},
            {"sibling after 0101 to 0105", QStringList{"01"} + upTo(5, "01"), "0103-", false, "0106"},
            {"lone top-level sibling", {"01"}, "01-", false, "02"},
            {"child after the last child", {"01", "0101", "0102", "02"}, "01-", true, "0103"},
            {"sibling after 09", upTo(9), "05-", false, "10"},
            {"gap taken once 99 is used", upTo(99, QString(), 42), "商品分类", true, "42"},
            {"top level full", upTo(99), "商品分类", true, ""},
            {"children full", QStringList{"01"} + upTo(99, "01"), "01-", true, ""},
        };
        for (const QString &engine : TestHome::engines()) {
            for (const Case &c : cases)
                QTest::newRow(qPrintable(engine + QLatin1Char('/') + QLatin1String(c.name)))
                    << engine << c.codes << QString::fromUtf8(c.clicked) << c.asChild << QString::fromLatin1(c.proposed);
        }
    }
    void proposesTheNextCode()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, codes);
        QFETCH(QString, clicked);
        QFETCH(bool, asChild);
        QFETCH(QString, proposed);
        GoodsFixture f(engine);
        Editor e(f, codes);
        // An empty clicked leaves nothing selected; codes 01 and 02 then give a child add of 03.
        if (!clicked.isEmpty())
            e.click(clicked);
        // Recording starts just before the add, so only messages from the add and the save are
        // seen.
        MessageRecorder messages;
        e.startAdd(asChild);
        // A full level must refuse with exactly this one message and leave the editor out of the
        // add state.
        if (proposed.isEmpty()) {
            QCOMPARE(messages.texts(), QStringList{"这一级的编码01至99已全部使用，不能再新增本级节点!"});
            QVERIFY(!e.adding());
            return;
        }
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(e.code()->text(), proposed);
        QVERIFY(e.adding());
        // A proposed entry comes with an empty name box.
        QCOMPARE(e.name()->text(), QString());
        // What is proposed is what the save takes.
        typeInto(e.name(), QStringLiteral("新类"));
        e.button("TB_Save")->click();
        QVERIFY(messages.texts().isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("select name from Goods_Category where code = :c"), {{":c", proposed}}).toString(),
                 QStringLiteral("新类"));
        // After the save the editor leaves the add state, and the new node reads code-name.
        QVERIFY(!e.adding());
        QTreeWidgetItem *node = nodeStarting(e.tree(), proposed + QLatin1Char('-'));
        QCOMPARE(node->text(0), proposed + QStringLiteral("-新类"));
        // Under its parent (the root for a top-level code), in code order.
        QTreeWidgetItem *parent = node->parent();
        // The parent's text must begin with the code minus its last two digits: 010301 sits under
        // a node starting 0103. For a two-digit code both sides are empty, so the next check
        // covers that case: only a two-digit code may hang directly under the root.
        QCOMPARE(parent->text(0).left(proposed.size() - 2), proposed.left(proposed.size() - 2));
        if (parent->parent() == nullptr)
            QCOMPARE(proposed.size(), 2);
        // Only the previous sibling is compared. The texts compare as strings, which orders codes
        // of one level because they share a length: 0105-类0105 comes before 0106-新类.
        const int position = parent->indexOfChild(node);
        if (position > 0)
            QVERIFY(parent->child(position - 1)->text(0) < node->text(0));
    }

    // Every case runs against 01, 0101 and the parentless 0401, with an add under 01 started. The
    // last case types 0401, which is both taken and parentless, and the test requires the
    // duplicate message. Only the duplicate cases leave focus off the code box.
    void refusesBadCodes_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("focusOnCode");
        const QList<std::tuple<const char *, QString, const char *, bool>> cases = {
            {"letters", "1a", "编码必须是数字!", true},
            {"blanks", "  ", "编码必须是数字!", true},
            {"leading blank", " 0101", "编码必须是数字!", true},
            {"sign", "-1", "编码必须是数字!", true},
            {"decimal point", "1.", "编码必须是数字!", true},
            {"odd length", "123", "编码规则出错!", true},
            {"longer than the box", "010101010101", "编码规则出错!", true},
            {"empty", "", "编码错误,父节点不存在!", true},
            {"parent missing", "0301", "编码错误,父节点不存在!", true},
            {"duplicate", "0101", "编码重复!,不能保存!", false},
            {"duplicate before parent missing", "0401", "编码重复!,不能保存!", false},
        };
        for (const QString &engine : TestHome::engines()) {
            for (const auto &[name, typed, message, focus] : cases)
                QTest::newRow(qPrintable(engine + QLatin1Char('/') + QLatin1String(name)))
                    << engine << typed << QString::fromUtf8(message) << focus;
        }
    }
    void refusesBadCodes()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, focusOnCode);
        GoodsFixture f(engine);
        // 0401 stands without its parent 04.
        Editor e(f, {"01", "0101", "0401"});
        e.click(QStringLiteral("01-"));
        // The add under 01 proposes a code that the typed text then replaces.
        e.startAdd(true);
        typeInto(e.code(), typed);
        typeInto(e.name(), QStringLiteral("坏"));
        // Focus goes to the name box first so the last check can tell whether the refusal moved it
        // back to the code box.
        e.name()->setFocus();
        // This snapshot, compared after the save, shows that a refused save writes nothing.
        const QStringList before = categories(f);
        MessageRecorder messages;
        e.button("TB_Save")->click();
        QCOMPARE(messages.texts(), QStringList{message});
        // Each refusal is a single dialog with the information icon and only an OK button.
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Dialog);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
        QCOMPARE(messages.messages().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(categories(f), before);
        // The editor stays in the add state so the entry can be corrected and saved again.
        QVERIFY(e.adding());
        QCOMPARE(e.code()->hasFocus(), focusOnCode);
    }

    void renameKeepsTheCode_data() { TestHome::addEngineRows(); }
    void renameKeepsTheCode()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        Editor e(f, {"01", "0101", "0102"});
        MessageRecorder messages;
        // The root is no category.
        e.click(QStringLiteral("商品分类"));
        e.button("TB_Edit")->click();
        // In edit mode the code box is off, so only the name can change.
        QVERIFY(!e.code()->isEnabled());
        e.button("TB_Save")->click();
        // Saving an edit of the root is refused with a question-icon message, and Cancel then
        // leaves edit mode before the next node is picked.
        QCOMPARE(messages.texts(), QStringList{"请点击取消按钮再重新选择一个节点进行编辑!"});
        QCOMPARE(messages.messages().last().icon, QMessageBox::Question);
        e.button("TB_Cancel")->click();

        e.click(QStringLiteral("0101-"));
        e.button("TB_Edit")->click();
        // The name is typed with blanks around it and saved by Return in the name box; the table
        // then holds it trimmed.
        typeInto(e.name(), QStringLiteral("  挂式空调 "));
        QTest::keyClick(e.name(), Qt::Key_Return);
        QCOMPARE(categories(f), (QStringList{"01-类01", "0101-挂式空调", "0102-类0102"}));
        QCOMPARE(nodeStarting(e.tree(), QStringLiteral("0101"))->text(0), QStringLiteral("0101-挂式空调"));
        // After the save the editor is out of the edit state and the name box is off again.
        QVERIFY(!e.adding());
        QVERIFY(!e.name()->isEnabled());

        // Deleted at another workstation meanwhile.
        OtherWorkstation other(f.home);
        e.click(QStringLiteral("0102-"));
        e.button("TB_Edit")->click();
        // The row goes away after the edit began, so the save finds nothing to update. It reports
        // this, and the count stays at two because nothing is put back.
        QVERIFY(other.run(QStringLiteral("delete from Goods_Category where code = '0102'")));
        messages.clear();
        e.button("TB_Save")->click();
        QCOMPARE(messages.texts(), QStringList{"您选择的节点不存在,请点击取消按钮再重新选择一个节点进行编辑!"});
        QCOMPARE(f.count(QStringLiteral("select count(*) from Goods_Category")), 2);
    }

    void deletesLeavesOnly_data() { TestHome::addEngineRows(); }
    void deletesLeavesOnly()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        Editor e(f, {"01", "0101", "0102", "02"});
        MessageRecorder messages;
        const QString hasChildren = QStringLiteral("不能删除有子目录的目录，请先删除子目录！");
        // Both 01, which has children, and the root are refused with the same plain message.
        for (const char *node : {"01-", "商品分类"}) {
            e.click(QString::fromUtf8(node));
            e.button("TB_Del")->click();
            QCOMPARE(messages.lastText(), hasChildren);
            QCOMPARE(messages.messages().last().kind, MessageBoxes::Kind::Plain);
        }
        // Four rows remain, so neither refused delete touched the table.
        QCOMPARE(f.count(QStringLiteral("select count(*) from Goods_Category")), 4);

        // A leaf goes, even with goods in it; the goods keep the code.
        e.click(QStringLiteral("0101-"));
        messages.clear();
        // The first delete of the leaf is answered Cancel and writes nothing. The second click,
        // with no answer queued, goes through, as the rows after it show.
        messages.answerNext(QMessageBox::Cancel);
        e.button("TB_Del")->click();
        QCOMPARE(messages.texts(), QStringList{"你真的要删除所选择的目录吗？"});
        QCOMPARE(messages.messages().first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(f.count(QStringLiteral("select count(*) from Goods_Category")), 4);
        e.button("TB_Del")->click();
        QCOMPARE(categories(f), (QStringList{"01-类01", "0102-类0102", "02-类02"}));
        // The goods line KF-35 still names 0101, so deleting a category leaves goods rows alone.
        QCOMPARE(f.scalar(QStringLiteral("select Category from T_Goods where GoodsCode = 'KF-35'")).toString(), QStringLiteral("0101"));
        QCOMPARE(nodeStarting(e.tree(), QStringLiteral("01-"))->childCount(), 1);

        // Another workstation gave 0102 a sub-category after the tree was built.
        OtherWorkstation other(f.home);
        QVERIFY(other.run(QStringLiteral("insert into Goods_Category (code, name) values ('010201', '双门')")));
        e.click(QStringLiteral("0102-"));
        messages.clear();
        e.button("TB_Del")->click();
        // The confirmation comes first and the children refusal after it, so children are looked
        // for at delete time, not taken from the tree as it was built. Afterwards 0102 is still in
        // the table and its node shows the new child.
        QCOMPARE(messages.texts(), (QStringList{"你真的要删除所选择的目录吗？", hasChildren}));
        QCOMPARE(f.count(QStringLiteral("select count(*) from Goods_Category where code = '0102'")), 1);
        QCOMPARE(nodeStarting(e.tree(), QStringLiteral("0102-"))->child(0)->text(0), QStringLiteral("010201-双门"));
    }

    void cancelWritesNothing_data() { TestHome::addEngineRows(); }
    void cancelWritesNothing()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        Editor e(f, {"01"});
        // F3 (a sibling) means nothing on the root.
        e.click(QStringLiteral("商品分类"));
        // F3 asks for a sibling, which the root cannot have, so no add starts. F4 on the root
        // starts a child add and proposes 02 after 01.
        QTest::keyClick(&e.window, Qt::Key_F3);
        QVERIFY(!e.adding());
        QTest::keyClick(&e.window, Qt::Key_F4);
        QVERIFY(e.adding());
        QCOMPARE(e.code()->text(), QStringLiteral("02"));
        // No second add while one is pending.
        QTest::keyClick(&e.window, Qt::Key_F4);
        QCOMPARE(e.code()->text(), QStringLiteral("02"));
        typeInto(e.name(), QStringLiteral("配件"));
        // Cancel drops the pending add along with its typed name, and the table keeps only 01.
        e.button("TB_Cancel")->click();
        QVERIFY(!e.adding());
        QCOMPARE(categories(f), QStringList{"01-类01"});
        // An empty name is a name.
        e.click(QStringLiteral("商品分类"));
        // The cancelled 02 was never written, so the next add proposes 02 again and saves it with
        // an empty name.
        e.button("TB_Add")->click();
        e.button("TB_Save")->click();
        QCOMPARE(categories(f), (QStringList{"01-类01", "02-"}));
        QCOMPARE(nodeStarting(e.tree(), QStringLiteral("02"))->text(0), QStringLiteral("02-"));
    }

    void handsTheCategoryToTheGoodsEditor_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        // Row 0 picks a category node and expects its code and name back; row 1 picks the root and
        // expects an empty code with the root's own text as the name.
        TestHome::addEngineRows({"category", "root"}, [](QTestData &row, int i) {
            if (i == 0)
                row << "0102-" << "0102" << "冰箱";
            else
                row << "商品分类" << "" << "商品分类";
        });
    }
    void handsTheCategoryToTheGoodsEditor()
    {
        QFETCH(QString, engine);
        QFETCH(QString, node);
        QFETCH(QString, code);
        QFETCH(QString, name);
        GoodsFixture f(engine);
        // The goods editor opens in Add mode with an empty category box.
        TFrm_AddGoods editor(f.data, RecordEditor::Mode::Add);
        editor.show();
        QCOMPARE(control<QLineEdit>(&editor, "Edit_Category")->text(), QString());
        // withModal triggers the category button and hands the opened tree to the second lambda,
        // where a double-click on the node makes the choice; the outer QVERIFY fails if withModal
        // returns false.
        QVERIFY(withModal<TFrm_Tree>([&] { control<QAction>(&editor, "Edit_CategoryButton")->trigger(); },
                                     [&](TFrm_Tree *tree) {
                                         QCOMPARE(tree->windowTitle(), QStringLiteral("商品分类"));
                                         // Opened for choosing, the tree has TB_Select on.
                                         QVERIFY(control<QToolButton>(tree, "TB_Select")->isEnabled());
                                         doubleClickNode(control<QTreeWidget>(tree, "TreeView1"), node);
                                     }));
        // The box shows the chosen name, while the saved goods row stores the code, which is empty
        // for the root.
        QCOMPARE(control<QLineEdit>(&editor, "Edit_Category")->text(), name);
        typeInto(control<QLineEdit>(&editor, "Edit_GoodsCode"), QStringLiteral("NEW"));
        typeInto(control<QLineEdit>(&editor, "Edit_GoodsName"), QStringLiteral("新品"));
        control<QPushButton>(&editor, "Btn_OK")->click();
        QCOMPARE(f.scalar(QStringLiteral("select Category from T_Goods where GoodsCode = 'NEW'")).toString(), code);
    }

    void managementDoesNotChoose_data() { TestHome::addEngineRows(); }
    void managementDoesNotChoose()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        // Opened from the main window's Goods_Category command, the tree has Select off. A
        // double-click on 0101 keeps the window open and only loads that node's code and name into
        // the edit boxes.
        f.open();
        QVERIFY(withModal<TFrm_Tree>([&] { f.command("Goods_Category")->trigger(); }, [](TFrm_Tree *tree) {
            QVERIFY(!control<QToolButton>(tree, "TB_Select")->isEnabled());
            doubleClickNode(control<QTreeWidget>(tree, "TreeView1"), QStringLiteral("0101-"));
            QVERIFY(tree->isVisible());
            QCOMPARE(control<QLineEdit>(tree, "Edit_Code")->text(), QStringLiteral("0101"));
            QCOMPARE(control<QLineEdit>(tree, "Edit_Name")->text(), QStringLiteral("空调"));
        }));
    }
};

QTEST_MAIN(TestCategoryTree)
#include "TestCategoryTree.moc"
