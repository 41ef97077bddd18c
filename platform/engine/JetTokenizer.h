#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace nv {

/// What a token of Jet SQL is. Words are names and keywords alike; the keyword field tells them apart.
enum class JetTokenKind : std::uint8_t {
    End,          ///< end of the text; its trivia is whatever follows the last token
    Word,         ///< name or keyword, unquoted (letters, digits, '_', '$', any non-ASCII character)
    Number,       ///< 12, 1.5, .5, 1e3
    String,       ///< 'text' with '' for a quote inside
    QuotedString, ///< "text" — a text literal in Jet, with "" for a quote inside
    BracketName,  ///< [name]
    Date,         ///< #date#
    Parameter,    ///< :name, @name, $name, ?, ?12
    Punct,        ///< operators and punctuation, see JetPunct
};

/// Words that steer the translation. Anything else is a plain name (Left and Right stay names: they
/// are functions before '(' and harmless elsewhere).
enum class JetKeyword : std::uint8_t {
    None,
    All,
    And,
    As,
    Asc,
    Between,
    By,
    Case,
    Collate,
    Delete,
    Desc,
    Distinct,
    DistinctRow,
    Else,
    End,
    Eqv,
    Escape,
    Except,
    Exists,
    False,
    From,
    Glob,
    Group,
    Having,
    Imp,
    In,
    Insert,
    Intersect,
    Into,
    Is,
    Join,
    Like,
    Limit,
    Match,
    Mod,
    Not,
    Null,
    Offset,
    On,
    Or,
    Order,
    Percent,
    Regexp,
    Select,
    Set,
    Then,
    Top,
    True,
    Union,
    Update,
    Using,
    Values,
    When,
    Where,
    Xor,
    Last = Xor, ///< the highest value, for tables indexed by keyword
};

/// Operators and punctuation.
enum class JetPunct : std::uint8_t {
    None,
    LeftParen,
    RightParen,
    Comma,
    Dot,
    Semicolon,
    Star,
    Plus,
    Minus,
    Slash,
    Backslash,
    Percent,
    Caret,
    Ampersand,
    Concat, ///< ||
    Equal,  ///< = or ==
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Other,        ///< any other single character (| ~ ! { } ` and so on), passed through as it stands
    Last = Other, ///< the highest value, for tables indexed by punctuation
};

/// One token: positions into the statement text. The trivia (blanks and comments) in front of the
/// token is [triviaStart, start).
struct JetToken {
    int start = 0;
    int length = 0;
    int triviaStart = 0;
    JetTokenKind kind = JetTokenKind::End;
    JetKeyword keyword = JetKeyword::None;
    JetPunct punct = JetPunct::None;

    bool is(JetKeyword k) const { return kind == JetTokenKind::Word && keyword == k; }
    bool is(JetPunct p) const { return kind == JetTokenKind::Punct && punct == p; }
};

/// Splits Jet SQL into tokens; the last token is always End. Blanks and comments ("--" to the end of
/// the line, "/* */") become trivia of the following token. Throws EngineError for an unterminated
/// text literal, bracketed name, date literal or comment, for an invalid date literal, and for
/// control characters or broken UTF-16 in the text.
std::vector<JetToken> tokenizeJetSql(QStringView sql);

} // namespace nv
