#pragma once

// The databases the SQL corpus runs on: a data folder built by the schema library (system database and
// template archive database) with a small fixture of the test's own added to both.

#include "SqlCase.h"
#include "engine/Engine.h"

#include <QString>
#include <memory>

namespace nv::corpus {

/// Builds the data folder in `dir` and adds the fixture rows; every case then works on its own copy,
/// so writes of one case never show in another.
///
/// Archive fixture (besides the template's administrator, group, department 1, rights and menus):
/// departments 2 档案室 (under 1), 3 信息科 (under 2), 4 财务部 (top level); employees E001 张三 (dept 2,
/// salesperson, monthly pay), E002 李四 (dept 3, has left, piece-rate), E003 王五 (dept 4, pay method 3),
/// E004 赵六 (dept 1); categories 1 文书档案, 2 合同档案 (under 1), 3 科技档案, 4 O'Neil档案 (under 3,
/// not in use) in place of the template's; six register items A001, A002, A003, a004, B002, C001; two
/// open loans (A003 by 张三, B002 by 王五) and one return (A001); users wang and Li in the group 档案组
/// (department 2, two rights rows) and the group 查询组 (department 4, no rights); value lists 9992 and
/// 9995 and code lists 民族 and 学历 in place of the template's values; a table "Archive Notes" whose
/// name and columns hold blanks. The system database holds the account sets 001 总部 and 002 分部.
class CorpusFixture {
public:
    /// Throws EngineError when a database cannot be built.
    CorpusFixture(const QString& dir, const EngineSettings& settings);

    /// A fresh copy of the fixture database, opened. `copyName` must be unique within the fixture.
    std::unique_ptr<Connection> openCopy(Target target, const QString& copyName) const;

    QString archivePath() const { return m_archivePath; }
    QString systemPath() const { return m_systemPath; }

private:
    QString m_dir;
    EngineSettings m_settings;
    QString m_archivePath;
    QString m_systemPath;
};

} // namespace nv::corpus
