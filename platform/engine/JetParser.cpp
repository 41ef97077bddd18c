/*
 * Translates Jet SQL into SQLite's dialect in one pass: a token writer copies tokens into the
 * output string `m_out`, while the parser recognises statement structure (SELECT TOP, UNION,
 * DELETE targets) and expressions. Rewrites are edits to text already written, at output positions
 * recorded earlier. Each Expr keeps where its text starts, its shape, its known type and its
 * nesting, so that a later "+", "&", Mod or call can wrap or replace it. Jet function calls are
 * rewritten through translateJetCall. The input length is checked before tokenizing, nesting by
 * DepthGuard and finishPlus, and the output size after calls and at the end.
 */
#include "JetParser.h"

#include "EngineError.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>

namespace nv {

namespace {

/// Jet's operator precedence, lowest first. "||" is SQLite's own and binds as tightly as it does there.
enum Precedence : int {
    // Higher values bind more tightly: parseExpression goes on only with operators at or above its
    // minimum, and applyBinary reads a right operand one level above the operator's own, which
    // makes chains left-associative.
    PrecLowest = 0,
    PrecImp,
    PrecEqv,
    PrecXor,
    PrecOr,
    PrecAnd,
    PrecNot,
    PrecCompare,
    PrecAmpersand,
    PrecAdd,
    PrecMod,
    PrecIntDiv,
    PrecMul,
    PrecConcat,
    // Unary minus and plus read their operand at this level, so "-a ^ b" negates "a ^ b", because
    // PrecPower is higher.
    PrecUnary,
    PrecPower,
};

// Used by parseCall to drop the blanks at the front of each argument's output text.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Digits only and not empty, so TOP becomes LIMIT only for a whole count such as "top 10", not for
// "top 1.5".
bool isInteger(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The kind decides how applyBinary reads the right side and whether it rewrites the text.
enum class OperatorKind { Logical, Compare, Like, In, Between, Is, Plus, Arithmetic, Mod, Ampersand, Concat };

/// A binary operator: its punctuation or keyword, what it is, and how tightly it binds.
struct OperatorSpelling {
    // Each entry sets exactly one of punct and keyword; the other is None. The two lookup arrays
    // below are split on that.
    JetPunct punct;
    JetKeyword keyword;
    OperatorKind kind;
    int precedence;
};

// Order does not matter: lookups go through the arrays indexed by token. Mod has its own level,
// while '%' binds like '*'.
constexpr OperatorSpelling operatorSpellings[] = {
    {JetPunct::Equal, JetKeyword::None, OperatorKind::Compare, PrecCompare},
    {JetPunct::NotEqual, JetKeyword::None, OperatorKind::Compare, PrecCompare},
    {JetPunct::Less, JetKeyword::None, OperatorKind::Compare, PrecCompare},
    {JetPunct::LessEqual, JetKeyword::None, OperatorKind::Compare, PrecCompare},
    {JetPunct::Greater, JetKeyword::None, OperatorKind::Compare, PrecCompare},
    {JetPunct::GreaterEqual, JetKeyword::None, OperatorKind::Compare, PrecCompare},
    {JetPunct::Plus, JetKeyword::None, OperatorKind::Plus, PrecAdd},
    {JetPunct::Minus, JetKeyword::None, OperatorKind::Arithmetic, PrecAdd},
    {JetPunct::Star, JetKeyword::None, OperatorKind::Arithmetic, PrecMul},
    {JetPunct::Slash, JetKeyword::None, OperatorKind::Arithmetic, PrecMul},
    {JetPunct::Percent, JetKeyword::None, OperatorKind::Arithmetic, PrecMul},
    {JetPunct::Backslash, JetKeyword::None, OperatorKind::Arithmetic, PrecIntDiv},
    {JetPunct::Caret, JetKeyword::None, OperatorKind::Arithmetic, PrecPower},
    {JetPunct::Ampersand, JetKeyword::None, OperatorKind::Ampersand, PrecAmpersand},
    {JetPunct::Concat, JetKeyword::None, OperatorKind::Concat, PrecConcat},
    {JetPunct::None, JetKeyword::Or, OperatorKind::Logical, PrecOr},
    {JetPunct::None, JetKeyword::And, OperatorKind::Logical, PrecAnd},
    {JetPunct::None, JetKeyword::Xor, OperatorKind::Logical, PrecXor},
    {JetPunct::None, JetKeyword::Eqv, OperatorKind::Logical, PrecEqv},
    {JetPunct::None, JetKeyword::Imp, OperatorKind::Logical, PrecImp},
    {JetPunct::None, JetKeyword::Like, OperatorKind::Like, PrecCompare},
    {JetPunct::None, JetKeyword::Glob, OperatorKind::Like, PrecCompare},
    {JetPunct::None, JetKeyword::Match, OperatorKind::Like, PrecCompare},
    {JetPunct::None, JetKeyword::Regexp, OperatorKind::Like, PrecCompare},
    {JetPunct::None, JetKeyword::In, OperatorKind::In, PrecCompare},
    {JetPunct::None, JetKeyword::Between, OperatorKind::Between, PrecCompare},
    {JetPunct::None, JetKeyword::Is, OperatorKind::Is, PrecCompare},
    {JetPunct::None, JetKeyword::Mod, OperatorKind::Mod, PrecMod},
};

// The operators by token, for a lookup without a search after every operand.
constexpr auto operatorsByPunct = [] {
    // Indexed by the JetPunct value; slots for punctuation that is no operator stay null.
    std::array<const OperatorSpelling*, size_t(JetPunct::Last) + 1> byPunct{};
    for (const OperatorSpelling& s : operatorSpellings)
        if (s.keyword == JetKeyword::None)
            byPunct[size_t(s.punct)] = &s;
    return byPunct;
}();
// Only entries with a keyword are stored, so the slot of JetKeyword::None stays null and a plain
// name after an operand ends the expression.
constexpr auto operatorsByKeyword = [] {
    std::array<const OperatorSpelling*, size_t(JetKeyword::Last) + 1> byKeyword{};
    for (const OperatorSpelling& s : operatorSpellings)
        if (s.keyword != JetKeyword::None)
            byKeyword[size_t(s.keyword)] = &s;
    return byKeyword;
}();

// Null for a token that is neither punctuation nor a word, or that is no binary operator.
const OperatorSpelling* operatorAt(const JetToken& t) {
    if (t.kind == JetTokenKind::Punct)
        return operatorsByPunct[size_t(t.punct)];
    if (t.kind == JetTokenKind::Word)
        return operatorsByKeyword[size_t(t.keyword)];
    return nullptr;
}

} // namespace

// What readBinaryOperator found; applyBinary reads the tokens itself, starting with NOT when
// negated is set.
struct JetParser::BinaryOperator {
    OperatorKind kind = OperatorKind::Logical;
    int precedence = PrecLowest;
    bool negated = false; ///< NOT LIKE, NOT IN, NOT BETWEEN
};

/// One SELECT of a sequence; positions are in the output.
struct JetParser::SelectMember {
    int textStart = 0; ///< at SELECT
    int end = -1;      ///< after its last token
    int orderAt = -1;  ///< before the trivia of its ORDER BY, if any
    QStringView top;   ///< n of TOP n, empty if none
};

/// The SELECTs of one sequence: one, or the members of a UNION (INTERSECT, EXCEPT).
class JetParser::SelectRun {
public:
    // Two members are stored inline; a longer UNION grows the array.
    QVarLengthArray<SelectMember, 2> members;
    // Set by the first UNION, INTERSECT or EXCEPT. It decides whether TOP becomes a plain trailing
    // LIMIT or each member with TOP is wrapped.
    bool compound = false;
    bool expectMember = false; ///< a UNION was read; the next SELECT starts a member
};

/// Counts one level of nesting for as long as it lives; refuses to go beyond the limit, so that
/// deeply nested input ends with an error instead of exhausting the stack.
class JetParser::DepthGuard {
public:
    // Counts before checking: with maxDepth 3, the fourth guard alive at the same time throws.
    explicit DepthGuard(JetParser& parser) : m_parser(parser) {
        if (++m_parser.m_depth > m_parser.m_limits.maxDepth)
            throw EngineError(QStringLiteral("The SQL statement is nested too deeply (more than %1 levels of "
                                             "parentheses or expressions).")
                                  .arg(m_parser.m_limits.maxDepth));
    }
    // Runs when the guarded scope ends, by return or by exception, so the count follows the
    // recursion.
    ~DepthGuard() { --m_parser.m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    JetParser& m_parser;
};

namespace {

/// The text itself when it is within the length limit; checked before the text is tokenized.
QStringView checkedLength(QStringView sql, const JetTranslatorLimits& limits) {
    // Runs in the constructor's initialiser list before m_writer is built from the text, so an
    // overlong text is never tokenized.
    if (sql.size() > limits.maxLength)
        throw EngineError(
            QStringLiteral("The SQL statement is too long: %1 characters, at most %2 are accepted.")
                .arg(sql.size())
                .arg(limits.maxLength));
    return sql;
}

} // namespace

// The output limit is four times the input limit, but at least 65536: maxLength 1000 gives 65536,
// maxLength 100000 gives 400000. m_out is initialised from m_writer, which relies on m_writer
// being declared first, since members are initialised in declaration order.
JetParser::JetParser(QStringView sql, const JetTranslatorLimits& limits)
    : m_limits(limits), m_outputLimit(std::max<qsizetype>(4 * qsizetype(limits.maxLength), 1 << 16)),
      m_writer(checkedLength(sql, limits)), m_out(m_writer.out()) {}

// Reads statements separated by semicolons, each through parseSequence at top level with no stop
// tokens.
QString JetParser::translate() {
    bool anyStatement = false;
    for (;;) {
        const size_t first = m_writer.position();
        parseSequence(0);
        // A statement counts only when the writer moved past at least one token. Input with
        // nothing but ";" or comments throws below, while "; select 1" is accepted.
        anyStatement = anyStatement || m_writer.position() > first;
        if (!m_writer.peek().is(JetPunct::Semicolon))
            break;
        m_writer.copyToken();
    }
    // Blanks and comments after the last token are kept in the output.
    m_writer.copyTrivia(m_writer.peek()); // blanks and comments after the last token
    if (!anyStatement)
        throw EngineError(QStringLiteral("The SQL statement is empty."));
    // Checked once more at the end, because "+", "&" and Mod rewrites also lengthen the text.
    checkOutputSize();
    return m_out;
}

void JetParser::checkOutputSize() const {
    if (m_out.size() > m_outputLimit)
        throw EngineError(QStringLiteral("The SQL statement is too long after translation (more than %1 "
                                         "characters).")
                              .arg(m_outputLimit));
}

// ---------------------------------------------------------------------------------------------------
// Statements: sequences of tokens, with SELECT (TOP, UNION) and DELETE handled here.

JetParser::SequenceResult JetParser::parseSequence(unsigned stops) {
    // Walks tokens until the end, a semicolon, or a stop token named by the caller's flags.
    // Expressions go to the expression parser, SELECT heads and DELETE are handled here, and all
    // other tokens are copied as they are.
    SelectRun run;
    SequenceResult result;
    int items = 0;
    for (;;) {
        const JetToken& t = m_writer.peek();
        if (t.kind == JetTokenKind::End || t.is(JetPunct::Semicolon))
            break;
        // ')' ends a sequence only inside parentheses or calls, ',' only between call arguments,
        // and END only inside CASE.
        if ((t.is(JetPunct::RightParen) && (stops & StopParen)) ||
            (t.is(JetPunct::Comma) && (stops & StopComma)) || (t.is(JetKeyword::End) && (stops & StopEnd)))
            break;
        // singleExpression stays true only when the sequence held exactly one item and that item
        // was an expression. "(a + b)" gives true; "(select x from t)" gives false, since SELECT
        // is an item before x.
        ++items;
        result.singleExpression = false;
        if (t.kind == JetTokenKind::Word) {
            switch (t.keyword) {
            case JetKeyword::Select:
                // A SELECT after the first member without a UNION is not a new member. It falls
                // through and is copied like any other keyword.
                if (run.members.empty() || run.expectMember) {
                    parseSelectHead(run);
                    continue;
                }
                break;
            case JetKeyword::Union:
            case JetKeyword::Intersect:
            case JetKeyword::Except:
                if (!run.members.empty() && !run.expectMember) {
                    // The end is taken before the UNION token and its leading blanks are written,
                    // so a LIMIT or ')' inserted there lands right after the member's last token.
                    run.members.back().end = int(m_out.size());
                    run.compound = true;
                    run.expectMember = true;
                    m_writer.copyToken();
                    if (m_writer.peek().is(JetKeyword::All))
                        m_writer.copyToken();
                    continue;
                }
                break;
            case JetKeyword::Order:
                // Only the first ORDER BY of the latest member is recorded, at the output position
                // before its trivia. The keyword itself is then copied at the bottom of the loop.
                if (!run.members.empty() && !run.expectMember && run.members.back().orderAt < 0)
                    run.members.back().orderAt = int(m_out.size());
                break;
            case JetKeyword::Delete:
                // Copies DELETE, then removes Jet's "*" or "t.*" before FROM.
                m_writer.copyToken();
                dropDeleteTarget();
                continue;
            default:
                break;
            }
        }
        // Reads at the lowest level, so AND, OR and comparisons join into one expression, and its
        // result is kept for parseParenthesized and parseCall.
        if (startsExpression(t)) {
            result.expr = parseExpression(PrecLowest);
            result.singleExpression = items == 1;
            continue;
        }
        // FROM, WHERE, commas outside calls and other keywords pass through unchanged.
        m_writer.copyToken();
    }

    // TOP n becomes LIMIT n at the end of its SELECT. In a UNION, LIMIT would apply to the whole, so
    // a member with TOP is wrapped: select * from (member limit n). The ORDER BY after the last
    // member sorts the whole UNION and stays outside.
    if (run.members.empty())
        return result;
    // The last member ends where the sequence stopped, before a ')', ',' or ';'.
    run.members.back().end = int(m_out.size());
    if (!run.compound) {
        // "select top 5 a from t order by a" becomes "select a from t order by a limit 5".
        if (!run.members.back().top.isEmpty()) {
            m_out += QLatin1StringView(" limit ");
            m_out += run.members.back().top;
        }
        return result;
    }
    // From the last member to the first, and inside a member the end before the start, so that
    // every insertion happens after the positions still to be used. "select top 2 a from t union
    // select b from u" becomes "select * from (select a from t limit 2) union select b from u".
    for (qsizetype i = run.members.size() - 1; i >= 0; --i) {
        const SelectMember& m = run.members[i];
        if (m.top.isEmpty())
            continue;
        const bool last = i == run.members.size() - 1;
        // The last member's ORDER BY sorts the whole compound, so its LIMIT goes before the ORDER
        // BY and the ORDER BY stays outside the wrapper.
        const int bodyEnd = last && m.orderAt >= 0 ? m.orderAt : m.end;
        m_out.insert(bodyEnd, QLatin1StringView(" limit ") + m.top.toString() + u')');
        m_out.insert(m.textStart, QLatin1StringView("select * from ("));
    }
    return result;
}

void JetParser::parseSelectHead(SelectRun& run) {
    const JetToken& select = m_writer.peek();
    SelectMember member;
    // The start is set after SELECT's leading trivia, so a wrapping "select * from (" sits
    // directly before the keyword.
    member.textStart = int(m_out.size()) + JetTokenWriter::triviaLength(select);
    m_writer.copyToken();
    if (m_writer.peek().is(JetKeyword::Distinct) || m_writer.peek().is(JetKeyword::All) ||
        m_writer.peek().is(JetKeyword::DistinctRow))
        m_writer.copyToken();
    // TOP n PERCENT has no SQLite form: it stays, and SQLite reports it.
    if (m_writer.peek().is(JetKeyword::Top) && m_writer.peek(1).kind == JetTokenKind::Number &&
        isInteger(m_writer.textOf(m_writer.peek(1))) && !m_writer.peek(2).is(JetKeyword::Percent)) {
        member.top = m_writer.textOf(m_writer.peek(1));
        // Both TOP and its number are passed over without being written. The count survives in
        // member.top and returns as " limit n" after the member.
        m_writer.skip();
        m_writer.skip();
    }
    run.members.push_back(member);
    // Any further SELECT is an ordinary token until the next UNION.
    run.expectMember = false;
}

// Jet names what to delete: "delete * from t", "delete t.* from t". SQLite wants "delete from t".
void JetParser::dropDeleteTarget() {
    // "delete * from t": only the star is dropped.
    if (m_writer.peek().is(JetPunct::Star) && m_writer.peek(1).is(JetKeyword::From)) {
        m_writer.skip();
        return;
    }
    const JetToken& name = m_writer.peek();
    // A plain name or a bracketed name can qualify the star; a keyword cannot.
    const bool isName = (name.kind == JetTokenKind::Word && name.keyword == JetKeyword::None) ||
                        name.kind == JetTokenKind::BracketName;
    // "delete t.* from t": the name, the dot and the star are dropped. Anything else, such as
    // "delete from t", stays as it is.
    if (isName && m_writer.peek(1).is(JetPunct::Dot) && m_writer.peek(2).is(JetPunct::Star) &&
        m_writer.peek(3).is(JetKeyword::From)) {
        m_writer.skip();
        m_writer.skip();
        m_writer.skip();
    }
}

// ---------------------------------------------------------------------------------------------------
// Expressions.

bool JetParser::startsExpression(const JetToken& token) {
    // Decides whether parseSequence and parseOperand hand a token to the expression parser. Clause
    // keywords such as FROM, WHERE and AND do not start one.
    switch (token.kind) {
    case JetTokenKind::Word:
        switch (token.keyword) {
        case JetKeyword::None:
        case JetKeyword::Not:
        case JetKeyword::Exists:
        case JetKeyword::Case:
        case JetKeyword::Null:
        case JetKeyword::True:
        case JetKeyword::False:
            return true;
        default:
            return false;
        }
    case JetTokenKind::Number:
    case JetTokenKind::String:
    case JetTokenKind::QuotedString:
    case JetTokenKind::BracketName:
    case JetTokenKind::Date:
    case JetTokenKind::Parameter:
        return true;
    case JetTokenKind::Punct:
        // Only '(' and a leading sign start an expression among punctuation.
        return token.punct == JetPunct::LeftParen || token.punct == JetPunct::Minus ||
               token.punct == JetPunct::Plus;
    case JetTokenKind::End:
        return false;
    }
    return false;
}

// Only peeks, and consumes nothing. applyBinary reads the tokens.
bool JetParser::readBinaryOperator(BinaryOperator& op) const {
    // NOT LIKE, NOT IN, NOT BETWEEN: the operator is the word after NOT.
    const bool negated = m_writer.peek().is(JetKeyword::Not);
    const OperatorSpelling* spelling = operatorAt(m_writer.peek(negated ? 1 : 0));
    if (!spelling)
        return false;
    // A NOT before any other operator is no binary operator, so the expression ends there.
    if (negated && spelling->kind != OperatorKind::Like && spelling->kind != OperatorKind::In &&
        spelling->kind != OperatorKind::Between)
        return false;
    // The precedence comes from the table; a NOT adds no level of its own.
    op = {spelling->kind, spelling->precedence, negated};
    return true;
}

// The start is set after the next token's trivia, so a later '(' or "ifnull(" sits directly before
// the expression's first character and the blanks before it stay outside.
JetParser::Expr JetParser::beginExpr() const {
    Expr e;
    e.textStart = int(m_out.size()) + JetTokenWriter::triviaLength(m_writer.peek());
    return e;
}

// Precedence climbing. In "a - b - c", the right operand of the first '-' is read at PrecAdd + 1
// and stops at the second '-', which the loop then applies to "a - b".
JetParser::Expr JetParser::parseExpression(int minPrecedence) {
    Expr left = parsePrefix();
    BinaryOperator op;
    while (readBinaryOperator(op) && op.precedence >= minPrecedence)
        left = applyBinary(left, op);
    return left;
}

// Returns false, and leaves the operand unchanged, when no expression follows, as in "a +" at the
// end.
bool JetParser::parseOperand(int minPrecedence, Expr& operand) {
    if (!startsExpression(m_writer.peek()))
        return false;
    operand = parseExpression(minPrecedence);
    return true;
}

JetParser::Expr JetParser::parsePrefix() {
    const JetToken& t = m_writer.peek();
    const bool isNot = t.is(JetKeyword::Not);
    if (!isNot && !t.is(JetPunct::Minus) && !t.is(JetPunct::Plus))
        return parsePrimary();
    Expr e = beginExpr();
    e.shape = Shape::Operation;
    const bool isMinus = t.is(JetPunct::Minus);
    m_writer.copyToken();
    // Each prefix adds one level, so a long run like "- - - a" reaches the depth limit.
    DepthGuard guard(*this);
    Expr operand;
    // NOT reads at PrecNot, so "NOT a = b" negates the comparison but "NOT a AND b" does not take
    // in b. Without an operand, the bare operator is returned as an operation of unknown type.
    if (!parseOperand(isNot ? PrecNot : PrecUnary, operand))
        return e;
    // NOT and minus give numbers. Unary plus keeps its operand's type, so +'x' stays text.
    e.type = isNot || isMinus ? JetValueType::Number : operand.type;
    // "-5" stays a literal, so "&" puts no ifnull around it; "NOT 1" does not.
    e.literal = !isNot && operand.literal && operand.type == JetValueType::Number;
    e.nesting = operand.nesting;
    return e;
}

JetParser::Expr JetParser::parsePrimary() {
    const JetToken& t = m_writer.peek();
    Expr e = beginExpr();
    switch (t.kind) {
    case JetTokenKind::Number:
        e.type = JetValueType::Number;
        e.literal = true;
        m_writer.copyToken();
        return e;
    case JetTokenKind::String:
    case JetTokenKind::QuotedString:
        e.type = JetValueType::Text;
        e.literal = true;
        m_writer.copyToken();
        return e;
    case JetTokenKind::Date:
        e.literal = true; // a date: neither text nor number for "+"
        m_writer.copyToken();
        return e;
    // A parameter's value is unknown and may be null, so it is neither typed nor literal.
    case JetTokenKind::Parameter:
        m_writer.copyToken();
        return e;
    case JetTokenKind::BracketName:
        return parseName();
    case JetTokenKind::Punct:
        if (t.is(JetPunct::LeftParen))
            return parseParenthesized();
        break;
    case JetTokenKind::Word:
        switch (t.keyword) {
        case JetKeyword::True:
        case JetKeyword::False:
            e.type = JetValueType::Number;
            e.literal = true;
            m_writer.copyToken();
            return e;
        // Null keeps an unknown type and is no literal, so "&" wraps it in ifnull.
        case JetKeyword::Null:
            m_writer.copyToken();
            return e;
        case JetKeyword::Case:
            return parseCase();
        // The value of EXISTS is a number; the sub-select after it is parsed as a parenthesized
        // sequence.
        case JetKeyword::Exists:
            m_writer.copyToken();
            e.type = JetValueType::Number;
            if (m_writer.peek().is(JetPunct::LeftParen))
                parseParenthesized();
            return e;
        case JetKeyword::None:
            // name(select …) is no call (a table name before a sub-select, for example).
            if (m_writer.peek(1).is(JetPunct::LeftParen) && !m_writer.peek(2).is(JetKeyword::Select))
                return parseCall();
            return parseName();
        default:
            break;
        }
        break;
    case JetTokenKind::End:
        break;
    }
    // Any other token is copied alone and marked as an operation, so it never counts as typed or
    // as a literal.
    m_writer.copyToken();
    e.shape = Shape::Operation;
    return e;
}

// A name has an unknown type, so "+" between two columns becomes nv_add.
JetParser::Expr JetParser::parseName() {
    Expr e = beginExpr();
    m_writer.copyToken();
    // Qualified names: t.col, [t].[col], t.*. The part after the dot is a name even when it is spelt
    // like a keyword.
    while (m_writer.peek().is(JetPunct::Dot)) {
        const JetToken& part = m_writer.peek(1);
        if (part.kind == JetTokenKind::Word) {
            m_writer.copyToken();
            // Copied verbatim, so "t.order" stays a column name and is not read as the ORDER
            // keyword.
            m_writer.copyVerbatim();
        } else if (part.kind == JetTokenKind::BracketName) {
            m_writer.copyToken();
            m_writer.copyToken();
        } else if (part.is(JetPunct::Star)) {
            m_writer.copyToken();
            m_writer.copyToken();
            // Nothing can follow ".*", so the loop ends.
            break;
        } else {
            // A dot before anything else is left for the caller.
            break;
        }
    }
    return e;
}

JetParser::Expr JetParser::parseParenthesized() {
    Expr e = beginExpr();
    m_writer.copyToken();
    DepthGuard guard(*this);
    // The inner sequence stops at ')', so the parentheses may hold an expression, a list or a
    // sub-select.
    const SequenceResult inner = parseSequence(StopParen);
    if (!m_writer.peek().is(JetPunct::RightParen)) {
        e.shape = Shape::Operation; // unbalanced: left as it stands for SQLite to report
        return e;
    }
    m_writer.copyToken();
    // Type, literal and nesting pass through only for one expression: "('a')" stays a text
    // literal, "(select 'a')" gives an unknown type.
    if (inner.singleExpression) {
        e.type = inner.expr.type;
        e.literal = inner.expr.literal;
        e.nesting = inner.expr.nesting;
    }
    return e;
}

JetParser::Expr JetParser::parseCase() {
    Expr e = beginExpr();
    m_writer.copyToken();
    DepthGuard guard(*this);
    // Also stops at ')' and ',', so a CASE without END inside a call does not consume the call's
    // delimiters.
    parseSequence(StopEnd | StopParen | StopComma);
    if (m_writer.peek().is(JetKeyword::End))
        m_writer.copyToken();
    return e;
}

JetParser::Expr JetParser::parseCall() {
    const JetToken& nameToken = m_writer.peek();
    // A view of the name's text, taken before its token is copied.
    const QStringView name = m_writer.textOf(nameToken);
    Expr e = beginExpr();
    m_writer.copyToken(); // name
    m_writer.copyToken(); // (
    DepthGuard guard(*this);

    struct ArgumentRange {
        int start;
        int end;
        JetValueType type;
    };
    // Each argument is translated in place first; its output range is kept so that its finished
    // text can be passed to translateJetCall.
    QVarLengthArray<ArgumentRange, 8> ranges;
    // "f()" has no arguments and no ranges.
    bool closed = m_writer.peek().is(JetPunct::RightParen);
    if (!closed) {
        for (;;) {
            const int start = int(m_out.size());
            const SequenceResult r = parseSequence(StopParen | StopComma);
            ranges.push_back(
                {start, int(m_out.size()), r.singleExpression ? r.expr.type : JetValueType::Unknown});
            if (!m_writer.peek().is(JetPunct::Comma))
                break;
            m_writer.copyToken();
        }
        closed = m_writer.peek().is(JetPunct::RightParen);
    }
    if (!closed) {
        e.shape = Shape::Operation; // unbalanced: left as it stands for SQLite to report
        return e;
    }
    m_writer.copyToken(); // )

    QVarLengthArray<JetArgument, 8> args;
    bool anyEmpty = false;
    for (const ArgumentRange& r : ranges) {
        // The argument texts are views into m_out. translateJetCall writes into a separate string,
        // so m_out does not change while those views are read, and it is truncated only
        // afterwards.
        QStringView text = QStringView(m_out).mid(r.start, r.end - r.start);
        while (!text.isEmpty() && isBlank(text.front()))
            text = text.mid(1);
        // An empty argument, as in "Left(, 3)", would leave a gap in the pattern, so such a call
        // is not translated.
        anyEmpty = anyEmpty || text.isEmpty();
        args.push_back({text, r.type});
    }
    const std::span<const JetArgument> argSpan(args.data(), size_t(args.size()));
    if (!anyEmpty) {
        QString sql;
        JetValueType type = JetValueType::Unknown;
        if (translateJetCall(name, argSpan, sql, type)) {
            // Cuts off the name and everything after it, but not the trivia before the name:
            // "UCase([n])" becomes "upper([n])" of type Text.
            m_out.truncate(e.textStart);
            m_out += sql;
            e.type = type;
            // Checked at once, because patterns can grow the text: Right writes its count twice,
            // so nested calls lengthen quickly.
            checkOutputSize();
            return e;
        }
    }
    e.type = passThroughCallType(name, argSpan);
    return e;
}

JetParser::Expr JetParser::applyBinary(const Expr& left, const BinaryOperator& op) {
    const JetToken& opToken = m_writer.peek();
    // opTriviaStart is where the operator's trivia begins in the output, and opTextStart is where
    // its own text begins.
    const int opTriviaStart = int(m_out.size());
    const int opTextStart = opTriviaStart + JetTokenWriter::triviaLength(opToken);
    // By default the result is a non-literal number of operation shape, since comparisons, logic
    // and arithmetic give numbers; some cases below change this.
    Expr result = left;
    result.shape = Shape::Operation;
    result.literal = false;
    result.type = JetValueType::Number;
    Expr right;

    switch (op.kind) {
    case OperatorKind::Plus:
        m_writer.copyToken();
        // Read one level above PrecAdd, so the loop in parseExpression takes the next "+" and "a +
        // b + c" groups from the left.
        if (!parseOperand(PrecAdd + 1, right)) {
            result.type = JetValueType::Unknown;
            return result;
        }
        return finishPlus(left, right, opTriviaStart, opTextStart);
    case OperatorKind::Ampersand:
        // The trivia is kept, "||" is written in place of '&', and the '&' token itself is passed
        // over without being written.
        m_writer.copyTrivia(opToken);
        m_out += QLatin1StringView("||");
        m_writer.skip();
        if (!parseOperand(PrecAmpersand + 1, right)) {
            result.type = JetValueType::Unknown;
            return result;
        }
        return finishAmpersand(left, right, opTriviaStart);
    case OperatorKind::Mod:
        // Mod binds less tightly than * and / in Jet, while SQLite's % binds like them: a right
        // operand with operators gets parentheses (a Mod b * c → a % (b * c)).
        m_writer.copyTrivia(opToken);
        m_out += u'%';
        m_writer.skip();
        // Without a right operand, "%" stays as written, with no parentheses.
        if (!parseOperand(PrecMod + 1, right))
            return result;
        // "a Mod b * c" reads "b * c" as the right operand, because PrecMul is above PrecMod, and
        // writes "a % (b * c)".
        if (right.shape != Shape::Primary) {
            m_out.insert(right.textStart, u'(');
            m_out += u')';
        }
        break;
    case OperatorKind::Is:
        m_writer.copyToken();
        // Takes "IS NOT"; the operand after it is read above comparison level.
        if (m_writer.peek().is(JetKeyword::Not))
            m_writer.copyToken();
        parseOperand(PrecCompare + 1, right);
        break;
    case OperatorKind::In:
        // For NOT IN, NOT is copied before IN.
        if (op.negated)
            m_writer.copyToken();
        m_writer.copyToken();
        // Jet refuses an empty list; SQLite would quietly match nothing. Keep Jet's answer, so that a
        // statement built from an empty selection fails instead of showing an empty result.
        if (m_writer.peek().is(JetPunct::LeftParen) && m_writer.peek(1).is(JetPunct::RightParen))
            throw EngineError(QStringLiteral("Syntax error in query expression: an IN list is empty."));
        // A list or a sub-select in parentheses goes through parseParenthesized; otherwise one
        // operand is read.
        if (m_writer.peek().is(JetPunct::LeftParen))
            right = parseParenthesized();
        else
            parseOperand(PrecCompare + 1, right);
        break;
    case OperatorKind::Between:
        if (op.negated)
            m_writer.copyToken();
        m_writer.copyToken();
        // The low bound is read above PrecCompare, so its parse stops at AND, which belongs to
        // BETWEEN. "a between 1 and 5 and b" still ends with a logical AND.
        if (parseOperand(PrecCompare + 1, right) && m_writer.peek().is(JetKeyword::And)) {
            m_writer.copyToken();
            Expr high;
            parseOperand(PrecCompare + 1, high);
        }
        break;
    case OperatorKind::Like:
        if (op.negated)
            m_writer.copyToken();
        m_writer.copyToken();
        // The optional ESCAPE operand is parsed for its translation; only the right operand's
        // nesting is kept.
        if (parseOperand(PrecCompare + 1, right) && m_writer.peek().is(JetKeyword::Escape)) {
            m_writer.copyToken();
            Expr escape;
            parseOperand(PrecCompare + 1, escape);
        }
        break;
    case OperatorKind::Concat:
        m_writer.copyToken();
        parseOperand(op.precedence + 1, right);
        // SQLite's "||" always gives text.
        result.type = JetValueType::Text;
        break;
    case OperatorKind::Logical:
    case OperatorKind::Compare:
    case OperatorKind::Arithmetic:
        m_writer.copyToken();
        parseOperand(op.precedence + 1, right);
        break;
    }
    // The deeper side counts, so nv_add levels inside either operand stay known to the later
    // check.
    result.nesting = std::max(left.nesting, right.nesting);
    return result;
}

// Jet's "+" concatenates two texts and adds anything else. Known texts → "||", known numbers → "+",
// otherwise the engine's nv_add() decides from the values.
JetParser::Expr JetParser::finishPlus(const Expr& left, const Expr& right, int opTriviaStart,
                                      int opTextStart) {
    Expr result;
    result.textStart = left.textStart;
    result.nesting = std::max(left.nesting, right.nesting);
    // Two known numbers keep "+" as written.
    if (left.type == JetValueType::Number && right.type == JetValueType::Number) {
        result.type = JetValueType::Number;
        result.shape = Shape::Operation;
        return result;
    }
    if (left.type == JetValueType::Text && right.type == JetValueType::Text) {
        // (a || b), and a chain a + b + c stays one group: (a || b || c). Edits go from right to left
        // so that the positions before them stay valid.
        m_out += u')';
        // Replaces the single '+' written by copyToken.
        m_out.replace(opTextStart, 1, QLatin1StringView("||"));
        // A chain already reads "(a || b)"; its ')' is just before the operator's trivia and is
        // removed, so the ')' appended above closes "(a || b || c)". The edits run from right to
        // left: append, replace, remove, insert.
        if (left.shape == Shape::PlusConcat)
            m_out.remove(opTriviaStart - 1, 1); // the group's closing parenthesis
        else
            m_out.insert(left.textStart, u'(');
        result.type = JetValueType::Text;
        result.shape = Shape::PlusConcat;
        return result;
    }
    // Each nv_add wraps a call around the text, so "a + b + c" gives nv_add(nv_add(a, b), c). This
    // nesting comes from chain length alone, without parentheses, so it is checked here against
    // the same limit that DepthGuard uses.
    result.nesting += 1;
    if (result.nesting > m_limits.maxDepth)
        throw EngineError(QStringLiteral("The SQL statement is nested too deeply (more than %1 levels of "
                                         "parentheses or expressions).")
                              .arg(m_limits.maxDepth));
    m_out += u')';
    // Everything from the operator's trivia to the right operand's start becomes ", ": "x + y"
    // gives "nv_add(x, y)".
    m_out.replace(opTriviaStart, right.textStart - opTriviaStart, QLatin1StringView(", "));
    m_out.insert(left.textStart, QLatin1StringView("nv_add("));
    result.type = JetValueType::Unknown;
    // A call is a primary, so Mod puts no parentheses around it.
    result.shape = Shape::Primary;
    return result;
}

// Jet's "&" always concatenates and reads null as an empty text: (ifnull(a,'') || ifnull(b,'')).
// Literals cannot be null and go without ifnull; a chain a & b & c stays one group.
JetParser::Expr JetParser::finishAmpersand(const Expr& left, const Expr& right, int opTriviaStart) {
    // Appended after a non-literal operand, and together with the inserted "ifnull(" it turns a
    // null into an empty text.
    static const QLatin1StringView emptyIfNull(",'')");
    // A non-literal right operand becomes "ifnull(b,'')".
    if (!right.literal) {
        m_out += emptyIfNull;
        m_out.insert(right.textStart, QLatin1StringView("ifnull("));
    }
    m_out += u')';
    // In a chain the previous group's ')' is removed; the left side is already wrapped, and the
    // ')' just appended closes the longer group.
    if (left.shape == Shape::AmpConcat) {
        m_out.remove(opTriviaStart - 1, 1); // the group's closing parenthesis
    } else if (!left.literal) {
        m_out.insert(opTriviaStart, emptyIfNull);
        m_out.insert(left.textStart, QLatin1StringView("(ifnull("));
    } else {
        // A literal left operand gets only the opening parenthesis.
        m_out.insert(left.textStart, u'(');
    }
    Expr result;
    result.textStart = left.textStart;
    result.type = JetValueType::Text;
    // Marks the group so that a following "&" extends it instead of nesting another group.
    result.shape = Shape::AmpConcat;
    result.nesting = std::max(left.nesting, right.nesting);
    return result;
}

} // namespace nv
