#include "Win/Gui/Dialog.h"
#include "Win/Gui/App.h"
#include "Win/Gui/FileDialog.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Gui/QtConvert.h"
#include "Win/Gui/Reflect.h"
#include "Win/Gui/Responder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

using namespace Win;

namespace
{

constexpr UINT IDC_NAME = 1001;
constexpr UINT IDC_APPLY = 1002;

// Drives a dialog shown for real: polls the event loop for a visible modal window and runs
// the step on it once. If no step ends the dialog, it ends it with -99 after a while, so a
// broken test fails instead of hanging.
class CModalDriver
{
public:
    explicit CModalDriver(std::function<void(QWidget*)> step) : m_step(std::move(step))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(10);
    }
    bool StepRan() const { return m_bRan; }

private:
    void Poll()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (pModal == nullptr || !pModal->isVisible())
            return;
        if (!m_bRan)
        {
            m_bRan = true;
            m_step(pModal);
            return;
        }
        if (++m_nIdlePolls < 500)
            return;
        // The safety net: nothing ended the dialog.
        if (auto* pDialog = dynamic_cast<CDialog*>(CWnd::FromWidget(pModal)))
            pDialog->EndDialog(-99);
        else if (auto* pBox = qobject_cast<QMessageBox*>(pModal);
                 pBox != nullptr && !pBox->buttons().isEmpty())
            pBox->buttons().front()->click();
        else if (auto* pQtDialog = qobject_cast<QDialog*>(pModal))
            pQtDialog->done(QDialog::Rejected);
    }

    std::function<void(QWidget*)> m_step;
    QTimer m_timer;
    bool m_bRan = false;
    int m_nIdlePolls = 0;
};

// A small dialog: a name edit, OK, Cancel, and a record of what happened to it.
class CNameDlg : public CDialog
{
public:
    explicit CNameDlg(bool bRequireName = false) : CDialog(L"Rename", 300, 120), m_bRequireName(bRequireName)
    {
    }

    std::wstring m_sName;
    int m_nOk = 0;
    int m_nCancel = 0;
    int m_nRefuseCancel = 0;                        // cancels to refuse before one is taken
    std::vector<std::pair<UINT, UINT>> m_aCommands; // (id, code)
    std::vector<LPARAM> m_aEditHandles;
    bool m_bDefaultButton = true;
    bool m_bOkButton = true;

protected:
    bool OnInitDialog() override
    {
        AddStatic(L"&Name:", RECT{10, 10, 80, 30});
        AddEdit(IDC_NAME, RECT{90, 10, 290, 34}, ES_AUTOHSCROLL, L"old");
        if (m_bOkButton)
            AddButton(IDOK, L"OK", RECT{120, 80, 200, 110},
                      m_bDefaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        AddButton(IDCANCEL, L"Cancel", RECT{210, 80, 290, 110});
        return true;
    }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_aCommands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        if (LOWORD(wParam) == IDC_NAME)
            m_aEditHandles.push_back(lParam);
        return CDialog::OnCommand(wParam, lParam);
    }
    void OnOK() override
    {
        ++m_nOk;
        const std::wstring sName = GetDlgItemText(IDC_NAME);
        if (m_bRequireName && sName.empty())
        {
            MessageBox(this, L"Enter a name.", L"Rename", MB_OK | MB_ICONWARNING);
            return;
        }
        m_sName = sName;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        ++m_nCancel;
        if (m_nRefuseCancel > 0)
        {
            --m_nRefuseCancel;
            return;
        }
        CDialog::OnCancel();
    }

private:
    bool m_bRequireName;
};

std::size_t CountCommands(const CNameDlg& dlg, UINT nID, UINT nCode)
{
    return std::size_t(
        std::count(dlg.m_aCommands.begin(), dlg.m_aCommands.end(), std::make_pair(nID, nCode)));
}

// A dialog window made without DoModal, to try controls on.
class CPlainDlg : public CDialog
{
public:
    CPlainDlg() : CDialog(L"Controls", 400, 300)
    {
        EXPECT_TRUE(Create(nullptr, 0, RECT{0, 0, 400, 300}, WS_POPUP | WS_CAPTION, L"Controls"));
    }
    std::vector<std::pair<UINT, UINT>> m_aCommands;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_aCommands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return CDialog::OnCommand(wParam, lParam);
    }
};

} // namespace

// Responder ------------------------------------------------------------------------------------

TEST(ResponderTest, ScriptedAnswersAreTakenInOrderAndRequestsRecorded)
{
    CScriptedResponder responder;
    responder.Push(IDNO);
    responder.Push(IDRETRY);

    EXPECT_EQ(
        MessageBox(nullptr, L"Save changes to <b>a.php</b>?", L"Quillmere", MB_YESNOCANCEL | MB_ICONQUESTION),
        IDNO);
    EXPECT_EQ(MessageBox(nullptr, L"Disk full", L"Save", MB_RETRYCANCEL), IDRETRY);

    ASSERT_EQ(responder.GetRequests().size(), 2u);
    const SDialogRequest& first = responder.GetRequests()[0];
    EXPECT_EQ(first.eKind, EDialogKind::MessageBox);
    EXPECT_EQ(first.sCaption, L"Quillmere");
    EXPECT_EQ(first.sText, L"Save changes to <b>a.php</b>?");
    EXPECT_EQ(first.nType, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(responder.GetRequests()[1].sCaption, L"Save");
    EXPECT_EQ(responder.GetPendingCount(), 0u);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST(ResponderTest, EmptyQueueCancelsEveryKindAndCountsIt)
{
    CScriptedResponder responder;
    EXPECT_EQ(MessageBox(nullptr, L"Really?", L"Q", MB_YESNO), IDCANCEL);
    EXPECT_FALSE(PickOpenFiles(SFileDialogOptions{}).has_value());
    EXPECT_FALSE(PickSaveFile(SFileDialogOptions{}).has_value());
    EXPECT_FALSE(PickFolder(SFileDialogOptions{}).has_value());
    CNameDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nOk, 0);
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_EQ(responder.GetUnexpectedCount(), 5);
}

TEST(ResponderTest, ScopesNestAndRestoreThePreviousResponder)
{
    EXPECT_FALSE(HasDialogResponder());
    {
        CScriptedResponder outer;
        outer.Push(IDOK);
        {
            CScriptedResponder inner;
            inner.Push(IDYES);
            EXPECT_EQ(MessageBox(nullptr, L"inner", L"", MB_YESNO), IDYES);
            EXPECT_EQ(outer.GetRequests().size(), 0u);
        }
        EXPECT_EQ(MessageBox(nullptr, L"outer", L"", MB_OKCANCEL), IDOK);
        ASSERT_EQ(outer.GetRequests().size(), 1u);
        EXPECT_EQ(outer.GetRequests()[0].sText, L"outer");
    }
    EXPECT_FALSE(HasDialogResponder());

    // A plain function works as well and gets every kind of request.
    std::vector<EDialogKind> aKinds;
    const DialogResponder previous = SetDialogResponder(
        [&](const SDialogRequest& request)
        {
            aKinds.push_back(request.eKind);
            return std::optional<SDialogAnswer>(SDialogAnswer{IDOK, {L"/tmp"}});
        });
    EXPECT_FALSE(previous);
    EXPECT_EQ(PickFolder(SFileDialogOptions{}), std::optional<std::wstring>(L"/tmp"));
    EXPECT_EQ(MessageBox(nullptr, L"x"), IDOK);
    SetDialogResponder(nullptr);
    EXPECT_EQ(aKinds, (std::vector<EDialogKind>{EDialogKind::Folder, EDialogKind::MessageBox}));
}

TEST(ResponderTest, OffscreenWithoutResponderCancelsAndSaysWhich)
{
    ASSERT_FALSE(HasDialogResponder());
    testing::internal::CaptureStderr();
    const int nResult = MessageBox(nullptr, L"Nobody will answer", L"Lonely box", MB_YESNO);
    SFileDialogOptions options;
    options.sCaption = L"Open project";
    const auto aFiles = PickOpenFiles(options);
    CNameDlg dlg;
    const int nDlg = dlg.DoModal();
    const std::string sErr = testing::internal::GetCapturedStderr();

    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_FALSE(aFiles.has_value());
    EXPECT_EQ(nDlg, IDCANCEL);
    EXPECT_NE(sErr.find("\"Lonely box\""), std::string::npos) << sErr;
    EXPECT_NE(sErr.find("\"Open project\""), std::string::npos) << sErr;
    EXPECT_NE(sErr.find("\"Rename\""), std::string::npos) << sErr;
}

TEST(ResponderTest, AnotherThreadIsCancelledWithoutAskingTheResponder)
{
    CScriptedResponder responder;
    responder.Push(IDYES);
    int nResult = 0;
    testing::internal::CaptureStderr();
    std::thread worker([&] { nResult = MessageBox(nullptr, L"From a worker", L"Worker", MB_YESNO); });
    worker.join();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_TRUE(responder.GetRequests().empty());
    EXPECT_EQ(responder.GetPendingCount(), 1u);
}

// Message boxes -------------------------------------------------------------------------------

TEST(MessageBoxTest, TextIsPlainAndKeptAsGiven)
{
    const auto pBox =
        BuildMessageBox(nullptr, L"File <b>a&amp;b.php</b> & <i>x</i>\r\nnext line 𝄞", L"Cap <u>", MB_OK);
    EXPECT_EQ(pBox->textFormat(), Qt::PlainText);
    EXPECT_EQ(pBox->text(), QString::fromUtf8("File <b>a&amp;b.php</b> & <i>x</i>\nnext line 𝄞"));
    EXPECT_EQ(pBox->windowTitle(), QStringLiteral("Cap <u>"));
    // No caption: the application's name as the program set it, else the toolkit's.
    const std::wstring sBefore = SetMessageBoxAppName(L"Quillmere");
    EXPECT_EQ(BuildMessageBox(nullptr, L"x", L"", MB_OK)->windowTitle(), QStringLiteral("Quillmere"));
    SetMessageBoxAppName(L"");
    EXPECT_EQ(BuildMessageBox(nullptr, L"x", L"", MB_OK)->windowTitle(),
              QGuiApplication::applicationDisplayName());
    SetMessageBoxAppName(sBefore);
}

TEST(MessageBoxTest, ButtonSetsIconsAndDefaults)
{
    using B = QMessageBox;
    struct SCase
    {
        UINT nType;
        std::vector<B::StandardButton> aButtons;
        B::StandardButton eDefault;
        B::Icon eIcon;
    };
    const SCase cases[] = {
        {MB_OK, {B::Ok}, B::Ok, B::NoIcon},
        {MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONERROR, {B::Ok, B::Cancel}, B::Cancel, B::Critical},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONWARNING,
         {B::Abort, B::Retry, B::Ignore},
         B::Ignore,
         B::Warning},
        {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION, {B::Yes, B::No, B::Cancel}, B::No, B::Question},
        // A default button past the last one falls back to the first, as on Windows.
        {MB_YESNO | MB_DEFBUTTON3 | MB_ICONINFORMATION, {B::Yes, B::No}, B::Yes, B::Information},
        {MB_RETRYCANCEL, {B::Retry, B::Cancel}, B::Retry, B::NoIcon},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.nType);
        const auto pBox = BuildMessageBox(nullptr, L"text", L"caption", c.nType);
        std::vector<B::StandardButton> aButtons;
        for (QAbstractButton* pButton : pBox->buttons())
            aButtons.push_back(pBox->standardButton(pButton));
        std::sort(aButtons.begin(), aButtons.end());
        std::vector<B::StandardButton> aExpected = c.aButtons;
        std::sort(aExpected.begin(), aExpected.end());
        EXPECT_EQ(aButtons, aExpected);
        ASSERT_NE(pBox->defaultButton(), nullptr);
        EXPECT_EQ(pBox->standardButton(pBox->defaultButton()), c.eDefault);
        EXPECT_EQ(pBox->icon(), c.eIcon);
    }
}

TEST(MessageBoxTest, EscapeAndCloseFollowWindows)
{
    struct SCase
    {
        UINT nType;
        int nEscapeResult; // 0: the box cannot be escaped
    };
    const SCase cases[] = {
        {MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL},  {MB_YESNOCANCEL, IDCANCEL}, {MB_RETRYCANCEL, IDCANCEL},
        {MB_YESNO, 0}, {MB_ABORTRETRYIGNORE, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.nType);
        const auto pBox = BuildMessageBox(nullptr, L"text", L"caption", c.nType);
        pBox->show();
        QTest::keyClick(pBox.get(), Qt::Key_Escape);
        if (c.nEscapeResult != 0)
        {
            EXPECT_FALSE(pBox->isVisible());
            EXPECT_EQ(MessageBoxResult(*pBox), c.nEscapeResult);
            continue;
        }
        EXPECT_TRUE(pBox->isVisible());
        pBox->close();
        EXPECT_TRUE(pBox->isVisible());
        // A button still ends it.
        const auto eSecond = (c.nType == MB_YESNO) ? QMessageBox::No : QMessageBox::Retry;
        pBox->button(eSecond)->click();
        EXPECT_FALSE(pBox->isVisible());
        EXPECT_EQ(MessageBoxResult(*pBox), c.nType == MB_YESNO ? IDNO : IDRETRY);
    }
}

TEST(MessageBoxTest, ButtonTextsCanBeTranslated)
{
    SMessageBoxButtonTexts texts;
    texts.sYes = L"&Ja";
    texts.sNo = L"&Nein";
    const SMessageBoxButtonTexts previous = SetMessageBoxButtonTexts(texts);
    const auto pBox = BuildMessageBox(nullptr, L"text", L"caption", MB_YESNO);
    SetMessageBoxButtonTexts(previous);
    EXPECT_EQ(pBox->button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
    EXPECT_EQ(pBox->button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
    EXPECT_EQ(GetMessageBoxButtonTexts().sYes, L"&Yes");
}

TEST(MessageBoxTest, ShownForRealWhenTheResponderAsks)
{
    CScriptedResponder responder;
    responder.PushHandler([](const SDialogRequest&) { return std::optional<SDialogAnswer>(); });
    QString sShownText;
    CModalDriver driver(
        [&](QWidget* pModal)
        {
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            ASSERT_NE(pBox, nullptr);
            sShownText = pBox->text();
            pBox->button(QMessageBox::No)->click();
        });
    EXPECT_EQ(MessageBox(nullptr, L"<b>Keep</b> it?", L"Real", MB_YESNOCANCEL), IDNO);
    EXPECT_TRUE(driver.StepRan());
    EXPECT_EQ(sShownText, QStringLiteral("<b>Keep</b> it?"));
}

TEST(MessageBoxTest, StaysAboveAWindowThatStaysAboveTheOthers)
{
    // The splash stays above every other window while the program starts; a question asked
    // meanwhile (a large file named on the command line) must not show beneath it.
    CScriptedResponder responder;
    const auto askOnTop = [&responder]
    {
        responder.PushHandler([](const SDialogRequest&) { return std::optional<SDialogAnswer>(); });
        bool bOnTop = false;
        CModalDriver driver(
            [&](QWidget* pModal)
            {
                auto* pBox = qobject_cast<QMessageBox*>(pModal);
                ASSERT_NE(pBox, nullptr);
                bOnTop = pBox->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                pBox->button(QMessageBox::Yes)->click();
            });
        EXPECT_EQ(MessageBox(nullptr, L"Open the large file?", L"Real", MB_YESNO), IDYES);
        EXPECT_TRUE(driver.StepRan());
        return bOnTop;
    };
    {
        QWidget splash(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        splash.show();
        EXPECT_TRUE(askOnTop());
    }
    EXPECT_FALSE(askOnTop());
}

// Pickers ---------------------------------------------------------------------------------------

TEST(FileDialogTest, FilterConversion)
{
    const std::pair<std::wstring, std::vector<std::wstring>> cases[] = {
        {L"PHP files (*.php)|*.php;*.inc|All files (*.*)|*.*||",
         {L"PHP files (*.php *.inc)", L"All files (*)"}},
        {L"Text|*.txt|", {L"Text (*.txt)"}},
        {L"Web pages (*.htm; *.html)|*.htm; *.html||", {L"Web pages (*.htm *.html)"}},
        {L"Files (new) (*.x)|*.x||", {L"Files (new) (*.x)"}},
        {L"|*.log||", {L"*.log (*.log)"}},
        {L"No patterns||Text|*.txt||", {L"Text (*.txt)"}},
        {L"Odd|*.a|Dangling", {L"Odd (*.a)"}},
        {L"Scripts 𝄞|*.js;;*.mjs||", {L"Scripts 𝄞 (*.js *.mjs)"}},
        {L"", {}},
        {L"||", {}},
    };
    for (const auto& [sFilter, aExpected] : cases)
        EXPECT_EQ(ConvertFileFilter(sFilter), aExpected) << std::string(sFilter.begin(), sFilter.end());
}

TEST(FileDialogTest, DefaultExtension)
{
    struct SCase
    {
        const wchar_t* pPath;
        const wchar_t* pExt;
        const wchar_t* pExpected;
    };
    const SCase cases[] = {
        {L"/tmp/a", L"php", L"/tmp/a.php"},
        {L"/tmp/a", L".php", L"/tmp/a.php"},
        {L"/tmp/a.txt", L"php", L"/tmp/a.txt"},
        {L"/tmp/dir.d/a", L"php", L"/tmp/dir.d/a.php"},
        {L"/tmp/.htaccess", L"php", L"/tmp/.htaccess"},
        {L"/tmp/a", L"", L"/tmp/a"},
        {L"/tmp/", L"php", L"/tmp/"},
        {L"", L"php", L""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(AppendDefaultExtension(c.pPath, c.pExt), c.pExpected) << c.pPath << " + " << c.pExt;
}

TEST(FileDialogTest, ResponderAnswersThePickers)
{
    CScriptedResponder responder;
    responder.PushPaths({L"/x/a.php", L"b.php"});
    responder.PushPaths({L"/x/a.php", L"/x/b.php"});
    responder.PushPaths({L"out"});
    responder.PushPaths({L"/tmp/x/../y/"});
    responder.Push(IDCANCEL);
    responder.Push(SDialogAnswer{IDOK, {}});

    SFileDialogOptions options;
    options.sCaption = L"Open";
    options.sInitialFolder = L"/proj";
    options.sFilter = L"PHP (*.php)|*.php||";
    options.bMultiSelect = true;
    // Relative names are taken in the folder the dialog shows.
    EXPECT_EQ(PickOpenFiles(options),
              (std::optional<std::vector<std::wstring>>({L"/x/a.php", L"/proj/b.php"})));
    options.bMultiSelect = false;
    EXPECT_EQ(PickOpenFiles(options), (std::optional<std::vector<std::wstring>>({L"/x/a.php"})));

    options.sCaption = L"Save as";
    options.sDefaultExt = L"php";
    EXPECT_EQ(PickSaveFile(options), std::optional<std::wstring>(L"/proj/out.php"));
    options.sCaption = L"Folder";
    EXPECT_EQ(PickFolder(options), std::optional<std::wstring>(L"/tmp/y"));
    EXPECT_FALSE(PickFolder(options).has_value());
    EXPECT_FALSE(PickOpenFiles(options).has_value());

    const auto& aRequests = responder.GetRequests();
    ASSERT_EQ(aRequests.size(), 6u);
    EXPECT_EQ(aRequests[0].eKind, EDialogKind::FileOpen);
    EXPECT_TRUE(aRequests[0].bMultiSelect);
    EXPECT_EQ(aRequests[0].sFilter, L"PHP (*.php)|*.php||");
    EXPECT_EQ(aRequests[0].sInitialFolder, L"/proj");
    EXPECT_FALSE(aRequests[1].bMultiSelect);
    EXPECT_EQ(aRequests[2].eKind, EDialogKind::FileSave);
    EXPECT_EQ(aRequests[2].sCaption, L"Save as");
    EXPECT_EQ(aRequests[3].eKind, EDialogKind::Folder);
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST(FileDialogTest, RealOpenDialogGetsTheConvertedFilterAndReturnsTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sFile = dir.filePath(QStringLiteral("a.inc"));
    std::ofstream(sFile.toStdString()) << "<?php\n";

    CScriptedResponder responder;
    responder.PushHandler([](const SDialogRequest&) { return std::optional<SDialogAnswer>(); });
    QStringList filters;
    QString sSelected;
    CModalDriver driver(
        [&](QWidget* pModal)
        {
            auto* pDialog = qobject_cast<QFileDialog*>(pModal);
            ASSERT_NE(pDialog, nullptr);
            filters = pDialog->nameFilters();
            sSelected = pDialog->selectedNameFilter();
            // As the user types it (the list view fills in the background, so a selection
            // made there may not be the one the dialog ends with).
            auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(pName, nullptr);
            pName->setText(sFile);
            QMetaObject::invokeMethod(pDialog, "accept", Qt::DirectConnection);
        });

    SFileDialogOptions options;
    options.sInitialFolder = FromQString(dir.path());
    options.sFilter = L"All files (*.*)|*.*|PHP files (*.php)|*.php;*.inc||";
    options.nFilterIndex = 2;
    const auto aFiles = PickOpenFiles(options);
    EXPECT_TRUE(driver.StepRan());
    EXPECT_EQ(filters,
              (QStringList{QStringLiteral("All files (*)"), QStringLiteral("PHP files (*.php *.inc)")}));
    EXPECT_EQ(sSelected, QStringLiteral("PHP files (*.php *.inc)"));
    EXPECT_EQ(aFiles, (std::optional<std::vector<std::wstring>>({FromQString(sFile)})));
}

// A dialog asked for without a folder starts where the user last accepted one, in the open
// and the save dialog alike; a folder the caller names, or a path given as the file, wins.
TEST(FileDialogTest, ADialogWithoutAFolderOpensWhereTheLastOneWasAccepted)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    const QString sInSecond = second.filePath(QStringLiteral("b.php"));
    std::ofstream(sInSecond.toStdString()) << "<?php\n";
    const QString sInFirst = first.filePath(QStringLiteral("a.php"));
    std::ofstream(sInFirst.toStdString()) << "<?php\n";

    CScriptedResponder responder;
    for (int i = 0; i < 5; ++i)
        responder.PushHandler([](const SDialogRequest&) { return std::optional<SDialogAnswer>(); });

    // Shows the dialog for real, notes the folder it opened in and accepts sTyped (or cancels).
    const auto run = [](const std::function<void()>& pick, const QString& sTyped)
    {
        QString sShown;
        CModalDriver driver(
            [&](QWidget* pModal)
            {
                auto* pDialog = qobject_cast<QFileDialog*>(pModal);
                ASSERT_NE(pDialog, nullptr);
                sShown = QDir::cleanPath(pDialog->directory().absolutePath());
                if (sTyped.isEmpty())
                {
                    pDialog->reject();
                    return;
                }
                auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                ASSERT_NE(pName, nullptr);
                pName->setText(sTyped);
                QMetaObject::invokeMethod(pDialog, "accept", Qt::DirectConnection);
            });
        pick();
        EXPECT_TRUE(driver.StepRan());
        return sShown;
    };
    const QString sFirst = QDir::cleanPath(first.path());
    const QString sSecond = QDir::cleanPath(second.path());

    SFileDialogOptions named;
    named.sInitialFolder = FromQString(sFirst);
    SFileDialogOptions bare;
    std::optional<std::vector<std::wstring>> aPicked;

    // Opened in the named folder, the file taken from the other one.
    EXPECT_EQ(run([&] { aPicked = PickOpenFiles(named); }, sInSecond), sFirst);
    ASSERT_TRUE(aPicked.has_value());
    // No folder asked for: where the last file came from; a cancel there changes nothing.
    EXPECT_EQ(run([&] { aPicked = PickOpenFiles(bare); }, QString()), sSecond);
    EXPECT_FALSE(aPicked.has_value());
    SFileDialogOptions save;
    save.sInitialFile = L"new.php";
    std::optional<std::wstring> sSaved;
    EXPECT_EQ(run([&] { sSaved = PickSaveFile(save); }, second.filePath(QStringLiteral("new.php"))), sSecond);
    EXPECT_EQ(sSaved, FromQString(second.filePath(QStringLiteral("new.php"))));
    // A path given as the file names its folder, and the named folder still wins.
    SFileDialogOptions pathed;
    pathed.sInitialFile = FromQString(sInFirst);
    EXPECT_EQ(run([&] { aPicked = PickOpenFiles(pathed); }, sInFirst), sFirst);
    EXPECT_EQ(run([&] { aPicked = PickOpenFiles(bare); }, QString()), sFirst);
}

// Dialogs ----------------------------------------------------------------------------------------

TEST(DialogTest, ResponderFillsTheFieldsAndPressesOk)
{
    CScriptedResponder responder;
    bool bWasHidden = false;
    responder.PushHandler(
        [&](const SDialogRequest& request)
        {
            EXPECT_EQ(request.eKind, EDialogKind::Dialog);
            EXPECT_EQ(request.sCaption, L"Rename");
            CDialog* pDialog = request.pDialog;
            EXPECT_NE(pDialog, nullptr);
            bWasHidden = pDialog != nullptr && pDialog->IsWindow() && !pDialog->IsWindowVisible();
            EXPECT_EQ(pDialog->GetDlgItemText(IDC_NAME), L"old");
            pDialog->GetControl<CEdit>(IDC_NAME)->SetWindowText(L"new 𝄞 name");
            EXPECT_TRUE(pDialog->ClickButton(IDOK));
            // Ignored: the dialog has ended itself.
            return std::optional<SDialogAnswer>(SDialogAnswer{IDCANCEL, {}});
        });

    CNameDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(bWasHidden);
    EXPECT_EQ(dlg.m_sName, L"new 𝄞 name");
    EXPECT_EQ(dlg.m_nOk, 1);
    EXPECT_EQ(CountCommands(dlg, IDOK, BN_CLICKED), 1u);
    // Setting the text is a change (once), reported with the edit's handle; creation is not.
    EXPECT_EQ(CountCommands(dlg, IDC_NAME, EN_CHANGE), 1u);
    ASSERT_FALSE(dlg.m_aEditHandles.empty());
    EXPECT_NE(dlg.m_aEditHandles.front(), 0);
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);

    // The dialog can run again, with fresh controls.
    responder.Push(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nCancel, 0); // the answer ends it; OnCancel is the dialog's own doing
}

TEST(DialogTest, RefusedOkKeepsTheDialogUntilCancelled)
{
    CScriptedResponder responder;
    responder.PushHandler(
        [](const SDialogRequest& request)
        {
            request.pDialog->SetDlgItemText(IDC_NAME, L"");
            EXPECT_TRUE(request.pDialog->ClickButton(IDOK)); // refused: raises a message box
            EXPECT_FALSE(request.pDialog->IsEnded());
            EXPECT_TRUE(request.pDialog->ClickButton(IDCANCEL));
            return std::optional<SDialogAnswer>(SDialogAnswer{IDOK, {}});
        });
    responder.Push(IDOK); // the message box about the empty name

    CNameDlg dlg(/*bRequireName=*/true);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nOk, 1);
    EXPECT_EQ(dlg.m_nCancel, 1);
    EXPECT_TRUE(dlg.m_sName.empty());
    ASSERT_EQ(responder.GetRequests().size(), 2u);
    EXPECT_EQ(responder.GetRequests()[1].eKind, EDialogKind::MessageBox);
    EXPECT_EQ(responder.GetRequests()[1].sText, L"Enter a name.");
    EXPECT_EQ(responder.GetUnexpectedCount(), 0);
}

TEST(DialogTest, DisabledOrHiddenButtonsCannotBeClicked)
{
    CScriptedResponder responder;
    responder.PushHandler(
        [](const SDialogRequest& request)
        {
            CDialog* pDialog = request.pDialog;
            pDialog->GetDlgItem(IDOK)->EnableWindow(false);
            EXPECT_FALSE(pDialog->ClickButton(IDOK));
            pDialog->GetDlgItem(IDCANCEL)->ShowWindow(SW_HIDE);
            EXPECT_FALSE(pDialog->ClickButton(IDCANCEL));
            EXPECT_FALSE(pDialog->ClickButton(4242)); // no such control
            EXPECT_FALSE(pDialog->IsEnded());
            return std::optional<SDialogAnswer>(SDialogAnswer{IDABORT, {}});
        });
    CNameDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDABORT);
    EXPECT_EQ(dlg.m_nOk + dlg.m_nCancel, 0);
}

TEST(DialogTest, EndingInOnInitDialogNeverShowsOrAsks)
{
    class CQuickDlg : public CDialog
    {
    public:
        CQuickDlg() : CDialog(L"Quick", 100, 100) {}

    protected:
        bool OnInitDialog() override
        {
            EndDialog(IDIGNORE);
            return true;
        }
    };
    CScriptedResponder responder;
    CQuickDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDIGNORE);
    EXPECT_TRUE(responder.GetRequests().empty());
}

// The real modal loop: the dialog's own timer, keys and the close button.
TEST(DialogTest, TimerRunsInsideTheModalLoop)
{
    class CPollDlg : public CDialog
    {
    public:
        CPollDlg() : CDialog(L"Poll", 200, 100) {}
        int m_nTicks = 0;

    protected:
        bool OnInitDialog() override
        {
            SetTimer(666, 5);
            return true;
        }
        void OnTimer(UINT_PTR nID) override
        {
            if (nID == 666 && ++m_nTicks == 3)
                EndDialog(IDOK);
        }
    };
    CScriptedResponder responder;
    responder.PushHandler([](const SDialogRequest&) { return std::optional<SDialogAnswer>(); });
    CPollDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nTicks, 3);
}

TEST(DialogTest, KeysAndCloseInTheModalLoop)
{
    struct SCase
    {
        const char* pName;
        bool bDefaultButton;
        bool bOkButton;
        std::function<void(QWidget*)> act;
        int nExpected;
        int nOk;
        int nCancel;
    };
    const auto editOf = [](QWidget* pModal) { return pModal->findChild<QLineEdit*>(); };
    const SCase cases[] = {
        {"Escape in the edit", true, true, [&](QWidget* p) { QTest::keyClick(editOf(p), Qt::Key_Escape); },
         IDCANCEL, 0, 1},
        {"Enter presses the default button", true, true,
         [&](QWidget* p) { QTest::keyClick(editOf(p), Qt::Key_Return); }, IDOK, 1, 0},
        {"Enter without a default button is IDOK", false, false,
         [&](QWidget* p) { QTest::keyClick(editOf(p), Qt::Key_Return); }, IDOK, 1, 0},
        {"Cancel refused once, then the close button again", true, true,
         [&](QWidget* p)
         {
             p->close();
             EXPECT_TRUE(p->isVisible());
             p->close();
         },
         IDCANCEL, 0, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.pName);
        CScriptedResponder responder;
        responder.PushHandler([](const SDialogRequest&) { return std::optional<SDialogAnswer>(); });
        CNameDlg dlg;
        dlg.m_bDefaultButton = c.bDefaultButton;
        dlg.m_bOkButton = c.bOkButton;
        if (c.nCancel == 2)
            dlg.m_nRefuseCancel = 1;
        CModalDriver driver(c.act);
        EXPECT_EQ(dlg.DoModal(), c.nExpected);
        EXPECT_TRUE(driver.StepRan());
        EXPECT_EQ(dlg.m_nOk, c.nOk);
        EXPECT_EQ(dlg.m_nCancel, c.nCancel);
        EXPECT_EQ(dlg.m_sName, c.nOk ? L"old" : L"");
    }
}

// Controls ------------------------------------------------------------------------------------

TEST(DialogTest, ButtonsChecksAndRadioGroups)
{
    constexpr UINT R1 = 11, R2 = 12, R3 = 13, CHECK = 14, R4 = 15, R5 = 16, MANUAL = 17, LABEL = 18;
    CPlainDlg dlg;
    ASSERT_NE(dlg.AddButton(R1, L"One", RECT{0, 0, 80, 20}, BS_AUTORADIOBUTTON | WS_GROUP), nullptr);
    dlg.AddButton(R2, L"Two", RECT{0, 20, 80, 40}, BS_AUTORADIOBUTTON);
    dlg.AddStatic(L"between", RECT{0, 40, 80, 60}, SS_LEFT, LABEL); // no WS_GROUP: the group goes on
    dlg.AddButton(R3, L"Three", RECT{0, 60, 80, 80}, BS_AUTORADIOBUTTON);
    dlg.AddButton(CHECK, L"Check", RECT{0, 80, 80, 100}, BS_AUTOCHECKBOX | WS_GROUP);
    dlg.AddButton(R4, L"Four", RECT{0, 100, 80, 120}, BS_AUTORADIOBUTTON);
    dlg.AddButton(R5, L"Five", RECT{0, 120, 80, 140}, BS_AUTORADIOBUTTON);
    dlg.AddButton(MANUAL, L"Manual", RECT{0, 140, 80, 160}, BS_CHECKBOX);

    EXPECT_TRUE(dlg.ClickButton(R1));
    EXPECT_TRUE(dlg.ClickButton(R4));
    EXPECT_TRUE(dlg.ClickButton(R3));
    EXPECT_EQ(dlg.GetCheckedRadioButton(R1, R3), R3);
    EXPECT_EQ(dlg.IsDlgButtonChecked(R1), BST_UNCHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(R4), BST_CHECKED); // another group

    EXPECT_TRUE(dlg.ClickButton(CHECK));
    EXPECT_EQ(dlg.IsDlgButtonChecked(CHECK), BST_CHECKED);
    EXPECT_TRUE(dlg.ClickButton(CHECK));
    EXPECT_EQ(dlg.IsDlgButtonChecked(CHECK), BST_UNCHECKED);
    // A manual check box reports the click and leaves the check to the program.
    EXPECT_TRUE(dlg.ClickButton(MANUAL));
    EXPECT_EQ(dlg.IsDlgButtonChecked(MANUAL), BST_UNCHECKED);

    const std::vector<std::pair<UINT, UINT>> aClicks = {{R1, BN_CLICKED},    {R4, BN_CLICKED},
                                                        {R3, BN_CLICKED},    {CHECK, BN_CLICKED},
                                                        {CHECK, BN_CLICKED}, {MANUAL, BN_CLICKED}};
    EXPECT_EQ(dlg.m_aCommands, aClicks);

    // The program's own changes send nothing.
    dlg.m_aCommands.clear();
    dlg.CheckRadioButton(R1, R3, R2);
    EXPECT_EQ(dlg.GetCheckedRadioButton(R1, R3), R2);
    dlg.CheckDlgButton(R2, BST_UNCHECKED);
    EXPECT_EQ(dlg.GetCheckedRadioButton(R1, R3), 0u);
    dlg.CheckDlgButton(MANUAL, BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(MANUAL), BST_CHECKED);
    EXPECT_TRUE(dlg.m_aCommands.empty());

    // Labels hide the mnemonic mark but keep it in their text, and never read markup.
    dlg.SetDlgItemText(LABEL, L"&Find <b>what</b> && where");
    auto* pLabel = qobject_cast<QLabel*>(dlg.GetDlgItem(LABEL)->GetWidget());
    ASSERT_NE(pLabel, nullptr);
    EXPECT_EQ(pLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(pLabel->text(), QStringLiteral("Find <b>what</b> & where"));
    EXPECT_EQ(dlg.GetDlgItemText(LABEL), L"&Find <b>what</b> && where");
}

// A group box made after the controls it frames (as a settings page makes its frames) lies over
// them, yet a click on a check box inside it reaches the check box.
TEST(DialogTest, AClickInsideAGroupBoxReachesTheControlUnderIt)
{
    constexpr UINT CHECK = 31, FRAME = 32;
    CPlainDlg dlg;
    ASSERT_NE(dlg.AddButton(CHECK, L"Wrap", RECT{20, 30, 160, 50}, BS_AUTOCHECKBOX), nullptr);
    ASSERT_NE(dlg.AddButton(FRAME, L"Settings:", RECT{10, 10, 300, 200}, BS_GROUPBOX), nullptr);
    QWidget* pDlg = dlg.GetWidget();
    pDlg->show();
    QApplication::processEvents();
    QWidget* pCheck = dlg.GetDlgItem(CHECK)->GetWidget();
    // On the box itself, where a user clicks.
    const QPoint at = pCheck->geometry().topLeft() + QPoint(8, pCheck->height() / 2);
    QWidget* pHit = pDlg->childAt(at);
    ASSERT_NE(pHit, nullptr);
    EXPECT_TRUE(pHit == pCheck || pCheck->isAncestorOf(pHit)) << "the group box took the click";
    QTest::mouseClick(pHit, Qt::LeftButton, Qt::NoModifier, pHit->mapFrom(pDlg, at));
    EXPECT_EQ(dlg.IsDlgButtonChecked(CHECK), BST_CHECKED);
    EXPECT_EQ(dlg.m_aCommands, (std::vector<std::pair<UINT, UINT>>{{CHECK, BN_CLICKED}}));
    pDlg->hide();
}

TEST(DialogTest, EditTextPositionsAndNotifications)
{
    constexpr UINT ONE = 21, MULTI = 22;
    CPlainDlg dlg;
    CEdit* pOne = dlg.AddEdit(ONE, RECT{0, 0, 200, 24});
    CEdit* pMulti = dlg.AddEdit(MULTI, RECT{0, 30, 200, 130}, ES_MULTILINE | ES_WANTRETURN, L"x\r\ny");
    ASSERT_NE(pOne, nullptr);
    ASSERT_NE(pMulti, nullptr);
    EXPECT_EQ(pMulti->GetWindowText(), L"x\r\ny");
    EXPECT_TRUE(dlg.m_aCommands.empty()); // the initial text is no change
    // Through the plain window type, the text is still the control's own, not a title.
    CWnd* pAsWnd = dlg.GetDlgItem(ONE);
    ASSERT_EQ(pAsWnd, pOne);
    pAsWnd->SetWindowText(L"via \U0001F600 window");
    EXPECT_EQ(pOne->GetWindowText(), L"via \U0001F600 window");
    EXPECT_EQ(pAsWnd->GetWindowText(), L"via \U0001F600 window");
    dlg.m_aCommands.clear();

    // Windows counts code points, and a multi-line edit's line break as two.
    pMulti->SetWindowText(L"a\r\nb😀c\u00A0d");
    EXPECT_EQ(pMulti->GetWindowText(), L"a\r\nb😀c\u00A0d");
    pMulti->SetSel(4, 5);
    int nStart = -1, nEnd = -1;
    pMulti->GetSel(nStart, nEnd);
    EXPECT_EQ(nStart, 4);
    EXPECT_EQ(nEnd, 5);
    pMulti->ReplaceSel(L"X");
    EXPECT_EQ(pMulti->GetWindowText(), L"a\r\nbXc\u00A0d");

    pOne->SetWindowText(L"𝄞ab");
    pOne->SetSel(1, 2);
    pOne->GetSel(nStart, nEnd);
    EXPECT_EQ(nStart, 1);
    EXPECT_EQ(nEnd, 2);
    pOne->ReplaceSel(L"Z");
    EXPECT_EQ(pOne->GetWindowText(), L"𝄞Zb");

    // Messages reach the control's text too.
    wchar_t buffer[3] = {};
    EXPECT_EQ(pOne->SendMessage(WM_GETTEXT, 3, LPARAM(reinterpret_cast<std::uintptr_t>(buffer))), 2);
    EXPECT_EQ(std::wstring(buffer), L"𝄞Z");
    const std::wstring sNew = L"by message";
    pOne->SendMessage(WM_SETTEXT, 0, LPARAM(reinterpret_cast<std::uintptr_t>(sNew.c_str())));
    EXPECT_EQ(dlg.GetDlgItemText(ONE), L"by message");

    // A change of text is reported as EN_UPDATE then EN_CHANGE.
    dlg.m_aCommands.clear();
    pOne->SetWindowText(L"42");
    EXPECT_EQ(dlg.m_aCommands, (std::vector<std::pair<UINT, UINT>>{{ONE, EN_UPDATE}, {ONE, EN_CHANGE}}));
    bool bOk = false;
    EXPECT_EQ(dlg.GetDlgItemInt(ONE, &bOk), 42);
    EXPECT_TRUE(bOk);
    for (const wchar_t* pBad : {L"", L"4x", L"99999999999", L"- 1"})
    {
        pOne->SetWindowText(pBad);
        dlg.GetDlgItemInt(ONE, &bOk);
        EXPECT_FALSE(bOk) << pBad;
    }
    pOne->SetWindowText(L" -7 ");
    EXPECT_EQ(dlg.GetDlgItemInt(ONE, &bOk), -7);
    EXPECT_TRUE(bOk);
    dlg.GetDlgItemInt(ONE, &bOk, /*bSigned=*/false);
    EXPECT_FALSE(bOk);

    pOne->SetReadOnly();
    EXPECT_TRUE(pOne->IsReadOnly());
}

TEST(DialogTest, ListBoxItemsSelectionAndNotifications)
{
    constexpr UINT LIST = 31;
    CPlainDlg dlg;
    CListBox* pList = dlg.AddListBox(LIST, RECT{0, 0, 200, 200}, LBS_NOTIFY | LBS_SORT);
    ASSERT_NE(pList, nullptr);
    for (const wchar_t* p : {L"pear", L"Apple", L"banana", L"apple"})
        pList->AddString(p);
    EXPECT_EQ(pList->GetCount(), 4);
    EXPECT_EQ(pList->GetText(0), L"Apple");
    EXPECT_EQ(pList->GetText(1), L"apple"); // equal ones keep their order of arrival
    EXPECT_EQ(pList->GetText(3), L"pear");
    EXPECT_EQ(pList->GetCurSel(), LB_ERR);

    EXPECT_EQ(pList->FindStringExact(-1, L"APPLE"), 0);
    EXPECT_EQ(pList->FindStringExact(0, L"APPLE"), 1);
    EXPECT_EQ(pList->FindStringExact(1, L"APPLE"), 0); // wraps round
    EXPECT_EQ(pList->FindStringExact(-1, L"app"), LB_ERR);
    EXPECT_EQ(pList->FindString(-1, L"BAN"), 2);

    pList->SetItemData(3, 0xDEADBEEFull);
    EXPECT_EQ(pList->GetItemData(3), UINT_PTR(0xDEADBEEFull));
    EXPECT_EQ(pList->SetCurSel(2), 2);
    EXPECT_EQ(pList->GetCurSel(), 2);
    EXPECT_EQ(pList->GetWindowText(), L"banana");
    EXPECT_EQ(pList->SetCurSel(9), LB_ERR);
    EXPECT_TRUE(dlg.m_aCommands.empty()); // the program's selection sends nothing

    // The user's does.
    auto* pWidget = qobject_cast<QListWidget*>(pList->GetWidget());
    ASSERT_NE(pWidget, nullptr);
    pWidget->setCurrentRow(3);
    EXPECT_EQ(pList->GetCurSel(), 3);
    Q_EMIT pWidget->itemDoubleClicked(pWidget->item(3));
    EXPECT_EQ(dlg.m_aCommands,
              (std::vector<std::pair<UINT, UINT>>{{LIST, LBN_SELCHANGE}, {LIST, LBN_DBLCLK}}));

    EXPECT_EQ(pList->DeleteString(0), 3);
    EXPECT_EQ(pList->GetItemData(2), UINT_PTR(0xDEADBEEFull));
    pList->ResetContent();
    EXPECT_EQ(pList->GetCount(), 0);
}

TEST(DialogTest, ComboBoxItemsSelectionAndNotifications)
{
    constexpr UINT LIST = 41, EDIT = 42;
    CPlainDlg dlg;
    CComboBox* pList = dlg.AddComboBox(LIST, RECT{0, 0, 200, 200}, CBS_DROPDOWNLIST);
    CComboBox* pEdit = dlg.AddComboBox(EDIT, RECT{0, 30, 200, 230}, CBS_DROPDOWN | CBS_SORT);
    ASSERT_NE(pList, nullptr);
    ASSERT_NE(pEdit, nullptr);
    // The rectangle counts the dropped-down list; the closed box is one line high.
    EXPECT_LT(pList->GetClientRect().Height(), 200);

    for (const wchar_t* p : {L"UTF-8", L"Windows-1252", L"ISO-8859-1"})
        pList->AddString(p);
    EXPECT_EQ(pList->GetCurSel(), CB_ERR); // filling selects nothing, as on Windows
    EXPECT_EQ(pList->GetWindowText(), L"");
    EXPECT_EQ(pList->FindStringExact(-1, L"windows-1252"), 1);
    EXPECT_EQ(pList->FindStringExact(-1, L"windows"), CB_ERR);
    EXPECT_EQ(pList->SelectString(-1, L"iso"), 2);
    EXPECT_EQ(pList->GetLBText(pList->GetCurSel()), L"ISO-8859-1");
    pList->SetWindowText(L"utf-8"); // a drop-down list selects the item with that text
    EXPECT_EQ(pList->GetCurSel(), 0);
    EXPECT_TRUE(dlg.m_aCommands.empty());

    auto* pWidget = qobject_cast<QComboBox*>(pList->GetWidget());
    ASSERT_NE(pWidget, nullptr);
    pWidget->setCurrentIndex(1); // as the user's choice
    Q_EMIT pWidget->activated(1);
    EXPECT_EQ(dlg.m_aCommands,
              (std::vector<std::pair<UINT, UINT>>{{LIST, CBN_SELCHANGE}, {LIST, CBN_SELENDOK}}));
    EXPECT_EQ(pList->DeleteString(1), 2);
    EXPECT_EQ(pList->GetCurSel(), CB_ERR); // the selected item went, and the selection with it

    for (const wchar_t* p : {L"zeta", L"Alpha", L"beta"})
        pEdit->AddString(p);
    EXPECT_EQ(pEdit->GetLBText(0), L"Alpha");
    EXPECT_EQ(pEdit->GetLBText(2), L"zeta");
    pEdit->SetWindowText(L"typed 𝄞");
    EXPECT_EQ(pEdit->GetWindowText(), L"typed 𝄞");
    EXPECT_EQ(pEdit->GetCurSel(), CB_ERR);
    pEdit->SetCurSel(1);
    EXPECT_EQ(pEdit->GetWindowText(), L"beta");
    pEdit->ResetContent();
    EXPECT_EQ(pEdit->GetCount(), 0);
    EXPECT_EQ(pEdit->GetWindowText(), L"");
}

// A control class that handles its own notification (a reflected one) keeps it from the parent;
// one that does not leaves the parent notified as before.
TEST(DialogTest, AControlHearsItsOwnNotificationFirst)
{
    class CSelfButton : public CButton
    {
    public:
        int m_nOwn = 0;
        bool m_bKeep = true;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == OCM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            {
                ++m_nOwn;
                EXPECT_EQ(reinterpret_cast<HWND>(lParam), m_hWnd);
                return m_bKeep ? 1 : 0;
            }
            return CButton::WindowProc(message, wParam, lParam);
        }
    };
    constexpr UINT SELF = 41, PLAIN = 42;
    CPlainDlg dlg;
    CSelfButton self;
    ASSERT_TRUE(self.Create(L"Self", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{10, 10, 100, 30}, &dlg, SELF));
    ASSERT_NE(dlg.AddButton(PLAIN, L"Plain", RECT{10, 40, 100, 60}), nullptr);
    EXPECT_TRUE(self.Click());
    EXPECT_EQ(self.m_nOwn, 1);
    EXPECT_TRUE(dlg.m_aCommands.empty());
    self.m_bKeep = false;
    EXPECT_TRUE(self.Click());
    EXPECT_TRUE(dynamic_cast<CButton*>(dlg.GetDlgItem(PLAIN))->Click());
    EXPECT_EQ(self.m_nOwn, 2);
    EXPECT_EQ(dlg.m_aCommands, (std::vector<std::pair<UINT, UINT>>{{SELF, BN_CLICKED}, {PLAIN, BN_CLICKED}}));
    self.DestroyWindow();
}
