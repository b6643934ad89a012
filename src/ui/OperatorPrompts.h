#pragma once
// The dialogs the operator answers: a message, a question, a file to open
// and a name to save under. The window owns one set of them and hands it to
// each page and dialog; the demo script and the tests put their own answers
// in its place (MainWindow::replacePrompts). Nothing in the window reaches a
// message box or a file dialog another way, so nothing of it lives beyond
// the window that shows it.

#include <QString>

#include <memory>

class QWidget;

namespace pim::ui {

class ConfirmDialog;

class OperatorPrompts {
public:
    enum class Notice { Information, Critical };
    enum class Question {
        // The window's question before a command that changes the device
        // ("ДА" / "Отмена", the whole text given; title and parent unused).
        Device,
        YesNo,
        YesNoCancel,
    };

    virtual ~OperatorPrompts() = default;

    // A message box with "OK" over `over`.
    virtual void message(QWidget *over, const QString &title, const QString &text,
                         Notice notice = Notice::Information) = 0;
    // True only for "yes" ("ДА").
    virtual bool confirm(QWidget *over, const QString &title, const QString &question, Question kind) = 0;
    // An existing file, or (save) a name with the question before an
    // existing file is replaced. Empty: cancelled.
    virtual QString openFile(QWidget *over, const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString saveFile(QWidget *over, const QString &title, const QString &proposed, const QString &filter) = 0;
};

// The real dialogs: message and question boxes, file dialogs, and the
// window's ConfirmDialog for the questions before device commands.
class DialogPrompts : public OperatorPrompts {
public:
    // Without it a device question is answered "no".
    void setDeviceQuestion(ConfirmDialog *dialog) { m_device = dialog; }

    void message(QWidget *over, const QString &title, const QString &text, Notice notice) override;
    bool confirm(QWidget *over, const QString &title, const QString &question, Question kind) override;
    QString openFile(QWidget *over, const QString &title, const QString &folder, const QString &filter) override;
    QString saveFile(QWidget *over, const QString &title, const QString &proposed, const QString &filter) override;

private:
    ConfirmDialog *m_device = nullptr;
};

// What the window hands out: its own dialogs, or the set that was put in
// their place (kept here, so it lives as long as the window).
class PromptsSwitch final : public OperatorPrompts {
public:
    explicit PromptsSwitch(OperatorPrompts &dialogs) : m_dialogs(dialogs) {}

    // Puts `replacement` in place of the dialogs (nullptr: the dialogs
    // again) and returns the set it replaces, if it was not the dialogs.
    std::unique_ptr<OperatorPrompts> replace(std::unique_ptr<OperatorPrompts> replacement)
    {
        std::swap(replacement, m_replacement);
        return replacement;
    }
    OperatorPrompts *replacement() const { return m_replacement.get(); }
    OperatorPrompts &dialogs() const { return m_dialogs; }

    void message(QWidget *over, const QString &title, const QString &text, Notice notice) override
    {
        current().message(over, title, text, notice);
    }
    bool confirm(QWidget *over, const QString &title, const QString &question, Question kind) override
    {
        return current().confirm(over, title, question, kind);
    }
    QString openFile(QWidget *over, const QString &title, const QString &folder, const QString &filter) override
    {
        return current().openFile(over, title, folder, filter);
    }
    QString saveFile(QWidget *over, const QString &title, const QString &proposed, const QString &filter) override
    {
        return current().saveFile(over, title, proposed, filter);
    }

private:
    OperatorPrompts &current() const { return m_replacement ? *m_replacement : m_dialogs; }

    OperatorPrompts &m_dialogs;
    std::unique_ptr<OperatorPrompts> m_replacement;
};

} // namespace pim::ui
