#pragma once

#include "plusrun/core/AppState.h"
#include "plusrun/core/KeyTree.h"

#include <atomic>
#include <memory>
#include <string>

class QWidget;

namespace plusrun {

// The application: the state plusrun's parts share, its start-up and its end. The
// QApplication is made by the wizard's entry before InitInstance runs.
class CplusrunApp : public AppState {
public:
    // bStopRun is the stop flag that Cancel and failed runs set.
    explicit CplusrunApp(std::atomic<bool>& bStopRun);

    // The whole program run: finds the scripts folder, then shows the wizard modally. False
    // always: nothing is left to do when it returns.
    bool InitInstance();
    // Destroys the script list; the process's exit status.
    int ExitInstance();

    // Steps 1 and 2 of the start-up: the scripts folder from the command line, or from the
    // master batch file the user picks. False when the user declined or cancelled.
    bool LocateScriptDir();
    // Before the wizard shows: a folder without COMMIT_ALL.bat (in any letter case) is
    // named to the user, who may pick the master batch file instead. False when the user
    // declined or cancelled.
    bool ConfirmMasterBatch();

    // Where the Oracle client is looked for: this platform's sources unless set.
    const KeyTree& OracleKeys();
    void SetOracleKeys(std::unique_ptr<KeyTree> keys);

    // The text after the program's name: its arguments joined by blanks.
    std::string m_lpCmdLine;
    // The wizard host while it is shown.
    QWidget* m_pMainWnd = nullptr;
    std::atomic<bool>& m_bStopRun;

private:
    // The file dialog for COMMIT_ALL.bat, until an existing file is chosen; false when it
    // was cancelled.
    bool AskForMasterBatch();

    std::unique_ptr<KeyTree> m_pOracleKeys;
};

// The program's one application object, with the process's stop flag.
extern CplusrunApp theApp;

} // namespace plusrun
