/*
 * Runs the backup window, in which two file system models show the machine's folders in a tree and
 * the backup files of one folder in a list. Choosing a folder in the tree, by the operator or
 * through setFolder, fills the folder edit and points the file list at that folder. The backup
 * button writes into the edit's folder, and the restore button reads the file selected in the
 * list. The folder is proposed from the configuration when the window first shows, and it is
 * written back when the window closes through done. A restore may close the main window's document
 * windows, after which the main window is made to show the database again.
 */
#include "TFrm_Backup.h"
#include "ui_TFrm_Backup.h"

#include "BackupFile.h"
#include "DatabaseBackup.h"
#include "DatabaseRestore.h"
#include "MainFrame.h"
#include "MessageBoxes.h"
#include "ProgressWindow.h"
#include "TFrm_Data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QShowEvent>
#include <QStandardPaths>

// Points at the window while M_Backup shows it; being a QPointer, it turns null once that window
// is destroyed.
QPointer<TFrm_Backup> Frm_Backup;

namespace {

const QString Title = QStringLiteral("数据库备份");
// The configuration section and key under which the chosen folder is kept between runs.
const QString Section = QStringLiteral("config");
const QString FolderKey = QStringLiteral("DirectoryList");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Position of the folder's drive among the machine's drives; -1 when none holds it.
int driveOf(const QString &folder)
{
    const QFileInfoList drives = QDir::drives();
    int found = -1;
    qsizetype longest = -1;
    for (int i = 0; i < drives.size(); ++i) {
        const QString root = drives.at(i).absoluteFilePath();
        // Case is ignored, as in Windows paths, and the longest matching root wins: with roots
        // "C:/" and "C:/mnt/", the folder "C:/mnt/x" gets the second, not the first.
        if (folder.startsWith(root, Qt::CaseInsensitive) && root.size() > longest) {
            found = i;
            longest = root.size();
        }
    }
    return found;
}

} // namespace

TFrm_Backup::TFrm_Backup(TFrm_Data &data, MainFrame *frame, QWidget *parent)
    : QDialog(parent),
      m_ui(std::make_unique<Ui::TFrm_Backup>()),
      m_data(data),
      m_frame(frame),
      m_folders(new QFileSystemModel(this)),
      m_files(new QFileSystemModel(this))
{
    m_ui->setupUi(this);
    setWindowTitle(Title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_folders->setObjectName(QStringLiteral("FolderModel"));
    // AllDirs keeps folders in the tree whatever name filters are set, and Drives lists the drive
    // roots; the empty root path makes the model start from the list of drives.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setRootPath(QString());
    m_ui->DirectoryListBox1->setModel(m_folders);
    // Only the name column stays visible, since size, type and date say nothing about a folder to
    // choose.
    for (int column = 1; column < m_folders->columnCount(); ++column)
        m_ui->DirectoryListBox1->hideColumn(column);

    m_files->setObjectName(QStringLiteral("FileModel"));
    m_files->setFilter(QDir::Files);
    m_files->setNameFilters({BackupFile::namePattern()});
    // Files that do not match the backup pattern are hidden rather than shown greyed out.
    m_files->setNameFilterDisables(false);
    m_ui->FileListBox1->setModel(m_files);

    m_ui->Label_Database->setText(QStringLiteral("正在使用的数据库：") + m_data.ConnString());
    // The tree learns of folders as they are read and sorted in the background, which moves
    // the proposed folder down: it is brought into view again each time.
    connect(m_folders, &QFileSystemModel::directoryLoaded, this, &TFrm_Backup::bringFolderIntoView);
    connect(m_folders, &QAbstractItemModel::layoutChanged, this, &TFrm_Backup::bringFolderIntoView);
    // Once the operator presses in the tree, loading more folders no longer scrolls back to the
    // proposed one.
    connect(m_ui->DirectoryListBox1, &QAbstractItemView::pressed, this, [this] { m_followProposed = false; });
    // Moving the current item, by keyboard or by setFolder, fills the edit and the file list just
    // as a click does.
    connect(m_ui->DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { folderChosen(current); });
    connect(m_ui->Btn_Back, &QPushButton::clicked, this, &TFrm_Backup::Btn_BackClick);
    connect(m_ui->Btn_Store, &QPushButton::clicked, this, &TFrm_Backup::Btn_StoreClick);
}

TFrm_Backup::~TFrm_Backup() = default;

void TFrm_Backup::M_Backup(TFrm_Data &data, MainFrame *frame, QWidget *parent)
{
    // The window lives on the stack for the modal loop only, so it is destroyed when exec returns,
    // and the global pointer turns null with it.
    TFrm_Backup window(data, frame, parent);
    Frm_Backup = &window;
    window.exec();
}

void TFrm_Backup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent runs each time the window is shown again after being hidden; the flag limits
    // FormShow to the first showing.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrm_Backup::done(int result)
{
    // Accepting, rejecting and closing all end in done, so the folder is saved whichever way the
    // window is left.
    FormClose();
    QDialog::done(result);
}

QString TFrm_Backup::proposedFolder() const
{
    // The preference goes: the folder saved last, if it still exists; then the drive saved by its
    // position in QDir::drives(); then the documents folder; then the home folder.
    IniFile &config = m_data.ConfigIni();
    const QString chosen = config.ReadString(Section, FolderKey, QString());
    if (!chosen.isEmpty() && QDir(chosen).exists())
        return chosen;
    const int drive = config.ReadInteger(Section, QStringLiteral("drive"), -1);
    const QFileInfoList drives = QDir::drives();
    // A saved position beyond the current drive list, as when fewer drives are attached now, falls
    // through to the documents folder.
    if (drive >= 0 && drive < drives.size())
        return drives.at(drive).absoluteFilePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

void TFrm_Backup::FormShow()
{
    setFolder(proposedFolder());
}

void TFrm_Backup::FormClose()
{
    IniFile &config = m_data.ConfigIni();
    // The drive is stored by its position in the drive list, -1 when no drive root starts the
    // folder.
    config.WriteInteger(Section, QStringLiteral("Drive"), driveOf(folder()));
    config.WriteString(Section, FolderKey, folder());
}

QString TFrm_Backup::folder() const
{
    // The edit holds native separators, which are turned back into '/' for Qt; an empty edit stays
    // empty instead of becoming a path.
    return m_ui->Edit_Folder->text().isEmpty() ? QString() : QDir::fromNativeSeparators(m_ui->Edit_Folder->text());
}

void TFrm_Backup::setFolder(const QString &path)
{
    const QModelIndex index = m_folders->index(QDir(path).absolutePath());
    // A path the model cannot index gives an invalid index, and the current choice is left as it
    // is.
    if (!index.isValid())
        return;
    m_ui->DirectoryListBox1->setCurrentIndex(index);
    m_ui->DirectoryListBox1->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Called directly as well as through currentChanged, because setting an index that is already
    // current emits no signal.
    folderChosen(index);
}

void TFrm_Backup::bringFolderIntoView()
{
    const QModelIndex current = m_ui->DirectoryListBox1->currentIndex();
    // The view only follows the current folder while m_followProposed holds.
    if (m_followProposed && current.isValid())
        m_ui->DirectoryListBox1->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

void TFrm_Backup::folderChosen(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString path = m_folders->filePath(index);
    m_ui->Edit_Folder->setText(native(path));
    // setRootPath makes the file model read that folder and returns its index, which becomes the
    // list's root.
    m_ui->FileListBox1->setRootIndex(m_files->setRootPath(path));
}

QString TFrm_Backup::selectedFile() const
{
    const QModelIndexList selected = m_ui->FileListBox1->selectionModel()->selectedIndexes();
    // Only the first selected index is used, and a folder there yields empty, as no folder is a
    // backup file.
    if (selected.isEmpty() || m_files->isDir(selected.first()))
        return QString();
    return m_files->filePath(selected.first());
}

void TFrm_Backup::Btn_BackClick()
{
    DatabaseBackup backup(m_data.connection());
    QString target;
    QString reason;
    bool written;
    {
        // The progress window lives in this block only, so it is gone before the result's message
        // box appears.
        ProgressWindow progress(this, Title);
        backup.setProgress(progress.callback());
        written = backup.backupInto(folder(), &target, &reason);
    }
    if (written)
        MessageBoxes::box(QStringLiteral("备份成功,文件备份在:") + native(target), QStringLiteral("成功"),
                          QMessageBox::Information);
    else
        MessageBoxes::box(QStringLiteral("备份失败!\n") + reason, QStringLiteral("警告"), QMessageBox::Information);
}

void TFrm_Backup::Btn_StoreClick()
{
    const QString file = selectedFile();
    if (file.isEmpty()) {
        MessageBoxes::plain(QStringLiteral("请选择一个恢复的数据库"));
        return;
    }
    DatabaseRestore restore(m_data);
    bool windowsClosed = false;
    // The restore calls this just before it replaces the data; windowsClosed records whether
    // windows were closed, which decides below whether the main window is refreshed.
    restore.setBeforeReplace([this, &windowsClosed] {
        if (m_frame) {
            m_frame->closeChildWindows();
            windowsClosed = true;
        }
    });
    QString reason;
    bool examined;
    {
        ProgressWindow progress(this, Title);
        restore.setProgress(progress.callback());
        examined = restore.examine(file, &reason);
    }
    // A file that fails examination stops here, before the confirmation question is asked.
    if (!examined) {
        MessageBoxes::box(QStringLiteral("数据恢复失败!\n") + reason, QStringLiteral("警告"), QMessageBox::Information);
        return;
    }
    // No is the default button, so pressing Enter does not start the restore.
    if (MessageBoxes::dialog(MessageBoxes::DialogType::Confirmation, restore.question(),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    bool restored;
    {
        ProgressWindow progress(this, Title);
        restore.setProgress(progress.callback());
        restored = restore.restoreFrom(file, &reason);
    }
    // The main window shows the database in use again, as after a login: its title and the
    // customer browser read anew.
    if (windowsClosed && m_data.database().isOpen()) {
        // The closed windows go first: on their way out they clear what the new ones show.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The title and the customer command rebuild what the closed windows showed, reading from
        // the database as it now is.
        m_frame->LoadTitle();
        m_frame->command(QStringLiteral("Cust_CustContact"))->trigger();
    }
    if (restored)
        MessageBoxes::box(QStringLiteral("数据恢复成功!"), QStringLiteral("警告"), QMessageBox::Information);
    else
        MessageBoxes::box(QStringLiteral("数据恢复失败!\n") + reason, QStringLiteral("警告"), QMessageBox::Information);
}
