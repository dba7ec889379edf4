#include "MessageRecorder.h"
#include "PermissionFunctions.h"
#include "RepeatedStatement.h"
#include "TestDatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// Start-up of the data module: which database it opens, what it does when it cannot, and
// the tables and rows a new database receives.
class TestDataModule : public QObject
{
    Q_OBJECT

private slots:
    void noConfigOpensDefaultDatabase()
    {
        TestHome home(QStringLiteral("sqlite"));
        home.writeConfig(QString());
        MessageRecorder messages;
        TFrm_Data data(home.path());
        QCOMPARE(data.DBReady(), 1);
        QVERIFY(messages.messages().isEmpty());
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("DataBase/server.db"))));
        QVERIFY(data.ConnString().endsWith(QStringLiteral("DataBase/server.db")));
        QVERIFY(data.Qry_Custom->isOpen());
        QCOMPARE(data.Qry_Custom->recordCount(), 1);
    }

    void existingDatabaseIsOpenedAsItIs_data() { TestHome::addEngineRows(); }
    void existingDatabaseIsOpenedAsItIs()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        {
            TFrm_Data data(home.path());
            QVERIFY(data.RunStatement(data.Qry_Temp, QStringLiteral("delete from Dict_modle")));
        }
        TFrm_Data data(home.path());
        QCOMPARE(data.DBReady(), 1);
        QCOMPARE(DataModuleChecks(data).scalar(QStringLiteral("select count(*) from Dict_modle")).toInt(), 0);
        QCOMPARE(DataModuleChecks(data).scalar(QStringLiteral("select count(*) from admin")).toInt(), 1);
    }

    void sqliteFileNamedInConfig()
    {
        TestHome first(QStringLiteral("sqlite"));
        { TFrm_Data data(first.path()); QCOMPARE(data.DBReady(), 1); }
        TestHome second(QStringLiteral("sqlite"));
        // A path written the Windows way still names the file.
        QString path = first.filePath(QStringLiteral("DataBase/server.db"));
        second.writeConfig(QStringLiteral("[config]\ndbconn=%1\n").arg(path.replace(QLatin1Char('/'), QLatin1Char('\\'))));
        MessageRecorder messages;
        TFrm_Data data(second.path());
        QCOMPARE(data.DBReady(), 1);
        QVERIFY(messages.messages().isEmpty());
        QVERIFY(!QFile::exists(second.filePath(QStringLiteral("DataBase/server.db"))));
    }

    void failedConnection_data()
    {
        QTest::addColumn<QString>("dbConn");
        QTest::addColumn<bool>("notADatabase");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("dbConnAfter");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file, yes") << "/nonexistent/server.db" << false << int(QMessageBox::Yes) << "" << "不存在";
        QTest::newRow("missing file, no") << "/nonexistent/server.db" << false << int(QMessageBox::No) << "/nonexistent/server.db" << "不存在";
        QTest::newRow("blanks are a path") << "   " << false << int(QMessageBox::No) << "   " << "不存在";
        QTest::newRow("not a database") << "junk.db" << true << int(QMessageBox::No) << "junk.db" << "文件不是数据库";
        QTest::newRow("server unreachable") << "postgresql://nobody:secret@127.0.0.1:1/none" << false << int(QMessageBox::Yes) << ""
                                            << "无法连接数据库服务器";
    }

    void failedConnection()
    {
        QFETCH(QString, dbConn);
        QFETCH(bool, notADatabase);
        QFETCH(int, answer);
        QFETCH(QString, dbConnAfter);
        QFETCH(QString, reason);
        TestHome home(QStringLiteral("sqlite"));
        if (notADatabase) {
            QFile junk(home.filePath(dbConn));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write(QByteArray(4096, 'x'));
        }
        home.writeConfig(QStringLiteral("[Config]\nDBConn=%1\n[login]\nusername=0\n").arg(dbConn));
        MessageRecorder messages;
        messages.answerNext(QMessageBox::StandardButton(answer));
        TFrm_Data data(home.path());
        QCOMPARE(data.DBReady(), 0);
        QCOMPARE(messages.messages().size(), 1);
        const auto &box = messages.messages().first();
        // The question as it always was, and why on the line below it.
        QVERIFY2(box.text.startsWith(QStringLiteral("连接数据库失败,您要连接本机数据库吗! \n")), qPrintable(box.text));
        QVERIFY2(box.text.section(QLatin1Char('\n'), 1).contains(reason), qPrintable(box.text));
        QCOMPARE(box.caption, QStringLiteral("售后服务管理系统"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(data.ConfigIni().ReadString(QStringLiteral("Config"), QStringLiteral("DBConn"), QStringLiteral("?")), dbConnAfter);
        QCOMPARE(data.ConfigIni().ReadInteger(QStringLiteral("login"), QStringLiteral("username"), -1), 0);
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("DataBase/server.db"))));
    }

    void schemaHasEveryTableAndColumn_data() { TestHome::addEngineRows(); }
    void schemaHasEveryTableAndColumn()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        QCOMPARE(data.DBReady(), 1);
        const QMap<QString, QStringList> expected = {
            {"admin", {"UserID", "UserName", "Password", "PartName", "Remark", "Permit", "IsUser"}},
            {"custom", {"CustID", "CustCode", "Company", "airframe", "Type", "model", "taishu", "retail",
                        "money", "Address", "largess", "Mobile", "Tel", "number", "largessb", "numberB",
                        "gathering", "place", "buydate", "depart", "installdate", "batch", "billcode",
                        "people", "memo", "isgathering", "isuseing", "f_user", "pinyin"}},
            {"contact", {"ContactID", "CustCode", "Company", "Name", "Birthday", "memo1", "memo2", "f_user"}},
            {"T_Schedule", {"ScheduleID", "CustCode", "Subject", "Type", "Company", "Contact", "StartDate",
                            "Memo", "F_User", "Awoke", "AwokeDate", "code", "reason", "repairdate",
                            "finishdate", "engineer", "number", "price", "money", "fee", "depart", "danhao",
                            "jieguo", "tel", "address", "zt"}},
            {"T_Bill", {"lD", "BillDate", "CustCode", "CustName", "F_User", "memo", "level", "people", "memo1", "memo2"}},
            {"T_BillDetail", {"BillDetailID", "batch", "GoodsCode", "GoodsName", "Units", "Number",
                              "SalePrice", "Discount", "SaleMoney", "GoodsUnit", "Memo"}},
            {"T_Goods", {"GoodsCode", "GoodsName", "Category", "GoodsUnit", "Units", "InPrice", "CostPrice", "SalePrice", "Memo"}},
            {"Goods_Category", {"code", "name"}},
            {"T_Other", {"cataid", "name"}},
            {"T_FieldShow", {"TableName", "Field", "Name", "Width", "ShowID", "Show", "SumField", "ShowButton", "DotSize"}},
            {"T_SoftInfo", {"SoftName", "Version", "autocoding"}},
            {"info", {"id", "Company", "Regname", "Address", "fax", "tel", "Postcode", "Version", "name"}},
            {"T_Import", {"ImportID", "tablename", "S_Field", "FieldName", "F_Field"}},
            {"Dict_ClearData", {"Action", "SQL", "F_Flag"}},
            {"T_Part", {"PartID", "PartName", "Remark"}},
            {"T_PartAuthority", {"PartName", "Code", "FunctionName", "Authority", "Tag"}},
            {"T_UserAuthority", {"UserAuthorityID", "UserName", "FunctionName", "Authority", "Tag", "Code"}},
        };
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVERIFY2(data.RunQuery(data.Qry_Temp, QStringLiteral("select * from ") + it.key()), qPrintable(it.key()));
            for (const QString &column : it.value())
                QVERIFY2(data.Qry_Temp->fieldIndex(column) >= 0, qPrintable(it.key() + '.' + column));
        }
        // The login and operator lists read number and name by position.
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select * from admin")));
        QCOMPARE(data.Qry_Temp->fieldName(0).toLower(), QStringLiteral("userid"));
        QCOMPARE(data.Qry_Temp->fieldName(1).toLower(), QStringLiteral("username"));
        for (const char *list : {"Dict_leibie", "Dict_modle", "Dict_custfrom", "Dict_custType", "Dict_people",
                                 "Dict_CustLevel", "Dict_place", "Dict_tslevel", "Dict_yuanyin", "Dict_lx"})
            QVERIFY2(data.RunQuery(data.Qry_Temp, QStringLiteral("select name from ") + list), list);
    }

    void expectedRows_data() { TestHome::addEngineRows(); }
    void expectedRows()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());

        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select * from admin")));
        QCOMPARE(data.Qry_Temp->recordCount(), 1);
        QCOMPARE(data.Qry_Temp->value(0, QStringLiteral("UserID")).toInt(), 1);
        QCOMPARE(data.Qry_Temp->value(0, QStringLiteral("UserName")).toString(), QStringLiteral("Admin"));
        QCOMPARE(data.Qry_Temp->value(0, QStringLiteral("Password")).toString(), QString());
        QVERIFY(data.Qry_Temp->value(0, QStringLiteral("IsUser")).toBool());

        // The administrator's rows are the slots, in code order, each granted.
        const auto &functions = permissionFunctions();
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select * from T_UserAuthority where UserName = 'Admin' order by UserAuthorityID")));
        QCOMPARE(data.Qry_Temp->recordCount(), int(functions.size()));
        QString previous;
        for (int row = 0; row < data.Qry_Temp->recordCount(); ++row) {
            const QString code = data.Qry_Temp->value(row, QStringLiteral("Code")).toString();
            QVERIFY2(code > previous, qPrintable(code));
            previous = code;
            QVERIFY(data.Qry_Temp->value(row, QStringLiteral("Authority")).toBool());
            QCOMPARE(data.Qry_Temp->value(row, QStringLiteral("Tag")).toInt(), 2);
        }
        // Slots that switch nothing are the groups.
        for (int slot : {1, 7, 11, 16, 20, 25})
            QCOMPARE(data.Qry_Temp->value(slot - 1, QStringLiteral("Code")).toString().size(), 2);
        QCOMPARE(data.Qry_Temp->value(2, QStringLiteral("Code")).toString(), QStringLiteral("0102"));
        QVERIFY(data.Qry_Temp->locate(QStringLiteral("Code"), QStringLiteral("0813")));

        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select PartName, count(*) from T_PartAuthority group by PartName order by PartName")));
        QCOMPARE(data.Qry_Temp->recordCount(), 2);
        QCOMPARE(data.Qry_Temp->value(0, 1).toInt(), int(functions.size()));
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select * from T_Part order by PartID")));
        QCOMPARE(data.Qry_Temp->value(0, QStringLiteral("PartName")).toString(), QStringLiteral("超级管理员"));
        QCOMPARE(data.Qry_Temp->value(1, QStringLiteral("PartName")).toString(), QStringLiteral("普通用户"));

        // An ordinary user's template: a group with some functions granted is partly checked.
        QCOMPARE(DataModuleChecks(data).scalar(QStringLiteral("select Tag from T_PartAuthority where PartName = '普通用户' and Code = '01'")).toInt(), 3);

        for (const char *name : {"Custom", "Contact", "Schedule", "Bill", "Billform", "Other", "Goods",
                                 "SelectGoods", "Scheduletj", "import"})
            QVERIFY2(DataModuleChecks(data).scalar(QStringLiteral("select count(*) from T_FieldShow where TableName = :n and Show = 1"),
                            {{":n", QString::fromLatin1(name)}}).toInt() > 0, name);
        QCOMPARE(DataModuleChecks(data).scalar(QStringLiteral("select Name from T_FieldShow where TableName = 'Custom' and Field = 'Company'")).toString(),
                 QStringLiteral("用户名称"));
        QVERIFY(DataModuleChecks(data).scalar(QStringLiteral("select count(*) from T_FieldShow where DotSize in (1, 3)")).toInt() > 0);

        QCOMPARE(DataModuleChecks(data).scalar(QStringLiteral("select SoftName from T_SoftInfo")).toString(), QStringLiteral("售后服务管理系统"));
        QVERIFY(DataModuleChecks(data).scalar(QStringLiteral("select count(*) from T_Import where tablename = 'custom' and F_Field = ' '")).toInt() > 0);
        QVERIFY(DataModuleChecks(data).scalar(QStringLiteral("select count(*) from T_Other where cataid = 'Units'")).toInt() > 0);
        QVERIFY(DataModuleChecks(data).scalar(QStringLiteral("select count(*) from Dict_modle")).toInt() > 0);
    }

    // Every clearing action runs on a filled database in its stored order.
    void clearingActionsRun_data() { TestHome::addEngineRows(); }
    void clearingActionsRun()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        QVERIFY(data.RunStatement(data.Qry_Str, QStringLiteral("insert into custom (CustCode, Company) values ('K1', 'A')")));
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select * from Dict_ClearData where F_Flag = :yes order by ClearDataID"),
                              {{":yes", true}}));
        QVERIFY(data.Qry_Temp->recordCount() > 0);
        QVERIFY(data.beginTransaction());
        for (int row = 0; row < data.Qry_Temp->recordCount(); ++row)
            QVERIFY(data.RunStatement(data.Qry_Str, data.Qry_Temp->value(row, QStringLiteral("SQL")).toString()));
        QVERIFY(data.commit());
        QCOMPARE(DataModuleChecks(data).scalar(QStringLiteral("select count(*) from custom")).toInt(), 0);
    }

    void customerCodeIsUnique_data() { TestHome::addEngineRows(); }
    void customerCodeIsUnique()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        MessageRecorder messages;
        const QString insert = QStringLiteral("insert into custom (CustCode, Company) values (:code, :name)");
        QVERIFY(data.RunStatement(data.Qry_Str, insert, {{":code", "K'1\\%"}, {":name", "甲"}}));
        QVERIFY(!data.RunStatement(data.Qry_Str, insert, {{":code", "K'1\\%"}, {":name", "乙"}}));
        QCOMPARE(messages.messages().size(), 1);
        QCOMPARE(DataModuleChecks(data).scalar(QStringLiteral("select Company from custom where CustCode = :code"), {{":code", "K'1\\%"}}).toString(),
                 QStringLiteral("甲"));
    }

    // A bulk load's statement stores each value as Qt's own binding does (the same value and,
    // on SQLite, the same storage class), reports a refusal the same way and goes on after it.
    void repeatedStatementStoresWhatQtStores_data() { TestHome::addEngineRows(); }
    void repeatedStatementStoresWhatQtStores()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        const QStringList columns = {"CustCode", "Company", "retail", "number", "buydate", "isgathering", "Mobile", "memo"};
        const QVariantList values = {
            QString(), QString(200, QChar(0x9F98)), 1234567890.125, qlonglong(2147483647),
            QDateTime(QDate(2026, 12, 11), QTime(23, 59, 58, 999)), true, QVariant(QMetaType::fromType<QString>()),
            QStringLiteral("多行\n备注 'quoted' %_"),
        };
        const QString sql = QStringLiteral("insert into custom (%1) values (%2)")
                                .arg(columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        QVariantList byQt = values;
        byQt[0] = QStringLiteral("QT");
        QSqlQuery query(data.database());
        QVERIFY(query.prepare(sql));
        for (int i = 0; i < byQt.size(); ++i)
            query.bindValue(i, byQt[i]);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));

        RepeatedStatement statement(data.database(), sql);
        QVariantList fast = values;
        fast[0] = QStringLiteral("QT");
        QVERIFY(!statement.exec(fast));
        QVERIFY(data.dialect().isUniqueViolation(statement.lastError()));
        fast[0] = QStringLiteral("FAST");
        QVERIFY2(statement.exec(fast), qPrintable(statement.lastError().text()));

        const bool sqlite = engine == QLatin1String("sqlite");
        for (const QString &column : columns.mid(1)) {
            const QString read = sqlite ? QStringLiteral("select %1, typeof(%1) from custom where CustCode = :code")
                                        : QStringLiteral("select %1, %1 from custom where CustCode = :code");
            QVERIFY(data.RunQuery(data.Qry_Temp, read.arg(column), {{":code", "QT"}}));
            const QVariant qtValue = data.Qry_Temp->value(0, 0);
            const QString qtClass = data.Qry_Temp->value(0, 1).toString();
            QVERIFY(data.RunQuery(data.Qry_Temp, read.arg(column), {{":code", "FAST"}}));
            QCOMPARE(data.Qry_Temp->value(0, 0), qtValue);
            QCOMPARE(data.Qry_Temp->value(0, 1).toString(), qtClass);
        }
    }

    // Whatever time zone the server keeps, a date and time comes back as it was written.
    void dateTimesKeepTheirValue()
    {
        if (!TestHome::engines().contains(QStringLiteral("postgresql")))
            QSKIP("needs AFTERSALES_TEST_PG");
        TestHome home(QStringLiteral("postgresql"));
        {
            TFrm_Data data(home.path());
            QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select current_database()")));
            const QString database = data.Qry_Temp->value(0, 0).toString();
            QVERIFY(data.RunStatement(data.Qry_Str, QStringLiteral("alter database %1 set timezone to 'Pacific/Kiritimati'").arg(database)));
        }
        TFrm_Data data(home.path());
        const QDateTime written(QDate(2026, 12, 11), QTime(9, 30, 15));
        QVERIFY(data.RunStatement(data.Qry_Str, QStringLiteral("insert into custom (CustCode, buydate) values ('T', :d)"), {{":d", written}}));
        QCOMPARE(DataModuleChecks(data).scalar(QStringLiteral("select buydate from custom where CustCode = 'T'")).toDateTime(), written);
    }

    void queryErrorsReachTheOperator_data() { TestHome::addEngineRows(); }
    void queryErrorsReachTheOperator()
    {
        QFETCH(QString, engine);
        TestHome home(engine);
        TFrm_Data data(home.path());
        MessageRecorder messages;
        QVERIFY(!data.RunQuery(data.Qry_Temp, QStringLiteral("select nosuchcolumn from custom")));
        QCOMPARE(messages.messages().size(), 1);
        QVERIFY(!messages.lastText().isEmpty());
        QVERIFY(!data.Qry_Temp->isOpen());
        QVERIFY(data.RunQuery(data.Qry_Temp, QStringLiteral("select * from custom")));
    }
};

QTEST_MAIN(TestDataModule)
#include "TestDataModule.moc"
