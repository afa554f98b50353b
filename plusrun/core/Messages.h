#pragma once

// plusrun's own texts, shown as they stand.
inline constexpr const char* kMsgSqlPlusNotFound = "Sqlplus don't found, please reinstall Oracle";
inline constexpr const char* kMsgCantCreateLog =
    "Can't create log files and temp bases \n Exiting application !";
inline constexpr const char* kMsgNoScripts = "No scripts to execute";
inline constexpr const char* kCaptionConnectionProblem = "Database connection problem";
inline constexpr const char* kCaptionWarning = "Warning!";
inline constexpr const char* kMsgHelp = "No help avalible now";
inline constexpr const char* kMsgNoBatchFile =
    "COMMIT_ALL.bat does not specified or could not found!\nDo you wish to select it manually?";
inline constexpr const char* kBrowseTitle =
    "Please, choose Oracle install directory, that contains SqlPlus.exe manually";
inline constexpr const char* kCaptionPlus80Radio = "OS Authenticated connection as default SYSTEM";
inline constexpr const char* kEndRowRule = "------";
inline constexpr const char* kLogFileName = "plusrun.log";
inline constexpr const char* kMasterBatchName = "COMMIT_ALL.bat";
