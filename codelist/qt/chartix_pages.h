// The Chartix attributes of a code or folder, and of the default symbol and
// line: the Layer combo box with the layer-name rule, the symbol page and
// the line page. The pages load from and store into a CodeListItem (the
// Chartix page of the item pages) or a DefaultChartix (the "Default"
// window); the layer is kept by its combo box beside them.
#pragma once

#include <QComboBox>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "code_list.h"
#include "defaults.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tagsmith::qt {

// The characters a layer name may not hold besides the blank, in the
// order the message lists them.
inline constexpr std::string_view kLayerForbidden = "~`!@#%^&*()+={}[]|\\:;\"'<>,.?/";
// "Name cannot contain spaces and the following characters.\n\n   " and each
// of those characters followed by one blank.
QString layerRuleMessage();
// The position of the first character a layer name may not hold, or -1.
int firstForbiddenLayerCharacter(const QString& text);

// An editable combo box of layers; its list holds "CHARTIX". A typed blank
// or forbidden character shows the rule, and the first such character is
// removed with the caret put where it stood.
class LayerBox : public QComboBox {
    Q_OBJECT
  public:
    explicit LayerBox(QWidget* parent = nullptr);
    std::string layer() const;
    // Selects the entry when the list holds it, else shows the text.
    void setLayer(const std::string& layer);

  private:
    void checkTyped(const QString& text);
};

// The size of a symbol or width of a line in one of three units, each with
// its own field.
class SizeFields : public QWidget {
    Q_OBJECT
  public:
    explicit SizeFields(QWidget* parent = nullptr);
    // 0 paper units, 1 ground units, 2 scale factor, -1 none chosen.
    int sizeType() const;
    void setSizeType(int type);
    double size(int type) const;
    void setSize(int type, double value);
    QRadioButton* typeButton(int type) const { return m_buttons[type]; }
    QLineEdit* sizeField(int type) const { return m_fields[type]; }

  private:
    QRadioButton* m_buttons[3];
    QLineEdit* m_fields[3];
};

// A size as the fields show it: "1.0", "2.5", "0.125".
QString sizeText(double value);

// The symbol page: the symbol name with "Select Symbol...", the size and
// "Ignore Code".
class SymbolPage : public QWidget {
    Q_OBJECT
  public:
    explicit SymbolPage(QWidget* parent = nullptr);

    void load(const CodeListItem& item);
    void store(CodeListItem& item) const;  // MapRef, SizeType, sizes, Ignore Code
    void load(const DefaultChartix& symbol);
    void store(DefaultChartix& symbol) const;  // MapRef, SizeType, sizes

    // Asks the host for a symbol name; nothing (or an empty name) leaves the
    // field as it is. None by default: the name is typed into its field.
    std::function<std::optional<std::string>(QWidget* parent)> pickSymbol;

    QLineEdit* nameField() const { return m_name; }
    QPushButton* selectButton() const { return m_select; }
    SizeFields* sizes() const { return m_sizes; }
    QCheckBox* ignoreCode() const { return m_ignore; }

  private:
    QLineEdit* m_name;
    QPushButton* m_select;
    SizeFields* m_sizes;
    QCheckBox* m_ignore;
};

// The line page: Simple (a name from the list) or Custom (a typed or
// picked name), 2D or 3D, the width, "Smooth" and "Ignore Code". A fresh
// page shows "CONTINUOUS: Solid Line", 2D, paper units, widths "1.0" and
// Simple.
class LinePage : public QWidget {
    Q_OBJECT
  public:
    explicit LinePage(QWidget* parent = nullptr);

    void load(const CodeListItem& item);
    void store(
        CodeListItem& item) const;  // MapRef, line and polyline type, sizes, Smooth, Ignore Code
    void load(const DefaultChartix& line);
    void store(DefaultChartix& line) const;

    // Asks the host for a custom line name, as SymbolPage::pickSymbol.
    std::function<std::optional<std::string>(QWidget* parent)> pickLine;

    // 0 simple, 1 custom, -1 none chosen.
    int lineType() const;
    // 0 2D, 1 3D, -1 none chosen.
    int plineType() const;
    // The name of the line: the simple line's name before ": ", else (a
    // custom line, or no type chosen) the typed name.
    std::string lineName() const;

    QRadioButton* simpleButton() const { return m_simple; }
    QRadioButton* customButton() const { return m_custom; }
    QComboBox* simpleNames() const { return m_simpleNames; }
    QLineEdit* customName() const { return m_customName; }
    QPushButton* selectButton() const { return m_select; }
    QRadioButton* button2D() const { return m_2d; }
    QRadioButton* button3D() const { return m_3d; }
    SizeFields* widths() const { return m_widths; }
    QCheckBox* smooth() const { return m_smooth; }
    QCheckBox* ignoreCode() const { return m_ignore; }

  private:
    void loadLine(int lineType, int plineType, const std::string& name);
    void follow();

    QRadioButton* m_simple;
    QRadioButton* m_custom;
    QComboBox* m_simpleNames;
    QLineEdit* m_customName;
    QPushButton* m_select;
    QRadioButton* m_2d;
    QRadioButton* m_3d;
    SizeFields* m_widths;
    QCheckBox* m_smooth;
    QCheckBox* m_ignore;
};

}  // namespace tagsmith::qt
