/*
 * Checks the wizard's first page: its starting values, how the authentication choice enables the
 * user and password fields, the checks and the connect made on Next, browsing for servers, and
 * that Back keeps the input. The fake connection records each connect as "trusted:<server>" or
 * "login:<server>:<user>:<password>" and each browse as "browse". The scripted message store
 * records each refusal box, so the tests compare those records with what was typed.
 */
#include "odbcrun/ui/OdbcRunPageLogin.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "tests/odbcrun/ui/UiTestSupport.h"

using namespace odbcrun;
using namespace wizard;

namespace {

class PageLoginTest : public WizardTest {
protected:
    // The tests expect the wizard to open on page 0, so the page is taken without navigating.
    COdbcRunPageLogin& Login() { return PageAt<COdbcRunPageLogin>(0); }
};

// The server text starts as "localhost" while the list holds no items until it is browsed.
TEST_F(PageLoginTest, StartsWithLocalhostAndWindowsAuthentication) {
    COdbcRunPageLogin& page = Login();
    EXPECT_EQ(page.GetDlgItemText(IDC_COMBO_SERVER), QStringLiteral("localhost"));
    EXPECT_EQ(page.m_comboServer->count(), 0);
    EXPECT_TRUE(page.IsDlgButtonChecked(IDC_RADIO_TRUSTED));
    EXPECT_FALSE(page.IsDlgButtonChecked(IDC_RADIO_LOGIN));
    for (const int id : {IDC_EDIT_USER, IDC_EDIT_PASSWORD, IDC_STATIC_USER, IDC_STATIC_PASSWORD})
        EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
    const HostButtons buttons = ReadHostButtons(Wizard());
    EXPECT_FALSE(buttons.backShown);
    EXPECT_TRUE(buttons.nextShown);
    EXPECT_FALSE(buttons.finishShown);
    EXPECT_EQ(Wizard().windowTitle(), QStringLiteral("Greywater Database Creation Wizard"));
    SaveScreenshot(&Wizard(), QStringLiteral("odbcrun-page0-connection"));
}

// Switching back to trusted disables the login fields but keeps their texts.
TEST_F(PageLoginTest, TheAuthenticationChoiceEnablesTheLoginFieldsAndKeepsTheirTexts) {
    COdbcRunPageLogin& page = Login();
    Click(page, IDC_RADIO_LOGIN);
    for (const int id : {IDC_EDIT_USER, IDC_EDIT_PASSWORD, IDC_STATIC_USER, IDC_STATIC_PASSWORD})
        EXPECT_TRUE(page.GetDlgItem(id)->isEnabled()) << id;
    page.SetDlgItemText(IDC_EDIT_USER, QStringLiteral("sa"));
    page.SetDlgItemText(IDC_EDIT_PASSWORD, QStringLiteral("pw"));

    Click(page, IDC_RADIO_TRUSTED);
    for (const int id : {IDC_EDIT_USER, IDC_EDIT_PASSWORD, IDC_STATIC_USER, IDC_STATIC_PASSWORD})
        EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
    EXPECT_EQ(page.GetDlgItemText(IDC_EDIT_USER), QStringLiteral("sa"));
    EXPECT_EQ(page.GetDlgItemText(IDC_EDIT_PASSWORD), QStringLiteral("pw"));
}

// A nonzero connectResult makes the fake connect fail. `connects` says whether a connect call is
// expected, that is, whether the field checks passed.
struct RefusalCase {
    const char* name;
    const char* server;
    bool login;
    const char* user;
    int connectResult;
    const char* text;
    const char* caption;
    bool connects;
};

class PageLoginRefusalTest : public PageLoginTest,
                             public ::testing::WithParamInterface<RefusalCase> {};

// An empty server or user is refused before any connect, so no call is recorded. A failed connect
// shows the connection's error text as it stands, under "Connection Error!". In every case the
// server text is left as typed.
TEST_P(PageLoginRefusalTest, NextIsRefusedWithItsMessage) {
    const RefusalCase& c = GetParam();
    m_connection.m_nConnectResult = c.connectResult;
    m_connection.m_strError = u"[unixODBC]could not connect to server,08001,101";
    COdbcRunPageLogin& page = Login();
    page.SetDlgItemText(IDC_COMBO_SERVER, QString::fromUtf8(c.server));
    if (c.login) {
        Click(page, IDC_RADIO_LOGIN);
        page.SetDlgItemText(IDC_EDIT_USER, QString::fromUtf8(c.user));
        page.SetDlgItemText(IDC_EDIT_PASSWORD, QStringLiteral("secret"));
    }

    Navigate(Wizard(), IDC_WIZ_NEXT);

    EXPECT_EQ(Wizard().m_nCurPage, 0);
    EXPECT_EQ(VisiblePage(), 0);
    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    const ScriptedMessages::Box box = m_messages.Boxes()[0];
    EXPECT_EQ(box.text, QString::fromUtf8(c.text));
    EXPECT_EQ(box.caption, QString::fromUtf8(c.caption));
    EXPECT_EQ(box.icon, MessageIcon::Stop);
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    EXPECT_EQ(box.owner, &page);
    EXPECT_EQ(m_connection.Calls().size(), c.connects ? 1u : 0u);
    EXPECT_EQ(page.GetDlgItemText(IDC_COMBO_SERVER), QString::fromUtf8(c.server));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageLoginRefusalTest,
    ::testing::Values(RefusalCase{"EmptyServer", "", false, "", 0, "You must enter Server name!",
                                  "Warning!", false},
                      RefusalCase{"EmptyUser", "db1", true, "", 0,
                                  "You must enter user name with SQL server authentication mode!",
                                  "Warning!", false},
                      RefusalCase{"TrustedFails", "db1", false, "", 1,
                                  "[unixODBC]could not connect to server,08001,101",
                                  "Connection Error!", true},
                      RefusalCase{"LoginFails", "db1", true, "sa", 1,
                                  "[unixODBC]could not connect to server,08001,101",
                                  "Connection Error!", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The load's connection settings take the server and the login as typed, never the
// password.
TEST_F(PageLoginTest, NextConnectsWithTheTextAsTyped) {
    // The server "  " is not trimmed, " sa " keeps its spaces and "p;w" is passed as is. The
    // plan's login is nullopt for trusted authentication.
    struct Case {
        const char* server;
        bool login;
        const char* user;
        const char* password;
        std::u16string call;
        std::optional<std::u16string> planLogin;
    };
    const Case cases[] = {
        {"localhost", false, "", "", u"trusted:localhost", std::nullopt},
        {"  ", false, "", "", u"trusted:  ", std::nullopt},
        {"DBHOST\\SQL2005", true, "sa", "", u"login:DBHOST\\SQL2005:sa:", u"sa"},
        {"db1", true, " sa ", "p;w", u"login:db1: sa :p;w", u" sa "},
    };
    for (const Case& c : cases) {
        m_wizard.reset();
        m_connection.ClearCalls();
        COdbcRunPageLogin& page = Login();
        page.SetDlgItemText(IDC_COMBO_SERVER, QString::fromUtf8(c.server));
        if (c.login) {
            Click(page, IDC_RADIO_LOGIN);
            page.SetDlgItemText(IDC_EDIT_USER, QString::fromUtf8(c.user));
            page.SetDlgItemText(IDC_EDIT_PASSWORD, QString::fromUtf8(c.password));
        }
        Navigate(Wizard(), IDC_WIZ_NEXT);
        EXPECT_EQ(Wizard().m_nCurPage, 1) << c.server;
        ASSERT_FALSE(m_connection.Calls().empty());
        EXPECT_EQ(m_connection.Calls()[0], c.call);
        const odbcrun::ConnectionSettings& settings = Wizard().Plan().m_connection;
        EXPECT_EQ(settings.m_strServer, FromUtf8(c.server));
        EXPECT_EQ(settings.m_strLogin, c.planLogin) << c.server;
        EXPECT_FALSE(settings.m_strConnect);
    }
    EXPECT_TRUE(m_messages.Boxes().empty());
}

// The first popup browses and finds nothing, so the second popup browses again. Its names come
// back sorted, with the empty name first, and the edit text stays "localhost". Once the list holds
// names, a third popup does not browse.
TEST_F(PageLoginTest, TheServerListIsBrowsedUntilItHoldsNames) {
    COdbcRunPageLogin& page = Login();
    auto browses = [&] {
        int n = 0;
        for (const auto& call : m_connection.Calls())
            n += call == u"browse";
        return n;
    };
    page.m_comboServer->showPopup();
    page.m_comboServer->hidePopup();
    EXPECT_EQ(browses(), 1);
    EXPECT_EQ(page.m_comboServer->count(), 0);

    m_connection.m_servers = {u"DBHOST", u"(local)", u"", u"DBHOST\\SQL2005"};
    page.m_comboServer->showPopup();
    page.m_comboServer->hidePopup();
    EXPECT_EQ(browses(), 2);
    QStringList items;
    for (int i = 0; i < page.m_comboServer->count(); ++i)
        items << page.m_comboServer->itemText(i);
    EXPECT_EQ(items, (QStringList{"", "(local)", "DBHOST", "DBHOST\\SQL2005"}));
    EXPECT_EQ(page.GetDlgItemText(IDC_COMBO_SERVER), QStringLiteral("localhost"));

    page.m_comboServer->showPopup();
    page.m_comboServer->hidePopup();
    EXPECT_EQ(browses(), 2);
}

// Back shows "first" again, and the next Next connects anew with the edited text, giving two
// trusted connects in order.
TEST_F(PageLoginTest, BackShowsTheSameInputAndNextConnectsAgain) {
    COdbcRunPageLogin& page = Login();
    page.SetDlgItemText(IDC_COMBO_SERVER, QStringLiteral("first"));
    Navigate(Wizard(), IDC_WIZ_NEXT);
    Navigate(Wizard(), IDC_WIZ_BACK);
    EXPECT_EQ(Wizard().m_nCurPage, 0);
    EXPECT_EQ(page.GetDlgItemText(IDC_COMBO_SERVER), QStringLiteral("first"));
    page.SetDlgItemText(IDC_COMBO_SERVER, QStringLiteral("second"));
    Navigate(Wizard(), IDC_WIZ_NEXT);
    std::vector<std::u16string> connects;
    for (const auto& call : m_connection.Calls()) {
        if (call.starts_with(u"trusted:"))
            connects.push_back(call);
    }
    EXPECT_EQ(connects, (std::vector<std::u16string>{u"trusted:first", u"trusted:second"}));
}

} // namespace
