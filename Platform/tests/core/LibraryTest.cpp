// Dynamic libraries: loading by absolute path only, symbols, and objects and
// exceptions that cross from a plug-in into the program and back.

#include "Win/Library.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Folders.h"

#include "AbiShapes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using namespace Win;
using namespace QmAbiTest;

namespace
{

const std::wstring kPluginPath = FromOsPath(QMPL_ABI_PLUGIN_PATH);

// Whether the loader still holds the plug-in (asks without loading it).
bool IsPluginLoaded()
{
    void* p = dlopen(QMPL_ABI_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (p)
        dlclose(p);
    return p != nullptr;
}

// A shape made by the program, for the plug-in to look into.
class CLocalTriangle : public ITestShape, public ITestNamed
{
public:
    int Corners() const override { return 3; }
    double Area() const override { return 0.5; }
    std::string Name() const override { return "local triangle"; }
};

class CLocalUnnamed : public ITestShape
{
public:
    int Corners() const override { return 0; }
    double Area() const override { return 0; }
};

void ThrowFromProgram()
{
    throw CTestDerivedError("thrown by the program", 7);
}
void ThrowNothing() {}

} // namespace

TEST(LibraryTest, ObjectsAndExceptionsCrossThePluginBorder)
{
    CLibrary lib;
    ASSERT_TRUE(lib.Open(kPluginPath)) << lib.GetError();
    EXPECT_TRUE(lib.IsOpen());
    EXPECT_EQ(lib.GetPath(), kPluginPath);
    EXPECT_TRUE(lib.GetError().empty());

    auto* pfnMake = lib.GetFunction<PFN_QmAbiMakeShape>("QmAbiMakeShape");
    auto* pfnThrow = lib.GetFunction<PFN_QmAbiThrow>("QmAbiThrow");
    auto* pfnNameOf = lib.GetFunction<PFN_QmAbiNameOf>("QmAbiNameOf");
    auto* pfnCatch = lib.GetFunction<PFN_QmAbiCatch>("QmAbiCatch");
    ASSERT_TRUE(pfnMake && pfnThrow && pfnNameOf && pfnCatch) << lib.GetError();

    {
        // The plug-in's class is reached through one interface and cast
        // across to the other, which the plug-in does not define.
        std::unique_ptr<ITestShape> shape(pfnMake(3.0));
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->Corners(), 4);
        EXPECT_DOUBLE_EQ(shape->Area(), 9.0);
        const auto* pNamed = dynamic_cast<const ITestNamed*>(shape.get());
        ASSERT_NE(pNamed, nullptr) << "dynamic_cast across the library border failed";
        EXPECT_EQ(pNamed->Name(), "square");
        // Deleted while the plug-in, whose code the destructor is, is loaded.
    }

    // Thrown in the plug-in, caught here by the base class.
    bool bCaughtByBase = false;
    try
    {
        pfnThrow("thrown by the plug-in", 42);
    }
    catch (const CTestBaseError& e)
    {
        bCaughtByBase = true;
        EXPECT_STREQ(e.what(), "thrown by the plug-in");
        const auto* pDerived = dynamic_cast<const CTestDerivedError*>(&e);
        ASSERT_NE(pDerived, nullptr);
        EXPECT_EQ(pDerived->Code(), 42);
    }
    catch (...)
    {
        ADD_FAILURE() << "the exception did not match its base class";
    }
    EXPECT_TRUE(bCaughtByBase);

    // And the other way round: the plug-in looks into the program's objects
    // and catches the program's exceptions by their base class.
    std::string text;
    CLocalTriangle triangle;
    EXPECT_TRUE(pfnNameOf(&triangle, &text));
    EXPECT_EQ(text, "local triangle");
    CLocalUnnamed unnamed;
    EXPECT_FALSE(pfnNameOf(&unnamed, &text));
    text.clear();
    EXPECT_TRUE(pfnCatch(&ThrowFromProgram, &text));
    EXPECT_EQ(text, "thrown by the program");
    EXPECT_FALSE(pfnCatch(&ThrowNothing, &text));

    EXPECT_TRUE(lib.Close()) << lib.GetError();
    EXPECT_FALSE(lib.IsOpen());
}

TEST(LibraryTest, SharedStateIsOneAcrossThePluginBorder)
{
    CLibrary lib;
    ASSERT_TRUE(lib.Open(kPluginPath)) << lib.GetError();
    auto* pfnShared = lib.GetFunction<PFN_QmAbiSharedState>("QmAbiSharedState");
    ASSERT_NE(pfnShared, nullptr) << lib.GetError();

    const STestSharedState here = TestSharedStateHere();
    const STestSharedState inBase = BaseSharedState();
    const STestSharedState inPlugin = pfnShared();
    struct
    {
        const char* pszWhat;
        const void* STestSharedState::* pWhere;
    } const aCases[] = {{"singleton of an inline member function", &STestSharedState::pRegistry},
                        {"static member of a class template", &STestSharedState::pCounter},
                        {"local static of an inline function", &STestSharedState::pInlineStatic}};
    for (const auto& c : aCases)
    {
        EXPECT_EQ(inBase.*c.pWhere, here.*c.pWhere) << c.pszWhat << ": the library has its own copy";
        EXPECT_EQ(inPlugin.*c.pWhere, here.*c.pWhere) << c.pszWhat << ": the plug-in has its own copy";
    }
}

TEST(LibraryTest, OnlyAbsolutePathsAreLoaded)
{
    // "libc.so.6" would be found on the search path: a bare name must not be.
    for (const wchar_t* pszName : {L"libc.so.6", L"qmpl_abi_plugin.so", L"./qmpl_abi_plugin.so",
                                   L"abi/qmpl_abi_plugin.so", L"\\opt\\x.so", L""})
    {
        CLibrary lib;
        EXPECT_FALSE(lib.Open(pszName)) << ToUtf8(pszName);
        EXPECT_FALSE(lib.IsOpen());
        EXPECT_EQ(lib.GetError(),
                  "Cannot load the library " + QuotePath(pszName) +
                      ": the path is not absolute (libraries are loaded by absolute path only, "
                      "never searched for)");
    }
}

// A library of the system is opened by its file name as the loader finds it; a name with a
// folder in it is none, and a missing one is explained.
TEST(LibraryTest, SystemLibrariesAreOpenedByTheirFileNameAlone)
{
    CLibrary lib;
    ASSERT_TRUE(lib.OpenSystem("libm.so.6")) << lib.GetError();
    EXPECT_NE(lib.GetSymbol("cos"), nullptr) << lib.GetError();
    for (const char* pszName : {"/lib/x86_64-linux-gnu/libm.so.6", "./libm.so.6", "x/libm.so.6", ""})
    {
        EXPECT_FALSE(lib.OpenSystem(pszName)) << pszName;
        EXPECT_FALSE(lib.IsOpen()) << pszName;
        EXPECT_EQ(lib.GetError(), std::string("Cannot load the system library '") + pszName +
                                      "': a system library is named by its file name alone");
    }
    EXPECT_FALSE(lib.OpenSystem("libqm-no-such-library.so.9"));
    EXPECT_NE(lib.GetError().find("Cannot load the system library 'libqm-no-such-library.so.9': "),
              std::string::npos)
        << lib.GetError();
}

TEST(LibraryTest, LoadFailuresAreExplained)
{
    CLibrary lib;
    const std::wstring missing = L"/nonexistent/folder/none.so";
    EXPECT_FALSE(lib.Open(missing));
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_NE(lib.GetError().find("Cannot load the library '/nonexistent/folder/none.so': "),
              std::string::npos)
        << lib.GetError();
    EXPECT_NE(lib.GetError().find("No such file or directory"), std::string::npos) << lib.GetError();

    // A file that is not a library.
    std::string tmpl = ToOsPath(GetTempFolder()) + "/qmpl-lib-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::wstring folder = FromOsPath(tmpl);
    WriteFileAtomic(folder + L"/fake.so", "not a shared object");
    EXPECT_FALSE(lib.Open(folder + L"/fake.so"));
    EXPECT_NE(lib.GetError().find(QuotePath(folder + L"/fake.so")), std::string::npos) << lib.GetError();
    RemoveFolder(folder, true);

    // A NUL in the path is refused, not cut short.
    EXPECT_FALSE(lib.Open(std::wstring(L"/lib\0x.so", 9)));
    EXPECT_FALSE(lib.GetError().empty());
}

TEST(LibraryTest, MissingSymbolsAndClosedLibraries)
{
    CLibrary lib;
    EXPECT_EQ(lib.GetSymbol("QmAbiMakeShape"), nullptr);
    EXPECT_NE(lib.GetError().find("no library is open"), std::string::npos) << lib.GetError();

    ASSERT_TRUE(lib.Open(kPluginPath)) << lib.GetError();
    EXPECT_EQ(lib.GetSymbol("QmAbiNoSuchEntry"), nullptr);
    EXPECT_NE(lib.GetError().find("'QmAbiNoSuchEntry'"), std::string::npos) << lib.GetError();
    EXPECT_NE(lib.GetError().find(QuotePath(kPluginPath)), std::string::npos) << lib.GetError();
    EXPECT_TRUE(lib.IsOpen()); // a missing symbol does not close the library
    EXPECT_NE(lib.GetSymbol("QmAbiMakeShape"), nullptr);
    EXPECT_TRUE(lib.GetError().empty());

    // Moving hands the library over; the moved-from object holds nothing.
    CLibrary other(std::move(lib));
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_TRUE(other.IsOpen());
    EXPECT_NE(other.GetSymbol("QmAbiThrow"), nullptr);
    EXPECT_TRUE(other.Close());
    EXPECT_TRUE(other.Close()); // closing twice is harmless
    EXPECT_EQ(other.GetSymbol("QmAbiThrow"), nullptr);
}

TEST(LibraryTest, DetachKeepsTheLibraryLoaded)
{
    // A detached library stays for the life of the process, so this runs in a
    // child process to leave this one as it was.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        int nResult = 0;
        {
            CLibrary lib;
            if (!lib.Open(kPluginPath))
                _exit(10);
            if (lib.Close() && IsPluginLoaded())
                nResult |= 1; // a closed library should have been unloaded
        }
        {
            CLibrary lib;
            if (!lib.Open(kPluginPath))
                _exit(11);
            lib.Detach();
            if (!lib.IsDetached() || !lib.GetSymbol("QmAbiThrow"))
                nResult |= 2;
        }
        if (!IsPluginLoaded())
            nResult |= 4; // the destructor unloaded a detached library
        _exit(nResult);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "1: not unloaded on Close, 2: detached object unusable, 4: "
                                          "detached library unloaded, 1x: open failed";
}
