#include "AbiShapes.h"

namespace QmAbiTest
{

// The key functions: defined here and nowhere else, so the vtables and type
// information of these classes are emitted only in this library.
ITestShape::~ITestShape() = default;
ITestNamed::~ITestNamed() = default;

CTestBaseError::CTestBaseError(const std::string& sWhat) : std::runtime_error(sWhat) {}
CTestBaseError::~CTestBaseError() = default;

CTestDerivedError::CTestDerivedError(const std::string& sWhat, int nCode)
    : CTestBaseError(sWhat), m_nCode(nCode)
{
}
CTestDerivedError::~CTestDerivedError() = default;

STestSharedState BaseSharedState()
{
    return TestSharedStateHere();
}

} // namespace QmAbiTest
