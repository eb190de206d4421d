// The menu tests share one application object of the windowing layer, and a German interface
// language written into a throw-away program folder, so that paths of English captions are
// looked up through translated entry texts.
#include "Lib/testing/TempFolder.h"
#include "Polyglot/Polyglot.h"
#include "Win/File.h"
#include "Win/Gui/App.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

void Write(const std::string& sPath, const std::string& sBytes)
{
    Win::CFile file(Win::FromUtf8(sPath), Win::CFile::EMode::CreateTruncate);
    file.Write(sBytes);
    file.Close();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    Win::CApp app(argc, argv);

    const QM::Testing::CTempFolder temp("qm-menus");
    if (temp.Path().empty())
        return 1;
    const std::string sFolder = temp.Path();
    setenv("QM_USER_DATA", sFolder.c_str(), 1);
    setenv("QM_REGISTRY_FILE", (sFolder + "/registry.db").c_str(), 1);
    Win::CreateFolder(Win::FromUtf8(sFolder + "/Data/Language"), true);
    const std::string sHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LanguageSupport>";
    Write(sFolder + "/Data/Language/LangKeeper.xml",
          sHead + "<lang name=\"german\" file=\"german.xml\"/></LanguageSupport>\n");
    Write(sFolder + "/Data/Language/german.xml",
          sHead + "<Lexem english=\"&amp;Edit\" current=\"&amp;Bearbeiten\"/>"
                  "<Lexem english=\"Bookmarks\" current=\"Lesezeichen\"/>"
                  "<Lexem english=\"Toggle Bookmark\" current=\"Lesezeichen umschalten\"/>"
                  "</LanguageSupport>\n");
    Write(sFolder + "/InterfaseLang.txt", "german");
    QM::Polyglot::CPolyglot polyglot(Win::FromUtf8(sFolder), nullptr);

    return RUN_ALL_TESTS();
}
