#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// What a copy of the database's rows between engines takes: every table of the program but
// the record of its schema version, which the target keeps. The copy itself (keys and row
// versions as they are, the target's tables emptied and refilled, its key counters set past
// the highest keys) is PostgresBulkCopy's.
class RowCopy
{
public:
    using Progress = std::function<void(qint64 done, qint64 total)>;

    static QStringList tables();
};
