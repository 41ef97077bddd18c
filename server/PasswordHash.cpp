/*
 * Makes and checks salted PBKDF2-SHA256 password hashes kept as four '$'-separated fields. make()
 * draws a random salt, derives a 32-byte key and writes the prefix, iteration count, hex salt and
 * hex key. verify() splits such text, checks each field, derives again with the stored salt and
 * count, and compares the keys byte by byte.
 */
#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace nv {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
/// Stored counts above this are refused: a hash written by hand must not stall the server.
constexpr int kMaxIterations = 10'000'000;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kHashBytes);
}

QString prefix() {
    return QStringLiteral("pbkdf2-sha256");
}

} // namespace

QString PasswordHash::make(const QString& password, int iterations) {
    if (password.isEmpty())
        return QString();
    // Clamps the count so that verify() will accept it later: 0 becomes 1, and 20,000,000 becomes
    // kMaxIterations.
    iterations = qBound(1, iterations, kMaxIterations);
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Fills 16 / 4 = 4 words of 32 bits, which covers all 16 bytes, so kSaltBytes must stay a
    // multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(prefix())
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()),
             QString::fromLatin1(derive(password, salt, iterations).toHex()));
}

bool PasswordHash::verify(const QString& stored, const QString& password) {
    if (stored.isEmpty())
        return password.isEmpty();
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != prefix())
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    // The size check keeps the loop below inside both arrays, because derive() asks for exactly
    // kHashBytes.
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    const QByteArray actual = derive(password, salt, iterations);
    // The OR of every byte pair's XOR stays 0 only when all 32 bytes agree.
    int diff = 0;
    for (int i = 0; i < kHashBytes; ++i)
        diff |= quint8(actual[i]) ^ quint8(expected[i]);
    return diff == 0;
}

} // namespace nv
