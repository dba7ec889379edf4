/*
 * Adds, edits and deletes goods records of the data module's Qry_Goods through the RecordEditor
 * base. AddGoods opens an editor that stays open so goods can be added one after another;
 * EditGoods opens it on the current row; DelGoods deletes the current goods after asking. Writing
 * goes through GoodsCatalogue, and its outcome decides whether the dialog accepts, warns about a
 * taken code, or reports a row changed or gone elsewhere. After a write Qry_Goods is refreshed at
 * the written key. Prices pass between the boxes and the record as C-locale text.
 */
#include "TFrm_AddGoods.h"
#include "ui_TFrm_AddGoods.h"

#include "DataSet.h"
#include "DatabaseErrors.h"
#include "GoodsCatalogue.h"
#include "MessageBoxes.h"
#include "TFrm_Data.h"
#include "TFrm_Goods.h"
#include "TFrm_Tree.h"

#include <QAction>
#include <QLocale>
#include <QShowEvent>

// Set by the constructor to the newest editor; being a QPointer, it becomes null when that editor
// is destroyed.
QPointer<TFrm_AddGoods> Frm_AddGoods;

namespace {

const QString WarningCaption = QStringLiteral("警告");
const QString ReminderCaption = QStringLiteral("提醒");
const QString GoodsTable = QStringLiteral("T_Goods");

// Prices travel through their boxes as text without losing a digit; an empty box is no price.
QString priceText(const QVariant &price)
{
    // The C locale always uses a dot and shortest form keeps every digit, so 0.1 shows as "0.1"
    // and 12.5 as "12.5"; a null price shows as an empty box.
    return price.isNull() ? QString() : QLocale::c().toString(price.toDouble(), 'g', QLocale::FloatingPointShortest);
}

QVariant priceValue(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Empty or unreadable text gives a null double, so an empty box stores no price rather than 0.
    return ok ? QVariant(value) : QVariant(QMetaType::fromType<double>());
}

} // namespace

TFrm_AddGoods::TFrm_AddGoods(TFrm_Data &data, Mode mode, QWidget *parent)
    : RecordEditor(data, mode, parent), m_ui(std::make_unique<Ui::TFrm_AddGoods>())
{
    m_ui->setupUi(this);
    Frm_AddGoods = this;
    m_ui->Combo_Units->lineEdit()->setMaxLength(50);
    // The trailing button in the category box opens the category chooser.
    QAction *chooser = m_ui->Edit_Category->addAction(QIcon::fromTheme(QStringLiteral("folder")), QLineEdit::TrailingPosition);
    chooser->setObjectName(QStringLiteral("Edit_CategoryButton"));
    chooser->setToolTip(QStringLiteral("选择型号类别"));
    connect(chooser, &QAction::triggered, this, &TFrm_AddGoods::chooseCategory);

    // The navigator belongs only to editing; when adding, the form is set up without one and the
    // navigator is disabled.
    setUpForm(isAdding() ? nullptr : m_ui->DBNavigator1, data.Qry_Goods);
    m_ui->DBNavigator1->setEnabled(!isAdding());
    connect(m_ui->Btn_OK, &QPushButton::clicked, this, &TFrm_AddGoods::Btn_OKClick);
    connect(m_ui->Bit_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

TFrm_AddGoods::~TFrm_AddGoods() = default;

void TFrm_AddGoods::AddGoods(TFrm_Data &data, QWidget *parent)
{
    TFrm_AddGoods editor(data, Mode::Add, parent);
    editor.exec();
}

void TFrm_AddGoods::EditGoods(TFrm_Data &data, QWidget *parent)
{
    // Editing needs a current goods row.
    if (data.Qry_Goods->isEmpty()) {
        MessageBoxes::box(QStringLiteral("没有可编辑的商品记录!"), ReminderCaption, QMessageBox::Information, QMessageBox::Ok);
        return;
    }
    runModal(Frm_AddGoods, data.Qry_Goods, data, Mode::Edit, parent);
}

void TFrm_AddGoods::DelGoods(TFrm_Data &data)
{
    DataSet *goods = data.Qry_Goods;
    if (!goods->isOpen())
        return;
    GoodsCatalogue catalogue(data);
    const int row = goods->currentRow();
    // The goods lines go with the goods: the question says how many, and a slip of Enter keeps them.
    int lines = 0, orders = 0;
    // Lines and orders are counted before the question so it can say what goes along; with no
    // current row nothing is counted, and a failed count ends the command.
    if (row >= 0 && !catalogue.linesUsing(goods->key(row), &lines, &orders)) {
        data.reportError(QStringLiteral("删除商品记录失败!"), catalogue.lastError(), ReminderCaption);
        return;
    }
    if (MessageBoxes::dialog(MessageBoxes::DialogType::Confirmation, deleteQuestion(lines, orders),
                             QMessageBox::Yes | QMessageBox::No, lines > 0 ? QMessageBox::No : QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    const QString failedText = QStringLiteral("删除商品记录失败!");
    if (row < 0) {
        MessageBoxes::dialog(MessageBoxes::DialogType::Confirmation, failedText, QMessageBox::Yes | QMessageBox::No);
        return;
    }
    // Deleted elsewhere already: nothing is left to delete.
    if (catalogue.remove(goods->key(row)) == GoodsCatalogue::Outcome::Failed) {
        MessageBoxes::dialog(MessageBoxes::DialogType::Confirmation,
                             DatabaseErrors::withReason(failedText, catalogue.lastError()), QMessageBox::Yes | QMessageBox::No);
        return;
    }
    if (goods->reopen())
        goods->setCurrentRow(qMin(row, goods->recordCount() - 1));
}

QString TFrm_AddGoods::deleteQuestion(int lines, int orders)
{
    const QString question = QStringLiteral("您确定要删除这条商品记录吗？");
    if (lines == 0)
        return question;
    // The number of orders comes first, then the number of lines.
    return question + QStringLiteral("\n这个商品用在 %1 张安装单的 %2 条商品明细中，这些明细将一并删除。").arg(orders).arg(lines);
}

void TFrm_AddGoods::showEvent(QShowEvent *event)
{
    RecordEditor::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrm_AddGoods::FormShow()
{
    // The units list is filled once per window from T_Other; if the query fails, the combo starts
    // with no items.
    if (m_data.RunQuery(m_data.Qry_Str, QStringLiteral("select name from T_Other where cataid = :units order by OtherID"),
                        {{QStringLiteral(":units"), QStringLiteral("Units")}})) {
        for (int row = 0; row < m_data.Qry_Str->recordCount(); ++row)
            m_ui->Combo_Units->addItem(m_data.Qry_Str->value(row, 0).toString());
    }
    setModeCaptions(m_ui->Btn_OK, QStringLiteral("添加商品"), QStringLiteral("编辑商品"));
    if (isAdding()) {
        // Clearing comes before the category is set, so the category stays as chosen here.
        ClearGoodsFields();
        // Adding from the goods picker starts without a category.
        GoodsCategoryCode = Frm_Goods ? Frm_Goods->currentGoodsCategory() : QString();
        showCategory();
        markClean();
    } else {
        LoadCurrentGoods();
    }
    m_ui->Edit_GoodsCode->setFocus();
}

void TFrm_AddGoods::showCategory()
{
    GoodsCatalogue catalogue(m_data);
    QString name;
    if (!catalogue.categoryName(GoodsCategoryCode, &name))
        MessageBoxes::error(DatabaseErrors::reason(catalogue.lastError()));
    m_ui->Edit_Category->setText(name);
}

void TFrm_AddGoods::ClearGoodsFields()
{
    for (QLineEdit *edit : {m_ui->Edit_GoodsCode, m_ui->Edit_GoodsName, m_ui->Edit_GoodsUnit})
        edit->clear();
    m_ui->Combo_Units->setEditText(QString());
    m_ui->Memo1->clear();
    for (QLineEdit *price : {m_ui->Edit_InPrice, m_ui->Edit_SalePrice, m_ui->Edit_CostPrice})
        price->setText(QStringLiteral("0"));
    markClean();
}

void TFrm_AddGoods::LoadCurrentGoods()
{
    const DataSet *goods = m_data.Qry_Goods;
    const auto text = [goods](const char *field) { return goods->value(QString::fromLatin1(field)).toString(); };
    GoodsCategoryCode = text("Category");
    showCategory();
    LoadedGoodsCode = text("GoodsCode");
    // recordLoaded is given the row before the boxes are filled; markClean at the end treats the
    // loaded values as unchanged.
    recordLoaded(goods);
    m_ui->Edit_GoodsCode->setText(LoadedGoodsCode);
    m_ui->Edit_GoodsName->setText(text("GoodsName"));
    m_ui->Edit_GoodsUnit->setText(text("GoodsUnit"));
    m_ui->Edit_InPrice->setText(priceText(goods->value(QStringLiteral("InPrice"))));
    m_ui->Edit_SalePrice->setText(priceText(goods->value(QStringLiteral("SalePrice"))));
    m_ui->Edit_CostPrice->setText(priceText(goods->value(QStringLiteral("CostPrice"))));
    m_ui->Combo_Units->setEditText(text("Units"));
    m_ui->Memo1->setPlainText(text("Memo"));
    markClean();
}

void TFrm_AddGoods::recordMoved()
{
    // Called when the navigator moves to another row; the boxes follow it.
    LoadCurrentGoods();
}

void TFrm_AddGoods::chooseCategory()
{
    QString code, name;
    // A cancelled pick keeps the current category.
    if (!TFrm_Tree::pickGoodsCategory(m_data, this, &code, &name))
        return;
    GoodsCategoryCode = code;
    m_ui->Edit_Category->setText(name);
    m_ui->Edit_GoodsCode->setFocus();
}

void TFrm_AddGoods::warn(const QString &text, QLineEdit *focus)
{
    MessageBoxes::box(text, WarningCaption, QMessageBox::Information, QMessageBox::Ok);
    focus->setFocus();
}

GoodsCatalogue::Record TFrm_AddGoods::goodsRecord() const
{
    return {
        {QStringLiteral("Category"), GoodsCategoryCode},
        {QStringLiteral("GoodsCode"), m_ui->Edit_GoodsCode->text()},
        {QStringLiteral("GoodsName"), m_ui->Edit_GoodsName->text()},
        {QStringLiteral("GoodsUnit"), m_ui->Edit_GoodsUnit->text()},
        {QStringLiteral("InPrice"), priceValue(m_ui->Edit_InPrice->text())},
        {QStringLiteral("SalePrice"), priceValue(m_ui->Edit_SalePrice->text())},
        {QStringLiteral("CostPrice"), priceValue(m_ui->Edit_CostPrice->text())},
        {QStringLiteral("Units"), m_ui->Combo_Units->currentText()},
        {QStringLiteral("Memo"), m_ui->Memo1->toPlainText()},
    };
}

void TFrm_AddGoods::Btn_OKClick()
{
    // The result is not needed here; a refused save has already warned the operator.
    saveChanges();
}

bool TFrm_AddGoods::saveChanges()
{
    // Only an empty code is refused; blanks are a code.
    if (m_ui->Edit_GoodsCode->text().isEmpty()) {
        warn(QStringLiteral("商品编码不能为空!"), m_ui->Edit_GoodsCode);
        return false;
    }
    if (m_ui->Edit_GoodsName->text().isEmpty()) {
        warn(QStringLiteral("商品名称不能为空!"), m_ui->Edit_GoodsName);
        return false;
    }
    return isAdding() ? saveNew() : saveEdited();
}

bool TFrm_AddGoods::saveNew()
{
    const QString takenText = QStringLiteral("商品编码有重复，请您换一个产品编码!");
    const GoodsCatalogue::Record record = goodsRecord();
    // If the texts do not fit the columns, nothing is written.
    if (!fitsColumns(GoodsTable, record))
        return false;
    GoodsCatalogue catalogue(m_data);
    QVariant key;
    // On success, key receives the new row's key, so the list can refresh that row and move to it.
    switch (catalogue.insert(record, &key)) {
    case GoodsCatalogue::Outcome::Written:
        break;
    case GoodsCatalogue::Outcome::CodeTaken:
        warn(takenText, m_ui->Edit_GoodsCode);
        return false;
    default:
        m_data.reportError(QStringLiteral("保存数据失败!"), catalogue.lastError(), ReminderCaption);
        return false;
    }
    DataSet *goods = m_data.Qry_Goods;
    if (goods->isOpen() && goods->refreshRecord(key))
        goods->locateKey(key);
    // Ready for the next goods, in the same category.
    ClearGoodsFields();
    m_ui->Edit_GoodsCode->setFocus();
    return true;
}

bool TFrm_AddGoods::saveEdited()
{
    const QString takenText = QStringLiteral("货品编码有重复，请您换一个货品编码!");
    const GoodsCatalogue::Record record = goodsRecord();
    if (!fitsColumns(GoodsTable, record))
        return false;
    GoodsCatalogue catalogue(m_data);
    // update is given the key and version of the row as it was loaded.
    const GoodsCatalogue::Outcome outcome = catalogue.update(loadedKey(), loadedVersion(), record);
    switch (outcome) {
    case GoodsCatalogue::Outcome::CodeTaken:
        warn(takenText, m_ui->Edit_GoodsCode);
        return false;
    case GoodsCatalogue::Outcome::ChangedElsewhere:
        MessageBoxes::box(changedElsewhereText(), ReminderCaption, QMessageBox::Information, QMessageBox::Ok);
        break;
    case GoodsCatalogue::Outcome::Gone:
        MessageBoxes::box(deletedElsewhereText(), ReminderCaption, QMessageBox::Information, QMessageBox::Ok);
        break;
    case GoodsCatalogue::Outcome::Failed:
        m_data.reportError(QStringLiteral("保存数据失败!"), catalogue.lastError(), ReminderCaption);
        break;
    case GoodsCatalogue::Outcome::Written:
        break;
    }
    // After a failure too the list shows what is stored.
    DataSet *goods = m_data.Qry_Goods;
    if (goods->isOpen() && goods->refreshRecord(loadedKey()))
        goods->locateKey(loadedKey());
    // Changed elsewhere: what was typed stays on view, so that it is not lost with the dialog.
    if (outcome == GoodsCatalogue::Outcome::ChangedElsewhere) {
        m_ui->Edit_GoodsCode->setFocus();
        return false;
    }
    // Gone and Failed close the dialog too but return false; only Written returns true.
    accept();
    return outcome == GoodsCatalogue::Outcome::Written;
}
