/*
 * Runs the customer browser window. It binds tool buttons, grid double-clicks, Delete keys and
 * context menus to the main frame's named commands, and loads the customer, visit, order and
 * complaint datasets held in the shared TFrm_Data. On the first show it maximizes its sub-window
 * and runs FormShow, which loads all customers and limits visits and orders to the operator's own
 * rows unless the operator sees all. Customer searches go through a CustomerList built by
 * customers(), which carries the paid filter in m_unpaidOnly, and each one is followed by
 * layOutCustomers. Status panel 1 shows the customer count, following the customer dataset's
 * signals, and is cleared when the window is destroyed.
 */
#include "TFrm_Custom.h"
#include "ui_TFrm_Custom.h"

#include "ColumnChooser.h"
#include "CustomerList.h"
#include "DataGrid.h"
#include "GridColumns.h"
#include "GridExport.h"
#include "MainFrame.h"
#include "MessageBoxes.h"
#include "PriceColumns.h"
#include "Session.h"
#include "TFrm_Data.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QShowEvent>

// A QPointer, so it reads null once the window is deleted, which happens on close because of
// WA_DeleteOnClose.
QPointer<TFrm_Custom> Frm_Custom;

namespace {

const QString CustomerConfiguration = QStringLiteral("Custom");
// When the chosen search title equals this text, the search goes through loadNameContains and
// skips the T_FieldShow lookup that every other title needs.
const QString NameTitle = QStringLiteral("用户名称");
constexpr int CustomerCountPanel = 1;
// Permission slot that decides whether the search button is enabled, both at first show and after
// each search.
constexpr int SearchSlot = 5;
// Tab index of the complaints page; T_Bill is only queried when this tab becomes current.
constexpr int ComplaintsPage = 2;

// A wait cursor for database work, restored however the work ends.
class WaitCursor
{
public:
    // Btn_S_CustClick returns early on several paths, and the destructor restores the cursor on
    // each of them.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// m_data and m_frame bind to the global Frm_Data and the main frame instance, so both must exist
// before this window is built.
TFrm_Custom::TFrm_Custom(QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::TFrm_Custom>()), m_data(*Frm_Data), m_frame(*MainFrame::instance())
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("用户信息"));
    m_ui->Edit_Key->clear();
    // The combo starts with only the name title; the other searchable fields are filled in by
    // Combo_TypeDropDown when the list drops down.
    m_ui->Combo_Type->addItem(NameTitle);
    m_ui->Splitter1->setStretchFactor(0, 3);
    m_ui->Splitter1->setStretchFactor(1, 2);

    m_ui->Grid_Cust->setMultiSort(true);
    m_ui->Grid_Cust->setFooterVisible(true);
    // The lambda reads the dataset at paint time, so the red colouring follows whatever rows the
    // dataset holds after any reload.
    DataSet *customers = m_data.Qry_Cust;
    // Paid customers stand out in red.
    m_ui->Grid_Cust->setRowTextColor([customers](int row) {
        return customers->value(row, QStringLiteral("isgathering")).toBool() ? QColor(Qt::red) : QColor();
    });

    bindCommandButtons();
    createMenus();
    // The visit grid gets no delete command, so connectGrid leaves its Delete key unconnected.
    connectGrid(m_ui->Grid_Cust, m_data.Qry_Cust, "EditCust", "DelCust");
    connectGrid(m_ui->Grid_Contact, m_data.Qry_Contact, "EditContact", nullptr);
    connectGrid(m_ui->Grid_Sch, m_data.Qry_Schedule, "EditSchedule", "DelSchedule");
    connectGrid(m_ui->Grid_Sale, m_data.Qry_Bill, "EditBill", "DelBill");

    connect(m_ui->Btn_S_Cust, &QPushButton::clicked, this, &TFrm_Custom::Btn_S_CustClick);
    // Enter searches even while the button is disabled.
    connect(m_ui->Edit_Key, &QLineEdit::returnPressed, this, &TFrm_Custom::Btn_S_CustClick);
    connect(m_ui->Combo_Type, &DropDownComboBox::aboutToDropDown, this, &TFrm_Custom::Combo_TypeDropDown);
    connect(m_ui->CheckBox1, &QCheckBox::clicked, this, &TFrm_Custom::CheckBox1Click);
    connect(m_ui->Page_Contact, &QTabWidget::currentChanged, this, &TFrm_Custom::Page_ContactChange);
    // Whoever changes the customer list (a search, an editor, a deletion, a refresh), the
    // status bar tells how many it holds.
    connect(customers, &QAbstractItemModel::modelReset, this, &TFrm_Custom::showCustomerCount);
    connect(customers, &QAbstractItemModel::rowsInserted, this, &TFrm_Custom::showCustomerCount);
    connect(customers, &QAbstractItemModel::rowsRemoved, this, &TFrm_Custom::showCustomerCount);
    connect(customers, &GridModel::loadingFinished, this, &TFrm_Custom::showCustomerCount);
}

TFrm_Custom::~TFrm_Custom()
{
    // Clears the count panel so it does not outlive the window.
    m_frame.setStatusText(CustomerCountPanel, QString());
}

DataGrid *TFrm_Custom::Grid_Cust() const { return m_ui->Grid_Cust; }
DataGrid *TFrm_Custom::Grid_Contact() const { return m_ui->Grid_Contact; }
DataGrid *TFrm_Custom::Grid_Sch() const { return m_ui->Grid_Sch; }
DataGrid *TFrm_Custom::Grid_Sale() const { return m_ui->Grid_Sale; }

void TFrm_Custom::bindCommandButtons()
{
    // Each button takes the main frame's action as its default action, so its text, enabled state
    // and trigger follow the shared command.
    const std::pair<QToolButton *, const char *> buttons[] = {
        {m_ui->BitBtn1, "PrintBill"},          {m_ui->BitBtn2, "AddCust"},
        {m_ui->BitBtn3, "EditCust"},           {m_ui->BitBtn4, "DelCust"},
        {m_ui->Btn_AddContact, "AddContact"},  {m_ui->Btn_EditContact, "EditContact"},
        {m_ui->Btn_DelContact, "DelContact"},  {m_ui->Btn_AddSchedule, "AddSchedule"},
        {m_ui->Btn_EditSchedule, "EditSchedule"}, {m_ui->Btn_DelSchedule, "DelSchedule"},
        {m_ui->Btn_printwx, "printwx"},        {m_ui->Btn_AddBill, "AddBill"},
        {m_ui->Btn_EditBill, "EditBill"},      {m_ui->Btn_DelBill, "DelBill"},
    };
    for (const auto &[button, command] : buttons)
        button->setDefaultAction(m_frame.command(QString::fromLatin1(command)));
}

// The menu is parented to the grid and is destroyed with it. The requested position is mapped
// through the grid's viewport to screen coordinates. The trailing separator lets callers append
// their own items.
QMenu *TFrm_Custom::gridMenu(DataGrid *grid, const char *name, std::initializer_list<const char *> commands)
{
    auto *menu = new QMenu(grid);
    menu->setObjectName(QString::fromLatin1(name));
    for (const char *command : commands)
        menu->addAction(m_frame.command(QString::fromLatin1(command)));
    menu->addSeparator();
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, menu,
            [grid, menu](const QPoint &position) { menu->popup(grid->viewport()->mapToGlobal(position)); });
    return menu;
}

void TFrm_Custom::createMenus()
{
    // Adds an item that opens the column chooser for the given configuration name.
    const auto chooseColumns = [this](QMenu *menu, const char *name, const QString &configuration) {
        QAction *action = menu->addAction(QStringLiteral("设置列显示"));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, configuration] { ColumnChooser::open(this, configuration); });
    };
    // Adds an item that writes the grid's current columns under the given configuration name.
    const auto saveColumns = [this](QMenu *menu, const QString &text, DataGrid *grid, const QString &configuration) {
        connect(menu->addAction(text), &QAction::triggered, this,
                [this, grid, configuration] { GridColumns::SaveGridColumns(m_data, grid, configuration, 1); });
    };

    QMenu *customers = gridMenu(m_ui->Grid_Cust, "Menu_Cust", {"AddCust", "EditCust", "DelCust"});
    customers->addAction(m_frame.command(QStringLiteral("SearchCust")));
    customers->addSeparator();
    QAction *refresh = customers->addAction(QStringLiteral("刷新"));
    refresh->setObjectName(QStringLiteral("N_Refresh"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action is also added to the window, and with WidgetWithChildrenShortcut F5 refreshes
    // from anywhere inside the window, not only while the menu is open.
    addAction(refresh);
    connect(refresh, &QAction::triggered, this, &TFrm_Custom::Refresh);
    customers->addSeparator();
    customers->addAction(m_frame.command(QStringLiteral("ShowField_Cust")));
    saveColumns(customers, QStringLiteral("保存列属性"), m_ui->Grid_Cust, CustomerConfiguration);
    customers->addSeparator();
    QMenu *exportMenu = customers->addMenu(QStringLiteral("导出数据"));
    exportMenu->addAction(m_frame.command(QStringLiteral("ExportCustCSV")));

    QMenu *visits = gridMenu(m_ui->Grid_Contact, "Menu_Contact", {"AddContact", "EditContact", "DelContact"});
    chooseColumns(visits, "ShowField_Contact", QStringLiteral("Contact"));
    saveColumns(visits, QStringLiteral("保存列属性"), m_ui->Grid_Contact, QStringLiteral("Contact"));
    visits->addSeparator();

    QMenu *orders = gridMenu(m_ui->Grid_Sch, "Menu_Sch", {"AddSchedule", "EditSchedule", "DelSchedule"});
    chooseColumns(orders, "ShowField_Sch", QStringLiteral("Schedule"));
    saveColumns(orders, QStringLiteral("保存列属性"), m_ui->Grid_Sch, QStringLiteral("Schedule"));
    orders->addSeparator();
    QAction *exportOrders = orders->addAction(QStringLiteral("导出excel"));
    exportOrders->setObjectName(QStringLiteral("excel2"));
    connect(exportOrders, &QAction::triggered, this, [this] {
        // The file name is set through the returned reference before the export, which uses it.
        ExportFileName() = QStringLiteral("维修信息列表");
        ExportGridToExcel(m_data.Qry_Schedule, m_ui->Grid_Sch);
    });

    QMenu *complaints = gridMenu(m_ui->Grid_Sale, "Menu_Sale", {"AddBill", "EditBill", "DelBill"});
    chooseColumns(complaints, "ShowField_Sale", QStringLiteral("bill"));
    saveColumns(complaints, QStringLiteral("保存列显示"), m_ui->Grid_Sale, QStringLiteral("Bill"));
}

void TFrm_Custom::runCommand(const char *name)
{
    // A disabled command does nothing, and says nothing.
    QAction *command = m_frame.command(QString::fromLatin1(name));
    // An unknown name gives a null action and is skipped the same way as a disabled command.
    if (command && command->isEnabled())
        command->trigger();
}

void TFrm_Custom::connectGrid(DataGrid *grid, DataSet *query, const char *doubleClickCommand, const char *deleteCommand)
{
    // Clicking sort markers on a grid's titles re-sorts the dataset behind it.
    connect(grid, &DataGrid::sortMarkingChanged, this, [grid, query] { GridColumns::SortByTitleMarkers(grid, query); });
    connect(grid, &DataGrid::rowDoubleClicked, this, [this, doubleClickCommand] { runCommand(doubleClickCommand); });
    if (deleteCommand)
        connect(grid, &DataGrid::deleteKeyPressed, this, [this, deleteCommand] { runCommand(deleteCommand); });
}

CustomerList TFrm_Custom::customers() const
{
    // A new CustomerList is built on every call from the current m_unpaidOnly; its last argument
    // is true while paid customers are included.
    return CustomerList(m_data, m_frame.session(), !m_unpaidOnly);
}

QString TFrm_Custom::ownerCondition() const
{
    // The returned text is appended to the visit and order SQL; FormShow binds :user for it, and
    // passes that binding even when the condition is empty.
    return customers().seesAll() ? QString() : QStringLiteral(" and F_User = :user");
}

void TFrm_Custom::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Maximizing and FormShow happen only on the first show, because m_shown is tested before it
    // is set; later shows, such as a restore, do not reload anything.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !m_shown)
        sub->showMaximized();
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFrm_Custom::loadCustomers()
{
    // Loading the whole list resets the paid filter, so later searches include paid customers
    // again.
    m_unpaidOnly = false;
    customers().loadAll();
}

void TFrm_Custom::showCustomerCount()
{
    // A list still being read is counted when it is in.
    if (m_data.Qry_Cust->isLoading()) {
        m_frame.setStatusText(CustomerCountPanel, QString());
        return;
    }
    m_frame.setStatusText(CustomerCountPanel,
                          QStringLiteral("当前共有 %1 条用户记录").arg(m_data.Qry_Cust->recordCount()));
}

void TFrm_Custom::layOutCustomers()
{
    // BuildGridColumns clears the footer, so the total label and the count footer have to be set
    // again after every rebuild.
    GridColumns::BuildGridColumns(m_data, m_ui->Grid_Cust, m_data.Qry_Cust, CustomerConfiguration);
    // Laying the columns out again clears the footer: "总计" and the count come back with it.
    m_ui->Grid_Cust->setFooterText(0, QStringLiteral("总计"));
    m_ui->Grid_Cust->setFooterCount(1);
}

void TFrm_Custom::FormShow()
{
    // Only the button depends on the permission; pressing Enter in the key field still searches.
    m_ui->Btn_S_Cust->setEnabled(m_frame.session().permission(SearchSlot));
    const QVariantMap owner{{QStringLiteral(":user"), m_frame.session().OperatorName()}};
    loadCustomers();
    showCustomerCount();
    m_data.RunQuery(m_data.Qry_Contact, QStringLiteral("Select * From Contact where CustCode = :CustCode") + ownerCondition(), owner);
    m_data.RunQuery(m_data.Qry_Schedule, QStringLiteral("Select * From T_Schedule where CustCode = :CustCode") + ownerCondition(), owner);
    layOutCustomers();
    GridColumns::BuildGridColumns(m_data, m_ui->Grid_Contact, m_data.Qry_Contact, QStringLiteral("Contact"));
    GridColumns::BuildGridColumns(m_data, m_ui->Grid_Sch, m_data.Qry_Schedule, QStringLiteral("Schedule"));
    // The complaints grid only receives its model here; its columns are built the first time the
    // complaints tab is opened.
    m_ui->Grid_Sale->setGridModel(m_data.Qry_Bill);
}

void TFrm_Custom::Cust_CustContact()
{
    // Visits and orders follow the current customer row through their master source.
    m_data.Qry_Contact->setMasterSource(m_data.Qry_Cust);
    loadCustomers();
    m_data.Qry_Schedule->setMasterSource(m_data.Qry_Cust);
    layOutCustomers();
}

void TFrm_Custom::Page_ContactChange(int index)
{
    // The query runs again every time the complaints tab becomes current, so it reflects the
    // customer selected at that moment.
    if (index != ComplaintsPage)
        return;
    m_data.RunQuery(m_data.Qry_Bill, QStringLiteral("select * from T_Bill where CustCode = :CustCode"));
    GridColumns::BuildGridColumns(m_data, m_ui->Grid_Sale, m_data.Qry_Bill, QStringLiteral("Bill"));
}

void TFrm_Custom::Combo_TypeDropDown()
{
    // The current text is kept so it can be selected again after the reload. If the query fails,
    // or the text is no longer listed, findText returns -1 and the combo ends up with no
    // selection.
    const QString current = m_ui->Combo_Type->currentText();
    m_ui->Combo_Type->clear();
    if (m_data.RunQuery(m_data.Qry_Temp, QStringLiteral("select * from T_FieldShow where lower(TableName) = 'custom'")
                                             + PriceColumns::readableRows() + QStringLiteral(" order by FieldShowID"))) {
        for (int row = 0; row < m_data.Qry_Temp->recordCount(); ++row)
            m_ui->Combo_Type->addItem(m_data.Qry_Temp->value(row, QStringLiteral("Name")).toString());
    }
    m_ui->Combo_Type->setCurrentIndex(m_ui->Combo_Type->findText(current));
}

void TFrm_Custom::Btn_S_CustClick()
{
    WaitCursor wait;
    // Disabling the button stops a click from starting another search; the scope guard restores it
    // on every return path.
    m_ui->Btn_S_Cust->setEnabled(false);
    // Enter searches without the permission; the button stays as the permission has it.
    const auto finish = qScopeGuard([this] { m_ui->Btn_S_Cust->setEnabled(m_frame.session().permission(SearchSlot)); });
    const QString title = m_ui->Combo_Type->currentText();
    const QString key = m_ui->Edit_Key->text();
    if (title == NameTitle) {
        customers().loadNameContains(key);
    } else if (title.trimmed().isEmpty()) {
        MessageBoxes::box(QStringLiteral("请选择一种查询条件进行查询！"), QStringLiteral("提示"), QMessageBox::Information,
                          QMessageBox::Ok);
        return;
    } else {
        if (!m_data.RunQuery(m_data.Qry_Str,
                             QStringLiteral("select * from T_FieldShow where lower(TableName) = 'custom' and Name = :title")
                                 + PriceColumns::readableRows(),
                             {{QStringLiteral(":title"), title}}))
            return;
        // The display title is mapped to its configured column through the first matching row.
        const QString field = m_data.Qry_Str->value(0, QStringLiteral("Field")).toString().trimmed();
        // The column name comes from the configuration; it must be a plain column name.
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        // Only names of letters, digits and underscores that do not start with a digit pass. For
        // example "Tel_1" passes, while "Tel 1" or an empty name fails, which closes the customer
        // list and reports the name.
        if (!identifier.match(field).hasMatch()) {
            m_data.Qry_Cust->close();
            MessageBoxes::error(QStringLiteral("%1: 找不到字段 '%2'").arg(m_data.Qry_Cust->name(), field));
            return;
        }
        customers().loadColumnContains(field, key);
    }
    layOutCustomers();
}

void TFrm_Custom::CheckBox1Click()
{
    // An unticked box means only unpaid customers are listed; loadPaid receives true while paid
    // ones are included.
    m_unpaidOnly = !m_ui->CheckBox1->isChecked();
    customers().loadPaid(!m_unpaidOnly);
}

void TFrm_Custom::Refresh()
{
    // Reopens the dataset instead of calling loadCustomers, so m_unpaidOnly is left as it was.
    m_data.Qry_Cust->reopen();
    layOutCustomers();
}
