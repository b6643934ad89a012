#include "ui/OperatorPrompts.h"

#include "ui/ConfirmDialog.h"

#include <QFileDialog>
#include <QMessageBox>

namespace pim::ui {

void DialogPrompts::message(QWidget *over, const QString &title, const QString &text, Notice notice)
{
    if (notice == Notice::Critical)
        QMessageBox::critical(over, title, text, QMessageBox::Ok);
    else
        QMessageBox::information(over, title, text);
}

bool DialogPrompts::confirm(QWidget *over, const QString &title, const QString &question, Question kind)
{
    switch (kind) {
    case Question::Device:
        return m_device && m_device->askWhole(question);
    case Question::YesNo:
        return QMessageBox::question(over, title, question) == QMessageBox::Yes;
    case Question::YesNoCancel:
        return QMessageBox::question(over, title, question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
            == QMessageBox::Yes;
    }
    return false;
}

QString DialogPrompts::openFile(QWidget *over, const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(over, title, folder, filter);
}

QString DialogPrompts::saveFile(QWidget *over, const QString &title, const QString &proposed, const QString &filter)
{
    return QFileDialog::getSaveFileName(over, title, proposed, filter);
}

} // namespace pim::ui
