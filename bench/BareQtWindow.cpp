// The yardstick of the start-up benchmark: what Quillmere's frame shows at start, built the way
// a plain Qt program would build it, and nothing else:
// - a menu bar of the same nine menus, with the same entries, pictures, shortcuts, separators and
//   submenus (the New submenu of file types, the recent lists, the bars' list, the visual styles,
//   the debugger's and the project's commands, the code format's), those the frame shows
//   unavailable at start disabled, filled at once;
// - the three toolbars in one row: the main toolbar's 16 buttons with 16x16 pictures in six
//   groups, the first two with a drop-down menu beside the button; the HTML toolbar's 26 buttons,
//   six of them with a drop-down menu of their entries; the debugger's 10 buttons, eight of them
//   unavailable at start;
// - the docking bars in their three tab groups: File and Class View (trees) on the left,
//   Properties (a tree over a description) and Map (a scroll bar) on the right, TODO (a tree with
//   its header, in front), Search Result (a list), Call Stack (a list), Locals and Watch (trees),
//   Output (a text edit) and Bookmarks (a list) at the bottom;
// - a status bar of ten panes, one of them a small progress bar, and a tab widget in the middle.
// Like the program, it writes the file named by QM_TEST_READY_FILE once its window is on the
// screen (the window manager's first expose has come and the window has been painted in answer)
// and its event loop is about to wait.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QColor>
#include <QDockWidget>
#include <QFile>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <glib.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace
{

// A 16x16 picture of its own for each command: a framed square in the command's colour.
QIcon Picture(int nIndex)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(QColor::fromHsv((nIndex * 37) % 360, 160, 200));
    painter.drawRect(2, 1, 11, 13);
    painter.drawLine(5, 5, 10, 5);
    painter.drawLine(5, 8, 10, 8);
    return QIcon(pixmap);
}

QAction* AddCommand(QMenu* pMenu, const char* pszText, const char* pszKey = nullptr, int nPicture = -1)
{
    QAction* pAction = pMenu->addAction(QString::fromLatin1(pszText));
    if (pszKey)
        pAction->setShortcut(QKeySequence(QString::fromLatin1(pszKey)));
    if (nPicture >= 0)
        pAction->setIcon(Picture(nPicture));
    return pAction;
}

QMenu* NewMenu(QWidget* pParent)
{
    auto* pMenu = new QMenu(QStringLiteral("&New"), pParent);
    AddCommand(pMenu, "Text", "Ctrl+N", 0);
    int nPicture = 20;
    for (const char* pszType : {"CSS", "HTML", "JavaScript", "LESS", "PHP", "SCSS", "SQL", "XML", "XSL"})
        AddCommand(pMenu, pszType, nullptr, nPicture++);
    pMenu->addSeparator();
    AddCommand(pMenu, "Edit templates...");
    return pMenu;
}

// The debugger's commands with their shortcuts, in the menu's and the toolbar's order; only the two
// that start a session from an address are available before one runs.
constexpr std::pair<const char*, const char*> kDebugCommands[] = {
    {"Debug", "F5"},
    {"Step Into", "F11"},
    {"Step Over", "F10"},
    {"Stop Debug", "Shift+F5"},
    {"Add/Remove Breakpoint", "F9"},
    {"Clear All Breakpoints", "Shift+F9"},
    {"Debug URL", "F8"},
    {"Debug Home URL", "Shift+F8"},
    {"Break Request", "Ctrl+Shift+F5"},
    {"Stop Request", "Ctrl+F5"},
};
constexpr int kFirstDebugPicture = 60;

bool IsAvailableAtStart(const char* pszDebugCommand)
{
    return std::strstr(pszDebugCommand, "URL") != nullptr;
}

QAction* AddDisabled(QMenu* pMenu, const char* pszText, const char* pszKey = nullptr, int nPicture = -1)
{
    QAction* pAction = AddCommand(pMenu, pszText, pszKey, nPicture);
    pAction->setEnabled(false);
    return pAction;
}

void AddMenus(QMainWindow& window)
{
    QMenuBar* pBar = window.menuBar();

    QMenu* pFile = pBar->addMenu(QStringLiteral("&File"));
    pFile->addMenu(NewMenu(pFile));
    AddCommand(pFile, "&Open File...", "Ctrl+O", 1);
    AddCommand(pFile, "&Open Project...", nullptr, 40);
    pFile->addSeparator();
    pFile->addMenu(QStringLiteral("Recent Projects"));
    pFile->addMenu(QStringLiteral("Recent Files"));
    AddCommand(pFile, "E&xit");
    pFile->addSeparator();

    QMenu* pSearch = pBar->addMenu(QStringLiteral("&Search"));
    AddCommand(pSearch, "Find in Files...", "Ctrl+Shift+F", 13);
    AddCommand(pSearch, "Replace in Files...", "Ctrl+Shift+H", 14);

    QMenu* pView = pBar->addMenu(QStringLiteral("&View"));
    pView->addMenu(QStringLiteral("Autocomplete for ..."));
    QMenu* pBars = pView->addMenu(QStringLiteral("&Windows"));
    for (const char* pszBar : {"Menu Bar", "MainToolbar", "File", "Class View", "HTML Toolbar", "TODO",
                                "Search Result", "Call Stack", "Locals", "Watch", "Debug Toolbar", "Project",
                                "Output", "Properties", "Bookmarks", "Map"})
    {
        QAction* pAction = AddCommand(pBars, pszBar);
        pAction->setCheckable(true);
        // The project's bar shows once a project is open.
        pAction->setChecked(std::strcmp(pszBar, "Project") != 0);
    }
    QMenu* pStyles = pView->addMenu(QStringLiteral("Visual Style"));
    for (const char* pszStyle : {"Windows 2000", "Office 2003", "Office XP", "Windows XP", "VS 2005"})
        AddCommand(pStyles, pszStyle)->setCheckable(true);
    pStyles->actions().constLast()->setChecked(true);
    AddDisabled(pView, "Full Screen", "Alt+Return", 12);

    // The debugger's commands, with the pictures of its toolbar.
    QMenu* pDebug = pBar->addMenu(QStringLiteral("&Debug"));
    int nPicture = kFirstDebugPicture;
    for (const auto& [pszText, pszKey] : kDebugCommands)
        AddCommand(pDebug, pszText, pszKey, nPicture++)->setEnabled(IsAvailableAtStart(pszText));

    QMenu* pProject = pBar->addMenu(QStringLiteral("&Project"));
    AddCommand(pProject, "Create &Project...", nullptr, 41);
    AddCommand(pProject, "&Open Project...", nullptr, 40);
    AddDisabled(pProject, "&Close Project");
    AddDisabled(pProject, "&Reload Project", nullptr, 42);
    AddDisabled(pProject, "Properties", nullptr, 43);
    AddDisabled(pProject, "Collapse All", nullptr, 44);
    pProject->addSeparator();
    AddDisabled(pProject, "Upload", "Shift+Alt+U", 45);
    AddDisabled(pProject, "Download", "Shift+Alt+D", 46);
    pProject->addSeparator();
    AddDisabled(pProject, "Open File In Workspace", "Shift+Alt+O");
    AddCommand(pProject, "Find Symbols...", "Shift+Alt+S");
    pProject->addMenu(QStringLiteral("Recent Projects"));

    AddCommand(pBar->addMenu(QStringLiteral("Plug&ins")), "All Latest News");

    QMenu* pTools = pBar->addMenu(QStringLiteral("&Tools"));
    QMenu* pFormat = pTools->addMenu(QStringLiteral("Code format"));
    AddCommand(pFormat, "Format", "Ctrl+Alt+F");
    AddCommand(pFormat, "Settings");
    AddCommand(pTools->addMenu(QStringLiteral("SCSS")), "Go to the SCSS site");
    AddCommand(pTools->addMenu(QStringLiteral("LESS")), "Go to the LESS site");
    pTools->addSeparator();
    AddCommand(pTools, "Preferences...");

    QMenu* pWindows = pBar->addMenu(QStringLiteral("&Windows"));
    AddDisabled(pWindows, "Close Window");
    AddDisabled(pWindows, "Close All Windows");
    pWindows->addSeparator();

    AddCommand(pBar->addMenu(QStringLiteral("&Help")), "&About", nullptr, 11);
}

// A button with a drop-down menu beside it, as the frame's first two and the HTML toolbar's
// heads are.
void AddMenuButton(QToolBar* pToolBar, int nPicture, const char* pszText, QMenu* pMenu)
{
    auto* pButton = new QToolButton;
    pButton->setDefaultAction(new QAction(Picture(nPicture), QString::fromLatin1(pszText), pButton));
    pMenu->setParent(pButton, pMenu->windowFlags());
    pButton->setMenu(pMenu);
    pButton->setPopupMode(QToolButton::MenuButtonPopup);
    pToolBar->addWidget(pButton);
}

void AddToolBars(QMainWindow& window)
{
    QToolBar* pToolBar = window.addToolBar(QStringLiteral("MainToolbar"));
    pToolBar->setIconSize(QSize(16, 16));

    // The first two buttons open a document, with a menu beside each for the other kinds.
    AddMenuButton(pToolBar, 0, "Text", NewMenu(nullptr));
    auto* pRecent = new QMenu;
    pRecent->addAction(QStringLiteral("Recent Files"))->setEnabled(false);
    AddMenuButton(pToolBar, 1, "&Open File...", pRecent);

    int nPicture = 2;
    const auto addButtons = [&](QToolBar* pBar, std::initializer_list<const char*> aTexts)
    {
        for (const char* pszText : aTexts)
            pBar->addAction(Picture(nPicture++), QString::fromLatin1(pszText));
    };
    addButtons(pToolBar, {"&Save", "Sav&e All"});
    pToolBar->addSeparator();
    addButtons(pToolBar, {"&Undo", "&Redo"});
    pToolBar->addSeparator();
    addButtons(pToolBar, {"Cu&t", "&Copy", "&Paste"});
    pToolBar->addSeparator();
    addButtons(pToolBar, {"Find", "Replace", "Find in Files"});
    pToolBar->addSeparator();
    addButtons(pToolBar, {"Synchronize scrolls", "Compare files"});
    pToolBar->addSeparator();
    addButtons(pToolBar, {"&About", "Full Screen"});

    // The HTML toolbar: a head's button inserts its first entry, its menu holds them all.
    QToolBar* pHtml = window.addToolBar(QStringLiteral("HTML Toolbar"));
    pHtml->setIconSize(QSize(16, 16));
    nPicture = 70;
    const auto addHead = [&](const char* pszText, std::initializer_list<const char*> aEntries)
    {
        auto* pMenu = new QMenu;
        for (const char* pszEntry : aEntries)
            pMenu->addAction(Picture(nPicture), QString::fromLatin1(pszEntry));
        AddMenuButton(pHtml, nPicture++, pszText, pMenu);
    };
    addHead("Bold", {"Bold", "Strong"});
    addHead("Italic", {"Italic", "Em"});
    addButtons(pHtml, {"Underline", "Font", "Color", "Non-breaking space", "Break", "Paragraph"});
    addHead("Heading", {"H1", "H2", "H3", "H4", "H5"});
    addButtons(pHtml, {"Image", "Anchor", "Horizontal Ruler", "Comment", "Special character", "Center"});
    addHead("Div/Span", {"Div", "Span"});
    addButtons(pHtml, {"Block Quotation", "Preformat"});
    addHead("List", {"Unordered List", "Ordered List", "Definition List"});
    addButtons(pHtml, {"Table", "Script", "Applet", "Form"});
    addHead("Form Control", {"Text Box", "List Box", "Radio Button", "Check Box", "Text Area", "Reset Button",
                             "Submit Button", "Password Box", "Hidden Field", "Image Box", "File Select", "Label",
                             "Fieldset"});
    addButtons(pHtml, {"Image Map", "Frame"});

    // The debugger's toolbar: the menu's commands.
    QToolBar* pDebug = window.addToolBar(QStringLiteral("Debug Toolbar"));
    pDebug->setIconSize(QSize(16, 16));
    nPicture = kFirstDebugPicture;
    for (const auto& command : kDebugCommands)
        pDebug->addAction(Picture(nPicture++), QString::fromLatin1(command.first))
            ->setEnabled(IsAvailableAtStart(command.first));
}

QDockWidget* AddDock(QMainWindow& window, const char* pszTitle, QWidget* pContents, Qt::DockWidgetArea area)
{
    auto* pDock = new QDockWidget(QString::fromLatin1(pszTitle), &window);
    pDock->setObjectName(QString::fromLatin1(pszTitle));
    pDock->setWidget(pContents);
    window.addDockWidget(area, pDock);
    return pDock;
}

void AddDocks(QMainWindow& window)
{
    // Properties: a tree of name and value over a description of the chosen one.
    auto* pProperties = new QWidget;
    auto* pPropertiesLayout = new QVBoxLayout(pProperties);
    pPropertiesLayout->setContentsMargins(0, 0, 0, 0);
    auto* pTree = new QTreeWidget;
    pTree->setColumnCount(2);
    pTree->setHeaderHidden(true);
    pPropertiesLayout->addWidget(pTree, 1);
    auto* pDescription = new QLabel;
    pDescription->setMinimumHeight(40);
    pPropertiesLayout->addWidget(pDescription);

    // Map: a picture of the document with its own scroll bar.
    auto* pMap = new QWidget;
    auto* pMapLayout = new QVBoxLayout(pMap);
    pMapLayout->setContentsMargins(0, 0, 0, 0);
    pMapLayout->addWidget(new QScrollBar(Qt::Vertical), 0, Qt::AlignRight);

    auto* pOutput = new QTextEdit;
    pOutput->setReadOnly(true);

    // A tree of two columns with its header shown, as the TODO list's.
    auto* pTodo = new QTreeWidget;
    pTodo->setColumnCount(2);
    pTodo->setHeaderLabels({QStringLiteral("Task"), QStringLiteral("Line")});
    const auto headlessTree = []
    {
        auto* pTree = new QTreeWidget;
        pTree->setHeaderHidden(true);
        return pTree;
    };

    QDockWidget* pFileDock = AddDock(window, "File", headlessTree(), Qt::LeftDockWidgetArea);
    window.tabifyDockWidget(pFileDock, AddDock(window, "Class View", headlessTree(), Qt::LeftDockWidgetArea));
    QDockWidget* pPropertiesDock = AddDock(window, "Properties", pProperties, Qt::RightDockWidgetArea);
    window.tabifyDockWidget(pPropertiesDock, AddDock(window, "Map", pMap, Qt::RightDockWidgetArea));
    QDockWidget* pTodoDock = AddDock(window, "TODO", pTodo, Qt::BottomDockWidgetArea);
    QDockWidget* pLast = pTodoDock;
    for (auto [pszTitle, pContents] : {std::pair<const char*, QWidget*>{"Search Result", new QListWidget},
                                       {"Call Stack", new QListWidget}, {"Locals", headlessTree()},
                                       {"Watch", headlessTree()}, {"Output", pOutput},
                                       {"Bookmarks", new QListWidget}})
    {
        QDockWidget* pDock = AddDock(window, pszTitle, pContents, Qt::BottomDockWidgetArea);
        window.tabifyDockWidget(pLast, pDock);
        pLast = pDock;
    }
    pFileDock->raise();
    pPropertiesDock->raise();
    pTodoDock->raise();
    window.resizeDocks({pFileDock, pPropertiesDock}, {200, 200}, Qt::Horizontal);
    window.resizeDocks({pTodoDock}, {174}, Qt::Vertical);
}

void AddStatusBar(QMainWindow& window)
{
    QStatusBar* pStatus = window.statusBar();
    auto* pMessage = new QLabel(QStringLiteral("Ready"));
    pMessage->setFixedWidth(200);
    pStatus->addWidget(pMessage);
    auto* pDone = new QLabel(QStringLiteral("Done"));
    pDone->setFixedWidth(100);
    pStatus->addWidget(pDone);
    auto* pProgress = new QProgressBar;
    pProgress->setFixedSize(18, 12);
    pProgress->setTextVisible(false);
    pStatus->addWidget(pProgress);
    for (int nWidth : {100, 75, 75, 75, 75, 25, 200})
    {
        auto* pPane = new QLabel;
        pPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pPane->setFixedWidth(nWidth);
        pStatus->addWidget(pPane);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillmere"));
    AddMenus(window);
    AddToolBars(window);
    AddDocks(window);
    AddStatusBar(window);
    window.setCentralWidget(new QTabWidget);
    // The frame's first size, kept within the screen's work area as the frame keeps it.
    window.resize(QSize(1000, 700).boundedTo(window.screen()->availableGeometry().size()));
    window.show();

    const char* pszReady = std::getenv("QM_TEST_READY_FILE");
    bool bDone = false;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app,
                     [&]
                     {
                         // GLib's loop announces every pass, also one with events waiting; the
                         // program's idle work, which writes its file, waits until none are.
                         // The toolkit marks the window mapped where it handles the window
                         // manager's expose, just before it paints the window: a start caught
                         // before then holds less than the window the user sees.
                         if (bDone || !pszReady || !window.testAttribute(Qt::WA_Mapped) ||
                             g_main_context_pending(g_main_context_default()))
                             return;
                         bDone = true;
                         // The memory held at this moment, as the program reports it.
                         QByteArray state("ready\n");
                         QFile status(QStringLiteral("/proc/self/status"));
                         if (status.open(QIODevice::ReadOnly))
                             for (const QByteArray& line : status.readAll().split('\n'))
                                 if (line.startsWith("VmRSS:"))
                                     state += line + "\n";
                         // Whole when it appears, as the program's.
                         const QString sReady = QString::fromLocal8Bit(pszReady);
                         QFile part(sReady + QStringLiteral(".part"));
                         if (part.open(QIODevice::WriteOnly))
                         {
                             part.write(state);
                             part.close();
                             QFile::remove(sReady);
                             part.rename(sReady);
                         }
                     });
    return app.exec();
}
