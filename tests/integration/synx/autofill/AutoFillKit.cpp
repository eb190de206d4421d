#include "tests/integration/synx/autofill/AutoFillKit.h"

#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace AutoFillKit
{

namespace
{

std::string Repeat(int nFrom, int nTo, std::string (*fnPart)(int))
{
    std::string s;
    for (int i = nFrom; i < nTo; ++i)
        s += fnPart(i);
    return s;
}

std::string PhpFunction(int n)
{
    const std::string k = std::to_string(n);
    return "/**\n"
           " * Returns the price of item " + k + " with its tax.\n"
           " *\n"
           " * @param array $item The item.\n"
           " * @param float $rate The tax rate.\n"
           " * @return float\n"
           " */\n"
           "function shop_price_" + k + "( $item, $rate = 0.2 ) {\n"
           "\t$price = isset( $item['price'] ) ? (float) $item['price'] : 0.0;\n"
           "\tif ( $price <= 0 ) {\n"
           "\t\treturn 0.0;\n"
           "\t}\n"
           "\t$labels = array( 'net' => $price, 'tax' => $price * $rate );\n"
           "\tforeach ( $labels as $key => $value ) {\n"
           "\t\techo \"<li class=\\\"$key\\\">\" . htmlspecialchars( (string) $value ) . '</li>';\n"
           "\t}\n"
           "\treturn round( $price * ( 1 + $rate ), 2 );\n"
           "}\n"
           "\n";
}

std::string HtmlSection(int n)
{
    const std::string k = std::to_string(n);
    return "<section id=\"s" + k + "\" class=\"card\">\n"
           "\t<h2>Section " + k + "</h2>\n"
           "\t<p>Text of section <b>" + k + "</b> with a <a href=\"/page/" + k + "\">link</a>.</p>\n"
           "\t<ul>\n"
           "\t\t<li>One</li>\n"
           "\t\t<li>Two</li>\n"
           "\t</ul>\n"
           "\t<img src=\"/img/" + k + ".png\" alt=\"picture " + k + "\">\n"
           "\t<table>\n"
           "\t\t<tr><td>" + k + "</td><td>value</td></tr>\n"
           "\t</table>\n"
           "</section>\n";
}

std::string XmlBook(int n)
{
    const std::string k = std::to_string(n);
    return "  <book id=\"bk" + k + "\">\n"
           "    <author>Author " + k + "</author>\n"
           "    <title>Title " + k + "</title>\n"
           "    <price>" + k + ".95</price>\n"
           "  </book>\n";
}

std::string CssRule(int n)
{
    const std::string k = std::to_string(n);
    return ".card-" + k + " > a:hover {\n"
           "\tcolor: #3a" + std::to_string(n % 10) + "b4c;\n"
           "\tmargin: 0 auto " + k + "px;\n"
           "\tbackground: url(\"/img/" + k + ".png\") no-repeat;\n"
           "}\n"
           "\n";
}

std::string JsFunction(int n)
{
    const std::string k = std::to_string(n);
    return "function render" + k + "(items, target) {\n"
           "\tvar list = document.getElementById('list-" + k + "');\n"
           "\tfor (var i = 0; i < items.length; i++) {\n"
           "\t\tvar row = items[i];\n"
           "\t\tlist.innerHTML += \"<li>\" + row.name + '</li>';\n"
           "\t}\n"
           "\treturn [list, target];\n"
           "}\n"
           "\n";
}

bool EndsWith(const std::wstring& s, const wchar_t* szExt)
{
    const std::wstring sExt(szExt);
    return s.size() >= sExt.size() && s.compare(s.size() - sExt.size(), sExt.size(), sExt) == 0;
}

} // namespace

SBulk BulkFor(const std::wstring& sFile, bool bAtStart, bool bAtEnd)
{
    SBulk bulk;
    if (EndsWith(sFile, L".php"))
    {
        bulk.sBefore = "<?php\n" + Repeat(0, 80, PhpFunction);
        bulk.sAfter = Repeat(80, 160, PhpFunction);
    }
    else if (EndsWith(sFile, L".html"))
    {
        bulk.sBefore = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Sample</title>\n"
                       "</head>\n<body>\n" + Repeat(0, 120, HtmlSection);
        bulk.sAfter = Repeat(120, 240, HtmlSection) + "</body>\n</html>\n";
    }
    else if (EndsWith(sFile, L".xml"))
    {
        bulk.sBefore = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<catalog>\n" + Repeat(0, 300, XmlBook);
        bulk.sAfter = Repeat(300, 600, XmlBook) + "</catalog>\n";
    }
    else if (EndsWith(sFile, L".css"))
    {
        bulk.sBefore = Repeat(0, 250, CssRule);
        bulk.sAfter = Repeat(250, 500, CssRule);
    }
    else
    {
        bulk.sBefore = Repeat(0, 170, JsFunction);
        bulk.sAfter = Repeat(170, 340, JsFunction);
    }
    if (bAtStart)
        bulk.sBefore.clear();
    if (bAtEnd)
        bulk.sAfter.clear();
    return bulk;
}

SMarked Unmark(const std::wstring& sMarked)
{
    SMarked out;
    QM::Base::CTextPoint pt(0, 0);
    for (const wchar_t ch : sMarked)
    {
        if (ch == L'|')
        {
            out.caret = pt;
            continue;
        }
        out.sText += ch;
        pt = ch == L'\n' ? QM::Base::CTextPoint(0, pt.y + 1) : QM::Base::CTextPoint(pt.x + 1, pt.y);
    }
    return out;
}

std::wstring Mark(const std::wstring& sText, const QM::Base::CTextPoint& caret)
{
    std::wstring s;
    QM::Base::CTextPoint pt(0, 0);
    for (const wchar_t ch : sText)
    {
        if (pt == caret)
            s += L'|';
        s += ch;
        pt = ch == L'\n' ? QM::Base::CTextPoint(0, pt.y + 1) : QM::Base::CTextPoint(pt.x + 1, pt.y);
    }
    if (pt == caret)
        s += L'|';
    return s;
}

CPrefScope::CPrefScope(const wchar_t* szName, int nValue)
    : m_pVar(DocTest::Host().GetASManager()->GetVariable(szName))
{
    m_pVar->SetInt(nValue);
}

CPrefScope::~CPrefScope()
{
    m_pVar->ResetToDefault();
}

std::string CCaseDocument::Bytes(const SBulk& bulk, const SMarked& text)
{
    return bulk.sBefore + Win::ToUtf8(text.sText) + (bulk.sAfter.empty() ? "" : "\n" + bulk.sAfter);
}

CCaseDocument::CCaseDocument(CQuillmereDoc* pHost, const SBulk& bulk, const SMarked& text)
    : m_pHost(pHost), m_pView(DocTest::ViewOf(pHost)), m_sBefore(Win::FromUtf8(bulk.sBefore)),
      m_sAfter(bulk.sAfter.empty() ? std::wstring() : L"\n" + Win::FromUtf8(bulk.sAfter))
{
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        DocTest::Host().GetComponent(L"IParserComponent"));
    m_pDocument = pParser->GetSynxDocManager()->GetDocument(pHost);
    m_pDocument->Parse(true);
    m_nFirstLine = static_cast<int>(std::count(m_sBefore.begin(), m_sBefore.end(), L'\n'));
    DocTest::PutCaret(pHost, text.caret.x, m_nFirstLine + text.caret.y);
}

void CCaseDocument::Type(const std::wstring& sKeys)
{
    QWidget* pWidget = m_pView->GetWidget();
    for (const wchar_t ch : sKeys)
    {
        if (ch == L'\n')
            QTest::keyClick(pWidget, Qt::Key_Return);
        else if (ch == L'\b')
            QTest::keyClick(pWidget, Qt::Key_Z, Qt::ControlModifier);
        else
            DocTest::Type(m_pView, Win::ToUtf8(std::wstring(1, ch)));
    }
    DocTest::Pump(20);
}

bool CCaseDocument::BulkIntact()
{
    const std::wstring sText = DocTest::TextOf(m_pHost);
    return sText.size() >= m_sBefore.size() + m_sAfter.size() && sText.compare(0, m_sBefore.size(), m_sBefore) == 0 &&
           sText.compare(sText.size() - m_sAfter.size(), m_sAfter.size(), m_sAfter) == 0;
}

QM::Base::CTextPoint CCaseDocument::Caret()
{
    return DocTest::CaretOf(m_pHost);
}

std::wstring CCaseDocument::CaseText()
{
    const std::wstring sText = DocTest::TextOf(m_pHost);
    if (!BulkIntact())
        return L"<the text around the case changed>";
    const std::wstring sCase = sText.substr(m_sBefore.size(), sText.size() - m_sBefore.size() - m_sAfter.size());
    QM::Base::CTextPoint caret = Caret();
    caret.y -= m_nFirstLine;
    return Mark(sCase, caret);
}

} // namespace AutoFillKit
