/*
 * Shows the list of data recorders beside vertical OK, Cancel, Help, Comm... and Options buttons;
 * the caller supplies the entries and three callbacks. The current row drives chosen(), which
 * feeds both the Options action and the hasOptions test that enables the Options button.
 */
#include "transfer_dialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace linvale::app {

PcToRecorderDialog::PcToRecorderDialog(const std::vector<std::string>& entries,
                                       const std::string& preselected, std::function<void()> comm,
                                       std::function<bool(const std::string&)> hasOptions,
                                       std::function<void(const std::string&)> options,
                                       QWidget* parent)
    : QDialog(parent),
      m_options(QStringLiteral("Options")),
      m_hasOptions(std::move(hasOptions)),
      m_optionsAction(std::move(options)) {
    setWindowTitle(QStringLiteral("Transfer From PC To Data Recorder"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Data Recorder:")));
    int row = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        m_list.addItem(QString::fromStdString(entries[i]));
        // With duplicate names the last match wins; with no match the row stays 0.
        if (entries[i] == preselected) {
            row = static_cast<int>(i);
        }
    }
    // On an empty list no item becomes current, so chosen() returns an empty string.
    m_list.setCurrentRow(row);
    left->addWidget(&m_list, 1);
    auto* note =
        new QLabel(QStringLiteral("Note: Only coordinate data will be uploaded to the selected "
                                  "data recorder."));
    note->setWordWrap(true);
    left->addWidget(note);
    layout->addLayout(left, 1);

    auto* buttons = new QDialogButtonBox(Qt::Vertical);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    auto* help = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    help->setEnabled(false);
    auto* commButton = buttons->addButton(QStringLiteral("Comm..."), QDialogButtonBox::ActionRole);
    buttons->addButton(&m_options, QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An empty comm callback makes Comm... do nothing instead of calling an empty function.
    connect(commButton, &QPushButton::clicked, this, [comm = std::move(comm)] {
        if (comm) {
            comm();
        }
    });
    connect(&m_options, &QPushButton::clicked, this, [this] {
        if (m_optionsAction) {
            m_optionsAction(chosen());
        }
    });
    // Connected after setCurrentRow, so the first row emits nothing here; the call at the end
    // gives the Options button its first state.
    connect(&m_list, &QListWidget::currentRowChanged, this, [this] { entryChanged(); });
    connect(&m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    entryChanged();
}

std::string PcToRecorderDialog::chosen() const {
    const QListWidgetItem* item = m_list.currentItem();
    return item != nullptr ? item->text().toStdString() : std::string();
}

void PcToRecorderDialog::entryChanged() {
    // Disabled when no hasOptions test was given; with an empty list the test is asked about an
    // empty name.
    m_options.setEnabled(m_hasOptions && m_hasOptions(chosen()));
}

}  // namespace linvale::app
