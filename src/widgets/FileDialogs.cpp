/*
 * Shows the program's open and save dialogs through one function, run, which hands the request to
 * the process-wide test hook when one is set and otherwise builds a modal QFileDialog from it.
 * open and save only pack their arguments into a Request.
 */
#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace {
FileDialogs::Hook &testHook()
{
    static FileDialogs::Hook hook;
    return hook;
}

FileDialogs::Answer run(QWidget *parent, const FileDialogs::Request &request)
{
    // With a hook set no dialog is shown, and the hook's Answer is returned unchanged.
    if (testHook())
        return testHook()(request);
    QFileDialog dialog(parent, request.caption, request.directory);
    dialog.setNameFilters(request.filters);
    if (request.kind == FileDialogs::Kind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // The proposed name is joined to the start folder, so directory C:/out with name list.xls
        // preselects C:/out/list.xls.
        if (!request.proposedName.isEmpty())
            dialog.selectFile(QDir(request.directory).filePath(request.proposedName));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Cancel, or an accepted dialog with no file, gives a default Answer whose fileName is empty.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}
} // namespace

QString FileDialogs::defaultDirectory()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents folder is not on disk.
    return QDir(documents).exists() ? documents : QDir::homePath();
}

FileDialogs::Answer FileDialogs::open(QWidget *parent, const QString &caption, const QString &directory,
                                      const QStringList &filters)
{
    return run(parent, {Kind::Open, caption, directory, QString(), filters});
}

FileDialogs::Answer FileDialogs::save(QWidget *parent, const QString &caption, const QString &directory,
                                      const QString &proposedName, const QStringList &filters)
{
    return run(parent, {Kind::Save, caption, directory, proposedName, filters});
}

void FileDialogs::setTestHook(Hook hook)
{
    testHook() = std::move(hook);
}

void FileDialogs::clearTestHook()
{
    testHook() = nullptr;
}
