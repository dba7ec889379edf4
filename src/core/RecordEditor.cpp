/*
 * Gives every record editor dialog its shared behaviour. It keeps a snapshot of what the controls
 * hold, so that unsaved typing can be told apart. It asks before the navigator or a close drops
 * that typing. It keeps the key and row version of the loaded record for the store's write. It
 * turns a store's WriteResult into a message or a refreshed row. Subclasses build their controls,
 * call setUpForm, fill the controls, then call recordLoaded and markClean. saveChanges and
 * recordMoved are theirs to supply.
 */
#include "RecordEditor.h"

#include "DataSet.h"
#include "EnterMovesFocus.h"
#include "MessageBoxes.h"
#include "MultiSelectComboBox.h"
#include "RecordNavigator.h"
#include "ReferenceLists.h"
#include "TFrm_Data.h"
#include "TableDefinitions.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace {
const QString RefusalCaption = QStringLiteral("提醒");
} // namespace

RecordEditor::RecordEditor(TFrm_Data &data, Mode mode, QWidget *parent)
    : QDialog(parent), m_data(data), m_mode(mode)
{
    // Only a title bar and a close box, with no minimize or maximize; the close box goes through
    // reject().
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

QString RecordEditor::changedElsewhereText()
{
    return QStringLiteral("这条记录在打开之后已被其他工作站修改，本次修改没有保存。\n请关闭窗口，重新打开这条记录后再修改。");
}

QString RecordEditor::deletedElsewhereText()
{
    return QStringLiteral("这条记录已被其他工作站删除，本次修改没有保存。");
}

QString RecordEditor::customerGoneText()
{
    return QStringLiteral("该用户已被其他工作站删除，记录没有保存。");
}

void RecordEditor::setUpForm(RecordNavigator *navigator, DataSet *records)
{
    EnterMovesFocus::install(this);
    if (navigator) {
        navigator->setModel(records);
        // Before a move, typing not yet saved is offered for saving or dropping, or the move can
        // be cancelled.
        navigator->setMoveGuard([this] { return mayLeaveRecord(); });
        connect(navigator, &RecordNavigator::moved, this, &RecordEditor::recordMoved);
    }
}

void RecordEditor::connectListButton(QAbstractButton *button, const QString &table)
{
    // Tab passes over the button, and a click leaves focus in the field being typed in.
    button->setFocusPolicy(Qt::NoFocus);
    // table is captured by value, as the lambda runs long after this call returns.
    connect(button, &QAbstractButton::clicked, this, [this, table] { ReferenceLists::openEditor(this, table); });
}

void RecordEditor::showCustomer(QLabel *label)
{
    const DataSet *customer = m_data.Qry_Cust;
    label->setText(QStringLiteral("用户: %1  %2").arg(customer->value(QStringLiteral("CustCode")).toString(),
                                                       customer->value(QStringLiteral("Company")).toString()));
}

void RecordEditor::setModeCaptions(QAbstractButton *okButton, const QString &addTitle, const QString &editTitle,
                                   const QString &addOk, const QString &editOk)
{
    setWindowTitle(isAdding() ? addTitle : editTitle);
    okButton->setText(isAdding() ? addOk : editOk);
}

void RecordEditor::recordLoaded(const DataSet *records)
{
    // Kept for the store, which compares them at save to find a record changed or deleted
    // elsewhere.
    m_loadedKey = records->key(records->currentRow());
    m_loadedVersion = records->value(QString::fromLatin1(RowVersionColumn));
}

void RecordEditor::recordLoaded(const QVariant &key, const QVariant &version)
{
    m_loadedKey = key;
    m_loadedVersion = version;
}

bool RecordEditor::fitsColumns(const QString &table, const QVariantMap &values)
{
    Fields fields;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        fields.append({it.key(), it.value()});
    return fitsColumns(table, fields);
}

bool RecordEditor::currentRecordExists(const DataSet *records)
{
    if (!records->isRowGone(records->currentRow()))
        return true;
    MessageBoxes::box(QStringLiteral("这条记录已被其他工作站删除。"), RefusalCaption, QMessageBox::Information);
    return false;
}

void RecordEditor::showRefusal(const QString &text)
{
    MessageBoxes::box(text, RefusalCaption, QMessageBox::Information, QMessageBox::Ok);
}

QString RecordEditor::tooLongText(const WriteResult &result)
{
    return QStringLiteral("“%1”最多只能有 %2 个字符，现在有 %3 个。").arg(result.field).arg(result.size).arg(result.length);
}

bool RecordEditor::fitsColumns(const QString &table, const Fields &fields)
{
    const WriteResult result = WriteResult::checkLengths(table, fields);
    if (result.done())
        return true;
    showRefusal(tooLongText(result));
    return false;
}

QVariant RecordEditor::customerKey() const
{
    return m_data.Qry_Cust->key(m_data.Qry_Cust->currentRow());
}

bool RecordEditor::showSaved(DataSet *records, const WriteResult &result)
{
    switch (result.outcome) {
    case WriteResult::Outcome::Done:
        break;
    case WriteResult::Outcome::TooLong:
        showRefusal(tooLongText(result));
        return false;
    case WriteResult::Outcome::ChangedElsewhere:
        showRefusal(changedElsewhereText());
        return false;
    case WriteResult::Outcome::DeletedElsewhere:
        showRefusal(deletedElsewhereText());
        return false;
    case WriteResult::Outcome::CustomerGone:
        showRefusal(customerGoneText());
        return false;
    case WriteResult::Outcome::Duplicate:
    case WriteResult::Outcome::Failed:
        m_data.reportError(QStringLiteral("保存数据失败!"), result.error, RefusalCaption);
        return false;
    }
    // Locating runs only when the refresh found the row; a closed data set is left alone.
    if (records->isOpen() && records->refreshRecord(result.key))
        records->locateKey(result.key);
    // The record as written is what the next save of this dialog writes over.
    if (!isAdding() && records->key(records->currentRow()) == result.key)
        recordLoaded(records);
    return true;
}

bool RecordEditor::deleteCurrentRecord(TFrm_Data &data, DataSet *records,
                                       const std::function<WriteResult(const QVariant &key)> &remove)
{
    const int row = records->currentRow();
    if (row < 0)
        return false;
    // The key is read before remove runs, while the row still holds it.
    const WriteResult result = remove(records->key(row));
    // A record another workstation deleted first is gone as asked.
    if (!result.done() && result.outcome != WriteResult::Outcome::DeletedElsewhere) {
        data.reportError(QStringLiteral("删除记录失败!"), result.error, RefusalCaption);
        return false;
    }
    if (records->reopen())
        records->setCurrentRow(qMin(row, records->recordCount() - 1));
    return true;
}

QString RecordEditor::discardQuestion()
{
    return QStringLiteral("放弃未保存的修改吗?");
}

QString RecordEditor::leaveQuestion()
{
    return QStringLiteral("当前记录有未保存的修改，是否保存?");
}

bool RecordEditor::mayLeaveRecord()
{
    if (!hasUnsavedChanges())
        return true;
    switch (MessageBoxes::dialog(MessageBoxes::DialogType::Confirmation, leaveQuestion(),
                                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save)) {
    case QMessageBox::Save:
        // The record is left only when the save succeeded; a refused save has shown its reason and
        // stays.
        return saveChanges();
    case QMessageBox::Discard:
        return true;
    // Cancel, or closing the question, stays on the record.
    default:
        return false;
    }
}

RecordEditor::FieldValues RecordEditor::fieldValues() const
{
    // Every control an operator types into or ticks.
    FieldValues values;
    // findChildren reaches controls nested at any depth, inside group boxes and tabs too.
    for (const QWidget *child : findChildren<QWidget *>()) {
        if (auto *edit = qobject_cast<const QLineEdit *>(child)) {
            // A combo box's or date box's own line edit is read through its owner.
            if (!edit->isReadOnly() && !qobject_cast<const QComboBox *>(edit->parentWidget())
                && !qobject_cast<const QAbstractSpinBox *>(edit->parentWidget()))
                values.insert(child, edit->text());
        } else if (auto *multi = qobject_cast<const MultiSelectComboBox *>(child)) {
            values.insert(child, multi->text());
        } else if (auto *combo = qobject_cast<const QComboBox *>(child)) {
            values.insert(child, combo->currentText());
        } else if (auto *box = qobject_cast<const QAbstractSpinBox *>(child)) {
            values.insert(child, box->text());
        } else if (auto *memo = qobject_cast<const QPlainTextEdit *>(child)) {
            values.insert(child, memo->toPlainText());
        } else if (auto *text = qobject_cast<const QTextEdit *>(child)) {
            values.insert(child, text->toPlainText());
        } else if (qobject_cast<const QCheckBox *>(child) || qobject_cast<const QRadioButton *>(child)) {
            // A tick is kept as "1", no tick as "0".
            values.insert(child, QString::number(static_cast<const QAbstractButton *>(child)->isChecked()));
        }
    }
    return values;
}

void RecordEditor::markClean()
{
    m_cleanValues = fieldValues();
}

bool RecordEditor::hasUnsavedChanges() const
{
    // A control added or removed since markClean also counts as a change, as the keys then differ.
    return fieldValues() != m_cleanValues;
}

void RecordEditor::reject()
{
    // No is the default, so Enter on the question keeps the dialog open.
    if (hasUnsavedChanges()
        && MessageBoxes::dialog(MessageBoxes::DialogType::Confirmation, discardQuestion(),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    QDialog::reject();
}
