/*
 * Writes operators (rows of admin) and their permission rows. Each public writer opens a
 * transaction on data, runs its statements through data.execute and the shared Qry_Sql and
 * Qry_Temp data sets, commits, and rolls back at the first failure. Adding an operator copies his
 * role's template rows from T_PartAuthority into T_UserAuthority and then applies the tree's
 * states through SaveTreeStates, which operator saves and role template saves share.
 * insertOperator must finish reading Qry_Sql before SaveTreeStates reloads it. Passwords pass
 * through PasswordHash before they reach admin.
 */
#include "OperatorAccounts.h"

#include "ColumnSettings.h"
#include "DataSet.h"
#include "PasswordHash.h"
#include "Session.h"
#include "TFrm_Data.h"

#include <QSqlQuery>

namespace {

// Rolls back the open transaction and returns false, so a bool writer can fail with a single
// return.
bool rollBack(TFrm_Data &data)
{
    data.rollback();
    return false;
}

// Reported when PasswordHash::hash returns null; no statement failed, so there is no driver text
// and the type is UnknownError.
QSqlError hashFailure()
{
    return QSqlError(QString(), QStringLiteral("无法生成密码摘要"), QSqlError::UnknownError);
}

// Opens a query whose failure the caller reports; the error stays in the data set.
bool quietQuery(DataSet *query, const QString &sql, const QVariantMap &binds, QSqlError *error)
{
    // Callers pass the shared Qry_Sql or Qry_Temp. Closing drops the previous result, and clearing
    // the bind values keeps an earlier statement's placeholders off this one.
    query->close();
    query->setStatement(sql);
    query->clearBindValues();
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        query->bindValue(it.key(), it.value());
    if (query->open())
        return true;
    // error may be null, as in add's name check, and then only the false result reports the
    // failure.
    if (error)
        *error = query->lastError();
    return false;
}

// Case-insensitive, and shared by nameTaken and add's duplicate check so that both judge a name
// alike: "Li" and "LI" are the same operator.
const QString NameLookup = QStringLiteral("select UserID from admin where lower(UserName) = lower(:name)");

} // namespace

int OperatorAccounts::permitOf(const QString &role)
{
    // Exact comparison: ordinaryRole() gives 1, while superAdminRole(), any other role text or an
    // untrimmed ordinary role gives 0.
    return role == ordinaryRole() ? 1 : 0;
}

QString OperatorAccounts::treeTemplateOf(const QString &role)
{
    // Any text but the exact super administrator role, including an empty or unknown role, maps to
    // the ordinary user's template.
    return role == superAdminRole() ? superAdminRole() : ordinaryRole();
}

bool OperatorAccounts::nameTaken(TFrm_Data &data, const QString &name, bool *ok)
{
    *ok = data.RunQuery(data.Qry_Sql, NameLookup, {{QStringLiteral(":name"), name}});
    // A failed look-up also returns false, so callers must check ok before treating false as a
    // free name.
    return *ok && !data.Qry_Sql->isEmpty();
}

OperatorAccounts::AddResult OperatorAccounts::add(TFrm_Data &data, const NewOperator &op, QSqlError *error)
{
    // The password is hashed before the transaction opens, so a null hash leaves nothing to roll
    // back.
    const QString hash = PasswordHash::hash(op.password);
    if (hash.isNull()) {
        if (error)
            *error = hashFailure();
        return AddResult::Failed;
    }
    if (!data.beginTransaction(error))
        return AddResult::Failed;
    // The chain stops at the first failing step. The insert, the template copy and the states
    // commit together or not at all.
    if (insertOperator(data, op, hash, error)
        && SaveTreeStates(data, QStringLiteral("T_UserAuthority"), QStringLiteral("UserAuthorityID"),
                          QStringLiteral("UserName"), op.name, op.permissions, error)
        && data.commit(error))
        return AddResult::Added;
    // Every failure takes this path, not only a refused name. The look-up runs after the rollback,
    // so it sees only rows other workstations committed. A failed look-up counts as Failed.
    data.rollback();
    // Another workstation may have taken the name since it was checked: the unique index
    // refused the row.
    const bool taken = quietQuery(data.Qry_Sql, NameLookup, {{QStringLiteral(":name"), op.name}}, nullptr)
                       && !data.Qry_Sql->isEmpty();
    return taken ? AddResult::Duplicate : AddResult::Failed;
}

bool OperatorAccounts::insertOperator(TFrm_Data &data, const NewOperator &op, const QString &hash, QSqlError *error)
{
    if (!data.execute(QStringLiteral("insert into admin (UserName, Password, Permit, PartName, Remark) "
                                     "values (:name, :password, :permit, :role, :remark)"),
                      {{QStringLiteral(":name"), op.name}, {QStringLiteral(":password"), hash},
                       {QStringLiteral(":permit"), permitOf(op.role)}, {QStringLiteral(":role"), op.role},
                       {QStringLiteral(":remark"), op.remark}},
                      error))
        return false;
    // Template rows are copied in PartAuthorityID order, and SaveTreeStates later pairs the copies
    // with the tree's states by code.
    const QString templateSql = QStringLiteral(
        "select FunctionName, Authority, Tag, Code from T_PartAuthority where PartName = :role order by PartAuthorityID");
    DataSet *rows = data.Qry_Sql;
    if (!quietQuery(rows, templateSql, {{QStringLiteral(":role"), op.role}}, error))
        return false;
    // A role without template rows falls back to the ordinary user's. If that template is empty
    // too, the operator gets no permission rows.
    if (rows->isEmpty() && !quietQuery(rows, templateSql, {{QStringLiteral(":role"), ordinaryRole()}}, error))
        return false;
    for (int row = 0; row < rows->recordCount(); ++row) {
        // Authority is stored as a bool whatever the template column holds. Tag and Code are
        // copied as read.
        if (!data.execute(QStringLiteral("insert into T_UserAuthority (UserName, FunctionName, Authority, Tag, Code) "
                                         "values (:name, :function, :authority, :tag, :code)"),
                          {{QStringLiteral(":name"), op.name},
                           {QStringLiteral(":function"), rows->value(row, QStringLiteral("FunctionName"))},
                           {QStringLiteral(":authority"), rows->value(row, QStringLiteral("Authority")).toBool()},
                           {QStringLiteral(":tag"), rows->value(row, QStringLiteral("Tag"))},
                           {QStringLiteral(":code"), rows->value(row, QStringLiteral("Code"))}},
                          error))
            return false;
    }
    return true;
}

bool OperatorAccounts::SaveTreeStates(TFrm_Data &data, const QString &table, const QString &keyColumn,
                                      const QString &ownerColumn, const QString &owner, const NodeStates &states,
                                      QSqlError *error)
{
    DataSet *rows = data.Qry_Sql;
    if (!quietQuery(rows,
                    QStringLiteral("select %1, Code, Authority from %2 where %3 = :owner order by Code, %1")
                        .arg(keyColumn, table, ownerColumn),
                    {{QStringLiteral(":owner"), owner}}, error))
        return false;
    // Rows and states are paired by position, and row i takes state i only when its trimmed Code
    // equals the state's code. Rows beyond the shorter list are untouched. Example: rows 01, 0101,
    // 02 against states (01,2), (02,1) update only row 01, because 0101 differs from 02 and the
    // states run out.
    for (int i = 0; i < rows->recordCount() && i < states.size(); ++i) {
        if (rows->value(i, 1).toString().trimmed() != states[i].first)
            continue;
        const int state = states[i].second;
        // Checked grants and Unchecked revokes. A partly checked group keeps the Authority already
        // stored, so a PartlyChecked row holding true stays true. Tag always takes the state.
        const bool authority = state == Checked
                               || (state == PartlyChecked && rows->value(i, 2).toBool());
        if (!data.execute(QStringLiteral("update %1 set Tag = :tag, Authority = :authority where %2 = :id").arg(table, keyColumn),
                          {{QStringLiteral(":tag"), state}, {QStringLiteral(":authority"), authority},
                           {QStringLiteral(":id"), rows->value(i, 0)}},
                          error))
            return false;
    }
    return true;
}

OperatorAccounts::SaveResult OperatorAccounts::saveOperator(TFrm_Data &data, int userId, const QString &role,
                                                            const QString &remark, const QString &newPassword,
                                                            const NodeStates &states, QSqlError *error)
{
    QString assignments = QStringLiteral("PartName = :role, Remark = :remark, Permit = :permit");
    QVariantMap binds{{QStringLiteral(":role"), role},
                      {QStringLiteral(":remark"), remark},
                      {QStringLiteral(":permit"), permitOf(role)},
                      {QStringLiteral(":id"), userId}};
    // A null newPassword leaves Password out of the update. An empty but non-null string is hashed
    // and stored like any other password.
    if (!newPassword.isNull()) {
        const QString hash = PasswordHash::hash(newPassword);
        if (hash.isNull()) {
            if (error)
                *error = hashFailure();
            return SaveResult::Failed;
        }
        assignments += QStringLiteral(", Password = :password");
        binds.insert(QStringLiteral(":password"), hash);
    }
    if (!data.beginTransaction(error))
        return SaveResult::Failed;
    // The permission rows go by the name read inside the transaction.
    if (!quietQuery(data.Qry_Temp, QStringLiteral("select UserName from admin where UserID = :id"),
                    {{QStringLiteral(":id"), userId}}, error)) {
        data.rollback();
        return SaveResult::Failed;
    }
    // No row means another workstation deleted the operator. Gone lets the caller tell this apart
    // from a database failure.
    if (data.Qry_Temp->isEmpty()) {
        data.rollback();
        return SaveResult::Gone;
    }
    const QString name = data.Qry_Temp->value(0, 0).toString();
    if (data.execute(QStringLiteral("update admin set %1 where UserID = :id").arg(assignments), binds, error)
        && SaveTreeStates(data, QStringLiteral("T_UserAuthority"), QStringLiteral("UserAuthorityID"),
                          QStringLiteral("UserName"), name, states, error)
        && data.commit(error))
        return SaveResult::Saved;
    data.rollback();
    return SaveResult::Failed;
}

bool OperatorAccounts::saveRole(TFrm_Data &data, const QString &role, const NodeStates &states, QSqlError *error)
{
    if (!data.beginTransaction(error))
        return false;
    if (SaveTreeStates(data, QStringLiteral("T_PartAuthority"), QStringLiteral("PartAuthorityID"),
                       QStringLiteral("PartName"), role, states, error)
        && data.commit(error))
        return true;
    return rollBack(data);
}

bool OperatorAccounts::remove(TFrm_Data &data, int userId, QSqlError *error)
{
    if (!data.beginTransaction(error))
        return false;
    // Permission rows go first, while the admin row still exists for the sub-select to find the
    // name. The reverse order would leave them behind.
    const QVariantMap id{{QStringLiteral(":id"), userId}};
    // The permission rows go by the name read inside the transaction.
    if (!data.execute(QStringLiteral("delete from T_UserAuthority where UserName in (select UserName from admin where UserID = :id)"),
                      id, error)
        || !data.execute(QStringLiteral("delete from admin where UserID = :id"), id, error)
        || !data.commit(error))
        return rollBack(data);
    return true;
}

bool OperatorAccounts::SyncPriceColumns(TFrm_Data &data, const QString &operatorName)
{
    // When several rows share the price function's code, the first by UserAuthorityID decides. No
    // row, or a failed hide, leaves the price columns hidden.
    if (!data.RunQuery(data.Qry_Temp,
                       QStringLiteral("select Authority from T_UserAuthority where UserName = :name and Code = :code "
                                      "order by UserAuthorityID"),
                       {{QStringLiteral(":name"), operatorName}, {QStringLiteral(":code"), Session::priceFunctionCode()}}))
        return false;
    const bool shown = !data.Qry_Temp->isEmpty() && data.Qry_Temp->value(0, 0).toBool();
    QSqlError error;
    if (ColumnSettings(data).showPriceColumns(shown, &error))
        return true;
    // The failure is reported here against T_FieldShow, so callers only see false.
    data.reportDataError(error, QStringLiteral("T_FieldShow"));
    return false;
}

OperatorAccounts::PasswordResult OperatorAccounts::changePassword(TFrm_Data &data, const PasswordChange &change,
                                                                  QSqlError *error)
{
    if (!data.beginTransaction(error))
        return PasswordResult::Failed;
    // Every early exit rolls back, which also releases the row lock taken below.
    const auto finish = [&data](PasswordResult result) {
        data.rollback();
        return result;
    };
    // Held until the commit, so that nobody changes the password between check and write.
    QSqlQuery stored(data.database());
    // lockRowsClause from the dialect keeps the row locked until commit or rollback.
    if (!data.connection().exec(stored,
                                QStringLiteral("select UserID, Password from admin where UserName = :name")
                                    + data.dialect().lockRowsClause(),
                                {{QStringLiteral(":name"), change.name}}, DbConnection::Access::Write, error))
        return finish(PasswordResult::Failed);
    if (!stored.next())
        return finish(PasswordResult::Gone);
    const QVariant userId = stored.value(0);
    // The current password is checked before the confirmation, so a wrong current password with a
    // mismatched confirmation reports WrongPassword.
    if (!PasswordHash::matches(stored.value(1).toString(), change.current))
        return finish(PasswordResult::WrongPassword);
    if (change.confirmation != change.newPassword)
        return finish(PasswordResult::NotConfirmed);
    const QString hash = PasswordHash::hash(change.newPassword);
    if (hash.isNull()) {
        if (error)
            *error = hashFailure();
        return finish(PasswordResult::Unhashable);
    }
    int changed = 0;
    if (!data.execute(QStringLiteral("update admin set Password = :password where UserID = :id"),
                      {{QStringLiteral(":password"), hash}, {QStringLiteral(":id"), userId}}, error, &changed))
        return finish(PasswordResult::Failed);
    // Zero rows updated reports Gone rather than Changed.
    if (changed == 0)
        return finish(PasswordResult::Gone);
    return data.commit(error) ? PasswordResult::Changed : finish(PasswordResult::Failed);
}

bool OperatorAccounts::hashClearPassword(TFrm_Data &data, const QVariant &userId, const QString &stored,
                                         const QString &password, QSqlError *error)
{
    const QString hash = PasswordHash::hash(password);
    if (hash.isNull()) {
        if (error)
            *error = hashFailure();
        return false;
    }
    if (!data.beginTransaction(error))
        return false;
    // The update applies only while the stored value is still the clear text read at login;
    // coalesce makes a null Password compare as empty. If another workstation already replaced it,
    // no row changes, the commit succeeds and the result is true.
    if (data.execute(QStringLiteral("update admin set Password = :hash where UserID = :id and coalesce(Password, '') = :old"),
                     {{QStringLiteral(":hash"), hash}, {QStringLiteral(":id"), userId}, {QStringLiteral(":old"), stored}},
                     error)
        && data.commit(error))
        return true;
    return rollBack(data);
}
