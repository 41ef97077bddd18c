/*
 * Generates a demo archive register: writes the basic data through writeBaseData, then the
 * requested number of archive items, each with at most one open loan or one return record, all
 * inside one transaction. generateDemoData chooses which items are lent or returned and drives
 * ItemWriter. ItemWriter holds three prepared statements, a precomputed table of day texts,
 * compiled title patterns and serial counters per top-level category and year. All values come
 * from one seeded Random in a fixed order of draws, and dates lie in a fixed range, so a seed
 * yields the same rows on every run. A negative count or a register that already holds items is
 * refused.
 */
#include "DemoData.h"

#include "DemoBase.h"
#include "DemoRandom.h"
#include "DemoVocabulary.h"
#include "core/DateText.h"
#include "engine/Engine.h"

#include <QDate>

namespace nv {

namespace {

using namespace demo;

// Progress is reported after every this many items, in addition to the final report.
constexpr int kProgressStep = 10000;
/// The longest loan, in days: planned return dates lie up to this far after the last day.
constexpr int kLongestLoan = 60;
/// Open loans began within this many days before the last day.
constexpr int kRecentLoanDays = 180;

/// Items are dated between these days. Fixed, not taken from the clock: a seed must give the same
/// rows on any day.
const qint64 kFirstDay = QDate(2000, 1, 1).toJulianDay();
const qint64 kLastDay = QDate(2026, 6, 30).toJulianDay();

/// The texts, years and months of every day a row may carry, rendered once.
class Days {
public:
    // The table runs kLongestLoan days past kLastDay because planned return dates of open loans
    // can reach that far.
    Days() {
        for (qint64 day = kFirstDay; day <= kLastDay + kLongestLoan; ++day) {
            const QDate date = QDate::fromJulianDay(day);
            m_texts.append(dateText(date));
            m_years.append(qint16(date.year()));
            m_months.append(qint8(date.month()));
        }
    }
    // `day` must lie between kFirstDay and kLastDay + kLongestLoan, since lookups index by the
    // offset from kFirstDay.
    const QString& text(qint64 day) const { return m_texts.at(day - kFirstDay); }
    int year(qint64 day) const { return m_years.at(day - kFirstDay); }
    int month(qint64 day) const { return m_months.at(day - kFirstDay); }

private:
    QStringList m_texts;
    QVector<qint16> m_years;
    QVector<qint8> m_months;
};

/// A title pattern split once into literal runs and placeholders, so that building a title is a few
/// appends.
struct TitlePart {
    QString literal;
    char16_t placeholder = 0; ///< the letter between braces, or 0 for a literal run
};
using TitlePattern = QVector<TitlePart>;

// A placeholder is exactly a brace, one character and a closing brace: "Plan {Y}-{M}" gives
// literal "Plan ", Y, literal "-", M. A lone brace or a longer braced text stays literal. Any
// letter is taken as a placeholder, so unknown ones reach buildTitle.
TitlePattern compilePattern(const QString& pattern) {
    TitlePattern parts;
    QString literal;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('{') && i + 2 < pattern.size() &&
            pattern.at(i + 2) == QLatin1Char('}')) {
            if (!literal.isEmpty())
                parts.append({std::exchange(literal, QString()), 0});
            parts.append({QString(), pattern.at(i + 1).unicode()});
            // Skips the letter and the closing brace; the loop's increment then steps past the
            // pattern.
            i += 2;
        } else {
            literal.append(pattern.at(i));
        }
    }
    if (!literal.isEmpty())
        parts.append({literal, 0});
    return parts;
}

const QStringList& quarters() {
    static const QStringList names{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                   QStringLiteral("四")};
    return names;
}

/// What a title is built from besides the random words.
struct TitleContext {
    int year = 0;
    int month = 0;
    const QString* department = nullptr;
};

// Placeholders are filled in pattern order, so the draws for N, T, P, B, G, A and E follow that
// order; Y, M, Q and D draw nothing. Letters not handled add nothing.
QString buildTitle(const TitlePattern& pattern, const TitleContext& context, Random& random,
                   const BaseData& base) {
    const TitleWords& words = titleWords();
    QString title;
    title.reserve(40);
    for (const TitlePart& part : pattern) {
        switch (part.placeholder) {
        case 0:
            title += part.literal;
            break;
        case u'Y':
            title += QString::number(context.year);
            break;
        case u'M':
            title += QString::number(context.month);
            break;
        case u'Q':
            // Months 1 to 3 give index 0, month 5 gives 1, and month 12 gives 3.
            title += quarters().at((context.month - 1) / 3);
            break;
        case u'N':
            title += QString::number(random.between(1, 12));
            break;
        case u'D':
            title += *context.department;
            break;
        case u'T':
            title += random.pick(words.topics);
            break;
        case u'P':
            title += random.pick(words.projects);
            break;
        case u'B':
            title += random.pick(words.constructions);
            break;
        case u'G':
            title += random.pick(words.equipment);
            break;
        case u'A':
            title += random.pick(words.accountingSubjects);
            break;
        case u'E':
            title += random.pick(base.employees);
            break;
        default:
            break;
        }
    }
    // ItemName is a text(50) column.
    return title.left(50);
}

QVariant textOrNull(const QString* text) {
    return text ? QVariant(*text) : QVariant();
}

/// Writes the archive items with their open loans and returns, reusing three prepared statements.
class ItemWriter {
public:
    // m_values refers to itemValues() and m_base to the caller's BaseData. The BaseData must
    // outlive the writer, because the references and pointers used in write() point into both.
    ItemWriter(Connection& archive, Random& random, const BaseData& base)
        : m_random(random), m_base(base), m_values(itemValues()) {
        m_item = archive.prepareNative(QStringLiteral(
            "INSERT INTO \"zc_Item\" (\"ItemNO\", \"ItemName\", \"GG\", \"ItemType\", \"Config\", "
            "\"IncType\", "
            "\"Depart\", \"Use\", \"BgEmpoyee\", \"AccountDate\", \"Qty\", \"Unit\", \"DjDate\", "
            "\"DjEmpoyee\", "
            "\"S_zdy1\", \"Area\", \"BZ\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        m_loan = archive.prepareNative(
            QStringLiteral("INSERT INTO \"zc_jc\" (\"BillDate\", \"bh\", \"mc\", \"xh\", \"xxpz\", \"syqk\", "
                           "\"jcbm\", \"jybm\", "
                           "\"jcr\", \"jyr\", \"jcrq\", \"nhrq\", \"jysl\", \"pzr\", \"bz\") "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // A return carries neither the lending department nor the planned date of its loan.
        m_return = archive.prepareNative(
            QStringLiteral("INSERT INTO \"zc_gh\" (\"BillDate\", \"bh\", \"mc\", \"xh\", \"xxpz\", \"syqk\", "
                           "\"jybm\", \"jcr\", "
                           "\"jyr\", \"jcrq\", \"jysl\", \"pzr\", \"ghrq\", \"zxr\", \"zxpzr\", \"bz\") "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));

        const QVector<TopCategory>& tree = categoryTree();
        m_leavesOfTop.resize(tree.size());
        for (int i = 0; i < m_base.leaves.size(); ++i)
            m_leavesOfTop[m_base.leaves.at(i).top].append(i);
        for (const TopCategory& top : tree)
            m_topWeights.append({top.numberPrefix, top.weight});
        for (const LeafUse& leaf : m_base.leaves) {
            QVector<TitlePattern> patterns;
            for (const QString& pattern : leaf.titlePatterns)
                patterns.append(compilePattern(pattern));
            // m_titles runs parallel to m_base.leaves: entry i holds the compiled patterns of leaf
            // i.
            m_titles.append(patterns);
        }
        // There is one counter per category and year of the range. From 2000 to 2026 that is 27
        // years, so category 2 in year 2003 uses slot 2*27+3.
        m_years = m_days.year(kLastDay) - m_days.year(kFirstDay) + 1;
        m_serials.fill(0, tree.size() * m_years);
    }

    /// Writes one item; `lent` adds an open loan, `returned` a closed loan (a return record).
    void write(bool lent, bool returned) {
        // Draws come in a fixed order, which a seed depends on: category by weight, then leaf,
        // then day.
        const int top = m_random.weightedIndex(m_topWeights);
        const QVector<int>& leavesOfTop = m_leavesOfTop.at(top);
        const int leafIndex = leavesOfTop.at(m_random.below(quint32(leavesOfTop.size())));
        const LeafUse& leaf = m_base.leaves.at(leafIndex);
        const qint64 day = kFirstDay + m_random.below(quint32(kLastDay - kFirstDay + 1));
        const int year = m_days.year(day);

        // Serials count from 1 per category and year, giving numbers such as <prefix>-2003-000042.
        // They stay unique because the register is empty when generation starts.
        const int serial = ++m_serials[top * m_years + (year - m_days.year(kFirstDay))];
        const QString number = categoryTree().at(top).numberPrefix + QLatin1Char('-') +
                               QString::number(year) + QLatin1Char('-') +
                               QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0'));

        const DepartmentUse& department = departmentFor(top);
        const QVector<TitlePattern>& patterns = m_titles.at(leafIndex);
        const TitlePattern& pattern = patterns.at(m_random.below(quint32(patterns.size())));
        const QString name =
            buildTitle(pattern, {year, m_days.month(day), &department.name}, m_random, m_base);

        const QString& grade = m_random.pick(m_values.secrecyGrades);
        const QString place = storagePlace();
        const QString& acquisition = m_random.pick(m_values.acquisitions);
        // Lent items carry the lent state; other items draw one, which writeReturn checks later.
        const QString& state = lent ? m_values.lentState : m_random.pick(m_values.states);
        const QString& keeper = m_random.pick(m_base.archivists);
        // Booking falls up to 30 days after the item's day but never after kLastDay, so its text
        // is always in Days.
        const qint64 booked = qMin(kLastDay, day + m_random.below(31));
        const int quantity = m_random.percent(70) ? 1 : m_random.between(2, 5);
        const QString& unit = m_random.pick(m_values.units);
        const QString& registrar = m_random.pick(m_base.archivists);
        const QString& retention = m_random.pick(m_values.retention);
        const QString& area = m_random.pick(m_values.places);
        // The pointer points into m_values, so it stays valid; textOrNull turns a null pointer
        // into a NULL value.
        const QString* remark = m_random.percent(30) ? &m_random.pick(m_values.remarks) : nullptr;

        Statement& item = *m_item;
        item.bind(1, number);
        item.bind(2, name);
        item.bind(3, grade);
        item.bind(4, leaf.name);
        item.bind(5, place);
        item.bind(6, acquisition);
        item.bind(7, department.name);
        item.bind(8, state);
        item.bind(9, keeper);
        item.bind(10, m_days.text(booked));
        item.bind(11, quantity);
        item.bind(12, unit);
        item.bind(13, m_days.text(day));
        item.bind(14, registrar);
        item.bind(15, retention);
        item.bind(16, area);
        item.bind(17, textOrNull(remark));
        item.step();
        item.reset();

        // ItemFacts holds references to locals of this call, which stay valid because the loan and
        // return writers run before write() returns.
        const ItemFacts facts{number, name, grade, place, state, department.name, day, quantity};
        // generateDemoData never sets both flags, so an item gets at most one loan or one return
        // record.
        if (returned)
            writeReturn(facts);
        if (lent)
            writeLoan(facts);
    }

private:
    /// What a loan copies from its item.
    struct ItemFacts {
        const QString& number;
        const QString& name;
        const QString& grade;
        const QString& place;
        const QString& state;
        const QString& department;
        qint64 day;
        int quantity;
    };

    /// The people of a loan: the borrowing department, the borrower, the lender and the approver.
    struct Borrowing {
        const QString* department;
        const QString* borrower;
        const QString* lender;
        const QString* approver;
    };

    // A department without employees falls back to the whole staff list. The approver is the first
    // of that list, which is the department's head because heads are written first.
    Borrowing borrowing() {
        const DepartmentUse& department = m_random.pick(m_base.departments);
        const QStringList& staff = department.employees.isEmpty() ? m_base.employees : department.employees;
        const QString& borrower = m_random.pick(staff);
        const QString& lender = m_random.pick(m_base.archivists);
        return {&department.name, &borrower, &lender, &staff.first()};
    }

    void writeLoan(const ItemFacts& facts) {
        // Open loans begin within the last 180 days but never before the item's own day: an item
        // dated 50 days before kLastDay is lent on one of its last 51 days.
        const qint64 earliest = qMax(facts.day, kLastDay - kRecentLoanDays);
        const qint64 lentOn = earliest + m_random.below(quint32(kLastDay - earliest + 1));
        // The planned return can fall up to kLongestLoan days after kLastDay, which the Days table
        // covers.
        const qint64 dueOn = lentOn + m_random.between(7, kLongestLoan);
        const Borrowing who = borrowing();
        Statement& loan = *m_loan;
        loan.bind(1, m_days.text(lentOn));
        loan.bind(2, facts.number);
        loan.bind(3, facts.name);
        loan.bind(4, facts.grade);
        loan.bind(5, facts.place);
        loan.bind(6, facts.state);
        loan.bind(7, facts.department);
        loan.bind(8, *who.department);
        loan.bind(9, *who.lender);
        loan.bind(10, *who.borrower);
        loan.bind(11, m_days.text(lentOn));
        loan.bind(12, m_days.text(dueOn));
        loan.bind(13, QString::number(facts.quantity));
        loan.bind(14, *who.approver);
        loan.bind(15, QVariant());
        loan.step();
        loan.reset();
    }

    void writeReturn(const ItemFacts& facts) {
        // A closed loan begins on any day from the item's day to kLastDay. Its return is capped at
        // kLastDay, so a loan begun on the last day is returned that same day.
        const qint64 lentOn = facts.day + m_random.below(quint32(kLastDay - facts.day + 1));
        const qint64 returnedOn = qMin(kLastDay, lentOn + m_random.between(1, kLongestLoan));
        const Borrowing who = borrowing();
        const QString& closedBy = m_random.pick(m_base.archivists);
        const QString* remark = m_random.percent(40) ? &m_random.pick(m_values.returnRemarks) : nullptr;
        // The item was in the archive while it was lent before: the loan copied its state then.
        const QString& stateThen =
            facts.state == m_values.lentState ? m_values.states.first().value : facts.state;
        Statement& giveBack = *m_return;
        giveBack.bind(1, m_days.text(returnedOn));
        giveBack.bind(2, facts.number);
        giveBack.bind(3, facts.name);
        giveBack.bind(4, facts.grade);
        giveBack.bind(5, facts.place);
        giveBack.bind(6, stateThen);
        giveBack.bind(7, *who.department);
        giveBack.bind(8, *who.lender);
        giveBack.bind(9, *who.borrower);
        giveBack.bind(10, m_days.text(lentOn));
        giveBack.bind(11, QString::number(facts.quantity));
        giveBack.bind(12, *who.approver);
        giveBack.bind(13, m_days.text(returnedOn));
        giveBack.bind(14, closedBy);
        giveBack.bind(15, m_base.archivists.first());
        giveBack.bind(16, textOrNull(remark));
        giveBack.step();
        giveBack.reset();
    }

    /// Mostly a department of the category's own (accounting files come from finance), else any.
    const DepartmentUse& departmentFor(int top) {
        const QVector<int>& own = m_base.departmentsOfCategory.at(top);
        // When the category has departments of its own, one of them is chosen 70 percent of the
        // time; otherwise, or when the list is empty, any department is drawn.
        if (!own.isEmpty() && m_random.percent(70))
            return m_base.departments.at(m_random.pick(own));
        return m_random.pick(m_base.departments);
    }

    /// A storage place such as "A区-03柜-2层".
    QString storagePlace() {
        // Zone letters count up from A; cabinets are padded to two digits, shelves are not.
        const char zone = char('A' + m_random.below(6));
        const int cabinet = m_random.between(1, 30);
        const int shelf = m_random.between(1, 6);
        return QStringLiteral("%1区-%2柜-%3层")
            .arg(QLatin1Char(zone))
            .arg(cabinet, 2, 10, QLatin1Char('0'))
            .arg(shelf);
    }

    Random& m_random;
    const BaseData& m_base;
    const ItemValues& m_values;
    const Days m_days;
    QVector<Weighted> m_topWeights;
    QVector<QVector<int>> m_leavesOfTop;
    QVector<QVector<TitlePattern>> m_titles;
    int m_years = 0;
    QVector<int> m_serials; ///< last serial number per top-level category and year
    std::unique_ptr<Statement> m_item;
    std::unique_ptr<Statement> m_loan;
    std::unique_ptr<Statement> m_return;
};

/// The share of the items, in percent, rounded up and at least one when there are items.
int shareOf(int items, int percent) {
    // Rounds up: 30 items at 2 percent give (60 + 99) / 100 = 1, and 1000 items at 5 percent give
    // 50. The 64-bit product keeps large counts from overflowing int.
    if (items <= 0)
        return 0;
    return int(qMax<qint64>(1, (qint64(items) * percent + 99) / 100));
}

} // namespace

void generateDemoData(Connection& archive, const DemoOptions& options,
                      const std::function<void(int done, int total)>& progress) {
    if (options.items < 0)
        throw EngineError(QStringLiteral("The number of demo items must not be negative."));
    // Only an empty register is accepted, so serials starting at 1 cannot clash with existing item
    // numbers.
    if (archive.queryValue(QStringLiteral("select count(*) from zc_Item")).toLongLong() > 0)
        throw EngineError(
            QStringLiteral("The archive register already holds items; demo data is only written "
                           "into an account set whose register is empty."));

    // The base data and all items are written inside this transaction, which is committed only
    // after the last item.
    Transaction transaction(archive);
    Random random(options.seed);
    const BaseData base = writeBaseData(archive, random);
    ItemWriter writer(archive, random, base);

    // Exactly `loans` items are lent out and `returns` others came back, chosen at random as the items
    // are written (selection sampling: each item is taken with the chance still needed / items left).
    const int total = options.items;
    const int loans = shareOf(total, 2);
    // Returns are taken only from items that are not lent: with 10 items there is 1 loan and 1
    // return, and with a single item the loan takes it and returns drop to 0.
    const int returns = qMin(shareOf(total, 5), total - loans);
    int loansLeft = loans;
    int returnsLeft = returns;
    for (int done = 0; done < total; ++done) {
        // With 100 items, 2 loans and 5 returns, a first draw of 0 or 1 lends the item, 2 to 6
        // marks it returned, and anything higher leaves it plain. The thresholds shrink as the
        // counts are used up, so the planned numbers are reached exactly by the last item.
        const quint32 draw = random.below(quint32(total - done));
        const bool lent = draw < quint32(loansLeft);
        const bool returned = !lent && draw < quint32(loansLeft + returnsLeft);
        loansLeft -= lent ? 1 : 0;
        returnsLeft -= returned ? 1 : 0;
        writer.write(lent, returned);
        // The interim report for the last item is skipped, so the completion report comes only
        // after the commit.
        if (progress && (done + 1) % kProgressStep == 0 && done + 1 < total)
            progress(done + 1, total);
    }
    transaction.commit();
    if (progress)
        progress(total, total);
}

} // namespace nv
