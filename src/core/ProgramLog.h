#pragma once

#include <QString>
#include <QtGlobal>

// The file that keeps the program's warnings and errors for the dealer to send when
// something went wrong: database errors with their reasons, settings that could not be
// written, programs that would not start. It stays small: when it grows past its size the
// older half of the story moves to "<file>.1", replacing the one before.
class ProgramLog
{
public:
    static constexpr qint64 DefaultMaxBytes = 1024 * 1024;

    // ~/.local/state/aftersales/aftersales.log (XDG_STATE_HOME).
    static QString defaultPath();
    // From now on warnings and errors also go to path (its folder is made when missing).
    static void install(const QString &path, qint64 maxBytes = DefaultMaxBytes);
    // The file in use; empty before install().
    static QString path();
};
