#pragma once

namespace plusrun {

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
// The folder browse's caption; kBrowseTitle is its instruction, inside the dialog.
inline constexpr const char* kBrowseCaption = "Oracle client folder";
// A folder without COMMIT_ALL.bat, said before the wizard shows; %s is the folder.
inline constexpr const char* kMsgNoMasterBatchIn =
    "COMMIT_ALL.bat was not found in the folder\n%s\nDo you wish to select it manually?";
// While the connection test runs; %s is the first script.
inline constexpr const char* kTestingConnection = "Testing the connection: running %s\u2026";
// Cancel while a script runs: the script can't be stopped halfway without harm.
inline constexpr const char* kMsgStopAfterScript =
    "Stop after the current script?\nSQL*Plus runs the script in progress to its end; no "
    "further script is started.";
inline constexpr const char* kStoppingAfterScript = "Stopping after the current script\u2026";
// The session log failed to take a write; %s is its path.
inline constexpr const char* kMsgLogWriteFailed =
    "The session log could not be written:\n%s\nIt may lack output from then on; the "
    "diagnostics list shows what SQL*Plus printed.";
// A session log whose last run stopped; %s is the script it stopped at.
inline constexpr const char* kMsgResumeAt =
    "The last load recorded in plusrun.log stopped at %s.\nStart there, skipping the scripts "
    "before it? (No starts from the first script.)";
inline constexpr const char* kCaptionPlus80Radio = "OS Authenticated connection as default SYSTEM";
inline constexpr const char* kEndRowRule = "------";
inline constexpr const char* kLogFileName = "plusrun.log";
inline constexpr const char* kMasterBatchName = "COMMIT_ALL.bat";

} // namespace plusrun
