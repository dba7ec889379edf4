#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <string_view>

typedef struct zip zip_t;

// A zip package (.xlsx, .ods) read through libzip, which checks every offset and length the
// file gives. A part is inflated piece by piece and counted as it comes, so that one that
// inflates to gigabytes is refused at its limit, not after the gigabytes.
class OpcPackage
{
public:
    // The bytes must outlive the package.
    explicit OpcPackage(std::string_view zip);
    ~OpcPackage();
    OpcPackage(const OpcPackage &) = delete;
    OpcPackage &operator=(const OpcPackage &) = delete;

    // When not valid, error() is the message for the operator.
    bool isValid() const { return m_zip != nullptr; }
    QString error() const { return m_error; }
    // What all parts together say they inflate to.
    qint64 declaredSize() const { return m_declared; }
    bool contains(const QString &name) const;
    // What the part says it inflates to (0 when missing); the read holds it to that.
    qint64 partSize(const QString &name) const;

    // Hands the part on in pieces as it inflates; consume returns false to stop early (the
    // read then returns true). False with a message when the part is missing or damaged, or
    // inflates beyond limit bytes, far beyond its compressed size or beyond the size its
    // headers give; what names the part in the message ("工作表").
    bool read(const QString &name, qint64 limit, const QString &what, const std::function<bool(QByteArrayView)> &consume,
              QString *error) const;

private:
    zip_t *m_zip = nullptr;
    qint64 m_declared = 0;
    QString m_error;
};
