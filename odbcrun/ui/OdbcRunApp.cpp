/*
 * Starts the program. OdbcRunWizardMain installs the crash report, sets up the Qt application and
 * hands the joined arguments to theApp.InitInstance. InitInstance strips quotes from the command
 * line and warns about a path that is not full. It keeps offering a file dialog until the path
 * exists or the user declines. It then loads the list into theApp and warns when the path is
 * neither a regular file nor a folder. Last, it runs the wizard dialog modally and returns false
 * on every path.
 */
#include "odbcrun/ui/OdbcRunApp.h"

#include "common/core/FileKind.h"
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/text/TextCodec.h"
#include "odbcrun/sys/CrashReport.h"
#include "odbcrun/ui/OdbcRunDlg.h"
#include "odbcrun/ui/OdbcRunIcon.h"
#include "wizard/FileDialogService.h"
#include "wizard/MessageService.h"

#include <QApplication>
#include <filesystem>
#include <system_error>

namespace odbcrun {

COdbcRunApp theApp;

namespace {

const QString kWarning = QStringLiteral("Warning!");

bool Exists(const std::u16string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(NativePath(path)), ec);
}

// A full path here has a drive letter (a ':') or starts at the root.
bool IsFullPath(const std::u16string& path) {
    // Called only on a non-empty path, since front() on an empty string is undefined.
    return path.find(u':') != std::u16string::npos || path.front() == u'/';
}

// Drops every leading and trailing '"', not just one pair: ""a b"" gives a b, and text of quotes
// only gives an empty string.
std::u16string StripQuotes(const std::u16string& commandLine) {
    const size_t first = commandLine.find_first_not_of(u'"');
    if (first == std::u16string::npos)
        return std::u16string();
    const size_t last = commandLine.find_last_not_of(u'"');
    return commandLine.substr(first, last - first + 1);
}

} // namespace

bool COdbcRunApp::InitInstance(const std::u16string& commandLine) {
    std::u16string path = StripQuotes(commandLine);
    if (!path.empty() && !IsFullPath(path)) {
        wizard::ShowMessage(nullptr, QStringLiteral("File name should contain full path."),
                            kWarning, wizard::MessageIcon::None);
    }
    // Repeats until an existing path is chosen; No, or a cancelled file dialog, ends start-up with
    // false before anything is loaded.
    while (path.empty() || !Exists(path)) {
        const int answer = wizard::ShowMessage(
            nullptr,
            QStringLiteral("List of files does not specified or could "
                           "not found!\nDo you wish to select it "
                           "manually?"),
            kWarning, wizard::MessageIcon::Question, wizard::MessageButtons::YesNo);
        if (answer != wizard::IDYES)
            return false;
        wizard::FileDialogSpec dialog;
        dialog.initialName = QStringLiteral("scripts.txt");
        dialog.filter = QStringLiteral(
            "Script lists (*.txt)|*.txt|SQL script (*.sql)|*.sql|All Files (*.*)|*.*||");
        const std::optional<QString> chosen = wizard::FileDialogs().Run(dialog);
        if (!chosen)
            return false;
        path = chosen->toStdU16String();
    }

    LoadScriptList(*this, path);
    // A list that is no regular file is not read (a FIFO would block, a device never ends);
    // a folder gives an empty list as it always did.
    const bool singleScript = m_arrScripts.size() == 1 && m_arrScripts[0] == path;
    const std::u16string notRegular =
        common::FileKindAt(NativePath(path)) == common::FileKind::Folder
            ? std::u16string()
            : FromUtf8(common::NotRegularFileReason(NativePath(path)));
    // When the only loaded entry equals the path itself, no warning is shown, whatever kind of
    // file the path is.
    if (!singleScript && !notRegular.empty()) {
        wizard::ShowMessage(nullptr,
                            QString::fromStdU16String(DisplayName(path) + u" " + notRegular +
                                                      u".\nThe wizard starts without scripts."),
                            kWarning, wizard::MessageIcon::Exclamation);
    }

    COdbcRunDlg dialog(*this);
    dialog.DoModal();
    return false;
}

int OdbcRunWizardMain(int argc, char** argv) {
    // Before the window system starts its threads, which then share the handlers.
    InstallCrashReport();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("odbcrun"));
    QApplication::setDesktopFileName(QStringLiteral("odbcrun"));
    QApplication::setWindowIcon(OdbcRunIcon());

    // The result of InitInstance is not used: the exit status is always 0.
    theApp.InitInstance(JoinCommandLine(argc, argv));
    return 0;
}

std::u16string JoinCommandLine(int argc, const char* const* argv) {
    std::u16string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += u' ';
        // Each argument after argv[0] is converted from native bytes, and the arguments are joined
        // by single blanks, so a and b c give "a b c".
        commandLine += FromNativeBytes(argv[i]);
    }
    return commandLine;
}

} // namespace odbcrun
