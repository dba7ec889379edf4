#pragma once

#include "KeyedRecords.h"

// The complaints (table T_Bill) of the customers; each carries its customer's code and name.
class ComplaintStore : public KeyedRecords
{
public:
    explicit ComplaintStore(TFrm_Data &data);
};
