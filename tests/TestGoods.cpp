/*
 * Drives the goods window, the goods editor and the goods search dialog through their controls
 * against a seeded database for each engine, then checks what was stored in T_Goods and in the
 * order lines of T_BillDetail. Each test builds a GoodsFixture for one engine and opens it. It
 * then runs its steps inside the modal goods window through inGoodsWindow, and inside the editor
 * through inEditor, with message boxes and file dialogs captured by recorders whose answers are
 * scripted in advance. Some tests change the same rows from an OtherWorkstation connection or from
 * separate threads while an editor is open. cleanup deletes any window a failed test left open, so
 * each test starts again from the command.
 */
#include "DbConnection.h"
#include "GoodsCatalogue.h"
#include "GoodsFixture.h"
#include "Schema.h"
#include "TFrm_AddGoods.h"
#include "TFrm_Goods.h"
#include "TFrm_S_Goods.h"
#include "FileDialogRecorder.h"
#include "MessageRecorder.h"

#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QPrintPreviewDialog>
#include <QMutex>
#include <QThread>
#include <numeric>
#include <QToolButton>

// The goods window and the goods editor driven as a clerk keeps the catalogue, and what they
// leave in the goods and in the goods lines of the installation orders.
class TestGoods : public QObject
{
    Q_OBJECT

    // Opens the goods window with the command and runs steps in it.
    static void inGoodsWindow(GoodsFixture &f, const std::function<void(TFrm_Goods *)> &steps)
    {
        // withModal returns whether the window appeared and the steps ran. QVERIFY inside a helper
        // returns only from the helper, so the calling test carries on but is recorded as failed.
        QVERIFY(withModal<TFrm_Goods>([&] { f.command("M_Goods")->trigger(); }, steps));
    }
    // Presses one of the window's buttons and runs steps in the goods editor it opens.
    static void inEditor(TFrm_Goods *window, const char *button, const std::function<void(TFrm_AddGoods *)> &steps)
    {
        QVERIFY(withModal<TFrm_AddGoods>([&] { control<QToolButton>(window, button)->click(); }, steps));
    }
    static DataGrid *grid(TFrm_Goods *window) { return control<DataGrid>(window, "DBGridEh1"); }
    static QTreeWidget *tree(QWidget *window) { return control<QTreeWidget>(window, "TreeView1"); }
    static QString status(TFrm_Goods *window) { return control<QLabel>(window, "StatusBar1")->text(); }
    static QLineEdit *box(QWidget *editor, const char *name) { return control<QLineEdit>(editor, name); }
    static void ok(QWidget *editor) { control<QPushButton>(editor, "Btn_OK")->click(); }
    // Moves the shared goods query to the code and checks that the grid's current row followed it.
    // The grid must be showing that same query for the rows to match.
    static void selectGoods(TFrm_Goods *window, const QString &code)
    {
        QVERIFY(Frm_Data->Qry_Goods->locate(QStringLiteral("GoodsCode"), code));
        QCOMPARE(grid(window)->currentIndex().row(), Frm_Data->Qry_Goods->currentRow());
    }
    // The tests read the returned map with lower-case keys such as "goodsname" and "category".
    static QVariantMap goods(GoodsFixture &f, const QString &code)
    {
        return f.row(QStringLiteral("select * from T_Goods where GoodsCode = :c"), {{":c", code}});
    }

private slots:
    // Deleting through data() does nothing when the pointer is already null, so this also runs
    // harmlessly after tests that closed their windows.
    void cleanup()
    {
        // A failed test may leave a window open.
        delete Frm_AddGoods.data();
        delete Frm_Goods.data();
    }

    // One data row per database engine, so each check runs once on every engine.
    void listsTheClickedCategory_data() { TestHome::addEngineRows(); }
    void listsTheClickedCategory()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        f.open();
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            QCOMPARE(window->windowTitle(), QStringLiteral("商品管理"));
            // The seed holds three goods: KF-35 in 0101, BCD-215 in 0102, and CU-6 outside
            // category 01.
            QCOMPARE(status(window), QStringLiteral("当前共有 3 条商品记录"));
            QTreeWidgetItem *root = tree(window)->topLevelItem(0);
            QCOMPARE(root->text(0), QStringLiteral("商品分类"));
            QVERIFY(root->isExpanded());
            // Root, then first category, then its second subcategory; nodes show code and name
            // joined by a dash.
            QCOMPARE(root->child(0)->child(1)->text(0), QStringLiteral("0102-冰箱"));

            // Clicking "01-" lists the goods of both subcategories, 0101 and 0102, but not CU-6.
            // The count drops from 3 to 2.
            clickNode(tree(window), QStringLiteral("01-"));
            QCOMPARE(listed(grid(window), "GoodsCode"), (QStringList{"KF-35", "BCD-215"}));
            QCOMPARE(status(window), QStringLiteral("当前共有 2 条商品记录"));
            clickNode(tree(window), QStringLiteral("0102-"));
            QCOMPARE(listed(grid(window), "GoodsCode"), QStringList{"BCD-215"});
            // The root lists everything, and new goods still start in the last category.
            clickNode(tree(window), QStringLiteral("商品分类"));
            QCOMPARE(listed(grid(window), "GoodsCode"), (QStringList{"KF-35", "BCD-215", "CU-6"}));
            QCOMPARE(status(window), QStringLiteral("当前共有 3 条商品记录"));
            // The last clicked category was 0102, so the editor still fills in its name even
            // though the root now lists everything.
            inEditor(window, "Btn_Add", [](TFrm_AddGoods *editor) {
                QCOMPARE(box(editor, "Edit_Category")->text(), QStringLiteral("冰箱"));
            });
            // The grid's titles come from the configuration "Goods".
            QCOMPARE(grid(window)->columnTitle(0), QStringLiteral("编码"));
        });
    }

    void addsOneGoodsAfterAnother_data() { TestHome::addEngineRows(); }
    // One editor stays open for two additions in category 0101.
    void addsOneGoodsAfterAnother()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        f.open();
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            clickNode(tree(window), QStringLiteral("0101-"));
            inEditor(window, "Btn_Add", [&](TFrm_AddGoods *editor) {
                QCOMPARE(editor->windowTitle(), QStringLiteral("添加商品"));
                QCOMPARE(control<QPushButton>(editor, "Btn_OK")->text(), QStringLiteral("新增(&A)"));
                QCOMPARE(box(editor, "Edit_Category")->text(), QStringLiteral("空调"));
                // The record navigator is disabled while the editor adds.
                QVERIFY(!control<QWidget>(editor, "DBNavigator1")->isEnabled());
                // The boxes that are not on view.
                QVERIFY(!control<QWidget>(editor, "GroupBox2")->isVisible());
                // Each OK stores one goods item, keeps the editor open, clears code and name, and
                // keeps the category for the next one. The grid behind appends the new row and
                // selects it.
                for (const auto &[code, name] : {std::pair{"KF-50", "格力 KFR-50LW"}, {"KF-72", "格力 KFR-72LW"}}) {
                    typeInto(box(editor, "Edit_GoodsCode"), QString::fromUtf8(code));
                    typeInto(box(editor, "Edit_GoodsName"), QString::fromUtf8(name));
                    ok(editor);
                    QVERIFY(editor->isVisible());
                    QCOMPARE(box(editor, "Edit_GoodsCode")->text(), QString());
                    QCOMPARE(box(editor, "Edit_GoodsName")->text(), QString());
                    QCOMPARE(box(editor, "Edit_Category")->text(), QStringLiteral("空调"));
                    // The window behind shows the new goods at once.
                    QCOMPARE(listed(grid(window), "GoodsCode").last(), QString::fromLatin1(code));
                    QCOMPARE(grid(window)->currentIndex().row(), grid(window)->model()->rowCount() - 1);
                }
            });
            // Category 0101 held KF-35; after two additions it lists 1 + 2 = 3.
            QCOMPARE(status(window), QStringLiteral("当前共有 3 条商品记录"));
        });
        // Text columns the editor never filled read back empty. The three prices are stored as 0,
        // not null.
        for (const char *code : {"KF-50", "KF-72"}) {
            const QVariantMap row = goods(f, QString::fromLatin1(code));
            QCOMPARE(row.value("category").toString(), QStringLiteral("0101"));
            QCOMPARE(row.value("goodsunit").toString(), QString());
            QCOMPARE(row.value("units").toString(), QString());
            QCOMPARE(row.value("memo").toString(), QString());
            for (const char *price : {"inprice", "saleprice", "costprice"}) {
                QVERIFY2(!row.value(price).isNull(), price);
                QCOMPARE(row.value(price).toDouble(), 0.0);
            }
        }
    }

    // Each case runs on every engine. An empty message means the save must succeed. focus names
    // the box that must hold the focus after a refusal.
    void refusesIncompleteOrTakenCodes_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // "  " is accepted as a code, a quote and semicolon are stored as plain text, and 50
        // characters fill each column without being refused.
        const QList<std::tuple<const char *, QString, QString, const char *, const char *>> cases = {
            {"no code", "", "新品", "商品编码不能为空!", "Edit_GoodsCode"},
            {"no name", "NEW", "", "商品名称不能为空!", "Edit_GoodsName"},
            {"code taken", "KF-35", "新品", "商品编码有重复，请您换一个产品编码!", "Edit_GoodsCode"},
            {"blanks are a code", "  ", "新品", "", ""},
            {"quotes are text", "O'Neil; drop", "新品", "", ""},
            {"as long as the column", QString(50, QChar(0x7F16)), QString(50, QChar(0x578B)), "", ""},
        };
        for (const QString &engine : TestHome::engines()) {
            for (const auto &[name, code, goodsName, message, focus] : cases)
                QTest::newRow(qPrintable(engine + QLatin1Char('/') + QLatin1String(name)))
                    << engine << code << goodsName << QString::fromUtf8(message) << QString::fromLatin1(focus);
        }
    }
    void refusesIncompleteOrTakenCodes()
    {
        QFETCH(QString, engine);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        GoodsFixture f(engine);
        // Added from the goods picker: no goods window, no category.
        TFrm_AddGoods editor(f.data, RecordEditor::Mode::Add);
        editor.show();
        editor.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        QCOMPARE(box(&editor, "Edit_Category")->text(), QString());
        typeInto(box(&editor, "Edit_GoodsCode"), code);
        typeInto(box(&editor, "Edit_GoodsName"), name);
        MessageRecorder messages;
        ok(&editor);
        // The seed holds 3 goods, so a successful save gives 4 and a refusal leaves 3.
        const int goodsCount = f.count(QStringLiteral("select count(*) from T_Goods"));
        if (message.isEmpty()) {
            QVERIFY(messages.texts().isEmpty());
            QCOMPARE(goodsCount, 4);
            // The row is found by the exact code typed, blanks and quotes included.
            const QVariantMap stored = goods(f, code);
            QCOMPARE(stored.value("goodsname").toString(), name);
            QVERIFY(stored.contains("category"));
            // The category column exists but is stored empty or null, since toString reads null as
            // empty.
            QCOMPARE(stored.value("category").toString(), QString());
            return;
        }
        // A refusal shows exactly one message, with caption 警告 and an information icon. The editor
        // stays open with the focus on the box to correct.
        QCOMPARE(messages.texts(), QStringList{message});
        QCOMPARE(messages.messages().first().caption, QStringLiteral("警告"));
        QCOMPARE(messages.messages().first().icon, QMessageBox::Information);
        QCOMPARE(goodsCount, 3);
        QVERIFY(editor.isVisible());
        QCOMPARE(QApplication::focusWidget(), box(&editor, qPrintable(focus)));
    }

    void editKeepsWhatIsNotOnView_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("newCode");
        // Row 0 keeps the code KF-35; row 1 changes it to KF-35W.
        TestHome::addEngineRows({"same code", "new code"}, [](QTestData &row, int i) {
            row << (i == 0 ? "KF-35" : "KF-35W");
        });
    }
    void editKeepsWhatIsNotOnView()
    {
        QFETCH(QString, engine);
        QFETCH(QString, newCode);
        GoodsFixture f(engine);
        // A price nobody gave stays unknown.
        f.run(QStringLiteral("update T_Goods set CostPrice = null where GoodsCode = 'KF-35'"));
        // Snapshot taken before the window opens, to compare every untouched column afterwards.
        const QVariantMap before = goods(f, QStringLiteral("KF-35"));
        f.open();
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            selectGoods(window, QStringLiteral("KF-35"));
            inEditor(window, "Btn_Edit", [&](TFrm_AddGoods *editor) {
                QCOMPARE(editor->windowTitle(), QStringLiteral("编辑商品"));
                QCOMPARE(control<QPushButton>(editor, "Btn_OK")->text(), QStringLiteral("保存(&S)"));
                QCOMPARE(box(editor, "Edit_Category")->text(), QStringLiteral("空调"));
                QCOMPARE(box(editor, "Edit_GoodsName")->text(), QStringLiteral("格力 KFR-35GW"));
                typeInto(box(editor, "Edit_GoodsCode"), newCode);
                typeInto(box(editor, "Edit_GoodsName"), QStringLiteral("格力 KFR-35GW/A"));
                ok(editor);
                QVERIFY(!editor->isVisible());
            });
            // KF-35 is the first listed row, so the grid shows the new name there at once.
            QCOMPARE(listed(grid(window), "GoodsName").first(), QStringLiteral("格力 KFR-35GW/A"));
        });
        // Name and code are taken out of both maps, so the final comparison covers every other
        // column.
        QVariantMap after = goods(f, newCode);
        QCOMPARE(after.take("goodsname").toString(), QStringLiteral("格力 KFR-35GW/A"));
        QCOMPARE(after.take("goodscode").toString(), newCode);
        QVariantMap expected = before;
        expected.remove("goodsname");
        expected.remove("goodscode");
        // Every write counts.
        QCOMPARE(after.take("rowversion").toInt(), expected.take("rowversion").toInt() + 1);
        QCOMPARE(after, expected);
        QVERIFY(after.value("costprice").isNull());
        // The lines of both customers follow the code; no other line changes.
        QCOMPARE(f.linesOf(newCode), 3);
        // The moved lines keep their other columns as seeded; only GoodsCode changes.
        QCOMPARE(f.count(QStringLiteral("select count(*) from T_BillDetail where GoodsName = 'x' and Number = 1")), 3);
        // With the same code the old and new counts are the same lines, so this check applies only
        // to a real change.
        if (newCode != QLatin1String("KF-35"))
            QCOMPARE(f.linesOf(QStringLiteral("KF-35")), 0);
    }

    void codeChangeIsOneTransaction_data() { TestHome::addEngineRows(); }
    void codeChangeIsOneTransaction()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        // Updates of T_BillDetail are refused, so moving the lines fails after the goods row could
        // already have been updated. Both must roll back together.
        f.refuse(QStringLiteral("update"), QStringLiteral("T_BillDetail"));
        f.open();
        MessageRecorder messages;
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            selectGoods(window, QStringLiteral("KF-35"));
            inEditor(window, "Btn_Edit", [&](TFrm_AddGoods *editor) {
                typeInto(box(editor, "Edit_GoodsCode"), QStringLiteral("KF-35W"));
                ok(editor);
                // The editor closes even though the save failed; the failure is reported
                // afterwards in one message.
                QVERIFY(!editor->isVisible());
            });
        });
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(messages.lastText().startsWith(QStringLiteral("保存数据失败!\n")));
        QVERIFY(messages.lastText().contains(QStringLiteral("refused by the test")));
        QCOMPARE(messages.messages().first().caption, QStringLiteral("提醒"));
        // KF-35 is still stored once, with its 3 lines, so neither write survived.
        QCOMPARE(f.count(QStringLiteral("select count(*) from T_Goods where GoodsCode = 'KF-35'")), 1);
        QCOMPARE(f.linesOf(QStringLiteral("KF-35")), 3);
    }

    // The editor says why the category's name cannot be read, and opens all the same.
    void categoryThatCannotBeRead_data() { TestHome::addEngineRows(); }
    // The category table is dropped after the window has loaded its tree, so only the editor's
    // lookup of the category name fails.
    void categoryThatCannotBeRead()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        f.open();
        MessageRecorder messages;
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            clickNode(tree(window), QStringLiteral("0101-"));
            f.run(QStringLiteral("drop table Goods_Category"));
            inEditor(window, "Btn_Add", [&](TFrm_AddGoods *editor) {
                QCOMPARE(box(editor, "Edit_Category")->text(), QString());
                QCOMPARE(messages.texts().size(), 1);
            });
        });
        // The failure shows as a plain critical message naming the table, in whatever letter case
        // the engine reports it.
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Plain);
        QCOMPARE(messages.messages().first().icon, QMessageBox::Critical);
        QVERIFY2(messages.lastText().contains(QStringLiteral("goods_category"), Qt::CaseInsensitive), qPrintable(messages.lastText()));
    }

    void codeChangeToATakenCodeIsRefused_data() { TestHome::addEngineRows(); }
    // Renaming KF-35 to an existing code must be refused before anything is written.
    void codeChangeToATakenCodeIsRefused()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        f.open();
        MessageRecorder messages;
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            selectGoods(window, QStringLiteral("KF-35"));
            inEditor(window, "Btn_Edit", [&](TFrm_AddGoods *editor) {
                typeInto(box(editor, "Edit_GoodsCode"), QStringLiteral("BCD-215"));
                ok(editor);
                // This message says 货品, unlike the 商品 of the add refusal; both texts are checked
                // literally.
                QCOMPARE(messages.texts(), QStringList{"货品编码有重复，请您换一个货品编码!"});
                QCOMPARE(messages.messages().first().caption, QStringLiteral("警告"));
                QVERIFY(editor->isVisible());
            });
        });
        // BCD-215 is still stored once and KF-35 keeps its 3 lines.
        QCOMPARE(f.count(QStringLiteral("select count(*) from T_Goods where GoodsCode = 'BCD-215'")), 1);
        QCOMPARE(f.linesOf(QStringLiteral("KF-35")), 3);
    }

    // Another workstation works on the same goods while the editor shows it.
    // A lost database is said as such: never "the code is taken" for a read that failed.
    void databaseAwayIsNoDuplicate_data() { TestHome::addEngineRows(); }
    // The fixture's connection is closed after typing, so the duplicate check cannot read the
    // database.
    void databaseAwayIsNoDuplicate()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        f.open();
        MessageRecorder messages;
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            clickNode(tree(window), QStringLiteral("0101-"));
            inEditor(window, "Btn_Add", [&](TFrm_AddGoods *editor) {
                typeInto(box(editor, "Edit_GoodsCode"), QStringLiteral("KF-90"));
                typeInto(box(editor, "Edit_GoodsName"), QStringLiteral("格力 KFR-90LW"));
                // Closing here makes every read on save fail, which must not look like "code
                // taken".
                f.data.connection().close();
                ok(editor);
                QVERIFY(editor->isVisible());
                QCOMPARE(box(editor, "Edit_GoodsCode")->text(), QStringLiteral("KF-90"));
            });
        });
        // All messages are joined so that the failure text shows up in the test log when the check
        // fails.
        const QString said = messages.texts().join(QLatin1Char('|'));
        QVERIFY2(messages.texts().value(0).startsWith(QStringLiteral("保存数据失败!")) && !said.contains(QStringLiteral("重复")),
                 qPrintable(said));
        // A fresh connection from another workstation confirms that KF-90 was never stored.
        OtherWorkstation other(f.home);
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from T_Goods where GoodsCode = 'KF-90'")).toInt(), 0);
    }

    void anotherWorkstationMeanwhile_data() { TestHome::addEngineRows(); }
    // Three rounds against one other workstation: a line added meanwhile, goods renamed meanwhile,
    // and goods deleted meanwhile.
    void anotherWorkstationMeanwhile()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        OtherWorkstation other(f.home);
        f.open();
        MessageRecorder messages;
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            // A line added there after the editor opened moves with the code too.
            selectGoods(window, QStringLiteral("KF-35"));
            inEditor(window, "Btn_Edit", [&](TFrm_AddGoods *editor) {
                // The line is inserted after the editor loaded KF-35, yet it must still move with
                // the code change.
                QVERIFY(other.run(QStringLiteral("insert into T_BillDetail (batch, GoodsCode, Number) values ('AZ-9', 'KF-35', 1)")));
                typeInto(box(editor, "Edit_GoodsCode"), QStringLiteral("KF-35N"));
                ok(editor);
            });
            QVERIFY(messages.texts().isEmpty());
            // The 3 seeded lines plus the 1 inserted by the other workstation give 4 under KF-35N.
            QCOMPARE(f.linesOf(QStringLiteral("KF-35N")), 4);

            // Changed there meanwhile: not written over.
            selectGoods(window, QStringLiteral("KF-35N"));
            inEditor(window, "Btn_Edit", [&](TFrm_AddGoods *editor) {
                // The other workstation renames both the goods and its lines, so the row the
                // editor loaded no longer exists under KF-35N.
                QVERIFY(other.run(QStringLiteral("update T_Goods set GoodsCode = 'KF-35B' where GoodsCode = 'KF-35N'")));
                QVERIFY(other.run(QStringLiteral("update T_BillDetail set GoodsCode = 'KF-35B' where GoodsCode = 'KF-35N'")));
                typeInto(box(editor, "Edit_GoodsCode"), QStringLiteral("KF-35X"));
                typeInto(box(editor, "Edit_GoodsName"), QStringLiteral("格力 新名"));
                ok(editor);
                // What was typed is still there after the message, to be copied or kept.
                QVERIFY(editor->isVisible());
                QCOMPARE(box(editor, "Edit_GoodsCode")->text(), QStringLiteral("KF-35X"));
                QCOMPARE(box(editor, "Edit_GoodsName")->text(), QStringLiteral("格力 新名"));
                // Saving again does not write over the other workstation's change either.
                ok(editor);
                QVERIFY(editor->isVisible());
            });
            // Both saves are refused with the same changed-elsewhere text.
            QCOMPARE(messages.texts(), (QStringList{RecordEditor::changedElsewhereText(), RecordEditor::changedElsewhereText()}));
            QCOMPARE(messages.messages().last().caption, QStringLiteral("提醒"));
            // The other workstation's rename stands: 4 lines under KF-35B and the old name kept.
            QCOMPARE(f.linesOf(QStringLiteral("KF-35B")), 4);
            QCOMPARE(goods(f, QStringLiteral("KF-35B")).value("goodsname").toString(), QStringLiteral("格力 KFR-35GW"));
            // The list shows what is stored.
            QCOMPARE(listed(grid(window), "GoodsCode").first(), QStringLiteral("KF-35B"));

            // Deleted there meanwhile: nothing is written here.
            messages.clear();
            selectGoods(window, QStringLiteral("KF-35B"));
            inEditor(window, "Btn_Edit", [&](TFrm_AddGoods *editor) {
                QVERIFY(other.run(QStringLiteral("delete from T_Goods where GoodsCode = 'KF-35B'")));
                typeInto(box(editor, "Edit_GoodsName"), QStringLiteral("已删"));
                ok(editor);
            });
            QCOMPARE(messages.texts(), QStringList{RecordEditor::deletedElsewhereText()});
        });
        // Three seeded goods minus the one deleted elsewhere leave 2, and the typed name was never
        // stored.
        QCOMPARE(f.count(QStringLiteral("select count(*) from T_Goods")), 2);
        QCOMPARE(f.count(QStringLiteral("select count(*) from T_Goods where GoodsName = '已删'")), 0);
    }

    // Three workstations add the same codes at the same moment, each as the goods editor does:
    // every code is stored once, and the two that come second are told it is taken.
    void threeWorkstationsAddTheSameCodes_data() { TestHome::addEngineRows(); }
    // Each thread opens its own connection and inserts codes NEW-0 to NEW-59 through
    // GoodsCatalogue, racing the other threads on every code.
    void threeWorkstationsAddTheSameCodes()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        constexpr int Workstations = 3;
        constexpr int Codes = 60;
        // Start barrier: each thread counts itself after trying to open, then spins until all
        // three have done so. It counts even when its open failed, so no thread waits forever.
        std::atomic<int> ready{0};
        // Each thread writes only its own slot, indexed by w. The slots are read only after every
        // thread has been waited for, so they need no lock.
        QVector<int> written(Workstations, 0), taken(Workstations, 0);
        QStringList failures;
        QMutex failuresLock;
        QList<QThread *> workstations;
        for (int w = 0; w < Workstations; ++w) {
            workstations << QThread::create([&, w] {
                // Each thread needs a distinct connection name, built from its index.
                DbConnection connection(QStringLiteral("workstation-%1").arg(w));
                QString reason;
                const bool opened = connection.open(DatabaseLocation::fromDbConn(f.home.dbConn(), f.home.path()), &reason);
                ++ready;
                while (ready < Workstations)
                    QThread::yieldCurrentThread();
                // The reason for a failed open is recorded after the barrier, so the other threads
                // are not left waiting.
                if (!opened) {
                    QMutexLocker locked(&failuresLock);
                    failures << reason;
                    return;
                }
                GoodsCatalogue catalogue(connection);
                for (int i = 0; i < Codes; ++i) {
                    QVariant key;
                    switch (catalogue.insert({{QStringLiteral("GoodsCode"), QStringLiteral("NEW-%1").arg(i)},
                                              {QStringLiteral("GoodsName"), QStringLiteral("新品")}}, &key)) {
                    case GoodsCatalogue::Outcome::Written: ++written[w]; break;
                    case GoodsCatalogue::Outcome::CodeTaken: ++taken[w]; break;
                    // Any outcome other than Written or CodeTaken is a failure, and its error text
                    // is collected under the lock.
                    default: {
                        QMutexLocker locked(&failuresLock);
                        failures << catalogue.lastError().text();
                    }
                    }
                }
            });
        }
        for (QThread *workstation : std::as_const(workstations))
            workstation->start();
        for (QThread *workstation : std::as_const(workstations)) {
            // Waits up to 120 seconds per thread; a timeout fails the test.
            QVERIFY(workstation->wait(120000));
            delete workstation;
        }
        QCOMPARE(failures, QStringList());
        // Each code is stored exactly once: 60 rows and 60 distinct codes.
        QCOMPARE(f.count(QStringLiteral("select count(*) from T_Goods where GoodsCode like 'NEW-%'")), Codes);
        QCOMPARE(f.count(QStringLiteral("select count(distinct GoodsCode) from T_Goods where GoodsCode like 'NEW-%'")), Codes);
        QCOMPARE(std::accumulate(written.begin(), written.end(), 0), Codes);
        // With 3 workstations and 60 codes, 60 inserts succeed in total and the other 2 × 60 = 120
        // are told the code is taken.
        QCOMPARE(std::accumulate(taken.begin(), taken.end(), 0), (Workstations - 1) * Codes);
    }

    // The database itself refuses a second goods item of a code: in a new database, and in an
    // older one once it is opened. An older database that already holds a code twice still
    // opens; the refusal starts with the first start after the double is put right.
    void databaseKeepsCodesUnique_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("older");
        QTest::addColumn<bool>("doubled");
        // i = 0 is a new database, i = 1 an older one, and i = 2 an older one holding KF-35 twice.
        TestHome::addEngineRows({"new database", "older database", "older database with a code twice"},
                                [](QTestData &row, int i) { row << (i > 0) << (i == 2); });
    }
    void databaseKeepsCodesUnique()
    {
        QFETCH(QString, engine);
        QFETCH(bool, older);
        QFETCH(bool, doubled);
        GoodsFixture f(engine);
        OtherWorkstation other(f.home);
        // attempt returns whether the other workstation's insert succeeded, so a refused insert
        // gives false instead of a failed check.
        const auto addSecondKF35 = [&other] {
            return other.attempt(QStringLiteral("insert into T_Goods (GoodsCode, GoodsName) values ('KF-35', '第二个')"));
        };
        // Opened by a start of the program: the schema step of the start-up.
        const auto start = [&f] {
            DbConnection connection(QStringLiteral("next-start"));
            QString reason;
            QVERIFY2(connection.open(DatabaseLocation::fromDbConn(f.home.dbConn(), f.home.path()), &reason), qPrintable(reason));
            QVERIFY2(Schema::ensure(connection, false, &reason), qPrintable(reason));
        };
        if (older) {
            // Dropping the index and setting version 3 makes the database look older, so the next
            // start must run the schema step again.
            QVERIFY(other.run(QStringLiteral("drop index ix_goods_goodscode")));
            QVERIFY(other.run(QStringLiteral("update T_SchemaVersion set Version = 3")));
            if (doubled)
                QVERIFY(addSecondKF35());
            start();
            if (QTest::currentTestFailed())
                return;
            // The start brings the version up to the current one and leaves the goods rows as they
            // were.
            QCOMPARE(other.scalar(QStringLiteral("select Version from T_SchemaVersion")).toInt(), Schema::CurrentVersion);
            QCOMPARE(other.scalar(QStringLiteral("select count(*) from T_Goods where GoodsCode = 'KF-35'")).toInt(), doubled ? 2 : 1);
        }
        if (doubled) {
            // Started again before the double is put right: it still opens, rows as they were.
            start();
            QCOMPARE(other.scalar(QStringLiteral("select count(*) from T_Goods where GoodsCode = 'KF-35'")).toInt(), 2);
            // The clerk gives the second one a code of its own; the next start makes the index.
            QVERIFY(other.run(QStringLiteral("update T_Goods set GoodsCode = 'KF-35B' where GoodsName = '第二个'")));
            start();
        }
        // In every case the database itself now refuses a second KF-35.
        QVERIFY(!addSecondKF35());
        QCOMPARE(other.scalar(QStringLiteral("select count(*) from T_Goods where GoodsCode = 'KF-35'")).toInt(), 1);
    }

    void deleteTakesTheLinesOrNothing_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("defaultAnswer");
        // The plain question is asked when the goods is on no order line.
        const QString plain = QStringLiteral("您确定要删除这条商品记录吗？");
        // KF-35 is on two installation orders, twice on the first.
        const QString withLines = plain + QStringLiteral("\n这个商品用在 2 张安装单的 3 条商品明细中，这些明细将一并删除。");
        // "refused" answers Yes, but the database refuses the delete. When no lines are named, the
        // default button is NoButton.
        const QList<std::tuple<const char *, const char *, QMessageBox::StandardButton, bool, QString, QMessageBox::StandardButton>> cases = {
            {"on orders, no", "KF-35", QMessageBox::No, false, withLines, QMessageBox::No},
            {"on orders, yes", "KF-35", QMessageBox::Yes, false, withLines, QMessageBox::No},
            {"on orders, refused", "KF-35", QMessageBox::Yes, true, withLines, QMessageBox::No},
            {"on no order, yes", "BCD-215", QMessageBox::Yes, false, plain, QMessageBox::NoButton},
        };
        for (const QString &engine : TestHome::engines()) {
            for (const auto &[name, code, answer, refused, question, defaultAnswer] : cases)
                QTest::newRow(qPrintable(engine + QLatin1Char('/') + QLatin1String(name)))
                    << engine << QString::fromLatin1(code) << int(answer) << refused << question << int(defaultAnswer);
        }
    }
    void deleteTakesTheLinesOrNothing()
    {
        QFETCH(QString, engine);
        QFETCH(QString, code);
        QFETCH(int, answer);
        QFETCH(bool, refused);
        QFETCH(QString, question);
        QFETCH(int, defaultAnswer);
        // The goods goes only when the answer is Yes and the database accepts the delete.
        const bool gone = answer == QMessageBox::Yes && !refused;
        GoodsFixture f(engine);
        // Puts CU-6 on one line, which must survive the deletion of another code.
        f.addLine(QStringLiteral("AZ-2026-01-05-0001"), QStringLiteral("CU-6"));
        // Counted before the window opens, to compare when the goods stays.
        const int lines = f.linesOf(code);
        if (refused)
            f.refuse(QStringLiteral("delete"), QStringLiteral("T_Goods"));
        f.open();
        MessageRecorder messages;
        // The recorder answers the next question with the scripted button.
        messages.answerNext(QMessageBox::StandardButton(answer));
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            selectGoods(window, code);
            control<QToolButton>(window, "Btn_Del")->click();
            QCOMPARE(listed(grid(window), "GoodsCode").contains(code), !gone);
            // Three goods, minus the deleted one, leave 2.
            QCOMPARE(status(window), QStringLiteral("当前共有 %1 条商品记录").arg(gone ? 2 : 3));
        });
        QCOMPARE(messages.messages().first().text, question);
        QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Dialog);
        QCOMPARE(messages.messages().first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(int(messages.messages().first().defaultButton), defaultAnswer);
        // A refused delete adds one failure message after the question.
        QCOMPARE(messages.texts().size(), refused ? 2 : 1);
        if (refused)
            QVERIFY(messages.lastText().startsWith(QStringLiteral("删除商品记录失败!")));
        QCOMPARE(f.count(QStringLiteral("select count(*) from T_Goods where GoodsCode = :c"), {{":c", code}}), gone ? 0 : 1);
        // A deletion takes all of the goods' lines with it; otherwise the count is as before.
        QCOMPARE(f.linesOf(code), gone ? 0 : lines);
        QCOMPARE(f.linesOf(QStringLiteral("CU-6")), 1);
    }

    void deleteOnAnEmptyListRemovesNothing_data() { TestHome::addEngineRows(); }
    void deleteOnAnEmptyListRemovesNothing()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        // Category 03 has no goods, so the window can show an empty list.
        f.run(QStringLiteral("insert into Goods_Category (code, name) values ('03', '空')"));
        f.open();
        MessageRecorder messages;
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            // N4 reloads the tree so the new category appears.
            control<QAction>(window, "N4")->trigger();
            clickNode(tree(window), QStringLiteral("03-"));
            QCOMPARE(status(window), QStringLiteral("当前共有 0 条商品记录"));
            // Even with nothing selected the question is asked, then a failure is reported.
            control<QToolButton>(window, "Btn_Del")->click();
            // Editing an empty list says so and opens nothing.
            control<QToolButton>(window, "Btn_Edit")->click();
            // The global editor pointer stays null, so no editor was created.
            QVERIFY(!Frm_AddGoods);
        });
        // The three messages come in order: question, delete failure, nothing to edit.
        QCOMPARE(messages.texts(), (QStringList{"您确定要删除这条商品记录吗？", "删除商品记录失败!", "没有可编辑的商品记录!"}));
        QCOMPARE(f.count(QStringLiteral("select count(*) from T_Goods")), 3);
    }

    void navigatorFollowsTheWindow_data() { TestHome::addEngineRows(); }
    // Double-click opens the editor. The navigator then moves both the editor and the window's
    // grid, asking first when there are unsaved edits.
    void navigatorFollowsTheWindow()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        f.open();
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            selectGoods(window, QStringLiteral("KF-35"));
            // A double-click on the grid edits.
            QVERIFY(withModal<TFrm_AddGoods>([&] { doubleClickFirstRow(grid(window)); }, [&](TFrm_AddGoods *editor) {
                typeInto(box(editor, "Edit_GoodsName"), QStringLiteral("不保存"));
                // The change is dropped only when the operator says so.
                MessageRecorder messages;
                // Discard drops the typed name before the move.
                messages.answerNext(QMessageBox::Discard);
                control<QPushButton>(editor, "Nav_Next")->click();
                QCOMPARE(messages.texts(), QStringList{RecordEditor::leaveQuestion()});
                // Moving next loads BCD-215 with its own category, and the grid's current row
                // follows to row 1.
                QCOMPARE(box(editor, "Edit_GoodsCode")->text(), QStringLiteral("BCD-215"));
                QCOMPARE(box(editor, "Edit_Category")->text(), QStringLiteral("冰箱"));
                QCOMPARE(grid(window)->currentIndex().row(), 1);
                typeInto(box(editor, "Edit_GoodsName"), QStringLiteral("海尔 BCD-216"));
                ok(editor);
            }));
        });
        // Only the goods saved after the move changed; the discarded name of KF-35 was never
        // written.
        QCOMPARE(goods(f, QStringLiteral("BCD-215")).value("goodsname").toString(), QStringLiteral("海尔 BCD-216"));
        QCOMPARE(goods(f, QStringLiteral("KF-35")).value("goodsname").toString(), QStringLiteral("格力 KFR-35GW"));
    }

    void searchFiltersTheWindow_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QStringList>("boxes");   // code, name, 规格 (size)
        QTest::addColumn<QStringList>("found");
        // "50%" matches only "50% 柜机", not "500 挂机", and "a_b" matches only a_b, not axb, so both
        // signs are matched literally. "kf" finds KF-35 in any letter case.
        const QList<std::tuple<const char *, QStringList, QStringList>> cases = {
            {"all boxes empty", {"", "", ""}, {"KF-35", "BCD-215", "CU-6", "P1", "P2", "P3", "P4", "P5"}},
            {"code, any letter case", {"kf", "", ""}, {"KF-35"}},
            {"code and size", {"P", "", "1.5"}, {"P1", "P2", "P3", "P4", "P5"}},
            {"percent sign", {"", "50%", ""}, {"P1"}},
            {"underscore", {"", "a_b", ""}, {"P3"}},
            {"quote", {"", "O'Neil", ""}, {"P5"}},
            {"blank kept", {"", "a b", ""}, {}},
        };
        for (const QString &engine : TestHome::engines()) {
            for (const auto &[name, boxes, found] : cases)
                QTest::newRow(qPrintable(engine + QLatin1Char('/') + QLatin1String(name))) << engine << boxes << found;
        }
    }
    void searchFiltersTheWindow()
    {
        QFETCH(QString, engine);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, found);
        GoodsFixture f(engine);
        // Five extra goods, P1 to P5, in category 02, so the seed's 3 plus these 5 give 8 when all
        // boxes are empty.
        const QStringList names = {"50% 柜机", "500 挂机", "a_b", "axb", "O'Neil"};
        for (int i = 0; i < names.size(); ++i)
            f.addGoods(QStringLiteral("P%1").arg(i + 1), names[i], QStringLiteral("02"));
        f.open();
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            clickNode(tree(window), QStringLiteral("0101-"));
            QVERIFY(withModal<TFrm_S_Goods>([&] { control<QToolButton>(window, "Btn_Search")->click(); },
                                            [&](TFrm_S_Goods *search) {
                                                QCOMPARE(search->windowTitle(), QStringLiteral("查找货品"));
                                                typeInto(box(search, "Edit_Code"), boxes[0]);
                                                typeInto(box(search, "Edit_Name"), boxes[1]);
                                                typeInto(box(search, "Edit_Unit"), boxes[2]);
                                                control<QPushButton>(search, "Btn_OK")->click();
                                                QVERIFY(!search->isVisible());
                                            }));
            // The search lists matches from every category, though 0101 was clicked.
            QCOMPARE(listed(grid(window), "GoodsCode"), found);
            QCOMPARE(status(window), QStringLiteral("当前共有 %1 条商品记录").arg(found.size()));
            // The clicked category is kept, so new goods still go into 0101.
            QCOMPARE(window->currentGoodsCategory(), QStringLiteral("0101"));
            // "退出" leaves the list as it is.
            QVERIFY(withModal<TFrm_S_Goods>([&] { control<QToolButton>(window, "Btn_Search")->click(); },
                                            [&](TFrm_S_Goods *search) {
                                                // Exit discards the typed filter and leaves the list
                                                // unchanged.
                                                typeInto(box(search, "Edit_Code"), QStringLiteral("none"));
                                                control<QPushButton>(search, "Btn_Exit")->click();
                                            }));
            QCOMPARE(listed(grid(window), "GoodsCode"), found);
        });
    }

    void keepsColumnsAndPrints_data() { TestHome::addEngineRows(); }
    // Exports the listed goods, prints a preview, then changes the column layout and checks that
    // T_FieldShow stores it when the window closes.
    void keepsColumnsAndPrints()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        f.open();
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            // "Excel" writes the listed goods under the grid's titles.
            QTemporaryDir folder;
            FileDialogRecorder dialogs;
            MessageRecorder messages;
            // A No is scheduled for any question the export asks.
            messages.answerNext(QMessageBox::No);
            // The name is given without an extension, and the file appears as goods.csv.
            dialogs.answerNext(folder.filePath(QStringLiteral("goods")), QStringLiteral("CSV 文件 (*.csv)"));
            control<QToolButton>(window, "Btn_Excel")->click();
            QFile written(folder.filePath(QStringLiteral("goods.csv")));
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(written.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            QVERIFY(lines.value(0).contains(grid(window)->columnTitle(0)));
            // One title line plus one line per listed record, split on CRLF with empty lines
            // skipped.
            QCOMPARE(lines.size(), 1 + f.data.Qry_Goods->recordCount());
            QString title;
            QVERIFY(withModal<QPrintPreviewDialog>([&] { control<QToolButton>(window, "Btn_Print")->click(); },
                                                   [&title](QPrintPreviewDialog *preview) { title = preview->windowTitle(); }));
            QVERIFY(title.endsWith(QStringLiteral("货品列表")));
            // The operator drags the category column to the front and widens it.
            QHeaderView *header = grid(window)->horizontalHeader();
            // Moves visual column 2 to the front; the resize then applies to the logical column
            // now shown first.
            header->moveSection(2, 0);
            header->resizeSection(header->logicalIndex(0), 150);
            QCOMPARE(grid(window)->columnTitle(0), QStringLiteral("型号类别"));
        });
        // After the window closed, Category is stored at position 0 with width 150, and GoodsCode
        // has moved to position 1.
        const QVariantMap category = f.row(QStringLiteral("select ShowID, Width from T_FieldShow where TableName = 'Goods' and Field = 'Category'"));
        QCOMPARE(category.value("showid").toInt(), 0);
        QCOMPARE(category.value("width").toInt(), 150);
        QCOMPARE(f.scalar(QStringLiteral("select ShowID from T_FieldShow where TableName = 'Goods' and Field = 'GoodsCode'")).toInt(), 1);
    }

    void categoriesShowAfterRefresh_data() { TestHome::addEngineRows(); }
    // The category command is offered in the tree's menu. A category added meanwhile appears only
    // after N4 reloads the tree.
    void categoriesShowAfterRefresh()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        f.open();
        inGoodsWindow(f, [&](TFrm_Goods *window) {
            auto *menu = control<QMenu>(window, "PopupMenu2");
            QVERIFY(menu->actions().contains(f.command("Goods_Category")));
            f.run(QStringLiteral("insert into Goods_Category (code, name) values ('03', '工具')"));
            // The tree still shows its two categories until the reload.
            QCOMPARE(tree(window)->topLevelItem(0)->childCount(), 2);
            control<QAction>(window, "N4")->trigger();
            QCOMPARE(tree(window)->topLevelItem(0)->child(2)->text(0), QStringLiteral("03-工具"));
            // After the reload the root node is current again.
            QCOMPARE(tree(window)->currentItem(), tree(window)->topLevelItem(0));
            QCOMPARE(control<QMenu>(window, "PopupMenu1")->actions(),
                     (QList<QAction *>{f.command("AddGoods"), f.command("EditGoods"), f.command("DelGoods")}));
        });
    }
};

// Creates the application and runs every private slot, with its data rows, in order. The moc
// include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestGoods)
#include "TestGoods.moc"
