#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <span>

namespace nv {

/// What the translator knows about the value of an expression without running it. It decides what
/// Jet's "+" becomes: concatenation of two texts, addition of two numbers, nv_add() otherwise.
enum class JetValueType : std::uint8_t { Unknown, Text, Number };

/// Both types when they agree, Unknown otherwise.
inline JetValueType commonType(JetValueType a, JetValueType b) {
    return a == b ? a : JetValueType::Unknown;
}

/// One argument of a function call, already in SQLite's dialect.
struct JetArgument {
    QStringView text; ///< without leading blanks
    JetValueType type = JetValueType::Unknown;
};

/// Writes the SQLite form of a call of a Jet function (IIf, IsNull, Switch, Nz, Left, Right, Mid, Len,
/// Trim, UCase, Year, CStr, Now, …; names in any letter case) into `sql` and its value type into
/// `type`. Returns false when the name with this number of arguments is no Jet function that needs
/// translating: the call then stays as written. Throws EngineError for a Switch without pairs.
bool translateJetCall(QStringView name, std::span<const JetArgument> args, QString& sql, JetValueType& type);

/// Value type of a call that stays as written (count, sum, substr, upper, …); Unknown if not known.
JetValueType passThroughCallType(QStringView name, std::span<const JetArgument> args);

} // namespace nv
