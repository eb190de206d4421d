#pragma once
// The built-in PHP definitions of "php_ac.xml" (the classes of the language and its extensions
// with their bases, properties, methods and constants; the global functions with their
// parameters and texts; the global constants; the predefined variables with their array keys)
// as members below "__GLOBAL__" of the code structure's PHP tree, where completion and function
// help find them beside the user's own. Class names and global constants, and the keys of the
// predefined arrays, go to the name registry too.
//
// Only the order of start and end tags counts, never the depth. A class's members are written
// when the class ends: its properties, then its methods, then its constants. Every member has one
// location, in the file "GLOBAL" at 0, 0, 0, 0. Nothing is merged: a definition given twice is
// two nodes.

#include "Interface/SyntaxParser/SynxStructures.h"
#include "Lib/PhpMember/CodeStructureTree.h"
#include "Lib/xml/XmlSaxParser.h"

#include <string>
#include <utility>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CDefRegions;
class CPhpNameRegistry;

class CPhpACXMLReader : public QM::XML::IXmlElementHandler
{
public:
    struct SParam
    {
        std::wstring sName;
        std::wstring sType;
        std::wstring sDescription;
    };
    struct SFunction
    {
        std::wstring sName;
        std::wstring sDescription;
        std::wstring sDefinition;
        std::wstring sVersion;
        std::wstring sReturnType;
        std::wstring sReturnText;
        std::vector<SParam> aParams;
        // A class's method declared static.
        bool bStatic = false;
    };

    // CAccessViolation when the tree or the regions are not alive.
    CPhpACXMLReader(CCodeStructureTree<CPhpMember>* pTree, CDefRegions* pRegions, CPhpNameRegistry* pRegistry);
    CPhpACXMLReader(const CPhpACXMLReader&) = delete;
    CPhpACXMLReader& operator=(const CPhpACXMLReader&) = delete;

    // Reads the table of the application's Data folder once, then raises the tree's appended
    // notification with the nodes appended since its list was last emptied, and empties it. A
    // missing or broken file is shown once; the members read before the fault stay, and the
    // notification is not raised.
    void Load(QM::SDK::IApplication* pApplication);
    // The same from a file of that path; false when it failed (and was shown).
    bool LoadFile(const std::wstring& sPath);

    // The details of a function or method: its return type, its parameters ("type name") and
    // the description with its Definition, Version, Description, Parameters and Return parts.
    static SPhpMemberInfo BuildFunctionInfo(const SFunction& function);

    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement& element) override;
    // The code structure owns the reader.
    void Release() override {}

private:
    using CNode = CCodeStructureTree<CPhpMember>::node;

    CNode* Global() const;
    void EndClass();

    CCodeStructureTree<CPhpMember>* m_pTree;
    CDefRegions* m_pRegions;
    CPhpNameRegistry* m_pRegistry;
    std::wstring m_sClass;
    SFunction m_function;
    std::vector<SFunction> m_aMethods;
    std::vector<std::pair<std::wstring, std::wstring>> m_aProperties;
    std::vector<std::wstring> m_aBases;
    std::vector<std::wstring> m_aConstants;
    std::wstring m_sVariable;
    std::vector<std::wstring> m_aItems;
};

} // namespace QM::SyntaxParser
