/*
 * Builds the property tabs of the selected code or folder and turns edits in their fields into
 * calls on the owner's callbacks. showItem looks up the item by path, rebuilds the set of tabs for
 * it and fills the fields. It sets m_loading while doing so, and every apply method returns while
 * that flag is set. Fields apply when editing finishes: the first text goes through
 * firstTextEdited, which may refuse it, and the others go through itemEdited as a function that
 * changes the stored item. Focus on a field shows its hint in its page's hint line, and a refused
 * value beeps and puts the focus back.
 */
#include "item_pages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "chartix_pages.h"

namespace tagsmith::qt {

namespace {

// kHint names the dynamic property that holds each field's hint text; showItem sets it again on
// the three General fields for each item.
constexpr const char* kHint = "hint";
// The list label is cut to 16 characters, and applyMaxLength accepts a prompt length from 1 to 10.
constexpr int kListLabelLength = 16;
constexpr int kMinPromptLength = 1;
constexpr int kMaxPromptLength = 10;

// The label's length limit of the target; 0 is no limit.
int lengthOf(int limit) {
    // 32767 is QLineEdit's default maximum length, so "no limit" restores the default; for
    // example, a limit of 12 gives 12, and 0 gives 32767.
    return limit > 0 ? limit : 32767;
}

// A sunken panel as tall as one text line plus 8 pixels. The user cannot select or edit its text,
// which setHintFor and refuse set.
QLabel* hintLine(QWidget* page) {
    auto* hint = new QLabel(page);
    hint->setFrameShape(QFrame::StyledPanel);
    hint->setFrameShadow(QFrame::Sunken);
    hint->setMinimumHeight(hint->fontMetrics().height() + 8);
    hint->setTextInteractionFlags(Qt::NoTextInteraction);
    return hint;
}

// The object name lets the field be found by name, and the hint is stored under kHint for
// setHintFor.
QLineEdit* field(QWidget* page, const char* name, const char* hint) {
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setProperty(kHint, QString::fromLatin1(hint));
    return edit;
}

// QLineEdit::setText leaves the cursor at the end, so moving it to 0 shows the start of a long
// value instead of its tail.
void setText(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
    edit->setCursorPosition(0);
}

}  // namespace

ItemPages::ItemPages(bool chartix, QWidget* parent) : QTabWidget(parent) {
    m_general = new QWidget(this);
    m_first = field(m_general, "firstText", "");
    m_second = field(m_general, "secondText", "");
    m_third = field(m_general, "thirdText", "");
    m_firstLabel = new QLabel(m_general);
    m_secondLabel = new QLabel(m_general);
    m_thirdLabel = new QLabel(m_general);
    m_generalHint = hintLine(m_general);
    auto* generalForm = new QFormLayout;
    generalForm->addRow(m_firstLabel, m_first);
    generalForm->addRow(m_secondLabel, m_second);
    generalForm->addRow(m_thirdLabel, m_third);
    auto* generalLayout = new QVBoxLayout(m_general);
    generalLayout->addLayout(generalForm);
    generalLayout->addStretch();
    generalLayout->addWidget(m_generalHint);

    m_attribute = new QWidget(this);
    m_alpha = new QRadioButton(QStringLiteral("Alpha"), m_attribute);
    m_alpha->setProperty(kHint, QStringLiteral("Alpha softkey will be displayed initially."));
    m_numeric = new QRadioButton(QStringLiteral("Numeric"), m_attribute);
    m_numeric->setProperty(kHint, QStringLiteral("Numeric softkey will be displayed initially."));
    auto* kinds = new QButtonGroup(m_attribute);
    // The button ids 0 and 1 are the types written to attributes[1].type; showItem checks Numeric
    // only for type 1.
    kinds->addButton(m_alpha, 0);
    kinds->addButton(m_numeric, 1);
    m_prompt = field(m_attribute, "promptText", "Prompt text displayed in data input window.");
    m_maxLength = field(m_attribute, "maxLength", "Max. length of text in data input window.");
    // Two characters are enough for the largest accepted length, 10.
    m_maxLength->setMaxLength(2);
    m_attributeHint = hintLine(m_attribute);
    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(m_alpha);
    kindRow->addWidget(m_numeric);
    kindRow->addStretch();
    auto* attributeForm = new QFormLayout;
    attributeForm->addRow(QStringLiteral("Softkey:"), kindRow);
    attributeForm->addRow(QStringLiteral("Prompt:"), m_prompt);
    attributeForm->addRow(QStringLiteral("Max. Length:"), m_maxLength);
    auto* attributeLayout = new QVBoxLayout(m_attribute);
    attributeLayout->addLayout(attributeForm);
    attributeLayout->addStretch();
    attributeLayout->addWidget(m_attributeHint);

    m_subFolder = new QWidget(this);
    m_listLabel =
        field(m_subFolder, "listLabel", "Selection List Label (appears in top-right corner)");
    m_listLabel->setMaxLength(kListLabelLength);
    m_subFolderHint = hintLine(m_subFolder);
    auto* subFolderForm = new QFormLayout;
    subFolderForm->addRow(QStringLiteral("List Label:"), m_listLabel);
    auto* subFolderLayout = new QVBoxLayout(m_subFolder);
    subFolderLayout->addLayout(subFolderForm);
    subFolderLayout->addStretch();
    subFolderLayout->addWidget(m_subFolderHint);

    // These fields get the event filter so that focus on them shows their hint; the Chartix page's
    // fields are not filtered.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_first, m_second, m_third, m_alpha, m_numeric, m_prompt, m_maxLength, m_listLabel}) {
        w->installEventFilter(this);
    }
    connect(m_first, &QLineEdit::editingFinished, this, &ItemPages::applyFirst);
    connect(m_second, &QLineEdit::editingFinished, this,
            [this] { applyText(m_second, &CodeListItem::secondText); });
    connect(m_third, &QLineEdit::editingFinished, this,
            [this] { applyText(m_third, &CodeListItem::thirdText); });
    connect(m_prompt, &QLineEdit::editingFinished, this, &ItemPages::applyPrompt);
    connect(m_maxLength, &QLineEdit::editingFinished, this, &ItemPages::applyMaxLength);
    connect(m_listLabel, &QLineEdit::editingFinished, this, &ItemPages::applyListLabel);
    // idClicked fires only on a user click. The id goes into the second attribute, and the list is
    // first grown to two entries when shorter; an item with no attributes gets two
    // default-constructed ones before the type is set.
    connect(kinds, &QButtonGroup::idClicked, this, [this](int type) {
        if (!m_loading && m_hasItem && itemEdited) {
            itemEdited([type](CodeListItem& item) {
                if (item.attributes.size() < 2) {
                    item.attributes.resize(2);
                }
                item.attributes[1].type = type;
            });
        }
    });
    // Without the Chartix page, showItem adds no Chartix tab, and loadChartix and applyChartix
    // return at once.
    if (chartix) {
        buildChartixPage();
    }
    // The pages start filled from an empty list, so no stale values show before the first real
    // item.
    showItem(CodeList{}, {0});
}

void ItemPages::buildChartixPage() {
    m_chartix = new QWidget(this);
    m_symbolKind = new QRadioButton(QStringLiteral("Symbol"), m_chartix);
    m_lineKind = new QRadioButton(QStringLiteral("Line"), m_chartix);
    auto* kinds = new QButtonGroup(m_chartix);
    kinds->addButton(m_symbolKind, kSymbol);
    kinds->addButton(m_lineKind, kLine);
    m_layer = new LayerBox(m_chartix);
    m_symbolPage = new SymbolPage(m_chartix);
    m_linePage = new LinePage(m_chartix);
    m_chartixPages = new QStackedWidget(m_chartix);
    // Page 0 is blank, for an item with neither kind; loadChartix shows 1 for kSymbol and 2 for
    // kLine.
    m_chartixPages->addWidget(new QWidget(m_chartixPages));
    m_chartixPages->addWidget(m_symbolPage);
    m_chartixPages->addWidget(m_linePage);

    auto* kindRow = new QHBoxLayout;
    kindRow->addWidget(
        new QLabel(QStringLiteral("Please select \"Symbol\" or \"Line\"."), m_chartix));
    kindRow->addWidget(m_symbolKind);
    kindRow->addWidget(m_lineKind);
    kindRow->addStretch();
    kindRow->addWidget(new QLabel(QStringLiteral("Layer:"), m_chartix));
    kindRow->addWidget(m_layer);
    auto* layout = new QVBoxLayout(m_chartix);
    layout->addLayout(kindRow);
    layout->addWidget(m_chartixPages, 1);

    // Choosing a kind shows its page and applies at once, so the kind is stored even if no other
    // field changes.
    connect(kinds, &QButtonGroup::idClicked, this, [this](int kind) {
        m_chartixPages->setCurrentIndex(kind + 1);
        applyChartix();
    });
    // Any change of a field of the page is kept at once.
    for (QLineEdit* edit : m_chartix->findChildren<QLineEdit*>()) {
        connect(edit, &QLineEdit::editingFinished, this, &ItemPages::applyChartix);
    }
    // The other buttons on the page, those inside the symbol and line pages, apply on click. The
    // two kind buttons are left out because their own handler already applies.
    for (QAbstractButton* button : m_chartix->findChildren<QAbstractButton*>()) {
        if (button != m_symbolKind && button != m_lineKind) {
            connect(button, &QAbstractButton::clicked, this, &ItemPages::applyChartix);
        }
    }
    // activated is emitted only for a user's choice, so the combo boxes filled during loading do
    // not apply anything.
    for (QComboBox* box : m_chartix->findChildren<QComboBox*>()) {
        connect(box, &QComboBox::activated, this, &ItemPages::applyChartix);
    }
}

void ItemPages::loadChartix() {
    if (m_chartix == nullptr) {
        return;
    }
    const int kind = m_item.chartixKind;
    // setChecked(false) alone cannot clear an exclusive radio button, hence the loop below.
    m_symbolKind->setChecked(kind == kSymbol);
    m_lineKind->setChecked(kind == kLine);
    if (kind != kSymbol && kind != kLine) {
        // Neither chosen: the group takes no checked button back otherwise.
        for (QRadioButton* button : {m_symbolKind, m_lineKind}) {
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
    m_chartixPages->setCurrentIndex(kind == kSymbol ? 1 : kind == kLine ? 2 : 0);
    // An item without a layer shows the list's first, "CHARTIX".
    if (m_item.Layer.empty()) {
        m_layer->setCurrentIndex(0);
    } else {
        m_layer->setLayer(m_item.Layer);
    }
    // Both pages load every time, so switching the kind later shows the values this item already
    // holds for the other kind.
    m_symbolPage->load(m_item);
    m_linePage->load(m_item);
}

void ItemPages::applyChartix() {
    if (m_loading || !m_hasItem || !itemEdited || m_chartix == nullptr) {
        return;
    }
    // With neither kind checked, nothing is applied.
    const int kind = m_symbolKind->isChecked() ? kSymbol : m_lineKind->isChecked() ? kLine : -1;
    if (kind < 0) {
        return;
    }
    // The Chartix page works on a copy of m_item, so only the checked kind's page writes into it.
    // The callback then copies just the Chartix fields, and the item's texts and attributes in the
    // list stay as they are.
    CodeListItem chartix = m_item;
    chartix.chartixKind = kind;
    chartix.Layer = m_layer->layer();
    if (kind == kSymbol) {
        m_symbolPage->store(chartix);
    } else {
        m_linePage->store(chartix);
    }
    itemEdited([chartix](CodeListItem& item) {
        item.chartixKind = chartix.chartixKind;
        item.Layer = chartix.Layer;
        item.MapRef = chartix.MapRef;
        item.ignoreCode = chartix.ignoreCode;
        item.SizeType = chartix.SizeType;
        item.paperSize = chartix.paperSize;
        item.groundSize = chartix.groundSize;
        item.scaleSize = chartix.scaleSize;
        item.LineType = chartix.LineType;
        item.PlineType = chartix.PlineType;
        item.Smooth = chartix.Smooth;
    });
}

void ItemPages::showItem(const CodeList& list, const NodePath& path) {
    m_loading = true;
    // A path that finds nothing gives no item: a fresh newItem(0) is shown, the General fields are
    // disabled, and only the General tab is added.
    const CodeListNode* node = tagsmith::nodeAt(list.root, path);
    m_hasItem = node != nullptr;
    m_item = node != nullptr ? node->item : newItem(0);
    m_isFolder = node != nullptr && isFolderAt(list.root, path);
    const bool raptor = list.target == 2;

    // The current page is remembered so it stays selected when it is among the new tabs; otherwise
    // the first tab is shown.
    const QWidget* current = currentWidget();
    while (count() > 0) {
        removeTab(0);
    }
    // A page out of the tabs is not shown over the others.
    for (QWidget* page : {m_general, m_attribute, m_subFolder, m_chartix}) {
        if (page != nullptr) {
            page->hide();
        }
    }
    addTab(m_general, QStringLiteral("General"));
    // For target 2, a code gets Attribute and a folder gets SubFolder; Chartix is added for any
    // item when the page exists. For example, a folder in target 2 with Chartix shows General,
    // SubFolder and Chartix.
    if (m_hasItem && raptor && !m_isFolder) {
        addTab(m_attribute, QStringLiteral("Attribute"));
    }
    if (m_hasItem && raptor && m_isFolder) {
        addTab(m_subFolder, QStringLiteral("SubFolder"));
    }
    if (m_hasItem && m_chartix != nullptr) {
        addTab(m_chartix, QStringLiteral("Chartix"));
    }
    const int again = indexOf(const_cast<QWidget*>(current));
    setCurrentIndex(again >= 0 ? again : 0);

    if (m_isFolder) {
        m_firstLabel->setText(QStringLiteral("Heading:"));
        m_secondLabel->setText(QStringLiteral("Code Prefix:"));
        m_thirdLabel->setText(QStringLiteral("Description:"));
        m_first->setProperty(kHint, QStringLiteral("Code Selection List Window Main Heading"));
        m_second->setProperty(kHint, QStringLiteral("Sublist Code Prefix"));
        m_third->setProperty(kHint, QStringLiteral("One-Line Help"));
    } else {
        m_firstLabel->setText(QStringLiteral("Code:"));
        m_secondLabel->setText(QStringLiteral("Stored Code:"));
        m_thirdLabel->setText(QStringLiteral("Help:"));
        m_first->setProperty(kHint, QStringLiteral("Code: Displayed on the instrument."));
        m_second->setProperty(kHint, QStringLiteral("Code: Stored in the data file. (optional)"));
        m_third->setProperty(kHint,
                             QStringLiteral("One-Line Help (Applicable to RaptorA/B, Orbis)"));
    }
    // The limits are set before the texts, so QLineEdit cuts a stored text longer than the limit
    // when it is shown.
    m_first->setMaxLength(lengthOf(labelLimit(list, path)));
    m_third->setMaxLength(lengthOf(helpLimit(list)));
    setText(m_first, m_item.firstText);
    setText(m_second, m_item.secondText);
    setText(m_third, m_item.thirdText);
    for (QLineEdit* edit : {m_first, m_second, m_third}) {
        edit->setEnabled(m_hasItem);
    }

    // The prompt settings live in the second attribute; an item with fewer than two attributes
    // shows a default attribute whose type 0 checks Alpha.
    const CodeListAttr prompt =
        m_item.attributes.size() > 1 ? m_item.attributes[1] : CodeListAttr{0, {}, {}, {}, "10", {}};
    m_alpha->setChecked(prompt.type != 1);
    m_numeric->setChecked(prompt.type == 1);
    setText(m_prompt, prompt.text);
    setText(m_maxLength, prompt.value);
    // The list label is the value of the first attribute, shown empty when the item has none.
    setText(m_listLabel, m_item.attributes.empty() ? std::string() : m_item.attributes[0].value);
    // The hints are cleared because they belong to the field focused for the previous item.
    for (QLabel* hint : {m_generalHint, m_attributeHint, m_subFolderHint}) {
        hint->clear();
    }
    loadChartix();
    m_loading = false;
}

// Focus-in only updates the hint; the event is passed on, not consumed.
bool ItemPages::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        setHintFor(watched);
    }
    return QTabWidget::eventFilter(watched, event);
}

// The hint line is chosen by page: Attribute fields use the Attribute hint, the list label uses
// the SubFolder hint, and the rest use the General hint.
void ItemPages::setHintFor(QObject* field) {
    QLabel* hint = m_generalHint;
    if (field == m_alpha || field == m_numeric || field == m_prompt || field == m_maxLength) {
        hint = m_attributeHint;
    } else if (field == m_listLabel) {
        hint = m_subFolderHint;
    }
    hint->setText(field->property(kHint).toString());
}

// The field is the timer's context, so the deferred refocus is dropped if the field is destroyed
// first.
void ItemPages::refuse(QLineEdit* field, QLabel* hint, const QString& message) {
    hint->setText(message);
    QApplication::beep();
    // Outside the focus change that ended the edit.
    QTimer::singleShot(0, field, [field] {
        field->setFocus();
        field->selectAll();
    });
}

// An unchanged text does not call the callback. firstTextEdited returns a refusal text, and an
// empty one means the text was taken.
void ItemPages::applyFirst() {
    if (m_loading || !m_hasItem || !firstTextEdited) {
        return;
    }
    const std::string text = m_first->text().toStdString();
    if (text == m_item.firstText) {
        return;
    }
    const std::string refusal = firstTextEdited(text);
    if (!refusal.empty()) {
        refuse(m_first, m_generalHint, QString::fromStdString(refusal));
    }
}

// The pointer to member picks which text is edited. m_item is updated first, so a second
// editingFinished with the same text is ignored; the callback sets the same member on the item in
// the list.
void ItemPages::applyText(QLineEdit* field, std::string CodeListItem::*text) {
    if (m_loading || !m_hasItem || !itemEdited) {
        return;
    }
    std::string value = field->text().toStdString();
    if (value == m_item.*text) {
        return;
    }
    m_item.*text = value;
    itemEdited([text, value](CodeListItem& item) { item.*text = value; });
}

// Unlike the texts, the prompt is sent on every finished edit, changed or not, growing the
// attributes to two when needed.
void ItemPages::applyPrompt() {
    if (m_loading || !m_hasItem || !itemEdited) {
        return;
    }
    std::string value = m_prompt->text().toStdString();
    itemEdited([value](CodeListItem& item) {
        if (item.attributes.size() < 2) {
            item.attributes.resize(2);
        }
        item.attributes[1].text = value;
    });
}

// The text is trimmed and must be an integer from 1 to 10, and the number is stored without
// leading zeros. For example, " 07" is stored as "7", while "0", "12" or "ab" are refused with the
// range message.
void ItemPages::applyMaxLength() {
    if (m_loading || !m_hasItem || !itemEdited) {
        return;
    }
    bool ok = false;
    const int length = m_maxLength->text().trimmed().toInt(&ok);
    if (!ok || length < kMinPromptLength || length > kMaxPromptLength) {
        refuse(m_maxLength, m_attributeHint,
               QStringLiteral("Please enter an integer between %1 and %2.")
                   .arg(kMinPromptLength)
                   .arg(kMaxPromptLength));
        return;
    }
    const std::string value = std::to_string(length);
    itemEdited([value](CodeListItem& item) {
        if (item.attributes.size() < 2) {
            item.attributes.resize(2);
        }
        item.attributes[1].value = value;
    });
}

// The list label is stored as the first attribute's value, and the attribute is created when the
// item has none.
void ItemPages::applyListLabel() {
    if (m_loading || !m_hasItem || !itemEdited) {
        return;
    }
    std::string value = m_listLabel->text().toStdString();
    itemEdited([value](CodeListItem& item) {
        if (item.attributes.empty()) {
            item.attributes.resize(1);
        }
        item.attributes[0].value = value;
    });
}

}  // namespace tagsmith::qt
