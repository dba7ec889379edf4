/*
 * Runs the T_FieldShow updates of ColumnSettings. Each public method opens a transaction on the
 * data module, runs its updates, and hands the outcome to finish. finish commits when every update
 * went through and rolls back otherwise. A method whose transaction cannot be opened returns false
 * without writing.
 */
#include "ColumnSettings.h"

#include "TFrm_Data.h"

// When ok is false, no commit is tried. A failed commit also ends in a rollback, with error set by
// commit, and the rollback's own result is not checked.
bool ColumnSettings::finish(bool ok, QSqlError *error)
{
    if (ok && m_data.commit(error))
        return true;
    m_data.rollback();
    return false;
}

bool ColumnSettings::setShown(const QString &configuration, const QStringList &hidden, const QStringList &shown,
                              QSqlError *error)
{
    if (!m_data.beginTransaction(error))
        return false;
    bool ok = true;
    // The hidden captions get Show 0 first, then the shown ones get 1. So a caption in both lists
    // ends shown.
    for (const auto &[captions, show] : {std::pair{&hidden, 0}, std::pair{&shown, 1}}) {
        // Putting ok in the condition stops the updates at the first failure, and the second list
        // is skipped as well.
        for (int i = 0; ok && i < captions->size(); ++i) {
            // A caption stored with blanks around it does not match.
            ok = m_data.execute(QStringLiteral("update T_FieldShow set Show = :show "
                                               "where Name = :name and lower(TableName) = lower(:config)"),
                                {{QStringLiteral(":show"), show},
                                 {QStringLiteral(":name"), captions->at(i).trimmed()},
                                 {QStringLiteral(":config"), configuration}},
                                error);
        }
    }
    return finish(ok, error);
}

bool ColumnSettings::saveLayout(const QString &configuration, const QVector<Layout> &columns, QSqlError *error)
{
    if (!m_data.beginTransaction(error))
        return false;
    bool ok = true;
    for (int i = 0; ok && i < columns.size(); ++i) {
        // The position is the index in columns, so the first column gets ShowID 0. Fields not
        // listed keep their old position and width.
        ok = m_data.execute(QStringLiteral("update T_FieldShow set ShowID = :position, Width = :width "
                                           "where lower(TableName) = lower(:name) and lower(Field) = lower(:field)"),
                            {{QStringLiteral(":position"), i},
                             {QStringLiteral(":width"), columns[i].width},
                             {QStringLiteral(":name"), configuration},
                             {QStringLiteral(":field"), columns[i].field}},
                            error);
    }
    return finish(ok, error);
}

bool ColumnSettings::showPriceColumns(bool shown, QSqlError *error)
{
    if (!m_data.beginTransaction(error))
        return false;
    // One update with no TableName filter, so it covers the rows with DotSize 1 or 3 in every
    // configuration.
    return finish(m_data.execute(QStringLiteral("update T_FieldShow set Show = :show where DotSize = 1 or DotSize = 3"),
                                 {{QStringLiteral(":show"), shown ? 1 : 0}}, error),
                  error);
}
