#pragma once

#include "KeyedRecords.h"

// The return visits (table contact) of the customers; each carries its customer's code and name.
class ReturnVisitStore : public KeyedRecords
{
public:
    explicit ReturnVisitStore(TFrm_Data &data);
};
