// The command storage: identifiers of both ranges and their reset, replacement of equal
// commands, routing of identifiers to Execute and UpdateUI, withdrawn commands, images and
// multi-commands following the active child frame.
#include "Quillmere/Commands/CommandsStorage.h"
#include "CommandsTestSupport.h"
#include "Interface/Base/Exception.h"
#include "Quillmere/Commands/ChildFrameEvents.h"
#include "Quillmere/Commands/CommandImages.h"
#include "Quillmere/Commands/MultiCommand.h"
#include "Win/Gui/Image.h"

#include <QImage>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace CommandsTest;
using QM::SDK::IChildFrame;
using QM::SDK::ICommand;
using QM::SDK::SCommandRecord;

namespace
{

class CommandsStorageTest : public ::testing::Test
{
protected:
    CTestCmd* Cmd(const std::wstring& sCaption, const std::wstring& sName = L"CTestCmd",
                  std::intptr_t nOwner = 0)
    {
        return new CTestCmd(&m_log, sCaption, sName, nOwner);
    }
    int Add(ICommand* pCmd) { return m_storage.AddCommand(pCmd, 0).m_nId; }

    SLog m_log;
    CCommandsStorage m_storage{nullptr, nullptr};
};

TEST_F(CommandsStorageTest, ImageAndTemporaryRangesAndTheirReset)
{
    EXPECT_EQ(Add(Cmd(L"A")), 20000);
    EXPECT_EQ(Add(Cmd(L"B")), 20001);
    EXPECT_EQ(Add(Cmd(L"C")), 20002);

    ICommand* pTemp1 = Cmd(L"T1");
    ICommand* pTemp2 = Cmd(L"T1"); // no equality check for temporary commands
    EXPECT_EQ(m_storage.AddCommandNoImage(pTemp1), (SCommandRecord{-1, 35000, -1}));
    EXPECT_EQ(m_storage.AddCommandNoImage(pTemp2), (SCommandRecord{-1, 35001, -1}));
    EXPECT_TRUE(m_storage.ExecuteCommand(35001));
    EXPECT_EQ(m_log.aExecuted, (std::vector<std::wstring>{L"T1"}));

    m_storage.ReleaseAll();
    EXPECT_FALSE(QM::Base::IsAlive(pTemp1));
    EXPECT_FALSE(QM::Base::IsAlive(pTemp2));
    EXPECT_FALSE(m_storage.ExecuteCommand(35000));
    ICommand* pTemp3 = Cmd(L"T3");
    EXPECT_EQ(m_storage.AddCommandNoImage(pTemp3).m_nId, 35000);
    // Image commands are untouched by the reset and are the only ones listed and searched.
    EXPECT_EQ(m_storage.GetCommands().size(), 3u);
    EXPECT_EQ(m_storage.FindCommand(L"T3"), nullptr);
    EXPECT_EQ(m_storage.FindCommand(L"B"), m_storage.GetCommands()[1]);
    EXPECT_EQ(m_storage.FindCommand(L"b"), nullptr);
}

TEST_F(CommandsStorageTest, FrameSetsTheRangeStarts)
{
    m_storage.SetFirstCommandId(100);
    m_storage.SetFirstTemporaryCommandId(500);
    ICommand* pTemp = Cmd(L"T");
    EXPECT_EQ(Add(Cmd(L"A")), 100);
    EXPECT_EQ(m_storage.AddCommandNoImage(pTemp).m_nId, 500);
}

TEST_F(CommandsStorageTest, EqualCommandIsReplacedByTheRegisteredOne)
{
    ICommand* pFirst = Cmd(L"&Save", L"CSaveCmd");
    ASSERT_EQ(Add(pFirst), 20000);

    // Same name, caption and owner: the new object is released and the caller gets the first.
    ICommand* pSecond = Cmd(L"&Save", L"CSaveCmd");
    EXPECT_EQ(m_storage.AddCommand(pSecond, 0), (SCommandRecord{-1, 20000, -1}));
    EXPECT_EQ(pSecond, pFirst);
    EXPECT_EQ(m_storage.GetCommands().size(), 1u);

    // The same object again: same identifier, nothing released.
    ICommand* pAgain = pFirst;
    EXPECT_EQ(m_storage.AddCommand(pAgain, 0).m_nId, 20000);
    EXPECT_TRUE(QM::Base::IsAlive(pFirst));

    // Any difference of the three makes a command of its own.
    const struct
    {
        const wchar_t* pCaption;
        const wchar_t* pName;
        std::intptr_t nOwner;
    } aOthers[] = {{L"&Save", L"CSaveAsCmd", 0}, {L"Save", L"CSaveCmd", 0}, {L"&Save", L"CSaveCmd", 7}};
    int nExpected = 20001;
    for (const auto& other : aOthers)
    {
        ICommand* pOther = Cmd(other.pCaption, other.pName, other.nOwner);
        EXPECT_EQ(Add(pOther), nExpected++) << other.pCaption << " " << other.pName;
        EXPECT_TRUE(QM::Base::IsAlive(pOther));
    }
}

TEST_F(CommandsStorageTest, RoutesIdentifiersToExecuteAndUpdate)
{
    Add(Cmd(L"A"));
    Add(Cmd(L"B"));
    ICommand* pTemp = Cmd(L"T");
    m_storage.AddCommandNoImage(pTemp);

    EXPECT_TRUE(m_storage.ExecuteCommand(20001));
    EXPECT_EQ(m_log.aExecuted, (std::vector<std::wstring>{L"B"}));

    Win::CCmdUI image(20000);
    EXPECT_TRUE(m_storage.UpdateCommandUI(&image));
    EXPECT_EQ(image.m_nCheck, 1);
    // Temporary commands are never asked for their state.
    Win::CCmdUI temp(35000);
    EXPECT_FALSE(m_storage.UpdateCommandUI(&temp));
    EXPECT_EQ(m_log.aUpdated, (std::vector<std::wstring>{L"A"}));

    // Outside every range the frame's own routing goes on.
    for (int nId : {19999, 20002, 34999, 35001, 1100})
    {
        EXPECT_FALSE(m_storage.ExecuteCommand(nId)) << nId;
        Win::CCmdUI other{Win::UINT(nId)};
        EXPECT_FALSE(m_storage.UpdateCommandUI(&other)) << nId;
    }
}

TEST_F(CommandsStorageTest, WithdrawnCommandsKeepTheirIdentifiersButNoLongerAct)
{
    const std::intptr_t nFrame = 0x1234;
    ICommand* pOwned = Cmd(L"Frame command", L"CFrameCmd", nFrame);
    ICommand* pGlobal = Cmd(L"Global");
    ICommand* pButton = Cmd(L"Button");
    ASSERT_EQ(Add(pOwned), 20000);
    ASSERT_EQ(Add(pGlobal), 20001);
    ASSERT_EQ(Add(pButton), 20002);

    m_storage.WithdrawCommandsOf(nFrame);
    m_storage.WithdrawCommand(pButton);
    EXPECT_EQ(pOwned->GetId(), 1);
    EXPECT_EQ(pGlobal->GetId(), 0);

    EXPECT_FALSE(m_storage.ExecuteCommand(20000));
    EXPECT_FALSE(m_storage.ExecuteCommand(20002));
    Win::CCmdUI cmdUI(20000);
    EXPECT_FALSE(m_storage.UpdateCommandUI(&cmdUI));
    EXPECT_TRUE(m_storage.ExecuteCommand(20001));
    EXPECT_EQ(m_log.aExecuted, (std::vector<std::wstring>{L"Global"}));
    EXPECT_TRUE(m_log.aUpdated.empty());

    // A withdrawn identifier falls through to a multi-command stored under it.
    SLog multiLog;
    m_storage.CreateMultiCommand({}, L"Multi", nullptr, nullptr, 20000, L"CMulti");
    EXPECT_TRUE(m_storage.ExecuteCommand(20000));
    EXPECT_TRUE(m_storage.UpdateCommandUI(&cmdUI));

    // The next frame's command of the same kind is a new one: the withdrawn one is no match.
    ICommand* pNext = Cmd(L"Frame command", L"CFrameCmd", nFrame);
    EXPECT_EQ(Add(pNext), 20003);
    EXPECT_TRUE(QM::Base::IsAlive(pNext));
}

// Frames come and go (an address may come back for a new frame) while commands of theirs and
// of the application are added: a seeded random run against a model in which closing a frame
// withdraws exactly the commands it owned until then.
TEST_F(CommandsStorageTest, ClosingAFrameWithdrawsItsOwnCommandsAlone)
{
    std::mt19937 random(20261219);
    std::vector<std::pair<ICommand*, std::intptr_t>> aAdded;
    std::vector<bool> aWithdrawn; // the model
    for (int nStep = 0; nStep < 2000; ++nStep)
    {
        const std::intptr_t nOwner = std::intptr_t(random() % 6); // 0 stands for the application
        if (random() % 4 != 0)
        {
            ICommand* pCmd = Cmd(L"c" + std::to_wstring(nStep), L"CTestCmd", nOwner);
            ASSERT_NE(Add(pCmd), 0);
            aAdded.emplace_back(pCmd, nOwner);
            aWithdrawn.push_back(false);
            continue;
        }
        m_storage.WithdrawCommandsOf(nOwner);
        for (std::size_t i = 0; i < aAdded.size(); ++i)
            if (aAdded[i].second == nOwner)
                aWithdrawn[i] = true;
        for (std::size_t i = 0; i < aAdded.size(); ++i)
            ASSERT_EQ(aAdded[i].first->GetId() == 1, aWithdrawn[i]) << "step " << nStep << ", command " << i;
    }
}

TEST_F(CommandsStorageTest, DeadCommandsAreRefused)
{
    ICommand* pCmd = Cmd(L"A");
    ICommand* pDead = pCmd;
    pCmd->Release();
    EXPECT_THROW(m_storage.AddCommand(pDead, 0), QM::Base::CAccessViolation);
    EXPECT_TRUE(m_storage.GetCommands().empty());
}

TEST(CommandsStorageLifeTest, DestructionReleasesEveryCommandStillAlive)
{
    SLog log;
    ICommand* pImage = new CTestCmd(&log, L"A");
    ICommand* pWithdrawn = new CTestCmd(&log, L"B", L"CTestCmd", 9);
    ICommand* pTemp = new CTestCmd(&log, L"T");
    ICommand* pMulti = nullptr;
    {
        CCommandsStorage storage(nullptr, nullptr);
        storage.AddCommand(pImage, 0);
        storage.AddCommand(pWithdrawn, 0);
        storage.AddCommandNoImage(pTemp);
        storage.WithdrawCommandsOf(9);
        pMulti =
            dynamic_cast<ICommand*>(storage.CreateMultiCommand({}, L"M", nullptr, nullptr, 40000, L"CM"));
        ASSERT_TRUE(QM::Base::IsAlive(pMulti));
    }
    for (ICommand* pCmd : {pImage, pWithdrawn, pTemp, pMulti})
        EXPECT_FALSE(QM::Base::IsAlive(pCmd));
}

// Records the images the storage registers.
class CImages : public ICommandImages
{
public:
    int AddCommandIcon(int nCommandId, Win::HICON) override { return Bind(nCommandId); }
    int AddCommandBitmap(int nCommandId, Win::CBitmap*) override { return Bind(nCommandId); }
    int GetCommandImage(int nCommandId) override
    {
        const auto it = m_images.find(nCommandId);
        return it == m_images.end() ? -1 : it->second;
    }

private:
    int Bind(int nCommandId)
    {
        const int nIndex = int(m_images.size());
        m_images[nCommandId] = nIndex;
        return nIndex;
    }
    std::map<int, int> m_images;
};

TEST_F(CommandsStorageTest, ImagesComeFromTheIconElseTheBitmap)
{
    CImages images;
    m_storage.SetCommandImages(&images);
    Win::CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 16, 16));
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const Win::HICON hIcon = Win::CreateIconFromImage(picture);

    class CBitmapCmd : public CTestCmd
    {
    public:
        CBitmapCmd(SLog* pLog, Win::CBitmap* pBitmap) : CTestCmd(pLog, L"Bitmap") { m_pBitmap = pBitmap; }
    };
    ICommand* pPlain = Cmd(L"Plain");
    ICommand* pIcon = new QM::SDK::CEmptyCmd(L"Icon", hIcon);
    ICommand* pBitmapCmd = new CBitmapCmd(&m_log, &bitmap);
    EXPECT_EQ(m_storage.AddCommand(pPlain, 0), (SCommandRecord{-1, 20000, -1}));
    EXPECT_EQ(m_storage.AddCommand(pIcon, 0), (SCommandRecord{0, 20001, -1}));
    EXPECT_EQ(m_storage.AddCommand(pBitmapCmd, 0), (SCommandRecord{1, 20002, -1}));
    // A replaced command reports the image of the registered one.
    ICommand* pIconAgain = new QM::SDK::CEmptyCmd(L"Icon", hIcon);
    EXPECT_EQ(m_storage.AddCommand(pIconAgain, 0), (SCommandRecord{0, 20001, -1}));
    Win::DestroyIcon(hIcon);
}

TEST(EmptyCmdTest, DefaultsAndTheDisabledFlag)
{
    QM::SDK::CEmptyCmd* pCmd = new QM::SDK::CEmptyCmd(L"&File");
    EXPECT_EQ(pCmd->GetId(), 0);
    EXPECT_EQ(pCmd->GetOwnerFrame(), 0);
    EXPECT_EQ(pCmd->GetExtraData(), -1);
    EXPECT_EQ(pCmd->GetCategory(), L"-");
    EXPECT_EQ(pCmd->GetCommandName(), L"CEmptyCmd");
    EXPECT_TRUE(pCmd->GetDefaultHotKeys().empty());
    EXPECT_EQ(pCmd->GetIcon(), nullptr);
    EXPECT_EQ(pCmd->SetId(5), 5);
    EXPECT_EQ(pCmd->GetId(), 5);
    Win::CCmdUI untouched(1);
    pCmd->UpdateUI(&untouched);
    EXPECT_FALSE(untouched.m_bEnableChanged);
    pCmd->Release();
    EXPECT_FALSE(QM::Base::IsAlive(pCmd));

    QM::SDK::CEmptyCmd disabled(L"Off", nullptr, 1);
    Win::CCmdUI cmdUI(1);
    disabled.UpdateUI(&cmdUI);
    EXPECT_FALSE(cmdUI.m_bEnabled);
}

// ---- Multi-commands ------------------------------------------------------------------------------

// A child frame of a test: its activation and destruction signals. The storage only keeps its
// address as a key, so a test object stands in for the program's child frame.
struct SFakeFrame
{
    IChildFrameEvents::CFrameSignal sigActivated;
    IChildFrameEvents::CFrameSignal sigDestroyed;
    IChildFrame* Key() { return reinterpret_cast<IChildFrame*>(this); }
    static SFakeFrame* Of(IChildFrame* pKey) { return reinterpret_cast<SFakeFrame*>(pKey); }
};

class CFakeFrameEvents : public IChildFrameEvents
{
public:
    IChildFrame* GetActiveFrame() override
    {
        if (m_bThrow)
            throw std::runtime_error("no active view");
        return m_pActive ? m_pActive->Key() : nullptr;
    }
    CViewSignal* GetViewCreatedSignal() override { return &m_sigViewCreated; }
    IChildFrame* GetFrameOfView(QM::SDK::IView* pView) override
    {
        return reinterpret_cast<SFakeFrame*>(pView)->Key(); // a view of a test is its frame
    }
    CFrameSignal* GetActivatedSignal(IChildFrame* pFrame) override
    {
        return &SFakeFrame::Of(pFrame)->sigActivated;
    }
    CFrameSignal* GetDestroyedSignal(IChildFrame* pFrame) override
    {
        return &SFakeFrame::Of(pFrame)->sigDestroyed;
    }

    // Fires the application's view-created signal for a view of the frame.
    void NewView(SFakeFrame& frame) { m_sigViewCreated(reinterpret_cast<QM::SDK::IView*>(&frame)); }

    SFakeFrame* m_pActive = nullptr;
    bool m_bThrow = false;
    CViewSignal m_sigViewCreated;
};

class CHandler : public QM::SDK::IMultiCommandHandler
{
public:
    CHandler(std::vector<std::wstring>* pLog, std::wstring sTag, std::wstring sName = L"CFindNext")
        : m_pLog(pLog), m_sTag(std::move(sTag)), m_sName(std::move(sName))
    {
    }
    void Execute(IChildFrame*, int) override { m_pLog->push_back(m_sTag + L" execute"); }
    void UpdateUI(IChildFrame*, Win::CCmdUI* pCmdUI) override
    {
        m_pLog->push_back(m_sTag + L" update");
        pCmdUI->Enable(0);
    }
    std::wstring GetCommandName() override { return m_sName; }
    void Detach() override { m_pLog->push_back(m_sTag + L" detach"); }

private:
    std::vector<std::wstring>* m_pLog;
    std::wstring m_sTag;
    std::wstring m_sName;
};

using VS = std::vector<std::wstring>;

TEST(MultiCommandTest, IdentifiersAreUniqueAndHandlersMustMatchTheName)
{
    CCommandsStorage storage(nullptr, nullptr);
    QM::SDK::IMultiCommandManager* pFirst =
        storage.CreateMultiCommand({{114, 0}}, L"Find &Next", nullptr, nullptr, 40000, L"CFindNext");
    EXPECT_THROW(storage.CreateMultiCommand({}, L"Other", nullptr, nullptr, 40000, L"COther"),
                 QM::SDK::ICommandsStorage::CIdAlreadyExistsException);
    // The first one stays under the identifier with its creation values.
    auto* pCmd = dynamic_cast<ICommand*>(pFirst);
    ASSERT_NE(pCmd, nullptr);
    EXPECT_EQ(pCmd->GetCaption(), L"Find &Next");
    EXPECT_EQ(pCmd->GetCommandName(), L"CFindNext");
    EXPECT_EQ(pCmd->GetDefaultHotKeys(), (std::vector<QM::SDK::SHotKey>{{114, 0}}));
    EXPECT_EQ(pCmd->GetCategory(), L"-");
    EXPECT_EQ(pCmd->GetExtraData(), -1);

    VS log;
    CHandler wrong(&log, L"wrong", L"CFindPrev");
    SFakeFrame frame;
    EXPECT_THROW(pFirst->AddHandler(frame.Key(), &wrong), QM::SDK::CNoMatchCommandClassException);
    // Nothing was stored and nothing runs: there is no current frame.
    EXPECT_TRUE(storage.ExecuteCommand(40000));
    EXPECT_TRUE(log.empty());
}

TEST(MultiCommandTest, TheActiveFramesHandlerActs)
{
    CFakeFrameEvents events;
    SFakeFrame a, b, c;
    events.m_pActive = &a;
    CCommandsStorage storage(nullptr, &events);
    QM::SDK::IMultiCommandManager* pMulti =
        storage.CreateMultiCommand({}, L"Find &Next", nullptr, nullptr, 40000, L"CFindNext");
    auto* pManager = dynamic_cast<CMultiCommandManager*>(pMulti);
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager->GetCurrentFrame(), a.Key());

    VS log;
    CHandler handlerA(&log, L"A"), handlerB(&log, L"B"), handlerA2(&log, L"A2");
    pMulti->AddHandler(a.Key(), &handlerA);
    pMulti->AddHandler(b.Key(), &handlerB);
    pMulti->AddHandler(a.Key(), &handlerA2); // the frame keeps its first handler

    storage.ExecuteCommand(40000);
    // New views make their frames followed; the current frame changes only on activation.
    events.NewView(b);
    events.NewView(c);
    EXPECT_EQ(pManager->GetCurrentFrame(), a.Key());
    b.sigActivated(b.Key());
    storage.ExecuteCommand(40000);
    Win::CCmdUI cmdUI(40000);
    storage.UpdateCommandUI(&cmdUI);
    EXPECT_FALSE(cmdUI.m_bEnabled);

    // A frame without a handler: nothing runs and the state is left untouched.
    c.sigActivated(c.Key());
    storage.ExecuteCommand(40000);
    Win::CCmdUI untouched(40000);
    storage.UpdateCommandUI(&untouched);
    EXPECT_FALSE(untouched.m_bEnableChanged);

    // A destroyed frame's handler is detached and forgotten; the current frame stays.
    b.sigDestroyed(b.Key());
    b.sigDestroyed(b.Key());
    b.sigActivated(b.Key());
    storage.ExecuteCommand(40000);
    EXPECT_EQ(log, (VS{L"A execute", L"B execute", L"B update", L"B detach"}));
}

// A frame makes its toolbars, and with them the handlers, as it opens: a multi-command made then
// has seen no view of it. The handler brings the frame in.
TEST(MultiCommandTest, AFrameSeenFirstThroughItsHandlerIsFollowed)
{
    CFakeFrameEvents events;
    CCommandsStorage storage(nullptr, &events);
    QM::SDK::IMultiCommandManager* pMulti =
        storage.CreateMultiCommand({}, L"Find &Next", nullptr, nullptr, 40000, L"CFindNext");
    SFakeFrame first, second;
    VS log;
    CHandler handler1(&log, L"1"), handler2(&log, L"2");
    events.m_pActive = &first; // active by the time its toolbar adds the handler
    pMulti->AddHandler(first.Key(), &handler1);
    storage.ExecuteCommand(40000);
    pMulti->AddHandler(second.Key(), &handler2); // not the active one: the first stays current
    storage.ExecuteCommand(40000);
    second.sigActivated(second.Key()); // its activations count, though no view of it was seen
    storage.ExecuteCommand(40000);
    EXPECT_EQ(second.sigActivated.num_slots(), 1u);
    EXPECT_EQ(log, (VS{L"1 execute", L"1 execute", L"2 execute"}));
}

// A frame that goes is forgotten whether or not it ever had a handler: a frame made later at
// the same address is a new frame whose activations count, and the gone frame is not current.
TEST(MultiCommandTest, AFrameAtTheAddressOfAGoneOneIsFollowedAgain)
{
    CFakeFrameEvents events;
    CCommandsStorage storage(nullptr, &events);
    auto* pManager = dynamic_cast<CMultiCommandManager*>(
        storage.CreateMultiCommand({}, L"Find &Next", nullptr, nullptr, 40000, L"CFindNext"));
    ASSERT_NE(pManager, nullptr);
    VS log;
    CHandler handlerOld(&log, L"old"), handlerNew(&log, L"new");
    for (bool bHadHandler : {false, true})
    {
        SCOPED_TRACE(bHadHandler ? "with a handler" : "without a handler");
        log.clear();
        SFakeFrame frame;
        events.NewView(frame);
        frame.sigActivated(frame.Key());
        if (bHadHandler)
            pManager->AddHandler(frame.Key(), &handlerOld);
        ASSERT_EQ(pManager->GetCurrentFrame(), frame.Key());
        frame.sigDestroyed(frame.Key());
        EXPECT_EQ(pManager->GetCurrentFrame(), nullptr);
        // The gone frame's signals go with it; the new one comes at its address.
        frame.sigActivated.disconnect_all_slots();
        frame.sigDestroyed.disconnect_all_slots();
        events.NewView(frame);
        EXPECT_EQ(frame.sigActivated.num_slots(), 1u);
        EXPECT_EQ(frame.sigDestroyed.num_slots(), 1u);
        pManager->AddHandler(frame.Key(), &handlerNew);
        frame.sigActivated(frame.Key());
        storage.ExecuteCommand(40000);
        EXPECT_EQ(log, bHadHandler ? (VS{L"old detach", L"new execute"}) : (VS{L"new execute"}));
        frame.sigDestroyed(frame.Key());
    }
}

TEST(MultiCommandTest, NoActiveViewMeansNoCurrentFrame)
{
    CFakeFrameEvents events;
    events.m_bThrow = true;
    CCommandsStorage storage(nullptr, &events);
    auto* pManager = dynamic_cast<CMultiCommandManager*>(
        storage.CreateMultiCommand({}, L"M", nullptr, nullptr, 40000, L"CM"));
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager->GetCurrentFrame(), nullptr);
    // It still follows the frames of new views.
    SFakeFrame frame;
    events.NewView(frame);
    frame.sigActivated(frame.Key());
    EXPECT_EQ(pManager->GetCurrentFrame(), frame.Key());
}

TEST(MultiCommandTest, SignalsOfFramesEndWithTheMultiCommand)
{
    CFakeFrameEvents events;
    SFakeFrame frame;
    events.m_pActive = &frame;
    {
        CCommandsStorage storage(nullptr, &events);
        storage.CreateMultiCommand({}, L"M", nullptr, nullptr, 40000, L"CM");
        EXPECT_EQ(frame.sigActivated.num_slots(), 1u);
    }
    // The multi-command is gone; its bound slots went with it.
    EXPECT_EQ(frame.sigActivated.num_slots(), 0u);
    EXPECT_EQ(events.m_sigViewCreated.num_slots(), 0u);
    frame.sigActivated(frame.Key());
}

} // namespace
