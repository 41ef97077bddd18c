#pragma once

#include "JetFunctions.h"
#include "JetTokenWriter.h"
#include "JetTranslator.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace nv {

/// Translates one text of Jet SQL (one or more statements) into SQLite SQL in a single pass.
///
/// Statements are read as sequences of tokens; expressions inside them are read by a recursive-descent
/// parser with Jet's operator precedence, so that "+", "&", Mod and the Jet functions know their
/// operands. Output is written as the input is read: tokens that need no change are copied with the
/// blanks and comments in front of them, and a construct that needs rewriting is rewritten in place
/// once its operands are known. What the parser does not recognise is copied unchanged.
class JetParser {
public:
    /// Throws EngineError for text beyond the length limit and for text that cannot be tokenized.
    JetParser(QStringView sql, const JetTranslatorLimits& limits);

    /// Runs the translation; throws EngineError (see translateJetSql). Call once.
    QString translate();

private:
    /// How an expression's output text is delimited, which tells whether it needs parentheses when it
    /// becomes the operand of a rewritten operator.
    enum class Shape : std::uint8_t {
        Primary,    ///< literal, name, call, CASE … END or parenthesised: self-contained
        PlusConcat, ///< "(a || b …)" made from Jet's "+" of texts
        AmpConcat,  ///< "(ifnull(a,'') || …)" made from Jet's "&"
        Operation,  ///< operators at top level
    };

    /// An expression already written to the output: its text runs from textStart (after the blanks
    /// and comments in front of it) to the end of the output.
    struct Expr {
        int textStart = 0;
        JetValueType type = JetValueType::Unknown;
        Shape shape = Shape::Primary;
        bool literal = false; ///< a text, number or date literal (never null)
        int nesting = 0;      ///< levels of nv_add() calls written around operands
    };

    /// What ends a token sequence besides ';' and the end of the text.
    enum Stop : unsigned { StopParen = 1, StopComma = 2, StopEnd = 4 };

    struct SequenceResult {
        bool singleExpression = false;
        Expr expr;
    };

    struct BinaryOperator;
    struct SelectMember;
    class SelectRun;
    class DepthGuard;

    JetTranslatorLimits m_limits;
    qsizetype m_outputLimit;
    JetTokenWriter m_writer;
    QString& m_out; ///< m_writer's output
    int m_depth = 0;

    void checkOutputSize() const;

    SequenceResult parseSequence(unsigned stops);
    void parseSelectHead(SelectRun& run);
    void dropDeleteTarget();

    static bool startsExpression(const JetToken& token);
    bool readBinaryOperator(BinaryOperator& op) const;
    Expr beginExpr() const; ///< an expression that begins at the current token
    Expr parseExpression(int minPrecedence);
    Expr parsePrefix();
    Expr parsePrimary();
    Expr parseName();
    Expr parseCall();
    Expr parseParenthesized();
    Expr parseCase();
    Expr applyBinary(const Expr& left, const BinaryOperator& op);
    bool parseOperand(int minPrecedence, Expr& operand);
    Expr finishPlus(const Expr& left, const Expr& right, int opTriviaStart, int opTextStart);
    Expr finishAmpersand(const Expr& left, const Expr& right, int opTriviaStart);
};

} // namespace nv
