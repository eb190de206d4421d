#pragma once
// The texts of the files the component and module generators write: entry scripts, controllers,
// models, views, layouts, the module script and helper, and the XML install manifests, one
// function per file and release road.
//
// What the wizard collected reaches a text only through the writer of the place it lands in: a
// PHP comment (no value can end it), a PHP single-quoted literal, XML text or an XML attribute.
// Names (class, file and folder names) are PHP identifiers the wizard checked before.

#include <ctime>
#include <string>
#include <string_view>

namespace Vellum::Texts
{

// The generation road a CMS release takes: "3." at its start is release 3, "1.5" the legacy
// road, everything else (an empty release, "3" without the dot, one with leading blanks) the
// classic one.
enum class ERoad
{
    Legacy,
    Classic,
    Release3
};
ERoad RoadOf(std::wstring_view sRelease);
// Whether a release takes the legacy form of the module manifest (it begins with "1.5").
bool IsLegacyRelease(std::wstring_view sRelease);

// The name in lower case (file and folder names).
std::wstring LowerName(std::wstring sName);

// ---- the writers of values --------------------------------------------------------------
// Text inside a /* */ comment: every "*/" written as "* /".
std::wstring PhpComment(std::wstring_view sValue);
// The body of a PHP single-quoted literal: backslash and quote escaped.
std::wstring PhpLiteral(std::wstring_view sValue);
// XML element text and attribute values that read back as given: the markup characters as
// entities, a carriage return (and, in an attribute, tab and line feed) as a character
// reference, and the characters XML 1.0 cannot carry left out.
std::wstring XmlText(std::wstring_view sValue);
std::wstring XmlAttribute(std::wstring_view sValue);

// "January" ... "December" for 1 ... 12, empty for any other number.
std::wstring MonthName(int nMonth);
// The manifest's creation date of a moment: the month's name, a blank and the year, in UTC.
std::wstring CreationDate(std::time_t nWhen);

// The values of the header comment every generated PHP file carries, as typed.
struct SHeaderValues
{
    std::wstring sPackage, sAuthor, sAuthorUrl, sAuthorMail, sCopyright, sLicense;
};
std::wstring HeaderComment(const SHeaderValues& values);

// The guard file written into every folder.
std::string_view IndexGuardText();

// ---- component files ----------------------------------------------------------------------
// sName: the component name (first letter upper-cased); sHeader: HeaderComment's text.
std::wstring ComponentEntryScript(ERoad road, const std::wstring& sName, const std::wstring& sHeader);
std::wstring ComponentController(ERoad road, const std::wstring& sName, const std::wstring& sHeader);
std::wstring ComponentModel(ERoad road, bool bAdmin, const std::wstring& sName, const std::wstring& sHeader);
std::wstring ComponentView(ERoad road, bool bAdmin, const std::wstring& sName, const std::wstring& sHeader);
std::wstring ComponentLayout(const std::wstring& sHeader);

// The manifest's values, as typed: each is written through its XML writer.
struct SManifestValues
{
    std::wstring sName, sAuthor, sAuthorMail, sAuthorUrl, sCopyright, sLicense, sDescription, sRelease, sDate;
};
struct SComponentParts
{
    bool bSiteModel = true;
    bool bAdmin = true;
    bool bAdminModel = true;
};
std::wstring ComponentManifest(ERoad road, const SManifestValues& values, const SComponentParts& parts);

// ---- module files ---------------------------------------------------------------------------
// sName: the module name as typed.
std::wstring ModuleScript(const std::wstring& sName, const std::wstring& sHeader, bool bHelper);
std::wstring ModuleHelper(const std::wstring& sName, const std::wstring& sHeader);
std::wstring ModuleLayout(const std::wstring& sHeader);
std::wstring ModuleManifest(const SManifestValues& values, bool bHelper, bool bLayout);

} // namespace Vellum::Texts
