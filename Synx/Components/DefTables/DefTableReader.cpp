#include "Synx/Components/DefTables/DefTableReader.h"

#include "Interface/Base/Exception.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/xml/XmlParser.h"
#include "Logger/Logger.h"
#include "Win/Gui/MessageBox.h"

namespace QM::SyntaxParser
{

void ShowTableError(const std::wstring& sMessage)
{
    QM::Log::CMessageWriter(__FILE__, __LINE__, L"A definition table could not be read: " + sMessage);
    Win::MessageBox(nullptr, sMessage, {}, Win::MB_OK);
}

std::wstring TablePath(QM::SDK::IApplication* pApplication, const std::wstring& sName)
{
    return pApplication->GetProgramFolder() + L"Data/" + sName;
}

bool ReadTableFile(const std::wstring& sPath, QM::XML::IXmlElementHandler* pHandler, const TableErrorReport& fnReport)
{
    try
    {
        QM::XML::CXmlSaxParser::Parse(sPath, false, pHandler);
        return true;
    }
    catch (const QM::Base::CWorkError& e)
    {
        // An XML error is a work error too; its text names the file.
        if (fnReport)
            fnReport(e.GetMessage());
        return false;
    }
}

bool ReadTable(QM::SDK::IApplication* pApplication, const std::wstring& sName, QM::XML::IXmlElementHandler* pHandler,
               const TableErrorReport& fnReport)
{
    return ReadTableFile(TablePath(pApplication, sName), pHandler, fnReport);
}

CCodeStructureTree<CPhpMember>::node* AppendBuiltIn(CCodeStructureTree<CPhpMember>& tree,
                                                    CCodeStructureTree<CPhpMember>::node* pParent,
                                                    const std::wstring& sName, const ISynRegion* pRegion,
                                                    const SPhpMemberInfo& info)
{
    static const CSharedPath s_file(L"GLOBAL");
    CPhpMember member(sName, pRegion);
    member.m_aLocations.push_back(SMemberLocation{s_file, 0, 0, 0, 0});
    member.m_Info = info;
    return tree.AppendChild(pParent, std::move(member));
}

bool ReadNodeLists(const std::wstring& sPath, const std::vector<NodeListQuery>& aQueries)
{
    try
    {
        QM::XML::CXmlParser parser;
        parser.LoadFile(sPath);
        for (const auto& [sXPath, pList] : aQueries)
            parser.GetNodeStrings(*pList, sXPath, true);
        return true;
    }
    catch (const std::exception&)
    {
        // A list table that cannot be read leaves its lists as they are; the completion then
        // offers what the code holds, and nothing is shown.
        return false;
    }
}

CElementTableReader::CElementTableReader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory,
                                         CDefRegions* pRegions)
    : m_pApplication(pApplication), m_pFactory(pFactory), m_pRegions(pRegions)
{
}

QM::XML::IXmlElementHandler* CElementTableReader::OnElementStart(const QM::XML::SXmlElement& element)
{
    OnStart(element);
    return this;
}

void CElementTableReader::OnElementEnd(const QM::XML::SXmlElement& element)
{
    OnEnd(element);
}

bool CElementTableReader::Read(const std::wstring& sName, const TableErrorReport& fnReport)
{
    return ReadTable(m_pApplication, sName, this, fnReport);
}

CNameListReader::CNameListReader(QM::SDK::IApplication* pApplication, IACItemFactory* pFactory, CDefRegions* pRegions,
                                 const std::wstring& sTable, std::wstring sElement)
    : CElementTableReader(pApplication, pFactory, pRegions), m_sElement(std::move(sElement))
{
    Read(sTable, ShowTableError);
}

void CNameListReader::OnStart(const QM::XML::SXmlElement& element)
{
    if (element.m_sName == m_sElement)
        m_aNames.push_back(element.GetAttribute(L"name"));
}

void CNameListReader::AppendEntries(CACItemList& aItems, TItemMaker fnMake, ISynRegion* pRegion) const
{
    for (const std::wstring& sName : m_aNames)
        aItems.push_back((m_pFactory->*fnMake)(pRegion, sName));
}

} // namespace QM::SyntaxParser
