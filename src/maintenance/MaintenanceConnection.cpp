/*
 * Gives each maintenance connection its own name and opens an SQLite file by its absolute path.
 */
#include "MaintenanceConnection.h"

#include <QFileInfo>

namespace {
int connectionNumber = 0;
}

// The counter only grows, so two connections of one role still get distinct names.
MaintenanceConnection::MaintenanceConnection(const char *role)
    : DbConnection(QStringLiteral("maintenance-%1-%2").arg(QLatin1String(role)).arg(++connectionNumber))
{
}

bool MaintenanceConnection::openFile(const QString &path, QString *reason)
{
    const QFileInfo file(path);
    return open(DatabaseLocation::fromDbConn(file.absoluteFilePath(), file.absolutePath()), reason);
}
