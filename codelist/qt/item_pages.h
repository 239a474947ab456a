// The property pages of the selected item: "General" (codes and folders),
// "Attribute" (the input prompt of a code, RaptorA/B only), "SubFolder"
// (the list label of a folder, RaptorA/B only) and "Chartix" (the mapping
// attributes, when the host passed a Chartix context). Each page ends with a hint
// line that shows the hint of the field with the focus and the page's
// validation messages. Edits are handed to the window, which changes the
// list.
#pragma once

#include <QTabWidget>
#include <functional>

#include "editing.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;

namespace tagsmith::qt {

class LayerBox;
class LinePage;
class SymbolPage;

class ItemPages : public QTabWidget {
    Q_OBJECT
  public:
    explicit ItemPages(bool chartix, QWidget* parent = nullptr);

    // A new display code or heading; gives the refusal to show (empty when
    // taken).
    std::function<std::string(const std::string&)> firstTextEdited;
    // Any other field: the change to make to the item.
    std::function<void(const std::function<void(CodeListItem&)>&)> itemEdited;

    // Shows the item at `path` of `list` (null: nothing selected) with the
    // pages and field lengths its kind and the list's target allow.
    void showItem(const CodeList& list, const NodePath& path);

    QLineEdit* firstField() const { return m_first; }
    QLineEdit* secondField() const { return m_second; }
    QLineEdit* thirdField() const { return m_third; }
    QLineEdit* promptField() const { return m_prompt; }
    QLineEdit* maxLengthField() const { return m_maxLength; }
    QLineEdit* listLabelField() const { return m_listLabel; }
    QRadioButton* alphaButton() const { return m_alpha; }
    QRadioButton* numericButton() const { return m_numeric; }
    QLabel* generalHint() const { return m_generalHint; }
    QLabel* attributeHint() const { return m_attributeHint; }
    QLabel* subFolderHint() const { return m_subFolderHint; }
    QWidget* generalPage() const { return m_general; }
    QWidget* attributePage() const { return m_attribute; }
    QWidget* subFolderPage() const { return m_subFolder; }
    // The Chartix page and its parts; null without a Chartix context.
    QWidget* chartixPage() const { return m_chartix; }
    QRadioButton* symbolButton() const { return m_symbolKind; }
    QRadioButton* lineButton() const { return m_lineKind; }
    LayerBox* layerBox() const { return m_layer; }
    SymbolPage* symbolPage() const { return m_symbolPage; }
    LinePage* linePage() const { return m_linePage; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void applyFirst();
    void applyText(QLineEdit* field, std::string CodeListItem::*text);
    void applyPrompt();
    void applyMaxLength();
    void applyListLabel();
    void refuse(QLineEdit* field, QLabel* hint, const QString& message);
    void setHintFor(QObject* field);
    void buildChartixPage();
    void loadChartix();
    void applyChartix();

    QWidget* m_general;
    QWidget* m_attribute;
    QWidget* m_subFolder;
    QLabel* m_firstLabel;
    QLabel* m_secondLabel;
    QLabel* m_thirdLabel;
    QLineEdit* m_first;
    QLineEdit* m_second;
    QLineEdit* m_third;
    QRadioButton* m_alpha;
    QRadioButton* m_numeric;
    QLineEdit* m_prompt;
    QLineEdit* m_maxLength;
    QLineEdit* m_listLabel;
    QLabel* m_generalHint;
    QLabel* m_attributeHint;
    QLabel* m_subFolderHint;
    QWidget* m_chartix = nullptr;
    QRadioButton* m_symbolKind = nullptr;
    QRadioButton* m_lineKind = nullptr;
    LayerBox* m_layer = nullptr;
    QStackedWidget* m_chartixPages = nullptr;
    SymbolPage* m_symbolPage = nullptr;
    LinePage* m_linePage = nullptr;
    bool m_isFolder = false;
    bool m_loading = false;
    bool m_hasItem = false;
    CodeListItem m_item;  // as shown
};

}  // namespace tagsmith::qt
