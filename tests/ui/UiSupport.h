#pragma once
// What the window tests share: the application object, a program folder
// of their own, a running pimsim on a pseudo-terminal, and a prepared window.

#include "support/PimSim.h"
#include "ui/OperatorPrompts.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace pim::ui {
class MainWindow;
}

namespace pim::uitest {

// Creates the QApplication (offscreen) once, and points the program folder
// and the simulators' port folder at a fresh temporary folder.
class UiEnv {
public:
    UiEnv();
    ~UiEnv();
    QString folder() const { return m_dir.path(); }
    QString settingsPath() const;

private:
    QTemporaryDir m_dir;
};

// pimsim from the shared launcher.
using PimSim = pimtest::PimSim;

// The test's answers in place of the window's dialogs: messages are
// recorded, plain questions recorded and answered `yes`, the file dialogs
// answered by `file` (none: cancelled). The questions before device
// commands go to `device` when set, else to `dialogs` (the window's
// ConfirmDialog, which a test answers there), else "no".
class TestPrompts : public ui::OperatorPrompts {
public:
    explicit TestPrompts(ui::OperatorPrompts *dialogs = nullptr) : m_dialogs(dialogs) {}

    QStringList messages;
    QStringList questions;
    bool yes = false;
    std::function<bool(const QString &question)> device;
    std::function<QString(bool save, const QString &proposed, const QString &filter)> file;

    void message(QWidget *, const QString &, const QString &text, Notice) override { messages << text; }
    bool confirm(QWidget *over, const QString &title, const QString &question, Question kind) override;
    QString openFile(QWidget *, const QString &, const QString &folder, const QString &filter) override
    {
        return file ? file(false, folder, filter) : QString();
    }
    QString saveFile(QWidget *, const QString &, const QString &proposed, const QString &filter) override
    {
        return file ? file(true, proposed, filter) : QString();
    }

private:
    ui::OperatorPrompts *m_dialogs;
};

// A window whose preparation has run, its dialogs answered by a TestPrompts.
std::unique_ptr<ui::MainWindow> preparedWindow();
// The TestPrompts preparedWindow() gave `w`.
TestPrompts &prompts(ui::MainWindow &w);

// Chooses `port` in the port list (adding it when missing) and checks it.
void choosePort(ui::MainWindow &w, const QString &port);

} // namespace pim::uitest
