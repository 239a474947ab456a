/*
 * Builds the "Default" dialog, in which a symbol page and a line page each sit in a group with
 * their own layer box. The constructor loads all four values from the defaults store for the
 * registry base. OK collects them into one DefaultCodes and writes them back in a single call. The
 * dialog closes only when that write succeeds; otherwise a warning goes through the platform host
 * and the dialog stays open with the values as edited.
 */
#include "default_window.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "chartix_pages.h"
#include "code_records.h"
#include "defaults.h"
#include "linvale/platform/ui_host.h"
#include "tagsmith/tagsmith.h"

namespace tagsmith::qt {

namespace ui = linvale::ui;

namespace {

// Puts the page in a titled box under a row made of a "Layer" label and the layer box, which takes
// all spare width through its stretch of 1.
QGroupBox* group(const char* title, LayerBox* layer, QWidget* page, QWidget* parent) {
    auto* box = new QGroupBox(QString::fromLatin1(title), parent);
    auto* layerRow = new QHBoxLayout;
    layerRow->addWidget(new QLabel(QStringLiteral("Layer"), box));
    layerRow->addWidget(layer, 1);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(layerRow);
    layout->addWidget(page);
    return box;
}

}  // namespace

DefaultWindow::DefaultWindow(std::string registryBase, QWidget* parent)
    : QDialog(parent), m_registryBase(std::move(registryBase)) {
    setWindowTitle(QStringLiteral("Default"));
    m_symbolLayer = new LayerBox(this);
    m_lineLayer = new LayerBox(this);
    m_symbol = new SymbolPage(this);
    m_line = new LinePage(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &DefaultWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* groups = new QHBoxLayout;
    groups->addWidget(group("Symbol", m_symbolLayer, m_symbol, this));
    groups->addWidget(group("Line", m_lineLayer, m_line, this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);

    // The store is read once, and each page and its layer box take their own part of the same
    // DefaultCodes.
    const DefaultCodes codes = readDefaultCodes(defaultsStore(), m_registryBase);
    m_symbol->load(codes.symbol);
    m_line->load(codes.line);
    m_symbolLayer->setLayer(codes.symbol.Layer);
    m_lineLayer->setLayer(codes.line.Layer);
}

void DefaultWindow::accept() {
    // The codes start default-constructed, so a field that neither page stores keeps DefaultCodes'
    // own default, not the value read at construction.
    DefaultCodes codes;
    m_symbol->store(codes.symbol);
    codes.symbol.Layer = m_symbolLayer->layer();
    m_line->store(codes.line);
    codes.line.Layer = m_lineLayer->layer();
    ToolSettings settings = defaultsStore();
    const DefaultsWrite written = writeDefaultCodes(settings, m_registryBase, codes);
    if (written.ok()) {
        QDialog::accept();
        return;
    }
    // Returning without QDialog::accept keeps the dialog open, and the store's own refusal text is
    // shown in place of the generic one when it has any.
    ui::MessageBox box;
    // A store that cannot be written would otherwise lose the defaults
    // without a word.
    box.text =
        !written.refusal.empty() ? written.refusal : "Failed to save the default symbol and line.";
    box.caption = std::string(kToolCaption);
    box.icon = ui::Icon::Warning;
    ui::host().message(reinterpret_cast<LvWindow*>(this), box);
}

// Accepted maps to TSM_DEFAULT_OK; any other result of exec maps to TSM_DEFAULT_CANCEL.
int runDefaultWindow(QWidget* parent, const std::string& registryBase) {
    DefaultWindow window(registryBase, parent);
    return window.exec() == QDialog::Accepted ? TSM_DEFAULT_OK : TSM_DEFAULT_CANCEL;
}

}  // namespace tagsmith::qt
