#pragma once

#include <QString>

namespace nv {

/// Salted password hashes as AppUser.uPwdHash stores them:
/// "pbkdf2-sha256$<iterations>$<salt in hex>$<hash in hex>". An empty hash stands for the empty
/// password. Passwords themselves are never stored.
class PasswordHash {
public:
    /// A new hash of `password` with a random 16-byte salt. The empty password gives the empty hash.
    static QString make(const QString& password, int iterations);
    /// Whether `password` matches `stored`. A malformed stored hash matches nothing; an empty one matches
    /// only the empty password. The comparison takes the same time however much of the hash agrees.
    [[nodiscard]] static bool verify(const QString& stored, const QString& password);
};

} // namespace nv
