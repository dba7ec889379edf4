#pragma once

#include <QString>
#include <QStringList>

// Where the program's files live. The program folder keeps what a workstation changes
// (Config.ini, DataBase/, edited Reports/). What comes with the program (IMG/, help/, the
// Reports/ templates as delivered) is read from there when it holds a copy, else from the
// folders the program was delivered in, so a new program folder needs none of it.
class ProgramFiles
{
public:
    // The name of the program's folders under the desktop's data and state folders.
    static QString folderName() { return QStringLiteral("aftersales"); }

    // --home DIR when given; else the executable's folder when it already holds Config.ini or
    // DataBase/ (a portable or older installation); else the user's data folder, made when
    // missing. Empty when that folder cannot be made.
    static QString chooseProgramDir(const QString &home);
    static QString chooseProgramDir(const QString &home, const QString &executableDir, const QString &userDataDir);
    // ~/.local/share/aftersales (XDG_DATA_HOME).
    static QString userDataDir();

    // The delivered copies, in the order looked at: beside the executable (a build or a
    // portable folder), the installation's share/aftersales beside bin/, then the desktop's
    // data folders (XDG_DATA_DIRS, e.g. /usr/share/aftersales).
    static QStringList deliveredDirs();
    // The program folder's own copy of relative when it has one, else the first delivered
    // copy; the program folder's path when there is none at all.
    static QString path(const QString &programDir, const QString &relative);
    // The program folder's own copy of a delivered folder (e.g. "Reports"), about to take a
    // changed file. Made from the delivered files when the program folder has none yet, as
    // its own copy is read as a whole. Empty, with the reason, when it cannot be made.
    static QString ownFolder(const QString &programDir, const QString &relative, QString *error);
};
