#include "UiSupport.h"

#include "base/DataPath.h"
#include "devices/Registry.h"
#include "protocol/Frame.h"
#include "ui/DevicePage.h"
#include "ui/LinkPages.h"
#include "ui/MainWindow.h"
#include "ui/PortPage.h"
#include "workflows/SettingsFile.h"
#include "workflows/StateReading.h"

#include <QApplication>
#include <QDir>

namespace pim::uitest {

namespace {
QApplication *app()
{
    static int argc = 1;
    static char name[] = "test_ui";
    static char *argv[] = {name, nullptr};
    static QApplication *a = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return a;
}
} // namespace

UiEnv::UiEnv()
{
    app();
    setProgramFolder(m_dir.path());
    // The port list offers only the simulators this test starts.
    QDir(m_dir.path()).mkpath("run");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath("run")));
}

UiEnv::~UiEnv()
{
    setProgramFolder(QString());
}

QString UiEnv::settingsPath() const
{
    return SettingsFile::defaultPath();
}

bool TestPrompts::confirm(QWidget *over, const QString &title, const QString &question, Question kind)
{
    if (kind != Question::Device) {
        questions << question;
        return yes;
    }
    if (device)
        return device(question);
    return m_dialogs && m_dialogs->confirm(over, title, question, kind);
}

std::unique_ptr<ui::MainWindow> preparedWindow()
{
    auto w = std::make_unique<ui::MainWindow>();
    w->replacePrompts(std::make_unique<TestPrompts>(&w->dialogPrompts()));
    w->AcreateExecute();
    return w;
}

TestPrompts &prompts(ui::MainWindow &w)
{
    return dynamic_cast<TestPrompts &>(*w.promptsReplacement());
}

void choosePort(ui::MainWindow &w, const QString &port)
{
    w.devicePage()->linkPages()->portPage()->choosePort(port);
}

} // namespace pim::uitest
