#include "Interface/Base/Check.h"
#include "Interface/Base/Exception.h"
#include "Interface/Base/IBase.h"
#include "Lib/sweak_ptr.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace QM::Base;

TEST(ExceptionTest, StoredMessagesOfEveryKind)
{
    struct SCase
    {
        std::function<void()> fnThrow;
        std::wstring sMessage;
    };
    const SCase cases[] = {
        {[] { throw CCriticalError(std::string("x"), 7, "f"); }, L"Critical error: x"},
        {[] { throw CCriticalError(std::wstring(L"w\u00e9"), 7, "f"); }, L"Critical error: w\u00e9"},
        {[] { throw CAccessViolation(166, "f"); }, L"Access violation"},
        {[] { throw CNotImplementedYetError(1, "f"); }, L"Functionality not implemented"},
        {[] { throw CWorkError(std::wstring(L"y"), 1, "f"); }, L"Internal exception: y"},
        {[] { throw CWorkError(std::string("y"), 1, "f"); }, L"Internal exception: y"},
        {[] { throw QM::XML::CXmlError(L"z", 1, "f"); }, L"Xml exception: z"},
    };
    for (const auto& c : cases)
    {
        try
        {
            c.fnThrow();
            FAIL();
        }
        catch (const CException& e)
        {
            EXPECT_EQ(e.GetMessage(), c.sMessage);
            EXPECT_EQ(e.GetText(), e.GetMessage());
        }
    }
}

TEST(ExceptionTest, CopiesKeepTheirKindFileAndLine)
{
    const CCriticalError original(std::string("x"), 7, "f");
    try
    {
        const CCriticalError copy(original);
        throw copy;
    }
    catch (const CException& e)
    {
        EXPECT_NE(dynamic_cast<const CCriticalError*>(&e), nullptr);
        EXPECT_EQ(e.GetMessage(), L"Critical error: x");
        EXPECT_EQ(e.GetFile(), "f");
        EXPECT_EQ(e.GetLine(), 7);
    }
    // The hierarchy the catch clauses rely on.
    EXPECT_THROW(throw CAccessViolation(1, "f"), CCriticalError);
    EXPECT_THROW(throw CNotImplementedYetError(1, "f"), CCriticalError);
    EXPECT_THROW(throw QM::XML::CXmlError(L"z", 1, "f"), CWorkError);
}

namespace
{

struct CObject : IBase
{
    void Release() override { delete this; }
};

} // namespace

TEST(ValidityTest, LiveDestroyedAndNull)
{
    auto* p = new CObject;
    EXPECT_EQ(p->m_nValid, kValidAlive);
    EXPECT_TRUE(IsAlive(p));
    const IBase* pStale = p;
    p->Release();
    EXPECT_FALSE(IsAlive(pStale)); // answered by the live table, without reading the freed object
    EXPECT_FALSE(IsAlive(static_cast<const IBase*>(nullptr)));
    SafeRelease(nullptr);
}

TEST(ValidityTest, ChecksCountAndThrowWithTheirSite)
{
    const int nBefore = QM::Log::CLogIt::Get();
    CObject alive;
    QM_CHECK_ALIVE(&alive);
    EXPECT_EQ(QM::Log::CLogIt::Get(), nBefore + 1);
    const IBase* pNull = nullptr;
    try
    {
        QM_CHECK_ALIVE(pNull);
        FAIL();
    }
    catch (const CAccessViolation& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Access violation");
        EXPECT_EQ(e.GetFile(), __FILE__);
    }
    EXPECT_EQ(QM::Log::CLogIt::Get(), nBefore + 2); // counted whether or not the check fails
    const int nLine = 5;
    try
    {
        QM_CHECK(nLine < 3);
        FAIL();
    }
    catch (const CCriticalError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: nLine < 3");
    }
    EXPECT_THROW(QM_CHECK_MSG(false, L"Can't increment Doc Iterator!!!"), CCriticalError);
    EXPECT_EQ(QM::Log::CLogIt::Get(), nBefore + 2); // assertions do not count
}

TEST(SweakPtrTest, GetOnAReleasedObjectIsACriticalError)
{
    auto p = std::make_shared<int>(5);
    QM::sweak_ptr<int> weak(p);
    EXPECT_EQ(*weak.Get(), 5);
    p.reset();
    try
    {
        weak.Get();
        FAIL();
    }
    catch (const CCriticalError& e)
    {
        EXPECT_EQ(e.GetMessage(), L"Critical error: Bad sweak pointer");
        EXPECT_EQ(e.GetLine(), 14);
    }
}
