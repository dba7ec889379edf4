/*
 * Saves the single settings row and the single company row by update or insert inside one
 * transaction. saveRow updates the first row by key, or every row without a key column. When the
 * update changes nothing, it inserts a row built from the defaults overlaid by the saved columns.
 * The dialect's exclusive lock, when it has one, is taken before the update, so two workstations
 * do not both find an empty table and insert.
 */
#include "ProgramSettings.h"

#include "TFrm_Data.h"

#include <QStringList>

namespace {

// Held while a settings row is written, so that two workstations finding no row do not both
// create one (on SQLite the write transaction already keeps them apart).
constexpr qint64 SettingsRowLockKey = 7263514003;

const QString SettingsTable = QStringLiteral("T_SoftInfo");
const QString SettingsKey = QStringLiteral("SoftInfoID");
const QString CompanyTable = QStringLiteral("info");
const QString CompanyKey = QStringLiteral("id");

} // namespace

bool ProgramSettings::saveRow(const QString &table, const QString &keyColumn, const QVariantMap &columns,
                              const QVariantMap &defaults, QSqlError *error)
{
    if (!m_data.beginTransaction(error))
        return false;
    QStringList assignments;
    QVariantMap binds;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        // Column names become both SQL text and placeholder names, so they must be plain column
        // names. Values travel only as binds.
        assignments << it.key() + QStringLiteral(" = :") + it.key();
        binds.insert(QLatin1Char(':') + it.key(), it.value());
    }
    // Without a key column every row takes the values.
    const QString where = keyColumn.isEmpty()
                              ? QString()
                              : QStringLiteral(" where %1 = (select min(%1) from %2)").arg(keyColumn, table);
    const QString lock = m_data.dialect().exclusiveLockStatement(SettingsRowLockKey);
    int changed = 0;
    // An empty lock statement skips locking. A failed lock stops the update from running.
    bool ok = (lock.isEmpty() || m_data.execute(lock, {}, error))
              && m_data.execute(QStringLiteral("update %1 set %2%3").arg(table, assignments.join(QStringLiteral(", ")), where),
                                binds, error, &changed);
    // changed counts the rows the update reported. Zero inserts a row; for example,
    // saveProgramName on an empty T_SoftInfo inserts SoftName as given, an empty Version and
    // autocoding 0.
    if (ok && changed == 0) {
        QVariantMap row = defaults;
        // Where a key appears in both maps, the saved column overwrites the default.
        row.insert(columns);
        QStringList placeholders;
        binds.clear();
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            placeholders << QLatin1Char(':') + it.key();
            binds.insert(QLatin1Char(':') + it.key(), it.value());
        }
        ok = m_data.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(table, row.keys().join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
                            binds, error);
    }
    if (ok && m_data.commit(error))
        return true;
    m_data.rollback();
    return false;
}

bool ProgramSettings::saveProgramName(const QString &name, QSqlError *error)
{
    return saveRow(SettingsTable, SettingsKey, {{QStringLiteral("SoftName"), name}},
                   {{QStringLiteral("Version"), QString()}, {QStringLiteral("autocoding"), 0}}, error);
}

bool ProgramSettings::saveAutomaticCodes(bool on, QSqlError *error)
{
    // Every row, as whichever row a reader takes first must agree.
    return saveRow(SettingsTable, QString(), {{QStringLiteral("autocoding"), on ? 1 : 0}},
                   {{QStringLiteral("SoftName"), QString()}, {QStringLiteral("Version"), QString()}}, error);
}

bool ProgramSettings::saveCompany(const Company &company, QSqlError *error)
{
    // Empty defaults: a new info row holds only these six columns.
    return saveRow(CompanyTable, CompanyKey,
                   {{QStringLiteral("Company"), company.company},
                    {QStringLiteral("Regname"), company.regname},
                    {QStringLiteral("Address"), company.address},
                    {QStringLiteral("Postcode"), company.postcode},
                    {QStringLiteral("tel"), company.tel},
                    {QStringLiteral("fax"), company.fax}},
                   {}, error);
}
