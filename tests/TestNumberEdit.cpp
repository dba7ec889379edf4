/*
 * Qt Test data-driven tests for NumberEdit, each building a fresh box so no state carries between
 * rows. The typing rows send keystrokes through typeKeys and check the shown text, acceptability,
 * marking and resulting value. The storedValues rows set a value directly and check how it is
 * displayed and that it comes back exactly, type included, while untouched. The last test edits a
 * stored value and then types the original back, checking isUnchanged at each step.
 */
#include "NumberEdit.h"
#include "TypeKeys.h"

#include <QTest>

// The number box of the editors: what a clerk can type into it, how a stored number shows,
// and that an untouched value goes back as it came.
class TestNumberEdit : public QObject
{
    Q_OBJECT

private slots:
    void typing_data()
    {
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("value");   // invalid: not acceptable
        // The non-digit character is dropped as typed, so only the digits show and the value is
        // 50.
        QTest::newRow("letters refused") << false << "50元" << "50" << QVariant(50.0);
        // Full-width digits and the full-width point show and parse as their ASCII forms.
        QTest::newRow("full-width digits") << false << "１２３．５" << "123.5" << QVariant(123.5);
        QTest::newRow("group separators") << false << "1,234,567.5" << "1,234,567.5" << QVariant(1234567.5);
        QTest::newRow("negative") << false << "-12.5" << "-12.5" << QVariant(-12.5);
        // Eleven significant digits survive both in the text and in the double value.
        QTest::newRow("longer than six") << false << "123456789.25" << "123456789.25" << QVariant(123456789.25);
        QTest::newRow("point alone") << false << "." << "." << QVariant();
        QTest::newRow("sign alone") << false << "-" << "-" << QVariant();
        // A null but valid double: valid, so the box must be acceptable and unmarked, and null, so
        // typing() only checks that value() is null.
        QTest::newRow("empty") << false << "" << "" << QVariant(QMetaType::fromType<double>());
        // What an integer box cannot hold stays as typed, marked, and is no value.
        QTest::newRow("integer keeps a point") << true << "1.5" << "1.5" << QVariant();
        QTest::newRow("integer keeps a full-width point") << true << "１。５" << "1.5" << QVariant();
        QTest::newRow("integer keeps digits past its range") << true << "21474836470" << "21474836470" << QVariant();
        QTest::newRow("integer") << true << "-1,024" << "-1,024" << QVariant(-1024);
    }
    void typing()
    {
        QFETCH(bool, integer);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QVariant, value);
        NumberEdit box;
        box.setInteger(integer);
        typeKeys(&box, keys);
        QCOMPARE(box.text(), shown);
        // Acceptable and marked are always opposite, both following whether the expected value is
        // valid.
        QCOMPARE(box.isAcceptable(), value.isValid());
        QCOMPARE(box.isMarked(), !value.isValid());
        // Three cases: a valid non-null value is compared, a valid null one is only checked for
        // null, and an invalid one skips the value check.
        if (value.isValid() && !value.isNull())
            QCOMPARE(box.value(), value);
        if (value.isNull() && value.isValid())
            QVERIFY(box.value().isNull());
    }

    void storedValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cents") << QVariant(12345.67) << "12345.67";
        QTest::newRow("million and a half") << QVariant(1234567.5) << "1234567.5";
        // 1e20 must show every digit rather than switching to exponent form.
        QTest::newRow("no exponent") << QVariant(1e20) << "100000000000000000000";
        QTest::newRow("small fraction") << QVariant(0.000125) << "0.000125";
        QTest::newRow("integer") << QVariant(qlonglong(7)) << "7";
        QTest::newRow("zero") << QVariant(0.0) << "0";
        // Text that holds a number shows normalised, dropping the trailing zero, yet value() still
        // returns the original string below.
        QTest::newRow("number as text") << QVariant(QStringLiteral("12.50")) << "12.5";
        QTest::newRow("null") << QVariant(QMetaType::fromType<double>()) << "";
    }
    void storedValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        NumberEdit box;
        box.setValue(stored);
        QCOMPARE(box.text(), shown);
        // Untouched, the value goes back exactly as it came, type and all.
        QVERIFY(box.isUnchanged());
        QCOMPARE(box.value(), stored);
        // Checked apart from the value comparison so that, for example, a qlonglong 7 cannot come
        // back as a double 7.
        QCOMPARE(box.value().metaType(), stored.metaType());
    }

    void editedValueIsWhatWasTyped()
    {
        NumberEdit box;
        box.setValue(12345.67);
        box.selectAll();
        typeKeys(&box, QStringLiteral("12345.68"));
        QVERIFY(!box.isUnchanged());
        // The edited value is a double built from the typed text.
        QCOMPARE(box.value(), QVariant(12345.68));
        // Typed back to what it showed, it is the stored value again.
        box.selectAll();
        typeKeys(&box, QStringLiteral("12345.67"));
        // Being unchanged depends on the text matching what the stored value showed, not on
        // whether any key was typed.
        QVERIFY(box.isUnchanged());
    }
};

QTEST_MAIN(TestNumberEdit)
#include "TestNumberEdit.moc"
