// The mnemonic code of a name: first-level characters by their pinyin ranges, second-level characters
// from the initials table (its first row checked letter by letter), Latin letters, digits and blanks
// kept, five characters at most, characters outside the table, and a filled mnemonic left alone.

#include "client/admin/employees/PYUnit.h"

#include <QTest>

using namespace nv;

// Runs without widgets; every check goes through NameToInitials, CharToInitial and fillMnemonic.
class TestPyUnit : public QObject {
    Q_OBJECT

private slots:
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("first level") << QStringLiteral("张三") << QStringLiteral("ZS");
        QTest::newRow("range ends") << QStringLiteral("啊座") << QStringLiteral("AZ"); // B0A1 and D7F9
        QTest::newRow("second level") << QStringLiteral("亍丌") << QStringLiteral("CJ");
        QTest::newRow("last of the table") << QStringLiteral("齄") << QStringLiteral("Z");
        // Six characters yield only five initials, because the result is cut at five.
        QTest::newRow("six characters") << QStringLiteral("欧阳中华人民") << QStringLiteral("OYZHR");
        // Latin letters and the blank are copied unchanged and count toward the five, so "Tom Lee"
        // ends as "Tom L".
        QTest::newRow("Latin letters") << QStringLiteral("Tom Lee") << QStringLiteral("Tom L");
        QTest::newRow("digits") << QStringLiteral("张3丰") << QStringLiteral("Z3F");
        QTest::newRow("GBK symbol") << QStringLiteral("李·明") << QStringLiteral("LVM");
        QTest::newRow("GBK extension") << QStringLiteral("丂王") << QStringLiteral("VW");
        QTest::newRow("no place in the table") << QStringLiteral("谸王") << QStringLiteral("W"); // D840
        // A character outside GBK produces nothing, and the characters after it are still
        // converted.
        QTest::newRow("outside GBK") << QStringLiteral("王😀五") << QStringLiteral("WW");
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(NameToInitials(name), initials);
    }

    void firstRowOfTheTable() {
        const QStringList row =
            QStringLiteral(
                "C J W G N S P G C G N E S Y P B T Y Y Z D X Y K Y G T V J N N J Q M B S G Z S C Y J S Y "
                "Y V P G K B Z G Y V Y W J K G K L J S W K P J Q H Y V W V D Z L S G M R Y P Y W W C C K Z "
                "N K Y Y G")
                .split(QLatin1Char(' '));
        // Checks the literal itself: one expected letter for each second byte from 0xA1 to 0xFE.
        QCOMPARE(row.size(), 94);
        for (int i = 0; i < 94; ++i)
            QCOMPARE(QString(CharToInitial(0xD8, static_cast<unsigned char>(0xA1 + i))), row.at(i));
    }

    // Covers 32 first bytes (0xD8 to 0xF7) by 94 second bytes, 3008 pairs in all. A failure names
    // the pair as one hex number, for example 0xD8, 0xA1 as "d8a1".
    void everyTableLetterIsACapital() {
        for (unsigned first = 0xD8; first <= 0xF7; ++first)
            for (unsigned second = 0xA1; second <= 0xFE; ++second) {
                const QChar letter =
                    CharToInitial(static_cast<unsigned char>(first), static_cast<unsigned char>(second));
                QVERIFY2(letter >= QLatin1Char('A') && letter <= QLatin1Char('Z'),
                         qPrintable(QString::number(first * 256 + second, 16)));
            }
    }

    void mnemonicFilled_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("filled");
        QTest::newRow("empty mnemonic")
            << QStringLiteral("张三") << QString() << QStringLiteral("ZS") << true;
        QTest::newRow("filled mnemonic kept")
            << QStringLiteral("李四") << QStringLiteral("ZS") << QStringLiteral("ZS") << false;
        QTest::newRow("empty name") << QString() << QString() << QString() << false;
        QTest::newRow("trimmed") << QStringLiteral("Tom  ") << QString() << QStringLiteral("Tom") << true;
    }
    // fillMnemonic returns true only when it wrote a mnemonic. A filled mnemonic or an empty name
    // leaves the string as it was, and trailing blanks of the name are dropped.
    void mnemonicFilled() {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, filled);
        QString mnemonic = before;
        QCOMPARE(fillMnemonic(name, mnemonic), filled);
        QCOMPARE(mnemonic, after);
    }
};

QTEST_MAIN(TestPyUnit)
#include "tst_pyunit.moc"
