/*
 * Starts the Qt application and the editor; if setup fails, shows the error and exits with 1.
 */
#include "editor/MessageBox.h"
#include "editor/ModEditor.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ModEditor editor;
    QString error;
    if (!editor.Main(ModEditor::ProgramPictureFolder(), error)) {
        MessageBox::Show(nullptr, error);
        return 1;
    }
    return app.exec();
}
