/*
 * Measures how many Jet statements per second the translator turns into SQLite text, with or
 * without its cache, over a fixed corpus. jetCorpus builds the corpus once, and
 * translationsPerSecond repeats whole passes over it until a minimum time has elapsed, then
 * divides the count by the measured time. The corpus mixes plain and joined selects, aggregates,
 * subqueries, a union, inserts, updates and deletes, so one rate covers many constructs.
 */
#include "TranslatorBench.h"

#include "BenchTimer.h"
#include "engine/JetTranslator.h"

namespace nv::bench {

// A function-local static is initialised once, on the first call, and returned by reference, so
// building the list never falls inside a timed loop.
const QStringList& jetCorpus() {
    // The texts keep Jet forms such as #...# date literals, bracketed names, iif, switch, Nz, top,
    // "delete *", doubled quotes inside literals, leading and doubled spaces, and non-ASCII
    // literals and aliases.
    static const QStringList corpus{
        QStringLiteral("select * from zc_Item order by ItemType,ItemNO"),
        QStringLiteral("select * from zc_Item where ItemType = '通知' order by ItemNO"),
        QStringLiteral("select * from zc_Item where ItemType in ('通知','会议纪要','请示报告') and Depart in "
                       "('总经理办公室','秘书科','档案室') order by ItemType,ItemNO"),
        QStringLiteral(
            "select top 100 ItemNO, ItemName, DjDate from zc_Item where DjDate >= #2019-01-01# and "
            "DjDate < #2020-01-01# order by DjDate desc"),
        QStringLiteral(
            "select ItemNO, ItemName, iif(isnull(BZ), '', BZ) as Remark from zc_Item where ItemName "
            "like '%预算%'"),
        QStringLiteral("select Depart, count(*) as 数量 from zc_Item group by Depart order by count(*) desc"),
        QStringLiteral(
            "select Year(DjDate) as 年度, count(*) from zc_Item where GG <> '公开' group by Year(DjDate)"),
        QStringLiteral("select [ItemNO], [ItemName], Left(ItemName, 10) + '…' as Short from [zc_Item] where "
                       "Len(ItemName) > 10"),
        QStringLiteral("SELECT A.TypeName AS ParentName, B.* FROM Pub_ItemType B LEFT JOIN Pub_ItemType A ON "
                       "B.ParentCode=A.ItemType order by B.ItemType"),
        QStringLiteral(
            " SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID where "
            "C.ID in (1,101,102,2,201,202)"),
        QStringLiteral(
            " select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC,  iif(YWYBZ, '是', '否') as aYWYBZ,  "
            "switch(JSFF=1, '月薪', JSFF=2, '计件') as aJSFF,  iif(LZ, '是', '否') as aLZ  from YG Y,BM C "
            "where   Y.BMID = C.ID "),
        QStringLiteral(" select Y.XM   from YG Y, BM C  where   Y.BMID = C.ID  and C.MC in "
                       "('财务部','会计科','出纳科')"),
        QStringLiteral(" select Name from zc_Project where Pid = 9995 order by OrderIndex"),
        QStringLiteral(
            " select TypeName from Pub_Project  where ParentCode = (select ItemType from Pub_Project "
            "where TypeName='民族')"),
        QStringLiteral(" select count(*) from AppUserGroup where gMemo = '101'"),
        QStringLiteral(" select count(*) from HP where hplbid = 10101"),
        QStringLiteral(" select top 1 bmid  from AppUserGroup where gName='系统管理组'"),
        QStringLiteral("select * from AppUser where uCode = 'SYS'"),
        QStringLiteral("select * from AppLog order by RQ desc,uName,SJ"),
        QStringLiteral("select * from AppMenu order by mIndex"),
        QStringLiteral("select mName from AppMenu where mName not in (select mName from AppGroupMenu where "
                       "gName = '系统管理组') and mName+aName not in (select mName+aName from appaction)"),
        QStringLiteral("Select MaxNo from MaxBillNo where TableName='JC202606'"),
        QStringLiteral("delete from Sys_FuncItem where Indexno like '04%' "),
        QStringLiteral("delete from Sys_GroupFuncRight where CompanyCode='NV' and UserGroupNo='档案管理组'"),
        QStringLiteral("insert into  Sys_FuncItem(ObjectType,IndexNo,FuncItemNo,FuncItemName) "
                       "Values('Bill','041','Auditing2','二审')"),
        QStringLiteral(
            "insert into Sys_GroupFuncRight values('NV','档案管理组','0102','mnuItem_Jc','New,Edit',"
            "'2026-06-30')"),
        QStringLiteral("select * from zc_gh where 1=2"),
        QStringLiteral("select * from zc_jc order by BillDate desc, bh"),
        QStringLiteral("delete * from zc_jc where BillNo = 17"),
        QStringLiteral("update zc_Item set BZ = Nz(BZ, '') + '（已数字化）', Use = '已数字化' where ItemNO = "
                       "'WS-2019-000123'"),
        QStringLiteral("select ItemType, count(*) from zc_Item where ItemType in (select TypeName from "
                       "Pub_ItemType where ParentCode = 101) group by ItemType"),
        QStringLiteral("select UCase(Trim(uCode)) as Code, Mid(uName, 1, 2) from AppUser where gName = "
                       "'系统管理组' union select 'SYS', '系统' from AppUser"),
        QStringLiteral(
            "select * from zc_Item where DjDate between #2001-01-01# and Date() and Month(DjDate) = 6"),
        QStringLiteral("select count(*) from zc_Item where Depart = 'O''Brien''s 科' or BZ is null"),
    };
    // The list holds 34 statements, so one pass translates 34.
    return corpus;
}

// cached picks translateJetSqlCached over translateJetSql; the same 34 texts come back on every
// pass, so from the second pass on the cached call is only given texts it has seen before.
double translationsPerSecond(bool cached, double minimumMs) {
    const QStringList& corpus = jetCorpus();
    qint64 translated = 0;
    qsizetype characters = 0;
    QElapsedTimer timer;
    timer.start();
    // The do-while runs at least one full pass even when minimumMs is zero or negative, and only
    // whole passes count, so translated is always a multiple of 34.
    do {
        for (const QString& statement : corpus) {
            characters += (cached ? translateJetSqlCached(statement) : translateJetSql(statement)).size();
            ++translated;
        }
    } while (elapsedMs(timer) < minimumMs);
    // The time is read again after the last pass and may run past minimumMs: 10,000 passes
    // (340,000 translations) in 1.02 s give about 333,333 per second.
    const double seconds = elapsedMs(timer) / 1000.0;
    // The length keeps the translations from being optimised away.
    return characters > 0 ? double(translated) / seconds : 0.0;
}

} // namespace nv::bench
