#!/usr/bin/env python3
"""Rebuilds the data folder of an earlier version that tst_migration opens.

Earlier versions kept each user's PBKDF2 hash in AppUser.uPwdHash and the database password record in
MSysNvInfo as "<salt hex>$<sha-256 hex of salt + password>". This script takes a folder made by
`nvctl init`, `nvctl account create --code L1` and turns it into that layout, with the users and
passwords tst_migration expects:
    L1: SYS / Alt-Pw-7, U2 / Zweit-3;   template: SYS / (empty)
Usage: make_fixture.py DATA_DIR   (the folder is changed in place)
"""
import hashlib
import os
import sqlite3
import sys

DB_PASSWORD = "quorbelt"
USERS = {"L1": [(1, "SYS", "Alt-Pw-7"), (2, "U2", "Zweit-3")]}


def user_hash(password):
    if not password:
        return ""
    salt = os.urandom(16)
    derived = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, 100000, 32)
    return "pbkdf2-sha256$100000$%s$%s" % (salt.hex(), derived.hex())


def legacy_record():
    salt = os.urandom(16)
    return "%s$%s" % (salt.hex(), hashlib.sha256(salt + DB_PASSWORD.encode()).hexdigest())


def convert(path, users):
    db = sqlite3.connect(path, isolation_level=None)
    db.execute("UPDATE MSysNvInfo SET Value = ? WHERE Name = 'PasswordHash'", (legacy_record(),))
    if users is not None:
        db.execute("DROP TABLE IF EXISTS MSysNvSecret")
        db.execute("UPDATE AppUser SET uPwdHash = ''")
        for user_id, code, password in users:
            if code != "SYS":
                db.execute("INSERT INTO AppUser (ID, uCode, uName, gName) VALUES (?, ?, ?, '系统管理组')",
                           (user_id, code, code))
            db.execute("UPDATE AppUser SET uPwdHash = ? WHERE uCode = ?", (user_hash(password), code))
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.execute("VACUUM")
    db.close()


def main():
    data = sys.argv[1]
    convert(os.path.join(data, "NvSys.mdb"), None)
    convert(os.path.join(data, "NvData.mdb"), [])
    for code, users in USERS.items():
        convert(os.path.join(data, code, "NvData.mdb"), users)


if __name__ == "__main__":
    main()
