// The goods picker over a large catalogue: the list is filtered again on every key the clerk
// types into the model box, and must keep up with typing (target: under 50 ms a key, list
// drawn). Each key's time runs from the key press to the redrawn picker.
//
//   bench_goods_picker [--goods N] [--engine sqlite|postgresql]
//
// postgresql needs AFTERSALES_TEST_PG (a server on which a throwaway database is made).

#include "BenchSupport.h"
#include "DataGrid.h"
#include "Session.h"
#include "TFrm_Data.h"
#include "TFrm_Main.h"
#include "TFrm_SelectGoods.h"
#include "TestHome.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

// Measures how fast the goods picker refilters while a model code is typed into it. A catalogue of
// --goods rows is generated in a throwaway home, and the picker is opened and drawn. Each key of a
// fixed model code is then typed and afterwards erased one Backspace at a time. Each key is timed
// from press to redraw and printed with the box text and the number of goods listed. The median,
// 90th percentile and worst key are summarised, and the exit status is 2 when the worst key
// reaches 50 ms.
bool generateGoods(QSqlDatabase db, int count)
{
    QSqlQuery query(db);
    // Ten brands, models of several series; a tenth of the goods are pipes and brackets.
    query.prepare(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < :count) "
        "INSERT INTO T_Goods (GoodsCode, GoodsName, Category, GoodsUnit, Units, InPrice, CostPrice, SalePrice, Memo) "
        "SELECT 'G' || x, "
        "CASE x % 10 WHEN 0 THEN '铜管 ' || (x % 7 + 6) || 'mm' "
        "ELSE (CASE x % 5 WHEN 0 THEN '格力' WHEN 1 THEN '美的' WHEN 2 THEN '海尔' WHEN 3 THEN '海信' ELSE '奥克斯' END) "
        "|| ' KFR-' || (x % 9 * 10 + 23) || (CASE x % 3 WHEN 0 THEN 'GW' WHEN 1 THEN 'LW' ELSE 'W' END) || '/' || x END, "
        "'0' || (x % 9 + 1) || '0' || (x % 5 + 1), (x % 4 + 1) || '匹', '台', 1000 + x % 500, 1100 + x % 500, "
        "1500 + x % 900, '' FROM n"));
    // For x = 12 the goods is not a pipe, since 12 % 10 ≠ 0, and its brand is the third in the
    // list, since 12 % 5 = 2. Its model is KFR-53GW/12, because 12 % 9 * 10 + 23 = 53 and 12 % 3 =
    // 0.
    query.bindValue(QStringLiteral(":count"), count);
    if (!query.exec()) {
        std::fprintf(stderr, "generating goods: %s\n", qPrintable(query.lastError().text()));
        return false;
    }
    return true;
}

double percentile(QVector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[qMin(values.size() - 1, int(p * values.size()))];
}

} // namespace

int main(int argc, char *argv[])
{
    drawOffScreenUnlessAsked();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption goodsOption(QStringLiteral("goods"), QStringLiteral("Generated goods."), QStringLiteral("N"),
                                         QStringLiteral("10000"));
    const QCommandLineOption engineOption(QStringLiteral("engine"), QStringLiteral("sqlite or postgresql."),
                                          QStringLiteral("engine"), QStringLiteral("sqlite"));
    parser.addOption(goodsOption);
    parser.addOption(engineOption);
    parser.addHelpOption();
    parser.process(app);

    TestHome home(parser.value(engineOption));
    TFrm_Data data(home.path());
    // Exits with status 1 when the database is not ready or generation fails; status 2 is kept for
    // a missed target.
    if (!data.DBReady())
        return 1;
    const int count = parser.value(goodsOption).toInt();
    if (!generateGoods(data.database(), count))
        return 1;
    TFrm_Main main(data);
    main.session().logIn(QStringLiteral("Admin"));

    QElapsedTimer timer;
    // The opening time covers building the picker, setting its mode, and showing and drawing it.
    timer.start();
    TFrm_SelectGoods picker(data, main);
    picker.setPickerMode(QStringLiteral("1"), QStringLiteral("AZ-1"));
    picker.resize(1000, 640);
    picker.show();
    draw(&picker);
    const double opening = milliseconds(timer);

    auto *model = picker.findChild<QLineEdit *>(QStringLiteral("Edit_Name"));
    const QString typed = QStringLiteral("KFR-53GW/1");
    QVector<double> typing, erasing;
    std::printf("%s, %d goods; picker shown in %.1f ms\n", qPrintable(data.dialect().name()), count, opening);
    std::printf("%-8s %-14s %8s %8s\n", "key", "model box", "ms", "listed");
    const auto key = [&](const std::function<void()> &press, QVector<double> *times, const QString &name) {
        QElapsedTimer t;
        t.start();
        press();
        draw(&picker);
        const double ms = milliseconds(t);
        *times << ms;
        // recordCount is read after the redraw, so the listed count matches the text shown for
        // that key.
        std::printf("%-8s %-14s %8.1f %8d\n", qPrintable(name), qPrintable(model->text()), ms, picker.goods()->recordCount());
    };
    // Each character is sent as its Latin-1 key. The ten keys typed are then undone by ten
    // Backspaces, so the box ends empty.
    for (const QChar c : typed)
        key([&] { QTest::keyClick(model, c.toLatin1()); }, &typing, QString(c));
    for (int i = 0; i < typed.size(); ++i)
        key([&] { QTest::keyClick(model, Qt::Key_Backspace); }, &erasing, QStringLiteral("BkSp"));

    const QVector<double> all = typing + erasing;
    std::printf("\nper key (%lld keys): median %.1f ms, 90%% %.1f ms, worst %.1f ms (target < 50 ms)\n",
                qlonglong(all.size()), percentile(all, 0.5), percentile(all, 0.9), percentile(all, 1.0));
    return percentile(all, 1.0) < 50 ? 0 : 2;
}
