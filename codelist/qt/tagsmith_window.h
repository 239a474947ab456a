// The code list tool's window: the editor in a dialog titled after the
// list, with the menu bar when the host asks for it, and Ok / Close in
// selection mode. Leaving it with a modified list asks to save first.
#pragma once

#include <QDialog>
#include <string>

#include "code_list_editor.h"

class QMenuBar;
class QPushButton;

namespace tagsmith::qt {

class TagsmithWindow : public QDialog {
    Q_OBJECT
  public:
    explicit TagsmithWindow(EditorOptions options, QWidget* parent = nullptr);

    CodeListEditor* editor() const { return m_editor; }
    // The menu bar; null without the menu flag.
    QMenuBar* menus() const { return m_menuBar; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* closeButton() const { return m_close; }
    // Selection mode: the code chosen when the window closed with Ok or a
    // double click in the tree; empty after Close.
    std::string selection() const;

    void reject() override;

  private:
    void about();

    CodeListEditor* m_editor;
    QMenuBar* m_menuBar = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace tagsmith::qt
