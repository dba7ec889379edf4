#pragma once

#include <QDir>
#include <QProcess>
#include <QTest>

// Hostile, damaged and large workbooks written into folder by make_hostile_workbooks.py
// beside the test data: they are made at test time, never kept in the repository.
inline bool makeHostileWorkbooks(const QString &folder)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QStringLiteral("python3"),
                 {QDir(qEnvironmentVariable("AFTERSALES_TEST_DATA")).filePath(QStringLiteral("make_hostile_workbooks.py")), folder});
    return script.waitForFinished(300000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}
