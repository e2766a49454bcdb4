#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every message box of the editor goes through here: the program shows a modal
// box with an OK button, tests install a hook that records the text instead.
namespace MessageBox {

using Hook = std::function<void(const QString& text)>;

void Show(QWidget* parent, const QString& text);
// An empty hook brings back the modal box.
void SetHook(Hook hook);

} // namespace MessageBox
