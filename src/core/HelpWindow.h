#pragma once

#include <QWidget>

class QLabel;
class QTextBrowser;

// The help pages delivered with the program, shown in a window of the program itself: it
// needs no browser, and its links lead from page to page. One window serves every topic.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // Shows page (a file of help/, e.g. "index.html") in the one help window, made when
    // there is none yet. A page that is not there gets a message and no window.
    static HelpWindow *showPage(const QString &programDir, const QString &page, QWidget *parent);

    QTextBrowser *browser() const { return m_browser; }

private:
    explicit HelpWindow(QWidget *parent);

    QTextBrowser *m_browser;
    QLabel *m_logFile;
};
