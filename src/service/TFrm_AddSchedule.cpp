/*
 * Runs the repair-order dialog. When adding, the form clears, takes the next order number for the
 * report day from OrderStore and locks the navigator. When editing, it loads and follows the
 * current row of Qry_Schedule. Saving validates type, service type and fee, builds the field list,
 * and appends reminder fields only where the operator changed them. It then adds or edits through
 * OrderStore. An add may be stored under a different number than the one shown, and the operator
 * is told when this happens. The part-name combo is filled lazily from the goods of the customer's
 * installation order.
 */
#include "TFrm_AddSchedule.h"
#include "ui_TFrm_AddSchedule.h"

#include "CellText.h"
#include "DataSet.h"
#include "MessageBoxes.h"
#include "NumberEdit.h"
#include "OrderStore.h"
#include "PriceColumns.h"
#include "Session.h"
#include "TFrm_Data.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QShowEvent>
#include <QSignalBlocker>

QPointer<TFrm_AddSchedule> Frm_AddSchedule;

namespace {
// The message shown when the fee field holds something that is not a number.
const QString FeeNotNumberText = QStringLiteral("服务费用必须是数字！");
constexpr int TextLength = 50;
// The reminder date picker's lowest date stands for "no date".
const QDate NoReminderDate(1900, 1, 1);
// Clears both the selected item and the typed text, so nothing from the previous order stays in
// the combo.
void clearCombo(QComboBox *combo)
{
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

// Sets the busy cursor for one scope and restores it on every way out, including fillUnitModels'
// early return on a failed query.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

TFrm_AddSchedule::TFrm_AddSchedule(TFrm_Data &data, Session &session, Mode mode, QWidget *parent)
    : RecordEditor(data, mode, parent), m_ui(std::make_unique<Ui::TFrm_AddSchedule>()), m_session(session)
{
    m_ui->setupUi(this);
    // The fee label and edit stay hidden unless PriceColumns says prices are shown.
    PriceColumns::hideUnlessShown({m_ui->Label8, m_ui->Edit_fee});
    m_ui->Combo_type->setList(data, QStringLiteral("Dict_modle"));
    m_ui->Combo_yuanyin->setList(data, QStringLiteral("Dict_yuanyin"));
    m_ui->Combo_engineer->setList(data, QStringLiteral("Dict_CustLevel"));
    m_ui->combo_depart->setList(data, QStringLiteral("Dict_leibie"));
    m_ui->edit_number->setList(data, QStringLiteral("Dict_lx"));
    // edit_price gets its items through this callback rather than from a reference list;
    // fillUnitModels rebuilds them from the customer's installation goods.
    m_ui->edit_price->setFill([this] { fillUnitModels(); });
    connectListButton(m_ui->SpeedButton1, QStringLiteral("Dict_modle"));
    connectListButton(m_ui->SpeedButton4, QStringLiteral("Dict_yuanyin"));
    connectListButton(m_ui->SpeedButton3, QStringLiteral("Dict_CustLevel"));
    // The columns are 50 characters wide.
    for (QComboBox *combo : findChildren<QComboBox *>())
        combo->lineEdit()->setMaxLength(TextLength);
    for (QLineEdit *edit : {m_ui->Edit_code, m_ui->edit_money})
        edit->setMaxLength(TextLength);
    // With NoReminderDate as the minimum, the picker shows 未设置 whenever it sits at that date, as a
    // QDateTimeEdit does with special-value text at its minimum.
    m_ui->DateTimePicker_Awoke->setMinimumDate(NoReminderDate);
    m_ui->DateTimePicker_Awoke->setSpecialValueText(QStringLiteral("未设置"));
    m_ui->DateTimePicker_Awoke->setEnabled(false);
    // toggled fires on setChecked as well, so loading or clearing a record also enables or
    // disables the picker. clicked, below, fires only on the operator's own tick.
    connect(m_ui->CheckBox_Awoke, &QCheckBox::toggled, m_ui->DateTimePicker_Awoke, &QWidget::setEnabled);
    // A reminder needs a day: ticking offers today until the operator picks another.
    connect(m_ui->CheckBox_Awoke, &QCheckBox::clicked, this, [this](bool on) {
        if (on && m_ui->DateTimePicker_Awoke->date() == NoReminderDate)
            m_ui->DateTimePicker_Awoke->setDate(QDate::currentDate());
    });

    setUpForm(m_ui->DBNavigator1, data.Qry_Schedule);
    connect(m_ui->Btn_OK, &QPushButton::clicked, this, &TFrm_AddSchedule::Btn_OKClick);
    connect(m_ui->Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

TFrm_AddSchedule::~TFrm_AddSchedule() = default;

void TFrm_AddSchedule::AddSchedule(TFrm_Data &data, Session &session, QWidget *parent)
{
    runModal(Frm_AddSchedule, data.Qry_Cust, data, session, Mode::Add, parent);
}

void TFrm_AddSchedule::EditSchedule(TFrm_Data &data, Session &session, QWidget *parent)
{
    runModal(Frm_AddSchedule, data.Qry_Schedule, data, session, Mode::Edit, parent);
}

void TFrm_AddSchedule::DelSchedule(TFrm_Data &data)
{
    if (data.Qry_Schedule->isEmpty())
        return;
    if (MessageBoxes::box(QStringLiteral("您确定要删除这条维修记录吗？"), QStringLiteral("警告"), QMessageBox::Information,
                          QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        deleteCurrentRecord(data, data.Qry_Schedule, [&data](const QVariant &key) { return OrderStore(data).remove(key); });
}

// An empty number means none could be had: the error is reported and the empty text is returned,
// so Edit_danhao shows nothing.
QString TFrm_AddSchedule::OrderNumberFor(TFrm_Data &data, const QDate &day)
{
    QSqlError error;
    const QString number = OrderStore(data).nextNumber(day, &error);
    if (number.isEmpty())
        reportNoNumber(data, error);
    return number;
}

void TFrm_AddSchedule::showEvent(QShowEvent *event)
{
    RecordEditor::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrm_AddSchedule::FormShow()
{
    setModeCaptions(m_ui->Btn_OK, QStringLiteral("添加维修记录"), QStringLiteral("编辑维修记录"));
    showCustomer(m_ui->Label_Customer);
    // The navigator is disabled while adding because recordMoved would load another order over the
    // new one and its number.
    if (isAdding()) {
        ClearOrderFields();
        NextOrderNumber();
        m_ui->DBNavigator1->setEnabled(false);
    } else {
        LoadCurrentOrder();
    }
}

void TFrm_AddSchedule::recordMoved()
{
    LoadCurrentOrder();
}

// Type starts with the customer's model; the other texts, the fee, the dates and the reminder are
// reset. Setting m_loadedAwoke and m_loadedAwokeDate clears any reminder left from an order loaded
// before.
void TFrm_AddSchedule::ClearOrderFields()
{
    m_ui->Combo_type->setEditText(m_data.Qry_Cust->value(QStringLiteral("model")).toString());
    for (QLineEdit *edit : {m_ui->Edit_code, m_ui->Edit_danhao, m_ui->edit_money})
        edit->clear();
    m_ui->Edit_fee->setValue(QVariant());
    const QList<QComboBox *> combos = {m_ui->Combo_yuanyin, m_ui->Combo_engineer, m_ui->edit_number, m_ui->edit_price,
                                       m_ui->combo_depart, m_ui->Combo_xz, m_ui->Combo_fw};
    for (QComboBox *combo : combos)
        clearCombo(combo);
    m_ui->Memo1->clear();
    m_ui->DateTimePicker1->setDate(QDate::currentDate());
    m_ui->DateTimePicker2->setDate(QDate::currentDate());
    m_loadedAwoke = false;
    m_loadedAwokeDate = QVariant();
    m_ui->CheckBox_Awoke->setChecked(false);
    m_ui->DateTimePicker_Awoke->setDate(NoReminderDate);
    // The completion state stays as chosen for the previous order.
    markClean();
}

// saveOrder hands m_numberDay to the store, so the number's day stays the one it was taken for
// even if the report date is changed afterwards.
void TFrm_AddSchedule::NextOrderNumber()
{
    // The report date is today at this moment; changing it later keeps the number.
    m_numberDay = m_ui->DateTimePicker1->date();
    m_ui->Edit_danhao->setText(OrderNumberFor(m_data, m_numberDay));
}

// The text lambda reads a column as a string, and dateOrToday replaces a missing or unparsable
// date with today. The fee goes to Edit_fee as the raw value, so a NULL fee shows as empty.
void TFrm_AddSchedule::LoadCurrentOrder()
{
    const DataSet *orders = m_data.Qry_Schedule;
    const auto text = [orders](const char *column) { return orders->value(QString::fromLatin1(column)).toString(); };
    const auto dateOrToday = [orders](const char *column) {
        const QDate date = CellText::dateTime(orders->value(QString::fromLatin1(column))).date();
        return date.isValid() ? date : QDate::currentDate();
    };
    m_ui->Edit_code->setText(text("code"));
    m_ui->Combo_type->setEditText(text("Type"));
    m_ui->Combo_yuanyin->setEditText(text("reason"));
    m_ui->Combo_engineer->setEditText(text("engineer"));
    m_ui->combo_depart->setEditText(text("depart"));
    m_ui->DateTimePicker1->setDate(dateOrToday("repairdate"));
    m_ui->DateTimePicker2->setDate(dateOrToday("finishdate"));
    m_ui->edit_number->setEditText(text("number"));
    m_ui->edit_price->setEditText(text("price"));
    m_ui->edit_money->setText(text("money"));
    m_ui->Edit_fee->setValue(orders->value(QStringLiteral("fee")));
    m_ui->Memo1->setPlainText(text("Memo"));
    m_ui->Edit_danhao->setText(text("danhao"));
    m_ui->Combo_fw->setEditText(text("Contact"));
    m_ui->Combo_xz->setEditText(text("Subject"));
    m_ui->ComboBox1->setEditText(text("zt"));
    // The reminder as stored: a flag without a date stays without one.
    m_loadedAwoke = orders->value(QStringLiteral("Awoke")).toBool();
    m_loadedAwokeDate = orders->value(QStringLiteral("AwokeDate"));
    const QDate reminderDay = CellText::dateTime(m_loadedAwokeDate).date();
    m_ui->CheckBox_Awoke->setChecked(m_loadedAwoke);
    m_ui->DateTimePicker_Awoke->setDate(reminderDay.isValid() ? reminderDay : NoReminderDate);
    recordLoaded(orders);
    markClean();
}

void TFrm_AddSchedule::fillUnitModels()
{
    // The goods of the customer's installation order.
    const QString batch = m_data.Qry_Cust->value(QStringLiteral("batch")).toString();
    QStringList names;
    if (!batch.trimmed().isEmpty()) {
        WaitCursor wait;
        if (!m_data.RunQuery(m_data.Qry_Str,
                             QStringLiteral("select GoodsName from T_BillDetail where batch = :batch order by BillDetailID"),
                             {{QStringLiteral(":batch"), batch}}))
            return;
        for (int row = 0; row < m_data.Qry_Str->recordCount(); ++row)
            names << m_data.Qry_Str->value(row, QStringLiteral("GoodsName")).toString().trimmed();
    }
    QComboBox *combo = m_ui->edit_price;
    const QString text = combo->currentText();
    // Signals are blocked while the items are replaced. The typed text is then put back, with the
    // index on a matching item or -1 when there is none.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(names);
    combo->setCurrentIndex(combo->findText(text));
    combo->setEditText(text);
}

// Fails only when Edit_fee rejects its text. An empty fee is accepted and stored as a null value
// typed as double.
bool TFrm_AddSchedule::readFee(QVariant *fee) const
{
    if (!m_ui->Edit_fee->isAcceptable())
        return false;
    *fee = m_ui->Edit_fee->value();
    if (fee->isNull())
        *fee = QVariant(QMetaType::fromType<double>());
    return true;
}

// Examples: when adding with the box ticked but the picker at NoReminderDate, the operator is
// asked for a date. When editing a row stored with Awoke true, AwokeDate at 14:30, and only the
// day changed, Awoke is left alone and AwokeDate is written as the new day at 14:30 in text.
// Unticking a stored reminder writes Awoke false and leaves AwokeDate as it was. A stored flag
// without a date, left untouched, writes nothing.
bool TFrm_AddSchedule::readReminder(Fields *fields)
{
    const bool reminder = m_ui->CheckBox_Awoke->isChecked();
    // The picker's NoReminderDate is read as an invalid date, meaning no reminder day.
    const QDate day = m_ui->DateTimePicker_Awoke->date() == NoReminderDate ? QDate() : m_ui->DateTimePicker_Awoke->date();
    const QDateTime loaded = CellText::dateTime(m_loadedAwokeDate);
    const bool flagSet = isAdding() || reminder != m_loadedAwoke;
    if (reminder && !day.isValid() && flagSet) {
        MessageBoxes::box(QStringLiteral("请选择提醒日期"), QStringLiteral("提醒"), QMessageBox::Information);
        m_ui->DateTimePicker_Awoke->setFocus();
        return false;
    }
    // Only what the operator set is written: an untouched reminder stays as stored, its
    // time of day included.
    if (flagSet)
        fields->append({QStringLiteral("Awoke"), reminder});
    // When nothing was stored, loaded is invalid, so any valid picked day counts as changed and
    // gets midnight as its time.
    if (reminder && day.isValid() && day != loaded.date()) {
        const QDateTime when(day, loaded.isValid() ? loaded.time() : QTime(0, 0));
        // Local time as text, as the complaints write theirs; a day alone as a date.
        fields->append({QStringLiteral("AwokeDate"), when.time() == QTime(0, 0)
                                                         ? QVariant(day)
                                                         : QVariant(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))});
    }
    return true;
}

void TFrm_AddSchedule::Btn_OKClick()
{
    if (!saveChanges())
        return;
    // After an add, the form clears and takes a fresh number for the next order, so the dialog
    // stays open.
    if (isAdding()) {
        ClearOrderFields();
        NextOrderNumber();
    } else {
        accept();
    }
}

bool TFrm_AddSchedule::saveChanges()
{
    // Type is checked before the service type, and both before the fee, so only the first problem
    // is reported.
    if (m_ui->Combo_type->currentText().isEmpty()) {
        MessageBoxes::box(QStringLiteral("型号不能为空"), QStringLiteral("提醒"), QMessageBox::Information);
        m_ui->Combo_type->setFocus();
        return false;
    }
    if (m_ui->combo_depart->currentText().isEmpty()) {
        MessageBoxes::box(QStringLiteral("请选择服务类型"), QStringLiteral("警告"), QMessageBox::Information);
        m_ui->combo_depart->setFocus();
        return false;
    }
    QVariant fee;
    if (!readFee(&fee)) {
        MessageBoxes::box(FeeNotNumberText, QStringLiteral("提醒"), QMessageBox::Information);
        m_ui->Edit_fee->setFocus();
        m_ui->Edit_fee->selectAll();
        return false;
    }
    // The one report date is written twice: as a date in repairdate, and as short-format text in
    // the current locale in StartDate.
    const QDate reported = m_ui->DateTimePicker1->date();
    Fields fields = {
        {QStringLiteral("code"), m_ui->Edit_code->text()},
        {QStringLiteral("Type"), m_ui->Combo_type->currentText()},
        {QStringLiteral("reason"), m_ui->Combo_yuanyin->currentText()},
        {QStringLiteral("repairdate"), reported},
        {QStringLiteral("engineer"), m_ui->Combo_engineer->currentText()},
        {QStringLiteral("StartDate"), QLocale().toString(reported, QLocale::ShortFormat)},
        {QStringLiteral("finishdate"), m_ui->DateTimePicker2->date()},
        {QStringLiteral("number"), m_ui->edit_number->currentText()},
        {QStringLiteral("price"), m_ui->edit_price->currentText()},
        {QStringLiteral("money"), m_ui->edit_money->text()},
        {QStringLiteral("fee"), fee},
        {QStringLiteral("depart"), m_ui->combo_depart->currentText()},
        {QStringLiteral("Memo"), m_ui->Memo1->toPlainText()},
        {OrderStore::numberColumn(), m_ui->Edit_danhao->text()},
        {QStringLiteral("F_User"), m_session.OperatorName()},
        {QStringLiteral("Subject"), m_ui->Combo_xz->currentText()},
        {QStringLiteral("Contact"), m_ui->Combo_fw->currentText()},
        {QStringLiteral("zt"), m_ui->ComboBox1->currentText()},
    };
    // readReminder appends to the finished list, and the && stops before any write when it
    // refuses.
    return readReminder(&fields) && saveOrder(fields);
}

bool TFrm_AddSchedule::saveOrder(const Fields &fields)
{
    OrderStore store(m_data);
    // Editing passes the loaded key and version, so an order changed on another workstation since
    // it was loaded is not overwritten.
    if (!isAdding())
        return showSaved(m_data.Qry_Schedule, store.edit(loadedKey(), loadedVersion(), customerKey(), fields));
    // The number was taken when the dialog showed it; another workstation may have saved it
    // since, and then the order takes the next free one.
    const QString shown = m_ui->Edit_danhao->text();
    QString number;
    // Passes the number's day and gets back, in number, the number the order was actually stored
    // under.
    const WriteResult result = store.add(customerKey(), fields, m_numberDay, &number);
    // A failed add that returned no number, while a number was shown, is reported as no number to
    // be had. Other failures go through showSaved.
    if (!result.done() && number.isEmpty() && !shown.isEmpty()) {
        reportNoNumber(m_data, result.error);
        return false;
    }
    if (!showSaved(m_data.Qry_Schedule, result))
        return false;
    // For example, with shown number A already saved by another workstation and the order stored
    // as B, the operator is told both, so the printed number can be corrected.
    if (number != shown)
        MessageBoxes::box(QStringLiteral("维修单号 %1 已被其他工作站使用，本单已保存为 %2。").arg(shown, number),
                          QStringLiteral("提示"), QMessageBox::Information);
    return true;
}

// Static, so that the static OrderNumberFor can report with it too.
void TFrm_AddSchedule::reportNoNumber(TFrm_Data &data, const QSqlError &error)
{
    data.reportError(QStringLiteral("无法生成维修单号。"), error, QStringLiteral("提醒"));
}
