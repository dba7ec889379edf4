/*
 * A modal dialog that adds or edits one customer of the custom table, with the goods lines of its
 * installation order on the second page. When adding, a new order number comes from DailyNumbers,
 * and the code can be proposed from the value kept in Config.ini. When editing, the boxes are
 * filled from the current row of Qry_Cust and the navigator moves between rows. OK reads and
 * checks the boxes, hands them with the pending lines of Qry_BillDetail to CustomerStore and shows
 * the outcome; closing stores the proposed code and drops lines not saved.
 */
#include "TFrm_AddCust.h"
#include "ui_TFrm_AddCust.h"

#include "CustomerNumbers.h"
#include "DailyNumbers.h"
#include "DataGrid.h"
#include "DatabaseErrors.h"
#include "GoodsPicker.h"
#include "GridColumns.h"
#include "MessageBoxes.h"
#include "NumberEdit.h"
#include "PriceColumns.h"
#include "ProgramSettings.h"
#include "ReferenceLists.h"
#include "Session.h"
#include "TFrm_Data.h"

#include <QDateTime>
#include <cmath>

// Set by the constructor; EditCust passes it to runModal.
QPointer<TFrm_AddCust> Frm_AddCust;

namespace {

const QString ReminderCaption = QStringLiteral("提醒");
// Config.ini section and key of the proposed customer code: read when adding starts and written
// back by done().
const QString CodeSection = QStringLiteral("Other");
const QString CodeKey = QStringLiteral("custcode");
// Index of the goods lines page in PageControl1.
constexpr int GoodsPage = 1;

// Boxes whose content is stored as a number.
struct NumberField
{
    NumberEdit *edit;
    // Column of custom that the box's value goes into; label names the box in the reminder.
    const char *column;
    QString label;
};

} // namespace

// The navigator goes to setUpForm only when editing, and it is disabled when adding.
TFrm_AddCust::TFrm_AddCust(TFrm_Data &data, Session &session, Mode mode, QWidget *parent)
    : RecordEditor(data, mode, parent), m_ui(std::make_unique<Ui::TFrm_AddCust>()), m_session(session)
{
    m_ui->setupUi(this);
    Frm_AddCust = this;
    setWindowTitle(isAdding() ? QStringLiteral("添加用户信息") : QStringLiteral("编辑用户信息"));
    setUpForm(isAdding() ? nullptr : m_ui->DBNavigator1, data.Qry_Cust);
    m_ui->DBNavigator1->setEnabled(!isAdding());
    setUpLists();
    PriceColumns::hideUnlessShown({m_ui->Label19, m_ui->Edit_retail, m_ui->Label20, m_ui->Edit_money, m_ui->Label21,
                                   m_ui->Edit_gathering});

    m_ui->Grid_Goods->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                      | QAbstractItemView::AnyKeyPressed);
    // Lines come from the goods picker, which the goods catalogue installs.
    m_ui->Btn_AddLine->setEnabled(GoodsPicker::isInstalled());

    connect(m_ui->Btn_OK, &QPushButton::clicked, this, &TFrm_AddCust::Btn_OKClick);
    connect(m_ui->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->cb_Auto, &QCheckBox::clicked, this, &TFrm_AddCust::cb_AutoClick);
    connect(m_ui->Edit_taishu, &QLineEdit::textEdited, this, &TFrm_AddCust::computeMoney);
    connect(m_ui->Edit_retail, &QLineEdit::textEdited, this, &TFrm_AddCust::computeMoney);
    connect(m_ui->PageControl1, &QTabWidget::currentChanged, this, &TFrm_AddCust::Page_Change);
    connect(m_ui->Btn_AddLine, &QToolButton::clicked, this, &TFrm_AddCust::Btn_AddLineClick);
    connect(m_ui->Btn_DelLine, &QToolButton::clicked, this, &TFrm_AddCust::Btn_DelLineClick);
    connect(m_ui->Btn_SaveLines, &QToolButton::clicked, this, &TFrm_AddCust::Btn_SaveLinesClick);

    // Creation: the automatic code switch follows the program settings.
    if (m_data.RunQuery(m_data.Qry_SoftInfo, QStringLiteral("select * from T_SoftInfo"))
        && m_data.Qry_SoftInfo->value(0, QStringLiteral("autocoding")).toInt() == 1) {
        m_ui->cb_Auto->setChecked(true);
        cb_AutoClick();
    }

    if (isAdding()) {
        ClearCustFields();
        MakeOrderNumber();
        // The proposed code is the one Config.ini holds, as written by done() of an earlier
        // dialog.
        m_ui->Edit_Code->setText(m_session.AutoCustCode()
                                     ? m_data.ConfigIni().ReadString(CodeSection, CodeKey, QString())
                                     : QString());
        m_ui->Combo_user->setEditText(m_session.OperatorName());
        // When adding, the lines are not tied to Qry_Cust but to the order number bound in
        // Page_Change. When editing, they follow Qry_Cust and are read at once.
        m_data.Qry_BillDetail->setMasterSource(nullptr);
    } else {
        LoadCurrentCust();
        m_data.Qry_BillDetail->setMasterSource(m_data.Qry_Cust);
        m_data.RunQuery(m_data.Qry_BillDetail, QStringLiteral("select * from T_billDetail where batch = :batch"));
    }
    // The clerk starts typing at the first box, not on the page tabs.
    m_ui->Edit_Code->setFocus();
    // Marked clean after the boxes are filled, so the filling itself does not count as an unsaved
    // change.
    markClean();
}

TFrm_AddCust::~TFrm_AddCust() = default;

void TFrm_AddCust::AddCust(TFrm_Data &data, Session &session, QWidget *parent)
{
    // A dialog of its own on the stack; Frm_AddCust points at it only while it exists.
    TFrm_AddCust editor(data, session, Mode::Add, parent);
    editor.exec();
}

void TFrm_AddCust::EditCust(TFrm_Data &data, Session &session, QWidget *parent)
{
    runModal(Frm_AddCust, data.Qry_Cust, data, session, Mode::Edit, parent);
}

QString TFrm_AddCust::orderNumber() const
{
    return m_ui->Edit_danhao->text();
}

void TFrm_AddCust::setUpLists()
{
    m_ui->Combo_type->setList(m_data, QStringLiteral("Dict_modle"));
    m_ui->Combo_place->setList(m_data, QStringLiteral("Dict_place"));
    m_ui->Combo_depart->setList(m_data, QStringLiteral("Dict_custType"));
    m_ui->Combo_people->setList(m_data, QStringLiteral("Dict_people"));
    m_ui->Combo_largess->setList(m_data, QStringLiteral("Dict_custfrom"));
    m_ui->Combo_largessb->setList(m_data, QStringLiteral("Dict_custfrom"));
    // Reads the operator names from admin, trimmed, each time the combo fills, and the text typed
    // so far survives the refill.
    m_ui->Combo_user->setFill([this] {
        QStringList names;
        if (m_data.RunQuery(m_data.Qry_Str, QStringLiteral("select * from admin order by UserID"))) {
            for (int row = 0; row < m_data.Qry_Str->recordCount(); ++row)
                names << m_data.Qry_Str->value(row, QStringLiteral("UserName")).toString().trimmed();
        }
        const QString text = m_ui->Combo_user->currentText();
        m_ui->Combo_user->clear();
        m_ui->Combo_user->addItems(names);
        m_ui->Combo_user->setEditText(text);
    });
    // The category list is refilled before every drop-down, with blank entries left out.
    connect(m_ui->Combo_leibie, &DropDownComboBox::aboutToDropDown, this, [this] {
        QStringList entries;
        if (ReferenceLists::entries(m_data, QStringLiteral("Dict_leibie"), &entries, ReferenceLists::Entries::NonBlank))
            m_ui->Combo_leibie->setItems(entries);
    });
    connectListButton(m_ui->SpeedButton1, QStringLiteral("Dict_leibie"));
    connectListButton(m_ui->SpeedButton2, QStringLiteral("Dict_modle"));
    connectListButton(m_ui->SpeedButton3, QStringLiteral("Dict_custfrom"));
    connectListButton(m_ui->SpeedButton5, QStringLiteral("Dict_custfrom"));
    connectListButton(m_ui->SpeedButton6, QStringLiteral("Dict_place"));
    connectListButton(m_ui->SpeedButton8, QStringLiteral("Dict_people"));
    connectListButton(m_ui->SpeedButton9, QStringLiteral("Dict_custType"));
}

// A failure to store the setting is reported, but the session is switched anyway, so the choice
// holds for the rest of the run.
void TFrm_AddCust::cb_AutoClick()
{
    const bool on = m_ui->cb_Auto->isChecked();
    QSqlError error;
    if (!ProgramSettings(m_data).saveAutomaticCodes(on, &error))
        m_data.reportDataError(error, QStringLiteral("T_SoftInfo"));
    m_session.setAutoCustCode(on);
    // Proposed codes are for new customers; an edited customer keeps its own.
    if (!isAdding())
        m_ui->Edit_Code->setText(LoadedCustCode);
    else
        m_ui->Edit_Code->setText(on ? m_data.ConfigIni().ReadString(CodeSection, CodeKey, QString()) : QString());
}

void TFrm_AddCust::ClearCustFields()
{
    for (QLineEdit *edit : {m_ui->Edit_CustName, m_ui->Edit_Mobile, m_ui->Edit_tel, m_ui->Edit_Address,
                            m_ui->Edit_billcode, m_ui->Edit_airframe})
        edit->clear();
    for (QComboBox *combo : {static_cast<QComboBox *>(m_ui->Combo_type), static_cast<QComboBox *>(m_ui->Combo_place),
                             static_cast<QComboBox *>(m_ui->Combo_depart), static_cast<QComboBox *>(m_ui->Combo_people),
                             static_cast<QComboBox *>(m_ui->Combo_largess), static_cast<QComboBox *>(m_ui->Combo_largessb)})
        combo->setEditText(QString());
    m_ui->Combo_leibie->setText(QString());
    m_ui->Memo1->clear();
    const QDateTime now = QDateTime::currentDateTime();
    m_ui->DateTimePicker1->setDateTime(now);
    m_ui->DateTimePicker2->setDateTime(now);
    m_ui->Edit_taishu->setText(QStringLiteral("0"));
    for (NumberEdit *edit : {m_ui->Edit_retail, m_ui->Edit_money, m_ui->Edit_number, m_ui->Edit_numberB,
                             m_ui->Edit_gathering})
        edit->setValue(0);
}

// The order day comes from the purchase date box and is kept in m_orderDay, which saveNew passes
// to CustomerStore::add. An empty number leaves the box empty and reports the database error. A
// non-empty bad names an order number whose sequence was not a number; the operator is told about
// it.
void TFrm_AddCust::MakeOrderNumber()
{
    QString bad;
    QSqlError error;
    m_orderDay = m_ui->DateTimePicker1->date();
    const QString number = DailyNumbers::next(m_data, QStringLiteral("custom"), QStringLiteral("batch"),
                                              CustomerStore::orderKind(), m_orderDay, &bad, &error);
    m_ui->Edit_danhao->setText(number);
    if (number.isEmpty())
        m_data.reportError(QStringLiteral("无法生成安装单号。"), error, ReminderCaption);
    else if (!bad.isEmpty())
        MessageBoxes::box(QStringLiteral("安装单号“%1”的序号不是数字，已按当天其它单号编号。").arg(bad), ReminderCaption,
                          QMessageBox::Information, QMessageBox::Ok);
}

void TFrm_AddCust::LoadCurrentCust()
{
    DataSet *customers = m_data.Qry_Cust;
    // A null column reads as an empty string.
    const auto text = [customers](const char *field) { return customers->value(QString::fromLatin1(field)).toString(); };
    // Numbers show whole and go back as they came while untouched.
    const auto number = [customers](NumberEdit *edit, const char *field) {
        edit->setValue(customers->value(QString::fromLatin1(field)));
    };
    const auto date = [customers](const char *field) {
        const QDate value = customers->value(QString::fromLatin1(field)).toDate();
        // An empty or unreadable date shows as today.
        return value.isValid() ? value : QDate::currentDate();
    };
    m_ui->Edit_Code->setText(text("CustCode"));
    m_ui->Edit_CustName->setText(text("Company"));
    m_ui->Edit_Mobile->setText(text("Mobile"));
    m_ui->Edit_tel->setText(text("Tel"));
    m_ui->Edit_Address->setText(text("Address"));
    m_ui->Combo_type->setEditText(text("model"));
    m_ui->Combo_place->setEditText(text("place"));
    m_ui->DateTimePicker1->setDate(date("buydate"));
    m_ui->Edit_billcode->setText(text("billcode"));
    m_ui->Combo_depart->setEditText(text("depart"));
    m_ui->Combo_people->setEditText(text("people"));
    m_ui->Edit_airframe->setText(text("airframe"));
    m_ui->DateTimePicker2->setDate(date("installdate"));
    m_ui->Combo_user->setEditText(text("f_user"));
    m_ui->Edit_danhao->setText(text("batch"));
    m_ui->Memo1->setPlainText(text("memo"));
    m_ui->Combo_leibie->setText(text("Type"));
    m_ui->Edit_taishu->setText(text("taishu"));
    number(m_ui->Edit_retail, "retail");
    number(m_ui->Edit_money, "money");
    m_ui->Combo_largess->setEditText(text("largess"));
    number(m_ui->Edit_number, "number");
    m_ui->Combo_largessb->setEditText(text("largessb"));
    number(m_ui->Edit_numberB, "numberB");
    number(m_ui->Edit_gathering, "gathering");
    m_ui->Check_sk->setChecked(customers->value(QStringLiteral("isgathering")).toBool());
    // Kept for cb_AutoClick to put back while editing; LoadedCompany is kept beside it.
    LoadedCustCode = text("CustCode");
    LoadedCompany = text("Company");
    recordLoaded(customers);
    markClean();
}

void TFrm_AddCust::recordMoved()
{
    LoadCurrentCust();
}

// Nothing happens while the quantity box is empty, the price text is exactly "0", or either box
// does not parse; the money box then keeps what it holds. Example: quantity 3 and price 0.1 give
// 0.30000000000000004, times 1e4 about 3000.0000000000005, rounded to 3000, divided back to 0.3.
void TFrm_AddCust::computeMoney()
{
    if (m_ui->Edit_taishu->text().isEmpty() || m_ui->Edit_retail->text() == QLatin1String("0"))
        return;
    QVariant quantity;
    const QVariant price = m_ui->Edit_retail->value();
    if (!NumberEdit::parse(m_ui->Edit_taishu->text(), false, &quantity) || !m_ui->Edit_retail->isAcceptable()
        || price.isNull())
        return;
    // To a hundredth of a cent: binary fractions would show 3 × 0.1 as 0.30000000000000004.
    const double money = std::round(quantity.toDouble() * price.toDouble() * 1e4) / 1e4;
    m_ui->Edit_money->setText(NumberEdit::textOf(money));
}

void TFrm_AddCust::remind(const QString &text, QWidget *focus)
{
    MessageBoxes::box(text, ReminderCaption, QMessageBox::Information, QMessageBox::Ok);
    // Shows the page holding the box (TabSheet1, else TabSheet2), so the focused box is visible.
    m_ui->PageControl1->setCurrentWidget(m_ui->TabSheet1->isAncestorOf(focus) ? m_ui->TabSheet1 : m_ui->TabSheet2);
    focus->setFocus();
}

bool TFrm_AddCust::readCustomer(QVariantMap *values)
{
    // Numbers are checked before anything is written; an empty box counts as 0.
    // A box the operator did not touch gives back the stored value as it was.
    const NumberField numbers[] = {
        {m_ui->Edit_retail, "retail", QStringLiteral("单价")},
        {m_ui->Edit_money, "money", QStringLiteral("总金额")},
        {m_ui->Edit_number, "number", QStringLiteral("赠品数量A")},
        {m_ui->Edit_numberB, "numberB", QStringLiteral("赠品数量B")},
        {m_ui->Edit_gathering, "gathering", QStringLiteral("收款")},
    };
    for (const NumberField &field : numbers) {
        if (!field.edit->isAcceptable()) {
            remind(QStringLiteral("“%1”必须是%2!")
                       .arg(field.label, field.edit->isInteger() ? QStringLiteral("整数") : QStringLiteral("数字")),
                   field.edit);
            return false;
        }
        // A box emptied by the operator counts as 0.
        const QVariant value = field.edit->isEmpty() && !field.edit->isUnchanged() ? QVariant(0) : field.edit->value();
        values->insert(QString::fromLatin1(field.column), value);
    }
    const QString name = m_ui->Edit_CustName->text().trimmed();
    // CustCode and f_user go in as typed; the other texts are trimmed.
    values->insert(QStringLiteral("CustCode"), m_ui->Edit_Code->text());
    values->insert(QStringLiteral("Company"), name);
    values->insert(QStringLiteral("isgathering"), m_ui->Check_sk->isChecked());
    values->insert(QStringLiteral("Type"), m_ui->Combo_leibie->text().trimmed());
    values->insert(QStringLiteral("model"), m_ui->Combo_type->currentText().trimmed());
    values->insert(QStringLiteral("largess"), m_ui->Combo_largess->currentText().trimmed());
    values->insert(QStringLiteral("largessb"), m_ui->Combo_largessb->currentText().trimmed());
    values->insert(QStringLiteral("place"), m_ui->Combo_place->currentText().trimmed());
    values->insert(QStringLiteral("airframe"), m_ui->Edit_airframe->text().trimmed());
    values->insert(QStringLiteral("Address"), m_ui->Edit_Address->text().trimmed());
    values->insert(QStringLiteral("Mobile"), m_ui->Edit_Mobile->text().trimmed());
    values->insert(QStringLiteral("Tel"), m_ui->Edit_tel->text().trimmed());
    values->insert(QStringLiteral("taishu"), m_ui->Edit_taishu->text().trimmed());
    // Dates, as the other editors store theirs: the day, no time of day.
    values->insert(QStringLiteral("buydate"), m_ui->DateTimePicker1->date());
    values->insert(QStringLiteral("installdate"), m_ui->DateTimePicker2->date());
    values->insert(QStringLiteral("depart"), m_ui->Combo_depart->currentText().trimmed());
    values->insert(QStringLiteral("batch"), m_ui->Edit_danhao->text().trimmed());
    values->insert(QStringLiteral("billcode"), m_ui->Edit_billcode->text().trimmed());
    values->insert(QStringLiteral("people"), m_ui->Combo_people->currentText().trimmed());
    values->insert(QStringLiteral("memo"), m_ui->Memo1->toPlainText().trimmed());
    values->insert(QStringLiteral("f_user"), m_ui->Combo_user->currentText());
    return true;
}

void TFrm_AddCust::Btn_OKClick()
{
    saveChanges();
}

// Checks run in this order: code, name, the numbers in readCustomer, then the text lengths for
// custom. The first that fails shows its reminder, and nothing is written. Only a successful save
// marks the dialog clean.
bool TFrm_AddCust::saveChanges()
{
    const QString code = m_ui->Edit_Code->text().trimmed();
    if (code.isEmpty()) {
        remind(QStringLiteral("用户编号不能为空!"), m_ui->Edit_Code);
        return false;
    }
    if (m_ui->Edit_CustName->text().trimmed().isEmpty()) {
        remind(QStringLiteral("用户名称不能为空!"), m_ui->Edit_CustName);
        return false;
    }
    QVariantMap values;
    if (!readCustomer(&values) || !fitsColumns(QStringLiteral("custom"), values))
        return false;
    if (!(isAdding() ? saveNew(values) : saveEdited(values)))
        return false;
    markClean();
    return true;
}

// Example: a pending current line with a goods name but a null Number stops the save with the
// quantity message.
bool TFrm_AddCust::linesReady()
{
    // Only the current line is checked, as the lines' own "保存" does.
    const DataSet *lines = m_data.Qry_BillDetail;
    if (!lines->hasPendingChanges() || lines->currentRow() < 0)
        return true;
    if (lines->value(QStringLiteral("GoodsName")).toString().isEmpty()) {
        MessageBoxes::plain(QStringLiteral("输入型号"));
        return false;
    }
    if (lines->value(QStringLiteral("Number")).isNull()) {
        MessageBoxes::plain(QStringLiteral("输入设备数量"));
        return false;
    }
    return true;
}

// Maps each store outcome to its message, and only Done returns true. A taken code while editing
// is told in a plain box, then the first page is shown with the code box focused.
bool TFrm_AddCust::showResult(const CustomerStore::Result &result)
{
    switch (result.outcome) {
    case CustomerStore::Outcome::Done:
        return true;
    case CustomerStore::Outcome::CodeTaken:
        if (isAdding()) {
            remind(QStringLiteral("用户编号有重复!"), m_ui->Edit_Code);
        } else {
            MessageBoxes::plain(QStringLiteral("用户编号重复，请你换一个用户编号"));
            m_ui->PageControl1->setCurrentWidget(m_ui->TabSheet1);
            m_ui->Edit_Code->setFocus();
        }
        return false;
    case CustomerStore::Outcome::NameTaken:
        remind(QStringLiteral("用户名称有重复!"), m_ui->Edit_CustName);
        return false;
    case CustomerStore::Outcome::ChangedElsewhere:
        MessageBoxes::box(changedElsewhereText(), ReminderCaption, QMessageBox::Information, QMessageBox::Ok);
        return false;
    case CustomerStore::Outcome::DeletedElsewhere:
        MessageBoxes::box(deletedElsewhereText(), ReminderCaption, QMessageBox::Information, QMessageBox::Ok);
        return false;
    case CustomerStore::Outcome::Failed:
        // Shown even while the server is away: the clerk must know that nothing was stored.
        MessageBoxes::box(DatabaseErrors::withReason(QStringLiteral("保存数据失败!"), result.error), ReminderCaption,
                          QMessageBox::Information, QMessageBox::Ok);
        return false;
    // A warning rather than a failure: the message tells the clerk the record may already be
    // saved.
    case CustomerStore::Outcome::OutcomeUnknown:
        MessageBoxes::box(DatabaseErrors::withReason(QStringLiteral("可能已保存，请刷新后核对"), result.error),
                          ReminderCaption, QMessageBox::Warning, QMessageBox::Ok);
        return false;
    }
    return false;
}

bool TFrm_AddCust::saveNew(const QVariantMap &values)
{
    // With automatic codes the last four characters must stay a counter for NextCustCode. Example:
    // A0099 passes, while A00X9 is refused.
    if (m_session.AutoCustCode() && !CustomerNumbers::endsInCounter(m_ui->Edit_Code->text())) {
        MessageBoxes::dialog(MessageBoxes::DialogType::Confirmation, QStringLiteral("请保持用户编号最后四位为数字"),
                             QMessageBox::Ok);
        m_ui->Edit_Code->setFocus();
        return false;
    }
    if (!linesReady())
        return false;
    CustomerStore store(m_data);
    const CustomerStore::Result result = store.add(values, m_orderDay, m_data.Qry_BillDetail);
    if (!showResult(result))
        return false;
    // The new row is fetched into Qry_Cust and made current, but only while the list is open.
    if (m_data.Qry_Cust->isOpen() && m_data.Qry_Cust->refreshRecord(result.key))
        m_data.Qry_Cust->locateKey(result.key);
    // The saved code; with automatic codes the next one is proposed from it, A0099 giving A0100.
    const QString savedCode = m_ui->Edit_Code->text();
    ClearCustFields();
    MakeOrderNumber();
    // The lines shown are the new order's.
    if (m_data.Qry_BillDetail->isOpen())
        Page_Change(GoodsPage);
    m_ui->Edit_Code->setText(m_session.AutoCustCode() ? CustomerNumbers::NextCustCode(savedCode) : QString());
    return true;
}

bool TFrm_AddCust::saveEdited(const QVariantMap &values)
{
    if (!linesReady())
        return false;
    // The key and the version remembered at loading go to CustomerStore::edit.
    const QVariant id = loadedKey();
    CustomerStore store(m_data);
    const CustomerStore::Result result = store.edit(id, loadedVersion(), values, m_data.Qry_BillDetail);
    if (!showResult(result))
        return false;
    // The saved row is what the next save compares with.
    LoadedCustCode = values.value(QStringLiteral("CustCode")).toString();
    LoadedCompany = values.value(QStringLiteral("Company")).toString();
    recordLoaded(id, result.version);
    DataSet *customers = m_data.Qry_Cust;
    if (customers->refreshRecord(id))
        customers->locateKey(id);
    return true;
}

// Only the goods page reacts. Each visit reads the lines again and rebuilds the grid's columns
// from the Billform layout.
void TFrm_AddCust::Page_Change(int index)
{
    if (index != GoodsPage)
        return;
    // Adding, the lines are those of the order number shown, so that lines written before
    // the customer is saved stay in view.
    QVariantMap binds;
    // When editing, no value is bound for :batch here.
    if (isAdding())
        binds.insert(QStringLiteral(":batch"), m_ui->Edit_danhao->text().trimmed());
    m_data.RunQuery(m_data.Qry_BillDetail, QStringLiteral("select * from T_BillDetail  where batch = :batch"), binds);
    GridColumns::BuildGridColumns(m_data, m_ui->Grid_Goods, m_data.Qry_BillDetail, QStringLiteral("Billform"));
}

void TFrm_AddCust::Btn_AddLineClick()
{
    const QString batch = m_ui->Edit_danhao->text().trimmed();
    // Lines without an order number would show under every customer without one.
    if (batch.isEmpty()) {
        MessageBoxes::plain(QStringLiteral("该用户没有安装单号，不能增加货品行!"));
        return;
    }
    // The picker opens only on an open line list; otherwise the click does nothing.
    if (m_data.Qry_BillDetail->isOpen())
        GoodsPicker::open(this, batch);
}

void TFrm_AddCust::Btn_DelLineClick()
{
    DataSet *lines = m_data.Qry_BillDetail;
    // The current line is deleted and applied at once rather than kept pending. applyUpdates runs
    // even when the list was empty, and its error is shown if it fails.
    if (!lines->isEmpty())
        lines->deleteRecord(lines->currentRow());
    if (!lines->applyUpdates())
        MessageBoxes::error(lines->lastError().text());
}

void TFrm_AddCust::Btn_SaveLinesClick()
{
    DataSet *lines = m_data.Qry_BillDetail;
    // Lines are written only after the current one passes linesReady.
    if (linesReady() && !lines->applyUpdates())
        MessageBoxes::error(lines->lastError().text());
}

bool TFrm_AddCust::hasUnsavedChanges() const
{
    // Pending goods lines count as unsaved, along with the customer boxes.
    return RecordEditor::hasUnsavedChanges() || m_data.Qry_BillDetail->hasPendingChanges();
}

void TFrm_AddCust::done(int result)
{
    // When adding with automatic codes, the code in the box is stored as the next proposal,
    // whether the dialog was accepted or cancelled.
    if (isAdding() && m_session.AutoCustCode())
        m_data.ConfigIni().WriteString(CodeSection, CodeKey, m_ui->Edit_Code->text());
    // Goods lines not saved are dropped.
    m_data.Qry_BillDetail->cancelUpdates();
    RecordEditor::done(result);
}
