/*
 * Edits the program name stored in T_SoftInfo. Each show the program makes reloads the name from
 * the first row. The first button saves the trimmed text through ProgramSettings, rereads the name
 * and emits programNameSaved. The dialog stays open after a save.
 */
#include "Tfrm_optionsetup.h"
#include "ui_Tfrm_optionsetup.h"

#include "MessageBoxes.h"
#include "ProgramSettings.h"
#include "TFrm_Data.h"

#include <QShowEvent>

QPointer<Tfrm_optionsetup> frm_optionsetup;

namespace {
constexpr int ProgramNameLength = 50;
}

Tfrm_optionsetup::Tfrm_optionsetup(TFrm_Data &data, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::Tfrm_optionsetup>()), m_data(data)
{
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("选项设置"));
    m_ui->edit_programname->setMaxLength(ProgramNameLength);
    connect(m_ui->Button1, &QPushButton::clicked, this, &Tfrm_optionsetup::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrm_optionsetup::~Tfrm_optionsetup() = default;

void Tfrm_optionsetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring a minimized window, skips the reload, so text being
    // typed is not overwritten.
    if (event->spontaneous())
        return;
    FormShow();
    m_ui->edit_programname->setFocus();
}

void Tfrm_optionsetup::FormShow()
{
    // After a failed query or on an empty table, the box keeps whatever text it had.
    if (m_data.RunQuery(m_data.Qry_SoftInfo, QStringLiteral("select * from T_SoftInfo order by SoftInfoID"))
        && !m_data.Qry_SoftInfo->isEmpty())
        m_ui->edit_programname->setText(m_data.Qry_SoftInfo->value(0, QStringLiteral("SoftName")).toString());
}

void Tfrm_optionsetup::Button1Click()
{
    QSqlError error;
    if (!ProgramSettings(m_data).saveProgramName(m_ui->edit_programname->text().trimmed(), &error)) {
        m_data.reportDataError(error, QStringLiteral("T_SoftInfo"));
        return;
    }
    // Rereading shows the name as it was stored, not as it was typed.
    FormShow();
    MessageBoxes::plain(QStringLiteral("修改成功"));
    emit programNameSaved();
}
