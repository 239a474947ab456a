// The "Default" window: the default Chartix symbol and line of a registry
// base, each with its layer, checked and written by OK in a fixed order.
#pragma once

#include <QDialog>
#include <string>

class QPushButton;

namespace tagsmith::qt {

class LayerBox;
class LinePage;
class SymbolPage;

class DefaultWindow : public QDialog {
    Q_OBJECT
  public:
    explicit DefaultWindow(std::string registryBase, QWidget* parent = nullptr);

    SymbolPage* symbolPage() const { return m_symbol; }
    LinePage* linePage() const { return m_line; }
    LayerBox* symbolLayer() const { return m_symbolLayer; }
    LayerBox* lineLayer() const { return m_lineLayer; }
    QPushButton* okButton() const { return m_ok; }

    // Checks and writes the values in order; the first one refused is told
    // and the window stays open (the values written before stay written).
    void accept() override;

  private:
    std::string m_registryBase;
    SymbolPage* m_symbol;
    LinePage* m_line;
    LayerBox* m_symbolLayer;
    LayerBox* m_lineLayer;
    QPushButton* m_ok;
};

// Shows the window modally; 1 after OK, 2 after Cancel.
int runDefaultWindow(QWidget* parent, const std::string& registryBase);

}  // namespace tagsmith::qt
