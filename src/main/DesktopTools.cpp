/*
 * Desktop helpers for the main window. They find an installed calculator or text editor by
 * searching the executable path for fixed program names in order, and start a program detached.
 * They open the web site, or a mail to the address, stored in the otherInfo section of the ini
 * file, and show the help index. Each failure to start or open is logged with qWarning and shown
 * in a warning box.
 */
#include "DesktopTools.h"

#include "HelpWindow.h"
#include "IniFile.h"
#include "MessageBoxes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace {
const QString LinksSection = QStringLiteral("otherInfo");
} // namespace

QString DesktopTools::firstInstalled(const QStringList &programs)
{
    // The first name found wins; with none installed, the result is empty.
    for (const QString &program : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

QString DesktopTools::calculator()
{
    return firstInstalled({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("mate-calc"),
                           QStringLiteral("galculator"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")});
}

QString DesktopTools::textEditor()
{
    return firstInstalled({QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kwrite"),
                           QStringLiteral("kate"), QStringLiteral("mousepad"), QStringLiteral("pluma"),
                           QStringLiteral("xed"), QStringLiteral("featherpad"), QStringLiteral("leafpad")});
}

bool DesktopTools::start(const QString &program)
{
    // An empty program, as given when no tool is installed, returns false without a message.
    if (program.isEmpty())
        return false;
    if (QProcess::startDetached(program, {}))
        return true;
    failed(QStringLiteral("无法启动程序 %1").arg(program));
    return false;
}

void DesktopTools::failed(const QString &text)
{
    qWarning().noquote() << text;
    MessageBoxes::box(text, QCoreApplication::applicationName(), QMessageBox::Warning);
}

QString DesktopTools::webSite(IniFile &config)
{
    // A missing key gives an empty text; blanks around the value are dropped.
    return config.ReadString(LinksSection, QStringLiteral("WebSite"), QString()).trimmed();
}

QString DesktopTools::mailAddress(IniFile &config)
{
    return config.ReadString(LinksSection, QStringLiteral("Mail"), QString()).trimmed();
}

void DesktopTools::openWebSite(const QString &address)
{
    // fromUserInput turns a bare host name into an http address.
    const QUrl url = QUrl::fromUserInput(address);
    if (!QDesktopServices::openUrl(url))
        failed(QStringLiteral("无法打开网址 %1（没有可用的浏览器）").arg(url.toString()));
}

void DesktopTools::writeMailTo(const QString &address)
{
    QUrl url(QStringLiteral("mailto:") + address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("意见"));
    // The mail starts with a fixed subject line.
    url.setQuery(query);
    if (!QDesktopServices::openUrl(url))
        failed(QStringLiteral("无法写邮件给 %1（没有可用的邮件程序）").arg(address));
}

void DesktopTools::openHelp(const QString &programDir, QWidget *parent)
{
    HelpWindow::showPage(programDir, QStringLiteral("index.html"), parent);
}
