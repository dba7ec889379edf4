/*
 * A modal dialog in which the logged-in operator changes his own password. N31Click builds the
 * dialog on its stack, points the global Frm_ChangePass at it while exec runs, and the first show
 * puts the session's operator name in the user box. Btn_okClick passes that name and the three
 * typed passwords to OperatorAccounts::changePassword. It turns each PasswordResult into a
 * message, a focus move or accept. Escape, Return and Enter are swallowed, so only the two buttons
 * submit or close the dialog.
 */
#include "TFrm_ChangePass.h"
#include "ui_TFrm_ChangePass.h"

#include "MessageBoxes.h"
#include "OperatorAccounts.h"
#include "Session.h"
#include "TFrm_Data.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QStyle>

// A guarded pointer: it turns null when the window in N31Click is destroyed, so it is non-null
// only while that dialog runs.
QPointer<TFrm_ChangePass> Frm_ChangePass;

TFrm_ChangePass::TFrm_ChangePass(TFrm_Data &data, Session &session, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFrm_ChangePass>()), m_data(data), m_session(session)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Pins the dialog to the size the form was designed at, matching the fixed-size hint above.
    setFixedSize(size());
    setWindowTitle(QStringLiteral("修改我的登录密码"));
    // The three password boxes start empty whatever the form file holds.
    m_ui->Edit_oldpass->clear();
    m_ui->Edit_newpass->clear();
    m_ui->Edit_ConfirmPass->clear();
    m_ui->Btn_OK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_ui->Btn_Exit->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(m_ui->Btn_OK, &QPushButton::clicked, this, &TFrm_ChangePass::Btn_okClick);
    connect(m_ui->Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

TFrm_ChangePass::~TFrm_ChangePass() = default;

void TFrm_ChangePass::N31Click(TFrm_Data &data, Session &session, QWidget *parent)
{
    TFrm_ChangePass window(data, session, parent);
    // The window lives in this stack frame, so the pointer goes null again when this function
    // returns.
    Frm_ChangePass = &window;
    window.exec();
}

void TFrm_ChangePass::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore from minimized; only the
    // program's own show refills the name and moves the focus.
    if (event->spontaneous())
        return;
    m_ui->Edit_User->setText(m_session.OperatorName());
    m_ui->Btn_OK->setFocus();
}

void TFrm_ChangePass::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject on Escape and press the default button on Enter; accepting the event
    // here stops both.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFrm_ChangePass::Btn_okClick()
{
    // Read only in the Unhashable and Failed branches below.
    QSqlError error;
    switch (OperatorAccounts::changePassword(m_data,
                                             {m_session.OperatorName(), m_ui->Edit_oldpass->text(),
                                              m_ui->Edit_newpass->text(), m_ui->Edit_ConfirmPass->text()},
                                             &error)) {
    case OperatorAccounts::PasswordResult::Changed:
        MessageBoxes::box(QStringLiteral("修改密码成功!"), QStringLiteral("成功"), QMessageBox::Information);
        // Ends exec in N31Click with the dialog accepted.
        accept();
        return;
    case OperatorAccounts::PasswordResult::Gone:
        // Deleted by another workstation since this login: there is no password to change.
        MessageBoxes::box(QStringLiteral("该操作员已被删除，无法修改密码。"), QStringLiteral("密码错误"),
                          QMessageBox::Information);
        return;
    case OperatorAccounts::PasswordResult::WrongPassword:
        MessageBoxes::box(QStringLiteral("当前密码错误!"), QStringLiteral("密码错误"), QMessageBox::Information);
        m_ui->Edit_oldpass->setFocus();
        return;
    case OperatorAccounts::PasswordResult::NotConfirmed:
        MessageBoxes::box(QStringLiteral("在\"验证\"框中重新输入新密码并单击\"确定\"按钮,以验证新密码."),
                          QStringLiteral("验证密码"), QMessageBox::Information);
        m_ui->Edit_ConfirmPass->setFocus();
        return;
    case OperatorAccounts::PasswordResult::Unhashable:
        // Shows only the database text of the error, not the full report that Failed gets.
        MessageBoxes::error(error.databaseText());
        return;
    case OperatorAccounts::PasswordResult::Failed:
        m_data.reportDataError(error, QStringLiteral("admin"));
        return;
    }
}
