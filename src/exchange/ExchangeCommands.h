#pragma once

#include "CustomerImport.h"

class MainFrame;
class QWidget;
class TFrm_Data;

// The main window's commands of the data exchange: the customer import.
class ExchangeCommands
{
public:
    // spelling fills the pinyin columns of imported customers.
    static void connect(MainFrame &frame, TFrm_Data &data, QWidget *parent, CustomerImport::NameSpelling spelling);
};
