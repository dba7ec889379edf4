/*
 * Decides which folder a workstation keeps its files in and where each file is read from: the
 * program folder's own copy first, then each delivered folder in turn. chooseProgramDir picks the
 * program folder once. path and ownFolder then resolve names relative to it against deliveredDirs.
 * ownFolder turns a delivered folder into the program folder's own before anything is written
 * there.
 */
#include "ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString ProgramFiles::userDataDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(folderName());
}

QString ProgramFiles::chooseProgramDir(const QString &home)
{
    return chooseProgramDir(home, QCoreApplication::applicationDirPath(), userDataDir());
}

// The executable's and the user's folders are taken as given, so the choice can be tried outside
// the running application; e.g. an empty home and an executable folder holding DataBase/ gives
// that folder.
QString ProgramFiles::chooseProgramDir(const QString &home, const QString &executableDir, const QString &userDataDir)
{
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    const QDir beside(executableDir);
    if (QFileInfo::exists(beside.filePath(QStringLiteral("Config.ini")))
        || QFileInfo(beside.filePath(QStringLiteral("DataBase"))).isDir())
        return beside.absolutePath();
    // mkpath also succeeds when the folder is already there, so only a folder that cannot be made
    // gives the empty result.
    if (!QDir().mkpath(userDataDir))
        return QString();
    return QDir(userDataDir).absolutePath();
}

QStringList ProgramFiles::deliveredDirs()
{
    const QString executableDir = QCoreApplication::applicationDirPath();
    // e.g. an executable in /usr/bin gives /usr/share/aftersales once cleanPath folds the "..".
    QStringList dirs{executableDir,
                     QDir::cleanPath(executableDir + QStringLiteral("/../share/") + folderName())};
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The first is the user's own data folder, a program folder rather than a delivery.
    for (qsizetype i = 1; i < dataDirs.size(); ++i)
        dirs << QDir(dataDirs.at(i)).filePath(folderName());
    // A folder reached both ways is looked at once, at its first place.
    dirs.removeDuplicates();
    return dirs;
}

QString ProgramFiles::path(const QString &programDir, const QString &relative)
{
    const QString own = QDir(programDir).filePath(relative);
    if (QFileInfo::exists(own))
        return own;
    for (const QString &dir : deliveredDirs()) {
        const QString delivered = QDir(dir).filePath(relative);
        if (QFileInfo::exists(delivered))
            return delivered;
    }
    // With no copy anywhere, callers still get the place where the program folder's copy would be
    // written.
    return own;
}

QString ProgramFiles::ownFolder(const QString &programDir, const QString &relative, QString *error)
{
    const QDir own(QDir(programDir).filePath(relative));
    if (own.exists())
        return own.path();
    const QDir delivered(path(programDir, relative));
    if (!QDir().mkpath(own.path())) {
        *error = QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(own.path()));
        return QString();
    }
    // When nothing is delivered, path() returns the own folder itself, so the new folder stays
    // empty.
    if (delivered == own)
        return own.path();
    // Only the files directly inside the delivered folder are copied, not its subfolders.
    for (const QString &file : delivered.entryList(QDir::Files)) {
        if (!QFile::copy(delivered.filePath(file), own.filePath(file))) {
            *error = QStringLiteral("无法复制 %1").arg(QDir::toNativeSeparators(delivered.filePath(file)));
            return QString();
        }
        // The delivered file may be read-only; the copy is the workstation's to change.
        QFile::setPermissions(own.filePath(file), QFile::permissions(own.filePath(file)) | QFileDevice::WriteOwner);
    }
    return own.path();
}
