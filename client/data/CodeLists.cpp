/*
 * Turns an editor box's object name into a code-list title through a fixed table, and reads that
 * list's entries from Pub_Project through a dataset the caller supplies.
 */
#include "CodeLists.h"

#include "SqlQuote.h"
#include "dataset/ClientDataSet.h"

#include <QHash>

namespace nv {

QString codeListTitle(const QString& boxName) {
    // Built once, on the first call; lookups match the key's exact case.
    static const QHash<QString, QString> titles{
        {QStringLiteral("DW"), QStringLiteral("计量单位")},
        {QStringLiteral("MZ"), QStringLiteral("民族")},
        {QStringLiteral("XL"), QStringLiteral("学历")},
        {QStringLiteral("ZW"), QStringLiteral("职务")},
        {QStringLiteral("JSZC"), QStringLiteral("技术职称")},
        {QStringLiteral("PYXS"), QStringLiteral("聘用形式")},
        {QStringLiteral("LYLY"), QStringLiteral("录用来源")},
        {QStringLiteral("ZY"), QStringLiteral("专业")},
        {QStringLiteral("XLLB"), QStringLiteral("学历类别")},
        {QStringLiteral("ZZMM"), QStringLiteral("政治面貌")},
    };
    // An unknown name yields a default-constructed, empty QString.
    return titles.value(boxName);
}

QStringList projectChildren(const QString& title, ClientDataSet& dataSet) {
    dataSet.close();
    // The subquery finds the ItemType of the node named title, and its children are the rows whose
    // ParentCode equals it. When no node has that TypeName, the subquery gives NULL, no row
    // matches and the list is empty.
    dataSet.setCommandText(
        QStringLiteral(" select TypeName from Pub_Project  where ParentCode = (select ItemType "
                       "from Pub_Project where TypeName=") +
        QuotedStr(title) + QStringLiteral(")"));
    dataSet.open();
    QStringList values;
    // The field is looked up once after open; as the cursor moves, it reads the current row.
    Field& typeName = dataSet.fieldByName(QStringLiteral("TypeName"));
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        values.append(typeName.asString());
    return values;
}

} // namespace nv
