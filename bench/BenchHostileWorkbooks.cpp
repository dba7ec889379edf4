// Reading hostile, damaged and large workbooks: each file read in a process of its own, its
// time, peak memory and outcome printed. The files are those of the tests, made by
// tests/data/make_hostile_workbooks.py, the bombs at full size (3.5 GB inflated by default).
//
//   bench_hostile_workbooks [--bomb-mb N]

#include "BenchSupport.h"
#include "SheetCells.h"
#include "WorkbookReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

// Runs in two roles: with --file it reads that one workbook and prints a single line, otherwise it
// has the script make the files and starts itself once per file, so that each read has a process
// and a peak of its own.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption fileOption(QStringLiteral("file"), QStringLiteral("Read one file (internal)."), QStringLiteral("path"));
    // The default of 3500 is passed to the script as text, unchanged.
    const QCommandLineOption bombOption(QStringLiteral("bomb-mb"), QStringLiteral("What the bombs inflate to."), QStringLiteral("MB"),
                                        QStringLiteral("3500"));
    parser.addOptions({fileOption, bombOption});
    parser.addHelpOption();
    parser.process(app);

    if (parser.isSet(fileOption)) {
        QElapsedTimer timer;
        timer.start();
        SheetCells cells;
        QString error;
        const bool read = WorkbookReader::read(parser.value(fileOption), cells, &error);
        const double ms = milliseconds(timer);
        // Only the first line of an error is kept, so that the child's output stays a single line
        // for the parent to split.
        const QString outcome = read ? QStringLiteral("%1 rows").arg(cells.rowCount()) : error.section(QLatin1Char('\n'), 0, 0);
        // The peak is read after the read, in kB; as the child does nothing else, it is the read's
        // peak plus the start of the process.
        std::printf("%.0f %lld %s\n", ms, peakResidentKb(), qPrintable(outcome));
        return 0;
    }

    // The temporary folder, and every file made in it, is removed when work goes out of scope at
    // the end of main.
    QTemporaryDir work;
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("python3"), {QStringLiteral(HOSTILE_WORKBOOKS_SCRIPT), work.path(), QStringLiteral("--bomb-mb"),
                                             parser.value(bombOption)});
    // The wait has no time limit, since the bombs at full size take a while to make.
    if (!script.waitForFinished(-1) || script.exitCode() != 0)
        qFatal("the files could not be made");

    std::printf("%-28s %10s %10s %9s  %s\n", "file", "size KB", "ms", "peak MiB", "outcome");
    const QFileInfoList files = QDir(work.path()).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        QProcess child;
        // Only the error stream is forwarded; standard output is captured to be parsed.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--file"), file.filePath()});
        child.waitForFinished(-1);
        const QString line = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        // A child that ends abnormally, for example by a signal, is reported as crashed, and
        // whatever it printed is ignored.
        if (child.exitStatus() != QProcess::NormalExit) {
            std::printf("%-28s %10lld %10s %9s  crashed\n", qPrintable(file.fileName()), file.size() / 1024, "-", "-");
            continue;
        }
        // The child's line is split at blanks: "812 204800 12 rows" gives 812 ms, 204800 / 1024 =
        // 200.0 MiB and the outcome "12 rows", which is everything from the third field on.
        std::printf("%-28s %10lld %10s %9.1f  %s\n", qPrintable(file.fileName()), file.size() / 1024,
                    qPrintable(line.section(QLatin1Char(' '), 0, 0)), line.section(QLatin1Char(' '), 1, 1).toDouble() / 1024,
                    qPrintable(line.section(QLatin1Char(' '), 2)));
    }
    return 0;
}
