/*
 * Asks once, then removes each selected customer through CustomerStore, with a message for each
 * removal that failed or ended with an unknown outcome. Afterwards it reopens the customer list
 * near the old position.
 */
#include "CustomerDeletion.h"

#include "CustomerStore.h"
#include "DataGrid.h"
#include "DatabaseErrors.h"
#include "MessageBoxes.h"
#include "TFrm_Data.h"

void CustomerDeletion::DelCust(TFrm_Data &data, DataGrid *customerGrid)
{
    DataSet *customers = data.Qry_Cust;
    if (!customerGrid || customers->isEmpty())
        return;
    if (MessageBoxes::box(QStringLiteral("确定要删除该用户记录吗！"), QStringLiteral("警告"), QMessageBox::Information,
                          QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const QVariantList ids = customerGrid->selectedValues(QStringLiteral("CustID"));
    // Taken before deleting, for placing the current row after the reopen.
    const int position = customers->currentRow();
    CustomerStore store(data);
    for (const QVariant &id : ids) {
        const CustomerStore::Result result = store.remove(id);
        // A customer another workstation deleted already is gone as wanted.
        if (result.outcome == CustomerStore::Outcome::OutcomeUnknown)
            MessageBoxes::dialog(MessageBoxes::DialogType::Confirmation,
                                 DatabaseErrors::withReason(QStringLiteral("可能已删除，请刷新后核对"), result.error),
                                 QMessageBox::Ok);
        else if (result.outcome == CustomerStore::Outcome::Failed)
            MessageBoxes::dialog(MessageBoxes::DialogType::Confirmation,
                                 DatabaseErrors::withReason(QStringLiteral("删除记录失败!"), result.error), QMessageBox::Ok);
    }
    customers->reopen();
    // Keeps the row number, clamped to the new last row. Deleting row 9 of 10 leaves row 8
    // current, and an empty list gives -1.
    customers->setCurrentRow(qMin(position, customers->recordCount() - 1));
}
