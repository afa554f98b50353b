#include "odbcrun/core/server/ConnectionString.h"
#include "odbcrun/sys/OdbcConnection.h"
#include "odbcrun/ui/OdbcRunPageLogin.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "odbcrun/ui/OdbcServerConnection.h"
#include "tests/odbcrun/ui/UiTestSupport.h"
#include "tests/support/PgTest.h"
#include "tests/support/SilentListener.h"

#include <QProgressBar>
#include <chrono>

using namespace odbcrun;
using namespace wizard;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    int m_nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
};

// Next on the connection page against a server that accepts and never answers: the wizard
// stays alive while it waits, Cancel gives the attempt up at once, and the login timeout
// ends it with a message that names the server.
class ConnectWaitPgTest : public PgTest {
protected:
    void SetUp() override {
        ResetRunGlobals();
        PgTest::SetUp();
        ASSERT_NE(m_listener.Port(), 0);
        m_wizard = std::make_unique<COdbcRunDlg>(m_scripts, m_server);
        ASSERT_TRUE(m_wizard->CreateFromTemplate());
        m_wizard->show();
        Login().SetDlgItemText(IDC_COMBO_SERVER, QStringLiteral("127.0.0.1"));
    }
    void TearDown() override {
        m_wizard.reset();
        ResetRunGlobals();
    }

    COdbcRunPageLogin& Login() { return static_cast<COdbcRunPageLogin&>(*m_wizard->m_pPages[0]); }

    SilentListener m_listener;
    COdbcConnection m_odbc;
    OdbcServerConnection m_server{m_odbc};
    ScriptList m_scripts;
    ScriptedMessages m_messages;
    std::unique_ptr<COdbcRunDlg> m_wizard;
};

TEST_F(ConnectWaitPgTest, WhileItWaitsTheWizardRepaintsAndCancelGivesUpAtOnce) {
    // Longer than the test may take: only Cancel can end this attempt in time.
    Login().SetDlgItemText(IDC_EDIT_TIMEOUT, QStringLiteral("120"));
    PaintCounter paints;
    Login().installEventFilter(&paints);
    struct Seen {
        bool busy = false, barShown = false, nextEnabled = true;
        QString status;
        int paintsBefore = -1;
        bool repainted = false;
    } seen;
    std::optional<Clock::time_point> cancelled;
    // Acts from inside Next's wait, as the user would.
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (!Login().IsConnecting() || cancelled)
            return;
        if (seen.paintsBefore < 0) {
            seen.busy = m_wizard->IsBusy();
            seen.barShown = Login().GetDlgItem(IDC_PROGRESS_CONNECT)->isVisible();
            seen.nextEnabled = m_wizard->GetDlgItem(IDC_WIZ_NEXT)->isEnabled();
            seen.status = Login().GetDlgItemText(IDC_STATIC_CONNECTING);
            seen.paintsBefore = paints.m_nPaints;
            Login().update();
            return;
        }
        if (paints.m_nPaints == seen.paintsBefore)
            return;
        seen.repainted = true;
        cancelled = Clock::now();
        Click(*m_wizard, IDCANCEL);
    });
    probe.start();
    {
        const PortOverride port(m_listener.Port());
        Click(*m_wizard, IDC_WIZ_NEXT);
    }
    probe.stop();
    ASSERT_TRUE(cancelled) << "the attempt ended before the probe saw it";
    EXPECT_LT(Clock::now() - *cancelled, 10s);
    EXPECT_TRUE(seen.busy);
    EXPECT_TRUE(seen.barShown);
    EXPECT_FALSE(seen.nextEnabled);
    EXPECT_EQ(seen.status, QStringLiteral("Connecting to 127.0.0.1..."));
    EXPECT_TRUE(seen.repainted);

    // The wizard stays on its page, says what happened, and is ready for another try.
    EXPECT_TRUE(m_wizard->isVisible());
    EXPECT_EQ(m_wizard->m_nCurPage, 0);
    EXPECT_TRUE(m_messages.Boxes().empty());
    EXPECT_FALSE(Login().IsConnecting());
    EXPECT_FALSE(Login().GetDlgItem(IDC_PROGRESS_CONNECT)->isVisible());
    EXPECT_EQ(Login().GetDlgItemText(IDC_STATIC_CONNECTING),
              QStringLiteral("The connection attempt was cancelled."));
    EXPECT_TRUE(m_wizard->GetDlgItem(IDC_WIZ_NEXT)->isEnabled());
    EXPECT_FALSE(m_odbc.m_bConnected);

    // The next Cancel, with nothing to give up, closes the wizard.
    Click(*m_wizard, IDCANCEL);
    EXPECT_FALSE(m_wizard->isVisible());
    EXPECT_EQ(m_wizard->result(), IDCANCEL);
}

TEST_F(ConnectWaitPgTest, TheLoginTimeoutEndsTheAttemptWithAPlainMessage) {
    Login().SetDlgItemText(IDC_EDIT_TIMEOUT, QStringLiteral("2"));
    {
        const PortOverride port(m_listener.Port());
        Click(*m_wizard, IDC_WIZ_NEXT);
    }
    EXPECT_EQ(m_wizard->m_nCurPage, 0);
    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    const ScriptedMessages::Box box = m_messages.Boxes()[0];
    EXPECT_EQ(box.text, QString::fromStdU16String(LoginTimeoutText(u"127.0.0.1", 2)));
    EXPECT_EQ(box.caption, QStringLiteral("Connection Error!"));
    EXPECT_EQ(Login().GetDlgItemText(IDC_STATIC_CONNECTING), QString());

    // The same page then connects to a server that answers, and the plan keeps the timeout.
    Login().SetDlgItemText(IDC_COMBO_SERVER, QString::fromStdU16String(Server()));
    Navigate(*m_wizard, IDC_WIZ_NEXT);
    EXPECT_EQ(m_wizard->m_nCurPage, 1) << m_messages.Boxes().back().text.toStdString();
    EXPECT_EQ(m_wizard->Plan().m_connection.m_nLoginTimeout, 2u);
    m_odbc.Disconnect();
}

TEST_F(ConnectWaitPgTest, ATimeoutThatIsNoWholeNumberIsRefusedBeforeConnecting) {
    for (const char* typed : {"", "ten", "-1", "2.5"}) {
        m_messages.Clear();
        Login().SetDlgItemText(IDC_EDIT_TIMEOUT, QString::fromUtf8(typed));
        Click(*m_wizard, IDC_WIZ_NEXT);
        EXPECT_EQ(m_wizard->m_nCurPage, 0) << typed;
        ASSERT_EQ(m_messages.Boxes().size(), 1u) << typed;
        EXPECT_EQ(m_messages.Boxes()[0].caption, QStringLiteral("Warning!"));
        EXPECT_FALSE(m_odbc.m_bConnected);
    }
}

} // namespace
