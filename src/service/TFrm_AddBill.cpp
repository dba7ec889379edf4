/*
 * Runs the complaint dialog. The static commands open it modally (runModal gets Qry_Cust to add
 * and Qry_Bill to edit) or delete the current complaint after a confirmation. On the first show
 * the form either clears its fields for a new complaint or loads the current row of Qry_Bill, and
 * recordMoved reloads that row whenever it changes. The OK button checks level and receiver, then
 * writes through ComplaintStore, stamping the operator's name. After an add the fields clear for
 * the next complaint, and after an edit the dialog closes.
 */
#include "TFrm_AddBill.h"
#include "ui_TFrm_AddBill.h"

#include "CellText.h"
#include "ComplaintStore.h"
#include "DataSet.h"
#include "MessageBoxes.h"
#include "Session.h"
#include "TFrm_Data.h"

#include <QDateTime>
#include <QLineEdit>
#include <QShowEvent>

// Tracks the open dialog and turns null by itself once the dialog is destroyed, as a QPointer
// does.
QPointer<TFrm_AddBill> Frm_AddBill;

namespace {
const QString LevelList = QStringLiteral("Dict_tslevel");
const QString InstallerList = QStringLiteral("Dict_people");
// T_Bill's level and people columns are both 50 characters wide, so the line edits stop typing
// there.
constexpr int TextLength = 50;

// Drops the milliseconds so the time shown and stored is in whole seconds; for example,
// 10:15:30.250 becomes 10:15:30.
QTime toTheSecond(const QTime &time)
{
    return QTime(time.hour(), time.minute(), time.second());
}
} // namespace

// Each combo is filled from its reference list, and its speed button is tied to the same list.
// setUpForm attaches the navigator to Qry_Bill, the complaints this dialog browses.
TFrm_AddBill::TFrm_AddBill(TFrm_Data &data, Session &session, Mode mode, QWidget *parent)
    : RecordEditor(data, mode, parent), m_ui(std::make_unique<Ui::TFrm_AddBill>()), m_session(session)
{
    m_ui->setupUi(this);
    m_ui->Combo_level->setList(data, LevelList);
    m_ui->Combo_people->setList(data, InstallerList);
    m_ui->Combo_level->lineEdit()->setMaxLength(TextLength);
    m_ui->Combo_people->lineEdit()->setMaxLength(TextLength);
    connectListButton(m_ui->SpeedButton3, LevelList);
    connectListButton(m_ui->SpeedButton1, InstallerList);
    setUpForm(m_ui->DBNavigator1, data.Qry_Bill);
    connect(m_ui->Btn_OK, &QPushButton::clicked, this, &TFrm_AddBill::Btn_OKClick);
    connect(m_ui->Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

TFrm_AddBill::~TFrm_AddBill() = default;

void TFrm_AddBill::AddBill(TFrm_Data &data, Session &session, QWidget *parent)
{
    runModal(Frm_AddBill, data.Qry_Cust, data, session, Mode::Add, parent);
}

void TFrm_AddBill::EditBill(TFrm_Data &data, Session &session, QWidget *parent)
{
    runModal(Frm_AddBill, data.Qry_Bill, data, session, Mode::Edit, parent);
}

void TFrm_AddBill::DelBill(TFrm_Data &data)
{
    // Returns at once on an empty grid, so no one is asked to confirm deleting a row that isn't
    // there. The removal itself goes to deleteCurrentRecord as a callback that takes the row's
    // key.
    if (data.Qry_Bill->isEmpty())
        return;
    // The caption ends with a blank.
    if (MessageBoxes::box(QStringLiteral("你确定要删除这条投诉记录吗？"), QStringLiteral("警告 "), QMessageBox::Information,
                          QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        deleteCurrentRecord(data, data.Qry_Bill, [&data](const QVariant &key) { return ComplaintStore(data).remove(key); });
}

void TFrm_AddBill::showEvent(QShowEvent *event)
{
    RecordEditor::showEvent(event);
    // FormShow runs on the first show only; a later show leaves whatever the operator has typed in
    // place.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrm_AddBill::FormShow()
{
    setModeCaptions(m_ui->Btn_OK, QStringLiteral("添加投诉记录"), QStringLiteral("编辑投诉记录"),
                    QStringLiteral("新增&A"), QStringLiteral("保存&S"));
    showCustomer(m_ui->Label_Customer);
    if (isAdding())
        ClearComplaintFields();
    else
        LoadCurrentComplaint();
}

void TFrm_AddBill::recordMoved()
{
    // While adding, the complaint shown is a template for the new one.
    LoadCurrentComplaint();
}

// The date and time start at the present moment, to the second. markClean comes last so that the
// reset itself is not taken as an edit.
void TFrm_AddBill::ClearComplaintFields()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_ui->DateTimePicker1->setDate(now.date());
    m_ui->DateTimePicker2->setTime(toTheSecond(now.time()));
    for (QComboBox *combo : {m_ui->Combo_level, m_ui->Combo_people})
        combo->clearEditText();
    m_ui->Memo1->clear();
    m_ui->Memo2->clear();
    m_ui->Memo3->clear();
    markClean();
}

// A BillDate that is missing or does not parse shows the current time instead. Memo1 shows memo,
// Memo2 shows memo1 and Memo3 shows memo2, the same pairing that saveChanges writes back.
void TFrm_AddBill::LoadCurrentComplaint()
{
    const DataSet *complaints = m_data.Qry_Bill;
    QDateTime when = CellText::dateTime(complaints->value(QStringLiteral("BillDate")));
    if (!when.isValid())
        when = QDateTime::currentDateTime();
    m_ui->DateTimePicker1->setDate(when.date());
    m_ui->DateTimePicker2->setTime(toTheSecond(when.time()));
    m_ui->Combo_level->setEditText(complaints->value(QStringLiteral("level")).toString());
    m_ui->Combo_people->setEditText(complaints->value(QStringLiteral("people")).toString());
    m_ui->Memo1->setPlainText(complaints->value(QStringLiteral("memo")).toString());
    m_ui->Memo2->setPlainText(complaints->value(QStringLiteral("memo1")).toString());
    m_ui->Memo3->setPlainText(complaints->value(QStringLiteral("memo2")).toString());
    recordLoaded(complaints);
    markClean();
}

void TFrm_AddBill::Btn_OKClick()
{
    // saveChanges shows its own message on failure, so a false result only keeps the dialog open
    // with the focus it set.
    if (!saveChanges())
        return;
    if (isAdding())
        ClearComplaintFields();
    else
        accept();
}

bool TFrm_AddBill::saveChanges()
{
    // Neither text is trimmed: blanks are a level and a receiver.
    const QString level = m_ui->Combo_level->currentText();
    const QString receiver = m_ui->Combo_people->currentText();
    // The level is checked before the receiver, so when both are empty only the level message
    // appears.
    if (level.isEmpty()) {
        MessageBoxes::box(QStringLiteral("级别不能为空"), QStringLiteral("提醒"), QMessageBox::Information);
        m_ui->Combo_level->setFocus();
        return false;
    }
    if (receiver.isEmpty()) {
        MessageBoxes::box(QStringLiteral("接受人不能为空"), QStringLiteral("警告"), QMessageBox::Information);
        m_ui->Combo_people->setFocus();
        return false;
    }
    // Written as the text of the local time: a date-time value would reach PostgreSQL in
    // UTC and be stored shifted by the server's time zone.
    const QDateTime when(m_ui->DateTimePicker1->date(), toTheSecond(m_ui->DateTimePicker2->time()));
    // A picked day with 09:05:07 is stored as "yyyy-MM-dd 09:05:07"; hh without AM/PM is the
    // 24-hour clock.
    const Fields fields = {
        {QStringLiteral("level"), level},
        {QStringLiteral("people"), receiver},
        {QStringLiteral("memo1"), m_ui->Memo2->toPlainText()},
        {QStringLiteral("memo2"), m_ui->Memo3->toPlainText()},
        {QStringLiteral("memo"), m_ui->Memo1->toPlainText()},
        {QStringLiteral("BillDate"), when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
        {QStringLiteral("F_User"), m_session.OperatorName()},
    };
    ComplaintStore store(m_data);
    // Adding ties the complaint to the current customer's key. Editing also passes the key and
    // version the row was loaded with, so the store writes only if the row is unchanged since.
    // showSaved reports the result on Qry_Bill.
    return showSaved(m_data.Qry_Bill, isAdding() ? store.add(customerKey(), fields)
                                                 : store.edit(loadedKey(), loadedVersion(), customerKey(), fields));
}
