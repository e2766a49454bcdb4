/*
 * Hands each text to the hook if one is set, else blocks in a modal box.
 */
#include "editor/MessageBox.h"

#include <QMessageBox>

namespace {
MessageBox::Hook& hook()
{
    // Built on the first call and empty until SetHook fills it.
    static MessageBox::Hook instance;
    return instance;
}
} // namespace

void MessageBox::Show(QWidget* parent, const QString& text)
{
    if (hook()) {
        hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Gridsmith"), text, QMessageBox::Ok, parent);
    box.exec();
}

void MessageBox::SetHook(Hook newHook) { hook() = std::move(newHook); }
