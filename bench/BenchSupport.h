#pragma once

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QVector>
#include <QWidget>
#include <algorithm>
#include <functional>

// What every benchmark here needs: elapsed milliseconds, a widget drawn as the operator
// would see it, and the process's memory.
// Benchmarks draw off screen unless a platform is asked for (QT_QPA_PLATFORM); call before
// the application object is made.
inline void drawOffScreenUnlessAsked()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The --repeat option: how many runs of each step are timed.
inline void addRepeatOption(QCommandLineParser &parser, const QString &defaultRuns)
{
    parser.addOption({QStringLiteral("repeat"), QStringLiteral("Runs of each step."), QStringLiteral("R"), defaultRuns});
}

inline int repeatCount(const QCommandLineParser &parser)
{
    return parser.value(QStringLiteral("repeat")).toInt();
}

inline double milliseconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

inline void draw(QWidget *widget)
{
    widget->repaint();
    QApplication::sendPostedEvents();
    widget->grab();
}

// The most memory the process has held so far (its peak resident set), in kB.
inline qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The milliseconds of the runs of one step; min and median are what a benchmark prints.
struct Timing
{
    QVector<double> samples;
    double min() const { return samples.isEmpty() ? 0 : *std::min_element(samples.cbegin(), samples.cend()); }
    double median() const
    {
        if (samples.isEmpty())
            return 0;
        QVector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// Runs a step that measures itself (returns its milliseconds) the given number of times.
inline Timing repeat(int times, const std::function<double()> &step)
{
    Timing timing;
    for (int i = 0; i < times; ++i)
        timing.samples << step();
    return timing;
}

// Runs and times a step the given number of times.
inline Timing repeatTimed(int times, const std::function<void()> &step)
{
    return repeat(times, [&step] {
        QElapsedTimer timer;
        timer.start();
        step();
        return milliseconds(timer);
    });
}
