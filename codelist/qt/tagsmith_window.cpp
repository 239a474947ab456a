/*
 * Builds the code list dialog around a CodeListEditor and routes every way of closing through the
 * editor's leave check. The editor's title and selection signals drive the window title and
 * acceptance, and the menu actions call the editor directly. Close, the menu's Close and Escape
 * all reach reject, which closes only when confirmLeave agrees. selection() reads the editor's
 * choice only after an accepted result.
 */
#include "tagsmith_window.h"

#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "code_records.h"

namespace tagsmith::qt {

TagsmithWindow::TagsmithWindow(EditorOptions options, QWidget* parent) : QDialog(parent) {
    // The flags are copied first because options is moved into the editor on the next line and
    // must not be read afterwards.
    const bool selectionMode = options.selectionMode;
    const bool menu = options.menu;
    m_editor = new CodeListEditor(std::move(options), this);
    setWindowTitle(m_editor->title());
    connect(m_editor, &CodeListEditor::titleChanged, this, &QWidget::setWindowTitle);
    connect(m_editor, &CodeListEditor::selectionConfirmed, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    if (menu) {
        m_menuBar = new QMenuBar(this);
        QMenu* file = m_menuBar->addMenu(QStringLiteral("&File"));
        if (!selectionMode) {
            file->addAction(QStringLiteral("&New"), m_editor, &CodeListEditor::newList);
            file->addAction(QStringLiteral("&Open..."), m_editor, &CodeListEditor::openList);
            file->addAction(QStringLiteral("&Save"), m_editor, [this] { m_editor->save(); });
            file->addAction(QStringLiteral("Save &As..."), m_editor,
                            [this] { m_editor->saveAs(); });
            file->addAction(QStringLiteral("&Export..."), m_editor, &CodeListEditor::exportList);
            file->addSeparator();
        }
        // Goes through the reject override, so a modified list still asks to be saved before the
        // window closes.
        file->addAction(QStringLiteral("&Close"), this, &QDialog::reject);
        QMenu* help = m_menuBar->addMenu(QStringLiteral("&Help"));
        help->addAction(QStringLiteral("&About"), this, &TagsmithWindow::about);
        layout->setMenuBar(m_menuBar);
    }
    layout->addWidget(m_editor, 1);

    auto* buttons = new QDialogButtonBox(this);
    if (selectionMode) {
        m_ok = buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
        connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    m_close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(selectionMode ? QSize(640, 440) : QSize(940, 680));
}

std::string TagsmithWindow::selection() const {
    // Any result other than Accepted (the Close button, the menu's Close, Escape) gives an empty
    // string even when a code is selected in the tree.
    return result() == QDialog::Accepted ? m_editor->selection() : std::string();
}

void TagsmithWindow::reject() {
    if (m_editor->confirmLeave()) {
        QDialog::reject();
    }
}

void TagsmithWindow::about() {
    linvale::ui::MessageBox box;
    box.caption = std::string(kToolCaption);
    box.text =
        "Code List Tool\n\nFeature-code lists for the instruments: folders and codes, "
        "their prompts and mapping attributes, exported to the instrument or a file.";
    box.icon = linvale::ui::Icon::Information;
    // Goes through the installed host, so the box is shown by whichever host is active at the
    // time.
    linvale::ui::host().message(reinterpret_cast<LvWindow*>(this), box);
}

}  // namespace tagsmith::qt
