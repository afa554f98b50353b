/*
 * Numbers naming each dialog template of the wizard and the controls on its pages, grouped by the
 * template they belong to. A page looks its controls up by these ids within its own template only,
 * so a number can be reused. 1019, for example, is the database name label, the script list and
 * the diagnostics list on three different pages.
 */
#pragma once

namespace odbcrun {

// Template and control ids of the SQL Server wizard. Ids are per dialog, so one number
// can name different controls on different pages.

inline constexpr unsigned IDD_ODBCRUN_DIALOG = 102;
// Pages 129 to 132, in the wizard's order, then the statement error dialog.
inline constexpr unsigned IDD_PAGE_LOGIN = 129;
inline constexpr unsigned IDD_PAGE_DATABASE = 130;
inline constexpr unsigned IDD_PAGE_SCRIPTS = 131;
inline constexpr unsigned IDD_PAGE_PROGRESS = 132;
inline constexpr unsigned IDD_SQL_ERROR = 133;

// Connection page (129).
inline constexpr int IDC_RADIO_TRUSTED = 1004;
inline constexpr int IDC_COMBO_SERVER = 1005;
inline constexpr int IDC_RADIO_LOGIN = 1006;
inline constexpr int IDC_EDIT_USER = 1007;
// 1008 also names the existing database choice on page 130.
inline constexpr int IDC_EDIT_PASSWORD = 1008;
inline constexpr int IDC_STATIC_USER = 1015;
inline constexpr int IDC_STATIC_PASSWORD = 1016;
inline constexpr int IDC_STATIC_TIMEOUT = 1030;
inline constexpr int IDC_EDIT_TIMEOUT = 1031;
inline constexpr int IDC_STATIC_CONNECTING = 1032;
inline constexpr int IDC_PROGRESS_CONNECT = 1033;

// Target database page (130).
inline constexpr int IDC_RADIO_EXISTING = 1008;
inline constexpr int IDC_COMBO_DATABASE = 1009;
inline constexpr int IDC_RADIO_NEW = 1010;
inline constexpr int IDC_EDIT_LOGFILE = 1011;
inline constexpr int IDC_BROWSE_DATAFILE = 1012;
inline constexpr int IDC_BROWSE_LOGFILE = 1013;
inline constexpr int IDC_EDIT_DATAFILE = 1014;
inline constexpr int IDC_EDIT_DBNAME = 1015;
inline constexpr int IDC_STATIC_DATAFILE = 1017;
inline constexpr int IDC_STATIC_LOGFILE = 1018;
inline constexpr int IDC_STATIC_DBNAME = 1019;
inline constexpr int IDC_REFRESH = 1028;

// Script list page (131).
inline constexpr int IDC_LIST_SCRIPTS = 1019;
inline constexpr int IDC_EDIT_ERRORLOG = 1022;
inline constexpr int IDC_BROWSE_ERRORLOG = 1023;
inline constexpr int IDC_CHECK_IGNORE = 1024;
inline constexpr int IDC_CHECK_MERGE = 1034;
// Shares 1030 with the timeout label of page 129.
inline constexpr int IDC_SPIN_JOBS = 1030;

// Progress page (132).
inline constexpr int IDC_LIST_DIAGNOSTICS = 1019;
inline constexpr int IDC_PROGRESS_FILE = 1020;
inline constexpr int IDC_PROGRESS_TOTAL = 1021;
inline constexpr int IDC_STATIC_RUNEND = 1025;

// Statement error dialog (133).
inline constexpr int IDC_EDIT_STATEMENT = 1026;
inline constexpr int IDC_STATIC_ERROR = 1027;
inline constexpr int IDC_CHECK_LOGONLY = 1029;

} // namespace odbcrun
