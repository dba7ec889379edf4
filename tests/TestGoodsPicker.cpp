/*
 * Runs the customer editor's goods picker against each database engine through GoodsFixture. Each
 * test opens the fixture, and pick or inPicker then triggers an editor command, switches to the
 * goods page and opens the picker modally from Btn_AddLine. The test's picker steps run inside the
 * picker, followed by its editor steps. Choices become pending lines in Qry_BillDetail, which only
 * Btn_SaveLines writes to T_BillDetail. The other tests cover narrowing by typed model and by
 * category, sorting by title markers, reloading after adding goods, and the messages shown for an
 * empty list or a customer without an order number.
 */
#include "GoodsFixture.h"
#include "TFrm_AddCust.h"
#include "TFrm_AddGoods.h"
#include "TFrm_SelectGoods.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QToolButton>

// The goods picker behind the customer editor's "增行&L": narrowing the catalogue, choosing
// goods lines, and what the customer editor then writes or drops.
class TestGoodsPicker : public QObject
{
    Q_OBJECT

    static constexpr int GoodsPage = 1;

    // Opens the customer editor on its goods page and the picker from "增行&L", and runs
    // steps in the picker; then the editor's steps.
    static void pick(GoodsFixture &f, const char *command, const std::function<void(TFrm_SelectGoods *)> &pickerSteps,
                     const std::function<void(TFrm_AddCust *)> &editorSteps)
    {
        // withModal gets the trigger and then the steps to run in the editor it opens; a false
        // result fails the test through QVERIFY.
        QVERIFY(withModal<TFrm_AddCust>([&] { f.command(command)->trigger(); }, [&](TFrm_AddCust *editor) {
            // The add-line button is reached only after switching PageControl1 to the goods page,
            // index GoodsPage.
            control<QTabWidget>(editor, "PageControl1")->setCurrentIndex(GoodsPage);
            auto *addLine = control<QToolButton>(editor, "Btn_AddLine");
            // An enabled button is a precondition here; noLinesWithoutAnOrderNumber clicks it
            // without this check because there the click must be refused.
            QVERIFY(addLine->isEnabled());
            // Two withModal calls nest: the picker is modal over the editor, so its steps run
            // inside the editor's own steps.
            QVERIFY(withModal<TFrm_SelectGoods>([addLine] { addLine->click(); }, pickerSteps));
            // Editor steps run once the picker call returns, so they see whatever the picker
            // appended to Qry_BillDetail.
            editorSteps(editor);
        }));
    }
    // Opens the picker from an editor of the current customer and runs steps in it.
    static void inPicker(GoodsFixture &f, const std::function<void(TFrm_SelectGoods *)> &steps)
    {
        // The editor steps do nothing, because tests using this helper only look at the picker.
        pick(f, "EditCust", steps, [](TFrm_AddCust *) {});
    }
    // DBGridEh1 is the picker's goods grid, and StatusBar1 carries the record count the tests
    // compare.
    static DataGrid *grid(TFrm_SelectGoods *picker) { return control<DataGrid>(picker, "DBGridEh1"); }
    static QString status(TFrm_SelectGoods *picker) { return control<QLabel>(picker, "StatusBar1")->text(); }
    static void doubleClickGoods(TFrm_SelectGoods *picker, const QString &code)
    {
        // The row is found among the codes the grid lists, so the click follows the grid's current
        // filter and sort rather than the data set's order.
        const int row = listed(grid(picker), "GoodsCode").indexOf(code);
        QVERIFY2(row >= 0, qPrintable(code));
        // Both clicks land on the centre of column 0 of that row; the single click makes the row
        // current before the double click chooses it.
        const QRect cell = grid(picker)->visualRect(grid(picker)->model()->index(row, 0));
        QTest::mouseClick(grid(picker)->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid(picker)->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static void choose(TFrm_SelectGoods *picker, const QString &code)
    {
        // Unlike doubleClickGoods, this moves the goods data set's cursor with locate instead of
        // clicking the grid, then presses Btn_Select; a code that is not found fails the test.
        QVERIFY(picker->goods()->locate(QStringLiteral("GoodsCode"), code));
        control<QPushButton>(picker, "Btn_Select")->click();
    }
    static const QStringList &everything()
    {
        // The unfiltered list in filtersOnEveryKey, in the order the grid shows it: the fixture's
        // three goods, then P1 to P4 from addOddNames.
        static const QStringList codes = {"KF-35", "BCD-215", "CU-6", "P1", "P2", "P3", "P4"};
        return codes;
    }
    // Types key by key; a Chinese character comes as one key from the input method.
    static void typeKeys(QLineEdit *box, const QString &text)
    {
        for (const QChar c : text) {
            // ASCII goes through keyClick as a real key; any other character is sent with
            // Key_unknown and the character as text, the way an input method commits it.
            if (c.unicode() < 0x80)
                QTest::keyClick(box, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    static void addOddNames(GoodsFixture &f)
    {
        // The names hold a percent sign, an underscore and a quote. 'axb 挂机' differs from 'a_b 挂机'
        // only where _ stands, so typing _ must list P2 and not P3.
        const QStringList names = {"50% 柜机", "a_b 挂机", "axb 挂机", "O'Neil"};
        // Codes follow list order and all take category 02, so '50% 柜机' is P1 and "O'Neil" is P4.
        for (int i = 0; i < names.size(); ++i)
            f.addGoods(QStringLiteral("P%1").arg(i + 1), names[i], QStringLiteral("02"));
    }

private slots:
    void choicesArePendingLinesUntilSaved_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("saved");
        // The lambda gets each label's index: i = 2 uses AddCust, and i = 1 is the only row that
        // closes without saving.
        TestHome::addEngineRows({"edit, saved", "edit, closed", "add, saved"}, [](QTestData &row, int i) {
            row << (i == 2 ? "AddCust" : "EditCust") << (i != 1);
        });
    }
    void choicesArePendingLinesUntilSaved()
    {
        QFETCH(QString, engine);
        QFETCH(QString, command);
        QFETCH(bool, saved);
        GoodsFixture f(engine);
        f.open();
        // Counted before the editor opens so that the written lines can be measured as a
        // difference afterwards.
        const int linesBefore = f.count(QStringLiteral("select count(*) from T_BillDetail"));
        // Created before the editor opens so every message from the editor and the picker is
        // recorded.
        MessageRecorder messages;
        QString batch;
        int shownBefore = 0;
        pick(f, qPrintable(command), [&](TFrm_SelectGoods *picker) {
            QCOMPARE(picker->windowTitle(), QStringLiteral("请选择设备"));
            QCOMPARE(status(picker), QStringLiteral("当前共有 3条设备记录"));
            QCOMPARE(control<QTreeWidget>(picker, "TreeView1")->topLevelItem(0)->text(0), QStringLiteral("供应商分类"));
            // The order number is read while the editor is open; it is the batch the written lines
            // are later looked up by.
            batch = Frm_AddCust->orderNumber();
            // Lines already shown for the customer; each choice appends one, so three choices give
            // shownBefore + 3.
            shownBefore = f.data.Qry_BillDetail->recordCount();
            // KF-35 is chosen twice and BCD-215 by double click: duplicates become separate lines,
            // and the picker stays open after each choice.
            choose(picker, QStringLiteral("KF-35"));
            doubleClickGoods(picker, QStringLiteral("BCD-215"));
            choose(picker, QStringLiteral("KF-35"));
            QVERIFY(picker->isVisible());
            // The label counts every line added in this picker session, duplicates included.
            QCOMPARE(control<QLabel>(picker, "Label_Chosen")->text(), QStringLiteral("已添加 3 条货品行"));
            // Nothing is written while choosing.
            QCOMPARE(f.count(QStringLiteral("select count(*) from T_BillDetail")), linesBefore);
        }, [&](TFrm_AddCust *editor) {
            DataSet *lines = f.data.Qry_BillDetail;
            QCOMPARE(lines->recordCount(), shownBefore + 3);
            QVERIFY(lines->hasPendingChanges());
            // The current record is the last choice, KF-35, so the cursor sits on the newest line.
            QCOMPARE(lines->value(QStringLiteral("GoodsCode")).toString(), QStringLiteral("KF-35"));
            if (saved) {
                control<QToolButton>(editor, "Btn_SaveLines")->click();
                // The lines stay in view once written, also for a customer not yet saved.
                QCOMPARE(lines->recordCount(), shownBefore + 3);
                QVERIFY(!lines->hasPendingChanges());
            }
            // Cancel closes the editor in every row. With unwritten lines it raises the discard
            // question, and those lines are not written.
            control<QPushButton>(editor, "Btn_Cancel")->click();
            QVERIFY(!editor->isVisible());
        });
        // Lines not written are not dropped without asking.
        QCOMPARE(messages.texts(), saved ? QStringList() : QStringList{RecordEditor::discardQuestion()});
        QVERIFY(batch.startsWith(QStringLiteral("AZ-")));
        QCOMPARE(f.count(QStringLiteral("select count(*) from T_BillDetail")), linesBefore + (saved ? 3 : 0));
        if (!saved)
            return;
        QStringList written;
        // Matching on the editor's batch and Number = 0 picks up the new lines in the order they
        // were added, by BillDetailID.
        for (const QVariantList &row : f.rows(QStringLiteral("select GoodsCode, GoodsName, Number, Units, SalePrice from T_BillDetail "
                                                             "where batch = :b and Number = 0 order by BillDetailID"),
                                              {{":b", batch}})) {
            written << row.value(0).toString() + QLatin1Char('/') + row.value(1).toString();
            // Each new line carries no Units and a null SalePrice; only the code and the goods
            // name are copied.
            QVERIFY(row.value(3).toString().isEmpty());
            QVERIFY(row.value(4).isNull());
        }
        // The order follows the choices: KF-35, BCD-215, KF-35.
        QCOMPARE(written, (QStringList{"KF-35/格力 KFR-35GW", "BCD-215/海尔 BCD-215", "KF-35/格力 KFR-35GW"}));
    }

    void filtersOnEveryKey_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // Matching ignores letter case and covers the name as well as the code: 'kfr-3' finds
        // KF-35 only through its name 格力 KFR-35GW. '%', '_' and the quote match literally, finding
        // only P1, P2 and P4.
        const QList<std::tuple<const char *, QString, QStringList>> cases = {
            {"model", "KF", {"KF-35"}},
            {"any letter case", "kfr-3", {"KF-35"}},
            {"Chinese", "挂机", {"P2", "P3"}},
            {"percent sign", "%", {"P1"}},
            {"underscore", "_", {"P2"}},
            {"quote", "'", {"P4"}},
            {"nothing", "KF-99", {}},
        };
        for (const QString &engine : TestHome::engines()) {
            for (const auto &[name, typed, found] : cases)
                QTest::newRow(qPrintable(engine + QLatin1Char('/') + QLatin1String(name))) << engine << typed << found;
        }
    }
    void filtersOnEveryKey()
    {
        QFETCH(QString, engine);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        GoodsFixture f(engine);
        addOddNames(f);
        f.open();
        inPicker(f, [&](TFrm_SelectGoods *picker) {
            auto *model = control<QLineEdit>(picker, "Edit_Name");
            // Before anything is typed, all seven codes are listed.
            QCOMPARE(listed(grid(picker), "GoodsCode"), everything());
            typeKeys(model, typed);
            // The filter runs on each key, so the list after the last key is what is compared; for
            // 挂机 the status then reads 2.
            QCOMPARE(listed(grid(picker), "GoodsCode"), found);
            QCOMPARE(status(picker), QStringLiteral("当前共有 %1 条设备记录").arg(found.size()));
            // Erased key by key, the list is whole again.
            for (int i = 0; i < typed.size(); ++i)
                QTest::keyClick(model, Qt::Key_Backspace);
            // One Backspace per typed character empties the box, because each Chinese character
            // was sent as a single key.
            QCOMPARE(model->text(), QString());
            QCOMPARE(listed(grid(picker), "GoodsCode"), everything());
        });
    }

    void categoryThenTyping_data() { TestHome::addEngineRows(); }
    void categoryThenTyping()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        f.open();
        inPicker(f, [&](TFrm_SelectGoods *picker) {
            auto *tree = control<QTreeWidget>(picker, "TreeView1");
            doubleClickNode(tree, QStringLiteral("01-"));
            // Node 01- narrows the list to the two goods under it; CU-6 is not among them.
            QCOMPARE(listed(grid(picker), "GoodsCode"), (QStringList{"BCD-215", "KF-35"}));
            QCOMPARE(status(picker), QStringLiteral("当前共有 2 条设备记录"));
            doubleClickNode(tree, QStringLiteral("供应商分类"));
            // The root node 供应商分类 brings back all three goods.
            QCOMPARE(listed(grid(picker), "GoodsCode"), (QStringList{"BCD-215", "CU-6", "KF-35"}));
            doubleClickNode(tree, QStringLiteral("0101-"));
            // The typed model replaces the category.
            typeKeys(control<QLineEdit>(picker, "Edit_Name"), QStringLiteral("铜"));
            // CU-6 lies outside 01-, so its appearance after typing 铜 shows that the 0101-
            // category was dropped.
            QCOMPARE(listed(grid(picker), "GoodsCode"), QStringList{"CU-6"});
        });
    }

    void choosingFromAnEmptyList_data() { TestHome::addEngineRows(); }
    void choosingFromAnEmptyList()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        f.open();
        MessageRecorder messages;
        inPicker(f, [&](TFrm_SelectGoods *picker) {
            const int shown = f.data.Qry_BillDetail->recordCount();
            // A model that matches nothing empties the grid before Btn_Select is pressed.
            typeKeys(control<QLineEdit>(picker, "Edit_Name"), QStringLiteral("无此型号"));
            control<QPushButton>(picker, "Btn_Select")->click();
            // Choosing from the empty list shows one plain message and adds no line.
            QCOMPARE(messages.texts(), QStringList{"没有货品！"});
            QCOMPARE(messages.messages().first().kind, MessageBoxes::Kind::Plain);
            QCOMPARE(f.data.Qry_BillDetail->recordCount(), shown);
        });
    }

    void newGoodsShowAfterRefresh_data() { TestHome::addEngineRows(); }
    void newGoodsShowAfterRefresh()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        f.open();
        inPicker(f, [&](TFrm_SelectGoods *picker) {
            // BitBtn1 carries the main window's AddGoods command, so it opens the same goods
            // editor.
            QCOMPARE(control<QToolButton>(picker, "BitBtn1")->defaultAction(), f.command("AddGoods"));
            QVERIFY(withModal<TFrm_AddGoods>([&] { control<QToolButton>(picker, "BitBtn1")->click(); },
                                             [](TFrm_AddGoods *editor) {
                                                 // No goods window: no category.
                                                 QCOMPARE(control<QLineEdit>(editor, "Edit_Category")->text(), QString());
                                                 typeInto(control<QLineEdit>(editor, "Edit_GoodsCode"), QStringLiteral("KF-72"));
                                                 typeInto(control<QLineEdit>(editor, "Edit_GoodsName"), QStringLiteral("格力 KFR-72LW"));
                                                 control<QPushButton>(editor, "Btn_OK")->click();
                                             }));
            // The new goods is stored, yet the grid still lists three: the picker does not reload
            // on its own.
            QCOMPARE(listed(grid(picker), "GoodsCode").size(), 3);
            // BitBtn2 reloads, after which KF-72 shows last and the count becomes 4.
            control<QPushButton>(picker, "BitBtn2")->click();
            QCOMPARE(listed(grid(picker), "GoodsCode").last(), QStringLiteral("KF-72"));
            QCOMPARE(status(picker), QStringLiteral("当前共有 4 条设备记录"));
        });
        // The category was empty in the editor and is stored empty.
        QCOMPARE(f.scalar(QStringLiteral("select Category from T_Goods where GoodsCode = 'KF-72'")).toString(), QString());
    }

    void sortsByMarkersAndKeepsColumns_data() { TestHome::addEngineRows(); }
    void sortsByMarkersAndKeepsColumns()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        // KF-26 and CU-6 both get price 2000, so they tie on price and the code marker decides
        // their order.
        f.addGoods(QStringLiteral("KF-26"), QStringLiteral("格力 KFR-26GW"), QStringLiteral("0101"));
        f.run(QStringLiteral("update T_Goods set SalePrice = 2000 where GoodsCode in ('KF-26', 'CU-6')"));
        f.open();
        inPicker(f, [&](TFrm_SelectGoods *picker) {
            DataGrid *goods = grid(picker);
            // Finds a shown column by field name, ignoring case; returns -1 when none matches.
            const auto column = [goods](const char *field) {
                for (int c = 0; c < goods->shownColumnCount(); ++c) {
                    if (goods->columnField(c).compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                        return c;
                }
                return -1;
            };
            // Price descending, then code: two markers.
            goods->clickTitle(column("SalePrice"), false);
            goods->clickTitle(column("SalePrice"), false);
            // Two plain clicks make the price marker descending; true on the code title adds a
            // second marker instead of replacing the first.
            goods->clickTitle(column("GoodsCode"), true);
            // The two goods at 2000 come first, in code order, followed by the other two.
            QCOMPARE(listed(goods, "GoodsCode"), (QStringList{"CU-6", "KF-26", "BCD-215", "KF-35"}));
            // Filtering keeps the order.
            typeKeys(control<QLineEdit>(picker, "Edit_Name"), QStringLiteral("格力"));
            QCOMPARE(listed(goods, "GoodsCode"), (QStringList{"KF-26", "KF-35"}));
            // Memo is dragged to the front; once the picker has closed, T_FieldShow holds ShowID 0
            // for Memo under SelectGoods.
            goods->horizontalHeader()->moveSection(column("Memo"), 0);
        });
        QCOMPARE(f.scalar(QStringLiteral("select ShowID from T_FieldShow where TableName = 'SelectGoods' and Field = 'Memo'")).toInt(), 0);
    }

    void noLinesWithoutAnOrderNumber_data() { TestHome::addEngineRows(); }
    void noLinesWithoutAnOrderNumber()
    {
        QFETCH(QString, engine);
        GoodsFixture f(engine);
        // Customer K3 has an empty batch, which gives it no order number.
        f.run(QStringLiteral("insert into custom (CustCode, Company, batch, f_user) values ('K3', '李四', '', 'Admin')"));
        // Logs in as Admin with K3 as the current customer.
        f.open(QStringLiteral("Admin"), QStringLiteral("K3"));
        MessageRecorder messages;
        QVERIFY(withModal<TFrm_AddCust>([&] { f.command("EditCust")->trigger(); }, [&](TFrm_AddCust *editor) {
            control<QTabWidget>(editor, "PageControl1")->setCurrentIndex(GoodsPage);
            control<QToolButton>(editor, "Btn_AddLine")->click();
            // No picker is created; the recorded message gives the reason instead.
            QVERIFY(!Frm_SelectGoods);
        }));
        QCOMPARE(messages.texts(), QStringList{"该用户没有安装单号，不能增加货品行!"});
    }
};

QTEST_MAIN(TestGoodsPicker)
#include "TestGoodsPicker.moc"
