#pragma once

#include "odbcrun/core/run/ExecutionRun.h"
#include "odbcrun/core/text/TextCodec.h"
#include "odbcrun/ui/OdbcRunDlg.h"
#include "odbcrun/ui/RunGlobals.h"
#include "odbcrun/ui/ServerConnection.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/gui/GuiTestUtil.h"
#include "tests/support/gui/ScriptedFileDialogs.h"
#include "tests/support/gui/ScriptedMessages.h"
#include "wizard/WizardHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

using namespace odbcrun;
using namespace wizard;

// A connection for the wizard's tests: records what it is asked and answers as told. The
// run calls it from its worker thread.
class FakeConnection : public ServerConnection {
public:
    // Decides a statement's result: 0 success, 1 failure (with the error text set by the
    // callback through Fail).
    std::function<int(const std::u16string& statement)> m_onExecute;
    int m_nConnectResult = 0;
    std::vector<std::u16string> m_servers;
    std::vector<std::u16string> m_databases;
    std::u16string m_strError = u"[fake] statement failed,42000,102";
    Outcome m_outcome{1, {{u"42000", 102, u"[fake] statement failed"}}, {}, {}};

    // Runs while a connection is being made, on the thread that makes it.
    std::function<void()> m_onConnect;
    std::atomic<unsigned long> m_nLoginTimeout{0};
    std::atomic<bool> m_bAbandoned{false};

    int ConnectTrusted(const std::u16string& server) override {
        Record(u"trusted:" + server);
        if (m_onConnect)
            m_onConnect();
        return m_nConnectResult;
    }
    int ConnectWithLogin(const std::u16string& server, const std::u16string& user,
                         const std::u16string& password) override {
        Record(u"login:" + server + u":" + user + u":" + password);
        return m_nConnectResult;
    }
    void SetLoginTimeout(unsigned long seconds) override { m_nLoginTimeout = seconds; }
    void AbandonConnect() override { m_bAbandoned = true; }
    void GetServers(std::vector<std::u16string>& servers) override {
        Record(u"browse");
        servers = m_servers;
    }
    void GetDatabases(std::vector<std::u16string>& databases) override {
        Record(u"databases");
        databases = m_databases;
    }
    std::u16string m_strServerName = u"fakehost";
    std::u16string m_strDatabaseName = u"fakedb";
    void GetServerAndDatabase(std::u16string& server, std::u16string& database) override {
        server = m_strServerName;
        database = m_strDatabaseName;
    }
    // Every query finds nothing: the journal table knows no batch the file does not.
    std::vector<std::u16string> QueryFirstColumn(const std::u16string& query) override {
        Record(u"query:" + query);
        return {};
    }
    // A batch's text is one call, and the record it carries, if any, the next, as "record:"
    // and the record.
    int Execute(const Batch& batch) override {
        Record(batch.m_strText);
        if (!batch.m_strRecord.empty())
            Record(u"record:" + batch.m_strRecord);
        return m_onExecute ? m_onExecute(batch.m_strText) : 0;
    }
    int Commit() override { return 0; }
    int Rollback() override {
        Record(u"rollback");
        return 0;
    }
    int EnableAutoCommit() override { return 0; }
    int DisableAutoCommit() override { return 0; }
    const Outcome& LastOutcome() const override { return m_outcome; }
    const std::u16string& LastError() const override { return m_strError; }
    // Set by a test's m_onExecute to play a connection that breaks.
    std::atomic<bool> m_bLost{false};
    bool LostConnection() override { return m_bLost; }

    std::vector<std::u16string> Calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void ClearCalls() {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

private:
    void Record(const std::u16string& call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }

    mutable std::mutex m_mutex;
    std::vector<std::u16string> m_calls;
};

// A scratch folder of scripts, with the folder as the list keeps it.
class ScriptFolder : public ScratchFolder {
public:
    ScriptFolder() : ScratchFolder("odbcrun-ui-") {}
    // With its trailing separator.
    std::u16string Dir() const { return FromUtf8(Path()); }
};

inline QAbstractButton* Button(TemplateDialog& dialog, int id) {
    return dialog.GetDlgItemAs<QAbstractButton>(id);
}

inline void Click(TemplateDialog& dialog, int id) {
    QAbstractButton* button = Button(dialog, id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    button->click();
}

// Presses Next or Back and waits until the page it leads to has been entered, and the
// work started there (a run) has ended.
inline void Navigate(wizard::CWizardHost& host, int id) {
    Click(host, id);
    ASSERT_TRUE(WaitUntil([&] { return host.IsIdle(); })) << "the wizard stays busy";
}

// Which of the host's buttons are shown and enabled.
struct HostButtons {
    bool backShown, nextShown, finishShown;
    bool backEnabled, nextEnabled, finishEnabled, cancelEnabled;
};

inline HostButtons ReadHostButtons(TemplateDialog& host) {
    auto shown = [&](int id) { return host.GetDlgItem(id)->isVisibleTo(&host); };
    auto enabled = [&](int id) { return host.GetDlgItem(id)->isEnabled(); };
    return {shown(IDC_WIZ_BACK),   shown(IDC_WIZ_NEXT),   shown(IDC_WIZ_FINISH),
            enabled(IDC_WIZ_BACK), enabled(IDC_WIZ_NEXT), enabled(IDC_WIZ_FINISH),
            enabled(IDCANCEL)};
}

// Resets the process-wide run values a test may have changed.
inline void ResetRunGlobals() {
    g_nRunState = RUN_STATE_IDLE;
    g_bIgnoreErrors = false;
    g_strErrorLogPath.clear();
    g_nMaxScriptSize = 0;
}

// Acts on the statement error dialog, which is modal: edits the statement (when text is
// given), ticks its box (when tick), then presses OK (rerun) or Cancel.
inline ModalDriver::Action AnswerErrorDialog(bool rerun, const QString* text = nullptr,
                                             bool tick = false,
                                             std::function<void(TemplateDialog&)> look = {}) {
    const QString edited = text ? *text : QString();
    const bool edit = text != nullptr;
    return [=](QWidget* widget) {
        auto* dialog = qobject_cast<TemplateDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        if (look)
            look(*dialog);
        if (edit)
            dialog->SetDlgItemText(1026, edited);
        if (tick)
            dialog->CheckDlgButton(1029, true);
        Click(*dialog, rerun ? IDOK : IDCANCEL);
    };
}

// A wizard over a fake connection and a list the test fills, with scripted message boxes
// and file dialogs.
class WizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRunGlobals();
        m_connection.m_databases = {u"master"};
    }
    void TearDown() override {
        m_wizard.reset();
        ResetRunGlobals();
    }

    COdbcRunDlg& Wizard() {
        if (!m_wizard) {
            m_wizard = std::make_unique<COdbcRunDlg>(m_scripts, m_connection);
            EXPECT_TRUE(m_wizard->CreateFromTemplate());
            m_wizard->show();
        }
        return *m_wizard;
    }

    template <class Page> Page& PageAt(int index) {
        return static_cast<Page&>(*Wizard().m_pPages[index]);
    }

    // Presses Next until the wizard shows page index (not the progress page).
    void GoToPage(int index) {
        while (Wizard().m_nCurPage < index) {
            const int before = Wizard().m_nCurPage;
            Navigate(Wizard(), IDC_WIZ_NEXT);
            ASSERT_EQ(Wizard().m_nCurPage, before + 1) << "Next refused on page " << before;
        }
    }

    int VisiblePage() {
        for (int i = 0; i < 4; ++i) {
            if (Wizard().m_pPages[i]->isVisibleTo(&Wizard()))
                return i;
        }
        return -1;
    }

    ScriptList m_scripts;
    FakeConnection m_connection;
    ScriptedMessages m_messages;
    ScriptedFileDialogs m_files;
    std::unique_ptr<COdbcRunDlg> m_wizard;
};

// Types text into widget as key presses, one character at a time.
inline void TypeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Presses one key (with modifiers) on widget.
inline void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}
