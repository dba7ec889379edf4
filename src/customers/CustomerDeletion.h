#pragma once

class DataGrid;
class TFrm_Data;

// Deleting customers: each with its visits, orders, complaints and goods lines in a
// transaction of its own (CustomerStore::remove), so a customer goes whole or stays whole.
class CustomerDeletion
{
public:
    // Deletes the customers selected in the grid (the current one when none is selected),
    // after the operator confirms. Nothing happens without a grid or without customers.
    static void DelCust(TFrm_Data &data, DataGrid *customerGrid);
};
