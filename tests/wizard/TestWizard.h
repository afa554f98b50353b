#pragma once

#include "wizard/MessageService.h"
#include "wizard/WizardHost.h"

#include <QThread>
#include <memory>
#include <vector>

// A small wizard for the library's tests: a host with n pages, each answering Next as
// told and counting what it was asked.

inline constexpr unsigned IDD_TEST_HOST = 9102;
inline constexpr unsigned IDD_TEST_PAGE = 9129;
inline constexpr int IDC_TEST_EDIT = 1100;
inline constexpr int IDC_TEST_BUTTON = 1101;

void AddTestTemplates();

class TestPage : public WizardPage {
public:
    TestPage(unsigned templateId, QWidget* host) : WizardPage(templateId, host) {}

    bool OnNext() override {
        ++m_nNextAsked;
        if (!m_bAccept)
            ShowMessage(this, QStringLiteral("Refused"), QStringLiteral("Warning!"),
                        MessageIcon::Stop);
        return m_bAccept;
    }
    void Show() override {
        WizardPage::Show();
        ++m_nShown;
    }

    bool m_bAccept = true;
    int m_nNextAsked = 0;
    int m_nShown = 0;
    int m_nButtonClicks = 0;

protected:
    bool OnInitDialog() override {
        OnClicked(IDC_TEST_BUTTON, [this] { ++m_nButtonClicks; });
        return true;
    }
};

class TestHost : public TemplateDialog {
public:
    explicit TestHost(int pageCount, unsigned pageTemplate = IDD_TEST_PAGE)
        : TemplateDialog(IDD_TEST_HOST, nullptr), m_nPages(pageCount),
          m_nPageTemplate(pageTemplate) {
        AddTestTemplates();
    }

    TestPage& Page(int index) { return static_cast<TestPage&>(*m_pPages[index]); }

    bool OnCommand(unsigned id) override {
        m_pCommandThread = QThread::currentThread();
        HandleNavigationLock(*this, id);
        return TemplateDialog::OnCommand(id);
    }

    std::vector<std::unique_ptr<WizardPage>> m_pPages;
    int m_nCurPage = 0;
    QThread* m_pCommandThread = nullptr;

protected:
    bool OnInitDialog() override {
        const QPoint origin = PageOrigin(*this);
        for (int i = 0; i < m_nPages; ++i) {
            m_pPages.push_back(std::make_unique<TestPage>(m_nPageTemplate, this));
            m_pPages.back()->Create(origin);
            if (i == 0)
                m_pPages.back()->Show();
        }
        m_nCurPage = 0;
        UpdateWizardButtons(*this, m_nCurPage, m_nPages);
        OnClicked(IDC_WIZ_NEXT, [this] {
            m_nCurPage = WizardNext(m_pPages, m_nCurPage);
            UpdateWizardButtons(*this, m_nCurPage, m_nPages);
        });
        OnClicked(IDC_WIZ_BACK, [this] {
            m_nCurPage = WizardBack(m_pPages, m_nCurPage);
            UpdateWizardButtons(*this, m_nCurPage, m_nPages);
        });
        OnClicked(IDC_WIZ_FINISH, [this] { EndDialog(IDOK); });
        return true;
    }

private:
    int m_nPages;
    unsigned m_nPageTemplate;
};
