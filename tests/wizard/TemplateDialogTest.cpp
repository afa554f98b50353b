/*
 * Checks the template-driven dialog layer. A DialogTemplate lists ControlSpecs in dialog units;
 * CreateFromTemplate builds one Qt widget per spec and maps its id to it, and the GetDlgItem and
 * text and check calls read and write those widgets by id. Further tests cover the sorted
 * ComboBox, the list view helpers, page creation from a missing template, DoModal results,
 * cross-thread message boxes and the conversion of file dialog filters.
 */
#include "tests/support/gui/GuiTestUtil.h"
#include "tests/support/gui/ScriptedMessages.h"
#include "tests/wizard/TestWizard.h"
#include "wizard/ComboBox.h"
#include "wizard/DialogUnits.h"
#include "wizard/FileDialogService.h"
#include "wizard/ListView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QThread>
#include <QTreeWidget>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace wizard;

namespace {

constexpr unsigned IDD_KINDS = 9130;
constexpr unsigned IDD_MODAL = 9133;

// One control of each kind, so a single dialog can cover the mapping from kind to widget.
// Positions and sizes are in dialog units, not pixels.
constexpr ControlSpec kKindControls[] = {
    {IDC_STATIC, ControlKind::Label, "&User name :", 5, 5, 45, 8, CS_RIGHT},
    {1, ControlKind::Edit, "user", 55, 3, 80, 14},
    {2, ControlKind::Edit, "secret", 55, 20, 80, 14, CS_PASSWORD},
    {3, ControlKind::RadioButton, "One", 5, 40, 60, 10},
    {4, ControlKind::RadioButton, "Two", 5, 52, 60, 10},
    {5, ControlKind::CheckBox, "Tick", 5, 64, 60, 10},
    {6, ControlKind::ComboBox, "", 5, 80, 100, 100, CS_SORTED},
    {7, ControlKind::DropList, "", 110, 80, 100, 100, CS_SORTED},
    {8, ControlKind::ListView, "", 5, 100, 200, 60},
    {9, ControlKind::ProgressBar, "", 5, 165, 200, 10},
    {10, ControlKind::Label, "sunken", 5, 180, 100, 20, CS_SUNKEN},
    {11, ControlKind::PushButton, "Hidden", 110, 180, 50, 14, CS_HIDDEN | CS_DISABLED},
    {12, ControlKind::EditMultiLine, "line 1\nline 2", 5, 205, 200, 40},
};
// Width 220 and height 250 are in dialog units; the size test converts them with the font's base
// units.
constexpr DialogTemplate kKindTemplate{IDD_KINDS, 220, 250, "Arial", 8, "Kinds", kKindControls};

constexpr ControlSpec kModalControls[] = {
    {20, ControlKind::EditMultiLine, "", 5, 5, 150, 40},
    {IDOK, ControlKind::PushButton, "OK", 5, 50, 50, 14, CS_DEFAULT},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 60, 50, 50, 14},
};
// DS_NOSYSMENU is the flag that should remove the close box.
constexpr DialogTemplate kModalTemplate{IDD_MODAL,      160,         70, "Arial", 8, "Modal",
                                        kModalControls, DS_NOSYSMENU};

class KindsDialog : public TemplateDialog {
public:
    // The template must be registered before CreateFromTemplate looks it up by IDD_KINDS.
    KindsDialog() : TemplateDialog(IDD_KINDS, nullptr) { AddDialogTemplate(kKindTemplate); }
};

TEST(TemplateDialogTest, MapsEveryIdToAControlOfItsKind) {
    KindsDialog dialog;
    ASSERT_TRUE(dialog.CreateFromTemplate());
    EXPECT_NE(dialog.GetDlgItemAs<QLineEdit>(1), nullptr);
    EXPECT_EQ(dialog.GetDlgItemAs<QLineEdit>(2)->echoMode(), QLineEdit::Password);
    EXPECT_NE(dialog.GetDlgItemAs<QRadioButton>(3), nullptr);
    EXPECT_NE(dialog.GetDlgItemAs<QCheckBox>(5), nullptr);
    // Kind ComboBox gives an editable combo, while DropList gives a non-editable one.
    EXPECT_TRUE(dialog.GetDlgItemAs<ComboBox>(6)->isEditable());
    EXPECT_FALSE(dialog.GetDlgItemAs<ComboBox>(7)->isEditable());
    EXPECT_NE(dialog.GetDlgItemAs<QTreeWidget>(8), nullptr);
    // The progress bar comes out with a range ending at 100.
    EXPECT_EQ(dialog.GetDlgItemAs<QProgressBar>(9)->maximum(), 100);
    // A nonzero frame style is the sign that CS_SUNKEN was applied to the label.
    EXPECT_NE(dialog.GetDlgItemAs<QLabel>(10)->frameStyle(), 0);
    EXPECT_FALSE(dialog.GetDlgItem(11)->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.GetDlgItem(11)->isEnabled());
    EXPECT_EQ(dialog.GetDlgItem(IDC_STATIC), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(999), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kinds"));
}

TEST(TemplateDialogTest, ReadsAndWritesTextsAndChecksById) {
    KindsDialog dialog;
    ASSERT_TRUE(dialog.CreateFromTemplate());
    EXPECT_EQ(dialog.GetDlgItemText(1), QStringLiteral("user"));
    EXPECT_EQ(dialog.GetDlgItemText(12), QStringLiteral("line 1\nline 2"));
    // SetDlgItemText on an editable combo sets its edit text, and GetDlgItemText reads that text
    // back.
    dialog.SetDlgItemText(6, QStringLiteral("localhost"));
    EXPECT_EQ(dialog.GetDlgItemText(6), QStringLiteral("localhost"));
    dialog.SetDlgItemText(10, QStringLiteral("message"));
    EXPECT_EQ(dialog.GetDlgItemText(10), QStringLiteral("message"));

    dialog.GetDlgItemAs<QAbstractButton>(4)->click();
    EXPECT_TRUE(dialog.IsDlgButtonChecked(4));
    dialog.GetDlgItemAs<QAbstractButton>(3)->click();
    EXPECT_TRUE(dialog.IsDlgButtonChecked(3));
    // Clicking 3 after 4 unchecks 4, so all radio buttons on one page behave as one exclusive
    // group.
    EXPECT_FALSE(dialog.IsDlgButtonChecked(4)) << "radio buttons of one page are one group";
    dialog.CheckDlgButton(5, true);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(5));
}

TEST(TemplateDialogTest, PlacesControlsInDialogUnitsOfItsFont) {
    KindsDialog dialog;
    ASSERT_TRUE(dialog.CreateFromTemplate());
    const DialogBaseUnits units = MeasureDialogBaseUnits(dialog.font());
    // These lower bounds guard against a font measurement that failed or came out degenerate.
    ASSERT_GT(units.cx, 3);
    ASSERT_GT(units.cy, 8);
    EXPECT_EQ(dialog.GetDlgItem(1)->geometry(), MapDialogRect(units, 55, 3, 80, 14));
    // The client size uses the same conversion as the controls, for example 220 dialog units wide
    // times cx/4.
    EXPECT_EQ(dialog.size(), MapDialogRect(units, 0, 0, 220, 250).size());
}

TEST(DialogUnitsTest, ConvertsByAQuarterOfTheCharWidthAndAnEighthOfTheLineHeight) {
    const DialogBaseUnits units{6, 16};
    // x = 4*6/4 = 6, y = 8*16/8 = 16, width = 8*6/4 = 12, height = 16*16/8 = 32.
    EXPECT_EQ(MapDialogRect(units, 4, 8, 8, 16), QRect(6, 16, 12, 32));
    // 300*6/4 = 450 and 247*16/8 = 494; both divide evenly, so no rounding is checked here.
    EXPECT_EQ(MapDialogRect(units, 0, 0, 300, 247), QRect(0, 0, 450, 494));

    QFont small(QStringLiteral("Arial"));
    small.setPointSize(8);
    QFont large = small;
    large.setPointSize(16);
    // A bigger point size must give bigger base units, which shows the font is really measured.
    EXPECT_GT(MeasureDialogBaseUnits(large).cx, MeasureDialogBaseUnits(small).cx);
    EXPECT_GT(MeasureDialogBaseUnits(large).cy, MeasureDialogBaseUnits(small).cy);
}

TEST(ComboBoxTest, SortedListsKeepAlphabeticalOrderWithoutTouchingTheSelection) {
    KindsDialog dialog;
    ASSERT_TRUE(dialog.CreateFromTemplate());
    auto* editable = dialog.GetDlgItemAs<ComboBox>(6);
    // The edit text is set first so the test can check that inserting items keeps it.
    editable->setEditText(QStringLiteral("localhost"));
    for (const char* name : {"gamma", "alpha", "Beta", ""})
        editable->AddString(QString::fromUtf8(name));
    QStringList items;
    for (int i = 0; i < editable->count(); ++i)
        items << editable->itemText(i);
    // The empty string sorts first, and the order ignores case: alpha, Beta, gamma.
    EXPECT_EQ(items, (QStringList{"", "alpha", "Beta", "gamma"}));
    EXPECT_EQ(editable->currentText(), QStringLiteral("localhost"));

    auto* dropList = dialog.GetDlgItemAs<ComboBox>(7);
    dropList->AddString(QStringLiteral("b"));
    dropList->AddString(QStringLiteral("a"));
    // Adding items to a drop list selects none of them, so the index stays -1 even though a is now
    // at 0.
    EXPECT_EQ(dropList->currentIndex(), -1);
    EXPECT_EQ(dropList->currentText(), QString());
    EXPECT_EQ(dropList->itemText(0), QStringLiteral("a"));
}

TEST(ComboBoxTest, AnnouncesTheDropDownBeforeTheListOpens) {
    KindsDialog dialog;
    ASSERT_TRUE(dialog.CreateFromTemplate());
    dialog.show();
    auto* combo = dialog.GetDlgItemAs<ComboBox>(6);
    int countWhenAnnounced = -1;
    // The slot fills the list lazily; the count it sees shows that dropDown fires before the popup
    // opens.
    QObject::connect(combo, &ComboBox::dropDown, [&] {
        countWhenAnnounced = combo->count();
        combo->AddString(QStringLiteral("server"));
    });
    combo->showPopup();
    combo->hidePopup();
    // 0 items when announced and 1 after the popup, so the item the slot added was kept.
    EXPECT_EQ(countWhenAnnounced, 0);
    EXPECT_EQ(combo->count(), 1);
}

TEST(ListViewTest, RowsAndColumnsAlignedAsTheirColumn) {
    KindsDialog dialog;
    ASSERT_TRUE(dialog.CreateFromTemplate());
    auto* list = dialog.GetDlgItemAs<QTreeWidget>(8);
    InsertListColumn(list, 0, QStringLiteral("Message"), Qt::AlignLeft, 180);
    InsertListColumn(list, 1, QStringLiteral("Done"), Qt::AlignRight, 60);
    // Inserting at row 0 twice pushes b.sql down, so a.sql ends up at row 0 and b.sql at row 1.
    InsertListItem(list, 0, QStringLiteral("b.sql"));
    InsertListItem(list, 0, QStringLiteral("a.sql"));
    // Row 5 is past the end, so c.sql is appended as row 2 and the count is 3.
    InsertListItem(list, 5, QStringLiteral("c.sql"));
    SetListItemText(list, 1, 1, QStringLiteral("3"));
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(GetListItemText(list, 0, 0), QStringLiteral("a.sql"));
    EXPECT_EQ(GetListItemText(list, 1, 1), QStringLiteral("3"));
    EXPECT_EQ(GetListItemText(list, 2, 0), QStringLiteral("c.sql"));
    // The cell takes its alignment from column 1, which was created right-aligned.
    EXPECT_TRUE(list->topLevelItem(1)->textAlignment(1) & Qt::AlignRight);
    EXPECT_EQ(list->columnWidth(0), 180);
    // Reading a row that doesn't exist gives an empty string.
    EXPECT_EQ(GetListItemText(list, 7, 0), QString());
}

TEST(WizardPageTest, AMissingTemplateIsReportedByItsIdAndThePageIsStillPlaced) {
    // ScriptedMessages captures the boxes that are asked for, so the failure report can be read
    // back without a real dialog.
    ScriptedMessages messages;
    TestHost host(1);
    ASSERT_TRUE(host.CreateFromTemplate());
    TestPage page(4242, &host);
    // Create still returns true and moves the page even though template 4242 was not found; the
    // failure is only reported in a box.
    EXPECT_TRUE(page.Create(QPoint(12, 34)));
    EXPECT_EQ(page.pos(), QPoint(12, 34));
    ASSERT_EQ(messages.Boxes().size(), 1u);
    const ScriptedMessages::Box box = messages.Boxes()[0];
    EXPECT_EQ(box.text, QStringLiteral("WizardPage::Create fail, ID=4242!"));
    EXPECT_EQ(box.caption, QStringLiteral("Wizard Page"));
    EXPECT_EQ(box.icon, MessageIcon::Stop);
    EXPECT_EQ(box.buttons, MessageButtons::OkHelp);
    EXPECT_EQ(box.owner, &page);
}

TEST(WizardPageTest, OnlyTheLow16BitsOfTheIdNameTheTemplate) {
    ScriptedMessages messages;
    TestHost host(1);
    ASSERT_TRUE(host.CreateFromTemplate());
    // Template 9129 is found through the low 16 bits, while m_nTemplateID keeps the full value
    // with the high bit.
    TestPage page(0x10000u | IDD_TEST_PAGE, &host);
    EXPECT_TRUE(page.Create(QPoint(0, 0)));
    EXPECT_TRUE(messages.Boxes().empty());
    EXPECT_NE(page.GetDlgItem(IDC_TEST_EDIT), nullptr);
    EXPECT_EQ(page.m_nTemplateID, 0x10000u | IDD_TEST_PAGE);
}

class ModalDialog : public TemplateDialog {
public:
    ModalDialog() : TemplateDialog(IDD_MODAL, nullptr) { AddDialogTemplate(kModalTemplate); }
};

TEST(TemplateDialogTest, DoModalAnswersOkAndCancelAsTheButtonsAndEscapeDo) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> action;
        int expected;
    };
    // Each case runs one action inside the modal loop and names the result DoModal must return:
    // only OK gives IDOK, and Cancel, Escape and the close box all give IDCANCEL.
    const Case cases[] = {
        {"ok",
         [](QWidget* w) {
             static_cast<TemplateDialog*>(w)->GetDlgItemAs<QAbstractButton>(IDOK)->click();
         },
         IDOK},
        {"cancel",
         [](QWidget* w) {
             static_cast<TemplateDialog*>(w)->GetDlgItemAs<QAbstractButton>(IDCANCEL)->click();
         },
         IDCANCEL},
        {"escape",
         [](QWidget* w) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(w, &press);
         },
         IDCANCEL},
        {"close box", [](QWidget* w) { w->close(); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        ModalDialog dialog;
        // The driver queues the action to run once the modal loop is running; Pending() being 0
        // afterwards shows the action was used.
        ModalDriver driver;
        driver.Then(c.action);
        EXPECT_EQ(dialog.DoModal(), c.expected) << c.name;
        EXPECT_EQ(driver.Pending(), 0u) << c.name;
    }
}

TEST(TemplateDialogTest, ADialogWithoutSystemMenuHasNoCloseBox) {
    ModalDialog dialog;
    ASSERT_TRUE(dialog.CreateFromTemplate());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowTitleHint);
}

TEST(MessageServiceTest, ABoxAskedForFromAWorkerIsShownOnTheUiThread) {
    ScriptedMessages messages;
    QThread* shownOn = nullptr;
    // The responder records the thread it runs on and answers IDNO in place of a user.
    messages.Respond([&](const ScriptedMessages::Box& box) {
        shownOn = QThread::currentThread();
        EXPECT_EQ(box.caption, QStringLiteral("Warning!"));
        return IDNO;
    });
    std::atomic<int> answer{0};
    std::thread worker([&] {
        answer = ShowMessage(nullptr, QStringLiteral("Go on?"), QStringLiteral("Warning!"),
                             MessageIcon::Question, MessageButtons::YesNo, IDNO);
    });
    // The worker blocks in ShowMessage until the box is answered, so this thread keeps events
    // flowing while it waits; answer stays 0 until then.
    const bool answered = WaitUntil([&] { return answer.load() != 0; });
    worker.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answer.load(), IDNO);
    EXPECT_EQ(shownOn, QThread::currentThread());
}

TEST(MessageServiceTest, UnscriptedBoxesGetTheirDefaultAnswer) {
    ScriptedMessages messages;
    // With no responder set, each box returns the default answer it was given.
    EXPECT_EQ(ShowMessage(nullptr, "a", "b", MessageIcon::Question, MessageButtons::YesNo, IDNO),
              IDNO);
    // A call that names no default answer gets IDOK.
    EXPECT_EQ(ShowMessage(nullptr, "c", "", MessageIcon::Stop), IDOK);
    EXPECT_EQ(messages.Texts(), (QStringList{"a", "c"}));
}

TEST(FileDialogServiceTest, WindowsFiltersBecomeQtNameFilters) {
    // Each pair of description and pattern becomes one filter, and the trailing || ends the list.
    // The pattern *.* becomes * inside the description.
    EXPECT_EQ(
        QtNameFilters("Script lists (*.txt)|*.txt|SQL script (*.sql)|*.sql|All Files (*.*)|*.*||"),
        (QStringList{"Script lists (*.txt)", "SQL script (*.sql)", "All Files (*)"}));
    // A ;-separated pattern list becomes a space-separated list in parentheses after the
    // description.
    EXPECT_EQ(QtNameFilters("Logs|*.log;*.txt||"), (QStringList{"Logs (*.log *.txt)"}));
    EXPECT_TRUE(QtNameFilters("").isEmpty());
}

} // namespace
