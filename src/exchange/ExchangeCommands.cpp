/*
 * Registers the customer import under the main window's command "sss1"; each run opens the import
 * form with the session's operator as owner.
 */
#include "ExchangeCommands.h"

#include "MainFrame.h"
#include "Session.h"
#include "TFrm_Import.h"

void ExchangeCommands::connect(MainFrame &frame, TFrm_Data &data, QWidget *parent, CustomerImport::NameSpelling spelling)
{
    frame.provide("sss1", parent, [&frame, &data, parent, spelling] {
        TFrm_Import::sss1Click(data, spelling, frame.session().OperatorName(), parent);
    });
}
