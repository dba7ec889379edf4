// The backup of a large database as the backup window makes it: the consistent copy, its check,
// and the whole backup, beside the database's own tool (sqlite3 ".backup", or pg_dump on
// PostgreSQL), and the restore of the backup file beside the tool's restore of its own
// (sqlite3 ".restore", pg_restore --clean --single-transaction).
//
//   bench_backup [--rows N] [--db postgresql://user@host:port/dbname] [--repeat R] [--backup-only]

#include "BackupFile.h"
#include "BenchHome.h"
#include "BenchSupport.h"
#include "DatabaseBackup.h"
#include "DatabaseRestore.h"
#include "TFrm_Data.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Prints the step's min and median in whole milliseconds; the ratio of the two medians is added
// only when a reference with samples is given, so the default empty Timing leaves it out (median
// 300 beside a reference median of 150 prints 2.00).
void print(const char *step, const Timing &timing, const Timing &reference = {})
{
    std::printf("%-40s %9.0f %9.0f", step, timing.min(), timing.median());
    if (!reference.samples.isEmpty())
        std::printf("   ratio to the reference: %.2f", timing.median() / reference.median());
    std::printf("\n");
}

// Runs the tool and waits without a time limit; it counts as failed if it does not finish or exits
// non-zero, and then its standard error is printed under the program's name.
bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), tool.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    drawOffScreenUnlessAsked();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    BenchHome::addOptions(parser);
    addRepeatOption(parser, QStringLiteral("3"));
    parser.addOption({QStringLiteral("backup-only"), QStringLiteral("Leave out the restores (minutes each at a million customers).")});
    parser.addHelpOption();
    parser.process(app);
    const int times = repeatCount(parser);

    BenchHome home(parser);
    if (!home.isReady())
        return 1;
    TFrm_Data data(home.path());
    // The copy, the reference backup and the restore scratch file all live in this temporary
    // directory, which Qt removes when it goes out of scope at the end of main.
    QTemporaryDir output;
    const QString copy = output.filePath(QStringLiteral("copy.db"));
    const QString reference = output.filePath(QStringLiteral("reference.db"));
    // Collects a failure from any step; the timings still print and the run goes on, but main then
    // returns 1.
    bool failed = false;
    // Each call writes the consistent copy to the same file, and its check is part of the time;
    // the restore at the end reads the file the last call wrote.
    const auto backup = [&] {
        QString reason;
        if (!DatabaseBackup(data.connection()).writeTo(copy, &reason)) {
            std::fprintf(stderr, "backup failed: %s\n", qPrintable(reason));
            failed = true;
        }
    };

    std::printf("%d customers on %s, %d runs of each step (ms)\n", home.rows(), home.isPostgres() ? "PostgreSQL" : "SQLite", times);
    std::printf("%-40s %9s %9s\n", "step", "min", "median");
    Timing tool;
    if (home.isPostgres()) {
        // Custom format with compression off, written to the reference file that pg_restore later
        // reads.
        tool = repeatTimed(times, [&] {
            failed |= !runTool(QStringLiteral("pg_dump"), {QStringLiteral("-Fc"), QStringLiteral("-Z0"), QStringLiteral("-f"), reference, home.dbConn()});
        });
        print("pg_dump -Fc (reference)", tool);
    } else {
        std::printf("database file: %.1f MB\n", QFileInfo(home.sqliteFile()).size() / 1048576.0);
        tool = repeatTimed(times, [&] {
            // The old reference file is removed first, so each run of sqlite3 .backup writes it
            // from scratch.
            QFile::remove(reference);
            failed |= !runTool(QStringLiteral("sqlite3"), {home.sqliteFile(), QStringLiteral(".backup '%1'").arg(reference)});
        });
        print("sqlite3 .backup (reference)", tool);
    }
    const Timing whole = repeatTimed(times, backup);
    print("backup window's backup (copy + check)", whole, tool);
    const Timing check = repeatTimed(times, [&] {
        QString reason;
        // Only the page check is timed here; the thorough check below is timed once, separately.
        failed |= !BackupFile::check(copy, &reason, SqlDialect::Scrutiny::Pages);
    });
    print("  of which the check of the copy", check);
    // A single run, since this check reads the whole copy.
    const Timing thorough = repeatTimed(1, [&] {
        QString reason;
        failed |= !BackupFile::check(copy, &reason);
    });
    print("thorough check (a restore's of its file)", thorough);
    std::printf("backup file: %.1f MB\n", QFileInfo(copy).size() / 1048576.0);

    // Returns before any restore, with the failure state of the backup steps.
    if (parser.isSet(QStringLiteral("backup-only")))
        return failed ? 1 : 0;

    // The restore of the backup file, beside the engine's own restore of its own backup.
    Timing restoreTool;
    if (home.isPostgres()) {
        restoreTool = repeatTimed(times, [&] {
            // Restores the pg_dump file into the benchmark database itself, dropping its objects
            // first, all in one transaction.
            failed |= !runTool(QStringLiteral("pg_restore"), {QStringLiteral("--clean"), QStringLiteral("--single-transaction"),
                                                              QStringLiteral("-d"), home.dbConn(), reference});
        });
        print("pg_restore --clean --single-transaction", restoreTool);
    } else {
        // sqlite3 .restore writes into a scratch copy of the reference, so the benchmark's own
        // database file is not touched by the tool.
        const QString scratch = output.filePath(QStringLiteral("scratch.db"));
        QFile::copy(reference, scratch);
        restoreTool = repeatTimed(times, [&] {
            failed |= !runTool(QStringLiteral("sqlite3"), {scratch, QStringLiteral(".restore '%1'").arg(reference)});
        });
        print("sqlite3 .restore (reference)", restoreTool);
    }
    const Timing restore = repeatTimed(times, [&] {
        QString reason;
        DatabaseRestore restoring(data);
        // The file must pass examine before restoreFrom runs; a failed examine skips the restore
        // and marks the run as failed.
        if (!restoring.examine(copy, &reason) || !restoring.restoreFrom(copy, &reason)) {
            std::fprintf(stderr, "restore failed: %s\n", qPrintable(reason));
            failed = true;
        }
    });
    print(home.isPostgres() ? "restore window's restore (keeps a backup)" : "restore window's restore (check + copy)", restore,
          restoreTool);
    return failed ? 1 : 0;
}
