// Initial value lists of the template archive database: the drop-down lists of the editors
// (zc_Project) and the employee code lists (Pub_Project).

#include "TemplateData.h"

namespace nv {

namespace {

struct ValueList {
    int number;         ///< list number: the heading row's id, the values' Pid
    const char* title;  ///< heading shown in the options window
    const char* values; ///< initial values separated by "|"; lists filled from other tables have none
};

// 9994 and 9997 are filled from the departments and the employees, so they carry no values of their own.
constexpr ValueList kValueLists[] = {
    {9991, "档案类别", "文书档案|科技档案|会计档案|人事档案|声像档案"},
    {9992, "档案名称", "年度工作总结|会议纪要|合同协议|财务报表|规章制度"},
    {9993, "增加方式", "移交|接收|征集|购置"},
    {9994, "使用部门", ""},
    {9995, "使用情况", "在库|借出|封存|待销毁"},
    {9996, "存放地点", "档案室一号柜|档案室二号柜|资料室|财务室"},
    {9997, "保管人员", ""},
    {9998, "计量单位", "卷|件|册|盒"},
    {9999, "清理方式", "到期销毁|移交档案馆|遗失注销"},
};

constexpr int kHeadingList = 9990;

struct CodeList {
    const char* title;  ///< the title the employee editor looks the list up by
    const char* values; ///< separated by "|"
};

constexpr CodeList kCodeLists[] = {
    {"计量单位", "个|件|台|套|箱"},
    {"民族", "汉族|回族|满族|壮族|蒙古族|维吾尔族|藏族|苗族"},
    {"学历", "博士研究生|硕士研究生|大学本科|大学专科|中专|高中|初中"},
    {"职务", "总经理|副总经理|部门经理|主管|职员"},
    {"技术职称", "高级工程师|工程师|助理工程师|高级会计师|会计师|助理会计师"},
    {"聘用形式", "正式聘用|合同聘用|临时聘用|劳务派遣|返聘"},
    {"录用来源", "校园招聘|社会招聘|内部推荐|人才市场"},
    {"专业", "档案学|计算机科学与技术|会计学|工商管理|法学|汉语言文学"},
    {"学历类别", "全日制|成人教育|自学考试|网络教育"},
    {"政治面貌", "中共党员|共青团员|民主党派|群众"},
};

QStringList splitValues(const char* values) {
    return QString::fromUtf8(values).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QString orderText(int position) {
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

} // namespace

QVector<SeedRows> listSeedRows() {
    SeedRows project{"zc_Project", {"id", "Pid", "Name", "Flag", "OrderIndex"}, {}};
    int headingOrder = 0;
    for (const ValueList& list : kValueLists)
        project.rows.append(
            {list.number, kHeadingList, QString::fromUtf8(list.title), 0, orderText(++headingOrder)});
    // Values are numbered over the whole table from 1, below the heading numbers.
    int nextId = 1;
    for (const ValueList& list : kValueLists) {
        int position = 0;
        for (const QString& value : splitValues(list.values))
            project.rows.append({nextId++, list.number, value, 0, orderText(++position)});
    }

    // Each code list is a top-level node numbered 1, 2, …; its values are its children, numbered
    // list × 100 + position, so the codes stay unique and readable.
    SeedRows codes{"Pub_Project", {"ItemType", "TypeName", "ParentCode", "ZT"}, {}};
    int listCode = 0;
    for (const CodeList& list : kCodeLists) {
        ++listCode;
        codes.rows.append({listCode, QString::fromUtf8(list.title), QVariant(), false});
        int position = 0;
        for (const QString& value : splitValues(list.values))
            codes.rows.append({listCode * 100 + ++position, value, listCode, false});
    }
    return {project, codes};
}

} // namespace nv
