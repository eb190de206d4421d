#pragma once
// Reads one preparsed-library file into a code-structure tree of its own, in one forward pass
// of the event reader. The file describes a PHP library's code model:
//
//   class, interface, function (name)      a member below the innermost open one of the three
//                                          (a function in a class is its method); it stays the
//                                          current member until its end tag
//   parent (name)                          a class or interface the current member extends
//   const (name)                           a constant below the current member
//   var (name, type, visibility, static)   a variable or property below the current member
//   info (descr, return, visibility, static)  the current member's description, return type
//                                          and modifiers
//   param (name)                           a parameter of the current member
//
// Outside every class, interface and function the current member is the tree's "root", whose
// own details go nowhere (only its children are put into the code model). Names match exactly
// (an element "Class" is passed over, its children are not); every other element is passed
// over. A member named like one already below the same parent, with the same region, is that
// member: what follows adds to it.

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/xml/XmlSaxParser.h"

#include <string>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;

class CPreparsedDataLoader : public QM::XML::IXmlElementHandler
{
public:
    using CTree = CCodeStructureTree<CPhpMember>;

    // Reads the file into the tree at once; the regions are the application's parser
    // component's. A file that cannot be read, or stops being well-formed, leaves the tree with
    // what was read before the fault, and the fault in GetError.
    CPreparsedDataLoader(const std::wstring& sPath, QM::SDK::IApplication* pApplication, CTree* pTree);
    CPreparsedDataLoader(const CPreparsedDataLoader&) = delete;
    CPreparsedDataLoader& operator=(const CPreparsedDataLoader&) = delete;

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement& element) override;
    // The loader lives on its caller's stack.
    void Release() override {}

    // Whether the whole file was read.
    bool Succeeded() const { return m_sError.empty(); }
    // The reader's description of the fault (it names the file); empty after a whole read.
    const std::wstring& GetError() const { return m_sError; }

private:
    void Read(const std::wstring& sPath);
    // A new member of the region below the current one, made as a parse makes it.
    CTree::node* Add(const std::wstring& sName, const ISynRegion* pRegion, const SPhpMemberInfo& info = {});
    // Changes the current member's details.
    template <class F> void ChangeCurrent(F&& fnChange);

    CTree* m_pTree;
    CTree::node* m_pCurrent;
    CDefRegions* m_pRegions;
    std::wstring m_sError;
};

} // namespace QM::SyntaxParser
