#pragma once

// A data folder for server-core tests (the test data folder of tests/support), and helpers to talk to
// a TDatas without sockets; the request builders serve the socket tests too.

#include "TestServer.h"
#include "server/Dms.h"

#include <memory>

namespace nv::test {

class ServerFixture : public TestDataFolder {
public:
    /// Builds the data folder in a temporary directory of its own, without account sets (tests make
    /// them with newAccount()). Logins are not slowed down and password hashes are cheap, so that tests
    /// stay quick.
    ServerFixture() : TestDataFolder({.accounts = {}}) {}

    /// A main-object instance pointed at an account set.
    std::unique_ptr<TDatas> connect(const QString& code);
    /// A main-object instance pointed at an account set and logged in as SYS (empty password).
    std::unique_ptr<TDatas> loginAsSys(const QString& code);
};

/// A late-bound call by name.
QVariant call(ServerObject& object, const QString& name, const QVariantList& args = {});
/// An open request for a provider; without SQL the provider runs its current text. A negative
/// `packetRows` asks for every row.
wire::OpenRequest openRequest(const QString& provider, const std::optional<QString>& sql = std::nullopt,
                              int packetRows = -1);
wire::ExecuteRequest executeRequest(const QString& provider, const QString& sql);
/// Position of a column by name (without regard to case), -1 when absent.
int columnIndex(const ColumnList& columns, const QString& name);

/// Change-set rows as a client makes them from rows it read.
wire::ChangeRow insertRow(const ColumnList& columns, const QVariantMap& values);
wire::ChangeRow modifyRow(const ColumnList& columns, const wire::Row& original, const QVariantMap& changes);
wire::ChangeRow deleteRow(const wire::Row& original);
wire::ApplyRequest applyRequest(const QString& provider, const ColumnList& columns,
                                QVector<wire::ChangeRow> rows, int maxErrors = -1);

/// Runs a block and returns the message of the EngineError it throws, or an empty text when it throws none.
template <typename F> QString errorOf(F&& block) {
    try {
        block();
    } catch (const EngineError& error) {
        return error.message();
    }
    return QString();
}

} // namespace nv::test
