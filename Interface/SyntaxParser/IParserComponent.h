#pragma once
// The parser component, found in the application's component storage under
// "IParserComponent": the way into the syntax-parser library. It hands out the
// library's shared services and carries the signals through which plug-ins
// take part in navigation and completion.

#include "Interface/SDK/Component.h"
#include "Interface/SDK/IDocManager.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class ICommand;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class CDefRegions;
class IACItemFactory;
class IBaseParserConstructor;
class ICodeStructure;
class IObjectInterpreter;
class IRegionsFontManager;
class ISemanticCodeFormater;
class ISynRegion;
class ISynxDocumentManager;

// A text position that completion and the plug-ins share.
using CIterator = QM::Base::CTextPoint;

// One candidate definition of a name.
struct SSymbolData
{
    std::wstring name;
    // The owners' names joined by "::" down to the member ("Outer::Inner::name").
    std::wstring qualifiedName;
    std::wstring file;
    // The declaration's position words as the code structure stores them.
    std::int32_t aPosition[4] = {0, 0, 0, 0};
    // The kind, a default region ("PHP:Class Name").
    ISynRegion* pKind = nullptr;
};
using SSymbolRef = SSymbolData;

// Preparsed libraries: the code models of PHP frameworks that ship as XML descriptions. A
// framework plug-in registers each library's file by name, then switches the library on and off;
// a library switched on stands below "__PREPARSED__" of the code model's PHP tree.
class IPreparseManager
{
public:
    // Kept free for a later operation; does nothing.
    virtual void Reserved(const std::wstring& sFirst, const std::wstring& sSecond) = 0;
    // Registers (or moves) the library's file; nothing is read yet.
    virtual void AddLibrary(const std::wstring& sName, const std::wstring& sPath) = 0;
    // Puts the library into the code model, reading its file when no read of it has succeeded
    // yet; a name never registered changes nothing.
    virtual void AttachLibrary(const std::wstring& sName) = 0;
    // Takes the library out of the code model; what was read stays for the next attach.
    virtual void DetachLibrary(const std::wstring& sName) = 0;

protected:
    // The parser component owns the one manager.
    virtual ~IPreparseManager() = default;
};

class IParserComponent : public QM::SDK::IComponent1<QM::SDK::IApplication>
{
public:
    // After the region colours were updated; every parser document repaints.
    boost::signals2::signal<void()> sigColorsChanged;
    // The word under the caret; a handler that navigated itself answers 1.
    boost::signals2::signal<int(const std::wstring&), QM::SDK::Detail::MaxResult> sigGoToDefinition;
    // Plug-ins append candidate definitions of the word.
    boost::signals2::signal<void(const std::wstring&, std::vector<SSymbolData>&)> sigCollectSymbols;
    // A framework plug-in that opened the counterpart file answers 1.
    boost::signals2::signal<int(), QM::SDK::Detail::MaxResult> sigGoToCorrespondingFile;
    // A handler that knows the class of $this writes its name.
    boost::signals2::signal<void(std::wstring&)> sigResolveThisClass;
    // 1 when the position lies in code of the language ("PHP").
    boost::signals2::signal<int(const std::wstring&, const CIterator&), QM::SDK::Detail::MaxResult>
        sigIsInContext;

    int m_nValid = 10;

    ~IParserComponent() override { m_nValid = 100; }

    // Null before InitComponent.
    virtual IACItemFactory* GetACItemFactory() = 0;
    virtual ICodeStructure* GetCodeStructure() = 0;
    virtual void GoToSymbol(const std::wstring& sName, ISynRegion* pKind) = 0;
    virtual ISynxDocumentManager* GetSynxDocManager() = 0;
    virtual CDefRegions* GetDefRegions() = 0;
    // Null before InitComponent.
    virtual IRegionsFontManager* GetRegionsFontManager() = 0;
    virtual IBaseParserConstructor* GetBaseParserConstructor() = 0;
    virtual IObjectInterpreter* GetInterpreter() = 0;
    // A new command; the caller owns it.
    virtual QM::SDK::ICommand* CreateGoToCorrespondingFileCmd() = 0;
    virtual ISemanticCodeFormater* GetSemanticCodeFormater() = 0;
    virtual IPreparseManager* GetPreparseManager() = 0;
    // The region kinds of GetDefRegions with a share in them: for a thread that may still read
    // them after the component has gone (a check let go at the program's end keeps them so).
    // Null where the component keeps its regions to itself. (Last: what was built against the
    // operations above keeps their places.)
    virtual std::shared_ptr<CDefRegions> ShareDefRegions() { return nullptr; }
};

} // namespace QM::SyntaxParser
