/*
 * A login dialog. Each non-spontaneous show runs FormShow, which fills the operator list from the
 * admin rows marked IsUser and reselects the position saved in the config file. Btn_okClick runs
 * checkLogin and then stores the current list position. checkLogin looks the chosen name up
 * without regard to letter case and checks the typed text against the stored password through
 * PasswordHash. A stored clear password is replaced by its hash, and then the session is logged in
 * and the dialog accepted. StoredPassword and m_loginDone stay set on the object after a
 * successful login.
 */
#include "TFrm_Login.h"
#include "ui_TFrm_Login.h"

#include "MessageBoxes.h"
#include "OperatorAccounts.h"
#include "PasswordHash.h"
#include "ProgramFiles.h"
#include "Session.h"
#include "TFrm_Data.h"

#include <QPixmap>
#include <QShowEvent>

QPointer<TFrm_Login> Frm_Login;

namespace {
// The key is named username, but the value stored under it is the index in the operator list, not
// a name.
const QString LoginSection = QStringLiteral("login");
const QString PositionKey = QStringLiteral("username");
} // namespace

TFrm_Login::TFrm_Login(TFrm_Data &data, Session &session, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFrm_Login>()), m_data(data), m_session(session)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setWindowTitle(QStringLiteral("登录"));
    m_ui->Edit_Pass->clear();
    // A missing picture leaves a plain dark band, on which the white hint lines stay readable.
    const QPixmap picture(ProgramFiles::path(data.programDir(), QStringLiteral("IMG/Login.jpg")));
    // A missing or unreadable file gives a null pixmap.
    if (picture.isNull())
        m_ui->Image1->setStyleSheet(QStringLiteral("background-color: #2f5d8a;"));
    else
        m_ui->Image1->setPixmap(picture);

    // Choosing an operator moves the caret straight to the password box.
    connect(m_ui->Combo_User, qOverload<int>(&QComboBox::activated), this,
            [this] { m_ui->Edit_Pass->setFocus(); });
    connect(m_ui->Btn_ok, &QPushButton::clicked, this, &TFrm_Login::Btn_okClick);
    connect(m_ui->Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

TFrm_Login::~TFrm_Login() = default;

QString TFrm_Login::warningCaption()
{
    return QStringLiteral("警告");
}

void TFrm_Login::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFrm_Login::FormShow()
{
    m_ui->Combo_User->clear();
    if (m_data.RunQuery(m_data.Qry_Temp,
                        QStringLiteral("select * from admin where IsUser = :yes order by UserID"),
                        {{QStringLiteral(":yes"), true}})) {
        // Adds the second column of each row. The list order follows UserID, so the saved index
        // means a position in that order.
        for (int row = 0; row < m_data.Qry_Temp->recordCount(); ++row)
            m_ui->Combo_User->addItem(m_data.Qry_Temp->value(row, 1).toString());
    }
    const int position = m_data.ConfigIni().ReadInteger(LoginSection, PositionKey, -1);
    // A saved position past the end selects nothing. For example, a saved 5 with three operators
    // listed becomes -1. The default of -1 also leaves the list unselected.
    m_ui->Combo_User->setCurrentIndex(position < m_ui->Combo_User->count() ? position : -1);
    m_ui->Edit_Pass->setFocus();
}

void TFrm_Login::warn(const QString &text)
{
    MessageBoxes::box(text, warningCaption(), QMessageBox::Critical, QMessageBox::Ok);
}

void TFrm_Login::Btn_okClick()
{
    checkLogin();
    // Stored even when the check fails, so the next show reselects the same entry.
    m_data.ConfigIni().WriteInteger(LoginSection, PositionKey, m_ui->Combo_User->currentIndex());
}

void TFrm_Login::checkLogin()
{
    const QString name = m_ui->Combo_User->currentText();
    // A name of blanks only counts as no choice.
    if (name.trimmed().isEmpty()) {
        warn(QStringLiteral("请选择一个用户名！"));
        return;
    }
    // Fails closed: when the password cannot be read, nobody logs in.
    if (!m_data.RunQuery(m_data.Qry_Temp,
                         QStringLiteral("select UserID, Password from admin where lower(UserName) = lower(:name) order by UserID"),
                         {{QStringLiteral(":name"), name}}))
        return;
    if (m_data.Qry_Temp->isEmpty()) {
        // Deleted by another workstation since the list was filled.
        warn(QStringLiteral("请选择一个用户名！"));
        // Refills the list so that the vanished operator is no longer offered.
        FormShow();
        return;
    }
    const QVariant userId = m_data.Qry_Temp->value(0, 0);
    // Kept in the member because replaceClearPassword reads it too.
    StoredPassword = m_data.Qry_Temp->value(0, 1).toString();

    const QString typed = m_ui->Edit_Pass->text();
    // A mismatch has three outcomes. Empty typed text asks for a password. Otherwise a non-empty
    // stored password gets "wrong password". An empty stored password tells the operator that he
    // can log in with an empty box. For example, if the stored value is empty and "abc" is typed,
    // the third message appears and the box is cleared.
    if (!PasswordHash::matches(StoredPassword, typed)) {
        if (typed.isEmpty()) {
            warn(QStringLiteral("请输入密码！"));
            m_ui->Edit_Pass->setFocus();
        } else {
            if (!PasswordHash::isEmptyPassword(StoredPassword))
                warn(QStringLiteral("密码错误，请重新输入密码！"));
            else
                warn(name + QStringLiteral("密码为空，您可以直接点击确定按钮登录！"));
            m_ui->Edit_Pass->clear();
        }
        return;
    }
    // Only a stored value that is not already a hash is replaced, and the typed text has just
    // matched it.
    if (!PasswordHash::isHash(StoredPassword))
        replaceClearPassword(userId, typed);
    m_session.logIn(name);
    m_loginDone = 1;
    accept();
}

void TFrm_Login::replaceClearPassword(const QVariant &userId, const QString &password)
{
    // An older database keeps the password itself. The login goes on even when the hash
    // cannot be stored now; the next login tries again.
    QSqlError error;
    // The current stored value is passed along with the typed one. A failure is only logged, and
    // the login still goes ahead.
    if (!OperatorAccounts::hashClearPassword(m_data, userId, StoredPassword, password, &error))
        qWarning("The password of operator %s stays unhashed until the next login: %s",
                 qPrintable(userId.toString()), qPrintable(error.text()));
}
