/*
 * Declares the fields of each dataset of the data module, in column order, as a vector of
 * FieldDef. Each public function chains calls on a private builder, Defs. An add-style call
 * appends one field, a modifier (width, hidden, readOnly, calculated) changes the field appended
 * last, and done() hands the vector out. lendingHead() returns an unfinished builder holding the
 * fifteen columns that lending() and returns() share, and both append their own columns behind
 * them. No state is kept: each call builds a fresh vector.
 */
#include "DmFields.h"

#include <initializer_list>

namespace nv::dmfields {

namespace {

/// Builds a list of field declarations; the modifiers apply to the field added last.
class Defs {
public:
    // Appends one field; size is meaningful for text fields, and the other helpers leave it 0. The
    // name is read as Latin-1 and the label as UTF-8, so the Chinese captions keep their
    // characters. A null label leaves displayLabel as FieldDef sets it.
    Defs& add(const char* name, FieldType type, int size = 0, const char* label = nullptr) {
        FieldDef def;
        def.name = QString::fromLatin1(name);
        def.type = type;
        def.size = size;
        if (label)
            def.displayLabel = QString::fromUtf8(label);
        m_defs.push_back(def);
        return *this;
    }
    Defs& text(const char* name, int size, const char* label = nullptr) {
        return add(name, FieldType::Text, size, label);
    }
    // Each name becomes a text field of the same size, in list order. A modifier chained after
    // this call touches only the last name, so texts({"jysl", "pzr"}, 50).readOnly() would mark
    // pzr alone.
    Defs& texts(std::initializer_list<const char*> names, int size) {
        for (const char* name : names)
            text(name, size);
        return *this;
    }
    Defs& integer(const char* name, const char* label = nullptr) {
        return add(name, FieldType::Integer, 0, label);
    }
    Defs& integers(std::initializer_list<const char*> names) {
        for (const char* name : names)
            integer(name);
        return *this;
    }
    Defs& dateTime(const char* name, const char* label = nullptr) {
        return add(name, FieldType::DateTime, 0, label);
    }
    Defs& yesNo(const char* name, const char* label = nullptr) {
        return add(name, FieldType::Boolean, 0, label);
    }
    // This and the three modifiers below write to m_defs.back(), so each must follow at least one
    // add; on an empty builder back() is undefined behaviour.
    Defs& width(int characters) {
        m_defs.back().displayWidth = characters;
        return *this;
    }
    Defs& hidden() {
        m_defs.back().visible = false;
        return *this;
    }
    Defs& readOnly() {
        m_defs.back().readOnly = true;
        return *this;
    }
    Defs& calculated() {
        m_defs.back().kind = FieldKind::Calculated;
        return *this;
    }
    // Moves the list out and leaves the builder's vector valid but unspecified, so each builder is
    // finished only once.
    std::vector<FieldDef> done() { return std::move(m_defs); }

private:
    // Kept in call order, which becomes the order of the declared fields.
    std::vector<FieldDef> m_defs;
};

/// BillNo … pzr: the columns that zc_jc and zc_gh share.
Defs lendingHead() {
    // Returned without done() so that the caller can append its own columns behind these fifteen:
    // BillNo, BillDate, nine texts, jcrq, nhrq and two texts.
    Defs defs;
    defs.add("BillNo", FieldType::AutoNumber)
        .readOnly()
        .dateTime("BillDate")
        .texts({"bh", "mc", "xh", "xxpz", "syqk", "jcbm", "jybm", "jcr", "jyr"}, 50)
        .dateTime("jcrq")
        .dateTime("nhrq")
        .texts({"jysl", "pzr"}, 50);
    return defs;
}

} // namespace

std::vector<FieldDef> lookUp() {
    // Each width() follows its text(), so Code shows 10 characters wide and Name 30, narrower than
    // their sizes of 20 and 40.
    return Defs().text("Code", 20, "代码").width(10).text("Name", 40, "名称").width(30).done();
}

std::vector<FieldDef> lending() {
    // The fifteen shared columns plus bz give sixteen.
    return lendingHead().text("bz", 50).done();
}

std::vector<FieldDef> returns() {
    // The fifteen shared columns, then ghrq and three texts, give nineteen in all.
    return lendingHead().dateTime("ghrq").texts({"zxr", "zxpzr", "bz"}, 50).done();
}

std::vector<FieldDef> moves() {
    // There is no AutoNumber here because BillNo is a plain integer. Twelve texts, pzr, bz and the
    // three single columns make seventeen.
    return Defs()
        .integer("BillNo")
        .dateTime("BillDate")
        .texts({"bh", "mc", "xh", "xxpz", "syqk", "ycbm", "ycfdd", "ybgry", "zrbm", "xcfdd", "xbgry", "zyr"},
               50)
        .dateTime("zyrq")
        .texts({"pzr", "bz"}, 50)
        .done();
}

std::vector<FieldDef> changes() {
    // Unlike the other registers, BillNo and BillDate come after the seven texts, so the vector
    // puts them last.
    return Defs()
        .texts({"bh", "mc", "xh", "bgyy", "bgqk", "czy", "pzr"}, 50)
        .add("BillNo", FieldType::AutoNumber)
        .readOnly()
        .dateTime("BillDate")
        .done();
}

std::vector<FieldDef> clearances() {
    // BillNO, BillDate and twelve texts make fourteen columns.
    return Defs()
        .add("BillNO", FieldType::AutoNumber)
        .readOnly()
        .dateTime("BillDate")
        .texts({"bh", "mc", "xh", "xxpz", "syqk", "sybm", "bgry", "cfdd", "qlr", "qlfs", "pzr", "bz"}, 50)
        .done();
}

std::vector<FieldDef> repairs() {
    // Texts and dates alternate here, and wxfy is the one integer among them; there are fifteen
    // columns in all.
    return Defs()
        .add("BillNo", FieldType::AutoNumber)
        .readOnly()
        .dateTime("BillDate")
        .texts({"bh", "mc", "xh", "xxpz", "syqk"}, 50)
        .dateTime("sxrq")
        .text("gzxx", 50)
        .dateTime("wxrq")
        .text("wxzk", 50)
        .integer("wxfy")
        .texts({"pjsm", "pzr", "bz"}, 50)
        .done();
}

std::vector<FieldDef> users() {
    // Each hidden() follows the field it hides, so gName and ID are declared but not visible,
    // while uCode and uName stay shown.
    return Defs()
        .text("uCode", 8, "用户代码")
        .text("uName", 20, "用户名称")
        .text("gName", 20, "组别")
        .hidden()
        .integer("ID")
        .hidden()
        .done();
}

std::vector<FieldDef> userGroups() {
    return Defs()
        .text("gName", 20)
        .text("gMemo", 200)
        .integer("bmid", "所属部门")
        .integers({"F1", "F2", "F3"})
        .texts({"S1", "S2", "S3"}, 50)
        .text("mc", 50)
        .done();
}

std::vector<FieldDef> desktopClasses() {
    return Defs().text("gName", 20).text("cName", 30, "桌面类别").done();
}

std::vector<FieldDef> menus() {
    return Defs()
        .text("mName", 30)
        .text("mCaption", 50, "项目")
        .integer("mLevel")
        .integer("mIndex")
        .yesNo("mIsParent")
        .done();
}

std::vector<FieldDef> usageLog() {
    // RQ is declared as FieldType::Date rather than DateTime, and SJ separately as a 5-character
    // text.
    return Defs()
        .text("uName", 20, "用户名称")
        .text("cName", 20, "工作站名称")
        .text("CZ", 30, "操作")
        .add("RQ", FieldType::Date, 0, "日期")
        .text("SJ", 5, "时间")
        .done();
}

std::vector<FieldDef> selections() {
    // DATASELECT goes through add() with size 0, as the other non-text types here do.
    return Defs()
        .texts({"DATASET", "FIELDNAME"}, 20)
        .yesNo("AUTOUPDATE")
        .add("DATASELECT", FieldType::Memo)
        .integer("DefaultRow")
        .done();
}

std::vector<FieldDef> departments() {
    return Defs()
        .integer("ID")
        .text("MC", 50, "名称")
        .width(50)
        .integer("ParentCode")
        .yesNo("ZT")
        .texts({"S1", "S2"}, 50)
        .text("ParentName", 16)
        .done();
}

std::vector<FieldDef> employeeClasses() {
    return Defs().integer("ID").text("MC", 32, "名称").width(16).done();
}

std::vector<FieldDef> employees() {
    // Each calculated() call marks only the text just before it, so only cBMMC and cYGLBMC are
    // calculated. The a-columns stay ordinary text fields.
    Defs defs;
    defs.integer("ID")
        .text("BH", 10, "编号")
        .text("XM", 20, "姓名")
        .text("XB", 2, "性别")
        .integer("BMID", "部门")
        .integer("YGLBID", "员工类别")
        .text("ZW", 20, "职务")
        .add("CSRQ", FieldType::Date, 0, "出生日期")
        .text("XL", 10, "学历")
        .text("DH", 20, "联系电话")
        .text("BP", 15, "传唤机号")
        .text("ZZ", 40, "住址")
        .text("SFZH", 18, "身份证号")
        .text("JG", 20, "籍贯")
        .text("YB", 6, "邮编")
        .add("RZRQ", FieldType::Date, 0, "入职日期")
        .integer("JSFF", "工资计算方法")
        .add("JBGZ", FieldType::Float, 0, "基本工资")
        .yesNo("LZ", "已离职")
        .yesNo("YWYBZ", "业务员")
        .text("S1", 50, "助记码")
        .text("S2", 50, "电子邮件")
        .add("F1", FieldType::Float)
        .add("F2", FieldType::Float)
        .yesNo("HF", "已参保")
        .text("MZ", 20, "民族")
        .text("XLLB", 20, "学历类别")
        .text("DACODE", 50)
        .text("JSZC", 20, "技术职称")
        .text("XUEXIAO", 50, "毕业院校")
        .text("ZUANYE", 30, "专业")
        .dateTime("BYRQ", "毕业时间")
        .text("LXDH", 50, "联系电话")
        .text("MOVEPHONE", 50, "手机")
        .text("SFZCODE", 50, "身份证号")
        .text("LAIYUAN", 20, "录用来源")
        .text("GZKH", 30, "工资卡号")
        .text("ZZMM", 20, "政治面貌")
        .text("PYXS", 20, "聘用形式")
        .dateTime("QDRQ", "合同签订")
        .text("HTQX", 20)
        .dateTime("HTDQSJ", "合同到期")
        .yesNo("CB", "已婚")
        .add("YGIMAGE", FieldType::Blob)
        .text("GRJL", 200, "个人简历")
        .text("BZ", 100, "备注")
        .text("YBH", 50, "医保号")
        .text("SBH", 50, "社保号")
        .text("GJJ", 50, "公积金")
        .text("DAH", 50, "员工档案号")
        .dateTime("ZZRQ", "转正日期")
        .integer("DWGL", "本单位工龄")
        .integer("GL", "工龄")
        .dateTime("LZRQ", "离职日期")
        .text("LZLX", 20, "离职类型")
        .text("LZYY", 100, "离职原因")
        .texts({"V1", "V2", "V3", "V4", "V5"}, 50)
        .integers({"F3", "F4", "F5", "F6"})
        // Columns the employee query adds; never written back.
        .text("aBMMC", 50, "部门")
        .text("aYGLBMC", 32, "员工类别")
        .text("aYWYBZ", 2, "业务员")
        .text("aJSFF", 4, "工资计算方法")
        .text("aLZ", 2, "已离职")
        // Computed locally from Bm and Yglb.
        .text("cBMMC", 50, "部门")
        .calculated()
        .text("cYGLBMC", 32, "员工类别")
        .calculated();
    return defs.done();
}

std::vector<FieldDef> photos() {
    return Defs()
        .integers({"ID", "YGID"})
        .text("Ext", 20)
        .add("pict", FieldType::Blob)
        .text("V1", 40)
        .text("V2", 20)
        .texts({"V3", "V4"}, 50)
        .done();
}

std::vector<FieldDef> companyInfo() {
    // fTaxAddRate and fTaxRate are Decimal fields added with size 0, because add() takes no
    // precision.
    return Defs()
        .integer("fAccountID")
        .dateTime("fBeginDate")
        .dateTime("fCurrentDate")
        .dateTime("fEndDate")
        .text("fNatureMoney", 50)
        .integer("fDefaultPrice")
        .yesNo("fIsAutoAlarm")
        .yesNo("fIsAudit")
        .yesNo("fIsMultiMoney")
        .text("fversion", 50)
        .text("fWhich", 50, "邮政编码")
        .text("fCompanyName", 50, "企业名称")
        .text("fEnglishName", 100)
        .text("fCompanyType", 50)
        .text("fAddress", 50, "联系地址")
        .text("fTel", 50, "联系电话")
        .text("fPostCode", 50, "传真")
        .text("fLawMan", 50, "联系人")
        .texts({"fTaxAccout", "fBank", "fBankAccount"}, 50)
        .text("fHomePage", 200, "电子信箱")
        .add("fTaxAddRate", FieldType::Decimal)
        .add("fTaxRate", FieldType::Decimal)
        .integer("fStatus")
        .integer("fAuditNum", "多层审核")
        .text("fExportModalFile", 255, "Excel模板文件")
        .integer("fExportModalRow", "表头行数")
        .yesNo("fIsOrderKC", "销售订单影响库存")
        .text("fExcelPageSetup", 255)
        .done();
}

std::vector<FieldDef> tableColumns() {
    // ID is the only AutoNumber field here and is read-only. F1 and F2 are Float, unlike the
    // integer F-fields of userGroups.
    return Defs()
        .add("ID", FieldType::AutoNumber)
        .readOnly()
        .texts({"TableName", "ColumnName"}, 255)
        .yesNo("IsShow")
        .integer("Width")
        .texts({"S1", "S2"}, 255)
        .add("F1", FieldType::Float)
        .add("F2", FieldType::Float)
        .texts({"Zt1", "Zt2"}, 255)
        .done();
}

} // namespace nv::dmfields
