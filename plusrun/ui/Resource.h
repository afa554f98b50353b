#pragma once

namespace plusrun {

// Resource ids of plusrun: its dialog templates and their controls.

inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDD_PLUSRUN_DIALOG = 102;
inline constexpr unsigned IDD_PROPPAGE_SCRIPTS = 103;
inline constexpr unsigned IDD_PROPPAGE_DIAGNOSTIC = 104;
inline constexpr unsigned IDD_PROPPAGE_LOGIN = 105;

// The host dialog. Finish, Next, Back and the page frame are the wizard library's ids.
inline constexpr int IDC_CANCEL_RUN = 1019;
inline constexpr int IDC_HELP_BUTTON = 1028;
inline constexpr int IDC_BUTTON_LINE = 1047;

// The connection page.
inline constexpr int IDC_EDIT_USER = 1003;
inline constexpr int IDC_EDIT_PASSWORD = 1004;
inline constexpr int IDC_EDIT_DATABASE = 1011;
inline constexpr int IDC_RADIO_OS_AUTH = 1012;
inline constexpr int IDC_RADIO_DB_AUTH = 1013;
inline constexpr int IDC_STATIC_PASSWORD = 1017;
inline constexpr int IDC_STATIC_USER = 1018;
// What the connection test is doing, and its busy bar; hidden unless it runs.
inline constexpr int IDC_STATIC_TEST_STATUS = 1021;
inline constexpr int IDC_PROGRESS_TEST = 1022;

// The script list page.
inline constexpr int IDC_LIST_SCRIPTS = 1009;
inline constexpr int IDC_STATIC_START_NOTE = 1006;

// The diagnostics page.
inline constexpr int IDC_LIST_DIAGNOSTICS = 1001;
inline constexpr int IDC_PROGRESS = 1005;
inline constexpr int IDC_STATIC_PROGRESS = 1010;

} // namespace plusrun
