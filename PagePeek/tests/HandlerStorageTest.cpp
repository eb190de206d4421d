// The handler storage behind the preview's extension points, the mode storages that pass a
// mode's show and hide on, and the handler manager that keeps them.

#include "Lib/handlers/HandlerStorage.h"
#include "Lib/handlers/ModeViewHandlerStorage.h"
#include "PagePeek/HandlerManagement/HandlerManager.h"

#include <gtest/gtest.h>

#include <boost/function.hpp>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{

using QM::PagePeek::CHandlerStorage;
using QM::PagePeek::CMissingHandlersException;
using QM::PagePeek::CModeViewHandlerStorage;
using QM::PagePeek::IModeViewHandler;

// A mode handler that writes what it hears into a shared log.
class CLogHandler : public IModeViewHandler
{
public:
    CLogHandler(std::string sName, std::vector<std::string>* pLog, bool bEnabled = true)
        : m_sName(std::move(sName)), m_pLog(pLog), m_bEnabled(bEnabled)
    {
    }
    bool IsEnabled() override { return m_bEnabled; }
    void OnModeActivated(QM::SDK::IDocument* pDocument) override
    {
        m_pLog->push_back(m_sName + (pDocument == Doc() ? "+" : "+?"));
    }
    void OnModeDeactivated(QM::SDK::IDocument*) override { m_pLog->push_back(m_sName + "-"); }

    // A document the tests pass round (never read).
    static QM::SDK::IDocument* Doc() { return reinterpret_cast<QM::SDK::IDocument*>(0x1000); }

    std::string m_sName;
    std::vector<std::string>* m_pLog;
    bool m_bEnabled;
};

using Storage = CHandlerStorage<IModeViewHandler>;

TEST(HandlerStorageTest, ListsKeepEachHandlerOnceInOrder)
{
    std::vector<std::string> log;
    CLogHandler a("a", &log), b("b", &log), c("c", &log);
    struct SCase
    {
        const char* pszWhat;
        std::vector<std::pair<char, IModeViewHandler*>> steps; // '+' add, '-' remove
        std::vector<IModeViewHandler*> expected;
    };
    const std::vector<SCase> cases = {
        {"added twice keeps one", {{'+', &a}, {'+', &a}}, {&a}},
        {"order of addition", {{'+', &b}, {'+', &a}, {'+', &c}}, {&b, &a, &c}},
        {"removing an absent handler", {{'+', &a}, {'-', &b}}, {&a}},
        {"removing from the middle keeps the order", {{'+', &a}, {'+', &b}, {'+', &c}, {'-', &b}}, {&a, &c}},
        {"removed and added again goes last", {{'+', &a}, {'+', &b}, {'-', &a}, {'+', &a}}, {&b, &a}},
        {"removing from an empty list", {{'-', &a}}, {}},
    };
    for (const SCase& test : cases)
    {
        Storage primary;
        Storage other;
        for (const auto& [cOp, pHandler] : test.steps)
        {
            if (cOp == '+')
            {
                primary.AddHandler(pHandler);
                other.AddHandlerTo(pHandler, other.GetBroadcastHandlers());
            }
            else
            {
                primary.RemoveHandler(pHandler);
                other.RemoveHandlerFrom(pHandler, other.GetBroadcastHandlers());
            }
        }
        EXPECT_EQ(primary.GetHandlers(), test.expected) << test.pszWhat;
        EXPECT_EQ(other.GetBroadcastHandlers(), test.expected) << test.pszWhat << " (broadcast list)";
        EXPECT_TRUE(other.GetHandlers().empty()) << test.pszWhat;
    }
}

TEST(HandlerStorageTest, NullHandlerRaisesAndLeavesTheListAlone)
{
    std::vector<std::string> log;
    CLogHandler a("a", &log);
    Storage storage;
    storage.AddHandler(&a);
    for (int nList = 0; nList < 3; ++nList)
    {
        try
        {
            if (nList == 0)
                storage.AddHandler(nullptr);
            else
                storage.AddHandlerTo(nullptr, nList == 1 ? storage.GetSecondaryHandlers()
                                                          : storage.GetBroadcastHandlers());
            ADD_FAILURE() << "a null handler was taken into list " << nList;
        }
        catch (const QM::Base::CCriticalError& e)
        {
            EXPECT_EQ(e.GetNarrowMessage(), "Critical error: pHandler");
            EXPECT_EQ(e.GetLine(), 27);
            EXPECT_EQ(e.GetFile(), "HandlerManagement\\HandlerStorage");
        }
    }
    EXPECT_EQ(storage.GetHandlers(), std::vector<IModeViewHandler*>{&a});
    EXPECT_TRUE(storage.GetSecondaryHandlers().empty());
    EXPECT_TRUE(storage.GetBroadcastHandlers().empty());
}

TEST(HandlerStorageTest, InvokeCallsBroadcastThenTheFirstAcceptingPrimaryElseSecondary)
{
    std::vector<std::string> log;
    CLogHandler b1("b1", &log), b2("b2", &log, false), b3("b3", &log);
    CLogHandler p1("p1", &log, false), p2("p2", &log), p3("p3", &log);
    CLogHandler s1("s1", &log);
    Storage storage;
    storage.AddHandlerTo(&b1, storage.GetBroadcastHandlers());
    storage.AddHandlerTo(&b2, storage.GetBroadcastHandlers());
    storage.AddHandlerTo(&b3, storage.GetBroadcastHandlers());
    storage.AddHandler(&p1);
    storage.AddHandler(&p2);
    storage.AddHandler(&p3);
    storage.AddHandlerTo(&s1, storage.GetSecondaryHandlers());
    const Storage::Function activate = [](IModeViewHandler* p) { p->OnModeActivated(CLogHandler::Doc()); };

    storage.InvokeHandler(activate);
    EXPECT_EQ(log, (std::vector<std::string>{"b1+", "b3+", "p2+"}));

    // No primary handler accepts: the first accepting secondary one does the work.
    log.clear();
    p2.m_bEnabled = p3.m_bEnabled = false;
    storage.InvokeHandler(activate);
    EXPECT_EQ(log, (std::vector<std::string>{"b1+", "b3+", "s1+"}));

    // Nobody but the broadcast list accepts: they hear it, then the storage reports it.
    log.clear();
    s1.m_bEnabled = false;
    EXPECT_THROW(storage.InvokeHandler(activate), CMissingHandlersException);
    EXPECT_EQ(log, (std::vector<std::string>{"b1+", "b3+"}));
}

TEST(HandlerStorageTest, AcceptingBroadcastWithEmptyListsIsCalledThenMissingHandlers)
{
    std::vector<std::string> log;
    CLogHandler b("b", &log);
    Storage storage;
    storage.AddHandlerTo(&b, storage.GetBroadcastHandlers());
    try
    {
        storage.InvokeHandler([](IModeViewHandler* p) { p->OnModeDeactivated(nullptr); });
        ADD_FAILURE() << "no handler, no exception";
    }
    catch (const CMissingHandlersException& e)
    {
        EXPECT_NE(e.GetNarrowMessage().find("Missing handlers in CHandlerStorage:\r\n"), std::string::npos);
    }
    EXPECT_EQ(log, std::vector<std::string>{"b-"});
    // The exception is one of the system's own: callers that catch every error of it see it.
    EXPECT_THROW(storage.InvokeHandler([](IModeViewHandler*) {}), QM::Base::CException);
}

TEST(HandlerStorageTest, EmptyFunctionRaises)
{
    std::vector<std::string> log;
    CLogHandler p("p", &log);
    Storage storage;
    storage.AddHandler(&p);
    EXPECT_THROW(storage.InvokeHandler(Storage::Function()), boost::bad_function_call);
    EXPECT_TRUE(log.empty());
}

TEST(HandlerStorageTest, ModeStorageForwardsShowAndHideToItsHandlers)
{
    std::vector<std::string> log;
    CLogHandler observer("o", &log), handler("h", &log), second("s", &log);
    CModeViewHandlerStorage mode;
    EXPECT_TRUE(mode.IsEnabled());
    mode.AddHandlerTo(&observer, mode.GetBroadcastHandlers());
    mode.AddHandler(&handler);
    mode.AddHandlerTo(&second, mode.GetSecondaryHandlers());

    // A group's own storage with the mode storage among its broadcast handlers: the mode
    // storage hears every notification and passes it on with the same document.
    Storage group;
    group.AddHandlerTo(&mode, group.GetBroadcastHandlers());
    EXPECT_THROW(group.InvokeHandler([](IModeViewHandler* p) { p->OnModeActivated(CLogHandler::Doc()); }),
                 CMissingHandlersException);
    EXPECT_EQ(log, (std::vector<std::string>{"o+", "h+"}));

    log.clear();
    handler.m_bEnabled = false;
    mode.OnModeDeactivated(CLogHandler::Doc());
    EXPECT_EQ(log, (std::vector<std::string>{"o-", "s-"}));
}

TEST(HandlerStorageTest, HandlerManagerKeepsThreeStoragesUnderTheModeCaptions)
{
    QM::PagePeek::CHandlerManager manager;
    CModeViewHandlerStorage* pCode = manager.GetViewInCodeHandlers();
    CModeViewHandlerStorage* pPreview = manager.GetPreviewHandlers();
    CModeViewHandlerStorage* pInspector = manager.GetInspectorHandlers();
    ASSERT_NE(pCode, nullptr);
    ASSERT_NE(pPreview, nullptr);
    ASSERT_NE(pInspector, nullptr);
    EXPECT_NE(pCode, pPreview);
    EXPECT_NE(pCode, pInspector);
    EXPECT_NE(pPreview, pInspector);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(manager.GetViewInCodeHandlers(), pCode);
        EXPECT_EQ(manager.GetPreviewHandlers(), pPreview);
        EXPECT_EQ(manager.GetInspectorHandlers(), pInspector);
    }
    // The keys are the modes' captions from the library's string table, compared exactly.
    EXPECT_EQ(manager.Find(L"View in code"), pCode);
    EXPECT_EQ(manager.Find(L"Preview"), pPreview);
    EXPECT_EQ(manager.Find(L"Toogle inspector"), pInspector);
    EXPECT_EQ(manager.Find(L"preview"), nullptr);
    EXPECT_EQ(manager.Find(L"Toggle inspector"), nullptr);

    // Storages without handlers swallow shows and hides.
    for (CModeViewHandlerStorage* pStorage : {pCode, pPreview, pInspector})
    {
        EXPECT_NO_THROW(pStorage->OnModeActivated(CLogHandler::Doc()));
        EXPECT_NO_THROW(pStorage->OnModeDeactivated(CLogHandler::Doc()));
    }

    // An observer of the inspector's storage hears every show and hide of the mode, also with
    // an ordinary handler registered.
    std::vector<std::string> log;
    CLogHandler observer("o", &log), handler("h", &log);
    pInspector->AddHandlerTo(&observer, pInspector->GetBroadcastHandlers());
    pInspector->AddHandler(&handler);
    for (int i = 0; i < 2; ++i)
    {
        pInspector->OnModeActivated(CLogHandler::Doc());
        pInspector->OnModeDeactivated(CLogHandler::Doc());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"o+", "h+", "o-", "h-", "o+", "h+", "o-", "h-"}));
    pInspector->RemoveHandler(&handler);
    pInspector->RemoveHandlerFrom(&observer, pInspector->GetBroadcastHandlers());
}

TEST(HandlerStorageTest, RandomSequencesFollowASimpleModel)
{
    // The model: three plain lists; an invocation is heard by every enabled broadcast handler
    // in order, then by the first enabled primary handler, else the first enabled secondary one.
    for (unsigned nSeed = 1; nSeed <= 20; ++nSeed)
    {
        std::mt19937 random(nSeed);
        std::vector<std::string> log;
        std::vector<std::unique_ptr<CLogHandler>> vHandlers;
        for (int i = 0; i < 5; ++i)
            vHandlers.push_back(std::make_unique<CLogHandler>(std::to_string(i), &log));
        Storage storage;
        Storage::HandlerList* apLists[3] = {&storage.GetHandlers(), &storage.GetSecondaryHandlers(),
                                            &storage.GetBroadcastHandlers()};
        std::vector<IModeViewHandler*> aModel[3];
        for (int nStep = 0; nStep < 300; ++nStep)
        {
            const int nList = int(random() % 3);
            IModeViewHandler* pHandler = vHandlers[random() % vHandlers.size()].get();
            const std::string sWhere = "seed " + std::to_string(nSeed) + ", step " + std::to_string(nStep);
            switch (random() % 4)
            {
            case 0:
                if (nList == 0)
                    storage.AddHandler(pHandler);
                else
                    storage.AddHandlerTo(pHandler, *apLists[nList]);
                if (std::find(aModel[nList].begin(), aModel[nList].end(), pHandler) == aModel[nList].end())
                    aModel[nList].push_back(pHandler);
                break;
            case 1:
                if (nList == 0)
                    storage.RemoveHandler(pHandler);
                else
                    storage.RemoveHandlerFrom(pHandler, *apLists[nList]);
                if (auto it = std::find(aModel[nList].begin(), aModel[nList].end(), pHandler);
                    it != aModel[nList].end())
                    aModel[nList].erase(it);
                break;
            case 2:
                static_cast<CLogHandler*>(pHandler)->m_bEnabled = !pHandler->IsEnabled();
                break;
            default:
            {
                std::vector<std::string> expected;
                for (IModeViewHandler* p : aModel[2])
                    if (p->IsEnabled())
                        expected.push_back(static_cast<CLogHandler*>(p)->m_sName + "+");
                IModeViewHandler* pChosen = nullptr;
                for (int nChoice : {0, 1})
                    for (IModeViewHandler* p : aModel[nChoice])
                        if (!pChosen && p->IsEnabled())
                            pChosen = p;
                if (pChosen)
                    expected.push_back(static_cast<CLogHandler*>(pChosen)->m_sName + "+");
                log.clear();
                bool bMissing = false;
                try
                {
                    storage.InvokeHandler([](IModeViewHandler* p) { p->OnModeActivated(CLogHandler::Doc()); });
                }
                catch (const CMissingHandlersException&)
                {
                    bMissing = true;
                }
                ASSERT_EQ(log, expected) << sWhere;
                ASSERT_EQ(bMissing, pChosen == nullptr) << sWhere;
            }
            }
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(*apLists[i], aModel[i]) << sWhere << ", list " << i;
        }
    }
}

} // namespace
