#pragma once
// The built-in JavaScript definitions, the browser's ("js_dom_ac.xml") then the server's
// ("nodejs_ac.xml"), as members below "__GLOBAL__" of the code structure's JavaScript tree:
// classes with their methods and properties, the class's element type (`nodeelement`) and bases
// (`parent`), global variables and functions. Each member is written as its start tag is read;
// members go to the class the last `class` of the same file started, and those before a file's
// first `class` have none and are dropped.

#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/xml/XmlSaxParser.h"

#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;

class CJSDomACXmlReader : public QM::XML::IXmlElementHandler
{
public:
    // The tree's "__GLOBAL__" node (made by the code structure) is found here.
    CJSDomACXmlReader(CCodeStructureTree<CPhpMember>* pTree, CDefRegions* pRegions);
    CJSDomACXmlReader(const CJSDomACXmlReader&) = delete;
    CJSDomACXmlReader& operator=(const CJSDomACXmlReader&) = delete;

    // Reads both tables of the application's Data folder, the browser's first. Any fault is
    // shown once, with the XML error's text, and ends the load: a broken browser table leaves
    // the server's unread; what was read before stays.
    void Load(QM::SDK::IApplication* pApplication);
    // The same from files of those paths; false when one failed (and was shown).
    bool LoadFiles(const std::wstring& sBrowser, const std::wstring& sServer);

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement&) override {}
    // Its owner deletes the reader.
    void Release() override {}

    // The parameter texts of a definition such as "f(a: string, b?: (x: number) => void): T",
    // which function help shows one by one: ["a: string", "b?: (x: number) => void"]. Empty
    // without a parameter list.
    static std::vector<std::wstring> ParametersOf(const std::wstring& sDefinition);

private:
    using CNode = CCodeStructureTree<CPhpMember>::node;

    static std::wstring Description(const QM::XML::SXmlElement& element);

    CCodeStructureTree<CPhpMember>* m_pTree;
    CDefRegions* m_pRegions;
    CNode* m_pGlobal = nullptr;
    CNode* m_pClass = nullptr;
};

} // namespace QM::SyntaxParser
