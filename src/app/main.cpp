#include "app/AppResources.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "platform/SystemPath.h"
#include "platform/ui/QtNotifier.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(CHostApp::APP_NAME));
    InitAppResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/noverascope.svg")));

    CQtNotifier notifier;
    CScopedNotifier scopedNotifier(&notifier);

    int nResult = 0;
    {
        CHostApp hostApp;
        // The arguments by their bytes (QApplication has taken its own out
        // of argv): a file name that is not UTF-8 still names its file.
        const QStringList astrArgs = ArgumentsFromSystem(argc, argv);
        if (hostApp.InitInstance(astrArgs))
            nResult = app.exec();
        else
            nResult = hostApp.ExitCode();
    }
    return nResult;
}
