/*
 * Declares a small wizard used by the tests. TestPage counts every call of its page hooks, records
 * whether it was visible at that moment, can run a test's hook, and can refuse to go forward.
 * TestHost creates the given number of such pages and can refuse to advance or ignore Cancel.
 * Tests set the public flags and read the counters directly after driving the host.
 */
#pragma once

#include "wizard/MessageService.h"
#include "wizard/WizardHost.h"

#include <QHideEvent>
#include <QShowEvent>
#include <functional>
#include <memory>

using namespace wizard;

// A small wizard for the library's tests: a host with n pages, each answering Next as
// told and recording what it was asked and when.

inline constexpr unsigned IDD_TEST_HOST = 9102;
// The page and control ids must match the templates defined in TestWizard.cpp.
inline constexpr unsigned IDD_TEST_PAGE = 9129;
inline constexpr int IDC_TEST_EDIT = 1100;
inline constexpr int IDC_TEST_BUTTON = 1101;

void AddTestTemplates();

class TestPage : public WizardPage {
public:
    TestPage(unsigned templateId, QWidget* host) : WizardPage(templateId, host) {}

    void OnEnter() override {
        ++m_nEntered;
        m_bVisibleWhenEntered = isVisible();
        if (m_onEnter)
            m_onEnter();
    }
    bool CanLeaveForward() override {
        ++m_nAsked;
        m_bVisibleWhenAsked = isVisible();
        if (m_onAsked)
            m_onAsked();
        // A refusal also shows a Refused box, which tests check through ScriptedMessages.
        if (!m_bAccept)
            ShowMessage(this, QStringLiteral("Refused"), QStringLiteral("Warning!"),
                        MessageIcon::Stop);
        return m_bAccept;
    }
    void OnLeave() override {
        ++m_nLeft;
        m_bVisibleWhenLeft = isVisible();
    }

    bool m_bAccept = true;
    std::function<void()> m_onAsked;
    std::function<void()> m_onEnter;
    int m_nAsked = 0;
    int m_nEntered = 0;
    int m_nLeft = 0;
    // Counted in showEvent and hideEvent, so tests can prove that a page was not hidden and shown
    // again.
    int m_nShowEvents = 0;
    int m_nHideEvents = 0;
    bool m_bVisibleWhenAsked = false;
    bool m_bVisibleWhenEntered = false;
    bool m_bVisibleWhenLeft = false;
    int m_nButtonClicks = 0;

protected:
    bool OnInitDialog() override {
        // Counts clicks on the page's own button, so tests can check that a key press did not
        // trigger it.
        OnClicked(IDC_TEST_BUTTON, [this] { ++m_nButtonClicks; });
        return true;
    }
    void showEvent(QShowEvent* event) override {
        ++m_nShowEvents;
        WizardPage::showEvent(event);
    }
    void hideEvent(QHideEvent* event) override {
        ++m_nHideEvents;
        WizardPage::hideEvent(event);
    }
};

class TestHost : public wizard::CWizardHost {
public:
    explicit TestHost(int pageCount, unsigned pageTemplate = IDD_TEST_PAGE)
        : CWizardHost(IDD_TEST_HOST, nullptr), m_nPages(pageCount), m_nPageTemplate(pageTemplate) {
        AddTestTemplates();
    }

    // The static_cast holds because CreatePages only ever adds TestPage objects.
    TestPage& Page(int index) { return static_cast<TestPage&>(*m_pPages[index]); }

    bool m_bAdvance = true;
    int m_nAdvanceAsked = 0;
    // Cancel ends the dialog only when told to, as a host does that asks first.
    bool m_bEndOnCancel = true;
    int m_nCancels = 0;

protected:
    void CreatePages() override {
        for (int i = 0; i < m_nPages; ++i)
            AddPage(std::make_unique<TestPage>(m_nPageTemplate, this));
    }
    // Counts every time the host is asked, so tests can tell whether Back or a refused Next
    // consulted it.
    bool CanAdvance(int) override {
        ++m_nAdvanceAsked;
        return m_bAdvance;
    }
    void OnCancel() override {
        ++m_nCancels;
        // With m_bEndOnCancel false the dialog stays open, though the cancel is still counted.
        if (m_bEndOnCancel)
            CWizardHost::OnCancel();
    }

private:
    int m_nPages;
    unsigned m_nPageTemplate;
};
