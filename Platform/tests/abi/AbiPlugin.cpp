// A plug-in in miniature: a module loaded with dlopen that hands out objects
// through interfaces it does not define and throws exceptions of a family
// defined elsewhere.

#include "AbiShapes.h"

#include <string>

namespace
{

using namespace QmAbiTest;

class CSquare : public ITestShape, public ITestNamed
{
public:
    explicit CSquare(double dSide) : m_dSide(dSide) {}
    int Corners() const override { return 4; }
    double Area() const override { return m_dSide * m_dSide; }
    std::string Name() const override { return "square"; }

private:
    double m_dSide;
};

} // namespace

extern "C" QmAbiTest::ITestShape* QmAbiMakeShape(double dSide)
{
    return new CSquare(dSide);
}

extern "C" void QmAbiThrow(const char* pszWhat, int nCode)
{
    throw QmAbiTest::CTestDerivedError(pszWhat, nCode);
}

extern "C" bool QmAbiNameOf(const QmAbiTest::ITestShape* pShape, std::string* pName)
{
    const auto* pNamed = dynamic_cast<const QmAbiTest::ITestNamed*>(pShape);
    if (!pNamed)
        return false;
    *pName = pNamed->Name();
    return true;
}

extern "C" bool QmAbiCatch(void (*pfn)(), std::string* pMessage)
{
    try
    {
        pfn();
    }
    catch (const QmAbiTest::CTestBaseError& e)
    {
        *pMessage = e.what();
        return true;
    }
    return false;
}

extern "C" QmAbiTest::STestSharedState QmAbiSharedState()
{
    return QmAbiTest::TestSharedStateHere();
}
