// nvctl demo: an account set filled with generated archive items, loans and returns.

#include "Commands.h"
#include "engine/Engine.h"
#include "schema/AccountStore.h"
#include "schema/DemoData.h"

#include <QElapsedTimer>

namespace nv::nvctl {

namespace {

// "--items" is required, so a value is always present; toInt fails on empty or non-numeric text,
// and negatives are refused as well.
int itemsOf(const ParsedCommand& command) {
    bool ok = false;
    const int items = command.value(QStringLiteral("items")).toInt(&ok);
    if (!ok || items < 0)
        throw UsageError(QStringLiteral("'--items' takes a whole number of 0 or more, not '%1'")
                             .arg(command.value(QStringLiteral("items"))));
    return items;
}

// Without --seed, the default from DemoOptions is returned, so the summary reports the seed
// actually used; toUInt refuses negative values and values above 4294967295.
quint32 seedOf(const ParsedCommand& command) {
    if (!command.isSet(QStringLiteral("seed")))
        return DemoOptions().seed;
    bool ok = false;
    const quint32 seed = command.value(QStringLiteral("seed")).toUInt(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("'--seed' takes a whole number from 0 to 4294967295, not '%1'")
                             .arg(command.value(QStringLiteral("seed"))));
    return seed;
}

// Exact, case-sensitive match on the account number.
bool accountExists(const AccountStore& store, const QString& code) {
    for (const AccountSet& account : store.list()) {
        if (account.accountNo == code)
            return true;
    }
    return false;
}

int runDemo(const ParsedCommand& command) {
    // Both numbers are parsed before the folder is touched, so a bad value is a usage error before
    // anything is created.
    const DemoOptions options{itemsOf(command), seedOf(command)};
    const QString dataDir = command.value(QStringLiteral("data"));
    const QString code = command.value(QStringLiteral("account"));
    requireDataFolder(dataDir);
    const EngineSettings settings = engineSettingsFromEnvironment();
    AccountStore store(dataDir, settings);
    // An existing account set is filled as it stands, and --name is then ignored.
    if (!accountExists(store, code)) {
        // Named after its code unless told otherwise, so that two demo account sets read apart in the
        // chooser and the status bar.
        const QString name = command.isSet(QStringLiteral("name"))
                                 ? command.value(QStringLiteral("name")).trimmed()
                                 : QStringLiteral("演示帐套 %1").arg(code);
        // A given name of only blanks trims to empty and is refused.
        if (name.isEmpty())
            throw UsageError(QStringLiteral("'--name' takes a name that is not empty"));
        store.create({QString(), code, name, QStringLiteral("诺维克示范单位")});
        writeOut(QStringLiteral("Created account set %1 (%2)\n").arg(code, name));
    }

    auto connection = openDatabase(store.databasePath(code), settings);
    QElapsedTimer timer;
    timer.start();
    int tenthsShown = 0;
    // The callback prints at most once per tenth: with total 250, done 30 gives 30*10/250 = 1 and
    // prints 10%, while done 40 is still 1 and prints nothing. qint64 keeps done*10 from
    // overflowing, and a total of 0 prints 100% once.
    generateDemoData(*connection, options, [&](int done, int total) {
        const int tenths = total > 0 ? int(qint64(done) * 10 / total) : 10;
        if (tenths <= tenthsShown)
            return;
        tenthsShown = tenths;
        // Progress goes to standard error, so standard output carries only the created line and
        // the summary.
        writeErr(QStringLiteral("%1% (%2 of %3 items, %4 s)\n")
                     .arg(tenths * 10)
                     .arg(done)
                     .arg(total)
                     .arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    });
    // Taken after generation and before the count queries, so the counts' time is not included.
    const double seconds = double(timer.elapsed()) / 1000.0;

    // These count whole tables, so they include any rows that were there before this run.
    const qint64 items = connection->queryValue(QStringLiteral("select count(*) from zc_Item")).toLongLong();
    const qint64 loans = connection->queryValue(QStringLiteral("select count(*) from zc_jc")).toLongLong();
    const qint64 returns = connection->queryValue(QStringLiteral("select count(*) from zc_gh")).toLongLong();
    writeOut(QStringLiteral("Account set %1 now holds %2 items, %3 open loans and %4 returns (seed %5); "
                            "generated in %6 s\n")
                 .arg(code)
                 .arg(items)
                 .arg(loans)
                 .arg(returns)
                 .arg(options.seed)
                 .arg(seconds, 0, 'f', 1));
    return ExitOk;
}

} // namespace

CommandSpec demoCommand() {
    return {QStringLiteral("demo"),
            QStringLiteral(
                "Fill an account set with demo data (categories, departments, employees, archive items, "
                "loans and returns); the account set is created when it does not exist. The same seed "
                "gives the same rows."),
            {dataOption(),
             {QStringLiteral("account"), QStringLiteral("CODE"),
              QStringLiteral("The account set to fill; its register must be empty."), true},
             {QStringLiteral("items"), QStringLiteral("N"),
              QStringLiteral("How many archive items to write."), true},
             {QStringLiteral("seed"), QStringLiteral("S"),
              QStringLiteral("The seed of the generator (default 1)."), false},
             {QStringLiteral("name"), QStringLiteral("NAME"),
              QStringLiteral("The name of an account set the command creates (default \"演示帐套 CODE\")."),
              false}},
            {},
            {},
            runDemo,
            {}};
}

} // namespace nv::nvctl
