#pragma once

#include <QString>
#include <QStringList>

class IniFile;
class QWidget;

// The desktop's own programs and the maker's addresses, opened from the menus. A command
// whose program is not installed, or whose address Config.ini does not give, is disabled;
// one that fails all the same says so.
class DesktopTools
{
public:
    // The first of the usual programs that is installed; empty when none is.
    static QString calculator();
    static QString textEditor();
    // False, after a message, when the program would not start.
    static bool start(const QString &program);

    // [otherInfo] WebSite= and Mail=, empty by default.
    static QString webSite(IniFile &config);
    static QString mailAddress(IniFile &config);
    static void openWebSite(const QString &address);
    static void writeMailTo(const QString &address);

    // The help pages in the program's own help window.
    static void openHelp(const QString &programDir, QWidget *parent);

private:
    // Says so, and keeps it in the log.
    static void failed(const QString &text);
    static QString firstInstalled(const QStringList &programs);
};
