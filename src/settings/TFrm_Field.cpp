/*
 * Lets the operator choose which columns of a named configuration are shown, by moving captions
 * between a hidden list (SrcList, rows with Show 0) and a shown list (DstList, Show 1). On first
 * show both lists are read from T_FieldShow in their stored order. The arrow buttons and double
 * clicks move items, and updateButtons keeps each arrow enabled only while its source list has
 * items. OK passes both caption lists to ColumnSettings in one call and closes the dialog only
 * when that call succeeds. installColumnChooser sends ColumnChooser requests either to this modal
 * dialog or to TFrm_FieldShow.
 */
#include "TFrm_Field.h"
#include "ui_TFrm_Field.h"

#include "ColumnChooser.h"
#include "ColumnSettings.h"
#include "MessageBoxes.h"
#include "PriceColumns.h"
#include "TFrm_Data.h"
#include "TFrm_FieldShow.h"

#include <QShowEvent>

QPointer<TFrm_Field> Frm_Field;

QString TFrm_Field::storedText()
{
    return QStringLiteral("修改完成！");
}

// Shown together with the database error when the save fails.
QString TFrm_Field::refusedText()
{
    return QStringLiteral("列的显示没有保存，仍是原来的设置。");
}

TFrm_Field::TFrm_Field(TFrm_Data &data, const QString &configName, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFrm_Field>()), m_data(data), m_configName(configName)
{
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("选择显示的字段"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The size laid out in the form becomes fixed, so the operator cannot resize the dialog.
    setFixedSize(size());

    connect(m_ui->SP_right, &QPushButton::clicked, this, [this] { moveSelected(m_ui->SrcList, m_ui->DstList); });
    connect(m_ui->SP_left, &QPushButton::clicked, this, [this] { moveSelected(m_ui->DstList, m_ui->SrcList); });
    connect(m_ui->SrcList, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(m_ui->SrcList, m_ui->DstList); });
    connect(m_ui->DstList, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(m_ui->DstList, m_ui->SrcList); });
    connect(m_ui->SP_allright, &QPushButton::clicked, this, [this] { moveAll(m_ui->SrcList, m_ui->DstList); });
    connect(m_ui->SP_allleft, &QPushButton::clicked, this, [this] { moveAll(m_ui->DstList, m_ui->SrcList); });
    connect(m_ui->Btn_ok, &QPushButton::clicked, this, &TFrm_Field::Btn_okClick);
    connect(m_ui->Btn_exit, &QPushButton::clicked, this, &QDialog::reject);
}

TFrm_Field::~TFrm_Field() = default;

void TFrm_Field::ShowField(TFrm_Data &data, const QString &configName, QWidget *parent)
{
    // A second request while one dialog is open is ignored. The QPointer clears itself when the
    // stack window below is destroyed after exec returns, so later requests open again.
    if (Frm_Field)
        return;
    // The window lives on this stack frame, so exec must block until it closes; Frm_Field never
    // outlives it.
    TFrm_Field window(data, configName, parent);
    Frm_Field = &window;
    window.exec();
}

void TFrm_Field::installColumnChooser(TFrm_Data &data)
{
    // The lambda keeps a reference to data, so data must outlive every later opening of the
    // chooser. The StaysOpen variant goes to TFrm_FieldShow; every other variant opens this modal
    // dialog.
    ColumnChooser::setOpener([&data](QWidget *parent, const QString &configName, ColumnChooser::Variant variant) {
        if (variant == ColumnChooser::Variant::StaysOpen)
            TFrm_FieldShow::ShowField(data, configName, parent);
        else
            TFrm_Field::ShowField(data, configName, parent);
    });
}

void TFrm_Field::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Lists are filled only on the first show, so showing the dialog again keeps the operator's
    // unsaved moves.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrm_Field::FormShow()
{
    // The shown list is read only after the hidden one was. If the first query fails, both lists
    // stay empty and updateButtons disables all four arrows.
    if (fillList(m_ui->SrcList, 0))
        fillList(m_ui->DstList, 1);
    updateButtons();
}

bool TFrm_Field::fillList(QListWidget *list, int show)
{
    // Clearing first means a failed query leaves the list empty rather than holding stale
    // captions.
    list->clear();
    // Configuration names in any letter case: "bill" and "Bill" are one configuration.
    if (!m_data.RunQuery(m_data.Qry_Temp,
                         QStringLiteral("select Name from T_FieldShow where Show = :show and lower(TableName) = lower(:config)")
                             + PriceColumns::readableRows() + QStringLiteral(" order by ShowID, FieldShowID"),
                         {{QStringLiteral(":show"), show}, {QStringLiteral(":config"), m_configName}}))
        return false;
    // Qry_Temp is shared, so its rows are copied into the list at once. ShowID, then FieldShowID,
    // gives the stored column order.
    for (int row = 0; row < m_data.Qry_Temp->recordCount(); ++row)
        list->addItem(m_data.Qry_Temp->value(row, 0).toString());
    return true;
}

void TFrm_Field::updateButtons()
{
    // For example, with every column shown SrcList is empty, so the two right arrows are disabled
    // and only the left ones work.
    const bool hidden = m_ui->SrcList->count() > 0;
    const bool shown = m_ui->DstList->count() > 0;
    m_ui->SP_right->setEnabled(hidden);
    m_ui->SP_allright->setEnabled(hidden);
    m_ui->SP_left->setEnabled(shown);
    m_ui->SP_allleft->setEnabled(shown);
}

void TFrm_Field::moveSelected(QListWidget *from, QListWidget *to)
{
    const QList<QListWidgetItem *> selected = from->selectedItems();
    // Each item's row is looked up again as it is taken, so earlier removals cannot shift the
    // target. Items are appended to the end of the other list in the reverse of selectedItems'
    // order.
    for (auto it = selected.crbegin(); it != selected.crend(); ++it)
        to->addItem(from->takeItem(from->row(*it)));
    // The source keeps a current item after its selection has left it; an emptied list keeps none.
    if (from->count() > 0)
        from->setCurrentRow(0);
    updateButtons();
}

void TFrm_Field::moveAll(QListWidget *from, QListWidget *to)
{
    // Taking row 0 each time keeps the order. For example, moving [A, B] onto [C] gives [C, A, B].
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
    updateButtons();
}

void TFrm_Field::Btn_okClick()
{
    // The captions are collected in list order, and that order is what setShown stores.
    const auto captions = [](const QListWidget *list) {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    };
    // All or nothing: a failure leaves every column as it was.
    QSqlError error;
    // The hidden captions go first and the shown ones second. On failure the dialog stays open
    // with the operator's moves intact, so they can retry or cancel.
    if (!ColumnSettings(m_data).setShown(m_configName, captions(m_ui->SrcList), captions(m_ui->DstList), &error)) {
        m_data.reportError(refusedText(), error, windowTitle(), QMessageBox::Warning);
        return;
    }
    MessageBoxes::plain(storedText());
    stored();
}

void TFrm_Field::stored()
{
    accept();
}
