/*
 * Describes the whole database schema as static data: each table with its columns in order, the
 * secondary indexes, and the two "contains" search indexes. Each is built once on its first call
 * and returned by reference for the rest of the run. The helpers in the anonymous namespace fill
 * ColumnDefinition's fields by position, so each table entry reads as name, type, size and
 * caption. findColumn and columnCaption look a column up without regard to case, so a message can
 * name it the way the operator knows it. textLength counts text the way a text column's size does.
 */
#include "TableDefinitions.h"

#include "HzSpell.h"

// The rowVersion helper below names its column with this constant, so the schema and any code that
// reads the header's declaration share one spelling.
const char *const RowVersionColumn = "RowVersion";

namespace {
using T = SqlDialect::ColumnType;

// Each helper fills the aggregate in field order: name, type, size, defaultValue, caption. Only
// text sets a size, and only boolean and rowVersion set a default.
ColumnDefinition autoNumber(const char *name) { return {name, T::AutoNumber}; }
// The size is the column's limit in characters as textLength counts them, so a Chinese name of 50
// characters fits a text(…, 50) column.
ColumnDefinition text(const char *name, int size, const char *caption = nullptr) { return {name, T::Text, size, nullptr, caption}; }
ColumnDefinition memo(const char *name, const char *caption = nullptr) { return {name, T::Memo, 0, nullptr, caption}; }
ColumnDefinition integer(const char *name, const char *caption = nullptr) { return {name, T::Integer, 0, nullptr, caption}; }
ColumnDefinition real(const char *name, const char *caption = nullptr) { return {name, T::Float, 0, nullptr, caption}; }
ColumnDefinition money(const char *name, const char *caption = nullptr) { return {name, T::Money, 0, nullptr, caption}; }
ColumnDefinition dateTime(const char *name, const char *caption = nullptr) { return {name, T::DateTime, 0, nullptr, caption}; }
// A boolean takes a default instead of a caption, written as SQL text such as "TRUE" or "FALSE",
// so no boolean column has a caption and columnCaption falls back to its name.
ColumnDefinition boolean(const char *name, const char *def = nullptr) { return {name, T::Boolean, 0, def}; }
// Every row of a versioned table starts with a count of 0 in an integer column.
ColumnDefinition rowVersion() { return {RowVersionColumn, T::Integer, 0, "0"}; }

// THzSpell::InitialsReadings of a name of 200 characters at most.
constexpr int NameReadingsWidth = THzSpell::MaxReadings * (200 + 1);

// A reference list is an autonumber id plus a name of up to 50 characters. The editors' combo
// boxes take their entries from these tables through setList, for example Dict_people, and their
// line edits are capped at the same 50.
TableDefinition referenceList(const char *name)
{
    return {name, {autoNumber("id"), text("name", 50, "名称")}};
}
} // namespace

// The table list is a function-local static, built on the first call and kept until exit. Because
// of this, the returned reference and every ColumnDefinition pointer that findColumn hands out
// stay valid. Order matters: columns keep their defined order, and T_Other's entry text is read by
// position.
const std::vector<TableDefinition> &tableDefinitions()
{
    // Columns that receive entries of the reference lists or values copied from another
    // table are at least as wide as their sources.
    static const std::vector<TableDefinition> tables = {
        {"admin",
         {autoNumber("UserID"), text("UserName", 50, "用户名"), text("Password", 128, "密码"),
          text("PartName", 50, "角色"), text("Remark", 200, "描述"), integer("Permit"), boolean("IsUser", "TRUE")}},
        {"T_Part", {{"PartID", T::Integer}, text("PartName", 50, "角色"), text("Remark", 200, "描述")}},
        {"T_PartAuthority",
         {autoNumber("PartAuthorityID"), text("PartName", 50), text("Code", 20),
          text("FunctionName", 50), boolean("Authority"), integer("Tag")}},
        {"T_UserAuthority",
         {autoNumber("UserAuthorityID"), text("UserName", 50), text("FunctionName", 50),
          boolean("Authority"), integer("Tag"), text("Code", 20)}},
        {"custom",
         {autoNumber("CustID"), text("CustCode", 50, "用户编号"), text("Company", 200, "用户名称"),
          text("airframe", 50, "机身编码"), text("Type", 200, "机型"), text("model", 50, "品牌"),
          text("taishu", 50, "数量"), real("retail", "单价"), real("money", "总金额"),
          text("Address", 160, "通讯地址"), text("largess", 50, "赠品名称A"), text("Mobile", 20, "手机号码"),
          text("Tel", 20, "联系电话"), integer("number", "赠品数量A"), text("largessb", 50, "赠品名称B"),
          integer("numberB", "赠品数量B"), real("gathering", "收款"), text("place", 50, "购买地点"),
          dateTime("buydate", "购买日期"), text("depart", 50, "安装部"), dateTime("installdate", "安装日期"),
          text("batch", 50, "安装单号"), text("billcode", 50, "发票号"), text("people", 50, "安装员"),
          memo("memo", "备注信息"), boolean("isgathering", "FALSE"), boolean("isuseing", "FALSE"),
          text("f_user", 50, "制单人"), text("pinyin", 200, "拼音码"),
          // Every initials string of the name over its common readings, for the name search.
          text("pinyin_readings", NameReadingsWidth, "拼音码(多音)"), rowVersion()}},
        {"contact",
         {autoNumber("ContactID"), text("CustCode", 50, "用户编号"), text("Company", 200, "用户名称"),
          text("Name", 50, "回访人"), dateTime("Birthday", "回访日期"), memo("memo1", "回访处理"),
          memo("memo2", "回访内容"), text("f_user", 50, "操作员"), rowVersion()}},
        {"T_Schedule",
         {autoNumber("ScheduleID"), text("CustCode", 50, "用户编号"), text("Subject", 50, "维修性质"),
          text("Type", 50, "品牌"), text("Company", 200, "用户名称"), text("Contact", 50, "服务方式"),
          text("StartDate", 50, "报修日期"), memo("Memo", "服务内容"), text("F_User", 50, "操作员"),
          boolean("Awoke", "FALSE"), dateTime("AwokeDate", "提醒日期"), text("code", 50, "机身编码"),
          text("reason", 50, "故障原因"), dateTime("repairdate", "报修日期"), dateTime("finishdate", "修复日期"),
          text("engineer", 50, "维修人员"), text("number", 50, "服务项目"), text("price", 50, "机型"),
          text("money", 50, "接单员"), real("fee", "服务费用"), text("depart", 50, "服务类型"),
          text("danhao", 50, "维修单号"), memo("jieguo", "结果"), text("tel", 50, "电话"),
          text("address", 160, "地址"), text("zt", 50, "完成状态"), rowVersion()}},
        {"T_Bill",
         {autoNumber("lD"), dateTime("BillDate", "投诉时间"), text("CustCode", 50, "用户编号"),
          text("CustName", 200, "用户名称"), text("F_User", 50, "操作员"), text("memo", 200, "投诉原因"),
          text("level", 50, "级别"), text("people", 50, "接受人"), memo("memo1", "投诉处理结果"),
          memo("memo2", "备注"), rowVersion()}},
        {"T_BillDetail",
         {autoNumber("BillDetailID"), text("batch", 50, "安装单号"), text("GoodsCode", 50, "编码"),
          text("GoodsName", 50, "型号"), text("Units", 50, "计量单位"), real("Number", "数量"),
          real("SalePrice", "单价"), real("Discount", "折扣"), money("SaleMoney", "金额"),
          text("GoodsUnit", 50, "规格"), memo("Memo", "备注"), rowVersion()}},
        {"T_Goods",
         {autoNumber("GoodsID"), text("GoodsCode", 50, "编码"), text("GoodsName", 50, "型号"),
          text("Category", 20, "型号类别"), text("GoodsUnit", 50, "商品规格"), text("Units", 50, "计量单位"),
          real("InPrice", "采购价"), real("CostPrice", "成本价"), real("SalePrice", "销售定价"),
          memo("Memo", "备注信息"), rowVersion()}},
        {"Goods_Category", {autoNumber("CategoryID"), text("code", 20, "编码"), text("name", 50, "名称")}},
        referenceList("Dict_leibie"),
        referenceList("Dict_modle"),
        referenceList("Dict_custfrom"),
        referenceList("Dict_custType"),
        referenceList("Dict_people"),
        referenceList("Dict_CustLevel"),
        referenceList("Dict_place"),
        referenceList("Dict_tslevel"),
        referenceList("Dict_yuanyin"),
        referenceList("Dict_lx"),
        // The entry text is read by position: it must stay the second column.
        {"T_Other", {text("cataid", 50), text("name", 50), autoNumber("OtherID")}},
        {"T_FieldShow",
         {autoNumber("FieldShowID"), text("TableName", 50), text("Field", 50), text("Name", 50, "列名"),
          integer("Width"), integer("ShowID"), integer("Show"), integer("SumField"),
          integer("ShowButton"), integer("DotSize")}},
        {"T_SoftInfo", {text("SoftName", 50, "程序名称"), text("Version", 20, "版本"), integer("autocoding"),
                        autoNumber("SoftInfoID")}},
        {"info",
         {autoNumber("id"), text("Company", 50, "公司名称"), text("Regname", 20, "注册名称"),
          text("Address", 50, "地址"), text("fax", 50, "传真"), text("tel", 50, "电话"),
          text("Postcode", 50, "邮政编码"), text("Version", 10, "版本"), text("name", 50, "联系人")}},
        {"T_Import",
         {autoNumber("ImportID"), text("tablename", 50), text("S_Field", 30),
          text("FieldName", 50), text("F_Field", 50)}},
        {"Dict_ClearData",
         {autoNumber("ClearDataID"), text("Action", 50), memo("SQL"), boolean("F_Flag", "TRUE")}},
        // The highest sequence each day's order numbers ("AZ-yyyy-MM-dd-") reached, kept when
        // the rows carrying them are deleted, so that no number is handed out twice.
        {"T_OrderNumbers", {autoNumber("OrderNumbersID"), text("Prefix", 20), integer("Highest")}},
        // One row: the version of this schema, for upgrades by later programs.
        {"T_SchemaVersion", {integer("Version")}},
    };
    return tables;
}

const std::vector<IndexDefinition> &indexDefinitions()
{
    // Each entry gives a name, a table, a column list or expression, uniqueness, and an optional
    // partial-index condition. Expressions such as lower(UserName) go into the index as written.
    // The day indexes keep exactly a day's prefix: "AZ-" is 3 characters, "yyyy-MM-dd" is 10 and
    // the closing dash is 1, so substr(…, 1, 14).
    static const std::vector<IndexDefinition> indexes = {
        {"ix_custom_custcode", "custom", "CustCode", true},
        {"ix_custom_f_user", "custom", "f_user"},
        // Two workstations must never hand out the same installation order number.
        {"ix_custom_batch", "custom", "batch", true, "batch LIKE 'AZ-%'"},
        // The numbers of one day ("AZ-yyyy-MM-dd-"), whatever the server's collation.
        {"ix_custom_batch_day", "custom", "substr(batch, 1, 14)"},
        // The usual sorts of the customer list, and the duplicate-name check.
        {"ix_custom_code_order", "custom", "CustCode, CustID"},
        {"ix_custom_company", "custom", "Company, CustID"},
        {"ix_custom_model", "custom", "model, CustID"},
        {"ix_custom_buydate", "custom", "buydate, CustID"},
        {"ix_custom_installdate", "custom", "installdate, CustID"},
        {"ix_custom_money", "custom", "money, CustID"},
        // The list opens in key order with its footer's totals (总金额, 收款): all read from this
        // small index instead of the whole table.
        {"ix_custom_key_totals", "custom", "CustID, money, gathering"},
        {"ix_contact_custcode", "contact", "CustCode"},
        {"ix_schedule_custcode", "T_Schedule", "CustCode"},
        // Two workstations must never hand out the same repair order number.
        {"ix_schedule_danhao", "T_Schedule", "danhao", true, "danhao LIKE 'WX-%'"},
        {"ix_schedule_danhao_day", "T_Schedule", "substr(danhao, 1, 14)"},
        {"ix_bill_custcode", "T_Bill", "CustCode"},
        {"ix_billdetail_batch", "T_BillDetail", "batch"},
        {"ix_userauthority_username", "T_UserAuthority", "UserName"},
        // Operator names are unique without regard to case, also when two workstations add
        // the same name at once.
        {"ix_admin_username", "admin", "lower(UserName)", true},
        {"ix_fieldshow_tablename", "T_FieldShow", "TableName"},
        {"ix_ordernumbers_prefix", "T_OrderNumbers", "Prefix", true},
        // Two workstations adding one goods code at the same moment store it once.
        {"ix_goods_goodscode", "T_Goods", "GoodsCode", true},
    };
    return indexes;
}

const ContainsIndex &customerSearchIndex()
{
    // Built from the table, its key column, the searched columns and a second list that repeats
    // only the telephone columns. Every name here must match a column of custom as defined above.
    static const ContainsIndex index{QStringLiteral("custom"), QStringLiteral("CustID"),
                                     {QStringLiteral("pinyin_readings"), QStringLiteral("Company"), QStringLiteral("Mobile"),
                                      QStringLiteral("Tel"), QStringLiteral("Address"), QStringLiteral("CustCode"),
                                      QStringLiteral("airframe"), QStringLiteral("batch")},
                                     {QStringLiteral("Mobile"), QStringLiteral("Tel")}};
    return index;
}

const ContainsIndex &repairOrderSearchIndex()
{
    // The searched columns are the repair order's own copies (Company, code, tel, address), with
    // tel alone in the second list.
    static const ContainsIndex index{QStringLiteral("T_Schedule"), QStringLiteral("ScheduleID"),
                                     {QStringLiteral("Company"), QStringLiteral("code"), QStringLiteral("tel"), QStringLiteral("address")},
                                     {QStringLiteral("tel")}};
    return index;
}

QList<const ContainsIndex *> searchIndexes()
{
    // Customer index first, then repair orders. The pointers are to function statics, so they
    // outlive the returned list.
    return {&customerSearchIndex(), &repairOrderSearchIndex()};
}

// Takes the first table whose name matches and returns null if that table lacks the column,
// without looking any further. For example, findColumn("CUSTOM", "mobile") returns custom's Mobile
// definition, and findColumn("custom", "nothing") returns null.
const ColumnDefinition *findColumn(const QString &table, const QString &column)
{
    for (const auto &definition : tableDefinitions()) {
        if (table.compare(QLatin1String(definition.name), Qt::CaseInsensitive) != 0)
            continue;
        for (const auto &c : definition.columns) {
            if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                return &c;
        }
        return nullptr;
    }
    return nullptr;
}

QString columnCaption(const QString &table, const QString &column)
{
    const ColumnDefinition *definition = findColumn(table, column);
    // Falls back to the column name exactly as the caller passed it when the column is unknown or
    // has no caption. For example, columnCaption("admin", "Permit") gives "Permit", because
    // integer("Permit") was given no caption.
    return definition && definition->caption ? QString::fromUtf8(definition->caption) : column;
}

int textLength(const QString &text)
{
    int length = 0;
    // A surrogate pair counts once: "a" followed by a character outside the basic plane is 3
    // QChars but a length of 2. A high surrogate with no low one after it, or a lone low
    // surrogate, still counts as one character.
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate())
            ++it;
        ++length;
    }
    return length;
}
