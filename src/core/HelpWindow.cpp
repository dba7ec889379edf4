/*
 * Shows the program's help pages in a single window held by a guarded pointer. showPage checks
 * that the page file exists, creates the window if there is none, loads the page and brings the
 * window to the front. The window deletes itself when closed, so the next call makes a new one. It
 * also shows the log file's path when there is one.
 */
#include "HelpWindow.h"

#include "MessageBoxes.h"
#include "ProgramFiles.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// The pointer becomes null once the window deletes itself on close.
QPointer<HelpWindow> openWindow;
} // namespace

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this)), m_logFile(new QLabel(this))
{
    setObjectName(QStringLiteral("Frm_Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("使用帮助"));
    resize(800, 600);
    m_browser->setObjectName(QStringLiteral("Browser_Help"));
    // Addresses on the web go to the desktop's browser; the pages themselves stay here.
    m_browser->setOpenExternalLinks(true);
    m_logFile->setObjectName(QStringLiteral("Label_LogFile"));
    m_logFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label stays hidden when ProgramLog has no path.
    const QString log = ProgramLog::path();
    m_logFile->setText(log.isEmpty() ? QString() : QStringLiteral("日志文件：") + QDir::toNativeSeparators(log));
    m_logFile->setVisible(!log.isEmpty());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(m_logFile);
}

HelpWindow *HelpWindow::showPage(const QString &programDir, const QString &page, QWidget *parent)
{
    const QString file = ProgramFiles::path(programDir, QStringLiteral("help/") + page);
    if (!QFileInfo(file).isFile()) {
        const QString text = QStringLiteral("找不到帮助文件 %1").arg(QDir::toNativeSeparators(file));
        qWarning().noquote() << text;
        MessageBoxes::box(text, QStringLiteral("使用帮助"), QMessageBox::Warning);
        return nullptr;
    }
    // parent is used only when the window is first created; later calls reuse the existing window.
    if (!openWindow)
        openWindow = new HelpWindow(parent);
    openWindow->m_browser->setSource(QUrl::fromLocalFile(file));
    openWindow->show();
    openWindow->raise();
    openWindow->activateWindow();
    return openWindow;
}
