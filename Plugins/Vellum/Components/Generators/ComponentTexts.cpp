#include "Plugins/Vellum/Components/Generators/ComponentTexts.h"

#include "Lib/pluginkit/ConfigRewriter.h"
#include "Lib/xml/XmlEscape.h"

#include <cwctype>
#include <initializer_list>
#include <utility>

namespace Vellum::Texts
{

namespace
{

// The named fields of a text and what each stands for.
struct SFields
{
    std::wstring sName;   // {NAME}: the name, a PHP identifier
    std::wstring sHeader; // {HEADER}: the header comment
    std::wstring sQName;  // {QNAME}: the name inside a single-quoted literal
    std::wstring sLName;  // {LNAME}: the name in lower case
    std::wstring sQLName; // {QLNAME}: the lower-case name inside a single-quoted literal
};

SFields Fields(const std::wstring& sName, const std::wstring& sHeader)
{
    return {sName, sHeader, PhpLiteral(sName), LowerName(sName), PhpLiteral(LowerName(sName))};
}

// The text with its named fields filled in one pass, so that a value holding a field's name is
// written as it stands.
std::wstring Fill(std::wstring_view sText, const SFields& f)
{
    static const std::pair<std::wstring_view, std::wstring SFields::*> kFields[] = {
        {L"{NAME}", &SFields::sName},   {L"{HEADER}", &SFields::sHeader}, {L"{QNAME}", &SFields::sQName},
        {L"{LNAME}", &SFields::sLName}, {L"{QLNAME}", &SFields::sQLName}};
    std::wstring sOut;
    sOut.reserve(sText.size() + 512);
    for (std::size_t n = 0; n < sText.size();)
    {
        bool bField = false;
        if (sText[n] == L'{')
            for (const auto& [sKey, pValue] : kFields)
                if (sText.substr(n, sKey.size()) == sKey)
                {
                    sOut += f.*pValue;
                    n += sKey.size();
                    bField = true;
                    break;
                }
        if (!bField)
            sOut += sText[n++];
    }
    return sOut;
}

bool IsXmlCharacter(wchar_t c)
{
    const auto u = std::uint32_t(c);
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
           (u >= 0x10000 && u <= 0x10FFFF);
}

// ---- component entry scripts ----

constexpr std::wstring_view kEntryLegacy =
    L"<?php\n{HEADER}require_once(JPATH_COMPONENT.DS.'controller.php');\n"
    L"if($controller = JRequest::getWord('controller'))\n"
    L"{\n"
    L"\t$path = JPATH_COMPONENT.DS.'controllers'.DS.$controller.'.php';\n"
    L"\tif (file_exists($path))\n"
    L"\t{\n"
    L"\t\trequire_once $path;\n"
    L"\t}\n"
    L"\telse\n"
    L"\t{\n"
    L"\t\t$controller = '';\n"
    L"\t}\n"
    L"}\n"
    L"$classname\t= '{QNAME}Controller'.$controller;\n"
    L"$controller = new $classname();\n"
    L"$controller->execute( JRequest::getVar('task', null, 'default', 'cmd') );\n"
    L"$controller->redirect();\n"
    L"\n\n?>";

constexpr std::wstring_view kEntryClassic =
    L"<?php\n{HEADER}jimport('vellum.application.component.controller');\n\n"
    L"// Create the controller\n"
    L"$controller = JController::getInstance('{QNAME}');\n\n"
    L"// Perform the Request task\n"
    L"$controller->execute(JRequest::getCmd('task'));\n\n"
    L"// Redirect if set by the controller\n"
    L"$controller->redirect();\n"
    L"\n\n?>";

constexpr std::wstring_view kEntry3 =
    L"<?php\n{HEADER}jimport('vellum.application.component.controller');\n\n"
    L"// Create the controller\n"
    L"$controller = JControllerLegacy::getInstance('{QNAME}');\n\n"
    L"// Perform the Request task\n"
    L"$input = DAvozadu::getApplication()->input;\n"
    L"$controller->execute($input->getCmd('task'));\n\n"
    L"// Redirect if set by the controller\n"
    L"$controller->redirect();\n"
    L"\n\n?>";

// ---- controllers ----

constexpr std::wstring_view kControllerOld =
    L"<?php\n{HEADER}jimport('vellum.application.component.controller');\n\n"
    L"class {NAME}Controller extends JController\n"
    L"{\n"
    L"\tfunction display()\n"
    L"\t{\n"
    L"\t\tparent::display();\n"
    L"\t}\n"
    L"}\n\n"
    L"?>";

constexpr std::wstring_view kController3 =
    L"<?php\n{HEADER}jimport('vellum.application.component.controller');\n\n"
    L"class {NAME}Controller extends JControllerLegacy\n"
    L"{\n\n"
    L"}\n\n"
    L"?>";

// ---- models ----

constexpr std::wstring_view kModelLegacy = L"<?php\n{HEADER}\njimport('vellum.application.component.model');\n"
                                           L"class {NAME}Model{NAME} extends JModel\n"
                                           L"{\n"
                                           L"\t\t\n"
                                           L"}\n"
                                           L"\n\n?>";

constexpr std::wstring_view kModelClassic = L"<?php\n{HEADER}\njimport('vellum.application.component.modelitem');\n"
                                            L"class {NAME}Model{NAME} extends JModelItem\n"
                                            L"{\n"
                                            L"\t\t\n"
                                            L"}\n"
                                            L"\n\n?>";

constexpr std::wstring_view kModel3Site = L"<?php\n{HEADER}\njimport('vellum.application.component.modelitem');\n"
                                          L"class {NAME}Model{NAME} extends JModelItemLegacy\n"
                                          L"{\n"
                                          L"\tprotected $msg;\n\n"
                                          L"\tpublic function getMsg()\n"
                                          L"\t{\n"
                                          L"\t\tif (!isset($this->msg))\n"
                                          L"\t\t{\n"
                                          L"\t\t\t$this->msg = '{QNAME}';\n"
                                          L"\t\t}\n"
                                          L"\t\treturn $this->msg;\n"
                                          L"\t}\n\n"
                                          L"}\n"
                                          L"\n\n?>";

constexpr std::wstring_view kModel3Admin = L"<?php\n{HEADER}\njimport('vellum.application.component.modellist');\n"
                                           L"class {NAME}Model{NAME} extends JModelList\n"
                                           L"{\n"
                                           L"\t\n"
                                           L"}\n"
                                           L"\n\n?>";

// ---- views ----

constexpr std::wstring_view kViewOld = L"<?php\n{HEADER}\njimport( 'vellum.application.component.view');\n"
                                       L"class {NAME}View{NAME} extends JView\n"
                                       L"{\n"
                                       L"\tfunction display ($tpl = null)\n"
                                       L"\t{\n"
                                       L"\t\tparent::display($tpl);\n"
                                       L"\t}\n"
                                       L"}\n"
                                       L"\n\n?>";

constexpr std::wstring_view kView3Head = L"<?php\n{HEADER}\njimport( 'vellum.application.component.view');\n"
                                         L"class {NAME}View{NAME} extends JViewLegacy\n"
                                         L"{\n"
                                         L"\tfunction display ($tpl = null)\n"
                                         L"\t{\n"
                                         L"\t\t// Assign data to the view\n"
                                         L"\t\t$this->msg = $this->get('Msg');\n"
                                         L"\t\t// Check for errors.\n"
                                         L"\t\tif (count($errors = $this->get('Errors')))\n"
                                         L"\t\t{\n"
                                         L"\t\t\tJLog::add(implode('<br />', $errors), JLog::WARNING, 'jerror');\n"
                                         L"\t\t\treturn false;\n"
                                         L"\t\t}\n\n";
constexpr std::wstring_view kView3ToolbarCall = L"\t\t$this->addToolBar()\n\n;";
constexpr std::wstring_view kView3Display = L"\t\t// Display the view\n"
                                            L"\t\tparent::display($tpl);\n"
                                            L"\t}\n\n";
constexpr std::wstring_view kView3Toolbar = L"\tprotected function addToolBar()\n"
                                            L"\t{\n"
                                            L"\t\tJToolBarHelper::title(JText::_('COM_{QNAME}_TOOLBAR'));\n"
                                            L"\t}\n\n";
constexpr std::wstring_view kView3Tail = L"}\n"
                                         L"\n\n?>";

constexpr std::wstring_view kLayout = L"<?php\n{HEADER}\n?>\n";

// ---- manifests ----

constexpr std::wstring_view kXmlDeclaration = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// The information block every manifest has after its root's start.
std::wstring InformationBlock(const SManifestValues& v)
{
    return L"\t<name>" + XmlText(v.sName) + L"</name>\n" + L"\t<author>" + XmlText(v.sAuthor) + L"</author>\n" +
           L"\t<creationDate>" + XmlText(v.sDate) + L"</creationDate>\n" + L"\t<copyright>" + XmlText(v.sCopyright) +
           L"</copyright>\n" + L"\t<license>" + XmlText(v.sLicense) + L"</license>\n" + L"\t<authorEmail>" +
           XmlText(v.sAuthorMail) + L"</authorEmail>\n" + L"\t<authorUrl>" + XmlText(v.sAuthorUrl) +
           L"</authorUrl>\n" + L"\t<version>1.0</version>\n" + L"\t<description>" + XmlText(v.sDescription) +
           L"</description>\n";
}

std::wstring LegacyComponentManifest(const SManifestValues& v, const SComponentParts& parts)
{
    const SFields f = Fields(XmlText(v.sName), {});
    std::wstring s = std::wstring(kXmlDeclaration) + L"<install type=\"component\" version=\"" +
                     XmlAttribute(v.sRelease) + L"\">\n" + InformationBlock(v);
    const std::wstring_view kViews = L"<filename>views/index.html</filename>\n"
                                     L"{TAB}<filename>views/{LNAME}/index.html</filename>\n"
                                     L"{TAB}<filename>views/{LNAME}/view.html.php</filename>\n"
                                     L"{TAB}<filename>views/{LNAME}/tmpl/index.html</filename>\n"
                                     L"{TAB}<filename>views/{LNAME}/tmpl/default.php</filename>\n";
    const auto views = [&](const wchar_t* pszTabs)
    {
        std::wstring sViews = std::wstring(pszTabs) + Fill(kViews, f);
        for (std::size_t n; (n = sViews.find(L"{TAB}")) != std::wstring::npos;)
            sViews.replace(n, 5, pszTabs);
        return sViews;
    };
    s += L"\t<files folder=\"site\">\n" + Fill(L"\t\t<filename>{LNAME}.php</filename>\n", f) +
         L"\t\t<filename>controller.php</filename>\n\t\t<filename>index.html</filename>\n" + views(L"\t\t");
    if (parts.bSiteModel)
        s += Fill(L"\t\t<filename>models/index.html</filename>\n\t\t<filename>models/{LNAME}.php</filename>\n", f);
    s += L"\t</files>\n";
    if (parts.bAdmin)
    {
        s += Fill(L"\t<administration>\n\t\t<menu>{NAME}</menu>\n\t\t<files folder=\"admin\">\n"
                  L"\t\t\t<filename>admin.{LNAME}.php</filename>\n",
                  f) +
             L"\t\t\t<filename>controller.php</filename>\n\t\t\t<filename>index.html</filename>\n" + views(L"\t\t\t");
        if (parts.bAdminModel)
            s += Fill(L"\t\t\t<filename>models/index.html</filename>\n\t\t\t<filename>models/{LNAME}.php</filename>\n",
                      f);
        s += L"\t\t</files>\n\t</administration>\n";
    }
    return s + L"</install>";
}

std::wstring NewerComponentManifest(const SManifestValues& v, const SComponentParts& parts, bool bLanguage)
{
    const SFields f = Fields(XmlText(v.sName), {});
    std::wstring s = std::wstring(kXmlDeclaration) + L"<extension type=\"component\" version=\"" +
                     XmlAttribute(v.sRelease) + L"\" method=\"upgrade\" >\n" + InformationBlock(v);
    s += L"\t<files folder=\"site\">\n" + Fill(L"\t\t<filename>{LNAME}.php</filename>\n", f) +
         L"\t\t<filename>controller.php</filename>\n\t\t<filename>index.html</filename>\n\t\t<folder>views</folder>\n";
    if (bLanguage)
        s += L"\t\t<folder>language</folder>\n";
    if (parts.bSiteModel)
        s += L"\t\t<folder>models</folder>\n";
    s += L"\t</files>\n";
    if (parts.bAdmin)
    {
        s += Fill(L"\t<administration>\n\t\t<menu>{NAME}</menu>\n\t\t<files folder=\"admin\">\n"
                  L"\t\t\t<filename>{LNAME}.php</filename>\n",
                  f) +
             L"\t\t\t<filename>controller.php</filename>\n\t\t\t<filename>index.html</filename>\n"
             L"\t\t\t<folder>views</folder>\n";
        if (bLanguage)
            s += L"\t\t\t<folder>language</folder>\n";
        if (parts.bAdminModel)
            s += L"\t\t\t<folder>models</folder>\n";
        s += L"\t\t</files>\n\t</administration>\n";
    }
    return s + L"</extension>";
}

} // namespace

std::wstring LowerName(std::wstring s)
{
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(wint_t(c)));
    return s;
}

ERoad RoadOf(std::wstring_view sRelease)
{
    if (sRelease.substr(0, 2) == L"3.")
        return ERoad::Release3;
    return IsLegacyRelease(sRelease) ? ERoad::Legacy : ERoad::Classic;
}

bool IsLegacyRelease(std::wstring_view sRelease)
{
    return sRelease.substr(0, 3) == L"1.5";
}

std::wstring PhpComment(std::wstring_view sValue)
{
    std::wstring s;
    s.reserve(sValue.size());
    for (std::size_t n = 0; n < sValue.size(); ++n)
    {
        s += sValue[n];
        if (sValue[n] == L'*' && n + 1 < sValue.size() && sValue[n + 1] == L'/')
            s += L' ';
    }
    return s;
}

std::wstring PhpLiteral(std::wstring_view sValue)
{
    return QM::PluginKit::EscapeConfigValue(sValue, QM::PluginKit::EConfigEscape::PhpSingleQuoted);
}

std::wstring XmlText(std::wstring_view sValue)
{
    std::wstring sCarried;
    sCarried.reserve(sValue.size());
    for (const wchar_t c : sValue)
        if (IsXmlCharacter(c))
            sCarried += c;
    std::wstring s = QM::XML::EscapeXml(sCarried);
    // A reader turns a carriage return of the text into a line feed; a reference it keeps.
    for (std::size_t n; (n = s.find(L'\r')) != std::wstring::npos;)
        s.replace(n, 1, L"&#13;");
    return s;
}

std::wstring XmlAttribute(std::wstring_view sValue)
{
    return QM::XML::EscapeXmlAttribute(sValue);
}

std::wstring MonthName(int nMonth)
{
    static const wchar_t* const kMonths[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                             L"July",    L"August",   L"September", L"October", L"November", L"December"};
    return nMonth >= 1 && nMonth <= 12 ? kMonths[nMonth - 1] : L"";
}

std::wstring CreationDate(std::time_t nWhen)
{
    std::tm tm{};
    gmtime_r(&nWhen, &tm);
    return MonthName(tm.tm_mon + 1) + L" " + std::to_wstring(tm.tm_year + 1900);
}

std::wstring HeaderComment(const SHeaderValues& v)
{
    return L"/**\n* @package " + PhpComment(v.sPackage) + L"\n* @author " + PhpComment(v.sAuthor) + L"\n* @website " +
           PhpComment(v.sAuthorUrl) + L"\n* @email " + PhpComment(v.sAuthorMail) + L"\n* @copyright " +
           PhpComment(v.sCopyright) + L"\n* @license " + PhpComment(v.sLicense) +
           L"\n**/\n\n// no direct access\ndefined('_JEXEC') or die('Restricted access');\n\n";
}

std::string_view IndexGuardText()
{
    return "<html><body bgcolor=\"#FFFFFF\"></body></html>";
}

std::wstring ComponentEntryScript(ERoad road, const std::wstring& sName, const std::wstring& sHeader)
{
    const std::wstring_view sText = road == ERoad::Legacy ? kEntryLegacy : road == ERoad::Classic ? kEntryClassic : kEntry3;
    return Fill(sText, Fields(sName, sHeader));
}

std::wstring ComponentController(ERoad road, const std::wstring& sName, const std::wstring& sHeader)
{
    return Fill(road == ERoad::Release3 ? kController3 : kControllerOld, Fields(sName, sHeader));
}

std::wstring ComponentModel(ERoad road, bool bAdmin, const std::wstring& sName, const std::wstring& sHeader)
{
    const std::wstring_view sText = road == ERoad::Legacy    ? kModelLegacy
                                    : road == ERoad::Classic ? kModelClassic
                                    : bAdmin                 ? kModel3Admin
                                                             : kModel3Site;
    return Fill(sText, Fields(sName, sHeader));
}

std::wstring ComponentView(ERoad road, bool bAdmin, const std::wstring& sName, const std::wstring& sHeader)
{
    const SFields f = Fields(sName, sHeader);
    if (road != ERoad::Release3)
        return Fill(kViewOld, f);
    std::wstring s = Fill(kView3Head, f);
    if (bAdmin)
        s += kView3ToolbarCall;
    s += kView3Display;
    if (bAdmin)
        s += Fill(kView3Toolbar, f);
    return s + std::wstring(kView3Tail);
}

std::wstring ComponentLayout(const std::wstring& sHeader)
{
    return Fill(kLayout, Fields({}, sHeader));
}

std::wstring ComponentManifest(ERoad road, const SManifestValues& values, const SComponentParts& parts)
{
    if (road == ERoad::Legacy)
        return LegacyComponentManifest(values, parts);
    return NewerComponentManifest(values, parts, road == ERoad::Release3);
}

std::wstring ModuleScript(const std::wstring& sName, const std::wstring& sHeader, bool bHelper)
{
    return Fill(std::wstring(L"<?php\n{HEADER}") +
                    (bHelper ? L"require_once(dirname(__FILE__).DS.'helper.php');\n" : L"") +
                    L"\nrequire(JModuleHelper::getLayoutPath('mod_{QLNAME}'));\n\n\n?>",
                Fields(sName, sHeader));
}

std::wstring ModuleHelper(const std::wstring& sName, const std::wstring& sHeader)
{
    return Fill(L"<?php\n{HEADER}class mod{NAME}Helper\n{\n\n}\n\n?>", Fields(sName, sHeader));
}

std::wstring ModuleLayout(const std::wstring& sHeader)
{
    return Fill(L"<?php\n{HEADER}\n\n?>\n", Fields({}, sHeader));
}

std::wstring ModuleManifest(const SManifestValues& v, bool bHelper, bool bLayout)
{
    const bool bLegacy = IsLegacyRelease(v.sRelease);
    const SFields f = Fields(XmlText(v.sName), {});
    std::wstring s = std::wstring(kXmlDeclaration);
    if (bLegacy)
        s += L"<install type=\"module\" version=\"" + XmlAttribute(v.sRelease) + L"\">\n";
    else
        s += L"<extension type=\"module\" version=\"" + XmlAttribute(v.sRelease) +
             L"\" client=\"site\" method=\"upgrade\">\n";
    s += InformationBlock(v) + L"\t<files>\n" +
         Fill(L"\t\t<filename module=\"mod_{LNAME}\">mod_{LNAME}.php</filename>\n", f) +
         L"\t\t<filename>index.html</filename>\n";
    if (bHelper)
        s += L"\t\t<filename>helper.php</filename>\n";
    if (bLayout)
        s += bLegacy ? L"\t\t<filename>tmpl/index.html</filename>\n\t\t<filename>tmpl/default.php</filename>\n"
                     : L"\t\t<folder>tmpl</folder>\n";
    s += L"\t</files>\n";
    return s + (bLegacy ? L"</install>" : L"</extension>");
}

} // namespace Vellum::Texts
