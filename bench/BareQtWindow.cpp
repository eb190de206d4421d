// The yardstick of the start-up benchmark: a bare Qt main window with what Quillmere's frame
// shows at start (the same nine menus, a toolbar with one button, a status bar of ten panes and
// an "Output" dock), and nothing else. Like the program, it writes the file named by
// QM_TEST_READY_FILE once its window is shown and its event loop is about to wait.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillmere"));
    for (const char* pszMenu :
         {"&File", "&Search", "&View", "&Debug", "&Project", "Plug&ins", "&Tools", "&Windows", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(pszMenu))->addAction(QStringLiteral("Item"));
    QToolBar* pToolBar = window.addToolBar(QStringLiteral("MainToolbar"));
    pToolBar->addAction(QStringLiteral("Full Screen"));
    window.statusBar()->addWidget(new QLabel(QStringLiteral("Ready")), 1);
    for (int i = 1; i < 10; ++i)
        window.statusBar()->addPermanentWidget(new QLabel(i == 1 ? QStringLiteral("Done") : QString()));
    auto* pDock = new QDockWidget(QStringLiteral("Output"), &window);
    pDock->setWidget(new QTextEdit);
    window.addDockWidget(Qt::BottomDockWidgetArea, pDock);
    window.setCentralWidget(new QWidget);
    window.resize(1000, 700);
    window.show();

    const char* pszReady = std::getenv("QM_TEST_READY_FILE");
    bool bDone = false;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app,
                     [&]
                     {
                         if (bDone || !pszReady)
                             return;
                         bDone = true;
                         QFile ready(QString::fromLocal8Bit(pszReady));
                         if (ready.open(QIODevice::WriteOnly))
                             ready.write("ready\n");
                     });
    return app.exec();
}
