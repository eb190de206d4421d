#pragma once
// What the cross-library test shares between the test program and a plug-in
// it loads: two interfaces and an exception family. Every class here has an
// out-of-line key function, so its type information lives once, in
// qmpl_abi_base, and a plug-in built against it refers to the same objects:
// that is what makes catch and dynamic_cast work across the libraries.

#include <stdexcept>
#include <string>

namespace QmAbiTest
{

class ITestShape
{
public:
    virtual ~ITestShape();
    virtual int Corners() const = 0;
    virtual double Area() const = 0;
};

// A second interface a shape may also implement, reached by dynamic_cast.
class ITestNamed
{
public:
    virtual ~ITestNamed();
    virtual std::string Name() const = 0;
};

class CTestBaseError : public std::runtime_error
{
public:
    explicit CTestBaseError(const std::string& sWhat);
    ~CTestBaseError() override;
};

class CTestDerivedError : public CTestBaseError
{
public:
    CTestDerivedError(const std::string& sWhat, int nCode);
    ~CTestDerivedError() override;

    int Code() const noexcept { return m_nCode; }

private:
    int m_nCode = 0;
};

// State that lives once in the process although every library that uses it compiles its own
// copy of the code: a function-local static of an inline member function (the singleton's
// Instance()), a static data member of a class template, and a local static of an inline free
// function. The compiler emits these as one-per-process objects; build options that hide inline
// functions or bind a library's names to itself must leave them so.
class CTestRegistry
{
public:
    static CTestRegistry& Instance()
    {
        static CTestRegistry registry;
        return registry;
    }
    int m_nValue = 0;
};

template <typename T>
struct TTestCounter
{
    static int s_nCount;
};
template <typename T>
int TTestCounter<T>::s_nCount = 0;

inline int* TestInlineStatic()
{
    static int nValue = 0;
    return &nValue;
}

// Where each of them is, as seen from the code of one library.
struct STestSharedState
{
    const void* pRegistry;
    const void* pCounter;
    const void* pInlineStatic;
};

inline STestSharedState TestSharedStateHere()
{
    return {&CTestRegistry::Instance(), &TTestCounter<int>::s_nCount, TestInlineStatic()};
}

// The shared state as seen from qmpl_abi_base (an out-of-line function of that library).
STestSharedState BaseSharedState();

} // namespace QmAbiTest

// The plug-in's entry points (C linkage, looked up by name).
extern "C"
{
    // A new square (ITestShape and ITestNamed); the caller deletes it.
    using PFN_QmAbiMakeShape = QmAbiTest::ITestShape*(double dSide);
    // Throws CTestDerivedError(sWhat, nCode).
    using PFN_QmAbiThrow = void(const char* pszWhat, int nCode);
    // The name of a shape made by the caller, found through dynamic_cast to
    // ITestNamed inside the plug-in; false when the shape has no name.
    using PFN_QmAbiNameOf = bool(const QmAbiTest::ITestShape* pShape, std::string* pName);
    // Calls pfn; returns true with the message when it throws a
    // CTestBaseError, which the plug-in catches by that base class.
    using PFN_QmAbiCatch = bool(void (*pfn)(), std::string* pMessage);
    // The shared state as seen from the plug-in.
    using PFN_QmAbiSharedState = QmAbiTest::STestSharedState();
}
