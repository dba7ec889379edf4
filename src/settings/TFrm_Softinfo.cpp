/*
 * Edits the company details kept in the info table. The constructor rereads the table, fills six
 * line edits from its first row and caps each edit at the length listed in Fields. OK trims the
 * texts and saves them through ProgramSettings. A failed save reports the error and leaves the
 * dialog open. A successful save rereads Qry_Custom, so it holds the saved values when the dialog
 * closes.
 */
#include "TFrm_Softinfo.h"
#include "ui_TFrm_Softinfo.h"

#include "MessageBoxes.h"
#include "ProgramSettings.h"
#include "TFrm_Data.h"

#include <iterator>

QPointer<TFrm_Softinfo> Frm_Softinfo;

namespace {

// A column of info and the number of characters its box accepts.
struct InfoField
{
    const char *column;
    int length;
};

// The boxes in the order of the form, with the columns they show.
constexpr InfoField Fields[] = {{"Company", 50}, {"Regname", 20}, {"Address", 50},
                                {"Postcode", 50}, {"tel", 50},    {"fax", 50}};

} // namespace

TFrm_Softinfo::TFrm_Softinfo(TFrm_Data &data, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFrm_Softinfo>()), m_data(data)
{
    m_ui->setupUi(this);
    // A fixed-size dialog with a title, a system menu and a close button, but no minimize or
    // maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setWindowTitle(QStringLiteral("公司信息"));
    // Another workstation may have changed the row since the start.
    m_data.RunQuery(m_data.Qry_Custom, QStringLiteral("select * from info order by id"));
    // The boxes must follow the order of Fields. The static_assert catches a difference in count
    // at compile time, but not a wrong order.
    QLineEdit *const boxes[] = {m_ui->Edit_name, m_ui->Edit_user, m_ui->Edit_address,
                                m_ui->Edit_zip, m_ui->Edit_tel, m_ui->Edit_fax};
    static_assert(std::size(boxes) == std::size(Fields));
    for (size_t i = 0; i < std::size(boxes); ++i) {
        boxes[i]->setMaxLength(Fields[i].length);
        // Row 0 is the info row with the lowest id, because the query orders by id.
        boxes[i]->setText(m_data.Qry_Custom->value(0, QString::fromLatin1(Fields[i].column)).toString());
    }
    connect(m_ui->btn_ok, &QPushButton::clicked, this, &TFrm_Softinfo::btn_okClick);
    connect(m_ui->btn_exit, &QPushButton::clicked, this, &QDialog::reject);
}

TFrm_Softinfo::~TFrm_Softinfo() = default;

void TFrm_Softinfo::btn_okClick()
{
    // The Company fields are filled by position, in the same box order as Fields.
    const ProgramSettings::Company company{m_ui->Edit_name->text().trimmed(),    m_ui->Edit_user->text().trimmed(),
                                           m_ui->Edit_address->text().trimmed(), m_ui->Edit_zip->text().trimmed(),
                                           m_ui->Edit_tel->text().trimmed(),     m_ui->Edit_fax->text().trimmed()};
    QSqlError error;
    if (!ProgramSettings(m_data).saveCompany(company, &error)) {
        m_data.reportDataError(error, QStringLiteral("info"));
        return;
    }
    m_data.RunQuery(m_data.Qry_Custom, QStringLiteral("select * from info order by id"));
    MessageBoxes::plain(QStringLiteral("修改成功!"));
    accept();
}
