#pragma once

#include <QSqlError>
#include <QString>

class TFrm_Data;

// The program's settings row (T_SoftInfo: the program name, the automatic customer codes)
// and the dealer's company information (info). Each is one row, read as the first by key; a
// database may lack it, and then the first save creates it. Each save is one transaction that
// decides between changing and creating the row inside it, so two workstations never create
// two rows.
class ProgramSettings
{
public:
    struct Company
    {
        QString company;
        QString regname;
        QString address;
        QString postcode;
        QString tel;
        QString fax;
    };

    explicit ProgramSettings(TFrm_Data &data) : m_data(data) {}

    // Each returns false with the database's refusal in error.
    bool saveProgramName(const QString &name, QSqlError *error);
    bool saveAutomaticCodes(bool on, QSqlError *error);
    // The other columns of info (its version, the contact's name) stay as they are.
    bool saveCompany(const Company &company, QSqlError *error);

private:
    // Sets the columns of the first row of table (by keyColumn), or inserts a row with them
    // and with the defaults when the table is empty.
    bool saveRow(const QString &table, const QString &keyColumn, const QVariantMap &columns,
                 const QVariantMap &defaults, QSqlError *error);

    TFrm_Data &m_data;
};
