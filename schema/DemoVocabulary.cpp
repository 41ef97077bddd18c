// The word tables of the demo-data generator. Changing any of them changes the rows that a seed gives.

#include "DemoVocabulary.h"

namespace nv::demo {

namespace {

// Splits a '|'-separated UTF-8 list. SkipEmptyParts drops empty pieces, so "a||b|" gives {"a",
// "b"}. The compiler joins adjacent string literals below before this runs. That is why each
// wrapped line ends in '|': without it, the last word of one line would fuse with the first word
// of the next.
QStringList words(const char* separated) {
    return QString::fromUtf8(separated).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Builds a leaf from its name and its '|'-separated title patterns; the placeholders in braces are
// kept as literal text here.
LeafCategory leaf(const char* name, const char* patterns) {
    return {QString::fromUtf8(name), words(patterns)};
}

// Built once, by categoryTree. A seed chooses entries by position, so reordering entries changes
// the rows as much as editing their text does. The top-level weights add up to 34+24+10+12+10+6+4
// = 100, so each reads directly as the percent share TopCategory describes. 声像档案 names no
// department. Every department named here is a top-level entry of departmentTree.
QVector<TopCategory> buildCategoryTree() {
    return {
        {QStringLiteral("文书档案"),
         QStringLiteral("WS"),
         34,
         QStringLiteral("总经理办公室"),
         {{QStringLiteral("行政类"),
           {leaf("通知",
                 "关于{Y}年度{T}的通知|关于做好{T}工作的通知|关于{D}{T}的通知|关于{Y}年{M}月{T}安排的通知"),
            leaf("会议纪要",
                 "{Y}年第{N}次总经理办公会议纪要|{D}{Y}年{M}月工作例会纪要|关于{T}的专题会议纪要"),
            leaf("请示报告", "关于{T}的请示|{D}关于{T}的报告|关于{Y}年度{T}经费的请示"),
            leaf("工作总结", "{D}{Y}年度工作总结|{Y}年{T}工作总结|{D}{Y}年上半年工作总结")}},
          {QStringLiteral("党群类"),
           {leaf("党委文件",
                 "关于{Y}年度党风廉政建设工作的意见|党委{Y}年第{N}次会议决议|关于开展{T}专项检查的通知"),
            leaf("工会文件",
                 "{Y}年职工代表大会决议|关于{Y}年职工福利发放的通知|工会{Y}年第{Q}季度经费使用情况"),
            leaf("团委文件",
                 "关于{Y}年五四评优表彰的决定|团委{Y}年工作计划|关于开展{Y}年青年志愿服务活动的通知")}},
          {QStringLiteral("综合类"),
           {leaf("规章制度", "{T}管理办法|{D}岗位职责说明|{T}实施细则（{Y}年修订）"),
            leaf("合同协议", "{P}技术服务合同|{T}服务协议|{Y}年度{G}采购框架协议"),
            leaf("大事记", "{Y}年大事记|{Y}年第{Q}季度大事记")}}}},
        {QStringLiteral("会计档案"),
         QStringLiteral("KJ"),
         24,
         QStringLiteral("财务部"),
         {{QStringLiteral("会计凭证"),
           {leaf("记账凭证", "{Y}年{M}月记账凭证第{N}册"), leaf("原始凭证", "{Y}年{M}月原始凭证（{D}）")}},
          {QStringLiteral("会计账簿"),
           {leaf("总账", "{Y}年度总分类账"), leaf("明细账", "{Y}年度{A}明细账"),
            leaf("日记账", "{Y}年度现金日记账|{Y}年度银行存款日记账")}},
          {QStringLiteral("财务报告"),
           {leaf("月度报表", "{Y}年{M}月财务报表|{Y}年{M}月费用明细表"),
            leaf("年度决算", "{Y}年度财务决算报告|{Y}年度审计报告|{Y}年度预算执行情况分析")}}}},
        {QStringLiteral("人事档案"),
         QStringLiteral("RS"),
         10,
         QStringLiteral("人力资源部"),
         {{QStringLiteral("干部档案"),
           {leaf("任免材料", "关于{E}同志任职的通知|关于{E}同志免职的通知|{D}负责人任免审批表"),
            leaf("考核材料", "{E}{Y}年度考核登记表|{D}{Y}年度绩效考核汇总表")}},
          {QStringLiteral("职工档案"),
           {leaf("劳动合同", "{E}劳动合同|{E}劳动合同续签|{Y}年新进员工劳动合同汇编"),
            leaf("社保材料", "{Y}年{M}月社会保险缴费明细|{Y}年度住房公积金汇缴清册"),
            leaf("培训记录", "{Y}年{T}培训记录|{E}岗前培训记录|{D}{Y}年业务培训签到表")}}}},
        {QStringLiteral("科技档案"),
         QStringLiteral("KY"),
         12,
         QStringLiteral("技术部"),
         {{QStringLiteral("科研项目"),
           {leaf("立项材料", "{P}立项申请书|{P}可行性论证报告|{P}任务书"),
            leaf("研究报告", "{P}研究报告|{P}中期检查报告|{P}测试报告"),
            leaf("鉴定验收", "{P}验收报告|{P}技术鉴定证书|{P}成果登记表")}},
          {QStringLiteral("产品技术"),
           {leaf("设计图纸", "{P}总体设计图|{P}结构设计图第{N}册|{P}电气原理图"),
            leaf("工艺文件", "{P}工艺规程|{P}作业指导书"),
            leaf("技术标准", "{P}企业标准|{T}技术规范（{Y}版）")}}}},
        {QStringLiteral("基建档案"),
         QStringLiteral("JJ"),
         10,
         QStringLiteral("工程部"),
         {{QStringLiteral("工程项目"),
           {leaf("可行性研究", "{B}可行性研究报告|{B}项目建议书"),
            leaf("施工图纸", "{B}施工图第{N}册|{B}设计变更单"),
            leaf("竣工验收", "{B}竣工验收报告|{B}竣工决算|{B}质量评定表")}},
          {QStringLiteral("设备档案"),
           {leaf("设备购置", "{G}购置合同|{Y}年{G}采购验收单|{G}开箱验收记录"),
            leaf("设备维修", "{G}维修记录（{Y}年）|{G}年度保养计划")}}}},
        {QStringLiteral("声像档案"),
         QStringLiteral("SX"),
         6,
         QString(),
         {{QStringLiteral("照片档案"),
           {leaf("活动照片", "{Y}年{T}活动照片|{D}{Y}年团队建设活动照片"),
            leaf("会议照片", "{Y}年职工代表大会照片|{Y}年度工作会议照片")}},
          {QStringLiteral("录音录像"),
           {leaf("会议录像", "{Y}年度工作会议录像|{Y}年第{N}次专题会议录音"),
            leaf("宣传片", "{Y}年企业宣传片|{P}成果展示片")}}}},
        {QStringLiteral("实物档案"),
         QStringLiteral("SW"),
         4,
         QStringLiteral("总经理办公室"),
         {{QStringLiteral("荣誉实物"),
           {leaf("奖杯奖牌", "{Y}年度先进集体奖牌|{Y}年{T}竞赛奖杯"),
            leaf("证书锦旗", "{Y}年{D}荣誉证书|{Y}年客户赠送锦旗")}}}},
    };
}

// Section names are unique across all departments, not only within one, because items and loans
// name a department by its text alone. 总经理办公室 is the only name here ending in 办公室, the case
// StaffWords::officeHead covers.
QVector<DepartmentNode> buildDepartmentTree() {
    return {
        {QStringLiteral("总经理办公室"), words("秘书科|档案室")},
        {QStringLiteral("财务部"), words("会计科|出纳科")},
        {QStringLiteral("人力资源部"), words("招聘培训科|薪酬福利科")},
        {QStringLiteral("行政部"), words("后勤保障科|安全保卫科")},
        {QStringLiteral("技术部"), words("研发一科|研发二科|质量管理科")},
        {QStringLiteral("工程部"), words("项目管理科|造价预算科")},
        {QStringLiteral("市场部"), words("销售科|客户服务科")},
    };
}

} // namespace

// A function-local static is initialized once, on the first call, and C++ makes that first
// initialization safe under concurrent calls. Later calls return the same vector, so the
// references handed out stay valid until the program ends.
const QVector<TopCategory>& categoryTree() {
    static const QVector<TopCategory> tree = buildCategoryTree();
    return tree;
}

const QVector<DepartmentNode>& departmentTree() {
    static const QVector<DepartmentNode> tree = buildDepartmentTree();
    return tree;
}

// The five lists fill TitleWords in its field order: topics, projects, constructions, equipment,
// accounting subjects. Swapping two lists would put, say, equipment names into {P} titles.
const TitleWords& titleWords() {
    static const TitleWords words_{
        words("预算调整|安全生产|节假日值班安排|档案管理|信息化建设|办公用品采购|公务车辆管理|保密工作|"
              "节能减排|"
              "职工培训|质量管理|消防安全|绩效考核|人员招聘|财务检查|合同管理|固定资产清查|廉洁从业|"
              "应急演练|客户满意度调查"),
        words("智能仓储管理系统|档案数字化平台|节能型空调机组|新型密集架|远程监控系统|电子公文系统|"
              "数据备份中心|质量追溯系统|移动办公平台|环境监测装置"),
        words("办公楼扩建工程|职工宿舍改造工程|档案库房新建工程|厂区道路硬化工程|食堂改造工程|"
              "消防系统改造工程|配电室扩容工程|停车场建设工程"),
        words("服务器|中央空调机组|档案密集架|复印机|柴油发电机组|客用电梯|扫描仪|恒温恒湿机|"
              "监控摄像机|会议音响系统"),
        words("应收账款|应付账款|管理费用|银行存款|固定资产|其他应收款|主营业务收入|销售费用|原材料|"
              "应交税费"),
    };
    return words_;
}

// The lists fill surnames, then male given-name characters, then female ones. 欧阳 is a
// two-character surname, so a surname is not always one character.
const PersonNames& personNames() {
    static const PersonNames names{
        words("王|李|张|刘|陈|杨|黄|赵|吴|周|徐|孙|马|朱|胡|郭|何|高|林|罗|郑|梁|谢|宋|唐|许|韩|冯|邓|曹|彭|"
              "曾|肖|田|董|袁|潘|于|蒋|蔡|余|杜|叶|程|苏|魏|吕|丁|任|沈|姚|卢|欧阳"),
        words("伟|强|磊|军|勇|杰|涛|斌|超|明|刚|平|辉|鹏|华|飞|鑫|波|宇|浩|凯|健|俊|帆|峰|建|国|志|文|"
              "海|东|林|永|新|春|晓|宏|立|成|博"),
        words("芳|娜|敏|静|丽|艳|娟|霞|玲|婷|雪|慧|莹|琳|颖|倩|洁|燕|丹|蕾|晶|欣|悦|萍|红|梅|兰|秀|"
              "佳|怡|琴|月|云|璐|瑶|雯|薇|岚|彤|佩"),
    };
    return names;
}

// The fields follow StaffWords order: 部门经理 is the department head, 主任 the office head, 科长 the
// section head. The education weights add up to 45+25+15+10+5 = 100.
const StaffWords& staffWords() {
    static const StaffWords staff{
        QStringLiteral("部门经理"),
        QStringLiteral("主任"),
        QStringLiteral("科长"),
        words("科员|职员|主管|专员|助理|副科长|工程师"),
        {{QStringLiteral("大学本科"), 45},
         {QStringLiteral("大学专科"), 25},
         {QStringLiteral("硕士研究生"), 15},
         {QStringLiteral("高中"), 10},
         {QStringLiteral("博士研究生"), 5}},
        words("正式员工|合同制员工|劳务派遣|实习生"),
    };
    return staff;
}

// Every weighted list here sums to 100, so each weight is a percent. In Random::weightedIndex, a
// draw of 90 on the states skips 在库 (90 ≥ 88) and leaves 2; since 2 < 6, it picks 封存. 借出 is kept
// apart from the weighted states, so no weighted draw yields it.
const ItemValues& itemValues() {
    static const ItemValues values{
        {{QStringLiteral("公开"), 40},
         {QStringLiteral("内部"), 35},
         {QStringLiteral("秘密"), 15},
         {QStringLiteral("机密"), 8},
         {QStringLiteral("绝密"), 2}},
        {{QStringLiteral("移交"), 70},
         {QStringLiteral("接收"), 15},
         {QStringLiteral("征集"), 8},
         {QStringLiteral("捐赠"), 4},
         {QStringLiteral("复制"), 3}},
        {{QStringLiteral("在库"), 88},
         {QStringLiteral("封存"), 6},
         {QStringLiteral("已数字化"), 4},
         {QStringLiteral("待销毁"), 2}},
        QStringLiteral("借出"),
        {{QStringLiteral("一号库房"), 40},
         {QStringLiteral("二号库房"), 35},
         {QStringLiteral("三号库房"), 20},
         {QStringLiteral("异地备份库"), 5}},
        {{QStringLiteral("卷"), 50},
         {QStringLiteral("件"), 30},
         {QStringLiteral("册"), 12},
         {QStringLiteral("盒"), 8}},
        {{QStringLiteral("永久"), 30}, {QStringLiteral("30年"), 40}, {QStringLiteral("10年"), 30}},
        words("原件|复印件|含电子版|附光盘1张|部分页面破损已修复|另有副本存于异地库|已完成数字化扫描|"
              "附件另行存放|已鉴定延长保管期限"),
        words("完好归还|按期归还|逾期归还|归还时已核对页数"),
    };
    return values;
}

// Unlike the functions above, this builds a new vector on every call. valuesOf drops the weights
// and keeps the order. List 9991 gets the top-level category names in tree order and 9992 five
// leaf-category names of the tree. List 9995 gets the four states followed by 借出, five values in
// all.
QVector<ListValues> listValues() {
    const ItemValues& values = itemValues();
    auto valuesOf = [](const QVector<Weighted>& weighted) {
        QStringList list;
        for (const Weighted& entry : weighted)
            list.append(entry.value);
        return list;
    };
    QStringList topNames;
    for (const TopCategory& top : categoryTree())
        topNames.append(top.name);
    return {
        {9991, topNames},
        {9992, words("请示报告|记账凭证|劳动合同|施工图纸|研究报告")},
        {9993, valuesOf(values.acquisitions)},
        {9995, valuesOf(values.states) << values.lentState},
        {9996, valuesOf(values.places)},
        {9998, valuesOf(values.units)},
    };
}

} // namespace nv::demo
