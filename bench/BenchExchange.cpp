// Workbooks in and out on 100,000 customers, each step in a process of its own so that its
// peak memory is its own:
//  - the customer grid exported to .xlsx, beside a plain libxlsxwriter loop that writes the
//    same cells from the same query;
//  - a 100,000-row .xlsx imported into the customers, beside the sqlite3 shell loading the
//    same rows as CSV into the customer table of a new database of this program (.import
//    into a staging table, then one INSERT ... SELECT: the shell cannot .import into a table
//    with more columns than the file). Both fill the same table with the same indexes.
// With --db only the import runs, into the PostgreSQL database given (its customers are
// emptied before every run), beside psql doing the same: \copy into a staging table, then
// one INSERT ... SELECT.
//
// Each step runs --repeat times, the import and the shell taking turns; the best and the
// median run are printed, the ratios taken from the best runs.
//
//   bench_exchange [--rows N] [--db postgresql://user@host:port/dbname] [--repeat R]

#include "BenchSupport.h"
#include "CustomerImport.h"
#include "DataGrid.h"
#include "GridColumns.h"
#include "GridSheet.h"
#include "HzSpell.h"
#include "ImportMapping.h"
#include "SheetCells.h"
#include "TFrm_Data.h"
#include "RealisticCustomers.h"
#include "WorkbookReader.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// Benchmarks workbook export and import against bare reference tools by relaunching this same
// executable with --step for each measured step, so that each child reports only its own time and
// peak memory as one line on stdout. The parent builds a temporary folder once, and children read
// it by path from --dir. It holds a home database filled by fillCustomers, a copy of an empty
// database as new.db, and the import.xlsx and import.csv pair from writeImportFiles. The parent
// keeps every sample in a Timing and the largest peak per step. With --db, only the workbook
// import and psql alternate, against one PostgreSQL database.
const QStringList ImportHeaders = {"用户编号", "用户名称", "机身编码", "服务类型", "品牌", "数量", "单价", "总金额", "通讯地址", "手机号码"};

// The peak resident memory of this process; unlike getrusage it does not count what the
// parent held when it started us.
long peakKilobytes()
{
    // VmHWM in /proc/self/status is the high-water mark of resident memory, a Linux interface.
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    // Returns 0 when no VmHWM line is found, including when the file could not be opened.
    return 0;
}

// What a step tells the parent: its time, its peak memory, and of an import the time it took
// to read the workbook.
void report(double ms, long kilobytes, double readMs = 0)
{
    // Prints one space-separated line, such as "1234.5 204800 310.2". child() splits it on spaces
    // and reads the three values in this order, so a step must print nothing else on stdout.
    std::printf("%.1f %ld %.1f\n", ms, kilobytes, readMs);
}

// Customers with every column the grid shows filled.
void fillCustomers(TFrm_Data &data, int count)
{
    // Generates every row in one statement. The recursive CTE counts x from 1 to :count, and each
    // column is derived from x.
    QSqlQuery query(data.database());
    query.prepare(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < :count) "
        "INSERT INTO custom (CustCode, Company, airframe, Type, model, taishu, retail, money, Mobile, Tel, Address, "
        "largess, number, largessb, numberB, gathering, isgathering, place, buydate, depart, installdate, batch, billcode, "
        "people, memo, f_user, pinyin) "
        "SELECT 'C' || x, '格力空调专卖店' || x, 'SN' || x, '安装', '格力', '1', 2980.5, x % 5000, '138' || (10000000 + x), "
        "'0731-' || x, '长沙市五一路' || x || '号', '遥控器', 1, '支架', 2, x % 3000, (x % 2 = 0), '本店', :day, "
        "'安装一部', :day, 'AZ-' || x, 'FP' || x, '刘师傅', '一楼客厅挂机', 'Admin', 'glkt' FROM n"));
    // For x = 7 this gives CustCode C7, money 7 and Mobile 13810000007, and isgathering is false
    // because 7 is odd. money wraps at 5000, so x = 5000 gives 0.
    query.bindValue(QStringLiteral(":count"), count);
    // The same :day value fills both buydate and installdate, so every row carries one fixed date.
    query.bindValue(QStringLiteral(":day"), QDateTime(QDate(2025, 6, 1), QTime(0, 0)));
    // This runs in the parent before any step, so a failed insert aborts the whole benchmark.
    if (!query.exec())
        qFatal("%s", qPrintable(query.lastError().text()));
}

// The rows to import: a workbook as office programs write it (shared strings) and the same
// rows as CSV.
void writeImportFiles(const QString &dir, int count)
{
    const QByteArray xlsx = QFile::encodeName(QDir(dir).filePath(QStringLiteral("import.xlsx")));
    // Without constant_memory, libxlsxwriter stores strings in the shared string table;
    // exportPlain below uses the streaming mode instead.
    lxw_workbook *workbook = workbook_new(xlsx.constData());
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    QFile csv(QDir(dir).filePath(QStringLiteral("import.csv")));
    csv.open(QIODevice::WriteOnly);
    // Row 0 holds the ten ImportHeaders in both files. Data rows start at row 1, so sheet row i is
    // customer i.
    for (int c = 0; c < ImportHeaders.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), ImportHeaders[c].toUtf8().constData(), nullptr);
    csv.write(ImportHeaders.join(QLatin1Char(',')).toUtf8() + "\n");
    // Columns 0 to 5 are text, 6 and 7 are numbers, 8 is the address as text and 9 is the mobile
    // as a number. The CSV keeps the same order, which the shell's staging tables rely on.
    for (int i = 1; i <= count; ++i) {
        const QStringList texts = {QStringLiteral("N%1").arg(i), QStringLiteral("美的专卖店%1").arg(i), QStringLiteral("SN%1").arg(i),
                                   QStringLiteral("安装"), QStringLiteral("美的"), QStringLiteral("1")};
        for (int c = 0; c < texts.size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(i), lxw_col_t(c), texts[c].toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(i), 6, 2980.5, nullptr);
        worksheet_write_number(sheet, lxw_row_t(i), 7, i % 5000, nullptr);
        const QString address = QStringLiteral("长沙市五一路%1号").arg(i);
        worksheet_write_string(sheet, lxw_row_t(i), 8, address.toUtf8().constData(), nullptr);
        // 13800000000 + i is exact as a double for any int i, so the sheet carries the same digits
        // as the CSV, such as 13800000003 for i = 3.
        worksheet_write_number(sheet, lxw_row_t(i), 9, 13800000000.0 + i, nullptr);
        // For i = 3 the line ends ",2980.5,3,<address>,13800000003". No field contains a comma, so
        // nothing is quoted.
        csv.write((texts.join(QLatin1Char(',')) + QStringLiteral(",2980.5,%1,%2,%3\n").arg(i % 5000).arg(address).arg(13800000000LL + i)).toUtf8());
    }
    // The .xlsx file is assembled and written only when the workbook is closed.
    workbook_close(workbook);
}

double exportThroughGrid(const QString &home, const QString &file)
{
    TFrm_Data data(home);
    QElapsedTimer timer;
    // The timer starts after TFrm_Data has opened the database, so connecting is not counted;
    // exportPlain and importWorkbook do the same.
    timer.start();
    data.RunQuery(data.Qry_Cust, QStringLiteral("Select * from Custom"));
    DataGrid grid;
    GridColumns::BuildGridColumns(data, &grid, data.Qry_Cust, QStringLiteral("Custom"));
    QString error;
    // A write error aborts the child, which then prints no report, and the parent records zeros
    // for that run.
    if (!GridSheet(&grid).write(SheetWriter::Format::Xlsx, file, &error))
        qFatal("%s", qPrintable(error));
    return milliseconds(timer);
}

// The least an export can do: one query, each cell straight into libxlsxwriter.
double exportPlain(const QString &home, const QString &file)
{
    TFrm_Data data(home);
    QElapsedTimer timer;
    timer.start();
    QStringList fields;
    // Only fields with Show = 1 are exported, in ShowID order. Their names are spliced into the
    // select below, so column c of the query is header c.
    data.RunQuery(data.Qry_Temp, QStringLiteral("select Field from T_FieldShow where TableName = 'Custom' and Show = 1 order by ShowID"));
    for (int row = 0; row < data.Qry_Temp->recordCount(); ++row)
        fields << data.Qry_Temp->value(row, 0).toString();
    lxw_workbook_options options{};
    // constant_memory flushes each row to disk once the next row is started. Rows must therefore
    // go in increasing order, as the loop does, and memory stays flat for any row count.
    options.constant_memory = LXW_TRUE;
    const QByteArray path = QFile::encodeName(file);
    lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *date = workbook_add_format(workbook);
    // Date cells get a day-only number format, and the time of day is dropped in the loop.
    format_set_num_format(date, "yyyy-mm-dd");
    for (int c = 0; c < fields.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), fields[c].toUtf8().constData(), nullptr);
    QSqlQuery query(data.database());
    // Forward-only lets the driver stream the rows instead of keeping them all for scrolling back.
    query.setForwardOnly(true);
    query.exec(QStringLiteral("select %1 from custom").arg(fields.join(QStringLiteral(", "))));
    lxw_row_t row = 1;
    while (query.next()) {
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant value = query.value(c);
            // NULL values are skipped, which leaves their cells empty.
            if (value.isNull())
                continue;
            switch (value.userType()) {
            // Integer and floating values become numeric cells; every other type goes through the
            // date test below.
            case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double:
                worksheet_write_number(sheet, row, lxw_col_t(c), value.toDouble(), nullptr);
                break;
            default: {
                const QDateTime moment = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
                // Only text containing a 'T' counts as a date-time. A date without a time, which
                // may also parse, therefore stays a string, as does every other text.
                if (moment.isValid() && value.toString().contains(QLatin1Char('T'))) {
                    // Hours, minutes and seconds are set to zero to match the yyyy-mm-dd format.
                    lxw_datetime when{moment.date().year(), moment.date().month(), moment.date().day(), 0, 0, 0};
                    worksheet_write_datetime(sheet, row, lxw_col_t(c), &when, date);
                } else {
                    worksheet_write_string(sheet, row, lxw_col_t(c), value.toString().toUtf8().constData(), nullptr);
                }
            }
            }
        }
        ++row;
    }
    workbook_close(workbook);
    return milliseconds(timer);
}

// Times one import, from reading the workbook to the last batch. It returns the total, passes the
// reading part out through readMs, and passes the number of accepted rows out through succeeded.
double importWorkbook(const QString &home, const QString &file, int *succeeded, double *readMs)
{
    TFrm_Data data(home);
    QElapsedTimer timer;
    timer.start();
    SheetCells sheet;
    QString error;
    if (!WorkbookReader::read(file, sheet, &error))
        qFatal("%s", qPrintable(error));
    // Read when the clerk chooses the file, for the preview; the rest follows the import's click.
    *readMs = milliseconds(timer);
    // Prefills the column mapping for custom from the header row in sheet row 0. Its active pairs
    // then tell CustomerImport which sheet column feeds which field.
    ImportMapping::prefill(data, QStringLiteral("custom"), sheet.row(0));
    CustomerImport import(data.database(), data.dialect(), sheet, ImportMapping::activePairs(data, QStringLiteral("custom")),
                          {&THzSpell::PinyinInitials, &THzSpell::InitialsReadings});
    // Imports BatchRows at a time until the sheet is used up. main compares succeeded with --rows
    // and aborts on any difference.
    while (!import.atEnd())
        import.importRows(CustomerImport::BatchRows);
    *succeeded = import.succeeded();
    return milliseconds(timer);
}

// The shell's time, and its peak memory as /usr/bin/time measures it (0 without it).
std::pair<double, long> shellImport(const QString &dir)
{
    // Each run starts from a fresh copy of new.db. The database and its -wal and -shm files from
    // an earlier run are removed first, so nothing of that run is left beside the copy.
    const QString database = QDir(dir).filePath(QStringLiteral("shell.db"));
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(database + suffix);
    QFile::copy(QDir(dir).filePath(QStringLiteral("new.db")), database);
    // The staging columns are untyped and follow the CSV order, with Address before Mobile. --skip
    // 1 drops the header row.
    const QString sql = QStringLiteral(
        "CREATE TEMP TABLE staging (CustCode, Company, airframe, Type, model, taishu, retail, money, Address, Mobile);\n"
        ".import --csv --skip 1 %1 staging\n"
        "INSERT INTO custom (CustCode, Company, airframe, Type, model, taishu, retail, money, Address, Mobile) "
        "SELECT * FROM staging;\n").arg(QDir(dir).filePath(QStringLiteral("import.csv")));
    // /usr/bin/time -f %M prints the maximum resident size of sqlite3 in kilobytes on stderr after
    // it exits.
    const bool measured = QFile::exists(QStringLiteral("/usr/bin/time"));
    QElapsedTimer timer;
    // Starting the sqlite3 process falls inside the timed span.
    timer.start();
    QProcess shell;
    if (measured)
        shell.start(QStringLiteral("/usr/bin/time"), {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("sqlite3"), database});
    else
        shell.start(QStringLiteral("sqlite3"), {database});
    // sqlite3 reads the script from stdin. Closing the write channel ends its input, after which
    // the shell exits.
    shell.write(sql.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const double ms = milliseconds(timer);
    // The figure from time is the last stderr line, after anything sqlite3 printed; a last line of
    // 51234 gives 51234 kB.
    const QStringList lines = QString::fromUtf8(shell.readAllStandardError()).trimmed().split(QLatin1Char('\n'));
    return {ms, measured ? lines.last().toLong() : 0};
}

// psql loading the same CSV into the server's customers, as shellImport does on SQLite.
std::pair<double, long> psqlImport(const QString &dir, const QString &dbConn)
{
    // The staging columns are text, so \copy takes every field as written. retail and money are
    // cast to numeric on the way into custom, and the other columns go in as text.
    const QString sql = QStringLiteral(
        "CREATE TEMP TABLE staging (CustCode text, Company text, airframe text, Type text, model text, taishu text, "
        "retail text, money text, Address text, Mobile text);\n"
        "\\copy staging from '%1' with (format csv, header true)\n"
        "INSERT INTO custom (CustCode, Company, airframe, Type, model, taishu, retail, money, Address, Mobile) "
        "SELECT CustCode, Company, airframe, Type, model, taishu, retail::numeric, money::numeric, Address, Mobile FROM staging;\n")
                            .arg(QDir(dir).filePath(QStringLiteral("import.csv")));
    QElapsedTimer timer;
    timer.start();
    QProcess shell;
    // The stderr of time and psql goes straight to this process's stderr. The %M figure is shown
    // there but never read, and the memory returned is 0.
    shell.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // ON_ERROR_STOP=1 makes psql stop at the first failing statement and exit non-zero, which the
    // check below turns into an abort. -q suppresses psql's informational messages.
    shell.start(QStringLiteral("/usr/bin/time"), {QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("psql"),
                                                  QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), dbConn});
    shell.write(sql.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    if (shell.exitCode() != 0)
        qFatal("psql failed");
    return {milliseconds(timer), 0};
}

// Empties the server's customers before a run, so that every run fills the same table.
void emptyServerCustomers(const QString &home)
{
    TFrm_Data data(home);
    // VACUUM ANALYZE runs only when TRUNCATE succeeded. Either one failing aborts the child before
    // its timed part.
    if (!data.execute(QStringLiteral("TRUNCATE custom")) || !data.execute(QStringLiteral("VACUUM ANALYZE custom")))
        qFatal("the server's customers could not be emptied");
}

// Runs one step in a child process: its time and peak memory.
struct StepResult
{
    // The whole step time in milliseconds, as the child measured it.
    double ms = 0;
    // The peak resident size in kilobytes, or 0 when the step could not measure it.
    long kilobytes = 0;
    // The time spent reading the workbook; it is 0 for every step other than the two workbook
    // imports.
    double readMs = 0;
};

// Relaunches this executable with the given arguments, waits without a time limit, and parses the
// report line from its stdout. A child that dies before reporting yields zeros, because value()
// falls back to empty text.
StepResult child(const QStringList &arguments)
{
    QProcess process;
    // Only stderr is forwarded, which leaves stdout free to carry the report line.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    process.waitForFinished(-1);
    const QStringList parts = QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    return {parts.value(0).toDouble(), parts.value(1).toLong(), parts.value(2).toDouble()};
}

// The PostgreSQL case: the import beside psql, taking turns.
int serverImport(const QString &dir, const QString &dbConn, int rows, const QStringList &arguments, int times)
{
    // An empty string means the database is ready. Any message is printed and the run ends with
    // status 1.
    const QString error = RealisticCustomers::ensurePostgresDatabase(dbConn);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QDir w(dir);
    w.mkpath(QStringLiteral("server"));
    // Both server steps pass server/ as home to TFrm_Data, and this file gives that folder the
    // DBConn of the chosen database.
    QFile config(w.filePath(QStringLiteral("server/Config.ini")));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("[Config]\nDBConn=%1\n").arg(dbConn).toUtf8());
    config.close();
    writeImportFiles(dir, rows);
    // afterRead keeps each run's total minus its read time, so the part after the import's click
    // gets its own best and median.
    Timing imported, read, afterRead, shell;
    long importPeak = 0;
    for (int i = 0; i < times; ++i) {
        // Each repeat runs the workbook import and then psql, and both children first empty the
        // server's customers.
        const StepResult ours = child(QStringList{QStringLiteral("--step"), QStringLiteral("server-import")} + arguments);
        imported.samples << ours.ms;
        read.samples << ours.readMs;
        afterRead.samples << ours.ms - ours.readMs;
        // Only the largest import peak over all runs is kept; psql's peak is not collected.
        importPeak = std::max(importPeak, ours.kilobytes);
        shell.samples << child(QStringList{QStringLiteral("--step"), QStringLiteral("psql-import")} + arguments).ms;
    }
    std::printf("%d rows into PostgreSQL, %d runs of each step\n", rows, times);
    std::printf("%-40s %10s %10s %12s\n", "step", "best ms", "median ms", "peak MiB");
    std::printf("%-40s %10.0f %10.0f %12.1f\n", "import .xlsx into customers", imported.min(), imported.median(), importPeak / 1024.0);
    std::printf("%-40s %10.0f %10.0f\n", "  reading the workbook (for the preview)", read.min(), read.median());
    std::printf("%-40s %10.0f %10.0f\n", "  the rest (after the import's click)", afterRead.min(), afterRead.median());
    std::printf("%-40s %10.0f %10.0f\n", "psql \\copy + insert ... select", shell.min(), shell.median());
    // Best is divided by best and median by median, so 1200 ms against 1000 ms prints 1.20.
    std::printf("%-40s %10.2f %10.2f\n", "ratio (target within 1.2)", imported.min() / shell.min(), imported.median() / shell.median());
    std::printf("%-40s %10.2f %10.2f\n", "ratio after the click", afterRead.min() / shell.min(), afterRead.median() / shell.median());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    drawOffScreenUnlessAsked();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rowsOption(QStringLiteral("rows"), QStringLiteral("Customers."), QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption stepOption(QStringLiteral("step"), QStringLiteral("One step (internal)."), QStringLiteral("name"));
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("Working folder (internal)."), QStringLiteral("dir"));
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("postgresql://user@host:port/dbname to import into (created when missing)."),
                                      QStringLiteral("URL"));
    parser.addOptions({rowsOption, stepOption, dirOption, dbOption});
    addRepeatOption(parser, QStringLiteral("3"));
    parser.addHelpOption();
    parser.process(app);

    // A --step argument makes this process a child: it runs that one step, prints its report line
    // and returns before any of the parent's setup.
    const QString step = parser.value(stepOption);
    const QDir dir(parser.value(dirOption));
    if (step == QLatin1String("export-grid")) {
        report(exportThroughGrid(dir.filePath(QStringLiteral("home")), dir.filePath(QStringLiteral("grid.xlsx"))), peakKilobytes());
        return 0;
    }
    if (step == QLatin1String("export-plain")) {
        report(exportPlain(dir.filePath(QStringLiteral("home")), dir.filePath(QStringLiteral("plain.xlsx"))), peakKilobytes());
        return 0;
    }
    if (step == QLatin1String("import")) {
        // Every run imports into a new database of its own.
        QDir(dir.filePath(QStringLiteral("import"))).removeRecursively();
        dir.mkpath(QStringLiteral("import/DataBase"));
        // server.db is a fresh copy of new.db, the empty database the parent made, and
        // importWorkbook opens it with import/ as home.
        QFile::copy(dir.filePath(QStringLiteral("new.db")), dir.filePath(QStringLiteral("import/DataBase/server.db")));
        int succeeded = 0;
        double readMs = 0;
        const double ms = importWorkbook(dir.filePath(QStringLiteral("import")), dir.filePath(QStringLiteral("import.xlsx")), &succeeded, &readMs);
        // A count other than --rows aborts the child, so the parent records zeros rather than the
        // time of a partial import.
        if (succeeded != parser.value(rowsOption).toInt())
            qFatal("imported %d rows", succeeded);
        report(ms, peakKilobytes(), readMs);
        return 0;
    }
    if (step == QLatin1String("server-import")) {
        // The customers are emptied before the timer starts, so every run inserts into the same
        // empty table.
        emptyServerCustomers(dir.filePath(QStringLiteral("server")));
        int succeeded = 0;
        double readMs = 0;
        const double ms = importWorkbook(dir.filePath(QStringLiteral("server")), dir.filePath(QStringLiteral("import.xlsx")), &succeeded, &readMs);
        if (succeeded != parser.value(rowsOption).toInt())
            qFatal("imported %d rows", succeeded);
        report(ms, peakKilobytes(), readMs);
        return 0;
    }
    if (step == QLatin1String("psql-import")) {
        emptyServerCustomers(dir.filePath(QStringLiteral("server")));
        const auto [ms, kilobytes] = psqlImport(dir.path(), parser.value(dbOption));
        report(ms, kilobytes);
        return 0;
    }
    if (step == QLatin1String("shell-import")) {
        const auto [ms, kilobytes] = shellImport(dir.path());
        report(ms, kilobytes);
        return 0;
    }

    const int rows = parser.value(rowsOption).toInt();
    QTemporaryDir work;
    // Setting BENCH_KEEP to anything non-empty keeps the working folder; its path goes to stderr
    // either way.
    work.setAutoRemove(qEnvironmentVariableIsEmpty("BENCH_KEEP"));
    std::fprintf(stderr, "%s\n", qPrintable(work.path()));
    const QDir w(work.path());
    // --db switches to the server benchmark, and its children get the same folder, row count and
    // URL.
    if (parser.isSet(dbOption)) {
        const QStringList arguments = {QStringLiteral("--dir"), work.path(), QStringLiteral("--rows"), QString::number(rows),
                                       QStringLiteral("--db"), parser.value(dbOption)};
        return serverImport(work.path(), parser.value(dbOption), rows, arguments, repeatCount(parser));
    }
    w.mkpath(QStringLiteral("home"));
    w.mkpath(QStringLiteral("empty"));
    {
        TFrm_Data data(w.filePath(QStringLiteral("home")));
        fillCustomers(data, rows);
        // The second TFrm_Data, on empty/, gives a database with no customers, whose file is
        // copied below as new.db.
        TFrm_Data empty(w.filePath(QStringLiteral("empty")));
    }
    // A copy of the new database for the shell, closed cleanly: the file alone holds it all.
    QFile::copy(w.filePath(QStringLiteral("empty/DataBase/server.db")), w.filePath(QStringLiteral("new.db")));
    writeImportFiles(work.path(), rows);

    const QStringList common = {QStringLiteral("--dir"), work.path(), QStringLiteral("--rows"), QString::number(rows)};
    // Each child's time is appended to that step's samples, and the step's peak is raised when the
    // child's is higher.
    const auto run = [&](const QString &name, Timing *timing, long *peak) {
        const StepResult result = child(QStringList{QStringLiteral("--step"), name} + common);
        timing->samples << result.ms;
        *peak = std::max(*peak, result.kilobytes);
    };
    Timing grid, plain, imported, shell;
    long gridPeak = 0, plainPeak = 0, importPeak = 0, shellPeak = 0;
    // The four steps are interleaved within every repeat, rather than one step being run R times
    // in a row.
    for (int i = 0; i < repeatCount(parser); ++i) {
        run(QStringLiteral("export-grid"), &grid, &gridPeak);
        run(QStringLiteral("export-plain"), &plain, &plainPeak);
        run(QStringLiteral("import"), &imported, &importPeak);
        run(QStringLiteral("shell-import"), &shell, &shellPeak);
    }

    const auto line = [](const char *name, const Timing &timing, long peak) {
        std::printf("%-40s %10.0f %10.0f %12.1f\n", name, timing.min(), timing.median(), peak / 1024.0);
    };
    // A result below 1 means the first step beat its reference.
    const auto ratio = [](const char *name, const Timing &ours, const Timing &reference) {
        std::printf("%-40s %10.2f %10.2f\n", name, ours.min() / reference.min(), ours.median() / reference.median());
    };
    std::printf("%d rows, %d runs of each step\n", rows, repeatCount(parser));
    std::printf("%-40s %10s %10s %12s\n", "step", "best ms", "median ms", "peak MiB");
    line("export grid to .xlsx", grid, gridPeak);
    line("plain libxlsxwriter loop, same cells", plain, plainPeak);
    ratio("ratio (target within 2)", grid, plain);
    line("import .xlsx into customers", imported, importPeak);
    line("sqlite3 shell, same CSV into customers", shell, shellPeak);
    ratio("ratio (target within 3)", imported, shell);
    return 0;
}
