/*
 * Runs a customer import from a workbook. sss1Click reads the chosen sheet, finds its header row,
 * prefills the stored mapping and opens the dialog modally. On first show the dialog loads the
 * table's T_Import rows into Qry_Info: grid column 0 is read-only and column 1 picks a sheet
 * header. Each change to Qry_Info rebuilds a preview of the first rows. Starting applies and
 * remembers the mapping, then a zero-interval timer feeds a CustomerImport in batches; while that
 * runs the dialog refuses to close, and afterwards the failed rows can be saved as CSV.
 */
#include "TFrm_Import.h"
#include "ui_TFrm_Import.h"

#include "DataGrid.h"
#include "DataSet.h"
#include "FileDialogs.h"
#include "HelpWindow.h"
#include "GridColumns.h"
#include "ImportMapping.h"
#include "MessageBoxes.h"
#include "SheetCells.h"
#include "SheetWriter.h"
#include "TFrm_Data.h"
#include "TemporaryTarget.h"
#include "WorkbookReader.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QWindow>
#include <QStyledItemDelegate>

// A QPointer becomes null when its window is destroyed; sss1Click points it at a window on its own
// stack, so it is set only while that window's exec runs.
QPointer<TFrm_Import> Frm_Import;

namespace {

// The table name under which T_Import rows are read and remembered, and the only table
// Btn_StartClick goes on to import into.
const QString CustomerTable = QStringLiteral("custom");

// The database side of the mapping is not the operator's to change.
class ReadOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // With no editor returned, cells of this column cannot be edited from the grid.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override { return nullptr; }
};

// The sheet side: the headers of the sheet to pick from, or a header typed by hand.
class HeaderPickList : public QStyledItemDelegate
{
public:
    HeaderPickList(const QStringList &headers, QObject *parent) : QStyledItemDelegate(parent), m_headers(headers) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("PickList"));
        combo->setEditable(true);
        // Typed text is not added to the list but stays the combo's current text, so a header
        // typed by hand is still stored.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The empty first item is the choice of no header.
        combo->addItem(QString());
        combo->addItems(m_headers);
        // Every choice is stored at once, so starting the import never loses the last one.
        connect(combo, &QComboBox::currentTextChanged, this, [this, combo] {
            // The signal is emitted from a const method, hence the cast; the view answers
            // commitData by calling setModelData with this combo.
            emit const_cast<HeaderPickList *>(this)->commitData(combo);
        });
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // Blocking signals while the stored value is loaded keeps the lambda in createEditor from
        // committing it straight back.
        const QSignalBlocker blocker(combo);
        const QString header = index.data(Qt::EditRole).toString();
        // findText matches exactly and case-sensitively; a stored header not among the sheet's is
        // shown trimmed as typed text, so a stored single blank shows as an empty box.
        const int position = combo->findText(header);
        if (position >= 0)
            combo->setCurrentIndex(position);
        else
            combo->setEditText(header.trimmed());
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString header = ImportMapping::storedHeader(static_cast<QComboBox *>(editor)->currentText());
        // Only a real change is written, so reopening an editor and leaving it writes nothing back
        // to Qry_Info.
        if (header != index.data(Qt::EditRole).toString())
            model->setData(index, header);
    }

private:
    QStringList m_headers;
};

// Returns each non-blank header equal to an earlier one ignoring case, once, compared untrimmed.
// For {"Name", "Tel", "name", "NAME"}: "name" matches "Name" and is added; "NAME" matches too but
// is already found, so the result is {"name"}.
QStringList duplicates(const QStringList &headers)
{
    QStringList found;
    for (int i = 0; i < headers.size(); ++i) {
        if (headers[i].trimmed().isEmpty())
            continue;
        for (int j = 0; j < i; ++j) {
            if (headers[j].compare(headers[i], Qt::CaseInsensitive) == 0 && !found.contains(headers[i], Qt::CaseInsensitive)) {
                found << headers[i];
                break;
            }
        }
    }
    return found;
}

bool writeFailedRows(const QString &fileName, const QStringList &headers, const QList<QStringList> &rows, QString *error)
{
    TemporaryTarget target(fileName);
    // The CSV goes to target.path(); replaceTarget runs only after every write step succeeded.
    if (!target.create(error))
        return false;
    std::unique_ptr<SheetWriter> writer = SheetWriter::create(SheetWriter::Format::Csv);
    // Chaining on ok means no further row is written after the first failed step, and the writer's
    // error string is what gets reported.
    bool ok = writer->begin(target.path(), {}) && writer->writeTitles(headers);
    for (const QStringList &row : rows) {
        QVector<ExportCell> cells;
        for (const QString &text : row)
            cells << ExportCell::ofText(text);
        ok = ok && writer->writeRow(cells);
    }
    ok = ok && writer->finish();
    if (!ok) {
        *error = writer->errorString();
        return false;
    }
    return target.replaceTarget(error);
}

// The failed rows are offered beside the workbook they came from, a folder that exists.
QString failedRowsFolder(const QString &workbook)
{
    const QFileInfo file(workbook);
    // An empty workbook name or a folder that no longer exists falls back to the dialogs' default
    // directory.
    return !workbook.isEmpty() && file.absoluteDir().exists() ? file.absolutePath() : FileDialogs::defaultDirectory();
}

} // namespace

TFrm_Import::TFrm_Import(TFrm_Data &data, const SheetCells &sheet, CustomerImport::NameSpelling spelling, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFrm_Import>()), m_data(data), m_sheet(sheet), m_spelling(spelling),
      Qry_Info(new DataSet(QStringLiteral("Qry_Info"), &data.connection(), this))
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(446, 369);
    setSizeGripEnabled(true);
    // Edits to Qry_Info stay pending for T_Import, keyed by ImportID, until Btn_StartClick applies
    // them.
    Qry_Info->setPendingChanges(QStringLiteral("T_Import"), QStringLiteral("ImportID"));
    DataGrid *grid = m_ui->DBGridEh1;
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Moving to a cell or typing in it opens the pick list at once.
    grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    // A zero interval runs each batch when the event loop is free, so the dialog and its progress
    // bar keep responding between batches.
    m_batches.setInterval(0);
    connect(&m_batches, &QTimer::timeout, this, &TFrm_Import::importBatch);
    connect(m_ui->Btn_Start, &QPushButton::clicked, this, &TFrm_Import::Btn_StartClick);
    connect(m_ui->Btn_Exit, &QPushButton::clicked, this, &TFrm_Import::reject);
    connect(m_ui->Btn_Help, &QPushButton::clicked, this, &TFrm_Import::Btn_HelpClick);
    connect(m_ui->Btn_Failed, &QPushButton::clicked, this, &TFrm_Import::Btn_FailedClick);
    // Every change of the mapping shows at once in the preview.
    connect(Qry_Info, &QAbstractItemModel::dataChanged, this, &TFrm_Import::showPreview);
}

// Must come before the window is shown: FormShow and headers() both read m_options.headerRow.
void TFrm_Import::setSource(const QString &fileName, const CustomerImport::Options &options)
{
    m_fileName = fileName;
    m_options = options;
}

QStringList TFrm_Import::headers() const
{
    // headerRow is a zero-based row index of the sheet.
    return m_sheet.row(m_options.headerRow);
}

TFrm_Import::~TFrm_Import() = default;

void TFrm_Import::sss1Click(TFrm_Data &data, CustomerImport::NameSpelling spelling, const QString &owner, QWidget *parent)
{
    const FileDialogs::Answer answer = FileDialogs::open(
        parent, QStringLiteral("Excel文件导入到数据库"), data.programDir(),
        {QStringLiteral("Excel文件 (*.xls *.xlsx)"), QStringLiteral("所有支持的工作簿 (*.xls *.xlsx *.ods *.csv)"),
         QStringLiteral("Excel 97-2003 工作簿 (*.xls)"), QStringLiteral("Excel 工作簿 (*.xlsx)"),
         QStringLiteral("OpenDocument 电子表格 (*.ods)"), QStringLiteral("CSV 文件 (*.csv)"), QStringLiteral("所有文件 (*)")});
    if (answer.fileName.isEmpty())
        return;
    SheetCells sheet;
    QString error;
    // The wait cursor is restored before any message about the read can appear.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool read = WorkbookReader::read(answer.fileName, sheet, &error);
    QApplication::restoreOverrideCursor();
    if (!read) {
        MessageBoxes::box(error, QStringLiteral("提示"), QMessageBox::Warning);
        return;
    }
    if (sheet.rowCount() == 0) {
        MessageBoxes::box(QStringLiteral("工作表中没有数据，没有可以导入的内容。"), QStringLiteral("提示"), QMessageBox::Warning);
        return;
    }
    const int headerRow = ImportMapping::headerRow(data, CustomerTable, sheet);
    const QStringList headers = sheet.row(headerRow);
    const QStringList repeated = duplicates(headers);
    // Repeated headers only inform the operator; the import still goes ahead.
    if (!repeated.isEmpty())
        MessageBoxes::box(QStringLiteral("工作表第%1行有重复的列标题：%2。\n导入时只用同名列中的第一列。")
                              .arg(headerRow == 0 ? QStringLiteral("一") : QString::number(headerRow + 1), repeated.join(QStringLiteral("、"))),
                          QStringLiteral("提示"), QMessageBox::Information);
    // If the mapping cannot be filled, the window is not opened.
    if (!ImportMapping::prefill(data, CustomerTable, headers))
        return;
    TFrm_Import window(data, sheet, spelling, parent);
    window.setImportTable(CustomerTable);
    window.setSource(answer.fileName, {headerRow, owner});
    Frm_Import = &window;
    // exec blocks until the dialog closes; window and sheet live on this stack frame for that
    // time.
    window.exec();
}

void TFrm_Import::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent comes on every showing; m_shown limits FormShow to the first one.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrm_Import::FormShow()
{
    setWindowTitle(QStringLiteral("字段映射"));
    // With headerRow 0 and dataEnd 6 this counts 5 records; a negative result shows as 0.
    const int records = CustomerImport::dataEnd(m_sheet, m_options.headerRow) - m_options.headerRow - 1;
    m_ui->Label1->setText(QStringLiteral("Excel中共有 %1 条记录").arg(qMax(0, records)));
    // The mapping rows must be loaded before BuildGridColumns and the delegates, which attach by
    // column position.
    m_data.RunQuery(Qry_Info,
                    QStringLiteral("select ImportID, S_Field, FieldName, F_Field from T_Import where tablename = :table order by ImportID"),
                    {{QStringLiteral(":table"), ImportTable}});
    DataGrid *grid = m_ui->DBGridEh1;
    GridColumns::BuildGridColumns(m_data, grid, Qry_Info, QStringLiteral("import"));
    grid->setItemDelegateForColumn(0, new ReadOnlyDelegate(grid));
    grid->setItemDelegateForColumn(1, new HeaderPickList(headers(), grid));
    grid->horizontalHeader()->setStretchLastSection(true);
    showPreview();
    // fitRows needs the rows just loaded, since it measures the grid's vertical header.
    fitRows();
}

void TFrm_Import::showPreview()
{
    // The probe works from Qry_Info's pending rows, so the preview follows edits before they are
    // applied.
    const CustomerImport probe(m_data.database(), m_data.dialect(), m_sheet, ImportMapping::pairs(*Qry_Info), m_spelling, m_options);
    QTableWidget *preview = m_ui->Grid_Preview;
    const QStringList titles = QStringList{QStringLiteral("行号")} + probe.previewTitles();
    const QList<CustomerImport::PreviewRow> rows = probe.preview(PreviewRows);
    preview->clear();
    // Spans of the previous preview would otherwise stay on rows that now hold other data.
    preview->clearSpans();
    preview->setColumnCount(titles.size());
    preview->setHorizontalHeaderLabels(titles);
    preview->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        preview->setItem(r, 0, new QTableWidgetItem(QString::number(rows[r].sheetRow)));
        if (!rows[r].reason.isEmpty()) {
            // A row that would fail shows why, across its cells.
            auto *item = new QTableWidgetItem(rows[r].reason);
            item->setForeground(Qt::red);
            preview->setItem(r, 1, item);
            // With only the row number and one more column, a span over that single column is not
            // set.
            if (titles.size() > 2)
                preview->setSpan(r, 1, 1, titles.size() - 1);
            continue;
        }
        for (int c = 0; c < rows[r].texts.size(); ++c)
            preview->setItem(r, c + 1, new QTableWidgetItem(rows[r].texts[c]));
    }
}

void TFrm_Import::fitRows()
{
    DataGrid *grid = m_ui->DBGridEh1;
    // The height the grid needs to show every row: total row height, plus the column header, plus
    // both frame edges.
    const int wanted = grid->verticalHeader()->length() + grid->horizontalHeader()->height() + 2 * grid->frameWidth();
    const QRect screen = (windowHandle() && windowHandle()->screen() ? windowHandle()->screen() : QGuiApplication::primaryScreen())
                             ->availableGeometry();
    // The dialog grows by the grid's shortfall, capped at 90% of the available screen height. For
    // example, a 369-high dialog whose grid is 200 but needs 320 becomes 489; a 1000-high screen
    // would cap it at 900.
    const int height = qMin(screen.height() * 9 / 10, this->height() + qMax(0, wanted - grid->height()));
    resize(width(), qMax(height, minimumHeight()));
}

void TFrm_Import::Btn_StartClick()
{
    // An existing m_import means an import already started; only one runs per opening.
    if (m_import)
        return;
    // The choice being edited is stored with the others.
    m_ui->DBGridEh1->setCurrentIndex(QModelIndex());
    if (!Qry_Info->applyUpdates()) {
        MessageBoxes::error(Qry_Info->lastError().text());
        return;
    }
    // The operator's pairing comes back the next time these headers are imported.
    ImportMapping::remember(m_data, ImportTable, headers());
    // The pairs are read back from T_Import after the apply, not from the grid.
    const QList<CustomerImport::Pair> pairs = ImportMapping::activePairs(m_data, ImportTable);
    if (ImportTable.compare(CustomerTable, Qt::CaseInsensitive) != 0)
        return;
    m_ui->Btn_Start->setEnabled(false);
    m_ui->Btn_Exit->setEnabled(false);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_import = std::make_unique<CustomerImport>(m_data.database(), m_data.dialect(), m_sheet, pairs, m_spelling, m_options);
    // A maximum of at least 1 keeps the bar from turning into a busy indicator when there are no
    // rows.
    m_ui->ProgressBar1->setRange(0, qMax(1, m_import->rowCount()));
    m_ui->ProgressBar1->setValue(0);
    m_batches.start();
}

void TFrm_Import::importBatch()
{
    // Each timer tick imports up to BatchRows rows.
    m_import->importRows(CustomerImport::BatchRows);
    m_ui->ProgressBar1->setValue(m_import->rowsDone());
    if (m_import->atEnd())
        finishImport();
}

void TFrm_Import::finishImport()
{
    // Stopping the timer first prevents another tick from reaching importBatch after the end;
    // m_finished lets running() turn false, so the dialog may close.
    m_batches.stop();
    m_finished = true;
    m_ui->ProgressBar1->setValue(m_ui->ProgressBar1->maximum());
    QApplication::restoreOverrideCursor();
    m_ui->Btn_Exit->setEnabled(true);
    m_ui->Btn_Failed->setEnabled(m_import->failed() > 0);
    // The customer list shows the new customers.
    if (m_data.Qry_Cust->isOpen())
        m_data.Qry_Cust->reopen();
    MessageBoxes::dialog(MessageBoxes::DialogType::Confirmation,
                         QStringLiteral("导入数据完成,导入成功 %1 条,导入失败 %2 条").arg(m_import->succeeded()).arg(m_import->failed()),
                         QMessageBox::Ok);
    emit importFinished();
}

void TFrm_Import::Btn_HelpClick()
{
    HelpWindow::showPage(m_data.programDir(), QStringLiteral("import.html"), this);
}

void TFrm_Import::Btn_FailedClick()
{
    if (!m_import || m_import->failed() == 0)
        return;
    const FileDialogs::Answer answer = FileDialogs::save(
        this, QStringLiteral("保存失败记录"), failedRowsFolder(m_fileName),
        QStringLiteral("导入失败记录.csv"), {QStringLiteral("CSV 文件 (*.csv)")});
    QString fileName = answer.fileName.trimmed();
    if (fileName.isEmpty())
        return;
    // "fails" becomes "fails.csv"; "A.CSV" is kept as is.
    if (!fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".csv");
    const QStringList titles = QStringList{QStringLiteral("行号"), QStringLiteral("原因")} + headers();
    QList<QStringList> rows;
    for (const CustomerImport::Failure &failure : m_import->failures())
        rows << (QStringList{QString::number(failure.sheetRow), failure.reason} + m_sheet.row(failure.sheetRow - 1));
    QString error;
    if (!writeFailedRows(fileName, titles, rows, &error))
        MessageBoxes::error(QStringLiteral("不能写入文件 %1:\n%2").arg(QDir::toNativeSeparators(fileName), error));
}

void TFrm_Import::reject()
{
    // An import under way finishes its rows first.
    if (!running())
        QDialog::reject();
}

void TFrm_Import::closeEvent(QCloseEvent *event)
{
    // The title-bar close is ignored for as long as reject() ignores Escape and the exit button.
    if (running())
        event->ignore();
    else
        QDialog::closeEvent(event);
}
