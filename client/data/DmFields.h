#pragma once

#include "dataset/Field.h"

#include <vector>

namespace nv::dmfields {

// The declared fields of the data module's datasets: names, types and sizes of the database columns,
// with their captions, display widths and read-only flags.

std::vector<FieldDef> lookUp();          ///< cdsLookUp: Code, Name
std::vector<FieldDef> lending();         ///< ZC_JieChu: the 16 columns of zc_jc
std::vector<FieldDef> returns();         ///< ZC_gh: the 19 columns of zc_gh
std::vector<FieldDef> moves();           ///< ZC_Move: the 17 columns of zc_zy
std::vector<FieldDef> changes();         ///< ZC_Change: the 9 columns of zc_bg
std::vector<FieldDef> clearances();      ///< ZC_Clear: the 14 columns of zc_ql
std::vector<FieldDef> repairs();         ///< ZC_wx: the 15 columns of zc_wx
std::vector<FieldDef> users();           ///< AppUser
std::vector<FieldDef> userGroups();      ///< AppUserGroup with the joined department name mc
std::vector<FieldDef> desktopClasses();  ///< AppGroupDesktopClass
std::vector<FieldDef> menus();           ///< AppMenu
std::vector<FieldDef> usageLog();        ///< AppLog
std::vector<FieldDef> selections();      ///< AppSelect
std::vector<FieldDef> departments();     ///< Bm with the joined ParentName
std::vector<FieldDef> employeeClasses(); ///< Yglb
std::vector<FieldDef> employees();       ///< Yg: the employee query's columns and cBMMC, cYGLBMC
std::vector<FieldDef> photos();          ///< Yg_Pict
std::vector<FieldDef> companyInfo();     ///< CompanyInfo: 30 columns
std::vector<FieldDef> tableColumns();    ///< TableColumns: 11 columns

} // namespace nv::dmfields
